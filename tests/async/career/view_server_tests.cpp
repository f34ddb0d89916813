/*
 * Drives the career view against a live local server, so that what a test reads has passed through
 * the client's request queue, the server and the view's own control. SetUp builds up the state in
 * order: server, client, made-up players, the player's score, then his league group. The tests
 * place the view, call Show or SetHeader, and run real frames until a result is there or a time
 * limit runs out. Most waits pair that result with an empty queue, so that no request is still
 * under way when the checks begin.
 */
#include "async/client/qorvx_requests.h"
#include "async/screens/career/career_window_view.h"
#include "async/screens/career/challenge_ranking_panel.h"
#include "async/support/local_server.h"
#include "career_test.h"
#include "engine/canvas/image.h"
#include "platform/social_sharing.h"
#include "ui/controls/label.h"
#include "ui/lists/async_scrollable_list.h"

#define CPPHTTPLIB_OPENSSL_SUPPORT
#include <gmock/gmock.h>
#include <httplib.h>

namespace QORVX {
namespace {

// SetUp calls this once for the server and once for the client, so a value changed here stays the
// same on both sides.
asyncserver::ServerSettings Settings() {
    asyncserver::ServerSettings settings;
    settings.applicationId = "7";
    settings.applicationCode = "career-application-code";
    settings.sessionSalt = "a:0123456789abcdefghijklmnopqrstu:";
    settings.rewardCode = "career-rewards";
    return settings;
}

/// The career view from content, with the game's client on the real test server, which holds a hundred made-up
/// players in "open" and in this week's first league.
class CareerServerTest : public CareerTest {
protected:
    // The order matters: the client needs the server's port, the room's score needs the id that
    // FillUpRoom returns, and each wait finishes one step before the next builds on it.
    void SetUp() override {
        CareerTest::SetUp();
        // Cleared before the client starts, or a value left from an earlier start would let the
        // wait below pass at once.
        MultiplayerState::isInitialized = false;
        // The callback appends under the mutex, so lines coming from different threads can't
        // damage the vector. It captures the fixture, which therefore has to outlive the server's
        // logging.
        server = StartLocalServer(Settings(), [this](std::string_view line) {
            std::lock_guard lock(mutex);
            serverLines.emplace_back(line);
        });
        ASSERT_TRUE(server);
        const auto settings = Settings();
        UseTestServer(server->Port(), settings.applicationId, settings.applicationCode, settings.sessionSalt,
                      settings.rewardCode);
        QORVXHandler::StartQORVXManager();
        client = Client::Instance();
        ASSERT_TRUE(RunUntilReally([&] { return MultiplayerState::isInitialized && Idle(); }, 20));
        Admin("Fill", "count=100&scores=open");
        // The callback writes to this local by reference, and the wait below keeps it in scope
        // until the answer has come.
        bool reported = false;
        client->requestQueue.Add(QORVXRequests::ReportHighscore([&](const ReportScoreArgs&) { reported = true; },
                                                                std::string("open"), 5000, std::nullopt));
        ASSERT_TRUE(RunUntilReally([&] { return reported && Idle(); }, 20));
        // A battle of one puts the player into this week's league group, beside the last made-up players.
        std::optional<std::string> room;
        client->requestQueue.Add(QORVXRequests::FillUpRoom([&](const FillUpRoomArgs& args) { room = args.roomId; }, 1,
                                                           std::string("open"), std::string("match"), false));
        ASSERT_TRUE(RunUntilReally([&] { return room && Idle(); }, 20));
        // No callback is handed over here, so the wait that follows can look at nothing but the
        // queue.
        client->requestQueue.Add(
            QORVXRequests::ReportRoomScore({}, room, {{*QORVXRequests::playerID(), 1, 40}}, std::string("match")));
        ASSERT_TRUE(RunUntilReally([&] { return Idle(); }, 20));
        me = *QORVXRequests::playerID();
    }
    void TearDown() override {
        // The views stop asking for pages, and what is on its way is answered before the client goes.
        canvas->SetActive(false);
        (void)RunUntilReally([&] { return Idle(); }, 10);
        // Lifts the state that a test may have simulated, so that the next one doesn't start
        // offline.
        engine::Engine::System<holdvane::platform::DesktopSocialSharing>().SimulateReachability(std::nullopt);
        Client::Destroy();
        server->Stop();
        CareerTest::TearDown();
    }

    // An empty queue says nothing about how a request ended, so tests that need a result check for
    // it as well.
    bool Idle() const { return client->requestQueue.IsEmpty(); }
    // Posts over an HTTP client of its own and blocks until the answer, so Idle() knows nothing of
    // these calls. Admin("Fill", "count=100&scores=open") posts that form to /admin/Fill.
    void Admin(std::string_view call, std::string form) {
        httplib::Client admin("127.0.0.1", server->Port());
        const auto answer = admin.Post(fmt::format("/admin/{}", call), form, "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
    }

    // The cast is to a reference, so a list of another type throws std::bad_cast instead of giving
    // null.
    static Velmoran::UI::AsyncScrollableList& List(CareerWindowView& view) {
        return dynamic_cast<Velmoran::UI::AsyncScrollableList&>(*view.List());
    }
    // Goes by entry index, so it also reaches entries that have no row on screen, unlike Shown,
    // which walks the slots.
    static const Ranking* EntryAt(CareerWindowView& view, int index) {
        return RankingEntry::From(List(view).GetEntryAtIndex(index));
    }
    /// The rows that the list shows, in order, as "rank name".
    static std::vector<std::string> Shown(CareerWindowView& view) {
        std::vector<std::string> shown;
        auto& list = List(view);
        // Both ends are included. Slots without a ranking panel and rows whose ranking has no id
        // yet are passed over, so the result can be shorter than the range.
        for (int slot = list.FirstSlotIndex(); slot <= list.LastSlotIndex(); ++slot)
            if (auto* row = dynamic_cast<RankingPanelBase*>(list.GetElementAtSlot(slot));
                row && row->displayedRanking && row->displayedRanking->id)
                shown.push_back(std::to_string(row->displayedRanking->rank) + " " + *row->displayedRanking->id);
        return shown;
    }

    Client* client = nullptr;
    std::string me;
    // Members are destroyed in reverse order, so the mutex and the lines go before the server
    // does. TearDown stops it while both still exist.
    std::unique_ptr<asyncserver::AsyncServer> server;
    std::mutex mutex;
    std::vector<std::string> serverLines;
};

TEST_F(CareerServerTest, TheWorldRankingCentresOnThePlayerPinsHisRowAndPagesTheRest) {
    CareerWindowView& view = *Place("UI/Rankings/CareerView").GetComponent<CareerWindowView>();
    view.Show("open");
    ASSERT_TRUE(RunUntilReally([&] { return view.control().myRanking && Idle(); }, 20));
    auto& list = List(view);
    EXPECT_EQ(list.EntryCount(), 101) << "a hundred made-up players and the player";
    const int mine = view.control().myIndex();
    ASSERT_TRUE(EntryAt(view, mine));
    EXPECT_EQ(EntryAt(view, mine)->id, me);
    // Indices count from 0 and ranks from 1: index 49 holds rank 50.
    EXPECT_EQ(EntryAt(view, mine)->rank, mine + 1);
    EXPECT_FALSE(view.error->ActiveSelf());
    EXPECT_FALSE(view.loading->ActiveSelf());

    // His row is in the middle of the list, highlighted, and the pinned copy stands on it.
    const auto shown = Shown(view);
    ASSERT_FALSE(shown.empty());
    EXPECT_THAT(shown, ::testing::Contains(std::to_string(mine + 1) + " " + me));
    auto& pinned = dynamic_cast<ChallengeRankingPanelExtension&>(*view.anchoredUserPanel);
    EXPECT_TRUE(pinned.Object().ActiveSelf());
    EXPECT_TRUE(pinned.highlightImage->Enabled());
    EXPECT_EQ(pinned.GetComponent<Velmoran::UI::ScrollableListAnchor>()->index, mine);

    // Far rows are placeholders until the list comes to rest near them.
    const int far = mine > 50 ? 0 : 100;
    // The index picked is at an end of the 101 entries and at least fifty away from the player's:
    // 50 leads to 100, 51 leads to 0. That keeps it clear of the part loaded around him.
    EXPECT_FALSE(EntryAt(view, far)->id);
    list.ScrollTo(far, true, false);
    // The entry is looked up anew on each poll, so no pointer is kept across frames in which
    // paging may replace it.
    ASSERT_TRUE(RunUntilReally([&] { return EntryAt(view, far)->id.has_value(); }, 20));
    EXPECT_EQ(EntryAt(view, far)->rank, far + 1);
}

TEST_F(CareerServerTest, TheLeagueTabShowsTheWeeksGroupAndTheTimeLeft) {
    // The league window's view: the deathmatch league has no category of its own.
    CareerWindowView& view = *Place("UI/Rankings/CareerView").GetComponent<CareerWindowView>();
    // The league flag and the tab are set before Show, so that the first load is already the
    // league's.
    view.league = true;
    view.SetActiveTab(ChallengeRankingFilter::League);
    view.Show("");
    ASSERT_TRUE(RunUntilReally([&] { return view.control().cachedRankings[3] && Idle(); }, 20));
    EXPECT_TRUE(view.leagueTab->selectedTab->Object().ActiveSelf());
    const auto& league = *view.control().cachedRankings[3];
    ASSERT_TRUE(league.rankings && !league.rankings->empty());
    // Compared with the answer's total, not with the rows it carries, since a page may hold fewer
    // than the whole group.
    EXPECT_EQ(List(view).EntryCount(), league.totalRecordsCount);
    EXPECT_TRUE(view.control().myRanking) << "the player's row is in his group";
    ASSERT_TRUE(league.secondsToEnd);
    // The header counts down on the league clock from the answer's time left, so by now it may show a minute less
    // than the answer did; it shows one of the times between the two.
    const auto shown = view.timeLeftText->Parameters();
    ASSERT_EQ(shown.size(), 1u);
    const int now = MultiplayerState::remainingLeagueTime();
    bool matches = false;
    // With 7200 s in the answer and 7195 s now, this tries 7194 up to 7200 and stops at the first
    // text that fits. Taking the minimum and maximum keeps the range in order whichever of the two
    // is larger.
    for (int left = std::min(now, *league.secondsToEnd) - 1; left <= std::max(now, *league.secondsToEnd) && !matches;
         ++left)
        matches = shown[0].find(CareerWindowView::GetFormattedTime(left)) != std::string::npos;
    EXPECT_TRUE(matches) << shown[0] << " against " << *league.secondsToEnd << " s in the answer, " << now << " s now";
}

TEST_F(CareerServerTest, ARankingOutsideTheLeagueCountsDownItsOwnTimeNotTheLeaguesWeek) {
    // A daily ranking, as an end screen shows it: its answer says that it ends within the hour, while the league's
    // week still runs for days.
    if (MultiplayerState::remainingLeagueTime() <= 3600)
        GTEST_SKIP() << "the league's week ends within the hour as well";
    CareerWindowView& view = *Place("UI/Rankings/CareerView").GetComponent<CareerWindowView>();
    // The header is set directly, without Show, so no ranking is asked for. It starts at 3000 s
    // while the league clock has more than 3600 s left, which keeps the two countdowns apart.
    view.SetHeader(3000);
    RunSeconds(2.5f);
    const auto shown = view.timeLeftText->Parameters();
    ASSERT_EQ(shown.size(), 1u);
    // After 2.5 s two or three whole seconds are gone, which gives 2998 or 2997; 2999 leaves room
    // for a step that comes late.
    EXPECT_TRUE(shown[0].find(CareerWindowView::GetFormattedTime(2999)) != std::string::npos ||
                shown[0].find(CareerWindowView::GetFormattedTime(2998)) != std::string::npos ||
                shown[0].find(CareerWindowView::GetFormattedTime(2997)) != std::string::npos)
        << shown[0];
}

TEST_F(CareerServerTest, AServerErrorShowsTheErrorViewAndTheViewRecoversOnceOnline) {
    auto& sharing = engine::Engine::System<holdvane::platform::DesktopSocialSharing>();
    CareerWindowView& view = *Place("UI/Rankings/CareerView").GetComponent<CareerWindowView>();
    // Goes offline before the error is forced, so that the view's own reload can't replace the
    // error while it is being checked.
    sharing.SimulateReachability(false);
    Admin("ForceError", "code=500&count=1");
    view.Show("open");
    ASSERT_TRUE(RunUntilReally([&] { return view.error->ActiveSelf() && Idle(); }, 20));
    EXPECT_FALSE(view.loading->ActiveSelf());
    EXPECT_FALSE(view.control().myRanking);

    // Nothing calls Show again from here on, so a ranking that arrives comes from the view's own
    // reload.
    sharing.SimulateReachability(true);
    ASSERT_TRUE(RunUntilReally([&] { return view.control().myRanking.has_value(); }, 20))
        << "the view reloads by itself once the connection is back";
    EXPECT_FALSE(view.error->ActiveSelf());
}

TEST_F(CareerServerTest, TwoLeagueViewsOfTheTopRowsShareOneTotalsCall) {
    int totals = 0;
    // The event belongs to the class and not to one view, so the counter sees a refresh whichever
    // view caused it.
    ChallengeModeScreenControl::LeagueTotalRefreshed.Add(&listener, [&](const GetLeagueTotalArgs&) { ++totals; });
    std::vector<CareerWindowView*> views;
    for (int i = 0; i < 2; ++i) {
        auto* view = Place("UI/Rankings/CareerView").GetComponent<CareerWindowView>().Get();
        view->league = true;
        view->rankingMode = ChallengeModeScreenControl::RankingMode::Top3;
        view->SetActiveTab(ChallengeRankingFilter::League);
        views.push_back(view);
    }
    // Both views are set up first and then shown without a frame between them, so the second asks
    // before the first can have its answer.
    for (auto* view : views)
        view->Show("");
    ASSERT_TRUE(RunUntilReally([&] { return Idle() && ChallengeModeScreenControl::leagueTotal; }, 20));
    // The extra frames let both views take up the answer, and give a second refresh the chance to
    // show in the count.
    RunFrames(2);
    EXPECT_EQ(totals, 1);
    for (auto* view : views) {
        EXPECT_FALSE(view->loading->ActiveSelf());
        EXPECT_GT(List(*view).EntryCount(), 0) << "each shows the one answer";
    }
}

} // namespace
} // namespace QORVX
