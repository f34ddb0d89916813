/*
 * Loads rankings for a `CareerWindowView` and hands the rows back to it, as a full list per tab or
 * as a short extract of shared totals. `Display` binds the view and stores league, type and mode;
 * `GetChallenges` then waits for the multiplayer handler, asks for a login, reuses stored data or
 * queues a request. Full lists come back through `OnGetChallengeDataSuccessful`, totals through
 * static events that end in `ShowTotalsRows`. A week's end, a login, a logout or the client's
 * initialization drops the stored data and, for a visible view, reloads it after a delay. A paged
 * list fetches its further rows through `GetData`.
 */
#include "async/screens/career/challenge_mode_screen_control.h"

#include "async/client/client.h"
#include "async/client/configuration.h"
#include "async/client/facebook_client.h"
#include "async/client/multiplayer_state.h"
#include "async/client/qorvx_handler.h"
#include "async/client/qorvx_requests.h"
#include "async/screens/career/career_window_view.h"
#include "async/screens/career/ranking_panel_base.h"
#include "devtools/testplugins/social_plugins.h"
#include "devtools/testplugins/test_plugins_service.h"
#include "engine/core/log.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "platform/social_sharing.h"

#include <algorithm>

namespace QORVX {

namespace {

// Null until the plugin service exists and is initialized, so callers test the result. The pointer
// leads into the service's own object and is not theirs to delete.
Velmoran::TestPlugins::Facebook* SocialNetwork() {
    const auto plugins = Velmoran::Core::GetService<Velmoran::TestPlugins::TestPluginsService>();
    return plugins && plugins->IsInitialized() ? &plugins->Social().facebook : nullptr;
}

// A missing or uninitialized plugin counts as logged out, which sends the friends tab to the login
// prompt.
bool LoggedInSocially() {
    auto* social = SocialNetwork();
    return social && social->IsLoggedIn();
}

bool Online() {
    return holdvane::platform::ISocialSharing::Shared().IsInternetReachable();
}

void ShowObject(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

/// The index of the player's own row, -1 when he is not among them.
int PlayerRow(const std::vector<Ranking>& rows) {
    // Without a known player no row can be his; going on could match a row that has no id either.
    const auto player = QORVXRequests::playerID();
    if (!player)
        return -1;
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const Ranking& row) { return row.id == player; });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

/// A range text of the transitive calls goes without its leading "x".
std::string WithoutX(const std::string& text) {
    // "x40" becomes "40", while "-10" and "+10" pass unchanged.
    return text.starts_with('x') ? text.substr(1) : text;
}

// The clamp keeps a value outside the enum within the per-tab arrays: -1 gives slot 0, 7 gives
// slot 3.
std::size_t Slot(ChallengeRankingFilter filter) {
    return static_cast<std::size_t>(std::clamp(static_cast<int>(filter), 0, 3));
}

} // namespace

std::string_view ChallengeRankingTypeName(ChallengeRankingType type) {
    switch (type) {
    case ChallengeRankingType::Highscore: return "Highscore";
    case ChallengeRankingType::Elo: return "Elo";
    case ChallengeRankingType::HighscoreAdditive: return "HighscoreAdditive";
    case ChallengeRankingType::HighscoreTransitive: return "HighscoreTransitive";
    case ChallengeRankingType::StandardHighscore: return "StandardHighscore";
    }
    return "Unknown";
}

// The flag lets the first controller register the handler for all of them; a second registration
// would only repeat the same write.
void ChallengeModeScreenControl::StaticSetUp() {
    if (staticSetUp)
        return;
    staticSetUp = true;
    // A new best in a category puts the player back among the rows around him, so his list centres on him again.
    Client::HighscoreAchieved.Add(
        &staticListener, [](const std::string& category, const ReportScoreArgs&) { showTopScores[category] = false; });
}

// The download flags fall together with the totals: one left true would make `GetChallengesTotal`
// or `GetLeagueTotal` return without sending anything.
void ChallengeModeScreenControl::ResetShared() {
    showTopScores.clear();
    challengesTotal.reset();
    leagueTotal.reset();
    downloadingChallengesTotal = downloadingLeagueTotal = false;
}

// The first four events make loaded rankings outdated. The totals events are shared by all
// controllers, so each handler checks its own mode and league before it touches its view.
void ChallengeModeScreenControl::OnCreate() {
    StaticSetUp();
    QORVXHandler::WeekEnded.Add(this, &ChallengeModeScreenControl::ResetAndRefresh);
    Client::FBLoggedIn.Add(this, &ChallengeModeScreenControl::ResetAndRefresh);
    Client::FBLoggedOut.Add(this, &ChallengeModeScreenControl::ResetAndRefresh);
    Client::Initialized.Add(this, &ChallengeModeScreenControl::ResetAndRefresh);
    ChallengesTotalRefreshed.Add(this, &ChallengeModeScreenControl::OnChallengesTotal);
    ChallengesTotalFailed.Add(this, &ChallengeModeScreenControl::OnTotalFailed);
    LeagueTotalRefreshed.Add(this, &ChallengeModeScreenControl::OnLeagueTotal);
    LeagueTotalFailed.Add(this, &ChallengeModeScreenControl::OnTotalFailed);
}

// These events outlive the controller, so an event added in `OnCreate` needs its removal here. The
// wait for the handler is registered under `listener`, not `this`, and therefore needs a removal
// of its own.
void ChallengeModeScreenControl::OnDestroy() {
    QORVXHandler::WeekEnded.RemoveAll(this);
    Client::FBLoggedIn.RemoveAll(this);
    Client::FBLoggedOut.RemoveAll(this);
    Client::Initialized.RemoveAll(this);
    ChallengesTotalRefreshed.RemoveAll(this);
    ChallengesTotalFailed.RemoveAll(this);
    LeagueTotalRefreshed.RemoveAll(this);
    LeagueTotalFailed.RemoveAll(this);
    QORVXHandler::Initialized.RemoveAll(&listener);
}

void ChallengeModeScreenControl::OnDisable() {
    if (list)
        list->Clear();
}

CareerWindowView* ChallengeModeScreenControl::careerWindowView() const {
    return view ? view.Get() : nullptr;
}

// A controller without a view counts as hidden, so code that has passed this check can use `view`
// without testing it again.
bool ChallengeModeScreenControl::isHidden() const {
    return !view || !view->IsActiveAndEnabled();
}

// Empty both when no opponent is chosen and when his country is unknown.
std::string ChallengeModeScreenControl::selectedOpponentCountry() const {
    return selectedOpponent ? selectedOpponent->country.value_or("") : std::string();
}

// -1 when no rank has been stored yet.
int ChallengeModeScreenControl::highestGlobalRank() {
    return engine::Preferences::Shared().GetInt(HighestGlobalRankKey, -1);
}

void ChallengeModeScreenControl::SetHighestGlobalRank(int value) {
    auto& preferences = engine::Preferences::Shared();
    preferences.SetInt(HighestGlobalRankKey, value);
    preferences.FlushInBackground();
}

// Uses `find` so that asking about an unknown category adds no entry; such a category counts as
// false, which means the rows around the player.
bool ChallengeModeScreenControl::GetTopScores(const std::string& category) {
    const auto found = showTopScores.find(category);
    return found != showTopScores.end() && found->second;
}

void ChallengeModeScreenControl::SetTopScores(const std::string& category, bool show) {
    showTopScores[category] = show;
}

// League, type and mode must be stored before `GetChallenges` runs, because it and the answers it
// triggers read them from the members.
void ChallengeModeScreenControl::Display(CareerWindowView& window, ChallengeRankingType rankingType, RankingMode mode,
                                         bool isLeague) {
    view = window;
    // A missing or unpaged list gives null here and gets no handler. Removing before adding leaves
    // one handler, however often the same list is displayed.
    if (auto* paged = dynamic_cast<Velmoran::UI::AsyncScrollableList*>(window.List())) {
        paged->DataDownloadFailed.RemoveAll(this);
        paged->DataDownloadFailed.Add(this, [this] { DisplayError(); });
    }
    league = isLeague;
    type = rankingType;
    rankingMode = mode;
    GetChallenges(window.filter, mode);
}

// Category and tab are recorded before any early return, since totals that arrive later are
// filtered by these members.
void ChallengeModeScreenControl::GetChallenges(ChallengeRankingFilter tab, RankingMode mode) {
    _category = view && view->category() ? *view->category() : std::string();
    filter = tab;
    if (!MultiplayerState::isInitialized && Online()) {
        ShowLoading(true);
        // Drops an earlier wait, so only the latest choice loads: Country and then League, both
        // picked before initialization, load League alone.
        QORVXHandler::Initialized.RemoveAll(&listener);
        QORVXHandler::Initialized.Add(&listener, [this, tab, mode] {
            QORVXHandler::Initialized.RemoveAll(&listener);
            // A controller disabled during the wait loads nothing.
            if (IsActiveAndEnabled())
                GetChallenges(tab, mode);
        });
        return;
    }
    // The old rows go first, so another tab's ranking does not stay behind the login prompt.
    if (tab == ChallengeRankingFilter::Friends && !LoggedInSocially()) {
        ClearRankings();
        if (view)
            view->ShowLoginPopup();
        return;
    }
    if (view) {
        ShowObject(view->rankingPopup, false);
        ShowObject(view->error, false);
    }
    ShowLoading(true);
    // The short modes use the totals, which hold the rows of several tabs at once; with totals
    // stored, changing the tab needs no request. Otherwise the rows arrive later through the
    // refreshed event.
    if (mode != RankingMode::FullList) {
        if (league) {
            if (leagueTotal)
                OnLeagueTotal(*leagueTotal);
            else
                GetLeagueTotal();
        } else if (challengesTotal) {
            OnChallengesTotal(*challengesTotal);
        } else {
            GetChallengesTotal();
        }
        return;
    }
    const std::size_t slot = Slot(tab);
    // A tab's flag falls when its answer is stored, so later visits redisplay that answer until
    // `SetRefreshFlags` raises the flag again.
    if (!refreshFlags[slot] && cachedRankings[slot]) {
        const GetRankingsArgs cached = *cachedRankings[slot];
        OnGetChallengeDataSuccessful(tab, cached);
        return;
    }
    // True asks for places "x1" to "x40", false for "-10" to "+10" around the player.
    const bool top = GetTopScores(_category);
    // Both callbacks test this reference, because the answer may arrive after the controller is
    // gone.
    engine::Ref<ChallengeModeScreenControl> self(this);
    GetChallengesRequest(
        tab, type,
        [self, tab](const GetRankingsArgs& args) {
            if (self)
                self->OnGetChallengeDataSuccessful(tab, args);
        },
        [self] {
            if (self)
                self->DisplayError();
        },
        top ? "x1" : "-10", top ? "x40" : "+10", _category);
}

// Turns zero-based list indices, the last one included, into one-based range texts: 0 and 39
// become "x1" and "x40". A negative first index also becomes "x1".
std::shared_ptr<Request>
ChallengeModeScreenControl::GetChallengesRequest(ChallengeRankingFilter tab, ChallengeRankingType rankingType,
                                                 OnRankings onSuccess, std::function<void()> onFail, int firstIndex,
                                                 int lastIndex, const std::optional<std::string>& category) {
    return GetChallengesRequest(tab, rankingType, std::move(onSuccess), std::move(onFail),
                                "x" + std::to_string(firstIndex < 0 ? 1 : firstIndex + 1),
                                "x" + std::to_string(lastIndex + 1), category);
}

// Builds the request that fits tab and type, attaches the failure callback and queues it.
std::shared_ptr<Request> ChallengeModeScreenControl::GetChallengesRequest(
    ChallengeRankingFilter tab, ChallengeRankingType rankingType, OnRankings onSuccess, std::function<void()> onFail,
    const std::string& from, const std::string& to, const std::optional<std::string>& category) {
    engine::LogInfo("GetChallengesRequest, type: {}", ChallengeRankingTypeName(rankingType));
    // The answer handler and the top-scores lookup read this member, so it has to match the
    // category being requested.
    _category = category.value_or("");
    // "open" replaces only a missing category; an empty string counts as given and is sent as it
    // is.
    const std::string cat = league ? std::string("league") : category.value_or("open");
    const bool country = tab == ChallengeRankingFilter::Country;
    const bool friends = tab == ChallengeRankingFilter::Friends;
    auto answer = [onSuccess = std::move(onSuccess)](const GetRankingsArgs& args) {
        if (onSuccess)
            onSuccess(args);
    };

    QORVXRequests::Record<GetRankingsArgs> request;
    // The league tab ignores both the ranking type and the range, and it passes the plain category
    // instead of `cat`.
    if (tab == ChallengeRankingFilter::League) {
        request = QORVXRequests::GetLeagueList(answer, std::nullopt, _category, false);
    } else {
        // The friends requests take no range, so `from` and `to` have no effect on that tab.
        switch (rankingType) {
        case ChallengeRankingType::Highscore:
        case ChallengeRankingType::HighscoreAdditive:
            request = friends ? QORVXRequests::GetFriendsChallenges(answer, cat)
                              : QORVXRequests::GetChallenges(answer, from, to, country, cat);
            break;
        case ChallengeRankingType::Elo:
            request = friends ? QORVXRequests::GetFriendsEloChallenges(answer)
                              : QORVXRequests::GetEloChallenges(answer, from, to, country, cat);
            break;
        // This type has no friends or country variant; the tab makes no difference to the request.
        case ChallengeRankingType::HighscoreTransitive:
            request = QORVXRequests::GetTransitiveHighscores(answer, WithoutX(from), WithoutX(to), cat);
            break;
        case ChallengeRankingType::StandardHighscore:
            request = friends ? QORVXRequests::GetFriendsHighscores(answer, cat)
                              : QORVXRequests::GetHighscores(answer, cat, to, from, country, false);
            break;
        }
    }
    // Nothing was built, so the caller gets null and neither callback will run.
    if (!request)
        return nullptr;
    // Attached before the request enters the queue, so that no failure can come too early to be
    // reported. The error's kind and text are dropped here.
    if (onFail)
        request->errorHandlers.push_back(
            [onFail = std::move(onFail)](ErrorType, const std::string&, Request&) { onFail(); });
    if (Client* client = Client::Instance())
        client->requestQueue.Add(request);
    return request;
}

// Listeners of `ChallengesDownloaded` get every answer, even one for a closed view. A stored
// answer replayed by `GetChallenges` takes the same path as a fresh one.
void ChallengeModeScreenControl::OnGetChallengeDataSuccessful(ChallengeRankingFilter tab, const GetRankingsArgs& args) {
    ChallengesDownloaded.Raise(_category, tab, args);
    if (view)
        ShowObject(view->rankingPopup, true);
    ShowLoading(false);
    // Leaving before the store below keeps the tab's flag raised, so the next opening asks again.
    if (isHidden()) {
        engine::LogInfo("leaderboards not active");
        return;
    }
    const std::size_t slot = Slot(tab);
    // A replayed answer finds the flag down and is not stored twice. Pages fetched by `GetData` do
    // not pass here, so the slot keeps the tab's first range.
    if (refreshFlags[slot]) {
        refreshFlags[slot] = false;
        cachedRankings[slot] = args;
    }
    ShowObject(view->error, false);

    const std::vector<Ranking> none;
    const std::vector<Ranking>& rows = args.rankings ? *args.rankings : none;
    if (!rows.empty()) {
        const int index = PlayerRow(rows);
        // The opponent is the row just above the player: at index 5 it is row 4. At index 0 it is
        // the player's own row, and when he is not listed it is the last one.
        selectedOpponent = index < 0 ? rows.back() : rows[static_cast<std::size_t>(std::max(index - 1, 0))];
        if (index >= 0) {
            myRanking = rows[static_cast<std::size_t>(index)];
            _myIndex = myRanking->realRank();
        } else {
            myRanking.reset();
            // An unlisted player is placed behind everyone: with 200 records his index is 200.
            _myIndex = args.totalRecordsCount;
        }
        // The answer's separate entry for the player wins over the row found in the list, but
        // `_myIndex` keeps the value chosen above.
        if (args.userRanking)
            myRanking = args.userRanking;
        // A paged list also receives this controller, from which it can request more rows; any
        // other view gets just the rows at hand.
        if (view->HasPagedList())
            view->ShowRankings(*this, rows, args.totalRecordsCount, args.userRanking);
        else
            view->ShowRankings(&rows, args.userRanking);
        // A list of top scores stays at its start; only one loaded around the player is centred on
        // him.
        if (!GetTopScores(_category) && view->HasList())
            view->ScrollToMiddle(_myIndex);
    } else {
        ClearRankings();
    }
    if (tab == ChallengeRankingFilter::Friends) {
        view->ShowInviteFriendsPopup();
        // Rebuilt from each friends answer, so `InviteFriends` leaves out exactly the people now
        // listed, the player's own id included if he has a row.
        excludedFriends.clear();
        for (const Ranking& row : rows)
            if (row.id)
                excludedFriends.push_back(*row.id);
        // A single row at index 0 is read as the player alone, which counts as having no friends
        // in the ranking.
        if (rows.empty() || (rows.size() == 1 && _myIndex == 0))
            view->ShowNoFriendsPopup();
    }
    // Lower is better: with 12 stored, 8 replaces it and 15 does not. The first value is taken
    // whatever it is.
    if (tab == ChallengeRankingFilter::Global && !rows.empty()) {
        const int best = highestGlobalRank();
        if (best == -1 || _myIndex < best)
            SetHighestGlobalRank(_myIndex);
    }
    if (args.secondsToEnd)
        view->SetHeader(*args.secondsToEnd);
}

// One download serves every controller; those that ask while it runs get the rows through the
// event. The callbacks capture nothing, so the answer counts even if the controller that asked is
// gone.
void ChallengeModeScreenControl::GetChallengesTotal() {
    if (league || downloadingChallengesTotal)
        return;
    downloadingChallengesTotal = true;
    auto request = QORVXRequests::GetChallengesTotal([](const GetChallengesTotalArgs& args) {
        challengesTotal = std::make_shared<GetChallengesTotalArgs>(args);
        // Totals and flag are settled before the event, so a listener that calls back in finds the
        // finished state.
        downloadingChallengesTotal = false;
        MultiplayerStats::SetRefreshFlags();
        ChallengesTotalRefreshed.Raise(args);
    });
    request->errorHandlers.push_back([](ErrorType, const std::string&, Request&) {
        // A failure must lower the flag too, or no later download could start.
        downloadingChallengesTotal = false;
        ChallengesTotalFailed.Raise();
    });
    if (Client* client = Client::Instance())
        client->requestQueue.Add(request);
}

// The league counterpart of `GetChallengesTotal`, with its own flag and events, so the two
// downloads can run side by side.
void ChallengeModeScreenControl::GetLeagueTotal() {
    if (!league || downloadingLeagueTotal)
        return;
    downloadingLeagueTotal = true;
    auto request = QORVXRequests::GetLeagueTotal(
        [](const GetLeagueTotalArgs& args) {
            leagueTotal = std::make_shared<GetLeagueTotalArgs>(args);
            downloadingLeagueTotal = false;
            MultiplayerStats::SetRefreshFlags();
            LeagueTotalRefreshed.Raise(args);
        },
        std::nullopt);
    request->errorHandlers.push_back([](ErrorType, const std::string&, Request&) {
        downloadingLeagueTotal = false;
        LeagueTotalFailed.Raise();
    });
    if (Client* client = Client::Instance())
        client->requestQueue.Add(request);
}

void ChallengeModeScreenControl::ShowTotalsRows(std::vector<Ranking> rows,
                                                const std::function<std::optional<Ranking>()>& leader,
                                                bool challengesTotals) {
    if (view) {
        ShowObject(view->rankingPopup, true);
        ShowObject(view->error, false);
    }
    ShowLoading(false);
    // The player is looked up before the rows are cut, because his index is valid only for the
    // full list.
    const int index = PlayerRow(rows);
    std::optional<Ranking> player;
    if (index >= 0)
        player = rows[static_cast<std::size_t>(index)];
    // Keeps the leader and, if he is someone else, the player: from A, B, C with the player at C
    // remain A and C; with the player at A, or not listed, only A remains.
    if (rankingMode == RankingMode::OnlyLeaderAndUser && rows.size() > 1) {
        std::optional<Ranking> first = leader();
        if (!first)
            first = rows.front();
        std::vector<Ranking> two{*first};
        if (player && player->id != first->id)
            two.push_back(*player);
        rows = std::move(two);
    }
    if (view)
        view->ShowRankings(&rows, player);
    // A player missing from the totals switches the category to top scores, so its next full list
    // starts at "x1". League totals leave this choice alone.
    if (challengesTotals)
        SetTopScores(_category, !player);
}

// Runs for the shared event and directly for stored totals; a controller showing a full list or a
// league ignores it.
void ChallengeModeScreenControl::OnChallengesTotal(const GetChallengesTotalArgs& args) {
    if (rankingMode == RankingMode::FullList || league || !view)
        return;
    // A category without rows becomes an empty list, which still clears what the view showed
    // before.
    ShowTotalsRows(
        args.GetRanking(_category, filter).value_or(std::vector<Ranking>{}),
        [&] { return args.GetLeader(_category, filter); }, true);
}

void ChallengeModeScreenControl::OnLeagueTotal(const GetLeagueTotalArgs& args) {
    if (rankingMode == RankingMode::FullList || !league || !view)
        return;
    // The friends tab has no league totals and stays empty, as does a tab whose part of the answer
    // is missing.
    std::vector<Ranking> rows;
    if (filter == ChallengeRankingFilter::Global && args.leagueHighscores && args.leagueHighscores->world)
        rows = *args.leagueHighscores->world;
    else if (filter == ChallengeRankingFilter::Country && args.leagueHighscores && args.leagueHighscores->country)
        rows = *args.leagueHighscores->country;
    else if (filter == ChallengeRankingFilter::League && args.leagueList)
        rows = *args.leagueList;
    // No separate leader is given, so the first row is taken as the leader and the rows must
    // arrive best first.
    ShowTotalsRows(
        std::move(rows), [] { return std::optional<Ranking>(); }, false);
}

// Full lists are skipped because their requests carry a failure callback of their own.
void ChallengeModeScreenControl::OnTotalFailed() {
    if (rankingMode != RankingMode::FullList && view)
        DisplayError();
}

// Dropping the totals affects all controllers, as they are shared. Stored tab answers stay in
// place but are not read while their flags are up.
void ChallengeModeScreenControl::SetRefreshFlags() {
    challengesTotal.reset();
    leagueTotal.reset();
    refreshFlags.fill(true);
}

// Leaves flags and stored answers alone, so a cleared tab can be filled again without a request.
void ChallengeModeScreenControl::ClearRankings() {
    selectedOpponent.reset();
    myRanking.reset();
    // The view empties without being shown: a week's end or a login may clear a view that is closed.
    if (view)
        view->ShowEmpty();
}

void ChallengeModeScreenControl::ResetRankings() {
    ClearRankings();
    SetRefreshFlags();
}

// Reloads at once and without checking that the view is visible, unlike `ResetAndRefresh`.
void ChallengeModeScreenControl::RefreshRankings() {
    ClearRankings();
    SetRefreshFlags();
    GetChallenges(filter, rankingMode);
}

void ChallengeModeScreenControl::ResetAndRefresh() {
    ClearRankings();
    SetRefreshFlags();
    // Ends a wait already running, so several events in quick succession, such as initialization
    // and then a login, lead to one reload, counted from the last.
    StopRoutine("RefreshCor");
    if (!isHidden() && IsActiveAndEnabled())
        StartRoutine(RefreshCor());
}

engine::Routine ChallengeModeScreenControl::RefreshCor() {
    co_await engine::Seconds(refreshDelay);
    // Checked again because the view may have been closed during the delay.
    if (!isHidden())
        GetChallenges(filter, rankingMode);
}

void ChallengeModeScreenControl::DisplayError() {
    // The indicator goes off even for a hidden view, which would otherwise still show it when
    // reopened.
    ShowLoading(false);
    if (isHidden())
        return;
    // Old rows are removed first, so the error does not appear over a ranking that failed to
    // reload.
    ClearRankings();
    view->DisplayError(true);
}

void ChallengeModeScreenControl::ShowLoading(bool active) {
    if (view)
        view->ShowLoading(active);
}

void ChallengeModeScreenControl::InviteFriends() {
    // The friend selector of the client's social handler, which rewards the invitation; the friends already in the
    // list are not offered again.
    auto* social = FacebookClient::Instance();
    if (!social || !FacebookClient::IsLoggedIn())
        return;
    // The exclusions must be set before the selector opens.
    social->SetExcludedFriends(excludedFriends);
    social->SelectFiends();
}

void ChallengeModeScreenControl::LoginToFB() {
    auto* social = SocialNetwork();
    if (social && !social->IsLoggedIn())
        social->Login();
}

// Answers the paged list directly, past `OnGetChallengeDataSuccessful`: a page changes neither the
// stored answers nor the player's rank or opponent. An answer without rankings becomes an empty
// page that still carries the total.
void ChallengeModeScreenControl::GetData(int from, int to, Velmoran::UI::AsyncScrollableList::GetDataHandler done,
                                         std::function<void()> failed) {
    GetChallengesRequest(
        filter, type,
        [done = std::move(done)](const GetRankingsArgs& args) {
            if (done)
                done(RankingEntry::Entries(args.rankings.value_or(std::vector<Ranking>{})), args.totalRecordsCount);
        },
        std::move(failed), from, to, _category);
}

Velmoran::UI::ListEntryPtr ChallengeModeScreenControl::GetDummy() {
    return RankingEntry::Make(Ranking{});
}

// The texts here and in the descriptions below are independent of the C++ names; data that refers
// to them by text needs them unchanged when an identifier is renamed.
void Describe(engine::TypeBuilder<ChallengeRankingType>& type) {
    type.Name("QORVX.ChallengeRankingType");
    type.Value("Highscore", ChallengeRankingType::Highscore)
        .Value("Elo", ChallengeRankingType::Elo)
        .Value("HighscoreAdditive", ChallengeRankingType::HighscoreAdditive)
        .Value("HighscoreTransitive", ChallengeRankingType::HighscoreTransitive)
        .Value("StandardHighscore", ChallengeRankingType::StandardHighscore);
}

void Describe(engine::TypeBuilder<ChallengeRankingFilter>& type) {
    type.Name("QORVX.ChallengeRankingFilter");
    type.Value("Global", ChallengeRankingFilter::Global)
        .Value("Country", ChallengeRankingFilter::Country)
        .Value("Friends", ChallengeRankingFilter::Friends)
        .Value("League", ChallengeRankingFilter::League);
}

void Describe(engine::TypeBuilder<ChallengeModeScreenControl::RankingMode>& type) {
    type.Name("QORVX.ChallengeModeScreenControl.RankingMode");
    type.Value("FullList", ChallengeModeScreenControl::RankingMode::FullList)
        .Value("Top3", ChallengeModeScreenControl::RankingMode::Top3)
        .Value("OnlyLeaderAndUser", ChallengeModeScreenControl::RankingMode::OnlyLeaderAndUser);
}

void ChallengeModeScreenControl::Describe(engine::TypeBuilder<ChallengeModeScreenControl>& type) {
    type.Name("QORVX.ChallengeModeScreenControl");
    type.Base<engine::Component>();
    type.Field("list", &ChallengeModeScreenControl::list)
        .Field("refreshDelay", &ChallengeModeScreenControl::refreshDelay);
    // Commands are reached by their text, so a search for C++ callers does not show every use of
    // these methods.
    type.Command("RefreshButton", &ChallengeModeScreenControl::RefreshButton)
        .Command("InviteFriends", &ChallengeModeScreenControl::InviteFriends)
        .Command("LoginToFB", &ChallengeModeScreenControl::LoginToFB);
}

} // namespace QORVX
