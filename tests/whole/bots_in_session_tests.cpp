/*
 * Takes the launched game from its menu, where no bots may exist, into a battle that must count at
 * least seven, then back until the menu is active.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "framework/states/state_service.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"

namespace holdvane {

namespace {

using BotsInSessionTest = LaunchedMatchTest;

TEST_F(BotsInSessionTest, ABattleFromTheMenuCountsItsBotsAndTheMenuHasNone) {
    // A fatal failure inside the helper only leaves the helper, so this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
    EXPECT_FALSE(MultiplayerInitVoxel::DoBotsExist());
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    EXPECT_GE(Networking::BotPlayerCount(), 7);
    EXPECT_TRUE(MultiplayerInitVoxel::DoBotsExist());
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("menu");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
}

} // namespace
} // namespace holdvane
