#include "app/launch.h"
#include "app/launched_game_test.h"
#include "engine/scene/transform.h"
#include "framework/states/state_service.h"
#include "level/multiplayer_spawn_point_voxel.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"

#include <gmock/gmock.h>

#include <cmath>
#include <set>

namespace holdvane {
namespace {

using BattleStartTest = LaunchedMatchTest;

TEST_F(BattleStartTest, EachCarOfAFirstBattleStartsOnASpawnPointOfTheLevelOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(LaunchToMenu());
    ASSERT_NO_FATAL_FAILURE(StartBattle());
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
