/*
 * Drives the launched game through an offline four-car deathmatch and checks what its end brings:
 * the closing camera move, the result rows, the prizes and keys, the texts, the music and a
 * level's crate reward. The base fixture launches the game, enters the match from the menu and
 * adds three bots. A typical test then calls FinishIn, which stops while the closing move is
 * running, and RunSequence, which waits until the end screen has finished. The order matters:
 * balances are read before FinishIn, because rewards are checked as differences and not as totals.
 * The derived fixture also puts a reward into the game configuration in use, and resets that
 * configuration afterwards.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "combat/bots/ai_manager_handler.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/screen.h"
#include "engine/core/time.h"
#include "engine/input/injected_input.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "hud/start_lights.h"
#include "match/collections_manager.h"
#include "match/game_config.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "match/rules/game_mode_result.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "presentation/audio/audio_service.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/cameras/camera_free_move.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/cameras/obstacles_check.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/loot/crate_opening_sequence.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"
#include "store/video_reward_multiplier.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"
#include "worldmap/endscreens/add_currency_reward_at_end_of_game.h"
#include "worldmap/endscreens/battles_end_screen.h"
#include "worldmap/endscreens/end_game_animation.h"
#include "worldmap/endscreens/end_prize.h"
#include "worldmap/endscreens/player_result_entry.h"

namespace holdvane {
namespace {

using Velmoran::Core;

/// The shipped game, taken from its menu into an offline deathmatch on "level18" with the player and three bots.
class BattleEndTest : public LaunchedGameTest {
protected:
    // The order is fixed: EnterMatch switches state from the menu, so the menu has to be active
    // first, and the Stars are added once the match and its bots stand.
    void SetUp() override {
        LaunchedGameTest::SetUp();
        // A fatal assertion inside a called function leaves only that function. The wrapper makes
        // SetUp stop here as well, instead of waiting for a menu that would not come.
        ASSERT_NO_FATAL_FAILURE(LaunchGameAfterTodaysReward());
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
        EnterMatch();
        ASSERT_EQ(BattleLoopHandler::Instance()->GetCurrentLeague(), 0);
        // The test that buys keys spends 2 + 4 + 8 = 14 of these, which leaves at least 86, so the
        // refusal of its fourth purchase cannot come from a lack of Stars.
        Core::Store->AddCurrency("Stars", 100);
    }
    // Both states drop what they hold before the base fixture takes the game down, so the next
    // test does not start from this one's state.
    void TearDown() override {
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }

    /// Car ids apart from the player's, whatever id the match gave that one.
    static int BotCar(int bot) { return 110 + bot; }

    /// From the menu into the deathmatch, with the three bots in the results.
    void EnterMatch() {
        // The match's own bots stay out: these three are ours, with the scores each test gives them.
        ASSERT_TRUE(AIManagerHandler::Instance());
        AIManagerHandler::Instance()->UseAI = false;
        GameRules::SetGameModeType(GameModeType::DeathMatch);
        GameplayCommands::UseLevel("Single_DeathMatch/level18");
        Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "gameplay"; }, 30));
        // Fetched only once the gameplay state is active, and again at each entry, since a test
        // may go back to the menu and start another match.
        match = GameManager::Instance();
        ASSERT_TRUE(match);
        // An active gameplay state does not mean a loaded level, so loading is awaited separately
        // and with a longer limit. The bots are added only after it.
        ASSERT_TRUE(RunUntil([&] { return match->LoadingProgress() == 100; }, 60));
        AddBots();
        // The cast to a reference throws std::bad_cast if the UI service is of another type. The
        // window itself comes as a pointer and is checked below.
        screen = dynamic_cast<Velmoran::UI::UIService&>(*Core::UI).GetWindow<BattlesEndScreen>();
        ASSERT_TRUE(screen);
    }
    /// The three bots join as the level's spawner would bring them, at the start and after each restart.
    void AddBots() {
        for (int bot = 1; bot <= 3; ++bot) {
            auto& car = engine::SceneObject::Create("Bot").AddComponent<MultiplayerCarControllerVoxel>();
            // A bot has two ids that must not be mixed up: scores are credited by car id (111 to
            // 113), while results are looked up by entity id (101 to 103). Bot 3, for example,
            // collects as 113 and has its result under 103.
            car.myID = BotCar(bot);
            car.entityID = 100 + bot;
            car.AI = true;
        }
        // The entities are awaited, not expected at once: the player and three bots make 4. The
        // lambda after the assertion runs only when it fails, and lists the entity ids that did
        // arrive.
        ASSERT_TRUE(RunUntil([] { return MultiplayerInitVoxel::PlayerEntities.size() == 4; }, 5)) << [] {
            std::string ids;
            for (const auto& entity : MultiplayerInitVoxel::PlayerEntities)
                ids += std::to_string(entity->EntityID) + " ";
            return ids;
        }();
        // The referee counted the player alone when the level had loaded.
        GameplayMonitor::Instance()->StartGameMonitoring();
        // Confirms that the recount took in the bots. Without them there would be no four places
        // for the tests to check.
        ASSERT_EQ(GameplayMonitor::Instance()->GetPlayerResultCount(), 4);
    }
    /// Plays the match to its end with the player at `place` among the four (1 or 4), up to the closing move; the bot
    /// `leaver` (1 to 3), when given, leaves the match before its end.
    void FinishIn(int place, int leaver = 0) {
        // The state is set directly, so a test can finish the match without first waiting for the
        // start lights.
        match->SetState(GameState::Playing);
        // The leaver is marked before the scores come in and still collects his own. Bot 3 leaves
        // with 30 points, the best of the bots, so it is his leaving and not a low score that has
        // to put him last.
        if (leaver > 0) {
            GameModeResult* left = GameplayMonitor::Instance()->GetResult(100 + leaver);
            ASSERT_TRUE(left);
            left->SetLeftEarly(true);
        }
        const float bots[] = {10, 20, 30};
        for (int bot = 1; bot <= 3; ++bot)
            CollectionsManager::Instance()->NewCollect(BotCar(bot), engine::Vector3(0), "DMScore", bots[bot - 1], false,
                                                       true);
        // With 100 points the player leads 30, 20 and 10. For any other `place` he collects
        // nothing and ends behind all three bots, which is why only 1 and 4 are meaningful.
        if (place == 1)
            CollectionsManager::Instance()->NewCollect(MultiplayerInitVoxel::GetLocalCarViewID(), engine::Vector3(0),
                                                       "DMScore", 100, false, true);
        // Time running out is what ends the match. The wait stops as soon as the closing move has
        // begun, so the caller can still watch it, tap it away or restart during it.
        GameplayMonitor::Instance()->CallTimeUp();
        ASSERT_TRUE(RunUntil([&] { return match->State() == GameState::EndGameAnimation; }, 2));
    }
    /// Through the closing move and the whole result sequence.
    void RunSequence() {
        ASSERT_TRUE(RunUntil([&] { return screen->AnimationFinished(); }, 20));
    }
    // Waits until the level is loaded and no load is under way. The bots are not brought back
    // here: the caller has to call AddBots before the next FinishIn.
    void Restart() {
        match->RestartLevel();
        ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded() && !match->IsLoadingLevel(); }, 30));
    }
    std::int64_t Balance(const std::string& currency) const { return Core::Store->GetCurrencyCount(currency); }
    // A missing opening sequence counts as an empty queue, so the number can be read before any
    // crate has been won and compared later.
    std::size_t CratesQueued() const {
        const auto& sequence = LootHandler::Instance->OpeningSequence();
        return sequence ? sequence->CratesInQueue.size() : 0;
    }
    // The screen's list can hold empty or hidden entries. Only the visible ones are returned, in
    // the screen's order, so index 0 is the top row.
    std::vector<engine::Ref<PlayerResultEntry>> ShownRows() const {
        std::vector<engine::Ref<PlayerResultEntry>> shown;
        for (const auto& row : screen->Rows())
            if (row && row->Object().ActiveInHierarchy())
                shown.push_back(row);
        return shown;
    }
    // A missing or hidden label gives an empty string, so a comparison with a real text also
    // proves that the label is on view.
    static std::string Shown(const engine::Ref<Velmoran::UI::Label>& label) {
        return label && label->Object().ActiveInHierarchy() ? label->Shown() : "";
    }
    // A screen still on its way in counts too, so one that has merely begun to appear is noticed.
    // A screen that is both showing and visible still counts once.
    int VisibleEndScreens() const {
        int visible = 0;
        for (EndScreen* each : dynamic_cast<Velmoran::UI::UIService&>(*Core::UI).GetWindows<EndScreen>())
            visible += each->IsVisible() || each->IsShowing();
        return visible;
    }

    engine::Ref<GameManager> match;
    // Not owned by the fixture. EnterMatch looks it up anew for each match.
    BattlesEndScreen* screen = nullptr;
};

TEST_F(BattleEndTest, TheClosingMoveSlowsTimeTurnsTheCameraThenOneEndScreenShowsAtFullSpeed) {
    const engine::Ref<EndGameAnimation> animation = match->EndGameAnimation();
    ASSERT_TRUE(animation);
    // The move can have a camera of its own or fall back on the one from the settings; either will
    // do here.
    ASSERT_TRUE(animation->carCamera || CameraSettingsManager::Instance().CarCamera());
    const engine::Ref<CarCameras> camera = CameraSettingsManager::Instance().CarCamera();
    ASSERT_TRUE(camera);
    // The chase camera holds its distance within its own limits, and nearer where the arena stands in the way;
    // here they leave room for the whole move.
    camera->distanceMax = 1000;
    for (const auto& check : engine::Scenes::FindComponents<ObstaclesCheck>())
        check->SetEnabled(false);
    FinishIn(1);
    // FinishIn returns when the move has already begun, so these starting values can lie slightly
    // after its true start. The tolerances below leave room for that. Unscaled time is used
    // because the move itself slows the scaled clock.
    const float distance = camera->distance, yaw = camera->yawAngle;
    const float start = engine::Time::UnscaledNow();
    float scaleAtHalf = -1, scaleAtEnd = -1;
    // The limit of 4 seconds keeps the loop from running forever if the state never changes; the
    // length check below then fails.
    while (match->State() == GameState::EndGameAnimation && engine::Time::UnscaledNow() - start < 4) {
        RunFrames(1);
        const float t = engine::Time::UnscaledNow() - start;
        // Takes the first sample at or after half of the 0.45 s slowdown; -1 marks it as not yet
        // taken. Expected there is 1 - 0.8 * 0.5 = 0.6.
        if (scaleAtHalf < 0 && t >= 0.225f)
            scaleAtHalf = engine::Time::Scale();
        // Overwritten in every frame of this window, so the last value stays. The window begins
        // after the slowdown is complete and closes shortly before the move ends at 2.25 s, when
        // the scale goes back to 1.
        if (t >= 0.5f && t < 2.2f)
            scaleAtEnd = engine::Time::Scale();
        // The state is asked again because the frame just run may have ended the move, and from
        // then on an end screen is allowed.
        if (match->State() == GameState::EndGameAnimation) {
            EXPECT_EQ(VisibleEndScreens(), 0) << "no end screen during the move, at " << t;
        }
    }
    const float length = engine::Time::UnscaledNow() - start;
    EXPECT_NEAR(length, 2.25f, 0.05f);
    EXPECT_NEAR(scaleAtHalf, 0.6f, 0.03f) << "linear from 1 to 0.2 over 0.45 s";
    EXPECT_FLOAT_EQ(scaleAtEnd, 0.2f);
    // Over 2.25 s this is an average of 6 units of distance per second, and the 33.75 of yaw below
    // an average of 15 per second. A tolerance of 0.15 thus allows for about 0.025 s of timing
    // difference.
    EXPECT_NEAR(camera->distance - distance, 13.5f, 0.15f);
    EXPECT_NEAR(camera->yawAngle - yaw, 33.75f, 0.3f);
    EXPECT_EQ(match->State(), GameState::EndGameScreen);
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    ASSERT_TRUE(RunUntil([&] { return screen->IsVisible(); }, 2));
    EXPECT_EQ(VisibleEndScreens(), 1);
    EXPECT_TRUE(screen->ScreenActive());
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattleEndTest, ATapEndsTheClosingMoveAtOnce) {
    const engine::Ref<EndGameAnimation> animation = match->EndGameAnimation();
    std::vector<std::string> heard;
    engine::Tracked listener;
    animation->AnimationCanceled.Add(&listener, [&] { heard.push_back("canceled"); });
    animation->AnimationFinished.Add(&listener, [&] { heard.push_back("finished"); });
    FinishIn(1);
    RunSeconds(0.5f);
    ASSERT_TRUE(animation->IsPlaying());
    engine::InjectedInput::Click(engine::Screen::Size() * 0.5f);
    // After half a second the move would still have about 1.75 s to go, so an end within 0.2 s can
    // only come from the tap.
    ASSERT_TRUE(RunUntil([&] { return !animation->IsPlaying(); }, 0.2f)) << "the tap ends it";
    // A tap raises both events, in this order, and the match goes on to its end screen. A restart
    // raises only the first of them.
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled", "finished"}));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    EXPECT_EQ(match->State(), GameState::EndGameScreen);
    ASSERT_TRUE(RunUntil([&] { return screen->IsVisible(); }, 2));
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattleEndTest, ARestartDuringTheMoveOnlyCancelsItAndShowsNoEndScreen) {
    const engine::Ref<EndGameAnimation> animation = match->EndGameAnimation();
    std::vector<std::string> heard;
    engine::Tracked listener;
    animation->AnimationCanceled.Add(&listener, [&] { heard.push_back("canceled"); });
    animation->AnimationFinished.Add(&listener, [&] { heard.push_back("finished"); });
    FinishIn(1);
    RunSeconds(0.3f);
    // Proves that the slowdown is under way, at about 1 - 0.8 * 0.3 / 0.45 = 0.47. Otherwise the
    // later check for full speed would show nothing.
    ASSERT_LT(engine::Time::Scale(), 1);
    match->RestartLevel();
    // Checked without running a frame: the cancelling and the return to full speed happen within
    // the RestartLevel call itself.
    EXPECT_EQ(heard, (std::vector<std::string>{"canceled"}));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    const auto freeMove = CameraFreeMove::Instance();
    ASSERT_TRUE(freeMove);
    EXPECT_TRUE(freeMove->disabled) << "until the level has loaded";
    ASSERT_TRUE(RunUntil([&] { return match->IsLevelLoaded(); }, 30));
    EXPECT_FALSE(freeMove->disabled);
    // Longer than the whole move of 2.25 s, so an end screen left over from the cancelled one
    // would have appeared by now.
    RunSeconds(3);
    EXPECT_EQ(VisibleEndScreens(), 0);
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattleEndTest, TheWinnerOfFourGetsKeysCoinsPointsAndACrateAndTheLastKeyBringsTheWayBack) {
    const std::int64_t coins = Balance("Coins");
    const std::int64_t points = BattleLoopHandler::Instance()->GetEventProgressValue();
    const std::size_t crates = CratesQueued();
    FinishIn(1);
    RunSequence();

    EXPECT_EQ(screen->LocalPlayerPosition(), 1);
    EXPECT_EQ(screen->Keys(), 3);
    EXPECT_EQ(Balance("Coins") - coins, 200);
    EXPECT_EQ(BattleLoopHandler::Instance()->GetEventProgressValue() - points, 3);
    EXPECT_EQ(CratesQueued(), crates + 1);
    const auto rows = ShownRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Shown(rows[0]->placement), "1");
    EXPECT_EQ(Shown(rows[0]->playerName), "You");
    EXPECT_EQ(Shown(rows[0]->keysLabel), "3");
    EXPECT_EQ(Shown(rows[0]->coinsLabel), "200");
    EXPECT_TRUE(rows[0]->chest->ActiveInHierarchy());
    EXPECT_EQ(Shown(rows[3]->placement), "4");
    EXPECT_EQ(Shown(rows[3]->keysLabel), "1");
    EXPECT_EQ(Shown(rows[3]->coinsLabel), "50");
    EXPECT_FALSE(rows[3]->chest->ActiveInHierarchy());

    // Each padlock takes one key and grants once; the menu button comes with the last key.
    const auto& prizes = screen->Prizes();
    ASSERT_EQ(prizes.size(), 6u);
    // The third prize is awaited because the loop opens the first three, and a prize stays locked
    // until it has appeared.
    ASSERT_TRUE(RunUntil([&] { return !prizes[2]->IsLocked(); }, 3)) << "the prizes have appeared";
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(screen->MenuButtonsActive()) << "with " << screen->Keys() << " keys";
        prizes[static_cast<std::size_t>(i)]->OpenPadlock();
        // The second call comes in the same frame, before the prize has been granted, and must not
        // take another key: after the first padlock 2 keys remain, not 1.
        prizes[static_cast<std::size_t>(i)]->OpenPadlock();
        EXPECT_EQ(screen->Keys(), 2 - i);
        // The key is taken at once but the grant comes later, so it is awaited before the next
        // padlock is tried.
        ASSERT_TRUE(RunUntil([&] { return screen->PrizesGrantedCount() == i + 1; }, 2));
    }
    // Gives a second grant from the doubled calls time to show up; the count would then go past 3.
    RunSeconds(1);
    EXPECT_EQ(screen->PrizesGrantedCount(), 3) << "each grants once";
    EXPECT_TRUE(screen->MenuButtonsActive());
    prizes[3]->OpenPadlock();
    EXPECT_EQ(screen->Keys(), 0) << "no key, no opening";

    ASSERT_TRUE(engine::CanvasDriver::ClickWithPointer("BattlesEndScreen/Back"));
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30));
    EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(BattleEndTest, APlayerWhoLeftIsListedWithoutThePrizesOfHisPlace) {
    // The best of the bots leaves: he is listed last, and none of the last place's key and coins go to him.
    FinishIn(1, 3);
    RunSequence();
    const auto rows = ShownRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Shown(rows[0]->coinsLabel), "200");
    // With bot 3 moved to the end, the order is the player with 100, bot 2 with 20, bot 1 with 10,
    // then the leaver. This row is therefore bot 1, moved up to the third place's 2 keys and 100
    // coins.
    EXPECT_EQ(Shown(rows[2]->coinsLabel), "100");
    EXPECT_EQ(Shown(rows[2]->keysLabel), "2");
    ASSERT_TRUE(rows[3]->Result() && rows[3]->Result()->LeftEarly());
    EXPECT_FALSE(rows[3]->coins->ActiveInHierarchy());
    EXPECT_FALSE(rows[3]->keys->ActiveInHierarchy());
    EXPECT_FALSE(rows[3]->chest->ActiveInHierarchy());
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(BattleEndTest, HidingTheScreenHoldsThePrizeRevealAndShowingItGoesOn) {
    const std::int64_t coins = Balance("Coins");
    FinishIn(1);
    const auto& prizes = screen->Prizes();
    ASSERT_EQ(prizes.size(), 6u);
    // Counts by visibility in the hierarchy, so hiding the screen brings the count to 0 without
    // any change to the prizes themselves.
    const auto shown = [&] {
        return std::ranges::count_if(prizes, [](const auto& prize) { return prize->Object().ActiveInHierarchy(); });
    };
    // Stops in the middle of the reveal, with 2 of 6 prizes out, so that hiding really interrupts
    // a running sequence.
    ASSERT_TRUE(RunUntil([&] { return shown() == 2; }, 10));
    screen->Hide();
    RunSeconds(1);
    EXPECT_EQ(shown(), 0) << "hidden with the screen";
    EXPECT_FALSE(screen->AnimationFinished());
    screen->Show();
    ASSERT_TRUE(RunUntil([&] { return shown() == 6; }, 3)) << "the reveal goes on";
    ASSERT_TRUE(RunUntil([&] { return screen->AnimationFinished(); }, 5));
    EXPECT_EQ(Balance("Coins") - coins, 200) << "where it stood: the sequence granted once";
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(BattleEndTest, TheLastPlaceGetsOneKeyAndKeysCostTwiceAsMuchEachTime) {
    const std::int64_t coins = Balance("Coins");
    const std::size_t crates = CratesQueued();
    FinishIn(4);
    RunSequence();
    EXPECT_EQ(screen->LocalPlayerPosition(), 4);
    EXPECT_EQ(screen->Keys(), 1);
    EXPECT_EQ(Balance("Coins") - coins, 50);
    EXPECT_EQ(CratesQueued(), crates);

    std::vector<std::int64_t> costs;
    for (int i = 0; i < 4; ++i) {
        const std::int64_t stars = Balance("Stars");
        const int keys = screen->Keys();
        screen->BuyKeys();
        costs.push_back(stars - Balance("Stars"));
        // A refused purchase is recorded as a cost of 0 and must then add no keys, while a paid
        // one adds 3. This catches both keys for nothing and Stars spent in vain.
        EXPECT_EQ(screen->Keys() - keys, costs.back() ? 3 : 0);
    }
    // The fourth would take keys and opened prizes past nine.
    EXPECT_EQ(costs, (std::vector<std::int64_t>{2, 4, 8, 0}));
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(BattleEndTest, APlayerWhoReadsSpanishReadsTheirOwnRowAndTheSceneryInSpanish) {
    // Set before the match ends, so that the rows and the header are filled in with Spanish
    // already active.
    Velmoran::Core::Localization->SetActiveLanguage("spanish");
    FinishIn(4);
    RunSequence();
    const auto rows = ShownRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(Shown(rows[3]->placement), "4");
    EXPECT_EQ(Shown(rows[3]->playerName), "Tú");
    EXPECT_EQ(Shown(screen->sceneName), "Anochecer") << "the scenery's name, in the header";
    EXPECT_EQ(EndScreen::SceneryName("Toybox"), "Caja de juguetes");
    EXPECT_EQ(EndScreen::SceneryName("Moon"), "Moon") << "a scenery without a text of its own keeps its id";
    // English is put back because other tests here compare with English texts such as "You".
    Velmoran::Core::Localization->SetActiveLanguage("english");
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(BattleEndTest, TheSecondPrizeVersionPaysTwiceTheCoinsWithoutKeysAtEveryRestart) {
    // Chooses the second prize version for this screen, and has to be set before the match ends
    // and the rewards are paid.
    screen->ForcedV1 = false;
    ASSERT_TRUE(screen->PrizesV2());
    for (int round = 0; round < 3; ++round) {
        // The first round uses the match from SetUp; the later ones go through a restart, which
        // removes the bots along with the old level.
        if (round > 0) {
            Restart();
            AddBots();
            EXPECT_EQ(screen->coinsRewardLabel->Shown(), "0") << "a restart clears the rewards";
            EXPECT_TRUE(ShownRows().empty()) << "and hides the rows";
        }
        // Read anew in each round, so a reward paid twice or carried over from an earlier round
        // shows as a difference other than 400, which is twice the 200 of the first version.
        const std::int64_t coins = Balance("Coins");
        FinishIn(1);
        RunSequence();
        EXPECT_EQ(Balance("Coins") - coins, 400) << "round " << round;
        EXPECT_EQ(screen->Keys(), 0);
        EXPECT_FALSE(screen->keysReward->ActiveInHierarchy());
    }
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(BattleEndTest, TheCongratulationIsPerfectForAllButTheLastAndNeverTheLastOfALongerList) {
    screen->highScoreTexts = {"high1", "high2"};
    screen->lowScoreTexts = {"low1", "low2", "low3"};
    // Repeated because one draw could miss a wrong text by luck. If "low3" came up one time in
    // three, 20 draws would miss it with a chance of only about 0.03 percent.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(screen->SetCongratsText(1), "endscreen_perfect");
        // With the last text left out, a list of two leaves just "high1", so an exact match is
        // possible. The list of three still leaves two candidates, so only the excluded one is
        // ruled out.
        EXPECT_EQ(screen->SetCongratsText(0.6f), "high1");
        EXPECT_NE(screen->SetCongratsText(0), "low3");
    }
}

TEST_F(BattleEndTest, EachMatchStartsTheNextOfThreeTunesAtGreenAndFadesItAtTheEnd) {
    auto& audio = dynamic_cast<Velmoran::Audio::AudioService&>(*Core::Audio);
    const auto playing = [&](const std::string& key) {
        for (const auto& source : audio.Sources(Velmoran::Audio::SoundType::Music))
            if (source && source->Key() == key && source->IsPlaying())
                return true;
        return false;
    };
    // What the scenes hold each time the menu is back: never more than after the first match.
    std::vector<std::size_t> objectsInMenu;
    // The fourth round expects the first tune again, which shows that the choice wraps around
    // after three.
    for (const std::string tune : {"GameMusic0", "GameMusic1", "GameMusic2", "GameMusic0"}) {
        // SetUp has already entered the first match; the later rounds begin in the menu and have
        // to enter one themselves.
        if (ActiveKey() != "gameplay")
            EnterMatch();
        EXPECT_FALSE(playing(tune)) << "not before the green light";
        ASSERT_TRUE(RunUntil([&] { return StartLights::onGreenLights; }, 10));
        ASSERT_TRUE(RunUntil([&] { return playing(tune); }, 0.5f)) << tune;
        FinishIn(1);
        // Two points around the 1.25 s fade: at about 0.6 s the tune must still be heard, at about
        // 1.6 s it must be gone.
        RunSeconds(0.6f);
        EXPECT_TRUE(playing(tune)) << "still fading";
        RunSeconds(1.0f);
        EXPECT_FALSE(playing(tune)) << "faded out after 1.25 s";
        Core::GetService<Velmoran::States::StateService>()->SwitchState("menu");
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30));
        EXPECT_FLOAT_EQ(engine::Time::Scale(), 1);
        RunSeconds(1);
        // Inactive components are included, so hidden leftovers count as well. The number after
        // the first match is the baseline, which keeps objects created once and then kept from
        // looking like growth.
        objectsInMenu.push_back(engine::Scenes::FindComponents<engine::Component>(engine::Inactive::Include).size());
    }
    ASSERT_EQ(objectsInMenu.size(), 4u);
    for (std::size_t round = 1; round < objectsInMenu.size(); ++round)
        EXPECT_LE(objectsInMenu[round], objectsInMenu[0]) << "round " << round;
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

/// The same deathmatch, with a crate reward on its level as the game configuration can give one. The configuration
/// is read anew by several owners, so the reward is put on the copy in use and the match start heard again.
class RewardLevelTest : public BattleEndTest {
protected:
    void SetUp() override {
        BattleEndTest::SetUp();
        // Set, like the reward below, before the match start is raised again, so the listeners
        // find both in place.
        Core::Data->GetProperty<std::int32_t>("lessonsCompleted", 0)->SetValue(4);
        GameConfig& config = GameConfigDataManager::Instance().Config();
        const auto group = config.ModeConfigs.find("Single_DeathMatch");
        ASSERT_NE(group, config.ModeConfigs.end());
        const auto level = group->second->LevelsConfig.find("level18");
        // A level with an entry of its own keeps its own parameters; otherwise those of the whole
        // group apply. The reference makes the write below land in the configuration itself and
        // not in a copy.
        auto& parameters = level != group->second->LevelsConfig.end() ? level->second->CustomParameters
                                                                      : group->second->CustomParameters;
        parameters["reward"] = "100";
        match->GameStarted.Raise();
    }
    // The configuration is reset first, so the added reward does not reach tests that run later in
    // the same process.
    void TearDown() override {
        GameConfigDataManager::Reset();
        BattleEndTest::TearDown();
    }
};

TEST_F(RewardLevelTest, AWinPaysItsCrateCurrencyOnceAndTheVideoDoublesIt) {
    const auto reward = AddCurrencyRewardAtEndOfGame::Instance();
    ASSERT_TRUE(reward);
    const std::int64_t before = Balance("LootCrate");
    FinishIn(1);
    EXPECT_EQ(reward->LevelReward(), 100);
    EXPECT_EQ(Balance("LootCrate"), before) << "the place is not known before the closing move ends";
    RunSequence();
    EXPECT_EQ(reward->RewardValue(), 3);
    EXPECT_EQ(Balance("LootCrate") - before, 3);
    ASSERT_TRUE(reward->doubleRewardButton);
    EXPECT_TRUE(reward->doubleRewardButton->ActiveSelf());

    const int keys = screen->Keys();
    reward->WatchVideoForDoubleReward();
    reward->WatchVideoForDoubleReward();
    ASSERT_TRUE(RunUntil([&] { return Balance("LootCrate") - before == 6; }, 3));
    // The wait above ends as soon as the balance has risen by 3 + 3 = 6. This extra time would let
    // a second payment show as 9.
    RunSeconds(0.5f);
    EXPECT_EQ(Balance("LootCrate") - before, 6) << "one video for two taps in a frame";
    EXPECT_EQ(screen->Keys(), keys + 1) << "the screen heard the video";
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

TEST_F(RewardLevelTest, TheLastPlacePaysNothingAndOffersNoVideo) {
    const std::int64_t before = Balance("LootCrate");
    FinishIn(4);
    RunSequence();
    const auto reward = AddCurrencyRewardAtEndOfGame::Instance();
    // The level still carries its reward of 100, so it is the place alone that brings the payment
    // to 0 and keeps the video button off.
    EXPECT_EQ(reward->RewardValue(), 0);
    EXPECT_EQ(Balance("LootCrate"), before);
    EXPECT_FALSE(reward->doubleRewardButton->ActiveSelf());
    log.Take(engine::LogLevel::Error);
    log.Take(engine::LogLevel::Warning);
}

} // namespace
} // namespace holdvane
