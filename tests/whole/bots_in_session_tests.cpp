#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "framework/states/state_service.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/networking.h"

namespace holdvane {

namespace {

class BotsInSessionTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
};

TEST_F(BotsInSessionTest, ABattleFromTheMenuCountsItsBotsAndTheMenuHasNone) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    EXPECT_FALSE(MultiplayerInitVoxel::DoBotsExist());
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameplaySettings::LevelGroup.SetValue("Single_DeathMatch");
    GameplaySettings::LevelName.SetValue("level10");
    LevelLoader::LoadLevel();
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto match = GameManager::Instance();
            return match && match->State() == GameState::StartLights;
        },
        60));
    EXPECT_GE(Networking::BotPlayerCount(), 7);
    EXPECT_TRUE(MultiplayerInitVoxel::DoBotsExist());
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("menu");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
}

} // namespace
} // namespace holdvane
