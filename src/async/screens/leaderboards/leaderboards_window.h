#pragma once

#include "async/client/ranking_list.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
class ScrollableList;
class ScrollableListAnchor;
} // namespace Velmoran::UI

namespace QORVX {

class LeaderboardsPanel;
class LoadingWindowControl;
class Request;
struct GetRankingsArgs;

/// A run of places that pay the same reward.
using RewardRange = RankingList<Ranking>::RewardRange;

/// The leaderboards' tabs: the whole world, the player's country, his league group and his friends.
enum class BettingRankingType : std::int32_t { World = 0, Country = 1, League = 2, Friends = 3 };

void Describe(engine::TypeBuilder<BettingRankingType>& type);

/// One widget of the row of reward tiers: the places it covers, the coins paid there and the coin's picture.
class LeaderboardsRewardRangeIndicator : public engine::Component {
public:
    /// `currency` picks the picture: the stake coin or the secondary coin; any other leaves the picture as it was.
    virtual void SetLeaderboardsRewardRange(const RewardRange& rewardRange, const std::optional<std::string>& currency);

    engine::Ref<Velmoran::UI::Label> rangeLabel;
    engine::Ref<Velmoran::UI::Label> valueLabel;
    engine::Ref<engine::Image> image;

    static void Describe(engine::TypeBuilder<LeaderboardsRewardRangeIndicator>& type);
};

class LeaderboardsRewardRangeIndicatorExtension : public LeaderboardsRewardRangeIndicator {
public:
    static void Describe(engine::TypeBuilder<LeaderboardsRewardRangeIndicatorExtension>& type);
};

/// The weekly leaderboards in four tabs. Each tab asks the server once while the window is open and keeps its
/// answer; an answer that comes back after the player moved to another tab is kept for that tab and not shown. The
/// player's own row is pinned over the list at his place, the time left in the league week ticks during its last
/// day, and the reward tiers of the answer fill the widgets below the list. A failed request shows the connection
/// error, and while the device is offline the window asks again as soon as the connection returns.
class LeaderboardsWindowControl : public Velmoran::UI::StandardWindow {
public:
    void WorldButton();
    void CountryButton();
    void LeagueButton();
    void FriendsButton();
    /// Hides the error and asks for the current tab again; a cached answer is shown without asking.
    void RefreshButton();
    /// Opens the leagues' explanation.
    void InfoButton();

    /// Makes `rankingType` the current tab and shows its answer: from the cache, or by asking the server while the
    /// window is active.
    void GetLeagueListRequest(BettingRankingType rankingType);
    /// Shows an answer of the current tab: the rows, the pinned player's row, the reward tiers and the time left.
    void GetLeagueListSuccesful(const std::shared_ptr<const GetRankingsArgs>& args, BettingRankingType type);
    void GetLeagueListFailed();
    /// Forgets every cached answer, empties the list and stops the countdown.
    void ClearRankings();
    void DisplayError(bool active);
    /// Restarts the countdown of the league week.
    void SetTimer();

    virtual void SetActiveTab(BettingRankingType rankingType);
    virtual void SetTime(std::int32_t secondsToReset);

    /// The answer kept for a tab, or none.
    std::shared_ptr<const GetRankingsArgs> CachedRanking(BettingRankingType type) const;
    bool CountdownRunning() const;

    /// Below this many seconds left in the week the label ticks every second; above it is written once.
    static constexpr std::int32_t TickingSeconds = 86600;

    engine::Ref<Velmoran::UI::ScrollableList> leaderboardsList;
    engine::Ref<LeaderboardsPanel> userPanel;
    engine::Ref<Velmoran::UI::Label> seasonEndsLabel;
    engine::Ref<LoadingWindowControl> loading;
    engine::Ref<engine::SceneObject> loadingIcon;
    engine::Ref<engine::SceneObject> connectionError;
    engine::Ref<engine::Image> worldFrame;
    engine::Ref<engine::Image> countryFrame;
    engine::Ref<engine::Image> leagueFrame;
    engine::Ref<engine::Image> friendsFrame;
    engine::Color activeTabColor{1, 1, 1, 1};
    engine::Color inactiveTabColor{1, 1, 1, 0.5f};
    BettingRankingType currentRankingType = BettingRankingType::League;
    /// In screen order.
    std::vector<engine::Ref<LeaderboardsRewardRangeIndicator>> leaderboardsRewardRangeIndicators;
    /// Closing the window forgets the answers, so the next opening asks the server again.
    bool clearRankingsOnDisable = true;

    static void Describe(engine::TypeBuilder<LeaderboardsWindowControl>& type);

protected:
    void OnCreate() override;
    void OnShown() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Hands a built request to the client's queue.
    virtual void EnqueueRequest(const std::shared_ptr<Request>& request);

private:
    void RequestFromServer(BettingRankingType rankingType);
    void OnAnswer(const std::shared_ptr<const GetRankingsArgs>& args, BettingRankingType type);
    void OnFailure(BettingRankingType type);
    void SetUserPanel(const std::optional<Ranking>& row);
    void ShowRewardRanges(const GetRankingsArgs& args, BettingRankingType type);
    void StopCountdown();
    static engine::Routine CountDownTime(engine::Ref<LeaderboardsWindowControl> window);
    engine::Routine WaitForInternetConnection();

    std::map<BettingRankingType, std::shared_ptr<const GetRankingsArgs>> cachedRankings;
    engine::Routine countDownTimeEnumerator;
    engine::Ref<Velmoran::UI::ScrollableListAnchor> userPanelAnchor;
};

/// The game's face of the leaderboards: active tabs show a highlight picture and a brighter label, and the heading
/// names the player's league with its badge. The friends tab's face is optional.
class LeaderboardsWindowControlExtension : public LeaderboardsWindowControl {
public:
    void SetActiveTab(BettingRankingType rankingType) override;

    engine::Ref<engine::Image> worldActiveImage;
    engine::Ref<engine::Image> leagueActiveImage;
    engine::Ref<engine::Image> countryActiveImage;
    engine::Color fontActiveColor{1, 1, 1, 1};
    engine::Color fontInactiveColor{1, 1, 1, 0.6f};
    engine::Ref<Velmoran::UI::Label> worldLabel;
    engine::Ref<Velmoran::UI::Label> countryLabel;
    engine::Ref<Velmoran::UI::Label> leagueLabel;
    engine::Ref<engine::Image> friendsActiveImage;
    engine::Ref<Velmoran::UI::Label> friendsLabel;
    engine::Ref<Velmoran::UI::Label> currentLeague;
    engine::Ref<engine::Image> currentLeagueBadge;

    static void Describe(engine::TypeBuilder<LeaderboardsWindowControlExtension>& type);
};

} // namespace QORVX
