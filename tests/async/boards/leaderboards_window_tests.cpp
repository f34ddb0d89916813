/*
 * Drives the leaderboards window through its public buttons while the test plays the server. The
 * window is built from a JSON template and its requests land in a list instead of going out, so a
 * test opens the window, reads what was asked, and then answers or fails a request by its index,
 * in whatever order it likes. The checks then look at the list, the pinned player row, the reward
 * tiers, the heading, the error mark and the countdown. Player id, reachability, remaining time
 * and currency pictures are process-wide state, which the fixture sets up or puts back around a
 * test.
 */
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/request.h"
#include "async/client/response_records.h"
#include "async/modes/resources_manager.h"
#include "async/screens/leaderboards/leaderboards_panel.h"
#include "async/screens/leaderboards/leaderboards_window.h"
#include "async/screens/profile/country_flag_manager.h"
#include "boards_fixture.h"
#include "engine/canvas/image.h"
#include "engine/canvas/sprite.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/texture.h"
#include "platform/social_sharing.h"
#include "ui/lists/scrollable_list.h"

#include <gtest/gtest.h>

#include <map>

namespace QORVX {
namespace {

using Tab = BettingRankingType;
using Velmoran::UI::ScrollableListAnchor;

/// The game's leaderboards, keeping the requests it would queue so that each test answers them in its own order.
class RecordingLeaderboards : public LeaderboardsWindowControlExtension {
public:
    // Kept in the order of queueing and not removed when answered, so an index stays valid for the
    // whole test: 0 is the request made by opening, 1 the next one, and so on.
    std::vector<std::shared_ptr<Request>> sent;

    // The name given here is the component key the template uses. The class adds no template
    // fields of its own, so the ones the template fills come from the base.
    static void Describe(engine::TypeBuilder<RecordingLeaderboards>& type) {
        type.Name("Test.RecordingLeaderboards");
        type.Base<LeaderboardsWindowControlExtension>();
    }

protected:
    // Does not call the base, so nothing is sent and no answer comes until the test raises one
    // through Reply or Fail.
    void EnqueueRequest(const std::shared_ptr<Request>& request) override { sent.push_back(request); }
};

// One line of a fake answer. The coin amounts default to 0, so {"a", 1} describes a place without
// a reward.
struct Row {
    std::string id;
    int rank;
    std::int32_t coins = 0;
    std::int32_t coins2 = 0;
};

// Builds a server answer from the rows in the order given, without sorting by rank. Scores fall as
// ranks grow: rank 7 scores 993. The optional user picks the row that is also reported as the
// player's own; without it userRanking stays empty and the window has to find the player among the
// rows.
std::shared_ptr<const GetRankingsArgs> Answer(const std::vector<Row>& rows, std::optional<std::string> user = {}) {
    auto args = std::make_shared<GetRankingsArgs>();
    args->rankings.emplace();
    for (const Row& row : rows) {
        Ranking ranking;
        ranking.id = row.id;
        ranking.nickname = "name " + row.id;
        ranking.rank = row.rank;
        ranking.score = static_cast<float>(1000 - row.rank);
        // Both currencies are present even when the amount is 0, under the names that the fixture
        // configures as betting and secondary currency.
        ranking.rewards = std::map<std::string, std::int32_t>{{"COINS", row.coins}, {"COINS2", row.coins2}};
        args->rankings->push_back(ranking);
        // An empty optional equals no string, so leaving out the user sets nothing here. An id
        // that is not among the rows leaves userRanking empty too.
        if (user == row.id)
            args->userRanking = ranking;
    }
    return args;
}

/// Rows "<prefix>1" .. "<prefix>n".
std::vector<Row> Rows(const std::string& prefix, int count) {
    // Ranks run from 1 without gaps, so the entry with rank n sits at index n - 1, which the
    // anchor checks rely on. A count of 0 gives an empty answer.
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({prefix + std::to_string(i), i});
    return rows;
}

// Holds the opened-on-demand window and the helpers that play the server. SetUp only loads it; a
// test calls Open itself, so it can change global state such as reachability first.
class LeaderboardsWindowTest : public BoardsTest {
protected:
    void SetUp() override {
        // Has to come before Load, because the template names this type and it must be known when
        // the template is read.
        engine::TypeRegistry::Add<RecordingLeaderboards>();
        BoardsTest::SetUp();
        Configuration::SetPlayerId("me");
        // In seconds: 50000 is 13 hours, 53 minutes and 20 seconds. Tests about the time left
        // overwrite it before they answer a request.
        MultiplayerState::SetRemainingLeagueTime(50000);
        std::string widgets, widgetRefs;
        // Six tier widgets, one more than the five tiers of the reward test, so that one is left
        // over. Every piece in widgets starts with a comma because it is appended straight after
        // the last fixed child, whereas widgetRefs fills an array alone and skips the comma for
        // the first.
        for (int i = 0; i < 6; ++i) {
            widgets += fmt::format(R"(, {{"name": "Tier{0}", "components": {{"RectTransform": {{}},
                "QORVX.LeaderboardsRewardRangeIndicatorExtension": {{"rangeLabel": "@Tier{0}/Range:Velmoran.UI.Label",
                  "valueLabel": "@Tier{0}/Value:Velmoran.UI.Label", "image": "@Tier{0}/Coin:Image"}}}},
                "children": [{1}, {2}, {3}]}})",
                                   i, LabelChild("Range"), LabelChild("Value"), ImageChild("Coin"));
            widgetRefs +=
                fmt::format(R"({}"@Tier{}:QORVX.LeaderboardsRewardRangeIndicatorExtension")", i ? ", " : "", i);
        }
        // Builds a row for either the list's template or the pinned panel. References need the
        // full path, while the object itself takes only the part after the last slash: "List/Row"
        // becomes an object "Row" whose parts are found under "@List/Row/". For "User" rfind finds
        // nothing and returns npos, and npos + 1 wraps to 0, so the whole name is kept.
        const auto row = [](std::string_view name, std::string_view type) {
            return fmt::format(R"({{"name": "{0}", "active": false, "components": {{
                  "RectTransform": {{"sizeDelta": [400, 100]}},
                  "{1}": {{"badge": "@{2}/Medal:Image", "flag": "@{2}/Flag:Image",
                    "rank": "@{2}/Rank:Velmoran.UI.Label", "playerName": "@{2}/Name:Velmoran.UI.Label",
                    "leagueName": "@{2}/League:Velmoran.UI.Label", "prize": "@{2}/Score:Velmoran.UI.Label",
                    "level": "@{2}/Level:Velmoran.UI.Label", "gapMark": "@{2}/Gap"}}}},
                "children": [{3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}]}})",
                               name.substr(name.rfind('/') + 1), type, name, ImageChild("Medal"), ImageChild("Flag"),
                               LabelChild("Rank"), LabelChild("Name"), LabelChild("League"), LabelChild("Score"),
                               LabelChild("Level"), ImageChild("Gap", R"(, "active": false)"));
        };
        // The placeholders are filled by position, so the arguments must follow the order of the
        // children: the row inside the list, then user panel, season label, spinner, error, three
        // tab images, league name, badge and last the tiers. Doubled braces are literal JSON
        // braces for fmt.
        window = &Load<RecordingLeaderboards>(
            "Boards", fmt::format(R"({{"name": "Boards",
            "components": {{"RectTransform": {{"sizeDelta": [1280, 720]}}, "CanvasGroup": {{}},
              "Test.RecordingLeaderboards": {{"key": "Boards",
                "leaderboardsList": "@List:Velmoran.UI.ScrollableList", "userPanel": "@User:QORVX.UserLeaderboardsPanelExtension",
                "seasonEndsLabel": "@Season:Velmoran.UI.Label", "loadingIcon": "@Spinner", "connectionError": "@Error",
                "worldActiveImage": "@WorldTab:Image", "countryActiveImage": "@CountryTab:Image",
                "leagueActiveImage": "@LeagueTab:Image", "currentLeague": "@League:Velmoran.UI.Label",
                "currentLeagueBadge": "@Badge:Image", "leaderboardsRewardRangeIndicators": [{}]}}}},
            "children": [
              {{"name": "List", "components": {{"RectTransform": {{"sizeDelta": [400, 500]}},
                 "ScrollRect": {{"content": "@List/Content"}},
                 "Velmoran.UI.ScrollableList": {{"elementTemplate": "@List/Row"}}}},
               "children": [{{"name": "Content", "components": {{"RectTransform": {{}}}}}}, {}]}},
              {}, {}, {}, {}, {}, {}, {}, {}, {}{}]}})",
                                  widgetRefs, row("List/Row", "QORVX.LeaderboardsPanelExtension"),
                                  row("User", "QORVX.UserLeaderboardsPanelExtension"), LabelChild("Season"),
                                  ImageChild("Spinner"), ImageChild("Error", R"(, "active": false)"),
                                  ImageChild("WorldTab"), ImageChild("CountryTab"), ImageChild("LeagueTab"),
                                  LabelChild("League"), ImageChild("Badge"), widgets));
        SoundManager::soundRequested.Add(&owner, [](SoundEffect) {});
    }
    // Undoes the static state this fixture touched before the base tears down the framework. Left
    // in place, an offline simulation or the player id "me" would carry over into the next test of
    // the same process.
    void TearDown() override {
        Sharing().SimulateReachability(std::nullopt);
        Configuration::SetPlayerId(std::nullopt);
        ResourcesManager::Reset();
        BoardsTest::TearDown();
    }
    // Casting to a reference throws std::bad_cast if the shared service is not the desktop one, so
    // a wrong platform fails the test at once rather than through a null pointer.
    static holdvane::platform::DesktopSocialSharing& Sharing() {
        return dynamic_cast<holdvane::platform::DesktopSocialSharing&>(holdvane::platform::ISocialSharing::Shared());
    }

    // The qualified call runs StandardWindow's own Show without virtual dispatch. A failed
    // ASSERT_TRUE returns from this helper alone; the calling test carries on after recording the
    // failure.
    void Open() {
        window->Velmoran::UI::StandardWindow::Show();
        ASSERT_TRUE(Settle());
    }
    /// Each request as its call's name and the form fields that choose the list.
    std::vector<std::string> Sent() const {
        // Reduces a request to text that can be compared, such as "GetLeagueHighscoresWeekly
        // T=100". Only the last segment of the address and the listed fields are kept, in the
        // form's own order, so a change in other fields does not break the tests. A request
        // without a form yields the bare call name.
        std::vector<std::string> calls;
        for (const auto& request : window->sent) {
            const auto& web = dynamic_cast<const WebFormRequest&>(*request);
            std::string call = web.adress.substr(web.adress.rfind('/') + 1);
            for (const auto& [name, value] : web.form.value_or(WebFormRequest::Form{}))
                if (name == "T" || name == "F" || name == "Co" || name == "WA" || name == "NoUD" || name == "C")
                    call += " " + name + "=" + value;
            calls.push_back(call);
        }
        return calls;
    }
    // Raises the received event directly on the stored request, then runs a frame so the window
    // can act on it. An index that was not sent throws from at(), and a request for another kind
    // of record throws from the cast.
    void Reply(std::size_t request, const std::shared_ptr<const GetRankingsArgs>& args) {
        dynamic_cast<QORVXRecordRequest<GetRankingsArgs>&>(*window->sent.at(request)).RecordReceived.Raise(*args);
        RunFrames(1);
    }
    // Uses the failure event of the plain Request, so unlike Reply it works for a request of
    // whatever record type.
    void Fail(std::size_t request) {
        window->sent.at(request)->RequestFailed.Raise();
        RunFrames(1);
    }
    /// The ids of the list's entries.
    std::vector<std::string> Listed() const {
        // Reads the list's data, not what is visible: entries remain listed while the list object
        // is hidden. That is why tests check ListShown separately. Entries that hold no Ranking
        // are skipped, and a ranking without an id appears as "?".
        std::vector<std::string> ids;
        for (const auto& entry : window->leaderboardsList->Entries())
            if (const Ranking* ranking = RankingEntry::From(entry))
                ids.push_back(ranking->id.value_or("?"));
        return ids;
    }
    bool ListShown() const { return window->leaderboardsList->Object().ActiveSelf(); }
    LeaderboardsPanel& User() const { return *window->userPanel; }

    // Set by SetUp from the loaded template; the fixture does not delete it.
    RecordingLeaderboards* window = nullptr;
    const engine::Tracked owner;
};

// Counts five requests in all: league on opening, world, country, friends, and friends once more
// after reopening. The second press of World adds none.
TEST_F(LeaderboardsWindowTest, TheFirstShowingAsksForTheLeagueAndEachTabIsAskedOnceWhileOpen) {
    // Loading the hidden window must not build the list's rows before the window is laid out.
    EXPECT_FALSE(window->leaderboardsList->Initiated());
    Open();
    EXPECT_EQ(window->currentRankingType, Tab::League);
    EXPECT_TRUE(window->leagueActiveImage->Enabled());
    EXPECT_FALSE(window->worldActiveImage->Enabled());
    EXPECT_EQ(Sent(), std::vector<std::string>{"GetLeagueList"});
    EXPECT_TRUE(window->loadingIcon->ActiveSelf());
    EXPECT_FALSE(ListShown());

    Reply(0, Answer(Rows("l", 3)));
    EXPECT_FALSE(window->loadingIcon->ActiveSelf());
    EXPECT_TRUE(ListShown());
    window->WorldButton();
    Reply(1, Answer(Rows("w", 4)));
    window->CountryButton();
    Reply(2, Answer(Rows("c", 5)));
    // World and country use the same call and differ only in the Co field; the league call carries
    // none of the fields that Sent prints.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"GetLeagueList", "GetLeagueHighscoresWeekly T=100",
                                                "GetLeagueHighscoresWeekly T=100 Co=" + PlayerProfile::country()}));
    window->WorldButton();
    EXPECT_EQ(window->sent.size(), 3u) << "the world's answer is kept";
    EXPECT_EQ(Listed(), (std::vector<std::string>{"w1", "w2", "w3", "w4"}));
    EXPECT_TRUE(window->worldActiveImage->Enabled());
    EXPECT_FALSE(window->countryActiveImage->Enabled());

    window->FriendsButton();
    EXPECT_EQ(Sent().back(), "GetFriendsLeagueHighscoresWeekly");

    // Closing forgets the answers: the next opening asks again, for the tab left open.
    window->Velmoran::UI::StandardWindow::Hide();
    ASSERT_TRUE(Settle());
    // World was answered earlier, so a missing entry here shows that hiding dropped the cache, and
    // not that it was never filled.
    EXPECT_FALSE(window->CachedRanking(Tab::World));
    Open();
    EXPECT_EQ(Sent().back(), "GetFriendsLeagueHighscoresWeekly");
    EXPECT_EQ(window->sent.size(), 5u);
}

// Clearing the list directly leaves the window's cached answer alone, so whatever is listed after
// the press was put there by the press. With clearRankingsOnDisable set, the three rows come back;
// without it, pressing the current tab does nothing and the list stays empty. Neither case sends a
// request.
TEST_F(LeaderboardsWindowTest, PressingTheShownTabAgainShowsItsAnswerAgainOnlyWhenClosingClearsTheCache) {
    Open();
    Reply(0, Answer(Rows("l", 3)));
    for (bool clearOnDisable : {true, false}) {
        window->clearRankingsOnDisable = clearOnDisable;
        window->leaderboardsList->Clear();
        window->LeagueButton();
        EXPECT_EQ(window->sent.size(), 1u);
        EXPECT_EQ(Listed().size(), clearOnDisable ? 3u : 0u) << clearOnDisable;
    }
    window->RefreshButton();
    EXPECT_EQ(window->sent.size(), 1u) << "a kept answer is not asked for again";
}

// Formerly a late answer was shown under whatever tab was current when it came back.
TEST_F(LeaderboardsWindowTest, ALateAnswerForATabLeftMeanwhileIsKeptForItAndNotShown) {
    Open();
    Reply(0, Answer(Rows("l", 2)));
    window->WorldButton();
    window->CountryButton();
    ASSERT_EQ(window->sent.size(), 3u);

    // World's answer arrives while Country is current. It goes into the cache, but the old league
    // rows stay in the hidden list and the spinner keeps turning for the answer still awaited.
    Reply(1, Answer(Rows("w", 4)));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"l1", "l2"})) << "the country tab's answer has not come";
    EXPECT_FALSE(ListShown());
    EXPECT_TRUE(window->loadingIcon->ActiveSelf());
    ASSERT_TRUE(window->CachedRanking(Tab::World));
    EXPECT_FALSE(window->CachedRanking(Tab::Country));

    Reply(2, Answer(Rows("c", 3)));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_TRUE(ListShown());
    window->WorldButton();
    EXPECT_EQ(window->sent.size(), 3u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"w1", "w2", "w3", "w4"}));

    // Nor does another tab's failure put the error over the tab on screen.
    window->FriendsButton();
    window->LeagueButton();
    // Emptied so that the country rows expected below must come from the next press and its cached
    // answer.
    window->leaderboardsList->Clear();
    window->CountryButton();
    // Request 3 is the friends' one: league, world and country took 0 to 2, and returning to World
    // was served from the cache. It fails while Country is on screen.
    Fail(3);
    EXPECT_FALSE(window->connectionError->ActiveSelf());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"c1", "c2", "c3"}));
}

TEST_F(LeaderboardsWindowTest, ThePlayersRowIsPinnedAtHisPlaceAlsoWhenTheAnswerDoesNotNameIt) {
    Open();
    auto rows = Rows("p", 8);
    // Index 4 holds rank 5. The answer names no user, so the row is found by matching the
    // configured player id "me".
    rows[4].id = "me";
    Reply(0, Answer(rows));
    EXPECT_TRUE(User().Object().ActiveSelf());
    ASSERT_TRUE(User().displayedRanking);
    EXPECT_EQ(User().displayedRanking->id, "me");
    EXPECT_EQ(Shown(User().playerName), "NAME ME");
    // The anchor ties the panel to a position in the list, counted from 0. The same component is
    // read again below, where rank 20 must have moved it to index 19.
    const auto anchor = User().Object().GetComponent<ScrollableListAnchor>();
    ASSERT_TRUE(anchor);
    EXPECT_EQ(anchor->index, 4);
    EXPECT_EQ(anchor->scrollableList.Get(), window->leaderboardsList.Get());

    window->WorldButton();
    Reply(1, Answer(Rows("w", 3)));
    EXPECT_FALSE(User().Object().ActiveSelf()) << "an answer without the player";

    window->CountryButton();
    // No row here is called "me", so the panel can only be filled from the answer's userRanking.
    Reply(2, Answer(Rows("c", 30), "c20"));
    ASSERT_TRUE(User().displayedRanking);
    EXPECT_EQ(User().displayedRanking->id, "c20") << "the answer's own row of the player comes first";
    EXPECT_EQ(anchor->index, 19);
}

TEST_F(LeaderboardsWindowTest, ARowAfterPlacesLeftOutIsMarked) {
    Open();
    // The top of the league, then the player's neighbourhood further down; a place the server gave none follows.
    Reply(0, Answer({{"a", 1}, {"b", 2}, {"c", 7}, {"me", 10}, {"d", 11}, {"e", 0}, {"f", 3}}));
    std::vector<bool> gaps;
    for (const auto& entry : window->leaderboardsList->Entries())
        gaps.push_back(RankingEntry::GapBefore(entry));
    // A mark needs a jump of more than one from the entry before: 2 to 7 and 7 to 10 are marked,
    // 10 to 11 is not. Rank 0 means no place, so neither it nor the entry after it is marked, even
    // though 3 is more than one above 0.
    EXPECT_EQ(gaps, (std::vector<bool>{false, false, true, true, false, false, false}));

    // The pinned panel serves here as an ordinary row: it is handed list entries directly, without
    // scrolling the list to create one.
    LeaderboardsPanel& row = User();
    ASSERT_TRUE(row.gapMark);
    row.DisplayValue(window->leaderboardsList->Entries()[3]);
    EXPECT_TRUE(row.gapMark->ActiveSelf());
    EXPECT_EQ(Shown(row.rank), "#10");
    // A reused row shows the next entry's mark, not the one it showed before.
    row.DisplayValue(window->leaderboardsList->Entries()[4]);
    EXPECT_FALSE(row.gapMark->ActiveSelf());
}

TEST_F(LeaderboardsWindowTest, RewardTiersShowTheSecondaryCoinFirstAndSurplusWidgetsGoOnlyOnTheLeagueTab) {
    // Two separate sprites, so that comparing pointers tells which currency a widget shows.
    ResourcesManager::currencyPicture = std::make_shared<engine::Sprite>();
    ResourcesManager::secondaryCurrencyPicture = std::make_shared<engine::Sprite>();
    // Secondary tiers 1-2 and 3; primary tiers 1, 2-3 and 4-10.
    std::vector<Row> rows = Rows("r", 12);
    // Neighbouring places with an equal amount form one tier, and an amount of 0 forms none.
    // Places 2 and 3 both get 1000, giving "2-3", while places 11 and 12 get nothing and appear in
    // no tier.
    const std::int32_t coins[] = {5000, 1000, 1000, 100, 100, 100, 100, 100, 100, 100, 0, 0};
    const std::int32_t coins2[] = {20, 20, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].coins = coins[i];
        rows[i].coins2 = coins2[i];
    }
    const auto& widgets = window->leaderboardsRewardRangeIndicators;
    Open();
    window->WorldButton();
    // The league's request 0 is left unanswered on purpose, so the tiers are first filled from a
    // tab other than the league and the sixth widget keeps its original state.
    Reply(1, Answer(rows));
    const std::pair<const char*, const char*> expected[] = {
        {"1-2", "20"}, {"3", "5"}, {"1", "5,000"}, {"2-3", "1,000"}, {"4-10", "100"}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Shown(widgets[i]->rangeLabel), expected[i].first) << i;
        EXPECT_EQ(Shown(widgets[i]->valueLabel), expected[i].second) << i;
        EXPECT_EQ(widgets[i]->image->Sprite(),
                  i < 2 ? ResourcesManager::secondaryCurrencyPicture : ResourcesManager::currencyPicture)
            << i;
    }
    EXPECT_TRUE(widgets[5]->Object().ActiveSelf()) << "left as it was outside the league tab";
    window->LeagueButton();
    Reply(0, Answer(rows));
    EXPECT_FALSE(widgets[5]->Object().ActiveSelf());
    EXPECT_TRUE(widgets[4]->Object().ActiveSelf());
    // A tab whose answer has a tier for a widget put away shows it again.
    rows[10].coins2 = 1;
    // Place 11 now earns 1 secondary coin. The secondary tiers become 1-2, 3 and 11, and the three
    // primary ones follow, which makes six and needs the last widget. The new tier takes index 2,
    // ahead of the primary ones.
    window->CountryButton();
    // Takes the newest request rather than a fixed index, so the step holds whether or not
    // returning to the league tab queued another one.
    Reply(window->sent.size() - 1, Answer(rows));
    EXPECT_TRUE(widgets[5]->Object().ActiveSelf());
    EXPECT_EQ(Shown(widgets[2]->rangeLabel), "11");

    // An unknown currency leaves the picture.
    widgets[0]->SetLeaderboardsRewardRange({{}, 7, 4, 4}, "GEMS");
    EXPECT_EQ(Shown(widgets[0]->rangeLabel), "4");
    EXPECT_EQ(widgets[0]->image->Sprite(), ResourcesManager::secondaryCurrencyPicture);
}

TEST_F(LeaderboardsWindowTest, TheTimeLeftTicksOnlyDuringTheWeeksLastDay) {
    Open();
    // 90000 seconds is a little over one day of 86400, so the label counts in days and no
    // countdown starts. Lowering the time afterwards must then leave the text alone.
    MultiplayerState::SetRemainingLeagueTime(90000);
    Reply(0, Answer(Rows("l", 2)));
    EXPECT_EQ(Shown(window->seasonEndsLabel), "SEASON ENDS IN 1 DAYS");
    MultiplayerState::SetRemainingLeagueTime(100);
    RunSeconds(2);
    EXPECT_EQ(Shown(window->seasonEndsLabel), "SEASON ENDS IN 1 DAYS") << "written once";
    EXPECT_FALSE(window->CountdownRunning());

    // Exactly the limit still counts as ticking. The text is the same "1 DAYS" as before, so the
    // difference shows only once time passes.
    MultiplayerState::SetRemainingLeagueTime(LeaderboardsWindowControl::TickingSeconds);
    window->WorldButton();
    Reply(1, Answer(Rows("w", 2)));
    EXPECT_EQ(Shown(window->seasonEndsLabel), "SEASON ENDS IN 1 DAYS");
    MultiplayerState::SetRemainingLeagueTime(100);
    RunSeconds(1.5f);
    // rfind with position 0 tests for a prefix. From 100 seconds, which is 00:01:40, about 1.5
    // seconds of ticking leads to 00:01:38, so the last digit is left open; a label that had not
    // ticked would not match.
    EXPECT_EQ(Shown(window->seasonEndsLabel).rfind("SEASON ENDS IN 00:01:3", 0), 0u) << "ticking";
    EXPECT_TRUE(window->CountdownRunning());

    window->ClearRankings();
    EXPECT_FALSE(window->CountdownRunning());
}

TEST_F(LeaderboardsWindowTest, AFailureOfflineWaitsForTheConnectionAndRefreshAsksAgain) {
    // Set before Open so that the connection is already gone when the first request fails.
    Sharing().SimulateReachability(false);
    Open();
    Fail(0);
    EXPECT_TRUE(window->connectionError->ActiveSelf());
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(User().Object().ActiveSelf());
    EXPECT_FALSE(window->loadingIcon->ActiveSelf());
    // A failure is not stored as an answer. If it were, a later request for this tab would be
    // answered from the cache instead of being sent.
    EXPECT_FALSE(window->CachedRanking(Tab::League));
    RunSeconds(3);
    EXPECT_EQ(window->sent.size(), 1u);

    Sharing().SimulateReachability(true);
    // No button is pressed: regained reachability alone makes the window ask again, within 1.5
    // seconds.
    EXPECT_TRUE(RunUntil([&] { return window->sent.size() == 2; }, 1.5f));
    Reply(1, Answer(Rows("l", 2)));
    EXPECT_FALSE(window->connectionError->ActiveSelf());
    EXPECT_TRUE(ListShown());

    // Online, a failure waits for the player's refresh.
    window->WorldButton();
    Fail(2);
    RunSeconds(3);
    EXPECT_EQ(window->sent.size(), 3u);
    window->RefreshButton();
    // The error disappears as soon as the refresh asks, before an answer has come.
    EXPECT_FALSE(window->connectionError->ActiveSelf());
    EXPECT_EQ(Sent().back(), "GetLeagueHighscoresWeekly T=100");
}

// Formerly the heading read the configured league at the server's index whatever the list's length.
TEST_F(LeaderboardsWindowTest, TheHeadingNamesNoLeagueForAnIndexOutsideTheConfiguredOnes) {
    auto& leagues = *Betting::Config().leagues;
    // Only league 2 gets a badge, and it is shown first, so a badge left behind by a later invalid
    // index would be noticed.
    leagues[2]->leagueBadge = std::make_shared<engine::Sprite>();
    Open();
    PlayerProfile::SetLeague(2);
    window->SetActiveTab(Tab::World);
    EXPECT_EQ(Shown(window->currentLeague), "Silver");
    EXPECT_EQ(window->currentLeagueBadge->Sprite(), leagues[2]->leagueBadge);
    EXPECT_TRUE(window->currentLeagueBadge->Enabled());
    // Four leagues are configured, with indexes 0 to 3. The values cover the first one past the
    // end, one further out, and a negative one.
    for (int index : {4, 7, -1}) {
        PlayerProfile::SetLeague(index);
        window->SetActiveTab(Tab::World);
        EXPECT_EQ(Shown(window->currentLeague), "") << index;
        EXPECT_FALSE(window->currentLeagueBadge->Sprite()) << index;
        EXPECT_FALSE(window->currentLeagueBadge->Enabled()) << index;
    }
}

TEST_F(LeaderboardsWindowTest, ARowShowsAMedalForTheFirstPlacesAndItsTexts) {
    // Medals are indexed by rank minus one, so rank 2 takes medals[1]. A medal replaces the rank
    // text, which is hidden in that case.
    ResourcesManager::medals = {std::make_shared<engine::Sprite>(), std::make_shared<engine::Sprite>()};
    Open();
    LeaderboardsPanel& row = User();
    Ranking ranking;
    ranking.id = "x";
    ranking.nickname = "Zoë";
    ranking.rank = 2;
    // Shown rounded to a whole number with a thousands separator, as "12,346". The level is stored
    // from 0 and shown from 1, so 4 reads "5".
    ranking.score = 12345.6f;
    ranking.userLevel = 4;
    ranking.league = 3;
    ranking.country = "ES";
    row.DisplayRanking(ranking);
    EXPECT_TRUE(row.badge->Object().ActiveSelf());
    EXPECT_EQ(row.badge->Sprite(), ResourcesManager::medals[1]);
    EXPECT_FALSE(row.rank->Object().ActiveSelf());
    EXPECT_EQ(Shown(row.playerName), "ZOË");
    EXPECT_EQ(Shown(row.prize), "12,346");
    EXPECT_EQ(Shown(row.level), "5");
    EXPECT_EQ(Shown(row.leagueName), "Gold");
    ASSERT_TRUE(row.flag->Object().ActiveSelf()) << "the content has a flag for every country";
    ASSERT_TRUE(row.flag->Sprite());
    EXPECT_EQ(row.flag->Sprite()->texture, CountryFlag::CountryFlagManager::GetCountryFlagTexture("ES"));

    // Rank 0 has no medal; a league past the configured ones leaves the league text; no country, no flag.
    ranking.rank = 0;
    // Only indexes 0 to 3 have a league, so the label is not written and still reads "Gold" from
    // the first call. A reused row therefore keeps its earlier league text in this case.
    ranking.league = 9;
    ranking.country.reset();
    ranking.nickname.reset();
    row.DisplayRanking(ranking);
    EXPECT_FALSE(row.badge->Object().ActiveSelf());
    EXPECT_TRUE(row.rank->Object().ActiveSelf());
    EXPECT_EQ(Shown(row.rank), "#0");
    EXPECT_EQ(Shown(row.leagueName), "Gold");
    EXPECT_FALSE(row.flag->Object().ActiveSelf());
    EXPECT_EQ(Shown(row.playerName), "");
    // A missing nickname is tolerated with an empty name, but the log names the ranking's id so
    // that the entry can be traced.
    EXPECT_TRUE(log.Contains("missing nickname for ranking.id: x"));
}

} // namespace
} // namespace QORVX
