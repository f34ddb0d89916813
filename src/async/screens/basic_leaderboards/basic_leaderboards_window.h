#pragma once

#include "async/screens/basic_leaderboards/challenge_reward_tiers.h"
#include "engine/canvas/event_system.h"
#include "framework/localization/localized_text.h"
#include "ui/core/window.h"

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

/// A window that shows the rankings of one score category; the framework opens it through this contract.
class IBasicLeaderboardsWindow {
public:
    virtual ~IBasicLeaderboardsWindow() = default;
    /// `title` is shown as it is; `filter` picks the first tab.
    virtual void Show(const std::optional<std::string>& category, const std::string& title,
                      ChallengeRankingFilter filter) = 0;
};

/// The rankings of one category (the daily challenge, the deathmatch league) in an embedded career view, under a
/// title. Categories whose ranking lasts past a season get an information button that explains when it resets.
class BasicLeaderboardsWindowControl : public Velmoran::UI::StandardWindow, public IBasicLeaderboardsWindow {
public:
    void Show(const std::optional<std::string>& category, const std::string& title,
              ChallengeRankingFilter filter) override;
    using StandardWindow::Show;

    /// Explains the ranking reset in the message dialog.
    void RankingInfoButton();

    const std::optional<std::string>& Category() const { return category; }

    engine::Ref<CareerWindowView> leaderboards;
    engine::Ref<Velmoran::UI::Label> titleLabel;
    engine::Ref<engine::SceneObject> rankingInfoButton;
    Velmoran::UI::PredefinedWindows::MessageDialogContent rankingReset;
    /// The categories whose ranking lasts, and which get the information button.
    std::vector<std::string> lastingLeaderboardsIds{"open", "extreme", "special"};

    static void Describe(engine::TypeBuilder<BasicLeaderboardsWindowControl>& type);

protected:
    /// Fills the title, the information button and the view, then opens the view on the filter's tab.
    void Prepare(const std::optional<std::string>& category, const std::string& title, ChallengeRankingFilter filter);

    std::optional<std::string> category;
};

/// The game's leaderboards window: the daily challenge's reward tiers beside the world and country rankings, the
/// social buttons on the friends tab, and the menu's world picture hidden while it shows. A click on it does not
/// bring it to the front.
class BasicLeaderboardsWindowControlExtension : public BasicLeaderboardsWindowControl,
                                                public engine::IPointerDownHandler {
public:
    static constexpr std::string_view LeagueWindowKey = "LeagueLeaderboardsWindow";
    static constexpr std::string_view DailyWindowKey = "BasicLeaderboardsWindow";

    /// As `Show`, with the reset notice of the lasting rankings, and opened by activating its object rather than
    /// through the window history.
    void ShowCustom(const std::optional<std::string>& category, const std::string& title,
                    ChallengeRankingFilter filter);
    /// The deathmatch league's ranking; only a warning while the competitive client has not started.
    void ShowDMLeaderboards();
    /// Hides the window and brings the world map's picture back.
    void Close();
    void SetRewards(const std::optional<std::string>& category, ChallengeRankingFilter filter);

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;

    /// Held for the layout; nothing reads them.
    std::shared_ptr<engine::Sprite> avatar;
    std::map<std::string, std::vector<int>> globalRewards, countryRewards;
    engine::Ref<engine::Image> lvlImage;
    engine::Ref<Velmoran::UI::Label> lvlLabel;

    /// Best tier first.
    std::vector<LeaderBoardChallengeReward> rewards;
    engine::Ref<engine::SceneObject> fbButtons, fullRewardsBoard, commingSoonInfo;
    /// Taken from the window's own object when not set.
    engine::Ref<Velmoran::Effects::Effect> effect;

    static void Describe(engine::TypeBuilder<BasicLeaderboardsWindowControlExtension>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnWillShow() override;
    void OnWillHide() override;
    void OnShown() override;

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
