/*
 * Launches the game on its shipped data and follows a fresh player from the menu to the first
 * loot. It first checks the default wheels and hubs, then compares the chunk prices with the store
 * and counts the chunks still to win. Crates are opened at the end, and the pool must shrink by
 * exactly the number of chunks granted.
 */
#include "app/launch.h"
#include "app/launched_game_test.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "progression/items/wheels_handler.h"
#include "progression/loot/car_chunk_handler.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_handler.h"
#include "store/store_service_interface.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ShippedGarage = LaunchedGameTest;

TEST_F(ShippedGarage, AFreshPlayerDrivesOnTheDefaultWheelsAndCollectsTheOtherCarsInChunks) {
    LaunchGame();
    ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 10)) << "still in " << ActiveKey();
    const CarSettingsState* car = CarSettingsHandler::CurrentCar();
    ASSERT_TRUE(car);
    // The third part of the ID is the wheel type, and the gameplay setup below carries just that
    // part, "Street".
    EXPECT_EQ(car->GetWheelsID(), "0/Wheel/Street/0/0/0/0/");
    EXPECT_EQ(car->GetWheelHubsID(), "0/WheelHub/Disc/0/0/0/0/");
    const CarGameplaySetup setup = car->GetCarGameplaySetup();
    EXPECT_EQ(setup.WheelID, "Street");
    EXPECT_EQ(setup.WheelHubsID, "Disc");
    ASSERT_TRUE(WheelsHandler::GetWheels("Offroad"));
    EXPECT_TRUE(WheelsHandler::GetWheels("Offroad")->GetMesh());
    EXPECT_TRUE(WheelsHandler::GetWheels("Offroad")->GetSprite());

    // Every car but the default one comes in ten chunks, each a tenth of the car's store price; those owned from
    // the start have none left to win.
    const auto cars = VoxelModelDividerData::Instance();
    ASSERT_TRUE(cars);
    std::size_t notOwned = 0;
    for (const auto& entry : cars->carsData) {
        const VehicleInfo* info = entry->Info();
        ASSERT_TRUE(info) << entry->ID;
        if (info->IsOwned())
            continue;
        ++notOwned;
        EXPECT_EQ(entry->GetSoftCurrencyPrice(),
                  Velmoran::Core::Store->GetItemCurrencyCost(info->vehicleStoreItemKey, "Coins"))
            << entry->ID;
    }
    // Shows that the price check above ran for many cars. The loop would also pass if every car
    // were owned.
    EXPECT_GT(notOwned, 10u);
    // Each car not owned adds its ten chunks, so 12 such cars would give 120.
    EXPECT_EQ(CarChunkHandler::ObtainableChunks().size(), notOwned * 10);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Not(::testing::Contains(::testing::HasSubstr("ITEM"))));

    // The shipped crates hand the chunks out, one at most per crate.
    CustomRandom::Seed(11);
    // The seed set just before keeps the draws repeatable, so the checks on the total do not
    // depend on luck.
    int chunks = 0;
    for (int i = 0; i < 30; ++i) {
        const auto crate = LootHandler::GetLootCrate("Crate_T5", 1, 1);
        ASSERT_TRUE(crate);
        // The items are held by a common base, and the cast succeeds only for car chunks.
        const auto count = std::ranges::count_if(crate->items, [](const auto& item) {
            return std::dynamic_pointer_cast<LootCrateItemCarChunk>(item) != nullptr;
        });
        EXPECT_LE(count, 1);
        chunks += static_cast<int>(count);
        // Rewards are granted before the next crate is drawn, so a chunk won here is already out
        // of the pool for the crates that follow.
        for (const auto& item : crate->items)
            item->GrantReward();
    }
    // Without at least one chunk the pool check below would hold trivially.
    EXPECT_GT(chunks, 0);
    // Each granted chunk must have been a new one. With 120 in the pool and 4 won, 116 remain,
    // while a repeated chunk would leave more.
    EXPECT_EQ(CarChunkHandler::ObtainableChunks().size(), notOwned * 10 - static_cast<std::size_t>(chunks));
    const auto collected =
        std::ranges::count_if(cars->carsData, [](const auto& entry) { return entry->AreAnyChunksObtained(); });
    EXPECT_GT(collected, 0);
}

} // namespace
} // namespace holdvane
