#include "engine/math/curve.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "foundation/util/smart_bool_array.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/voxel_model_divider_data.h"
#include "garage/screens/set_vehicle_info.h"
#include "garage/widgets/voxel_model_divider_controller.h"
#include "progression/loot/car_chunk_handler.h"
#include "progression/loot/loot_crate.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_handler.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_test.h"
#include "ui/controls/label.h"
#include "ui/ui_types.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// Three cars to collect: Roadster in 3 chunks, Buggy in 12 (first in unlock order), Secret in 2 but neither shown
/// in the garage nor part of an event, so it cannot be won. The default car has no chunks, and Broken's entry is
/// missing its count.
class CarChunksTest : public StoreTest {
protected:
    CarChunksTest() {
        nodes = FeatureSet() + WheelContainers() + R"("store": {"defaultCurrency": "Coins",
            "currencies": [{"id": "Coins", "initialCount": 5000}, {"id": "Stars", "initialCount": 100}],
            "items": [{"itemID": "vehicle01", "costs": [{"currencyID": "Coins", "amount": 9000}]},
                      {"itemID": "vehicle02", "costs": [{"currencyID": "Coins", "amount": 9000}]},
                      {"itemID": "vehicle03", "costs": [{"currencyID": "Coins", "amount": 9000}]},
                      {"itemID": "vehicle04", "costs": [{"currencyID": "Coins", "amount": 9000}]}]},
            "holdvane_vehiclesInfo": {"items": [
                {"id": "StarterCoupe", "visibleInGarage": true},
                {"id": "Roadster", "vehicleStoreItemKey": "vehicle01", "unlockOrder": 2, "visibleInGarage": true},
                {"id": "Buggy", "DisplayName": "Buggy", "vehicleStoreItemKey": "vehicle02", "unlockOrder": 1,
                 "visibleInGarage": true, "vehicleType": "Bus",
                 "missingChunksPrice": 500, "missingChunksPriceHard": 5},
                {"id": "Secret", "vehicleStoreItemKey": "vehicle03", "unlockOrder": 0},
                {"id": "Broken", "vehicleStoreItemKey": "vehicle04", "visibleInGarage": true}]},
            "holdvane_carSequence": {"carSequenceData": [{"ID": "BattleSequence", "Count": 4}]},
            "holdvane_LootSystem": {"CrateSlotsCount": 4, "configs": [{"ID": "Chunks", "OpeningTime": 0, "items": [
                {"core_InstanceType": "LootCrateItemCarChunk", "guaranteedDrop": true},
                {"core_InstanceType": "LootCrateItemCarChunk", "guaranteedDrop": true},
                {"core_InstanceType": "LootCrateItemCarChunk", "guaranteedDrop": true}]}]})";
        WriteContent("Prefabs/DividedCars/CarsData.asset", R"({"$type": "VoxelModelDividerData", "carsData": [
            {"ID": "Roadster", "chunksCount": 3}, {"ID": "Buggy", "chunksCount": 12},
            {"ID": "Secret", "chunksCount": 2}, {"ID": "Nobody", "chunksCount": 4}, {"ID": "Broken"}]})");
        WriteContent("Prefabs/DividedCars/Roadster.template", R"({"name": "Roadster",
            "components": {"VoxelModelDividerController": {"ID": "Roadster", "objects": [
                {"gameObject": "@C0", "index": 0}, {"gameObject": "@C1", "index": 1},
                {"gameObject": "@C2", "index": 2}]}},
            "children": [{"name": "C0"}, {"name": "C1"}, {"name": "C2"}]})");
    }
    void SetUp() override {
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
        Store().ItemPurchaseSuccess.Add(&listener, [this](const std::string& item) { purchases.push_back(item); });
    }
    void Restart() {
        StoreTest::Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    void TearDown() override {
        StoreTest::TearDown();
        LootHandler::Reset();
    }
    static VoxelModelDividerDataEntry& Car(std::string_view id) {
        return *VoxelModelDividerData::Instance()->GetCar(id);
    }

    std::vector<std::string> purchases;
};

TEST_F(CarChunksTest, TheLootableCarsNotOwnedListTheirChunksInUnlockOrder) {
    const auto& chunks = CarChunkHandler::ObtainableChunks();
    ASSERT_EQ(chunks.size(), 15u);
    EXPECT_EQ(chunks.front(), (ObtainableChunkInfo{"Buggy", 0}));
    EXPECT_EQ(chunks[12], (ObtainableChunkInfo{"Roadster", 0}));
    EXPECT_EQ(CarChunkHandler::ObtainableCars(), (std::vector<std::string>{"Buggy", "Roadster"}));
    // The car that cannot be won keeps its flags all the same; the default car, owned, has none.
    EXPECT_EQ(Car("Secret").MissingChunksCount(), 2);
    EXPECT_FALSE(Car("Secret").obtainedChunks == nullptr);
    EXPECT_FALSE(CarChunkHandler::Instance().GetChunk("Secret"));
    EXPECT_FALSE(CarChunkHandler::Instance().GetChunk("Nobody"));
    EXPECT_EQ(VoxelModelDividerData::Instance()->GetCarIndex("Nobody"), 3);
    EXPECT_EQ(VoxelModelDividerData::Instance()->GetCarIndex("StarterCoupe"), 0);
    // An entry without chunks is refused rather than unlocking its car at the first chunk report.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains("The divided car Broken has 0 chunks; it cannot be collected"));
    Car("Broken").ChunkObtained(0);
    EXPECT_FALSE(CarSettingsHandler::IsCarObtained("Broken"));
}

TEST_F(CarChunksTest, TheLastChunkUnlocksTheCarOnceAndTheFlagsSurviveARestart) {
    VoxelModelDividerDataEntry& roadster = Car("Roadster");
    EXPECT_EQ(CarChunkHandler::Instance().GetChunk("Roadster"), (ObtainableChunkInfo{"Roadster", 0}));
    roadster.ChunkObtained(0);
    EXPECT_TRUE(roadster.AreAnyChunksObtained());
    EXPECT_TRUE(CarSettingsHandler::GetState("Roadster")->Info().IsAvailable());

    Restart();
    VoxelModelDividerDataEntry& restarted = Car("Roadster");
    EXPECT_EQ(restarted.MissingChunksCount(), 2);
    EXPECT_EQ(
        std::ranges::count(CarChunkHandler::ObtainableChunks(), std::string("Roadster"), &ObtainableChunkInfo::carID),
        2);
    Store().ItemPurchaseSuccess.Add(&listener, [this](const std::string& item) { purchases.push_back(item); });
    restarted.ChunkObtained(1);
    EXPECT_TRUE(purchases.empty());
    restarted.ChunkObtained(2);
    EXPECT_EQ(purchases, std::vector<std::string>{"vehicle01"});
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("Roadster"));
    // The purchase forgets the car's chunks; one more report of a chunk of the owned car only sets its flag.
    EXPECT_EQ(CarChunkHandler::ObtainableCars(), std::vector<std::string>{"Buggy"});
    restarted.ChunkObtained(2);
    EXPECT_EQ(purchases.size(), 1u);
    // A flag out of range is refused with the array's own error.
    restarted.ChunkObtained(3);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("Index out of range: 3"));
}

TEST_F(CarChunksTest, MissingChunksSetThePriceAndTheGarageOrder) {
    VoxelModelDividerDataEntry& buggy = Car("Buggy");
    for (int i = 0; i < 5; ++i)
        buggy.ChunkObtained(i);
    EXPECT_EQ(buggy.MissingChunksCount(), 7);
    EXPECT_EQ(buggy.GetSoftCurrencyPrice(), 3500);
    EXPECT_EQ(buggy.GetHardCurrencyPrice(), 35);
    EXPECT_EQ(buggy.GetSortingValue(), 3500);
    EXPECT_EQ(buggy.GetSoftCurrencyDisplayPrice(), "3,500");
    // Without a coin price the chunks are free, and each weighs 35 in the order.
    EXPECT_EQ(Car("Roadster").GetSortingValue(), 3 * 500);
    VoxelModelDividerDataEntry owned;
    owned.ID = "StarterCoupe";
    owned.chunksCount = 6;
    EXPECT_EQ(owned.MissingChunksCount(), 0);
    EXPECT_FALSE(owned.AreAnyChunksObtained());
    EXPECT_EQ(owned.GetSoftCurrencyPrice(), 0);
    VoxelModelDividerDataEntry unknown;
    unknown.ID = "Nobody";
    EXPECT_EQ(unknown.GetSortingValue(), 0);
}

TEST_F(CarChunksTest, BuyingTheRestPaysTheMissingChunksAndForgetsThem) {
    Car("Buggy").ChunkObtained(0);
    CarSettingsHandler::SetCurrent("Buggy");
    EXPECT_EQ(CarSettingsHandler::GetState("Buggy")->SoftCurrencyPrice(), 11 * 500);
    EXPECT_FALSE(CarSettingsHandler::GetState("Buggy")->CanAffordForSoftCurrency());
    EXPECT_FALSE(CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency());
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 5000);
    EXPECT_TRUE(CarSettingsHandler::GetState("Buggy")->CanAffordForHardCurrency());

    CarSettingsHandler::SetCurrent("Roadster");
    EXPECT_TRUE(CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency());
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 5000 - 3 * 500);
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("Roadster"));
    // Bought outright: its flags stay unset, yet nothing of it is missing or for sale.
    EXPECT_EQ(CarSettingsHandler::CarChunksLeftCount("Roadster"), 0);
    EXPECT_EQ(CarSettingsHandler::GetState("Roadster")->SoftCurrencyPrice(), 0);
    EXPECT_EQ(
        std::ranges::count(CarChunkHandler::ObtainableChunks(), std::string("Roadster"), &ObtainableChunkInfo::carID),
        0);
    EXPECT_FALSE(CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency());
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 3500);

    // Completing a car for nothing obtains every chunk and unlocks it.
    CarSettingsHandler::SetCurrent("Buggy");
    purchases.clear();
    CarSettingsHandler::UnlockCurrentCar();
    EXPECT_EQ(purchases, std::vector<std::string>{"vehicle02"});
    EXPECT_EQ(CarSettingsHandler::CarChunksLeftCount("Buggy"), 0);
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("Buggy"));
    EXPECT_TRUE(CarSettingsHandler::CarChunksCollectingStarted("StarterCoupe"));
    EXPECT_FALSE(CarSettingsHandler::CarChunksCollectingStarted("Secret"));
    EXPECT_FALSE(CarChunkHandler::AreChunksAvailable());
}

TEST_F(CarChunksTest, TheDividedModelIsMadeOnceAChunkIsObtainedOrWhenForced) {
    VoxelModelDividerDataEntry& roadster = Car("Roadster");
    EXPECT_FALSE(roadster.GetInstance(false));
    const auto forced = roadster.GetInstance(true);
    ASSERT_TRUE(forced);
    EXPECT_EQ(roadster.GetInstance(false), forced);
    roadster.ClearInstance();
    RunFrames(1);
    EXPECT_FALSE(forced);
    roadster.ChunkObtained(1);
    EXPECT_TRUE(roadster.GetInstance(false));
    // A car without a template has no model to show; the shipped content has none for it either, so whatever an
    // earlier test of the process registered cannot make one.
    EXPECT_FALSE(Car("Secret").GetInstance(true));
}

TEST_F(CarChunksTest, ADrawnChunkStaysOffTheGarageModelUntilTheCrateHasPresentedIt) {
    LootCrateItemCarChunk item;
    item.specificCars = {"Roadster"};
    item.CalculateReward(0, 1);
    ASSERT_TRUE(item.SelectedChunk());
    const auto model = Car("Roadster").GetInstance(false);
    ASSERT_TRUE(model) << "the draw makes the car's divided model";
    VoxelModelDividerController& controller = *model->GetComponent<VoxelModelDividerController>();
    VoxelModelChunk& chunk = controller.objects[static_cast<std::size_t>(item.SelectedChunk()->index)];
    EXPECT_TRUE(chunk.hide);
    // Granted (so held) but not yet presented: the garage's showing of the held chunks leaves it out.
    item.GrantReward();
    controller.ActivateObjects(true);
    EXPECT_FALSE(chunk.gameObject->ActiveSelf());
    item.ClearVisual();
    EXPECT_FALSE(chunk.hide);
    controller.ActivateObjects(true);
    EXPECT_TRUE(chunk.gameObject->ActiveSelf());
}

TEST_F(CarChunksTest, TheDrawCurvePicksAlongTheListAndADrawLeavesIt) {
    CarChunkHandler& handler = CarChunkHandler::Instance();
    // A curve that always answers 0 takes the first chunk; one that answers 1 (or more) the last, never past it.
    const engine::Curve first = engine::Curve::Constant(0, 1, 0);
    const engine::Curve last = engine::Curve::Constant(0, 1, 1);
    EXPECT_EQ(handler.GetRandomChunk(&first), (ObtainableChunkInfo{"Buggy", 0}));
    EXPECT_EQ(handler.GetRandomChunk(&last), (ObtainableChunkInfo{"Roadster", 2}));
    EXPECT_EQ(CarChunkHandler::ObtainableChunks().size(), 13u);
    // Drawn but never granted: the flags are unset, so both are back at the next start.
    Restart();
    EXPECT_EQ(CarChunkHandler::ObtainableChunks().size(), 15u);
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(CarChunkHandler::Instance().GetRandomChunk(nullptr));
    EXPECT_FALSE(CarChunkHandler::Instance().GetRandomChunk(nullptr));
}

TEST_F(CarChunksTest, ACrateAwardsOnlyTheChunksLeftAndItsLastChunkCompletesTheCar) {
    Car("Buggy").ObtainAll(true);
    Car("Roadster").ChunkObtained(CarChunkHandler::Instance().GetChunk("Roadster")->index);
    ASSERT_EQ(CarChunkHandler::ObtainableChunks().size(), 2u);
    purchases.clear();

    // Three chunk entries, two chunks left: the entry that found none is not in the crate.
    const auto crate = LootHandler::GetLootCrate("Chunks", 1, 1);
    ASSERT_TRUE(crate);
    ASSERT_EQ(crate->items.size(), 2u);
    EXPECT_FALSE(CarChunkHandler::AreChunksAvailable());
    const auto first = std::dynamic_pointer_cast<LootCrateItemCarChunk>(crate->items[0]);
    const auto second = std::dynamic_pointer_cast<LootCrateItemCarChunk>(crate->items[1]);
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->GetTypeSortingPriority(), second->GetTypeSortingPriority());
    first->GrantReward();
    EXPECT_EQ(first->DisplayReward(), "2");
    EXPECT_TRUE(purchases.empty());
    second->GrantReward();
    second->GrantReward();
    EXPECT_EQ(second->DisplayReward(), "");
    EXPECT_EQ(purchases, std::vector<std::string>{"vehicle01"});
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("Roadster"));
    // Nothing is left to award, so no crate entry of chunks is available any more.
    EXPECT_FALSE(LootCrateItemCarChunk().IsAvailable(0));
}

TEST_F(CarChunksTest, SpecificCarsAreTriedInOrderAndTheFirstWithChunksLeftDecides) {
    LootCrateItemCarChunk item;
    item.specificCars = {"Nobody", "Secret", "Roadster"};
    // Secret still misses chunks but cannot be won: the item is not available, though Roadster could be.
    EXPECT_FALSE(item.IsAvailable(0));
    item.specificCars = {"Nobody", "Roadster", "Buggy"};
    EXPECT_TRUE(item.IsAvailable(0));
    item.CalculateReward(0, 1);
    EXPECT_EQ(item.SelectedChunk(), (ObtainableChunkInfo{"Roadster", 0}));
    item.CalculateReward(0, 1);
    EXPECT_EQ(CarChunkHandler::Instance().GetChunk("Roadster"), (ObtainableChunkInfo{"Roadster", 1}));
}

/// A car that can only be won during the "Xmas" event, which the remote parameters start.
class EventCarChunksTest : public StoreTest {
protected:
    EventCarChunksTest() {
        nodes = FeatureSet() + WheelContainers() + R"("store": {"defaultCurrency": "Coins",
                "currencies": [{"id": "Coins"}], "items": [{"itemID": "vehicle01"}]},
            "holdvane_SpecialEventConfig": {"events": [{"id": "Xmas", "minMonth": 12, "minDay": 1, "maxMonth": 12,
                "maxDay": 31}]},
            "holdvane_vehiclesInfo": {"items": [{"id": "StarterCoupe"},
                {"id": "Sleigh", "vehicleStoreItemKey": "vehicle01", "eventAvailability": "Xmas"}]},
            "holdvane_carSequence": {"carSequenceData": [{"ID": "BattleSequence", "Count": 4}]})";
        WriteContent("Prefabs/DividedCars/CarsData.asset",
                     R"({"$type": "VoxelModelDividerData", "carsData": [{"ID": "Sleigh", "chunksCount": 2}]})");
    }
    void TearDown() override {
        RemoteParametersUtility::Reset();
        StoreTest::TearDown();
    }
    /// The first start of a process holds the modules back until they are released; later ones start them with
    /// the services, so the parameters come first.
    void StartWith(const std::map<std::string, std::string>& parameters, bool restart = false) {
        RemoteParametersUtility::Reset();
        RemoteParametersUtility::ReceivedParameters(parameters);
        if (restart)
            Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
};

TEST_F(EventCarChunksTest, AnEventCarCanBeWonOnlyWhileItsEventRuns) {
    engine::LogRecorder events; // the event's start is logged at error severity
    StartWith({{"SPECIAL_EVENT_ID", "Xmas"}});
    EXPECT_TRUE(CarSettingsHandler::GetState("Sleigh")->Info().IsAvailable());
    EXPECT_EQ(CarChunkHandler::ObtainableChunks().size(), 2u);

    StartWith({{"SPECIAL_EVENT_USE_CONFIG", "FALSE"}}, true);
    EXPECT_FALSE(CarSettingsHandler::GetState("Sleigh")->Info().IsAvailable());
    EXPECT_TRUE(CarChunkHandler::ObtainableChunks().empty());
}

// A car's card follows the garage's current car: the chunks collected of it, its kind's sticker, and "OWNED" with
// the unlocked mark once the car is bought while shown.
TEST_F(CarChunksTest, ACarsCardCountsItsChunksUntilItIsOwned) {
    Velmoran::RegisterUiTypes();
    for (int i = 0; i < 5; ++i)
        Car("Buggy").ChunkObtained(i);
    engine::SceneObject& card = engine::SceneObject::Create("Card");
    auto child = [&](const char* name) -> engine::SceneObject& {
        engine::SceneObject& object = engine::SceneObject::Create(name);
        object.GetTransform().SetParent(card.GetTransform());
        return object;
    };
    engine::Ref<Velmoran::UI::Label> name = child("Name").AddComponent<Velmoran::UI::Label>();
    engine::SceneObject& unlocked = child("Unlocked");
    engine::SceneObject& carSticker = child("CarSticker");
    engine::SceneObject& busSticker = child("BusSticker");
    card.AddComponent<SetVehicleInfo>([&](SetVehicleInfo& info) {
        info.vehicleName = name;
        info.unlockedLabel = unlocked;
        info.carSticer = carSticker;
        info.busSticer = busSticker;
    });
    GarageConfig& garage = GarageConfigDataManager::Instance().Config();
    garage.SetCurrentVehicleType("Buggy");
    RunFrames(2);
    EXPECT_EQ(name->Shown(), "Buggy (5/12)");
    EXPECT_FALSE(unlocked.ActiveSelf());
    EXPECT_TRUE(busSticker.ActiveSelf());
    EXPECT_FALSE(carSticker.ActiveSelf());

    // A car that no record describes leaves the card as it was.
    garage.SetCurrentVehicleType("Nobody");
    EXPECT_EQ(name->Shown(), "Buggy (5/12)");
    garage.SetCurrentVehicleType("Buggy");

    Store().UnlockStoreItem("vehicle01");
    EXPECT_EQ(name->Shown(), "Buggy (5/12)");
    Store().UnlockStoreItem("vehicle02");
    EXPECT_EQ(name->Shown(), "Buggy (OWNED)");
    EXPECT_TRUE(unlocked.ActiveSelf());
    engine::Destroy(card);
    RunFrames();
}

} // namespace
} // namespace holdvane
