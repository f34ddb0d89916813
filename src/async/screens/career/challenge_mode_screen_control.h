#pragma once

#include "async/client/response_records.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "ui/lists/async_scrollable_list.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

class CareerWindowView;
class Request;

/// How a ranking's score is kept, which picks the server call that lists it.
enum class ChallengeRankingType : std::int32_t {
    Highscore = 0,
    Elo = 1,
    HighscoreAdditive = 2,
    HighscoreTransitive = 3,
    StandardHighscore = 4
};
std::string_view ChallengeRankingTypeName(ChallengeRankingType type);
void Describe(engine::TypeBuilder<ChallengeRankingType>& type);
void Describe(engine::TypeBuilder<ChallengeRankingFilter>& type);

/// The controller behind a career view: it picks the server call for the view's tab, ranking type and mode, keeps
/// one downloaded list per tab and the two totals answers that every view shares, finds the player's row and the
/// opponent just above it, feeds a paged list, and reloads when the league week ends or the social login changes.
/// The view adds it to its own object on first use.
class ChallengeModeScreenControl : public engine::Component,
                                   public Velmoran::UI::AsyncScrollableList::IAsyncDataContainer {
public:
    /// How much of a ranking a view asks for: a window of the whole list, or the leader and the player from the
    /// totals.
    enum class RankingMode : std::int32_t { FullList = 0, Top3 = 1, OnlyLeaderAndUser = 2 };

    using OnRankings = std::function<void(const GetRankingsArgs&)>;

    /// Starts serving a view.
    void Display(CareerWindowView& view, ChallengeRankingType type, RankingMode mode, bool league);
    /// Loads a tab, from the tab's cached list while its refresh mark is clear.
    void GetChallenges(ChallengeRankingFilter filter, RankingMode mode);

    /// Builds and queues the ranking call for a tab and type, or returns none when no call fits. `from` and `to`
    /// are the range texts: "x1".."x40" from the top, "-10".."+10" around the player.
    std::shared_ptr<Request> GetChallengesRequest(ChallengeRankingFilter filter, ChallengeRankingType type,
                                                  OnRankings onSuccess, std::function<void()> onFail,
                                                  const std::string& from, const std::string& to,
                                                  const std::optional<std::string>& category);
    /// The same for 0-based row indices.
    std::shared_ptr<Request> GetChallengesRequest(ChallengeRankingFilter filter, ChallengeRankingType type,
                                                  OnRankings onSuccess, std::function<void()> onFail, int firstIndex,
                                                  int lastIndex, const std::optional<std::string>& category);

    /// Every tab's list and the totals are downloaded again.
    void SetRefreshFlags();
    void ResetAndRefresh();
    void ResetRankings();
    void RefreshRankings();
    /// Forgets the player's row and the opponent; the view shows an empty list.
    void ClearRankings();
    void DisplayError();
    void ShowLoading(bool active);
    void InviteFriends();
    void LoginToFB();
    void RefreshButton() {}

    /// Handles a list answer for a tab as it came from the server.
    void OnGetChallengeDataSuccessful(ChallengeRankingFilter filter, const GetRankingsArgs& args);
    void OnChallengesTotal(const GetChallengesTotalArgs& args);
    void OnLeagueTotal(const GetLeagueTotalArgs& args);
    void OnTotalFailed();
    void GetChallengesTotal();
    void GetLeagueTotal();

    void GetData(int from, int to, Velmoran::UI::AsyncScrollableList::GetDataHandler done,
                 std::function<void()> failed) override;
    Velmoran::UI::ListEntryPtr GetDummy() override;

    /// The best global place the player has reached, from the preferences; -1 when none.
    static int highestGlobalRank();
    static void SetHighestGlobalRank(int value);
    static constexpr std::string_view HighestGlobalRankKey = "QORVX_HIGHEST_GLOBAL_RANK";
    /// Whether a category's full list starts from the top rather than around the player.
    static bool GetTopScores(const std::string& category);
    static void SetTopScores(const std::string& category, bool show);

    int selectedOpponentRank() const { return selectedOpponent ? selectedOpponent->rank : -1; }
    std::string selectedOpponentCountry() const;
    int myRank() const { return myRanking ? myRanking->rank : -1; }
    /// No view, or the view is not active and enabled.
    bool isHidden() const;
    int myIndex() const { return _myIndex; }
    CareerWindowView* careerWindowView() const;
    const std::string& category() const { return _category; }

    /// For every list answer, before anything is shown: category, tab, answer.
    engine::Event<const std::string&, ChallengeRankingFilter, const GetRankingsArgs&> ChallengesDownloaded;

    std::array<std::optional<GetRankingsArgs>, 4> cachedRankings;
    std::array<bool, 4> refreshFlags{true, true, true, true};
    engine::Ref<Velmoran::UI::AsyncScrollableList> list;
    ChallengeRankingFilter filter = ChallengeRankingFilter::Global;
    ChallengeRankingType type = ChallengeRankingType::Highscore;
    RankingMode rankingMode = RankingMode::FullList;
    bool league = false;
    std::optional<Ranking> selectedOpponent;
    std::optional<Ranking> myRanking;
    float refreshDelay = 2; ///< s of game time between a reset and the reload
    /// The ids of the friends' list, left out of the friend selector.
    std::vector<std::string> excludedFriends;

    // Shared by every controller.
    static inline engine::Event<const GetChallengesTotalArgs&> ChallengesTotalRefreshed;
    static inline engine::Event<const GetLeagueTotalArgs&> LeagueTotalRefreshed;
    static inline engine::Event<> ChallengesTotalFailed, LeagueTotalFailed;
    static inline std::shared_ptr<GetChallengesTotalArgs> challengesTotal;
    static inline std::shared_ptr<GetLeagueTotalArgs> leagueTotal;
    static inline bool downloadingChallengesTotal = false, downloadingLeagueTotal = false;
    /// Forgets the shared state: for a test's next start.
    static void ResetShared();

    static void Describe(engine::TypeBuilder<ChallengeModeScreenControl>& type);

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static void StaticSetUp();
    void ShowTotalsRows(std::vector<Ranking> rows, const std::function<std::optional<Ranking>()>& leader,
                        bool challengesTotals);
    engine::Routine RefreshCor();

    engine::Ref<CareerWindowView> view;
    int _myIndex = 0;
    std::string _category;
    bool waitingForInitialization = false;
    bool subscribedToList = false;
    engine::Tracked listener;
    static inline std::map<std::string, bool, std::less<>> showTopScores;
    static inline bool staticSetUp = false;
    static inline engine::Tracked staticListener;
};

void Describe(engine::TypeBuilder<ChallengeModeScreenControl::RankingMode>& type);

} // namespace QORVX
