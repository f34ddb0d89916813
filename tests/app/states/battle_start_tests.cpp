#include "app/launch.h"
#include "app/launched_game_test.h"
#include "app/states/gameplay_state.h"
#include "app/states/menu_state.h"
#include "engine/scene/transform.h"
#include "framework/states/state_service.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_settings.h"
#include "match/level_loader.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <gmock/gmock.h>

#include <cmath>
#include <set>

namespace holdvane {
namespace {

class BattleStartTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        GameplayState::ResetForRestart();
        MenuState::ResetForRestart();
        LaunchedGameTest::TearDown();
    }
};

TEST_F(BattleStartTest, EachCarOfAFirstBattleStartsOnASpawnPointOfTheLevelOfItsOwn) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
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
    // The level's nine points and no other, the eight round the arena and the player's own in the open: the match
    // scene brings none of its own, which the shuffle of a solo player would mix in among them.
    EXPECT_EQ(MultiplayerInitVoxel::spawnPoints.size(), 9u);
    std::set<const MultiplayerSpawnPointVoxel*> taken;
    int cars = 0;
    for (const auto& car : MultiplayerCarControllerVoxel::AllCars()) {
        if (!car || !car->IsCurrentCar())
            continue;
        ++cars;
        const engine::Vector3 at = car->GetTransform().Position();
        const MultiplayerSpawnPointVoxel* nearest = nullptr;
        float distance = 1e9f;
        for (const auto& point : MultiplayerInitVoxel::spawnPoints) {
            const engine::Vector3 spawn = point->GetTransform().Position();
            if (const float apart = std::hypot(at.x - spawn.x, at.z - spawn.z); apart < distance) {
                distance = apart;
                nearest = point.Get();
            }
        }
        EXPECT_LT(distance, 2) << "car " << car->myID << " at " << at.x << ", " << at.y << ", " << at.z;
        EXPECT_TRUE(taken.insert(nearest).second) << "car " << car->myID << " shares its spawn point";
    }
    EXPECT_EQ(cars, 8);
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("menu");
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 30)) << "still in " << ActiveKey();
}

} // namespace
} // namespace holdvane
