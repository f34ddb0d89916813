/*
 * Checks paying and granting through CurrencyHelper, and how cars from the configuration relate to
 * store items. Both halves share the fixture's store, where a car counts as owned or not by the
 * store item its record names. The car list holds one id twice and one key that the store does not
 * know, to pin down those edge cases.
 */
#include "garage/cars/currency_helper.h"
#include "garage/cars/vehicle_info.h"
#include "garage/cars/vehicles_info.h"
#include "progression/items/items_group.h"
#include "store/store_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace holdvane {
namespace {

class GarageStoreTest : public StoreTest {
protected:
    GarageStoreTest() {
        nodes = FeatureSet() + R"("store": {"defaultCurrency": "Coins",
            "currencies": [{"id": "Coins", "initialCount": 1000}, {"id": "Stars", "initialCount": 3},
                           {"id": "CarUpgrades_Health", "nameLocaleKey": ""}],
            "items": [
                {"itemID": "vehicle01"},
                {"itemID": "vehicle02", "costs": [{"currencyID": "Coins", "amount": 800}]},
                {"itemID": "vehicle03"},
                {"itemID": "starPack", "consumable": true, "bindingClassName": "CurrencyBinding",
                 "bindingParameters": [{"name": "currencyID", "value": "Stars"}, {"name": "amount", "value": "10"}]}]},
            "holdvane_vehiclesInfo": {"items": [
                {"id": "StarterCoupe", "vehicleStoreItemKey": "vehicle01", "visibleInGarage": true},
                {"id": "Roadster", "vehicleStoreItemKey": "vehicle02", "visibleInGarage": true,
                 "healthUpgrades": [{"SoftCurrencyPrice": 1000}, {}, {}]},
                {"id": "Hidden", "vehicleStoreItemKey": "vehicle03", "eventAvailability": "Winter"},
                {"id": "Unlisted", "vehicleStoreItemKey": "notInTheStore"},
                {"id": "Roadster", "vehicleStoreItemKey": "vehicle02", "DisplayName": "Roadster II"}]})";
    }
};

TEST_F(GarageStoreTest, PayingTakesTheAmountOnlyWhenItIsHeld) {
    EXPECT_TRUE(CurrencyHelper::CanAfford("Coins", 1000));
    // Without a currency id, the call charges the default currency. The price equals the whole
    // balance of 1000, so the limit itself still counts as affordable.
    EXPECT_TRUE(CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed(1000));
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 0);

    engine::LogRecorder log;
    // One more than the 3 held: the payment is refused as a whole, and no part of it is taken.
    EXPECT_FALSE(CurrencyHelper::TryPayWithCurrencyAndOpenStoreIfFailed("Stars", 4));
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 3);
    // The failure's sound is looked up only where the sound service's type is registered, as a launched game of an
    // earlier test in the process leaves it; the refusal itself is always told.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), testing::Contains("TryPayWithCurrencyAndOpenStoreIfFailed"));
}

TEST_F(GarageStoreTest, GrantingAConsumableRunsItsBindingOncePerUnit) {
    CurrencyHelper::AddItem("starPack", 3);
    // The binding grants 10 for each of the three units: 3 + 3 * 10 = 33. The units are used up on
    // the way, so none remains in stock.
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 33);
    EXPECT_EQ(Store().GetConsumableCount("starPack"), 0);
    // The vehicle is no consumable, so granting two of it simply leaves it purchased.
    CurrencyHelper::AddItem("vehicle03", 2);
    EXPECT_TRUE(Store().IsItemPurchased("vehicle03"));
    // The currency's locale key is empty, so its id serves as the display name.
    EXPECT_EQ(CurrencyHelper::CurrencyDisplayName("CarUpgrades_Health"), "CarUpgrades_Health");
}

TEST_F(GarageStoreTest, ACarIsOwnedByItsStoreItemAndOtherwiseAvailableOnlyWhenLootable) {
    const VehiclesInfoConfigNode* cars = VehiclesInfo::Config();
    ASSERT_TRUE(cars);
    // A repeated id is not merged here: both Roadster records are counted.
    EXPECT_EQ(cars->GetAllIDs().size(), 5u);
    // A repeated id: the later record holds.
    ASSERT_TRUE(cars->Find("Roadster"));
    EXPECT_EQ(cars->Find("Roadster")->DisplayName, "Roadster II");
    // The registry by id holds the configured records themselves, with the first car as its default.
    using Vehicles = Velmoran::Items::ItemsGroup<VehicleInfo>;
    // Compares addresses, not contents: the registry must point at the configuration's own records
    // and make no copies.
    EXPECT_EQ(Vehicles::GetItem("Hidden").get(), cars->Find("Hidden"));
    EXPECT_EQ(Vehicles::DefaultID(), "StarterCoupe");
    EXPECT_EQ(Vehicles::GetItem("Roadster").get(), cars->Find("Roadster"));

    // Taken by index because Find("Roadster") would give the later record, which has neither the
    // visibility flag nor any health stages.
    const VehicleInfo& visible = cars->items[1];
    const VehicleInfo& hidden = *cars->Find("Hidden");
    EXPECT_FALSE(visible.IsOwned());
    EXPECT_TRUE(visible.IsAvailable());
    EXPECT_FALSE(hidden.IsAvailable());
    // An item that the store does not define leaves the car owned.
    EXPECT_TRUE(cars->Find("Unlisted")->IsOwned());

    ASSERT_TRUE(Store().TryItemPurchaseForCurrency("vehicle02"));
    // The same reference answered false before the purchase of 800 coins, so ownership is read
    // from the store at each call and not kept in the record.
    EXPECT_TRUE(visible.IsOwned());
    EXPECT_EQ(cars->items[1].healthUpgrades.at(0).SoftCurrencyPrice, 1000);
    // The second stage is an empty object in the JSON, so its price of 1000 is the field's
    // default.
    EXPECT_EQ(cars->items[1].healthUpgrades.at(1).SoftCurrencyPrice, 1000);
}

} // namespace
} // namespace holdvane
