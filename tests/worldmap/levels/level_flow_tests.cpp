/*
 * Checks the level lists, the result windows and the menus around them, first through pure
 * functions and then in the launched game. The rule tests pass small hand-made values to static
 * functions and need no running game. The flow tests share one fixture that launches the game to
 * its menu, picks a scenery and a level through the real windows, forces the match to its end and
 * leaves the match and the result window in fields for the test body. Game state is reached mostly
 * through global services and singletons, so setup has to finish before a test touches them, and
 * teardown puts several of them back. Most steps wait on a condition with a limit, because
 * windows, loading and purchases take effect some frames after the call that asks for them.
 */
#include "ads/policy/interstitial_behaviour.h"
#include "ads/policy/scripted_units.h"
#include "ads/policy/video_behaviour.h"
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/image.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/text_utils.h"
#include "garage/cars/currency_helper.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "garage/widgets/store_item_displays.h"
#include "hud/hud_commands.h"
#include "hud/minimap/minimap.h"
#include "match/collections_manager.h"
#include "match/game_manager.h"
#include "match/game_mode_type.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "match/gameplay_settings.h"
#include "match/rules/collection_object.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "menus/carousel/scroll_rect_snap.h"
#include "multiplayer/player_entity.h"
#include "progression/live/features.h"
#include "progression/loot/loot_power_up_select.h"
#include "progression/records/level_score.h"
#include "progression/records/level_score_data_manager.h"
#include "progression/records/mission_counters.h"
#include "store/currency_menus.h"
#include "store/purchase_sheet.h"
#include "store/store_service_interface.h"
#include "store/video_ad_window.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/add_currency_reward_at_end_of_game.h"
#include "worldmap/endscreens/end_screen_window.h"
#include "worldmap/endscreens/player_result_entry.h"
#include "worldmap/endscreens/show_currency_popup_at_end_screen.h"
#include "worldmap/endscreens/voxel_end_screen_window.h"
#include "worldmap/levels/level_list.h"
#include "worldmap/levels/level_list_flow.h"
#include "worldmap/levels/level_unlock.h"
#include "worldmap/levels/mission_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace holdvane {
namespace {

using Scoring::LevelScoreData;
using Scoring::LevelState;
using Velmoran::Core;

// Only the state and the star count are set; the other fields keep their defaults. Each call makes
// a separate object, but copies of the returned pointer share it, so a later change shows in every
// list that holds it.
std::shared_ptr<LevelScoreData> Record(LevelState state, int stars) {
    auto record = std::make_shared<LevelScoreData>();
    record->LevelState = state;
    record->StarCount = stars;
    return record;
}

// The prefix is matched by case, so "Level7" gives -1 just as a name without a number does. The
// reward drops its fraction: 301 at one star is 225.75 and pays 225, and at two stars 150.5 pays
// 150.
TEST(LevelListRules, NamesRewardsAndTheSceneryToOpenOn) {
    for (const auto& [name, id] : std::initializer_list<std::pair<std::string, int>>{
             {"level7", 7}, {"Level7", -1}, {"level12", 12}, {"bonus", -1}, {"", -1}})
        EXPECT_EQ(LevelIdOfName(name), id) << name;
    // All of a reward at no star, three quarters at one, half at two, nothing once every star is won.
    for (const auto& [stars, reward] : std::initializer_list<std::pair<int, int>>{{0, 301}, {1, 225}, {2, 150}, {3, 0}})
        EXPECT_EQ(MissionButton::RewardForStars(301, stars), reward) << stars;
    // The result is the index of the saved name. A name that is not in the list gives index 1
    // here, not 0 and not -1, so the caller still has a card to open on.
    EXPECT_EQ(ScenerySelectWindow::OpeningElement({"a", "b", "c"}, "c"), 2);
    EXPECT_EQ(ScenerySelectWindow::OpeningElement({"a", "b", "c"}, "a"), 0);
    EXPECT_EQ(ScenerySelectWindow::OpeningElement({"a", "b", "c"}, "elsewhere"), 1);
}

// The function takes the level before the first locked one and divides its index by the page size,
// which is why the exact page borders are tried here.
TEST(LevelListRules, TheListOpensOnThePageOfTheLastOpenLevel) {
    // Levels from index firstLocked onward are closed. Passing a firstLocked equal to count
    // therefore builds a list with nothing locked.
    const auto levels = [](int count, int firstLocked) {
        std::vector<std::shared_ptr<LevelScoreData>> records;
        for (int i = 0; i < count; ++i)
            records.push_back(Record(i >= firstLocked ? LevelState::Locked : LevelState::Unlocked, 0));
        return records;
    };
    // The first locked index is 12, so the last open one is 11, and 11 / 10 is page 1.
    EXPECT_EQ(PageOfFirstLocked(levels(25, 12), 10), 1);
    // Index 10 would start page 1, but the last open level is index 9 and still lies on page 0.
    // Dividing the locked index itself would give the wrong page here.
    EXPECT_EQ(PageOfFirstLocked(levels(25, 10), 10), 0);
    // The last open index is 20, the first entry of page 2.
    EXPECT_EQ(PageOfFirstLocked(levels(25, 21), 10), 2);
    // With nothing locked there is no level to search back from, and the list opens on its first
    // page, not its last.
    EXPECT_EQ(PageOfFirstLocked(levels(25, 25), 10), 0);
    // Only the first level locked: the search starts at the second.
    auto firstOnly = levels(25, 25);
    // The vector holds shared pointers, so this changes the record that the next call reads.
    firstOnly[0]->LevelState = LevelState::Locked;
    EXPECT_EQ(PageOfFirstLocked(firstOnly, 10), 0);
    // An empty list gives page 0, and so does a page size of 0 below, which must be caught before
    // it is used as a divisor.
    EXPECT_EQ(PageOfFirstLocked({}, 10), 0);
    EXPECT_EQ(PageOfFirstLocked(levels(25, 12), 0), 0);
}

TEST(LevelListRules, APassedLevelIsOpenAndHasAStar) {
    // In order: closed without stars, open without stars, open with two stars, gold with three.
    // Only the last two count as passed, and either of the first two is enough to keep the whole
    // list from being done.
    const std::vector records{Record(LevelState::Locked, 0), Record(LevelState::Unlocked, 0),
                              Record(LevelState::Unlocked, 2), Record(LevelState::Gold, 3)};
    EXPECT_EQ(PassedLevels(records), 2);
    EXPECT_EQ(PassedLevels({}), 0);
    EXPECT_FALSE(VoxelEndScreenWindow::AllLevelsDone(records));
    EXPECT_TRUE(VoxelEndScreenWindow::AllLevelsDone({records[2], records[3]}));
    // A star won on a level that is still locked does not complete it.
    EXPECT_FALSE(VoxelEndScreenWindow::AllLevelsDone({Record(LevelState::Locked, 3)}));
}

// A finished run returns its star count as it is. Otherwise the share of the route is scaled to at
// most two stars, whatever the star argument says: 3 of 6 gives 1 and 6 of 6 gives 2.
TEST(ResultRules, ExperienceCountsStarsOrTheRouteDriven) {
    EXPECT_EQ(VoxelEndScreenWindow::StarsForExperience(true, 3, 0, 0), 3.f);
    EXPECT_EQ(VoxelEndScreenWindow::StarsForExperience(false, 3, 3, 6), 1.f);
    EXPECT_EQ(VoxelEndScreenWindow::StarsForExperience(false, 3, 6, 6), 2.f);
    // No progress yields no value at all, not 0 stars, so a caller can tell the two apart. The
    // next line does the same with a route length of 0, where a share could not be computed.
    EXPECT_EQ(VoxelEndScreenWindow::StarsForExperience(false, 3, 0, 6), std::nullopt);
    EXPECT_EQ(VoxelEndScreenWindow::StarsForExperience(false, 0, 0, 0), std::nullopt);
    // The two flags act independently: a false first flag halves the modifier and a true second
    // flag cuts it to a fifth. Both together give 0.5 * 0.2 = 0.1.
    EXPECT_FLOAT_EQ(VoxelEndScreenWindow::ExperienceModifier(true, false), 1);
    EXPECT_FLOAT_EQ(VoxelEndScreenWindow::ExperienceModifier(false, false), 0.5f);
    EXPECT_FLOAT_EQ(VoxelEndScreenWindow::ExperienceModifier(true, true), 0.2f);
    EXPECT_FLOAT_EQ(VoxelEndScreenWindow::ExperienceModifier(false, true), 0.1f);
}

TEST(ResultRules, TheRatePromptOpensOnceACountIsPassed) {
    // Entries are split at semicolons, and those that hold no number, such as " x" or an empty
    // one, are dropped without spoiling the rest.
    const std::vector<int> at = VoxelEndScreenWindow::ParseLessonList("5;15; x;;");
    EXPECT_EQ(at, (std::vector<int>{5, 15}));
    // The arguments are the thresholds, the one last asked at, and the current count. The
    // threshold 15 is due because it lies above 5 and the count has reached it; at 14 it is not
    // yet due.
    EXPECT_EQ(VoxelEndScreenWindow::RateMeDue(at, 5, 15), 15);
    EXPECT_EQ(VoxelEndScreenWindow::RateMeDue(at, 5, 14), std::nullopt);
    // The count went from below 5 straight to 7. The answer is the threshold 5 and not the count
    // 7, so a threshold that was jumped over is still found.
    EXPECT_EQ(VoxelEndScreenWindow::RateMeDue(at, 0, 7), 5);
    EXPECT_TRUE(VoxelEndScreenWindow::ParseLessonList("none").empty());
}

TEST(ResultRules, TheNextVehicleFollowsTheOrder) {
    const std::vector<std::string> order{"A", "B", "C"};
    // It starts with a leftover value so that the failing lookup below can prove that it clears
    // its output.
    std::string next = "stale";
    EXPECT_TRUE(ShowCurrencyPopupAtEndScreen::TryGetNextVehicle(order, "A", next));
    EXPECT_EQ(next, "B");
    // The last vehicle has no successor; the order does not wrap round to "A".
    EXPECT_FALSE(ShowCurrencyPopupAtEndScreen::TryGetNextVehicle(order, "C", next));
    EXPECT_EQ(next, "");
    EXPECT_FALSE(ShowCurrencyPopupAtEndScreen::TryGetNextVehicle(order, "Z", next));
    EXPECT_FALSE(ShowCurrencyPopupAtEndScreen::TryGetNextVehicle({}, "A", next));
}

/// The shipped game from its menu, with a deathmatch level picked from the level list.
class LevelFlowTest : public LaunchedGameTest {
protected:
    // The base fixture has to be set up before the game can be launched on it. A fatal failure
    // while waiting for the menu makes the test framework skip the test body, so no test runs
    // against a half-started game.
    void SetUp() override {
        LaunchedGameTest::SetUp();
        LaunchGame();
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
    }
    // These settings are static and would otherwise carry over into the next test in the same
    // process, for example a forced feature or a controller installed by one test. They are reset
    // while the launched game still exists, before the base fixture takes it down.
    void TearDown() override {
        InterstitialBehaviour::Reset();
        Features::Reset();
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LevelListFlow::SetActive(false);
        LaunchedGameTest::TearDown();
    }
    // The concrete service is needed for the typed window lookup that the tests use. Casting to a
    // reference throws if the service is of another type, so a mismatch fails at once and not as a
    // null pointer later.
    Velmoran::UI::UIService& UI() { return dynamic_cast<Velmoran::UI::UIService&>(*Core::UI); }

    /// Picks the group from the scenery window and the level from the level window, and plays to its end.
    void PlayFromTheList(const std::string& level) {
        // A fatal assertion only returns from the function it stands in. The wrapper passes the
        // failure on, so this helper stops too and does not go on with an unset match.
        ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(level, "Single_DeathMatch"));
        result = UI().GetWindow<VoxelEndScreenWindow>(VoxelEndScreenWindow::WindowKey);
        ASSERT_TRUE(result);
        // Visible alone is not enough: the reveal must also be over, since tests read the counts
        // and rows straight after this returns.
        ASSERT_TRUE(RunUntil([&] { return result->IsVisible() && !result->RevealPending(); }, 20));
    }

    /// The level just played as if its result had earned no star, and the one after it closed: what the unlock and
    /// skip windows are offered for.
    void EarnNoStar() {
        // Relies on the match field, so a level must have been played first. The records are
        // loaded for the same group, difficulty and vehicle under which they are saved again
        // below.
        Scoring::LevelScoreDataManager& manager = Scoring::LevelScoreDataManager::Instance();
        const std::string group = GameplaySettings::LevelGroup.Value();
        const std::string difficulty = GameplaySettings::Difficulty.Value();
        const std::string vehicle = GameplaySettings::VehicleType.Value();
        auto records = manager.LoadModeScores(group, difficulty, vehicle);
        const auto played = static_cast<std::size_t>(match->LevelIndex);
        // The level after the played one is changed too, so the played level must not be the last
        // of its group.
        ASSERT_LT(played + 1, records.size());
        records[played]->StarCount = 0;
        records[played]->ScoreBest = 0;
        records[played + 1]->LevelState = LevelState::Locked;
        manager.SaveModeScores(records, group, difficulty, vehicle);
        // The match keeps its own list of the current records, which has to be read again after
        // the save for the windows opened next to see the lost stars and the closed level.
        match->ReloadCurrentLevelsData();
    }

    /// Plays the level from the lists to the end of its clock; unless `idle`, a score hunt's significant collectibles
    /// are all collected first and a deathmatch's player has dealt some damage, as a car's collects tell the ledger.
    void PlayToTheEnd(const std::string& level, const std::string& group, bool idle = false) {
        // The menu state can be active before its scene objects exist, so the scene is waited for
        // before a window is asked for.
        ASSERT_TRUE(RunUntil([] { return bool(engine::Scenes::FindObject("MainMenu")); }, 40));
        Core::UI->ShowWindow("ScenerySelect");
        engine::Ref<SceneryButton> scenery;
        ASSERT_TRUE(RunUntil(
            [&] {
                // The window may not exist during the first polls, and a null result simply means
                // trying again. Inactive cards are searched as well, since a card that is not
                // shown yet still counts.
                auto* sceneries = UI().GetWindow<ScenerySelectWindow>();
                if (!sceneries)
                    return false;
                for (const auto& button : sceneries->GetComponentsInChildren<SceneryButton>(engine::Inactive::Include))
                    if (button->levelGroup == group)
                        scenery = button;
                return bool(scenery);
            },
            5));
        // Gives the window time to settle before the click.
        RunSeconds(1);
        scenery->OnButtonClick();
        auto* levels = UI().GetWindow<ChooseMissionWindow>();
        ASSERT_TRUE(levels);
        ASSERT_TRUE(RunUntil([&] { return levels->IsVisible(); }, 5));
        ASSERT_TRUE(levels->list);
        engine::Ref<LevelButton> pick;
        // The list may hold empty entries, hence the null check. If the name is not found, pick
        // stays unset and the assertion below stops the helper.
        for (const auto& button : levels->list->CurrentButtons())
            if (button && button->LevelName() == level)
                pick = button;
        ASSERT_TRUE(pick);
        pick->LoadLevel();
        // Three stages follow in this order: the gameplay state becomes active, its match object
        // exists, and its loading reaches 100. Only then may the match be switched to playing.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 30));
        match = GameManager::Instance();
        ASSERT_TRUE(match);
        ASSERT_TRUE(RunUntil([&] { return match->LoadingProgress() == 100; }, 60));
        EXPECT_TRUE(LevelListFlow::Active());
        match->SetState(GameState::Playing);
        RunSeconds(1);
        // A level may have no collections manager, and an idle run leaves all collecting to the
        // test itself.
        if (const auto collections = CollectionsManager::Instance(); collections && !idle) {
            // The count is checked again for each coin because every report raises it. Once it
            // reaches the number the level asks for, the remaining coins are left alone.
            for (const auto& coin : engine::Scenes::FindComponents<CollectionObject>())
                if (coin->isGameplaySignificant &&
                    collections->CollectedSignificantCollectibles() < collections->SignificantCollectibles())
                    collections->SignificantCollected(*coin);
            // The player's own car collected them, and scored by them.
            const GameModeResult* local = GameplayMonitor::Instance()->GetResult(GameplayMonitor::LocalEntity);
            // Marking coins as collected does not credit anyone. The score is reported separately,
            // for the first car of the local player, and only if he has one.
            if (collections->SignificantCollectibles() > 0 && local && local->Entity() &&
                !local->Entity()->GetAllCarIDs().empty())
                collections->NewCollect(local->Entity()->GetAllCarIDs().front(), engine::Vector3(0), "Score", 120, true,
                                        false);
            // A deathmatch counts under its own key, "DMScore". Without this report the player
            // would have earned nothing and the level would end as failed.
            if (GameplayMonitor::Instance()->CurrentGameMode() == GameModeType::DeathMatch && local &&
                local->Entity() && !local->Entity()->GetAllCarIDs().empty())
                collections->NewCollect(local->Entity()->GetAllCarIDs().front(), engine::Vector3(0), "DMScore", 400,
                                        true, false);
        }
        // Returns directly after calling the end, before a result is on screen. Callers wait for
        // the window they expect, and the idle ones use this gap to report their own scores.
        GameplayMonitor::Instance()->CallTimeUp();
    }

    // Set by PlayToTheEnd and empty before it. It refers to the match of that run, so a test that
    // starts a second match has to ask for the instance again.
    engine::Ref<GameManager> match;
    // Set by PlayFromTheList, or by the test itself after a plain PlayToTheEnd, and null until
    // then. The window belongs to the UI service; the fixture only borrows it.
    VoxelEndScreenWindow* result = nullptr;
};

TEST_F(LevelFlowTest, ALevelFromTheListEndsOnTheOlderResultWindowWithItsPlaceCounted) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level18"));
    EXPECT_EQ(result->LevelNumber(), 18);
    // The places are settled after the closing move ends: a shared first place is worth three crates.
    const GameModeResult* local = GameplayMonitor::Instance()->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(local);
    // Four less the place, but never below zero: first place earns 3, third earns 1, and fourth or
    // lower earns 0.
    EXPECT_EQ(result->EarnedCrates(), std::max(0, 4 - local->FinalPlace));
    EXPECT_GE(result->EarnedCrates(), 0);
    ASSERT_TRUE(result->coinsValueLabel);
    ASSERT_TRUE(
        RunUntil([&] { return result->coinsValueLabel->Shown() == std::to_string(result->EarnedCrates()); }, 5));
    // A row for each car, named as on the battles' result: the player's own reads "You".
    std::vector<std::string> names;
    // Rows without a name label are passed over, so the size check below fails if a car's row
    // lacks its name.
    for (const auto& row : result->Object().GetComponentsInChildren<EndScreenPlayerListEntry>())
        if (row->playerName)
            names.push_back(row->playerName->Shown());
    EXPECT_EQ(names.size(), GameplayMonitor::Instance()->GetResults().size());
    EXPECT_EQ(std::ranges::count(names, "You"), 1);
    // A name starting with a digit would mean a raw ID reached the list. The empty test comes
    // first, so name[0] is only read when it exists, and the cast keeps a negative char out of
    // isdigit.
    for (const std::string& name : names)
        EXPECT_FALSE(name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) << name;
}

TEST_F(LevelFlowTest, FromFifthPlaceOnTheResultCountsNoCratesAndShowsNoMedal) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level18"));
    // The pointer is not const here because the stored result is rewritten below, after the window
    // has already shown the real one.
    GameModeResult* local = GameplayMonitor::Instance()->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(local);
    local->Summary = ResultSummary::Finished;
    local->FinalPlace = 5;
    // Four crates less the place: a fifth place is worth less than none.
    ASSERT_EQ(GameplayMonitor::Instance()->GetCrateRewardValue(), -1);
    // Restart clears what the window prepared for the first result, and the finish makes it
    // prepare again from the changed place. In the other order the new preparation would be thrown
    // away.
    result->HandleGameRestart();
    result->HandleGameFinished();
    RunFrames(2);
    EXPECT_TRUE(result->Prepared());
    EXPECT_EQ(result->EarnedCrates(), 0);
    // Stands for the end of the advertisement step, after which the window goes on to count its
    // label.
    result->WasAddDisplayed({});
    ASSERT_TRUE(RunUntil([&] { return result->coinsValueLabel->Shown() == "0"; }, 5));
    // Reaching "0" once is not proof enough, as a label counting towards -1 would pass through it.
    // It is read again after two more seconds.
    RunSeconds(2);
    EXPECT_EQ(result->coinsValueLabel->Shown(), "0");
    for (const auto& medal : result->medals)
        EXPECT_FALSE(medal && medal->ActiveSelf());
}

TEST_F(LevelFlowTest, TheScoreHuntWaitsForTheInterstitialThenPausesUnderItsPointsUntilTheyCount) {
    // The feature is forced on and the scripted unit installed before the level is played, so that
    // both are in place when the result asks for its interstitial.
    Features::Get(Features::ADS_InterstitialID)->SetForceOn(true);
    InterstitialBehaviour::Reset();
    const auto unit = std::make_shared<InterstitialUnit>();
    InterstitialBehaviour::UseController(unit);
    // PlayFromTheList would wait for the crate window, which stays hidden for this kind of level,
    // so the plain helper is used and both windows are looked up here.
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd("level01", "Single_Score"));
    auto* points = UI().GetWindow<EndScreenWindow>(EndScreenWindow::WindowKey);
    auto* crates = UI().GetWindow<VoxelEndScreenWindow>(VoxelEndScreenWindow::WindowKey);
    ASSERT_TRUE(points && crates);
    // The two classes are related, so a lookup by type alone could hand back the same object for
    // both. Their keys have to lead to two different windows.
    ASSERT_NE(static_cast<VoxelEndScreenWindow*>(points), crates);

    // Nothing is prepared while the interstitial plays.
    ASSERT_TRUE(RunUntil([&] { return bool(unit->pending); }, 20));
    RunSeconds(1);
    EXPECT_FALSE(points->Prepared());
    EXPECT_FALSE(points->IsVisible());
    // False reports a failed interstitial. The result must still come up, or a player would be
    // stuck whenever no advertisement can be shown.
    unit->Finish(false);

    // Once it has failed, the result comes up over a level that stands still, and the reveal starts its time again.
    ASSERT_TRUE(RunUntil([&] { return points->RevealPending(); }, 5));
    // Time stands still only between preparation and reveal. A scale left at 0 would freeze
    // everything that follows, so it is checked again afterwards.
    EXPECT_EQ(engine::Time::Scale(), 0.f);
    ASSERT_TRUE(RunUntil([&] { return points->IsVisible() && !points->RevealPending(); }, 5));
    EXPECT_EQ(engine::Time::Scale(), 1.f);
    EXPECT_FALSE(crates->IsVisible()) << "the crate result takes no score hunt";

    // The points are the level's reward for the stars gained, and the medal is the stars.
    const auto reward = AddCurrencyRewardAtEndOfGame::Instance();
    ASSERT_TRUE(reward);
    EXPECT_EQ(points->EarnedCoins(), reward->CalculateRewardValue());
    // Without this check, a reward of 0 on both sides would satisfy the comparison above and prove
    // nothing.
    EXPECT_GT(points->EarnedCoins(), 0);
    ASSERT_TRUE(RunUntil(
        [&] { return points->coinsValueLabel->Shown() == TextUtils::IntFormater(float(points->EarnedCoins())); }, 5));
    const int stars = GameManager::Instance()->Score->StarCount;
    ASSERT_GE(stars, 1);
    ASSERT_EQ(points->medals.size(), 3u);
    // Exactly one medal is lit, not one for each star: with two stars only the medal at index 1
    // shows.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(points->medals[i]->ActiveSelf(), i == stars - 1) << "medal " << i + 1;
    // A watched double-reward video counts on from the points.
    points->HandleVideoWatched(2, 0);
    ASSERT_TRUE(RunUntil(
        [&] { return points->coinsValueLabel->Shown() == TextUtils::IntFormater(float(points->EarnedCoins() * 2)); },
        5));
}

// A score hunt is failed when its clock ran out before its coins were all collected, or when the player scored nothing
// of his own while others collected them, however its time compares with the level's target: no score, no stars, no
// points, and its record gains nothing, so the next level stays shut.
class ScoreHuntFailTest : public LevelFlowTest, public ::testing::WithParamInterface<std::pair<int, float>> {};

TEST_P(ScoreHuntFailTest, AScoreHuntWhoseCoinsWereNotAllCollectedOrNoneByThePlayerIsFailed) {
    // The first value is how many significant coins stay uncollected, the second the score
    // credited to the player's own car. Each case breaks just one of the two conditions for
    // passing.
    const auto [leftOut, ownScore] = GetParam();
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd("level01", "Single_Score", true));
    // Collected before the end that the time up calls for comes.
    const auto collections = CollectionsManager::Instance();
    // With at least two coins, leaving one out still means that some were collected, so the first
    // case is about an incomplete hunt and not an untouched one.
    ASSERT_GT(collections->SignificantCollectibles(), 1);
    // The loop stops leftOut short of the total. With ten coins and one left out, the ninth is
    // still reported because 8 + 1 < 10, and the tenth is not because 9 + 1 is not below 10.
    for (const auto& coin : engine::Scenes::FindComponents<CollectionObject>())
        if (coin->isGameplaySignificant &&
            collections->CollectedSignificantCollectibles() + leftOut < collections->SignificantCollectibles())
            collections->SignificantCollected(*coin);
    const GameModeResult* local = GameplayMonitor::Instance()->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(local && local->Entity() && !local->Entity()->GetAllCarIDs().empty());
    // A score of 0 is not reported at all, so in the second case the player has no collect of his
    // own.
    if (ownScore > 0)
        collections->NewCollect(local->Entity()->GetAllCarIDs().front(), engine::Vector3(0), "Score", ownScore, true,
                                false);
    auto* points = UI().GetWindow<EndScreenWindow>(EndScreenWindow::WindowKey);
    ASSERT_TRUE(points);
    ASSERT_TRUE(RunUntil([&] { return points->IsVisible(); }, 20));
    // The failure has to reach the match, its score, the stored record and the window alike, and
    // each is checked on its own because each is read by different parts of the game.
    EXPECT_EQ(match->Result, GameResult::Failed);
    ASSERT_TRUE(match->Score);
    EXPECT_EQ(match->Score->finalScore, 0);
    EXPECT_EQ(match->Score->StarCount, 0);
    const auto record = match->CurrentScoreData();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->StarCount, 0);
    EXPECT_EQ(record->ScoreBest, 0);
    // Together with the empty record, this shows that a failed hunt opens nothing.
    EXPECT_FALSE(match->NextUnlocked);
    EXPECT_EQ(points->EarnedCoins(), 0);
    for (const auto& medal : points->medals)
        EXPECT_FALSE(medal && medal->ActiveSelf());
}

// One coin left out, the player's own score 120; every coin collected, by others alone.
INSTANTIATE_TEST_SUITE_P(Hunts, ScoreHuntFailTest, ::testing::Values(std::pair(1, 120.f), std::pair(0, 0.f)));

// A deathmatch from the lists that the player survived is failed when he scored nothing of his own, or when the others
// outscored him to the last place: the result offers the level again with no crates, and the record agrees with it.
class DeathmatchLevelFailTest : public LevelFlowTest, public ::testing::WithParamInterface<float> {};

TEST_P(DeathmatchLevelFailTest, ADeathmatchLevelThatThePlayerDidNotEarnIsFailedOnItsResultAndInItsRecord) {
    const float ownScore = GetParam();
    ASSERT_NO_FATAL_FAILURE(PlayToTheEnd("level01", "Single_DeathMatch", true));
    const auto collections = CollectionsManager::Instance();
    // Every car is given its score, not just the player's. An entry without an entity or without
    // cars has nobody to credit and is passed over.
    for (GameModeResult* other : GameplayMonitor::Instance()->GetResults()) {
        const auto& entity = other->Entity();
        if (!entity || entity->GetAllCarIDs().empty())
            continue;
        // Each opponent gets twice the player's score. With 200 the player stands last against
        // 400; with 0 both products are 0 and nobody reports anything.
        const float score = entity->IsLocalPlayer() ? ownScore : 2 * ownScore;
        if (score > 0)
            collections->NewCollect(entity->GetAllCarIDs().front(), engine::Vector3(0), "DMScore", score, true, false);
    }
    result = UI().GetWindow<VoxelEndScreenWindow>(VoxelEndScreenWindow::WindowKey);
    ASSERT_TRUE(result);
    ASSERT_TRUE(RunUntil([&] { return result->IsVisible() && !result->RevealPending(); }, 20));
    const GameModeResult* local = GameplayMonitor::Instance()->GetResult(GameplayMonitor::LocalEntity);
    ASSERT_TRUE(local);
    // Makes sure that the failure comes from the score and not from the player having lost his
    // car, which would be another reason to fail.
    EXPECT_FALSE(local->DidNotFinish) << "the player kept his car";
    EXPECT_EQ(local->Summary, ResultSummary::Failed);
    EXPECT_EQ(match->Result, GameResult::Failed);
    // The failure elements must exist and be shown, while the success elements may be absent
    // altogether as long as they are not shown.
    EXPECT_TRUE(result->elementsFail && result->elementsFail->ActiveSelf());
    EXPECT_FALSE(result->elementsSuccess && result->elementsSuccess->ActiveSelf());
    EXPECT_EQ(result->EarnedCrates(), 0);
    ASSERT_TRUE(match->Score);
    EXPECT_EQ(match->Score->finalScore, 0);
    const auto record = match->CurrentScoreData();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->StarCount, 0);
    EXPECT_EQ(record->ScoreBest, 0);
    EXPECT_FALSE(match->NextUnlocked);
}

// Nothing scored; some damage dealt, but the others dealt twice as much.
INSTANTIATE_TEST_SUITE_P(Deathmatch, DeathmatchLevelFailTest, ::testing::Values(0.f, 200.f));

TEST_F(LevelFlowTest, TheMissionPagesFollowTheGaragesCarAndStayPutForACarOutsideTheOrder) {
    ASSERT_TRUE(RunUntil([] { return bool(engine::Scenes::FindObject("MainMenu")); }, 40));
    // The scenery picked before, as its card does.
    GameplaySettings::VisualLevelGroup.SetValue("Single_DeathMatch");
    // The pick is made through the settings because the window is opened directly, without a click
    // on a scenery card.
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    Core::UI->ShowWindow("Missions");
    auto* window = Core::UI->GetWindow("Missions");
    ASSERT_TRUE(window);
    ASSERT_TRUE(RunUntil([&] { return window->IsVisible(); }, 5));
    RunSeconds(1);
    // The list is searched among inactive children too, so it is found even if its part of the
    // window is switched off.
    const engine::Ref<MissionList> missions =
        window->Object().GetComponentInChildren<MissionList>(engine::Inactive::Include);
    ASSERT_TRUE(missions && missions->scrollRectSnap);
    const std::vector<std::string>& order = ShowCurrencyPopupAtEndScreen::VehicleTypesOrder();
    // The test switches between order[0] and order[1], so two vehicles are the least it can work
    // with.
    ASSERT_GE(order.size(), 2u);
    GarageConfig& garage = GarageConfigDataManager::Instance().Config();
    ScrollRectSnap& pager = *missions->scrollRectSnap;
    // The shipped groups fill one page: a second one, as a group with more missions would have.
    ASSERT_TRUE(missions->pageElement);
    // A copy of the list's own page element serves as the second page, and it is added only if
    // there is none. With a single page the pager could never leave index 0 and the checks below
    // would show nothing.
    if (pager.InsideElements().size() < 2)
        pager.AddPage(engine::Instantiate(*missions->pageElement));
    ASSERT_GE(pager.InsideElements().size(), 2u);
    RunFrames(2);

    // A vehicle's place in the order is also its page: order[1] leads to page 1. Refresh is called
    // by hand after each change of the garage's car.
    garage.SetCurrentVehicleType(order[1]);
    missions->Refresh();
    EXPECT_EQ(missions->CurrentActiveElement(), 1);
    EXPECT_EQ(pager.SnapIndex(), 1);
    garage.SetCurrentVehicleType(order[0]);
    missions->Refresh();
    EXPECT_EQ(pager.SnapIndex(), 0);

    // A car that has no page of its own leaves the pager on the page it shows.
    pager.SetCurrentElement(1);
    // The pager was moved to page 1 first, because resting on page 0 could not be told apart from
    // a fallback to the first page.
    garage.SetCurrentVehicleType("NoSuchCar");
    missions->Refresh();
    // The list itself has no active element for the unknown car. That -1 must not be handed to the
    // pager as a page.
    EXPECT_EQ(missions->CurrentActiveElement(), -1);
    EXPECT_EQ(pager.SnapIndex(), 1);
    // Looks again after a while, in case a snap begun by the refresh only moves the pager over the
    // next frames.
    RunSeconds(0.5f);
    EXPECT_EQ(pager.SnapIndex(), 1);
}

TEST_F(LevelFlowTest, BackInTheMenuABattleEndsOnItsOwnScreenAgain) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level01"));
    Core::GetService<Velmoran::States::StateService>()->SwitchState("menu");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30));
    // Leaving for the menu has to clear the flag. While it is set, the end of a match belongs to
    // the level list's result windows.
    EXPECT_FALSE(LevelListFlow::Active());
    // The menu's battle starts its match without the level loader.
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    // The level is named by group and level together, and it must be chosen before the switch to
    // gameplay that loads it.
    GameplayCommands::UseLevel("Single_DeathMatch/level18");
    Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 30));
    // The instance is read anew on each poll, since the match field still refers to the first
    // match. A missing instance during the change of state just means another try.
    ASSERT_TRUE(
        RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->LoadingProgress() == 100; }, 60));
    GameManager::Instance()->SetState(GameState::Playing);
    RunSeconds(1);
    GameplayMonitor::Instance()->CallTimeUp();
    auto* battle = Core::UI->GetWindow("BattlesEndScreen");
    ASSERT_TRUE(battle);
    // Waits for the battle's own screen before looking at the other one, so the check below is not
    // made too early, when neither had come up.
    ASSERT_TRUE(RunUntil([&] { return battle->IsVisible(); }, 20));
    EXPECT_FALSE(UI().GetWindow<VoxelEndScreenWindow>(VoxelEndScreenWindow::WindowKey)->IsVisible());
}

TEST_F(LevelFlowTest, TheResultLeadsOnToTheRatingQuestionOnceEnoughLevelsArePassed) {
    // One more finished level makes five, the count at which the question comes.
    const Velmoran::Data::ContainerKey container(Core::Data->DefaultContainerKey());
    // It has to be stored before the level is played, because finishing that level raises it from
    // 4 to 5.
    Core::Data->GetProperty<std::int32_t>("lessonsCompleted", 0, container)->SetValue(4);
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level18"));
    EXPECT_EQ(result->LessonsCompleted(), 5);
    auto* rateme = Core::UI->GetWindow("rateme");
    ASSERT_TRUE(rateme);
    ASSERT_TRUE(RunUntil([&] { return rateme->IsVisible(); }, 10));
    EXPECT_EQ(result->LastWindow(), rateme);
    // The window keeps the threshold at which it asked, and this is what stops it from asking
    // again at the same count.
    EXPECT_EQ(result->LastRatemeLesson(), 5);

    // The next result asks no more.
    Core::UI->HideWindow("rateme");
    RunSeconds(1);
    // The result is hidden and the match set going again, so the second question is asked from the
    // same starting point as after another level, now with the threshold 5 already noted.
    result->HideWithOthers();
    match->SetState(GameState::Playing);
    RunSeconds(1);
    result->CheckForRateMe();
    RunSeconds(1);
    EXPECT_FALSE(rateme->IsVisible());
}

TEST_F(LevelFlowTest, ALevelsResultIsKeptInItsRecordAndOpensTheNextLevel) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level01"));
    ASSERT_TRUE(match->Score);
    EXPECT_GT(match->Score->finalScore, 0);
    // Holds because this level has no earlier result in the data the test starts with.
    EXPECT_TRUE(match->Score->isFirst);
    EXPECT_TRUE(match->Score->isHighscore);
    // Read from the score manager and not from the match, so the comparison shows that the result
    // was really stored under this group, difficulty and vehicle.
    const auto records = Scoring::LevelScoreDataManager::Instance().LoadModeScores(
        "Single_DeathMatch", GameplaySettings::Difficulty.Value(), GameplaySettings::VehicleType.Value());
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0]->ScoreBest, match->Score->finalScore);
    EXPECT_EQ(records[0]->StarCount, match->Score->StarCount);
    EXPECT_FLOAT_EQ(records[0]->TimeBest, match->Score->ScoredTime);
    // Compared with Locked and not with one particular open state, since a level can be open in
    // more than one state.
    EXPECT_NE(records[1]->LevelState, LevelState::Locked);
}

TEST_F(LevelFlowTest, AWatchedVideoUnlocksTheNextLevelAndPlaysIt) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level01"));
    // The checks below use fixed positions, index 1 for the next level and number 2 for its title,
    // which only fit if the first level was played.
    ASSERT_EQ(match->LevelIndex, 0);
    ASSERT_NO_FATAL_FAILURE(EarnNoStar());
    const engine::Ref<UnlockLevel> unlock = UnlockLevel::Instance;
    ASSERT_TRUE(unlock);
    HUDCommands::OpenUnlockLevelMenu(true);
    RunSeconds(0.5f);
    // Levels count from 1 in the window: the one after the first is the second.
    EXPECT_EQ(unlock->LevelID(), 2);
    ASSERT_TRUE(unlock->missionName);
    EXPECT_EQ(unlock->missionName->Parameters(), std::vector<std::string>{"2"});
    auto* window = Core::UI->GetWindow("UnlockLevel");
    ASSERT_TRUE(window && window->IsVisible());

    // A video that is not watched to the end unlocks nothing.
    unlock->OnVideoResult(Velmoran::Advertisements::VideoPlaybackResult::Canceled);
    RunFrames(4);
    // This reads the match's own list, the one refreshed at the end of EarnNoStar.
    EXPECT_EQ(match->CurrentModeScoreData[1]->LevelState, LevelState::Locked);

    unlock->OnVideoResult(Velmoran::Advertisements::VideoPlaybackResult::Finished);
    // Level names do not follow their position: the second level of this group is called level07,
    // and it is the one with index 1 awaited below.
    ASSERT_TRUE(RunUntil([&] { return GameplaySettings::LevelName.Value() == "level07"; }, 5));
    EXPECT_NE(Scoring::LevelScoreDataManager::Instance()
                  .LoadModeScores("Single_DeathMatch", GameplaySettings::Difficulty.Value(),
                                  GameplaySettings::VehicleType.Value())[1]
                  ->LevelState,
              LevelState::Locked);
    // The index and the loading progress are checked together, because the progress may still read
    // 100 from the level that was just left.
    ASSERT_TRUE(RunUntil([&] { return match->LevelIndex == 1 && match->LoadingProgress() == 100; }, 60));
    EXPECT_TRUE(LevelListFlow::Active());
}

TEST_F(LevelFlowTest, AWatchedVideoSkipsALevelWithoutUsingABoughtSkip) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level07"));
    ASSERT_NO_FATAL_FAILURE(EarnNoStar());
    auto* skipWindow = Core::UI->GetWindow("SkipLevel");
    ASSERT_TRUE(skipWindow);
    const engine::Ref<SkipLevel> skip = skipWindow->GetComponent<SkipLevel>();
    ASSERT_TRUE(skip);
    // Two skips are put in stock so that a wrongly used one would show as a lower count. With an
    // empty stock there would be nothing to lose.
    Core::Store->AddConsumableItems(skip->skipLevelItemName, 2);
    // A function and not a stored list, so that each check loads the records again and sees
    // changes made since the last one.
    const auto scores = [] {
        return Scoring::LevelScoreDataManager::Instance().LoadModeScores(GameplaySettings::VisualLevelGroup.Value(),
                                                                         GameplaySettings::Difficulty.Value(),
                                                                         GameplaySettings::VehicleType.Value());
    };
    const int next = match->LevelIndex + 1;
    ASSERT_LT(next, static_cast<int>(scores().size()));
    // Without a closed level to begin with, the check after the video would pass even if the skip
    // did nothing.
    EXPECT_EQ(scores()[next]->LevelState, LevelState::Locked);

    Core::UI->ShowWindow("SkipLevel");
    RunSeconds(0.5f);
    skip->OnVideoResult(Velmoran::Advertisements::VideoPlaybackResult::Finished);
    RunFrames(4);
    EXPECT_NE(scores()[next]->LevelState, LevelState::Locked);
    EXPECT_EQ(Core::Store->GetConsumableCount(skip->skipLevelItemName), 2);
    // Only four frames have passed, so a window that is still on its way out is accepted; further
    // down, after half a second, it must be gone.
    EXPECT_FALSE(skipWindow->IsVisible() && !skipWindow->IsHiding());

    // A video that did not finish only closes the window.
    Core::UI->ShowWindow("SkipLevel");
    RunSeconds(0.5f);
    skip->OnVideoResult(Velmoran::Advertisements::VideoPlaybackResult::Canceled);
    RunSeconds(0.5f);
    EXPECT_FALSE(skipWindow->IsVisible());
    EXPECT_EQ(Core::Store->GetConsumableCount(skip->skipLevelItemName), 2);
}

TEST_F(LevelFlowTest, ABoughtSkipOpensTheNextLevelAndABoughtUnlockOpensEveryLevel) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level07"));
    auto* skipWindow = Core::UI->GetWindow("SkipLevel");
    ASSERT_TRUE(skipWindow);
    const engine::Ref<SkipLevel> skip = skipWindow->GetComponent<SkipLevel>();
    ASSERT_TRUE(skip);
    const auto scores = [](const std::string& group) {
        return Scoring::LevelScoreDataManager::Instance().LoadModeScores(group, GameplaySettings::Difficulty.Value(),
                                                                         GameplaySettings::VehicleType.Value());
    };
    const std::string group = GameplaySettings::VisualLevelGroup.Value();
    const int next = match->LevelIndex + 1;
    // The level after the next is needed as well: it shows that a single skip opens one level and
    // no more.
    ASSERT_LT(next + 1, static_cast<int>(scores(group).size()));
    // Still closed, as after a lost match: a won one may have opened it already.
    scores(group)[next]->LevelState = LevelState::Locked;
    // No save follows these edits. They go through the shared pointers and count only as long as
    // LoadModeScores hands out the records it keeps, not copies of them.
    scores(group)[next + 1]->LevelState = LevelState::Locked;

    // The billing stand-in sells one skip, which the skip uses up at once.
    const int owned = Core::Store->GetConsumableCount(skip->skipLevelItemName);
    Core::UI->ShowWindow("SkipLevel");
    RunSeconds(0.5f);
    skip->HandleSkipWithIAP();
    ASSERT_TRUE(RunUntil([] { return PurchaseSheet() != nullptr; }, 5));
    // The first button of the sheet confirms the purchase. The sheet appears some frames after the
    // request, which is why it is waited for.
    PurchaseSheet()->Press(0);
    ASSERT_TRUE(RunUntil([&] { return scores(group)[next]->LevelState != LevelState::Locked; }, 5));
    EXPECT_EQ(scores(group)[next + 1]->LevelState, LevelState::Locked);
    RunSeconds(0.5f);
    // One is bought and one is used, so the stock ends where it began. A higher count would mean
    // that the skip was paid for but never spent.
    EXPECT_EQ(Core::Store->GetConsumableCount(skip->skipLevelItemName), owned);
    EXPECT_FALSE(skipWindow->IsVisible() && !skipWindow->IsHiding());

    // Bought with the unlock window closed, as when the player closes it before the purchase is answered: every
    // level of every group opens, those of the scenery lists among them.
    const engine::Ref<UnlockLevel> unlock = UnlockLevel::Instance;
    ASSERT_TRUE(unlock);
    // The case depends on the window being inactive when the purchase is answered, so this is
    // required before going on.
    ASSERT_FALSE(unlock->Object().ActiveInHierarchy());
    // Recording starts before the purchase so that a message logged at any point of it is caught.
    // The check at the end proves that no routine was started on the inactive window.
    engine::LogRecorder log;
    unlock->UnlockAllLevelsWithInapp();
    ASSERT_TRUE(RunUntil([] { return PurchaseSheet() != nullptr; }, 5));
    PurchaseSheet()->Press(0);
    // The records are loaded again on every poll, and a single locked level in any of the three
    // groups keeps the wait going.
    const auto allOpen = [&] {
        for (const std::string each : {"Single_DeathMatch", "Single_Race", "Single_Score"})
            for (const auto& record : scores(each))
                if (record->LevelState == LevelState::Locked)
                    return false;
        return true;
    };
    ASSERT_TRUE(RunUntil(allOpen, 5));
    EXPECT_TRUE(Core::Store->IsItemPurchased(unlock->unlockAllLevelsStoreItem));
    RunFrames(4);
    EXPECT_FALSE(log.Contains("cannot start the routine"));
}

TEST_F(LevelFlowTest, TheUnlockAndSkipWindowsAskForTheirOwnVideo) {
    ASSERT_TRUE(RunUntil([] { return bool(engine::Scenes::FindObject("MainMenu")); }, 40));
    for (const std::string name : {"UnlockLevel", "SkipLevel"}) {
        auto* window = Core::UI->GetWindow(name);
        ASSERT_TRUE(window) << name;
        const engine::Ref<VideoAdWindow> watcher = window->GetComponent<VideoAdWindow>();
        ASSERT_TRUE(watcher) << name;
        // Each of the two windows carries one of these components. The other lookup comes back
        // empty, and that decides whose key the watcher is compared with.
        const engine::Ref<UnlockLevel> unlock = window->GetComponent<UnlockLevel>();
        const engine::Ref<SkipLevel> skip = window->GetComponent<SkipLevel>();
        EXPECT_EQ(watcher->videoAdKey, unlock ? unlock->videoAdKey : skip->videoAdKey) << name;
    }
}

TEST_F(LevelFlowTest, EverySceneryCardPricesItsOwnStoreItem) {
    ASSERT_TRUE(RunUntil([] { return bool(engine::Scenes::FindObject("MainMenu")); }, 40));
    Core::UI->ShowWindow("ScenerySelect");
    std::vector<engine::Ref<SceneryButton>> cards;
    ASSERT_TRUE(RunUntil(
        [&] {
            auto* sceneries = UI().GetWindow<ScenerySelectWindow>();
            // While the window does not exist, an empty list of the same type is taken, so both
            // branches agree and the poll simply goes on.
            cards = sceneries ? sceneries->GetComponentsInChildren<SceneryButton>(engine::Inactive::Include)
                              : decltype(cards){};
            return !cards.empty();
        },
        5));
    ASSERT_TRUE(RunUntil([&] { return UI().GetWindow<ScenerySelectWindow>()->IsVisible(); }, 5));
    RunSeconds(1);
    for (const auto& card : cards) {
        ASSERT_TRUE(card->displayIAPCurrencyCost) << card->levelGroup;
        EXPECT_FALSE(card->StoreKey().empty()) << card->levelGroup;
        // Each card must show the price of its own key. A display left on another item would offer
        // one scenery at the price of another.
        EXPECT_EQ(card->displayIAPCurrencyCost->ItemID(), card->StoreKey()) << card->levelGroup;
    }
}

TEST_F(LevelFlowTest, ACarBoughtForCoinsOverTheResultIsCongratulatedAndTheMenusCloseWithIt) {
    ASSERT_NO_FATAL_FAILURE(PlayFromTheList("level01"));
    // Two cars of the garage that the player does not own yet.
    std::vector<std::string> unowned;
    for (const std::string& id : ShowCurrencyPopupAtEndScreen::VehicleTypesOrder())
        if (const VehicleInfo* info = VehiclesInfo::Config()->Find(id);
            info && !info->IsOwned() && CurrencyMenus::Price(id) > 0)
            unowned.push_back(id);
    // One car is bought, and a second that is still unowned is needed for the menu that is left
    // open at the end.
    ASSERT_GE(unowned.size(), 2u);
    const std::string car = unowned[0];
    const std::int64_t price = CurrencyMenus::Price(car);
    ASSERT_GT(price, 0);
    const std::string coins(CurrencyHelper::SoftCurrency);

    // Too few coins: the menu that points to the store, and nothing is bought.
    Core::Store->SetCurrencyCount(coins, price - 1);
    // One coin short is the closest case that must still be refused.
    CurrencyMenus::OpenCommon(car);
    auto* shortMenu = Core::UI->GetWindow(CurrencyMenus::CommonNotEnough);
    auto* offer = Core::UI->GetWindow(CurrencyMenus::CommonEnough);
    ASSERT_TRUE(shortMenu && offer);
    ASSERT_TRUE(RunUntil([&] { return shortMenu->IsVisible(); }, 3));
    EXPECT_FALSE(offer->IsVisible());
    CurrencyMenus::Decline();
    RunSeconds(0.5f);

    // Enough coins: the offer shows the car's price, and buying it congratulates with that car's picture.
    Core::Store->SetCurrencyCount(coins, price + 5);
    CurrencyMenus::OpenCommon(car);
    ASSERT_TRUE(RunUntil([&] { return offer->IsVisible(); }, 3));
    const auto price_label = engine::Scenes::FindObject("CurrencyEnoughMenu/Window/Buttons/Buy/Price");
    ASSERT_TRUE(price_label);
    // The label is compared as formatted text, since the price is shown in the same number format
    // as elsewhere and not as plain digits.
    EXPECT_EQ(price_label->GetComponent<Velmoran::UI::Label>()->Shown(), TextUtils::NumberFormat(double(price)));
    auto* congratulation = Core::UI->GetWindow("CurrencyCongratulation");
    ASSERT_TRUE(congratulation);
    // Takes no car: it buys the one for which the menu was last opened.
    CurrencyMenus::Buy();
    // Read directly after the call, with no frames run in between, so the coins have to be taken
    // at once: price + 5 less the price leaves 5.
    EXPECT_EQ(Core::Store->GetCurrencyCount(coins), 5);
    ASSERT_TRUE(RunUntil([&] { return congratulation->IsVisible(); }, 3));
    const engine::Ref<engine::SceneObject> offers = engine::Scenes::FindObject("EndScreenOffers");
    ASSERT_TRUE(offers);
    const engine::Ref<engine::SceneObject> icons =
        offers->GetComponent<ShowCurrencyPopupAtEndScreen>()->congratulationsCurrencyPurchaseImagesParent;
    ASSERT_TRUE(icons);
    // The pictures are children named after the car IDs. Exactly the one with the bought car's
    // name may be active, so a picture left on from another car is caught too.
    for (const auto& child : icons->GetTransform().Children())
        EXPECT_EQ(child->Object().ActiveSelf(), child->Object().Name() == car) << child->Object().Name();
    Core::UI->HideWindow("CurrencyCongratulation");

    RunSeconds(0.5f);

    // Hiding the result closes a menu left open, and a car bought after it is not congratulated here.
    CurrencyMenus::OpenCommon(unowned[1]);
    // Only 5 coins are left, so the menu for too few coins comes up, provided the second car costs
    // more than that.
    ASSERT_TRUE(RunUntil([&] { return shortMenu->IsVisible(); }, 3));
    result->HideWithOthers();
    RunSeconds(1);
    EXPECT_FALSE(shortMenu->IsVisible());
    // Raised by hand in place of a purchase made elsewhere. With the result hidden, nothing here
    // may answer it any more.
    CurrencyMenus::SpecificGarageVehicleBought.Raise();
    RunSeconds(0.5f);
    EXPECT_FALSE(congratulation->IsVisible());
}

TEST_F(LevelFlowTest, TheListsShowTheStarsScoresTimesAndCountsOfPlayedLevels) {
    ASSERT_TRUE(RunUntil([] { return bool(engine::Scenes::FindObject("MainMenu")); }, 40));
    const std::string group = "Single_DeathMatch";
    auto& store = Scoring::LevelScoreDataManager::Instance();
    const std::string difficulty = GameplaySettings::Difficulty.Value();
    const std::string vehicle = GameplaySettings::VehicleType.Value();
    store.UnlockLevel(group, difficulty, vehicle, 1);
    const auto records = store.LoadModeScores(group, difficulty, vehicle);
    // Three levels are needed: one with two stars, one in gold, and one that stays unplayed for
    // comparison.
    ASSERT_GE(records.size(), 3u);
    // Two levels played: one passed with two stars, the next with all three.
    records[0]->StarCount = 2;
    // The records are changed before the window opens, as its cards and counters are filled from
    // them.
    records[0]->ScoreBest = 12345;
    records[0]->TimeBest = 83.5f;
    records[1]->LevelState = LevelState::Gold;
    records[1]->StarCount = 3;
    records[1]->ScoreBest = 900;

    Core::UI->ShowWindow("ScenerySelect");
    auto* sceneries = UI().GetWindow<ScenerySelectWindow>();
    ASSERT_TRUE(sceneries);
    ASSERT_TRUE(RunUntil([&] { return sceneries->IsVisible(); }, 5));
    RunSeconds(0.5f);
    engine::Ref<SceneryButton> card;
    for (const auto& button : sceneries->GetComponentsInChildren<SceneryButton>(engine::Inactive::Include))
        if (button->levelGroup == group)
            card = button;
    ASSERT_TRUE(card);
    const auto stars = card->Object().GetComponentInChildren<AnimatedStarDisplay>(engine::Inactive::Include);
    ASSERT_TRUE(stars);
    ASSERT_FALSE(stars->StarLabels().empty());
    // The counter adds up the whole group: 2 + 3 = 5 stars, out of three for each level whether
    // played or not.
    EXPECT_EQ(stars->StarLabels()[0]->StarCount(), 5);
    EXPECT_EQ(stars->StarLabels()[0]->StarMax(), 3 * static_cast<int>(records.size()));

    // Picked from another scenery, as the counters follow the pick.
    GameplaySettings::LevelGroup.SetValue("Single_Race");
    // The group in the settings is set to another one first, so this click really changes it and
    // the counters have to follow.
    card->OnButtonClick();
    auto* levels = UI().GetWindow<ChooseMissionWindow>();
    ASSERT_TRUE(levels && levels->list);
    ASSERT_TRUE(RunUntil([&] { return levels->IsVisible(); }, 5));
    const auto& buttons = levels->list->CurrentButtons();
    ASSERT_GE(buttons.size(), 3u);
    const engine::Ref<LevelButton>& first = buttons[0];
    ASSERT_TRUE(first && first->levelScore && first->levelTime);
    EXPECT_EQ(first->levelScore->Shown(), Velmoran::TextUtils::IntFormater(12345.f));
    EXPECT_EQ(first->levelTime->Shown(), Velmoran::TextUtils::TimeFormater(83.5f));
    // Each star object stands for a whole count, so two stars light only index 1, not indices 0
    // and 1.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first->stars[i]->ActiveSelf(), i == 1) << i;
    // The three-star level stands out in gold; an unplayed one shows neither score nor time.
    EXPECT_TRUE(buttons[1]->backGrounds[2]->Object().ActiveSelf());
    // The backgrounds exclude each other: the gold one at index 2 replaces the one at index 1 and
    // does not lie over it.
    EXPECT_FALSE(buttons[1]->backGrounds[1]->Object().ActiveSelf());
    // The labels are switched off, not filled with a zero, which could be taken for a real result.
    EXPECT_FALSE(buttons[2]->levelScore->Enabled());
    EXPECT_FALSE(buttons[2]->levelTime->Enabled());

    const auto passed = levels->Object().GetComponentInChildren<MissionCountForCurrentGameMode>();
    ASSERT_TRUE(passed && passed->title);
    // Two of the levels are open and have a star, so the counter reads 2 out of the size of the
    // group.
    EXPECT_EQ(passed->title->Shown(), "2/" + std::to_string(records.size()));
}

// No level is played and no record changed beforehand. If a group began fully locked, a player
// would have no way to open anything in it.
TEST_F(LevelFlowTest, TheFirstLevelOfEveryGroupIsOpenOnAFreshStart) {
    ASSERT_TRUE(RunUntil([] { return bool(engine::Scenes::FindObject("MainMenu")); }, 40));
    for (const std::string group : {"Single_DeathMatch", "Single_Race", "Single_Score"}) {
        const auto records = Scoring::LevelScoreDataManager::Instance().LoadModeScores(
            group, GameplaySettings::Difficulty.Value(), GameplaySettings::VehicleType.Value());
        ASSERT_FALSE(records.empty()) << group;
        EXPECT_NE(records[0]->LevelState, LevelState::Locked) << group;
    }
}

TEST_F(LevelFlowTest, TheCompletedSceneryNamesItsPlace) {
    auto* modal = UI().GetWindow<MapCompletedModal>();
    ASSERT_TRUE(modal);
    // The part after the underscore is ignored, so "LakeSide_2" and "LakeSide" lead to the same
    // place.
    EXPECT_EQ(modal->PlaceKey("LakeSide_2"), "inCanada");
    EXPECT_EQ(modal->PlaceKey("LakeSide"), "inCanada");
    EXPECT_EQ(modal->PlaceKey("DrivingLicense"), "ofTheTutorial");
    // The match depends on case. A scenery without a known place gives an empty key and no
    // substitute.
    EXPECT_EQ(modal->PlaceKey("Lakeside_2"), "");
    EXPECT_EQ(modal->PlaceKey("Single_DeathMatch"), "");
}

TEST_F(LevelFlowTest, ThePowerUpSelectionShowsOverTheMatchsMinimap) {
    // These tests skip the level list: they name the level directly and then switch to gameplay,
    // in that order.
    GameplayCommands::UseLevel("Single_DeathMatch/level01");
    Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(
        RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->LoadingProgress() == 100; }, 60));
    // The minimap comes up on its own time, possibly after loading has finished, and its HUD
    // object is needed for the next step.
    ASSERT_TRUE(RunUntil([] { return Minimap::Exists() && Minimap::Instance() && Minimap::Instance()->HUD; }, 10));
    // Something drew the map last, over every window.
    Minimap::Instance()->HUD->GetTransform().SetAsLastSibling();
    LootPowerUpSelect::Open();
    ASSERT_TRUE(RunUntil([] { return LootPowerUpSelect::Instance && LootPowerUpSelect::Instance->IsVisible(); }, 5));
    RunFrames(2);
    const engine::Transform& window = LootPowerUpSelect::Instance->GetTransform();
    const engine::Transform& map = Minimap::Instance()->HUD->GetTransform();
    // Sibling positions can only be compared under the same parent, so this has to hold before the
    // indices mean anything.
    ASSERT_EQ(map.Parent(), window.Parent());
    // Among siblings, the one with the higher index is drawn later and therefore on top.
    EXPECT_LT(map.SiblingIndex(), window.SiblingIndex()) << "drawn before the window, so under it";
}

TEST_F(LevelFlowTest, APowerUpInASlotStaysPickedWhenTheSelectionOpensAgain) {
    GameplayCommands::UseLevel("Single_DeathMatch/level01");
    Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(
        RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->LoadingProgress() == 100; }, 60));
    const auto shown = [] { return LootPowerUpSelect::Instance && LootPowerUpSelect::Instance->IsVisible(); };
    LootPowerUpSelect::Open();
    ASSERT_TRUE(RunUntil(shown, 5));
    // This reference and the one to the button are kept across closing and opening again, so the
    // test also depends on the window being hidden and shown, not built anew.
    LootPowerUpSelect& select = *LootPowerUpSelect::Instance;
    ASSERT_GE(select.slots.size(), 2u);
    ASSERT_FALSE(select.buttons.empty());
    LootPowerUpButton& nitro = *select.buttons[0];
    // Three units in stock: the click puts one into the first slot at once, which leaves 2.
    Core::Store->SetCurrencyCount(nitro.currencyID, 3);
    nitro.OnClick();
    ASSERT_FALSE(select.slots[0]->empty);
    EXPECT_EQ(Core::Store->GetCurrencyCount(nitro.currencyID), 2);

    UI().HideWindow(LootPowerUpSelect::WindowKey);
    ASSERT_TRUE(RunUntil([&] { return select.IsHidden(); }, 5));
    LootPowerUpSelect::Open();
    ASSERT_TRUE(RunUntil(shown, 5));
    // More units arrive from elsewhere: the picked power-up still cannot fill a second slot.
    Core::Store->SetCurrencyCount(nitro.currencyID, 5);
    // Selected and active differ: the button remembers that it is in a slot, and this blocks it
    // even with 5 units in stock.
    EXPECT_TRUE(nitro.selected);
    EXPECT_FALSE(nitro.Active());
    // The click on the blocked button must change neither the second slot nor the stock, or a unit
    // would be lost without any use.
    nitro.OnClick();
    EXPECT_TRUE(select.slots[1]->empty);
    EXPECT_EQ(Core::Store->GetCurrencyCount(nitro.currencyID), 5);

    // Its slot gives the unit back and frees the button.
    select.slots[0]->OnClick();
    EXPECT_TRUE(select.slots[0]->empty);
    // The unit goes back into the stock as it is now, 5 + 1 = 6, and not to the count from before
    // the pick.
    EXPECT_EQ(Core::Store->GetCurrencyCount(nitro.currencyID), 6);
    EXPECT_TRUE(nitro.Active());
}

TEST_F(LevelFlowTest, TheDevelopersFillGivesEveryPowerUpKindACountBelowTen) {
    GameplayCommands::UseLevel("Single_DeathMatch/level01");
    Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(
        RunUntil([&] { return GameManager::Instance() && GameManager::Instance()->LoadingProgress() == 100; }, 60));
    LootPowerUpSelect::Open();
    ASSERT_TRUE(RunUntil([] { return LootPowerUpSelect::Instance && LootPowerUpSelect::Instance->IsVisible(); }, 5));
    const auto& buttons = LootPowerUpSelect::Instance->buttons;
    ASSERT_GE(buttons.size(), 2u);
    // Every count starts at 50, well outside the expected range, so a kind that the fill passed
    // over is noticed.
    for (const auto& button : buttons)
        Core::Store->SetCurrencyCount(button->currencyID, 50);
    // It is called on one button but has to fill the stock of all of them.
    buttons[0]->FillRandom();
    // The buttons keep a copy of their count, compared with the store below, and get one frame to
    // take over the new value.
    RunFrames(1);
    for (const auto& button : buttons) {
        const std::int64_t count = Core::Store->GetCurrencyCount(button->currencyID);
        EXPECT_GE(count, 0) << button->powerUpID;
        EXPECT_LE(count, 9) << button->powerUpID;
        EXPECT_EQ(button->currencyCount, count);
        // A fill may give 0, so a button can rightly be inactive; the limit is one unit.
        EXPECT_EQ(button->Active(), count >= 1);
        // The inert marker beside it names the same power-up.
        const engine::Ref<PowerUpSelect> marker = button->GetComponent<PowerUpSelect>();
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->powerUpID, button->powerUpID);
    }
}

} // namespace
} // namespace holdvane
