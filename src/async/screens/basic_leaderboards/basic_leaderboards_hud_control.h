#pragma once

#include "async/screens/basic_leaderboards/challenge_reward_tiers.h"
#include "engine/canvas/event_system.h"
#include "engine/scene/component.h"
#include "framework/localization/localized_text.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}
namespace Velmoran::Effects {
class Effect;
}

namespace QORVX {

class CareerWindowView;
struct GetRankingsArgs;

/// A panel of a screen that opens the rankings of one category in its career view, under a title. Categories whose
/// ranking lasts past a season get an information button that explains when it resets.
class BasicLeaderboardsHudControl : public engine::Component {
public:
    virtual void Show(const std::optional<std::string>& category, const std::string& title,
                      ChallengeRankingFilter filter);
    /// Explains the ranking reset in the message dialog.
    void RankingInfoButton();

    const std::optional<std::string>& Category() const { return category; }

    engine::Ref<CareerWindowView> leaderboards;
    engine::Ref<Velmoran::UI::Label> titleLabel;
    engine::Ref<engine::SceneObject> rankingInfoButton;
    Velmoran::UI::PredefinedWindows::MessageDialogContent rankingReset;
    std::vector<std::string> lastingLeaderboardsIds{"open", "extreme", "special"};

    static void Describe(engine::TypeBuilder<BasicLeaderboardsHudControl>& type);

protected:
    std::optional<std::string> category;
};

/// The leaderboard panel of the challenge end screen: the daily challenge's reward tiers beside the world and
/// country rankings, the social buttons on the friends tab, and the menu's world picture hidden while it shows.
class LeaderBoardsExtension : public BasicLeaderboardsHudControl,
                              public engine::IPointerDownHandler,
                              public engine::IPointerClickHandler {
public:
    void Show(const std::optional<std::string>& category, const std::string& title,
              ChallengeRankingFilter filter) override;
    /// As `Show`, then switches the panel's object on.
    void ShowCustom(const std::optional<std::string>& category, const std::string& title,
                    ChallengeRankingFilter filter);
    /// The deathmatch league's ranking; only a warning while the competitive client has not started.
    void ShowDMLeaderboards();
    void SetRewards(const std::optional<std::string>& category, ChallengeRankingFilter filter);

    /// For a window that holds the panel to bind to its notices: the world map's panel goes while it shows, and the
    /// panel's effect plays out.
    void OnWillShow();
    void OnWillHide();
    void OnShown();
    /// Brings the world map's picture back and plays the panel's effect out.
    void Hide();

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;

    /// Best tier first.
    std::vector<LeaderBoardChallengeReward> rewards;
    engine::Ref<engine::SceneObject> fbButtons, fullRewardsBoard, commingSoonInfo;
    engine::Ref<Velmoran::Effects::Effect> effect;
    /// Held for the layout; nothing reads them.
    std::shared_ptr<engine::Sprite> avatar;
    std::map<std::string, std::vector<int>> globalRewards, countryRewards;
    engine::Ref<engine::Image> lvlImage;
    engine::Ref<Velmoran::UI::Label> lvlLabel;

    static void Describe(engine::TypeBuilder<LeaderBoardsExtension>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnChallengesDownloaded(const std::string& category, ChallengeRankingFilter filter,
                                const GetRankingsArgs& answer);
    void OnTabSelected(ChallengeRankingFilter filter);
    void ShowRewards(ChallengeRankingFilter filter);
    Velmoran::Effects::Effect* Effect();
    void Subscribe();
    void Unsubscribe();

    engine::Ref<CareerWindowView> subscribedView;
};

} // namespace QORVX
