/*
 * Plays a battle event from its first points through the claim to the wait for the next one, on a
 * small configuration that the fixture keeps as text. Each test calls Start(), which runs the
 * delayed modules and hands back the handler, then drives its points, claim, timer or league calls
 * and reads the outcome from the store, the stored properties or a label. Properties outlive
 * Restart(), which is how an event comes back, while the handler has to be fetched again. A second
 * fixture turns one flag on and feeds in league changes as the server would.
 */
#include "async/async_types.h"
#include "async/client/multiplayer_state.h"
#include "async/client/player_profile.h"
#include "async/modes/qorvx_config.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/util/smart_property.h"
#include "match/game_rules_manager.h"
#include "match/rules/gameplay_monitor.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "progression/live/battle_event_widgets.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/level_sequences_handler.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/loot_crate.h"
#include "store/store_test.h"
#include "ui/controls/label.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

using engine::TimeSpan;
using Velmoran::Core;

/// Two events of battle points, the second waiting 20 minutes after its claim, and a crate per league.
class BattleLoopHandlerTest : public StoreTest {
protected:
    BattleLoopHandlerTest() {
        nodes = FeatureSet() + R"("store": {"currencies": [{"id": "Coins"}, {"id": "Stars", "initialCount": 100},
                                           {"id": "BattlePoints"}, {"id": "Skulls", "initialCount": 5}]},
            "videoSkipTime": {"entries": [{"key": "Skip", "skipTime": 30, "costPerMinute": 2}]},
            "holdvane_LootSystem": {"configs": [
                {"ID": "Plain", "items": [{"core_InstanceType": "LootCrateItemCurrency", "CurrencyID": "Coins",
                                           "yieldValue": {"valueBase": 10}, "guaranteedDrop": true}]},
                {"ID": "League0", "items": [{"core_InstanceType": "LootCrateItemCurrency", "CurrencyID": "Coins",
                                             "yieldValue": {"valueBase": 100}, "guaranteedDrop": true}]}]},
            "holdvane_BattleLoopSettings": {
                "battleLoopEventSettings": [
                    {"ID": "first", "PointsRequired": 7, "ResetTime": 240, "SkipTimeConfig": "Skip"},
                    {"ID": "second", "BattleType": "Skulls", "PointsRequired": 7, "ResetTime": 20,
                     "SkipTimeConfig": "Skip"}],
                "battleLoopEventOrder": [{"eventID": "first"}, {"eventID": "second"}],
                "LeagueDMWinCrates": [{"LeagueID": 0, "crateID": "Plain"}],
                "LeagueDMEventCrates": [{"LeagueID": 0, "crateID": "League0"}]},
            "localization": {"defaultLanguage": "english", "languages": [
                    {"name": "english", "isSupported": true, "cultureInfoName": "en-US"},
                    {"name": "spanish", "isSupported": true, "cultureInfoName": "es-ES"}],
                "languageTranslationsCollection": {
                    "english": {"battle_event_progress": "Event Progress: {0}/{1}",
                                "battle_event_claim": "Event Completed, Claim Reward",
                                "battle_event_reset": "Reset in: {0}"},
                    "spanish": {"battle_event_progress": "Progreso del evento: {0}/{1}",
                                "battle_event_claim": "Evento completado, cobra tu premio",
                                "battle_event_reset": "Se reinicia en: {0}"}}})";
    }
    // Runs the delayed modules first and then expects the instance to exist. The check is an
    // EXPECT because gtest's ASSERT macros return no value and do not compile in a function that
    // returns a reference.
    BattleLoopHandler& Start() {
        Velmoran::DelayedCoreModule::InitializeNow();
        EXPECT_TRUE(BattleLoopHandler::Instance());
        return *BattleLoopHandler::Instance();
    }
    engine::LogRecorder log; // a new event is logged at error severity, by design
};

TEST_F(BattleLoopHandlerTest, PointsCompleteTheEventOnceAndTheClaimGivesTheLeaguesCrateOnce) {
    BattleLoopHandler& loop = Start();
    ASSERT_TRUE(loop.CurrentEvent);
    EXPECT_EQ(loop.CurrentEvent->settings.ID, "first");
    EXPECT_TRUE(loop.CurrentEvent->IsInProgress());
    // Skulls feeds the second event, not the one just begun, and a new player holds 5 of them, so
    // the 0 shows that clearing is not limited to the current event's currency.
    EXPECT_EQ(Store().GetCurrencyCount("Skulls"), 0) << "every event currency starts at 0";
    EXPECT_FALSE(Core::Data->GetProperty<std::string>("ActiveBattleEvent")->Value().empty());

    std::vector<std::string> heard;
    loop.EventProgress.Add(&listener, [&](const BattleLoopEvent&) { heard.push_back("progress"); });
    loop.EventCompleted.Add(&listener, [&](const BattleLoopEvent&) { heard.push_back("completed"); });
    for (int points : {3, 2, 1})
        BattleLoopHandler::AddBattleCurrency(points);
    EXPECT_EQ(loop.GetEventProgressValue(), 6);
    EXPECT_FALSE(loop.IsCurrentEventCompleted());
    BattleLoopHandler::AddBattleCurrency(3);
    EXPECT_TRUE(loop.IsCurrentEventCompleted());
    EXPECT_EQ(loop.GetEventProgressValue(), 7) << "capped at the points required";
    BattleLoopHandler::AddBattleCurrency();
    // Five additions give five progress notices and a single completion. The completion is heard
    // before the progress notice of the addition that caused it, and the addition after it does
    // not complete the event again.
    EXPECT_EQ(heard,
              (std::vector<std::string>{"progress", "progress", "progress", "completed", "progress", "progress"}));

    const std::int64_t coins = Store().GetCurrencyCount("Coins");
    const auto crate = loop.ClaimEventReward();
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->crateID, "League0");
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), coins) << "the caller awards the crate";
    EXPECT_TRUE(loop.WasCurrentEventRewardClaimed());
    EXPECT_TRUE(loop.IsTimerRunning());
    EXPECT_FALSE(loop.ClaimEventReward()) << "a second claim gives nothing";
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattleLoopHandlerTest, TheStatusLineFollowsTheEventFromItsPointsToTheWaitAfterTheClaim) {
    BattleLoopHandler& loop = Start();
    engine::SceneObject& object = engine::SceneObject::Create("Status");
    // No frame runs before the language changes, so the text must be written as soon as the
    // component is added and again on each point and timer notice.
    auto& label = object.AddComponent<Velmoran::UI::Label>();
    object.AddComponent<UpdateEventText>();
    EXPECT_EQ(label.Shown(), "Event Progress: 0/7");
    BattleLoopHandler::AddBattleCurrency(3);
    EXPECT_EQ(label.Shown(), "Event Progress: 3/7");
    BattleLoopHandler::AddBattleCurrency(4);
    EXPECT_EQ(label.Shown(), "Event Completed, Claim Reward");
    ASSERT_TRUE(loop.ClaimEventReward());
    loop.GetTimer()->UpdateTimer(TimeSpan::FromMinutes(90));
    EXPECT_EQ(label.Shown(), "Reset in: 01:30:00");
    loop.GetTimer()->UpdateTimer(TimeSpan::FromMinutes(-1));
    EXPECT_EQ(label.Shown(), "Reset in: 00:00:00") << "a countdown past its end reads zero";
    // Read from the game's texts, so a player who reads Spanish sees the line in Spanish, at once and as it counts.
    Core::Localization->SetActiveLanguage("spanish");
    RunFrames(1);
    EXPECT_EQ(label.Shown(), "Se reinicia en: 00:00:00");
    loop.GetTimer()->UpdateTimer(TimeSpan::FromMinutes(5));
    EXPECT_EQ(label.Shown(), "Se reinicia en: 00:05:00");
    Core::Localization->SetActiveLanguage("english");
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&object));
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattleLoopHandlerTest, TheWaitCostsByTheMinuteAndAVideoLongerThanItStartsTheNextEvent) {
    BattleLoopHandler& loop = Start();
    BattleLoopHandler::AddBattleCurrency(7);
    ASSERT_TRUE(loop.ClaimEventReward());
    struct Case {
        TimeSpan left;
        std::int32_t cost, calculated;
    };
    // A started minute is paid in full and a whole number of minutes counts one more: 10.5 and 10
    // minutes both make 11, times 2 per minute is 22. No time left is the exception and costs 0
    // instead of one minute's 2.
    for (const Case& c :
         {Case{TimeSpan::FromMinutes(10.5), 22, 22}, Case{TimeSpan::FromMinutes(10), 22, 22}, Case{TimeSpan{}, 0, 0}}) {
        loop.GetTimer()->UpdateTimer(c.left);
        // Starts at a value that no case expects, so a call that leaves its out-parameter
        // untouched fails, even where the cost is 0.
        std::int32_t calculated = -1;
        EXPECT_EQ(loop.GetCurrencySkipCost(calculated), c.cost) << c.left.ToString();
        EXPECT_EQ(calculated, c.calculated);
    }

    // Paying off the wait starts the next event at the routine's next step.
    loop.GetTimer()->UpdateTimer(TimeSpan::FromMinutes(10));
    EXPECT_TRUE(loop.IsSkipForCurrencyPossible());
    loop.SkipTimeForCurrency();
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 78);
    ASSERT_TRUE(RunUntil([&] { return loop.CurrentEvent->settings.ID == "second"; }, 3));
    EXPECT_TRUE(loop.CurrentEvent->IsInProgress());

    // The second event waits 20 minutes; a video skips 30.
    Store().SetCurrencyCount("Skulls", 7);
    // Writing 7 Skulls straight into the store is enough for a claim, so completion follows the
    // currency's balance and does not depend on AddBattleCurrency().
    ASSERT_TRUE(loop.ClaimEventReward());
    loop.SkipTimeForVideo();
    // 20 minutes minus 30 is below zero, which ends the wait, and an order of two events wraps
    // back to the first.
    ASSERT_TRUE(RunUntil([&] { return loop.CurrentEvent->settings.ID == "first"; }, 3));
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattleLoopHandlerTest, AStoredEventComesBackWhereItWasAndAnUnreadableOneStartsAfresh) {
    BattleLoopHandler& loop = Start();
    BattleLoopHandler::AddBattleCurrency(4);
    Restart();
    Velmoran::DelayedCoreModule::InitializeNow();
    BattleLoopHandler& again = *BattleLoopHandler::Instance();
    ASSERT_TRUE(again.CurrentEvent);
    EXPECT_EQ(again.CurrentEvent->settings.ID, "first");
    EXPECT_EQ(again.GetEventProgressValue(), 4);

    Core::Data->GetProperty<std::string>("ActiveBattleEvent")->SetValue("not an event");
    Restart();
    Velmoran::DelayedCoreModule::InitializeNow();
    // The stored text is lost but the place in the event order is not, so the fresh event is the
    // one after "first". The 4 battle points are cleared as well, although this event counts
    // Skulls.
    EXPECT_EQ(BattleLoopHandler::Instance()->CurrentEvent->settings.ID, "second");
    EXPECT_EQ(Store().GetCurrencyCount("BattlePoints"), 0);
    (void)loop;
    log.Take(engine::LogLevel::Error);
}

TEST_F(BattleLoopHandlerTest, ALeagueChangeIsAnnouncedAndScoresCombineWithTheLeague) {
    BattleLoopHandler& loop = Start();
    // From league 0 up to 2 is a promotion and stores true; the later step from 2 down to 1 stores
    // false. An empty value means that there is nothing to announce, and HandleLeaguePromotion()
    // brings it back to that.
    loop.RewardTierUpdate(2);
    EXPECT_EQ(loop.GetCurrentLeague(), 2);
    EXPECT_EQ(Core::Data->GetProperty<std::optional<bool>>("LeaguePromotion")->Value(), std::optional<bool>(true));
    loop.SetLeagueScore(350);
    // A league is worth 1000 and counting starts at one: (2 + 1) * 1000 + 350 = 3350. League 0
    // therefore gives 1350 with the same score at the end.
    EXPECT_EQ(loop.GetLeagueCombinedScore(), 3350);
    loop.HandleLeaguePromotion();
    EXPECT_EQ(Core::Data->GetProperty<std::optional<bool>>("LeaguePromotion")->Value(), std::nullopt);
    loop.RewardTierUpdate(1);
    EXPECT_EQ(Core::Data->GetProperty<std::optional<bool>>("LeaguePromotion")->Value(), std::optional<bool>(false));
    EXPECT_EQ(loop.GetDMLeagueAppropriateCrateForWin(), "") << "no win crate is configured for league 1";
    loop.RewardTierUpdate(0);
    EXPECT_EQ(loop.GetDMLeagueAppropriateCrateForWin(), "Plain");
    EXPECT_EQ(loop.GetLeagueCombinedScore(), 1350);
    log.Take(engine::LogLevel::Error);
}

/// The same, with the server framework switched on.
class ServerLeagueTest : public BattleLoopHandlerTest {
protected:
    // Edits the feature text before SetUp() runs. The search text has to match the entry in
    // FeatureSet() character for character: with no match, find() returns npos and replace()
    // throws std::out_of_range.
    ServerLeagueTest() {
        const std::string off = R"({"ID": "QORVX", "DefaultValue": false)";
        nodes.replace(nodes.find(off), off.size(), R"({"ID": "QORVX", "DefaultValue": true)");
    }
    void SetUp() override {
        QORVX::RegisterAsyncTypes();
        BattleLoopHandlerTest::SetUp();
    }
    // The server's state and the player's profile are static, so a league or an isInitialized set
    // by one test would still be there in the next one of the same process.
    void TearDown() override {
        QORVX::MultiplayerState::Reset();
        QORVX::PlayerProfile::Reset();
        BattleLoopHandlerTest::TearDown();
    }
};

TEST_F(BattleLoopHandlerTest, TheRoomReportEndsTheMatchFoundOnTheServerUnlessADeathmatchHasNoRefereeYet) {
    BattleLoopHandler& loop = Start();
    GameRules::SetGameModeType(GameModeType::Race);
    MultiplayerInitVoxel::SetQORVXGame(true);
    loop.ReportBattleQORVXScore();
    EXPECT_FALSE(MultiplayerInitVoxel::QORVXGame());
    // A deathmatch without a referee has no places to report yet: the room stays the server's match.
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    MultiplayerInitVoxel::SetQORVXGame(true);
    loop.ReportBattleQORVXScore();
    EXPECT_TRUE(MultiplayerInitVoxel::QORVXGame());
    // The flag is static and the deathmatch case leaves it set, so it is cleared by hand for the
    // tests that follow.
    MultiplayerInitVoxel::SetQORVXGame(false);
}

TEST_F(ServerLeagueTest, WithoutACachedTierTheServersLeagueCountsOnceTheFrameworkHasStarted) {
    BattleLoopHandler& loop = Start();
    QORVX::PlayerProfile::SetLeague(3);
    EXPECT_EQ(loop.GetCurrentLeague(), 0); // a cached tier wins
    // -1 in the cached property means that no tier is cached. The lookup then has three steps: the
    // cached tier, the server's 3 once isInitialized is true, and until then -1.
    Core::Data->GetProperty<std::int32_t>(std::string(BattleLoopHandler::LeagueTierCacheKey))->SetValue(-1);
    EXPECT_EQ(loop.GetCurrentLeague(), -1);
    QORVX::MultiplayerState::isInitialized = true;
    EXPECT_EQ(loop.GetCurrentLeague(), 3);
}

TEST_F(ServerLeagueTest, ALeagueChangeFromTheServerIsTakenOnceTheTutorialIsDone) {
    BattleLoopHandler& loop = Start();
    auto tutorialDone = Core::Data->GetProperty<bool>(std::string(LevelSequencesHandler::MenuTutorialCompletedKey),
                                                      false, Core::Data->CloudOrDefaultContainer());
    const auto promotion = Core::Data->GetProperty<std::optional<bool>>("LeaguePromotion");
    tutorialDone->SetValue(false);
    // The first two numbers are the new league and the one before it. While the tutorial is
    // unfinished the change is dropped, not kept for later, so the tier is still 0.
    QORVX::Betting::OnPromotedToLeague({2, 1, 41});
    EXPECT_EQ(loop.GetCurrentLeague(), 0);
    tutorialDone->SetValue(true);
    // The two leagues in the message are compared with each other, not with the stored tier: its 2
    // differs from the current 0, yet equal leagues announce nothing.
    QORVX::Betting::OnPromotedToLeague({2, 2, 41});
    EXPECT_EQ(promotion->Value(), std::nullopt) << "the same league is no change";
    QORVX::Betting::OnPromotedToLeague({2, 1, 41});
    EXPECT_EQ(loop.GetCurrentLeague(), 2);
    EXPECT_EQ(promotion->Value(), std::optional<bool>(true));
    QORVX::Betting::OnPromotedToLeague({1, 2, 42});
    EXPECT_EQ(loop.GetCurrentLeague(), 1);
    EXPECT_EQ(promotion->Value(), std::optional<bool>(false));
}

} // namespace
} // namespace holdvane
