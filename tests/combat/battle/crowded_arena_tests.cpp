/*
 * Plays the launched game from the menu into a deathmatch on one arena and inspects the cars that
 * the bot spawner brought in. Both tests take the same path: wait for the menu, choose mode and
 * level, switch the state service to gameplay, and wait for loading to reach 100. Only then do
 * they compare the spawner's bot count with the player entities, which also include the player.
 * One test looks at how many cars come and where they stand, the other at the setup each bot's car
 * carries.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "combat/bots/ai_manager_handler.h"
#include "combat/bots/ai_spawner.h"
#include "engine/scene/transform.h"
#include "garage/cars/wheel_data_config_node.h"
#include "match/game_manager.h"
#include "match/game_rules_manager.h"
#include "match/gameplay_commands.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/player_entity.h"
#include "progression/items/wheels_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace holdvane {
namespace {

class CrowdedArenaTest : public LaunchedMatchTest {};

// A count in the bot settings stands in for the device's, past its bounds of 6 to 8, and a deathmatch of 16 cars on
// an arena of fewer spawn points brings every bot in, each first car on ground of its own.
TEST_F(CrowdedArenaTest, AConfiguredCountFillsAnArenaPastItsSpawnPointsWithNoCarOnAnother) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    AIManagerHandler* bots = AIManagerHandler::Instance();
    ASSERT_TRUE(bots && AIManagerHandler::Config());
    const int devices = bots->MaxPlayers();
    EXPECT_GE(devices, 4);
    EXPECT_LE(devices, 8);
    // Both values lie outside what a device gives or at its low end, so equality shows that the
    // configured count is taken as it is. The order matters: 16 comes last and stays in force for
    // the match below.
    for (const int configured : {4, 16}) {
        AIManagerHandler::Config()->maxPlayers = configured;
        EXPECT_EQ(bots->MaxPlayers(), configured);
    }
    bots->OverrideAllLevels = true;

    // Mode and level are chosen before the switch to gameplay, because the load that the wait
    // below follows starts from them.
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameplayCommands::UseLevel("Single_DeathMatch/level10");
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(
        RunUntil([] { return GameManager::Instance() && GameManager::Instance()->LoadingProgress() == 100; }, 60));
    // With 16 spawn points or more, each car could have a point to itself and the spacing check
    // below would prove nothing about a crowded arena.
    ASSERT_LT(MultiplayerInitVoxel::spawnPoints.size(), 16u);
    ASSERT_TRUE(AISpawner::Instance());
    // 16 participants less the player's own car.
    EXPECT_EQ(AISpawner::Instance()->SpawnedBots(), 15);
    ASSERT_TRUE(RunUntil([] { return MultiplayerInitVoxel::PlayerEntities.size() == 16; }, 20));

    std::vector<engine::Vector3> firstCars;
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        const auto car = entity ? entity->GetCurrentCar() : nullptr;
        ASSERT_TRUE(car);
        firstCars.push_back(car->GetTransform().Position());
    }
    // Compares each pair once, 120 pairs for 16 cars. Height is left out of the distance, so a car
    // hanging above another fails as well.
    for (std::size_t a = 0; a < firstCars.size(); ++a)
        for (std::size_t b = a + 1; b < firstCars.size(); ++b)
            EXPECT_GT(std::hypot(firstCars[a].x - firstCars[b].x, firstCars[a].z - firstCars[b].z), 5.f)
                << "cars " << a << " and " << b << " start on one another";
    // Zero means that no count is configured, so the device's own count from the start of the test
    // comes back.
    AIManagerHandler::Config()->maxPlayers = 0;
    EXPECT_EQ(bots->MaxPlayers(), devices);
}

// Each bot's car comes to the match as a bot's car of the match's tier, wearing the wheels drawn for it.
TEST_F(CrowdedArenaTest, EveryBotCarComesAsABotsCarOfTheTierOnTheWheelsDrawnForIt) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 20)) << "still in " << ActiveKey();
    GameRules::SetGameModeType(GameModeType::DeathMatch);
    GameplayCommands::UseLevel("Single_DeathMatch/level10");
    Velmoran::Core::GetService<Velmoran::States::StateService>()->SwitchState("gameplay");
    ASSERT_TRUE(
        RunUntil([] { return GameManager::Instance() && GameManager::Instance()->LoadingProgress() == 100; }, 60));
    ASSERT_TRUE(AISpawner::Instance());
    const int bots = AISpawner::Instance()->SpawnedBots();
    ASSERT_GT(bots, 0);
    ASSERT_TRUE(RunUntil(
        [&] { return MultiplayerInitVoxel::PlayerEntities.size() == static_cast<std::size_t>(bots + 1); }, 20));
    const std::vector<std::string> wheels = WheelsHandler::WheelConfig().GetAllWheelIDs();
    // Upgrades stop at stage 3: a match of tier 2 expects stage 2, one of tier 5 expects stage 3.
    const int stage = std::min(MultiplayerInitVoxel::GetGameplayTier(), 3);
    int seen = 0;
    for (const auto& entity : MultiplayerInitVoxel::PlayerEntities) {
        const auto car = entity ? entity->GetCurrentCar() : nullptr;
        // Passes over the player's car. A bot without a current car is passed over too, but then
        // the count after the loop falls short and the test fails.
        if (!car || !car->AI)
            continue;
        ++seen;
        const CarGameplaySetup& setup = car->GetCarSetup();
        EXPECT_EQ(setup.CarName, car->vehicleType);
        EXPECT_NE(std::find(wheels.begin(), wheels.end(), setup.WheelID), wheels.end())
            << car->vehicleType << " wears \"" << setup.WheelID << "\"";
        EXPECT_EQ(setup.HealthUpgrade, stage);
        EXPECT_EQ(setup.WheelTier, stage);
    }
    EXPECT_EQ(seen, bots);
}

} // namespace
} // namespace holdvane
