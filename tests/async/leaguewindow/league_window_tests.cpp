/*
 * Checks the league window and the rows of its ranking and battle lists on a launched game's
 * framework. Window tests hand answers straight to the window's download handlers, and a recording
 * subclass turns each display call into a string, so both the content and the order of calls can
 * be compared. Row tests wire a panel's labels, images and sprites by hand, pass it an entry and
 * read back what the controls show. The player's id, the league calculator, the initialized flag,
 * the picture address and the active language are shared static state, so whatever a test changes
 * has to be put back by the test or by the fixture's teardown.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/qorvx_util.h"
#include "async/client/response_records.h"
#include "async/screens/leagues/highscore_league_window.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/font.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/sprite.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

#include <gmock/gmock.h>

namespace QORVX {
namespace {

/// A league window that writes down what it is asked to present.
class RecordingLeagueWindow : public HighscoreLeagueWindow {
public:
    // One entry per display call, in the order they came. The window already makes such calls when
    // it is enabled, so a test that is interested in a later step clears the list first.
    std::vector<std::string> calls;
    // Stays empty until an opponent is reported, which is how a test tells that no report came.
    std::optional<Ranking> opponent;
    std::string chunk;

protected:
    void OnDisplayLeague(std::optional<int> league) override {
        calls.push_back("league " + (league ? std::to_string(*league) : "none"));
    }
    void OnDisplayLoading(bool active) override { calls.push_back(active ? "loading" : "no loading"); }
    void OnDisplayError(bool active) override { calls.push_back(active ? "error" : "no error"); }
    void OnDisplayTime(int seconds) override { calls.push_back("time " + std::to_string(seconds)); }
    // The entry's text tells whether ghost data came along; the row and the chunk id are kept for
    // closer checks and overwritten by the next report.
    void OnSetOpponent(const Ranking& row, const std::string& chunkId,
                       const std::optional<std::vector<std::uint8_t>>& ghost) override {
        opponent = row;
        chunk = chunkId;
        calls.push_back(ghost ? "opponent with ghost" : "opponent");
    }
};

// Builds a ranking row whose score falls as the rank grows: rank 1 gives "999", rank 4 gives
// "996". With coins at 0 the rewards stay unset, which makes it a row without a reward rather than
// one with a reward of nothing.
Ranking Row(std::string id, std::int32_t rank, std::int32_t coins = 0) {
    Ranking row;
    row.id = std::move(id);
    // Reads the id back from the row, because the parameter has been moved from by now.
    row.nickname = "N" + *row.id;
    row.rank = rank;
    row.scoreText = std::to_string(1000 - rank);
    if (coins)
        row.rewards = std::map<std::string, std::int32_t>{{"COINS", coins}};
    return row;
}

/// On the launched game's framework, which the rows' labels need to show their texts.
class LeagueWindowTest : public holdvane::LaunchedGameTest {
protected:
    // The framework has to be up before a label can show text, hence the wait before anything
    // else. The player becomes "me", the id that the tests use for his own row, and the font's
    // asset is written before Resources loads it.
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGameAfterTodaysReward();
        ASSERT_TRUE(RunUntil([] { return Velmoran::Core::IsInitialized(); }, 20));
        Configuration::SetPlayerId("me");
        WriteContent("Fonts/Play.asset",
                     R"({"$type": "Font", "file": "/usr/share/fonts/truetype/play/Play-Regular.ttf"})");
        font = engine::Resources::Load<engine::Font>("Fonts/Play");
    }
    // Puts the static state back while the launched game still exists. The calculator is among it
    // because one test replaces it, and the next one expects the default.
    void TearDown() override {
        Configuration::Reset();
        MultiplayerState::isInitialized = false;
        HighscoreLeagueWindow::LeagueCalculator = &HighscoreLeagueWindow::DefaultLeagueCalculator;
        LaunchedGameTest::TearDown();
    }

    // Makes a child object with one control of type T and returns a reference to that control. The
    // RectTransform is added before the control. A label gets the fixture's font in the callback
    // handed to AddComponent, so SetUp must have loaded the font by then.
    template <class T>
    engine::Ref<T> On(engine::SceneObject& parent, std::string name) {
        auto& object = engine::SceneObject::Create(std::move(name), parent.GetTransform());
        object.AddComponent<engine::RectTransform>();
        if constexpr (std::is_same_v<T, Velmoran::UI::Label>)
            return &object.AddComponent<T>([&](T& label) { label.font = font; });
        else
            return &object.AddComponent<T>();
    }
    // The variant for fields that hold a whole object, which the panel switches on and off,
    // instead of a control.
    engine::Ref<engine::SceneObject> Child(engine::SceneObject& parent, std::string name) {
        auto& object = engine::SceneObject::Create(std::move(name), parent.GetTransform());
        object.AddComponent<engine::RectTransform>();
        return &object;
    }

    // Builds a complete ranking row without a prefab. The sprites are separate empty objects: the
    // tests compare the pointers, so it is enough that each one is distinct. Each call makes a new
    // object, so two panels in one test share nothing but the font.
    RankingPanel& Panel() {
        auto& object = engine::SceneObject::Create("Row");
        object.AddComponent<engine::RectTransform>();
        auto& panel = object.AddComponent<RankingPanel>();
        panel.nameText = On<Velmoran::UI::Label>(object, "Name");
        panel.rankText = On<Velmoran::UI::Label>(object, "Rank");
        panel.highscoreText = On<Velmoran::UI::Label>(object, "Score");
        panel.rewardAmountText = On<Velmoran::UI::Label>(object, "Reward");
        panel.infoButtonObject = Child(object, "Info");
        panel.rewardObject = Child(object, "RewardBadge");
        panel.regularFrameObject = Child(object, "Frame");
        // FrameColour reads the tint from this image.
        panel.regularFrameObject->AddComponent<engine::Image>();
        panel.platformIconParent = Child(object, "Platform");
        panel.platformImage = &panel.platformIconParent->AddComponent<engine::Image>();
        panel.playerAvatar = On<engine::Image>(object, "Picture");
        panel.defaultSprite = std::make_shared<engine::Sprite>();
        panel.rotatedSprite = std::make_shared<engine::Sprite>();
        panel.androidSprite = std::make_shared<engine::Sprite>();
        return panel;
    }

    std::shared_ptr<engine::Font> font;

    static engine::Color FrameColour(const RankingPanel& panel) {
        return panel.regularFrameObject->GetComponent<engine::Image>()->GetColor();
    }
};

// A place from 1 to 3 adds one to last week's league, and a lower place keeps it. The "other"
// category is a decoy: its league 5 with place 1 would give 6 if the window picked the wrong
// entry.
TEST_F(LeagueWindowTest, TheFirstThreeOfLastWeekMoveUpALeague) {
    const auto Assignment = [](std::optional<LeagueResult> open) {
        ManageHighscoreLeagueArgs args;
        args.lastWeekResults.emplace();
        if (open)
            (*args.lastWeekResults)["open"] = *open;
        (*args.lastWeekResults)["other"] = LeagueResult{5, "g", 1};
        return HighscoreLeagueWindow::AssignmentLevel(args);
    };
    // The calculator starts as the default one, so that code that reads it before replacing it gets an answer.
    ASSERT_TRUE(HighscoreLeagueWindow::LeagueCalculator);
    EXPECT_EQ(HighscoreLeagueWindow::LeagueCalculator(LeagueResult{2, "g", 3}), 3);
    // Place 3 is the last that moves up, 2 + 1 = 3, and place 4 on the next line stays in league
    // 2.
    EXPECT_EQ(Assignment(LeagueResult{2, "g", 3}), 3);
    EXPECT_EQ(Assignment(LeagueResult{2, "g", 4}), 2);
    // A result without a league counts as league 0, so first place leads to league 1. Without a
    // result for "open", or without any results at all, the player starts in league 0.
    EXPECT_EQ(Assignment(LeagueResult{std::nullopt, "g", 1}), 1);
    EXPECT_EQ(Assignment(std::nullopt), 0);
    EXPECT_EQ(HighscoreLeagueWindow::AssignmentLevel(ManageHighscoreLeagueArgs{}), 0);

    // AssignmentLevel has to go through the replaceable calculator: place 3 now gives 3 * 10 = 30,
    // where the default gave 3.
    HighscoreLeagueWindow::LeagueCalculator = [](const LeagueResult& result) { return result.rank * 10; };
    EXPECT_EQ(Assignment(LeagueResult{2, "g", 3}), 30);
}

// The opponent is looked up by the player's position in the list. With "a", "b", "me", "c" it is
// "b" at rank 2, not the leader. A player who leads has nobody above him and gets his own row.
TEST_F(LeagueWindowTest, TheOpponentIsTheRowJustAboveThePlayerAndTheListWithoutHimResets) {
    auto& window = engine::SceneObject::Create("League").AddComponent<RecordingLeagueWindow>();
    // Marks the player as assigned by hand, since no assignment was downloaded here, and then
    // drops the calls that enabling the window made.
    window.isPlayerAssignedToLeague = true;
    window.calls.clear();

    GetHighscoreLeagueListArgs args;
    args.rankings = {Row("a", 1), Row("b", 2), Row("me", 3), Row("c", 4)};
    args.league = 2;
    args.secondsToEnd = 3600;
    args.chunkId = "chunk-7";
    window.OnGetHighscoreLeagueListArgs(args);
    RunFrames(1);
    // The order is part of the check: loading and error displays are cleared first, then league
    // and time are shown, and the opponent comes last. None of the rows names a ghost, so the
    // entry is the plain "opponent".
    EXPECT_THAT(window.calls, testing::ElementsAre("no loading", "no error", "league 2", "time 3600", "opponent"));
    ASSERT_TRUE(window.opponent);
    EXPECT_EQ(window.opponent->id, "b");
    EXPECT_EQ(window.chunk, "chunk-7");

    args.rankings = {Row("me", 1), Row("a", 2)};
    window.OnGetHighscoreLeagueListArgs(args);
    EXPECT_EQ(window.opponent->id, "me") << "the leader races himself";

    // A list that no longer holds the player: he is assigned anew.
    MultiplayerState::isInitialized = true;
    // Cleared again, so that the checks below see the calls for this list alone and not the two
    // opponents reported before.
    window.calls.clear();
    args.rankings = {Row("a", 1)};
    window.OnGetHighscoreLeagueListArgs(args);
    EXPECT_FALSE(window.isPlayerAssignedToLeague);
    EXPECT_THAT(window.calls, testing::Not(testing::Contains("opponent")));
    // No frame runs between the list and these checks, so they describe what the handler itself
    // did: it showed loading again and ended by hiding the error.
    EXPECT_EQ(window.calls.back(), "no error");
    EXPECT_THAT(window.calls, testing::Contains("loading"));
}

// The row above the player carries a link to a ghost, so the window has to fetch it before it can
// report the opponent. Nothing answers at that address, and the opponent is then left out rather
// than reported without his ghost.
TEST_F(LeagueWindowTest, AnOpponentWhoseGhostCannotBeFetchedIsNotReported) {
    auto& window = engine::SceneObject::Create("League").AddComponent<RecordingLeagueWindow>();
    window.isPlayerAssignedToLeague = true;
    GetHighscoreLeagueListArgs args;
    Ranking above = Row("a", 1);
    above.additionalData = "http://127.0.0.1:1/ghosts/a";
    args.rankings = {above, Row("me", 2)};
    window.OnGetHighscoreLeagueListArgs(args);
    // Waits for the failure to appear in the log, then runs five more frames so that a late report
    // would still be noticed.
    EXPECT_TRUE(RunUntilReally([&] { return log.Contains("127.0.0.1:1/ghosts/a"); }, 10));
    RunFrames(5);
    EXPECT_FALSE(window.opponent);
    // The failed download is expected here, so its messages are taken out of the log.
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

// The initialized flag is set before the window is created, because enabling it already starts a
// request. With no client to send it, the loading display gives way to the error at once.
TEST_F(LeagueWindowTest, AnAssignmentDownloadsTheListAndAFailedRequestShowsTheError) {
    MultiplayerState::isInitialized = true;
    auto& window = engine::SceneObject::Create("League").AddComponent<RecordingLeagueWindow>();
    EXPECT_THAT(window.calls,
                testing::ElementsAre("no loading", "no error", "loading", "no error", "no loading", "error"))
        << "shown on enabling; no client to ask";

    // An answer that already holds a result for the current week counts as an assignment. The
    // remaining time of 2 is kept short so that the week runs out well within the limit of 10
    // below.
    ManageHighscoreLeagueArgs assigned;
    assigned.currentWeekResults = std::map<std::string, LeagueResult>{{"open", LeagueResult{1, "g", 9}}};
    assigned.remainingLeaguetime = 2;
    window.OnManageHighscoreLeagueDataDownloaded(assigned);
    EXPECT_TRUE(window.isPlayerAssignedToLeague);
    // The week's end resets the window.
    EXPECT_TRUE(RunUntil([&] { return !window.isPlayerAssignedToLeague; }, 10));
}

// One panel shows all the ranks in turn, so each case also proves that the size and the info
// button of the row before are replaced: the button shown for rank 1 has to go away again for rank
// 12.
TEST_F(LeagueWindowTest, TheRankTypeShrinksWithTheRanksLengthAndOnlyTheLeaderHasTheInfoButton) {
    RankingPanel& panel = Panel();
    const std::vector<std::tuple<std::int32_t, std::string, int, bool>> cases{{1, "1", 46, true},
                                                                              {12, "12", 46, false},
                                                                              {123, "123", 36, false},
                                                                              {1234, "1,234", 26, false},
                                                                              {1234567, "1,234,567", 20, false}};
    for (const auto& [rank, text, size, info] : cases) {
        panel.DisplayValue(RankingEntry::Make(Row("x", rank)));
        EXPECT_EQ(panel.rankText->GetText(), text);
        EXPECT_EQ(panel.rankText->DefaultFontSize(), size) << text;
        EXPECT_EQ(panel.infoButtonObject->ActiveSelf(), info) << text;
    }
    // Spanish groups the places with dots, as it does coins and scores.
    Velmoran::Core::Localization->SetActiveLanguage("spanish");
    // The separator comes from the active language when the value is displayed, so the same rank
    // has to be displayed again after the switch. English is set again afterwards.
    panel.DisplayValue(RankingEntry::Make(Row("x", 1234567)));
    EXPECT_EQ(panel.rankText->GetText(), "1.234.567");
    Velmoran::Core::Localization->SetActiveLanguage("english");
    // The argument is the length of a rank, not the rank itself. These two lengths lie at the
    // small end of the scale, where 6 still gives 22 and 7 reaches 20.
    EXPECT_EQ(RankingPanel::RankFontSize(6), 22);
    EXPECT_EQ(RankingPanel::RankFontSize(7), 20);
    // An empty entry hides the whole panel instead of leaving the last row's values visible.
    panel.DisplayValue(nullptr);
    EXPECT_FALSE(panel.Object().ActiveSelf());
}

// A regular row shows either its reward badge or its tinted frame. The three rows go through the
// same panel in a fixed order, because what the reward row shows depends on the row before it.
TEST_F(LeagueWindowTest, TheRowShowsARewardOrAFrameTintedForWhoseRowItIs) {
    RankingPanel& panel = Panel();
    Ranking own = Row("me", 5);
    own.playerPlatform = PlayerPlatform::Android;
    panel.DisplayValue(RankingEntry::Make(own));
    EXPECT_TRUE(panel.IsRegularUserRankingPanel());
    EXPECT_FALSE(panel.IsRewardShown());
    // The player's own row has the blue tint, and the next row, of somebody else, the yellow one.
    // Both keep an alpha of 0.6.
    EXPECT_EQ(FrameColour(panel), (engine::Color{0, 0, 0.6f, 0.6f}));
    EXPECT_TRUE(panel.platformIconParent->ActiveSelf());
    EXPECT_EQ(panel.platformImage->Sprite(), panel.androidSprite);

    panel.DisplayValue(RankingEntry::Make(Row("other", 6)));
    EXPECT_EQ(FrameColour(panel), (engine::Color{0.6f, 0.5529412f, 0.009411765f, 0.6f}));
    EXPECT_FALSE(panel.platformIconParent->ActiveSelf()) << "an unknown platform shows no icon";

    // This row has a platform with an icon, yet the icon stays hidden: a reward row doesn't touch
    // it, and the row before had switched it off. Shown right after the player's own row, it would
    // still have the icon.
    Ranking rewarded = Row("other", 2, 750);
    rewarded.playerPlatform = PlayerPlatform::Android;
    panel.DisplayValue(RankingEntry::Make(rewarded));
    EXPECT_TRUE(panel.IsRewardShown());
    EXPECT_TRUE(panel.rewardObject->ActiveSelf());
    EXPECT_FALSE(panel.regularFrameObject->ActiveSelf());
    EXPECT_EQ(panel.rewardAmountText->GetText(), "750");
    EXPECT_FALSE(panel.platformIconParent->ActiveSelf()) << "a reward leaves the icon as it was";

    // A top panel counts neither as a reward row nor as a regular one. Although its row has 900
    // coins, a platform and the player's own id, the badge and the icon are off and the frame
    // keeps the colour it had before.
    RankingPanel& top = Panel();
    top.isTopUserRankingPanel = true;
    const engine::Color before = FrameColour(top);
    Ranking topRow = Row("me", 1, 900);
    topRow.playerPlatform = PlayerPlatform::Android;
    top.DisplayValue(RankingEntry::Make(topRow));
    EXPECT_FALSE(top.IsRewardShown());
    EXPECT_FALSE(top.IsRegularUserRankingPanel());
    EXPECT_FALSE(top.rewardObject->ActiveSelf());
    EXPECT_EQ(FrameColour(top), before);
    EXPECT_FALSE(top.platformIconParent->ActiveSelf());
}

// Panels are reused for other rows while pictures are still loading, so an answer counts only if
// its link belongs to the row now shown. The test plays the answers itself by calling
// OnPictureLoaded.
TEST_F(LeagueWindowTest, APictureAnswerForARowShownBeforeLeavesTheNewRowsPicture) {
    RankingPanel& panel = Panel();
    Ranking first = Row("a", 1);
    first.facebookId = "fb-a";
    panel.DisplayValue(RankingEntry::Make(first));
    EXPECT_EQ(panel.playerAvatar->Sprite(), panel.rotatedSprite);
    EXPECT_TRUE(panel.isRotating);
    // Kept from the first row, to be delivered after the panel has moved on to the second.
    const std::string oldLink = *first.pictureLink();

    // A row without a picture link gets the default sprite at once, and the old answer that
    // follows must not replace it.
    panel.DisplayValue(RankingEntry::Make(Row("b", 2)));
    EXPECT_EQ(panel.playerAvatar->Sprite(), panel.defaultSprite);
    panel.OnPictureLoaded(oldLink, std::make_shared<engine::Sprite>());
    EXPECT_EQ(panel.playerAvatar->Sprite(), panel.defaultSprite);

    Ranking third = Row("c", 3);
    third.facebookId = "fb-c";
    panel.DisplayValue(RankingEntry::Make(third));
    const auto picture = std::make_shared<engine::Sprite>();
    // The link matches the current row this time, so the picture is taken and the placeholder
    // stops turning.
    panel.OnPictureLoaded(*third.pictureLink(), picture);
    EXPECT_EQ(panel.playerAvatar->Sprite(), picture);
    EXPECT_FALSE(panel.isRotating);
}

TEST_F(LeagueWindowTest, ABattleRowWhoseOpponentsPictureCannotBeFetchedShowsTheDefaultPicture) {
    // Nothing listens there: the picture fails at once.
    const std::string base = std::exchange(QORVXUtil::socialPictureBaseUrl, "http://127.0.0.1:1/");
    auto& object = engine::SceneObject::Create("Battle");
    object.AddComponent<engine::RectTransform>();
    auto& panel = object.AddComponent<BattlePanel>();
    // Just the picture's fields are wired; the panel copes without its button and labels.
    panel.pictureImage = On<engine::Image>(object, "Picture");
    panel.rotatedSprite = std::make_shared<engine::Sprite>();
    panel.defaultSprite = std::make_shared<engine::Sprite>();
    Battle battle;
    battle.opponentId = "o";
    panel.DisplayValue(std::make_shared<BattleEntry>(battle));
    EXPECT_EQ(panel.pictureImage->Sprite(), panel.rotatedSprite) << "the placeholder spins while the picture loads";
    EXPECT_TRUE(RunUntilReally([&] { return panel.pictureImage->Sprite() != panel.rotatedSprite; }, 10));
    EXPECT_EQ(panel.pictureImage->Sprite(), panel.defaultSprite);
    // The spin turned the image's own transform, so the rotation has to be undone as well, or the
    // default picture would stay tilted.
    EXPECT_EQ(panel.pictureImage->GetTransform().LocalRotation(), engine::Quaternion{});
    // The fixture's teardown doesn't restore this address, so the test has to reach this line. The
    // checks above are EXPECTs for that reason to hold: unlike an ASSERT, they don't leave the
    // test when they fail.
    QORVXUtil::socialPictureBaseUrl = base;
    log.Take(engine::LogLevel::Warning);
    log.Take(engine::LogLevel::Error);
}

// Each case sets up a battle and compares the state with everything derived from it: the button's
// use, its picture and transparency, and which of the two texts is visible.
TEST_F(LeagueWindowTest, TheBattleButtonFollowsWhoseTurnItIs) {
    auto& object = engine::SceneObject::Create("Battle");
    object.AddComponent<engine::RectTransform>();
    auto& panel = object.AddComponent<BattlePanel>();
    panel.buttonImage = On<engine::Image>(object, "Button");
    // The button sits on the same object as its image, and the panel has to find it from there, as
    // no field of the panel is set to it.
    auto& button = panel.buttonImage->Object().AddComponent<engine::Button>();
    panel.buttonText = On<Velmoran::UI::Label>(object, "ButtonText");
    panel.buttonTextWrappingAllowed = On<Velmoran::UI::Label>(object, "Waiting");
    panel.winsText = On<Velmoran::UI::Label>(object, "Wins");
    panel.playSprite = std::make_shared<engine::Sprite>();
    panel.pokeSprite = std::make_shared<engine::Sprite>();

    struct Case {
        bool myTurn, poke;
        std::string opponent;
        BattlePanel::BattlePanelState state;
    };
    using State = BattlePanel::BattlePanelState;
    // The player's turn gives Play, and otherwise an available poke gives Poke. The last case has
    // a poke but no opponent id, so there is nobody to poke and the row waits. No case sets both
    // flags, so their precedence is not fixed here.
    const std::vector<Case> cases{{true, false, "o", State::Play},
                                  {false, true, "o", State::Poke},
                                  {false, false, "o", State::Waiting},
                                  {false, true, "", State::Waiting}};
    for (const auto& [myTurn, poke, opponent, state] : cases) {
        Battle battle;
        battle.SetMyTurn(myTurn);
        battle.isPokeAvailable = poke;
        battle.opponentId = opponent;
        battle.isOpponentAGuest = true;
        battle.myScore = 3;
        panel.DisplayValue(std::make_shared<BattleEntry>(battle));
        EXPECT_EQ(panel.State(), state);
        const bool waiting = state == State::Waiting;
        EXPECT_EQ(button.Interactable(), !waiting);
        // While waiting, the image loses its sprite and also becomes fully transparent.
        EXPECT_EQ(panel.buttonImage->GetColor().a, waiting ? 0 : 1);
        EXPECT_EQ(panel.buttonImage->Sprite(), waiting                ? nullptr
                                               : state == State::Poke ? panel.pokeSprite
                                                                      : panel.playSprite);
        EXPECT_EQ(panel.buttonText->Object().ActiveSelf(), !waiting);
        EXPECT_EQ(panel.buttonTextWrappingAllowed->Object().ActiveSelf(), waiting);
        EXPECT_EQ(panel.winsText->GetText(), "3");
    }
    panel.DisplayValue(std::make_shared<RankingEntry>(Row("a", 1)));
    EXPECT_FALSE(object.ActiveSelf()) << "a row that is no battle hides the panel";
}

} // namespace
} // namespace QORVX
