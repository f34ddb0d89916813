/*
 * Drives a career view and its controller with hand-made answers in place of a server. A test
 * usually shows the view for a category, passes a GetRankingsArgs to OnGetChallengeDataSuccessful,
 * and then reads the controller's player and opponent, the view's popups and list, or the count of
 * announced downloads. The best global place, the top-score flags and the totals are static and
 * shared between views, so they do not belong to the one view under test. Requests are only built
 * and inspected, which is why a view that has asked stays loading until the test supplies the
 * answer.
 */
#include "async/client/qorvx_requests.h"
#include "async/screens/career/career_window_view.h"
#include "career_test.h"
#include "engine/canvas/image.h"
#include "engine/engine.h"
#include "engine/io/preferences.h"
#include "platform/social_sharing.h"
#include "ui/controls/label.h"
#include "ui/lists/async_scrollable_list.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

/// A career view from content on the canvas, with its controller, and the server's settings so that requests can be
/// built (nothing is sent: there is no client).
class ControllerTest : public CareerTest {
protected:
    void SetUp() override {
        CareerTest::SetUp();
        Configuration::SetEnviroment("http://127.0.0.1:9/", "7", "code");
        Configuration::SetSessionId("s1");
        PlayerProfile::SetCountry("ES");
        // The template can be placed only after the base setup has made the canvas.
        view = *Place("UI/Rankings/CareerView").GetComponent<CareerWindowView>();
        // Counts announcements and ignores their content. Rankings served from what the controller
        // kept are announced too, so the count also shows whether a tab had anything cached.
        view->control().ChallengesDownloaded.Add(
            &listener, [this](const std::string&, ChallengeRankingFilter, const GetRankingsArgs&) { ++downloaded; });
    }

    // The view owns the way to its controller, so tests reach both through the one reference.
    ChallengeModeScreenControl& Control() { return view->control(); }

    /// The call's name and the range, category and country fields of its form, in the form's order.
    static std::string Call(const std::shared_ptr<Request>& request) {
        // A type without a call of its own yields a null request, which the table expects as
        // "none".
        if (!request)
            return "none";
        // The cast is to a reference, so a request of another kind throws std::bad_cast instead of
        // passing unnoticed.
        auto& sent = dynamic_cast<WebFormRequest&>(*request);
        // Keeps what follows the last slash. Without a slash, npos + 1 wraps to 0 and the whole
        // address is kept.
        std::string text = sent.adress.substr(sent.adress.rfind('/') + 1);
        // A request without a form is read as one with an empty form. The country is noted by name
        // only, without its value, and other fields are left out, so the expected texts hold just
        // what tells the calls apart.
        for (const auto& [name, value] : sent.form.value_or(WebFormRequest::Form{}))
            if (name == "F" || name == "T" || name == "C")
                text += " " + name + "=" + value;
            else if (name == "Co")
                text += " Co";
        return text;
    }

    // `total` is the number of records the answer claims, independent of how many rows it carries;
    // several tests pass a larger number than they have rows.
    static GetRankingsArgs Answer(std::vector<Ranking> rows, int total) {
        GetRankingsArgs args;
        args.rankings = std::move(rows);
        args.totalRecordsCount = total;
        return args;
    }

    engine::Ref<CareerWindowView> view;
    int downloaded = 0;
};

TEST_F(ControllerTest, EachTabAndRankingTypeAsksForItsOwnCall) {
    using Type = ChallengeRankingType;
    using Tab = ChallengeRankingFilter;
    struct Case {
        Type type;
        Tab tab;
        std::string from, to;
        std::optional<std::string> category;
        std::string call;
    };
    // The friends' calls drop the range, except the transitive one, and the Elo one drops the
    // category as well. A missing category becomes "open", the one category in the fixture's
    // configuration. Transitive calls strip the "x", so "x1" to "x40" goes out as F=1 T=40, while
    // "-10" and "+10" stay as they are. The order of the fields differs between calls and is part
    // of the expected text.
    const std::vector<Case> cases{
        {Type::Highscore, Tab::Global, "x1", "x40", "daily", "GetChallenges F=x1 T=x40 C=daily"},
        {Type::Highscore, Tab::Country, "-10", "+10", "daily", "GetChallenges F=-10 T=+10 C=daily Co"},
        {Type::Highscore, Tab::Friends, "x1", "x40", "daily", "GetFriendsChallenges C=daily"},
        {Type::HighscoreAdditive, Tab::Global, "x1", "x40", std::nullopt, "GetChallenges F=x1 T=x40 C=open"},
        {Type::Elo, Tab::Global, "x1", "x40", "daily", "GetEloChallenges F=x1 T=x40 C=daily"},
        {Type::Elo, Tab::Country, "x1", "x40", "daily", "GetEloChallenges F=x1 T=x40 C=daily Co"},
        {Type::Elo, Tab::Friends, "x1", "x40", "daily", "GetFriendsEloChallenges"},
        {Type::HighscoreTransitive, Tab::Global, "x1", "x40", "daily", "GetTransitiveHighscores C=daily T=40 F=1"},
        {Type::HighscoreTransitive, Tab::Friends, "-10", "+10", "daily", "GetTransitiveHighscores C=daily T=+10 F=-10"},
        {Type::StandardHighscore, Tab::Global, "x1", "x40", "daily", "GetHighscores C=daily T=x40 F=x1"},
        {Type::StandardHighscore, Tab::Country, "x1", "x40", "daily", "GetHighscores C=daily Co T=x40 F=x1"},
        {Type::StandardHighscore, Tab::Friends, "x1", "x40", "daily", "GetFriendsHighscores C=daily"},
        {Type::Elo, Tab::League, "x1", "x40", "daily", "GetLeagueList C=daily"},
        {static_cast<Type>(9), Tab::Global, "x1", "x40", "daily", "none"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(Call(Control().GetChallengesRequest(test.tab, test.type, {}, {}, test.from, test.to, test.category)),
                  test.call)
            << ChallengeRankingTypeName(test.type) << " " << ChallengeRankingFilterName(test.tab);

    // A league view asks for the league's rankings, and pages are asked by 0-based rows.
    Control().league = true;
    // Numeric bounds are 0-based and go out 1-based with an "x": 39 becomes x40, and -1 is held at
    // x1 instead of becoming x0. The league flag replaces "daily" with "league".
    EXPECT_EQ(Call(Control().GetChallengesRequest(Tab::Country, Type::Highscore, {}, {}, -1, 39, "daily")),
              "GetChallenges F=x1 T=x40 C=league Co");
    // The league tab has its own call, which keeps the given category even with the flag set and
    // sends no range.
    EXPECT_EQ(Call(Control().GetChallengesRequest(Tab::League, Type::Highscore, {}, {}, 20, 39, "daily")),
              "GetLeagueList C=daily");
}

TEST_F(ControllerTest, TheOpponentIsTheRowAboveThePlayerAndHisPlaceComesFromTheAnswer) {
    view->Show("open");
    struct Case {
        std::vector<Ranking> rows;
        std::optional<Ranking> pinned;
        std::string opponent;
        int myIndex;
        std::optional<std::string> player;
    };
    // With the player third, the opponent is "b" above him and his index is 2. With the player
    // first there is nobody above, so the opponent is his own row. When he is not among the rows,
    // the last row is the opponent and his index is the answer's total, 50. A separate user
    // ranking still tells who he is, but it changes neither of those two.
    const std::vector<Case> cases{
        {{Row("a", 1), Row("b", 2), Row("g_me", 3)}, std::nullopt, "b", 2, "g_me"},
        {{Row("g_me", 1), Row("b", 2), Row("c", 3)}, std::nullopt, "g_me", 0, "g_me"},
        {{Row("a", 1), Row("b", 2), Row("c", 3)}, std::nullopt, "c", 50, std::nullopt},
        {{Row("a", 1), Row("b", 2)}, Row("g_me", 70), "b", 50, "g_me"},
    };
    for (const Case& test : cases) {
        // The total is 50 in each case, so an index of 50 can come only from the total and not
        // from the few rows.
        GetRankingsArgs args = Answer(test.rows, 50);
        args.userRanking = test.pinned;
        Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, args);
        // Asserted, not just expected, because the next line dereferences it.
        ASSERT_TRUE(Control().selectedOpponent);
        EXPECT_EQ(Control().selectedOpponent->id, test.opponent);
        EXPECT_EQ(Control().myIndex(), test.myIndex);
        EXPECT_EQ(Control().myRanking ? Control().myRanking->id : std::nullopt, test.player);
    }
    // The player's own row, pinned over the list, follows his place.
    auto& pinned = dynamic_cast<RankingPanelBase&>(*view->anchoredUserPanel);
    EXPECT_TRUE(pinned.Object().ActiveSelf());
    EXPECT_EQ(pinned.displayedRanking->rank, 70);
    // The anchor counts from 0, so rank 70 sits at index 69.
    EXPECT_EQ(pinned.GetComponent<Velmoran::UI::ScrollableListAnchor>()->index, 69);
    EXPECT_FALSE(view->emptyView->ActiveSelf());
    // An answer with no rows must also undo the previous one, down to hiding the pinned row.
    Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, Answer({}, 0));
    EXPECT_FALSE(Control().myRanking || Control().selectedOpponent) << "an empty answer forgets them";
    EXPECT_FALSE(pinned.Object().ActiveSelf());
    EXPECT_TRUE(view->emptyView->ActiveSelf()) << "and says that nobody is ranked yet";
}

TEST_F(ControllerTest, TheFriendsTabAsksForFriendsUntilThePlayerIsNotAlone) {
    view->Show("open");
    struct Case {
        std::vector<Ranking> rows;
        bool noFriends;
    };
    // The player's own row does not count as a friend, so one row holding "g_me" still gives the
    // no-friends popup and only a second row removes it.
    for (const Case& test :
         std::vector<Case>{{{}, true}, {{Row("g_me", 1)}, true}, {{Row("g_me", 1), Row("f", 2)}, false}}) {
        // The total is 2 even for the answers with no row or one row, so the popup must follow the
        // rows and not the total. The invitation shows in each case.
        Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Friends, Answer(test.rows, 2));
        EXPECT_TRUE(view->inviteFriendsPopup->ActiveSelf());
        EXPECT_EQ(view->noFriendsPopup->ActiveSelf(), test.noFriends) << test.rows.size() << " rows";
        // The player's own row is counted here as well: one row gives one excluded entry.
        EXPECT_EQ(Control().excludedFriends.size(), test.rows.size());
    }
}

TEST_F(ControllerTest, TheBestGlobalPlaceIsKeptAcrossAnswersAndOnlyFromTheGlobalTab) {
    view->Show("open");
    // -1 stands for no place known yet; a real place is 0-based.
    EXPECT_EQ(ChallengeModeScreenControl::highestGlobalRank(), -1);
    const std::vector<std::pair<ChallengeRankingFilter, int>> answers{{ChallengeRankingFilter::Global, 8},
                                                                      {ChallengeRankingFilter::Global, 10},
                                                                      {ChallengeRankingFilter::Country, 2},
                                                                      {ChallengeRankingFilter::Global, 4}};
    // Rank 8 is stored as 7. Rank 10 is worse and changes nothing, rank 2 is better but comes from
    // the country tab and is ignored, and rank 4 then lowers the value to 3.
    const std::vector<int> best{7, 7, 7, 3};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        Control().OnGetChallengeDataSuccessful(answers[i].first,
                                               Answer({Row("a", 1), Row("g_me", answers[i].second)}, 20));
        EXPECT_EQ(ChallengeModeScreenControl::highestGlobalRank(), best[i]) << i;
    }
    // The best place is written to the preferences too, under the same 0-based count.
    EXPECT_EQ(engine::Preferences::Shared().GetInt(ChallengeModeScreenControl::HighestGlobalRankKey, -1), 3);
}

TEST_F(ControllerTest, ATabIsDownloadedOnceWhileTheViewStaysOpen) {
    view->Show("open");
    // The answer is both announced, which makes the count 1, and kept for the global tab.
    Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, Answer({Row("a", 1), Row("g_me", 2)}, 2));
    EXPECT_EQ(downloaded, 1);
    view->CountryButton();
    EXPECT_EQ(downloaded, 1) << "the country tab has nothing cached yet";
    view->GlobalButton();
    EXPECT_EQ(downloaded, 2) << "the global tab is served from what came";
    EXPECT_EQ(view->filter, ChallengeRankingFilter::Global);
    EXPECT_TRUE(view->globalTab->selectedTab->Object().ActiveSelf());
    EXPECT_FALSE(view->countryTab->selectedTab->Object().ActiveSelf());

    // Hiding and showing again drops what was kept. The global tab then has to ask, and as no
    // answer arrives the count stays at 2.
    view->Hide();
    view->Show("open");
    view->GlobalButton();
    EXPECT_EQ(downloaded, 2) << "showing the view again downloads anew";
}

TEST_F(ControllerTest, ShowingTheSameCategoryOnlyReselectsTheTab) {
    std::vector<ChallengeRankingFilter> tabs;
    // Subscribed before the first Show, so that both showings are recorded.
    view->TabSelected.Add(&listener, [&](ChallengeRankingFilter tab) { tabs.push_back(tab); });
    view->Show("open");
    Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, Answer({Row("g_me", 1)}, 1));
    // Same category, with its ranking already there: the tab is selected a second time, but
    // loading does not start.
    view->Show("open");
    EXPECT_FALSE(view->loading->ActiveSelf()) << "nothing was asked for again";
    EXPECT_EQ(tabs.size(), 2u);

    // The ranking type is part of the category's name, so the same "open" argument now leads to
    // "additive_open" and counts as a different category.
    view->rankingType = ChallengeRankingType::HighscoreAdditive;
    view->Show("open");
    EXPECT_EQ(view->category(), "additive_open");
    EXPECT_TRUE(view->loading->ActiveSelf()) << "a new category is asked for";
}

TEST_F(ControllerTest, ANewBestScoreCentresTheNextListOnThePlayerAgain) {
    view->Show("open");
    // The flag is kept by category and makes that category's list start from the top instead of
    // around the player.
    ChallengeModeScreenControl::SetTopScores("open", true);
    EXPECT_TRUE(ChallengeModeScreenControl::GetTopScores("open"));
    EXPECT_FALSE(ChallengeModeScreenControl::GetTopScores("other"));
    // The event names the category whose score improved, and that category's flag is lowered.
    Client::HighscoreAchieved.Raise("open", ReportScoreArgs{});
    EXPECT_FALSE(ChallengeModeScreenControl::GetTopScores("open"));
}

TEST_F(ControllerTest, TheTimeLeftShowsAndAnEndedWeekReloadsTheRanking) {
    view->Show("open");
    GetRankingsArgs args = Answer({Row("g_me", 1)}, 1);
    // 3661 seconds are 1 hour, 1 minute and 1 second; only the two largest units are shown, so the
    // text reads "1h 1m ".
    args.secondsToEnd = 3661;
    Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, args);
    EXPECT_THAT(view->timeLeftText->Parameters(), ::testing::ElementsAre("<color=#E1383FFF>1h 1m </color>"));
    // Two whole seconds pass in 2.5, leaving 3659. That is one hour, no full minute and 59
    // seconds, and a zero second unit is left out, so only "1h " remains.
    RunSeconds(2.5f);
    EXPECT_TRUE(Control().myRanking) << "the week goes on";
    EXPECT_THAT(view->timeLeftText->Parameters(), ::testing::ElementsAre("<color=#E1383FFF>1h </color>"))
        << "59 minutes and 59 seconds are left after two";

    // The same row arrives again, now with no time left, so the ranking is taken in and then
    // cleared by the countdown.
    args.secondsToEnd = 0;
    Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, args);
    RunFrames(2);
    EXPECT_FALSE(Control().myRanking) << "the ended week's ranking is cleared";
    EXPECT_TRUE(Control().refreshFlags[0]);
    // Clearing and reloading are separate steps: after two frames nothing is loading yet, and the
    // new request shows only once more time has run.
    EXPECT_FALSE(view->loading->ActiveSelf());
    RunSeconds(2.2f);
    EXPECT_TRUE(view->loading->ActiveSelf()) << "and asked for again";
}

} // namespace
} // namespace QORVX

namespace QORVX {
namespace {

TEST_F(ControllerTest, TheTopModesShowTheSharedTotalsAndTheLeaderBesideThePlayer) {
    GetChallengesTotalArgs totals;
    TotalRankings& open = totals.categories.emplace_back();
    open.category = "open";
    open.SetWorld(std::vector<Ranking>{Row("lead", 1), Row("b", 2), Row("g_me", 3)});
    // The leader is a field of its own, beside the world rows, so it is filled as well as the
    // first row.
    open.globalLeader = Row("lead", 1);

    struct Case {
        ChallengeModeScreenControl::RankingMode mode;
        std::vector<std::string> shown;
    };
    using Mode = ChallengeModeScreenControl::RankingMode;
    for (const Case& test :
         std::vector<Case>{{Mode::Top3, {"lead", "b", "g_me"}}, {Mode::OnlyLeaderAndUser, {"lead", "g_me"}}}) {
        // The mode is set before the view is hidden and shown again, so that each showing starts
        // with the mode under test.
        view->rankingMode = test.mode;
        view->Hide();
        view->Show("open");
        // Showing the view empties the totals; these stand for the answer that every view shares.
        ChallengeModeScreenControl::challengesTotal = std::make_shared<GetChallengesTotalArgs>(totals);
        // The totals are already in place, so the list is filled within this call and loading is
        // over when it returns.
        Control().GetChallenges(ChallengeRankingFilter::Global, test.mode);
        std::vector<std::string> shown;
        // The list holds general entries, so each is turned back into a ranking entry to read its
        // id. Top3 keeps the three rows, while OnlyLeaderAndUser leaves out "b" between the two.
        for (const auto& entry : view->List()->Entries())
            shown.push_back(RankingEntry::From(entry)->id.value_or(""));
        EXPECT_EQ(shown, test.shown);
        EXPECT_FALSE(view->loading->ActiveSelf());
        EXPECT_FALSE(ChallengeModeScreenControl::GetTopScores("open")) << "the player is among the totals";
    }
    // Outside the totals, the category's full list will start from the top.
    totals.categories[0].SetWorld(std::vector<Ranking>{Row("lead", 1), Row("b", 2)});
    // The player is no longer among the world rows, so the answer raises the flag for "open" that
    // the loop found lowered.
    Control().OnChallengesTotal(totals);
    EXPECT_TRUE(ChallengeModeScreenControl::GetTopScores("open"));
}

} // namespace
} // namespace QORVX

namespace QORVX {
namespace {

TEST_F(ControllerTest, AViewWithoutAListFillsItsFixedRowsAndMarksThePlayersOwn) {
    // This view has fixed slots in place of a scrolling list. Names with "@" refer to the children
    // below, and their order in staticRankingList is the order in which rows are filled.
    WriteContent("Test/FixedRows.template", R"({
      "components": {"RectTransform": {"sizeDelta": [800, 400]},
        "QORVX.CareerWindowView": {"rankingPanel": "UI/Rankings/CareerRow",
                                   "staticRankingList": ["@Slot0", "@Slot1", "@Slot2", "@Slot3"]}},
      "children": [{"name": "Slot0", "components": {"RectTransform": {"anchoredPosition": [0, 150]}}},
                   {"name": "Slot1", "components": {"RectTransform": {"anchoredPosition": [0, 50]}}},
                   {"name": "Slot2", "components": {"RectTransform": {"anchoredPosition": [0, -50]}}},
                   {"name": "Slot3", "components": {"RectTransform": {"anchoredPosition": [0, -150]}}}]})");
    CareerWindowView& fixed = *Place("Test/FixedRows").GetComponent<CareerWindowView>();
    ASSERT_EQ(fixed.staticRankingList.size(), 4u);
    for (const auto& row : fixed.staticRankingList)
        EXPECT_FALSE(row->ActiveSelf()) << "hidden until there is a ranking";

    struct Case {
        std::vector<Ranking> rows;
        int player; ///< index in `rows`
        std::vector<std::string> shown;
        int marked; ///< the fixed row marked as the player's, -1 for none
    };
    const std::vector<Ranking> five{Row("a", 1), Row("b", 2), Row("g_me", 3), Row("d", 4), Row("e", 5)};
    const std::vector<Ranking> meFirst{Row("g_me", 1), Row("b", 2), Row("c", 3), Row("d", 4), Row("e", 5)};
    const std::vector<Ranking> three{Row("a", 1), Row("g_me", 2), Row("c", 3)};
    // Five rows over four slots start at the second row in both cases: "g_me" as third lands in
    // slot 1, but as first he falls outside and no slot is marked. Three rows start at the first
    // and leave the last slot hidden.
    for (const Case& test : std::vector<Case>{{five, 2, {"b", "g_me", "d", "e"}, 1},
                                              {meFirst, 0, {"b", "c", "d", "e"}, -1},
                                              {three, 1, {"a", "g_me", "c", ""}, 1}}) {
        // Cleared for each case, so that a panel marked by the case before cannot be taken for
        // this one's mark.
        fixed.myPanel = nullptr;
        fixed.ShowRankings(&test.rows, test.rows[static_cast<std::size_t>(test.player)]);
        std::vector<std::string> shown;
        int marked = -1;
        for (std::size_t i = 0; i < fixed.staticRankingList.size(); ++i) {
            auto panel = fixed.staticRankingList[i]->GetComponent<RankingPanelBase>();
            // A hidden slot reads as an empty text, and its ranking is not looked at, since it may
            // hold none.
            shown.push_back(panel->Object().ActiveSelf() ? panel->displayedRanking->id.value_or("") : "");
            if (fixed.myPanel && fixed.myPanel == panel)
                marked = static_cast<int>(i);
        }
        EXPECT_EQ(shown, test.shown);
        EXPECT_EQ(marked, test.marked);
    }
}

} // namespace
} // namespace QORVX

namespace QORVX {
namespace {

TEST_F(ControllerTest, AWeeksEndClearsAClosedViewWithoutOpeningIt) {
    view->Show("open");
    Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, Answer({Row("g_me", 1)}, 1));
    view->Hide();
    // Raised while the view is hidden: the ranking must go and the refresh must be noted, but
    // neither may bring the view back on screen.
    QORVXHandler::WeekEnded.Raise();
    EXPECT_FALSE(view->Object().ActiveSelf());
    EXPECT_FALSE(Control().myRanking);
    EXPECT_TRUE(Control().refreshFlags[0]);
}

} // namespace
} // namespace QORVX

namespace QORVX {
namespace {

TEST_F(ControllerTest, BeforeTheClientIsReadyTheViewWaitsAndThenAsksOnce) {
    auto& sharing = engine::Engine::System<holdvane::platform::DesktopSocialSharing>();
    // Reachability is simulated so that the test does not depend on the machine's network. It is
    // given back at the end with nullopt.
    sharing.SimulateReachability(true);
    // The fixture starts with the state initialized, so it is switched off before the view is
    // first shown.
    MultiplayerState::isInitialized = false;
    view->Show("open");
    EXPECT_TRUE(view->loading->ActiveSelf());
    // This popup tells waiting from asking: loading is on in both, but the popup goes away once
    // the request is made.
    EXPECT_TRUE(view->rankingPopup->ActiveSelf()) << "nothing was asked for yet";

    MultiplayerState::isInitialized = true;
    QORVXHandler::Initialized.Raise();
    EXPECT_FALSE(view->rankingPopup->ActiveSelf()) << "the ranking is asked for now";
    Control().OnGetChallengeDataSuccessful(ChallengeRankingFilter::Global, Answer({Row("g_me", 1)}, 1));
    // A second start-up event must not ask again; if it did, the popup would be hidden as it was
    // after the first.
    QORVXHandler::Initialized.Raise();
    EXPECT_TRUE(view->rankingPopup->ActiveSelf()) << "a later start-up asks nothing more";
    sharing.SimulateReachability(std::nullopt);
}

} // namespace
} // namespace QORVX
