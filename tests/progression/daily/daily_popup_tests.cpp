/*
 * Drives the daily challenge's popups in the launched game. Rewards given to the loop handler open
 * the world popup and then the country popup, and closing a popup pays its prizes into the store.
 * Further tests hold the shipped levels against the server's settings and check the reminder set
 * when the game is paused. ReachMenu has to come first in a test, since it fills the pointers that
 * the rest uses.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/persistence/sprite_handler.h"
#include "app/states/menu_state.h"
#include "async-server/async_server.h"
#include "async/client/data_records.h"
#include "async/client/multiplayer_state.h"
#include "engine/canvas/image.h"
#include "engine/engine.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/localization/localization_service.h"
#include "match/level_data_manager.h"
#include "platform/local_notifications.h"
#include "progression/daily/daily_challenge_config.h"
#include "progression/daily/daily_challenge_loop_handler.h"
#include "progression/daily/daily_challenge_popup.h"
#include "store/store_service_interface.h"
#include "ui/service/ui_service.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

/// The game at its menu, on the shipped daily challenge: world tiers down to places 1, 10 and 100, country tiers
/// down to places 1, 5 and 25.
class DailyChallengePopupTest : public LaunchedGameTest {
protected:
    void ReachMenu() {
        LaunchGameAfterTodaysReward();
        // The windows are looked up only once the menu is both active and loaded. The pointers
        // taken below are borrowed from the UI service and are not owned by the test.
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu" && MenuState::MenuLoaded(); }, 20));
        loop = DailyChallengeLoopHandler::Instance();
        ASSERT_TRUE(loop);
        Velmoran::UI::UIService* ui = Velmoran::UI::UIService::Current();
        world = ui->GetWindow<DailyChallengePopup>(DailyChallengeLoopHandler::WorldPopup);
        country = ui->GetWindow<DailyChallengePopup>(DailyChallengeLoopHandler::CountryPopup);
        ASSERT_TRUE(world);
        ASSERT_TRUE(country);
    }
    // The scope goes into the id too, so a world and a country reward of the same day have
    // different ids.
    static QORVX::Reward Placement(const std::string& scope, int rank) {
        QORVX::RewardInfo info;
        info.rank = rank;
        info.scope = scope;
        info.category = "DailyChallenges/daily01";
        return QORVX::Reward("daily_1_" + scope, {}, info);
    }
    // These are the player's balances, unlike the popup's own Coins() and Gems(), which are the
    // prizes on show. The gems of a popup are paid out as Stars.
    static std::int64_t Coins() { return Velmoran::Core::Store->GetCurrencyCount("Coins"); }
    static std::int64_t Stars() { return Velmoran::Core::Store->GetCurrencyCount("Stars"); }

    DailyChallengeLoopHandler* loop = nullptr;
    DailyChallengePopup* world = nullptr;
    DailyChallengePopup* country = nullptr;
};

// Rank 7 passes the world's 1 and reaches 10, and rank 4 passes the country's 1 and reaches 5, so
// both are tier 1 of different tables. The country's reward is handed over first to show that the
// order of the list does not decide which popup opens first.
TEST_F(DailyChallengePopupTest, PlacementsShowTheirPopupsWorldFirstAndEachShowingPaysOnce) {
    ReachMenu();
    loop->OnRewardsReceived(std::vector<QORVX::Reward>{Placement("country", 4), Placement("global", 7)});
    ASSERT_TRUE(RunUntil([&] { return world->IsVisible(); }, 3));
    EXPECT_FALSE(country->IsVisible()) << "the country's popup waits for the world's";
    // An announcement is cleared when its popup opens, while the one still waiting stays stored
    // until its turn.
    EXPECT_FALSE(loop->AnnouncedWorldReward());
    EXPECT_TRUE(loop->AnnouncedCountryReward());
    EXPECT_EQ(world->CrateID(), "Crate_T4");
    EXPECT_EQ(world->Coins(), 300);
    EXPECT_EQ(world->Gems(), 10);

    // A second press while the popup closes gives nothing more.
    const std::int64_t coins = Coins(), stars = Stars();
    // Three calls in all, two while the popup is open or closing and one after it is hidden, and
    // the balance rises by one prize of 300 coins and 10 stars.
    world->HidePopup();
    world->HidePopup();
    ASSERT_TRUE(RunUntil([&] { return !world->IsVisible(); }, 3));
    world->HidePopup();
    EXPECT_EQ(Coins(), coins + 300);
    EXPECT_EQ(Stars(), stars + 10);
    ASSERT_TRUE(RunUntil([&] { return country->IsVisible(); }, 3));
    EXPECT_FALSE(loop->AnnouncedCountryReward());
    EXPECT_TRUE(country->countryIcon->ActiveSelf());
    EXPECT_FALSE(country->worldIcon->ActiveSelf());
    EXPECT_EQ(country->CrateID(), "Crate_T3");
    EXPECT_EQ(country->Coins(), 200);
    EXPECT_EQ(country->Gems(), 0);
    country->HidePopup();
    ASSERT_TRUE(RunUntil([&] { return !country->IsVisible(); }, 3));
    // Both popups together: 300 from the world and 200 from the country.
    EXPECT_EQ(Coins(), coins + 500);

    // The next showing pays again, its own tier's prizes.
    world->Show(true, 2, 64);
    ASSERT_TRUE(RunUntil([&] { return world->IsVisible(); }, 3));
    world->HidePopup();
    ASSERT_TRUE(RunUntil([&] { return !world->IsVisible(); }, 3));
    // Tier 2 adds its own 150 to the 500 paid so far, so the guard against paying twice is lifted
    // by a new showing.
    EXPECT_EQ(Coins(), coins + 650);

    // A tier past the pictures shows the first one; past the table it has nothing to give.
    engine::LogRecorder log;
    world->Show(true, 6, 300);
    ASSERT_TRUE(world->pistone);
    // Only the picture falls back to index 0. The prizes do not, so the crate is empty and the
    // balance below stays at 650.
    EXPECT_EQ(world->pistone->Sprite(), SpriteHandler::GetSpriteFromDefaultAtlas(world->pistones.at(0)));
    EXPECT_TRUE(log.Contains("LeagueID out of range set to 0 was: 6"));
    EXPECT_TRUE(log.Contains("tier was higher than rewards count, index: 6"));
    EXPECT_EQ(world->CrateID(), "");
    world->HidePopup();
    ASSERT_TRUE(RunUntil([&] { return !world->IsVisible(); }, 3));
    EXPECT_EQ(Coins(), coins + 650);
}

TEST_F(DailyChallengePopupTest, APopupWithAShowEffectPaysAsItClosesAndHidesOnceTheEffectHasPlayedBackwards) {
    ReachMenu();
    // The effect is created under the popup for this test and taken off it again at the end, so
    // that the popup keeps no reference to it.
    engine::SceneObject& holder =
        engine::SceneObject::Create("ShowEffect", engine::Ref<engine::Transform>(&world->GetTransform()));
    auto& effect = holder.AddComponent<Velmoran::Effects::Effect>();
    effect.durationTime = effect.reverseDurationTime = 0.2f;
    world->showEffect = engine::Ref<Velmoran::Effects::Effect>(&effect);
    world->Show(true, 1, 7);
    EXPECT_TRUE(effect.IsPlaying());
    // The opening has to finish first, so that the Reverse state seen below comes from closing.
    ASSERT_TRUE(RunUntil([&] { return world->IsVisible() && !effect.IsPlaying(); }, 3));

    const std::int64_t stars = Stars();
    world->HidePopup();
    // No frame runs between HidePopup and this check, so the payment is made inside the call and
    // does not depend on the effect finishing.
    EXPECT_GT(Stars(), stars) << "the prizes come as the popup starts to close";
    EXPECT_EQ(effect.State(), Velmoran::Effects::EffectState::Reverse);
    EXPECT_TRUE(world->IsVisible()) << "the popup stays while its effect plays backwards";
    ASSERT_TRUE(RunUntil([&] { return !world->IsVisible(); }, 3));
    world->showEffect = {};
}

// Each configured level must also exist in the level list of its group, or the server could name a
// day that cannot be played.
TEST_F(DailyChallengePopupTest, TheServerNamesTheShippedDailyLevelsWhichPlayAsDailyChallenges) {
    ReachMenu();
    const auto config = DailyChallengeLoopHandler::Config();
    ASSERT_TRUE(config);
    std::vector<std::string> levels;
    for (const auto& settings : config->levelsList) {
        levels.push_back(settings->ID());
        EXPECT_NE(settings->level.LevelGroup.find("Daily"), std::string::npos) << settings->ID();
        const auto& names = LevelDataManager::Instance().GetLevelList(settings->level.LevelGroup);
        EXPECT_NE(std::ranges::find(names, settings->level.LevelName), names.end()) << settings->ID();
    }
    EXPECT_FALSE(levels.empty());
    // Comparing the vectors compares their order too, so a level added to or moved in the game's
    // configuration needs the same change in the server's settings.
    EXPECT_EQ(asyncserver::ServerSettings::Load(HOLDVANE_SERVER_SETTINGS).dailyLevels, levels);
    for (const auto id : {DailyChallengeLoopConfigNode::WorldRewardsID, DailyChallengeLoopConfigNode::CountryRewardsID})
        EXPECT_TRUE(config->FindRewards(id)) << id;
}

TEST_F(DailyChallengePopupTest, GoingToTheBackgroundRemindsOfTheDailyChallengeSixHoursAfterTheLeagueWeek) {
    ReachMenu();
    auto& notifications = engine::Engine::System<platform::DesktopNotifications>();
    const std::string text = Velmoran::Core::Localization->GetString("notificationLocal_Daily");
    // Sets the state, pauses the game for a frame and collects how many hours ahead each pending
    // daily reminder lies. Reminders are picked out by their localized text, since others may be
    // pending as well.
    const auto Reminders = [&](bool active) {
        QORVX::MultiplayerState::isInitialized = active;
        QORVX::MultiplayerState::dayMode = "DailyChallenges/daily01";
        QORVX::MultiplayerState::SetRemainingLeagueTime(3600);
        engine::Engine::SetPaused(true);
        RunFrames(1);
        std::vector<double> hours;
        for (const auto& entry : notifications.Pending())
            if (entry.notification.text == text)
                hours.push_back((entry.notification.fireTime - engine::DateTime::Now()).TotalHours());
        engine::Engine::SetPaused(false);
        RunFrames(1);
        return hours;
    };
    EXPECT_TRUE(Reminders(false).empty()) << "no reminder without a daily challenge";
    const std::vector<double> hours = Reminders(true);
    ASSERT_EQ(hours.size(), 1u);
    // The league week has 3600 s left, which is 1 hour, and 6 more make 7. The tolerance of 0.01
    // hours allows 36 s for the time the test itself takes.
    EXPECT_NEAR(hours[0], 7, 0.01);
    // This fixture has no tear-down of its own, so the static state written by the lambda is put
    // back here.
    QORVX::MultiplayerState::isInitialized = false;
    QORVX::MultiplayerState::Reset();
}

} // namespace
} // namespace holdvane
