#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "garage/cars/car_gameplay_setup.h"
#include "garage/cars/vehicle_info.h"
#include "garage/scene/garage_vehicle.h"
#include "progression/items/player_gameplay_properties.h"
#include "store/store_service.h"
#include "store/store_service_interface.h"
#include "vehicle/car_test.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace holdvane {
namespace {

/// The shipped catalogue of cars, read from the baked configuration, over the match scene of the car tests.
class GarageCarsTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(true);
    }

    void TearDown() override {
        Velmoran::Core::Config = nullptr;
        CarTest::TearDown();
    }

    static std::string BodyModel(const engine::SceneObject& car) {
        const auto volume = car.GetComponentInChildren<ShapeModelVolume>(engine::Inactive::Include);
        return volume ? volume->model : std::string();
    }

    static std::int64_t CoinPrice(const StoreConfigNode& store, const std::string& item) {
        for (const Velmoran::StoreItem& entry : store.items)
            if (entry.ItemID() == item)
                for (const Velmoran::CurrencyCost& cost : entry.costs)
                    if (cost.currencyID == "Coins")
                        return cost.amount;
        return 0;
    }
};

TEST_F(GarageCarsTest, EveryGarageCarIsPricedShownAndDrivesInAMatch) {
    ASSERT_TRUE(Velmoran::Core::Config);
    const auto cars = Velmoran::Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey);
    const auto store = Velmoran::Core::Config->GetConfigNode<StoreConfigNode>(StoreConfigNode::ConfigKey);
    ASSERT_TRUE(cars);
    ASSERT_TRUE(store);
    // Twenty cars unlock every mode.
    ASSERT_EQ(cars->items.size(), 20u);

    // Unlock order, then each car's price: the free car first, and each later car dearer than the one before.
    std::map<int, std::int64_t> prices;
    for (const VehicleInfo& info : cars->items) {
        SCOPED_TRACE(info.id);
        EXPECT_TRUE(info.visibleInGarage);
        const std::int64_t price = info.vehicleStoreItemKey.empty() ? 0 : CoinPrice(*store, info.vehicleStoreItemKey);
        if (!info.vehicleStoreItemKey.empty()) {
            EXPECT_GT(price, 0) << "no price for " << info.vehicleStoreItemKey;
        }
        EXPECT_TRUE(prices.emplace(info.unlockOrder, price).second) << "shares its unlock order";
    }
    std::int64_t last = -1;
    for (const auto& [order, price] : prices) {
        EXPECT_GT(price, last) << "at unlock order " << order;
        last = price;
    }

    float x = 0;
    for (const VehicleInfo& info : cars->items) {
        SCOPED_TRACE(info.id);
        // The garage shows the car's own body.
        const engine::Ref<engine::SceneObject> display =
            engine::Resources::LoadTemplate("Prefabs/GarageVehicles/" + info.id);
        const engine::Ref<engine::SceneObject> match =
            engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/" + info.id + "/Normal/Car");
        ASSERT_TRUE(display);
        ASSERT_TRUE(match);
        const auto shown = display->GetComponent<GarageVehicle>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->vehicleType, info.id);
        EXPECT_FALSE(BodyModel(*match).empty());
        EXPECT_EQ(BodyModel(*display), BodyModel(*match));

        // Set down beside the cars before it, it builds its body, settles on all its wheels and drives off.
        // Each car stands for a participant of its own, as in a match.
        x += 20;
        engine::SceneObject& car =
            engine::Instantiate(*match, {.position = engine::Vector3(x, 0.5f, 0), .active = false});
        car.GetComponent<CarVoxelCollision>()->viewID = static_cast<int>(x);
        car.SetActive(true);
        GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
        ASSERT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 10));
        GiveControl(car);
        RunSeconds(2);
        const auto body = car.GetComponentInChildren<ShapeModelVolume>(engine::Inactive::Include);
        ASSERT_TRUE(body && body->GetVolume());
        EXPECT_FALSE(body->GetVolume()->Chunks().empty());
        const Axles& axles = *car.GetComponent<Axles>();
        EXPECT_GE(axles.NumberOfAllWheels(), 4);
        EXPECT_EQ(axles.wheelsOnGroundCount, axles.NumberOfAllWheels());
        EXPECT_LT(engine::Length(Body(car).Velocity()), 0.05f);

        Drive(1, 0, 0);
        EXPECT_TRUE(RunUntil([&] { return ForwardSpeed(car) > 15; }, 5)) << "reached " << ForwardSpeed(car) << " m/s";
        Drive(1, 0, 1);
        float yaw = 0;
        for (int i = 0; i < 60; ++i) {
            RunFrames(1);
            yaw += Body(car).AngularVelocity().y / 60;
        }
        EXPECT_GT(yaw * 57.3f, 20) << "does not steer";
        EXPECT_GT(car.GetTransform().Up().y, 0.5f) << "rolled over";
        Drive(0, 0, 0);
        engine::DestroyImmediately(car);
        RunFrames(2);
    }
}

TEST_F(GarageCarsTest, EveryCarsUpgradeStagesGiveMatchStatsInTheirRange) {
    ASSERT_TRUE(Velmoran::Core::Config);
    const auto cars = Velmoran::Core::Config->GetConfigNode<VehiclesInfoConfigNode>(VehiclesInfoConfigNode::ConfigKey);
    ASSERT_TRUE(cars);
    const auto stats = [](const VehicleInfo& info, int stage) {
        CarGameplaySetup setup;
        setup.HealthUpgrade = setup.PerformanceUpgrade = setup.ArmorUpgrade = setup.DamageUpgrade = setup.NitroUpgrade =
            stage;
        auto properties = std::make_unique<PlayerGameplayProperties>();
        CarVoxelCollision::ApplyUpgradeStages(*properties, info, setup);
        return properties;
    };
    for (const VehicleInfo& info : cars->items) {
        SCOPED_TRACE(info.id);
        const auto fresh = stats(info, 0);
        const auto full = stats(info, 99);
        // A new car is about as strong as a bot of the first league, and gains up to a sixth by its stages. Its
        // performance stays above 0.5, where its drive would fall to nothing, and far from it.
        EXPECT_GE(fresh->CarHealth.GetModifiedValue(), 0.8f);
        EXPECT_GE(fresh->CarPerformance.GetModifiedValue(), 0.85f);
        EXPECT_NEAR(full->CarHealth.GetModifiedValue(), 1, 1e-4);
        EXPECT_NEAR(full->CarPerformance.GetModifiedValue(), 1, 1e-4);
        // Armour and damage never fall below a car's plain values, and a whole set of stages takes less than a third
        // off a ram.
        EXPECT_GE(fresh->Armor.GetModifiedValue(), 2.9f);
        EXPECT_GE(fresh->Damage.GetModifiedValue(), 0.9f);
        EXPECT_LT(full->Armor.GetModifiedValue(), 30);
        EXPECT_GT(full->Damage.GetModifiedValue(), fresh->Damage.GetModifiedValue());
        // The nitro grows to full strength and no further.
        EXPECT_GT(fresh->NitroPower.GetModifiedValue(), 0);
        EXPECT_NEAR(full->NitroPower.GetModifiedValue(), 1, 1e-4);
    }
}

} // namespace
} // namespace holdvane
