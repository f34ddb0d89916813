#include "foundation/modules/delayed_core_module.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "garage/screens/unlock_car_popup.h"
#include "store/store_test.h"
#include "ui/ui_types.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// Two cars to complete: Buggy in 12 chunks at 500 coins or 5 stars a chunk, Roadster in 3 chunks with no price.
class UnlockCarPopupTest : public StoreTest {
protected:
    UnlockCarPopupTest() {
        nodes = FeatureSet() + WheelContainers() + R"("store": {"defaultCurrency": "Coins",
            "currencies": [{"id": "Coins", "initialCount": 5000}, {"id": "Stars", "initialCount": 100}],
            "items": [{"itemID": "vehicle01", "costs": [{"currencyID": "Coins", "amount": 9000}]},
                      {"itemID": "vehicle02", "costs": [{"currencyID": "Coins", "amount": 9000}]}]},
            "holdvane_vehiclesInfo": {"items": [
                {"id": "StarterCoupe", "visibleInGarage": true},
                {"id": "Roadster", "vehicleStoreItemKey": "vehicle01", "visibleInGarage": true,
                 "missingChunksPrice": 0, "missingChunksPriceHard": 0},
                {"id": "Buggy", "vehicleStoreItemKey": "vehicle02", "visibleInGarage": true,
                 "missingChunksPrice": 500, "missingChunksPriceHard": 5}]},
            "holdvane_carSequence": {"carSequenceData": [{"ID": "DeathMatch", "Count": 4}]},
            "holdvane_LootSystem": {"CrateSlotsCount": 4, "configs": []})";
        WriteContent("Prefabs/DividedCars/CarsData.asset", R"({"$type": "VoxelModelDividerData", "carsData": [
            {"ID": "Roadster", "chunksCount": 3}, {"ID": "Buggy", "chunksCount": 12}]})");
    }
    void SetUp() override {
        Velmoran::RegisterUiTypes();
        StoreTest::SetUp();
    }
    /// Starts the game's modules with `car` first in the line-up, so that the garage shows it.
    CarSettingsState& Start(const std::string& car) {
        auto sequence = std::make_shared<CarSequence>();
        sequence->Cars = {car, "", "", ""};
        Velmoran::Core::Data
            ->GetProperty<std::shared_ptr<CarSequence>>("CarSequence_DeathMatch", sequence,
                                                        Velmoran::Core::Data->CloudOrDefaultContainer())
            ->SetValue(sequence);
        Velmoran::DelayedCoreModule::InitializeNow();
        popup = &engine::SceneObject::Create("UnlockCarPopup").AddComponent<UnlockCarPopup>();
        RunFrames(2);
        return *GarageManager::CurrentCar();
    }

    UnlockCarPopup* popup = nullptr;
};

TEST_F(UnlockCarPopupTest, TheMissingChunksArePaidForWithStarsWhenTheCoinsFallShort) {
    CarSettingsState& buggy = Start("Buggy");
    ASSERT_EQ(buggy.ID(), "Buggy");
    buggy.SetIsNew(true);

    // 12 chunks at 500 coins are more than the 5000 the player holds: nothing is paid and the car stays locked.
    popup->TryToUnlockForSoftCurrency();
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 5000);
    EXPECT_FALSE(Store().IsItemPurchased("vehicle02"));

    popup->TryToUnlockForHardCurrency();
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 40);
    EXPECT_TRUE(Store().IsItemPurchased("vehicle02"));
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("Buggy"));
    EXPECT_FALSE(buggy.IsNew());
}

TEST_F(UnlockCarPopupTest, ACarWithoutAPriceIsNeverGivenAway) {
    ASSERT_EQ(Start("Roadster").ID(), "Roadster");
    popup->TryToUnlockForSoftCurrency();
    popup->TryToUnlockForHardCurrency();
    EXPECT_FALSE(Store().IsItemPurchased("vehicle01"));
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 5000);
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 100);
}

} // namespace
} // namespace holdvane
