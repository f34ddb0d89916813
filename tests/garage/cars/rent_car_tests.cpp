/*
 * Checks how rent terms are read and how the rent panel lends a car for one match. The fixture
 * builds the panel with four bare buttons and shows a car by changing the garage configuration,
 * whose event refreshes the panel. Renting moves the car into the match settings, and cancelling
 * puts back the remembered car or a fallback. The configuration and the match settings are static,
 * so TearDown restores both.
 */
#include "data/service/data_service_interface.h"
#include "engine/math/date_time.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/util/smart_property.h"
#include "garage/cars/garage_config.h"
#include "garage/cars/rent_car.h"
#include "match/gameplay_settings.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Option = RentCar::RentOption;
using Terms = RentCar::RentOptionValue;

TEST(RentTerms, EntriesFollowTheStoreKeysInOrder) {
    const auto shipped = RentCar::ParseRentTerms(RentCarConfigNode().rentCarParam);
    ASSERT_EQ(shipped.size(), 20u);
    EXPECT_EQ(shipped.at("vehicle01"), Terms{Option::Video});
    EXPECT_EQ(shipped.at("vehicle20"), Terms{Option::Video});
    // An entry's place gives its key, so the third belongs to "vehicle03". A positive number is a
    // price in coins and "v" a video. Words, empty entries and negative numbers become
    // NotAvailable but keep their place, otherwise later terms would slip to the wrong car.
    const auto mixed = RentCar::ParseRentTerms("500;v;word;;-3");
    EXPECT_EQ(mixed.at("vehicle01"), (Terms{Option::Coins, 500}));
    EXPECT_EQ(mixed.at("vehicle02"), Terms{Option::Video});
    EXPECT_EQ(mixed.at("vehicle03"), Terms{Option::NotAvailable});
    EXPECT_EQ(mixed.at("vehicle04"), Terms{Option::NotAvailable});
    EXPECT_EQ(mixed.at("vehicle05"), Terms{Option::NotAvailable});
    EXPECT_EQ(mixed.size(), 5u);
}

/// Online play with 300 coins; Roadster is not owned and rents for exactly 300.
class RentCarTest : public StoreTest {
protected:
    RentCarTest() {
        // The first rent term, 300, belongs to "vehicle01", which is Roadster's store key.
        // StarterCoupe has no key. The coins equal the price, so one coin less must already fail.
        nodes = FeatureSet() + WheelContainers() + R"("store": {"defaultCurrency": "Coins",
                "currencies": [{"id": "Coins", "initialCount": 300}], "items": [{"itemID": "vehicle01"}]},
            "holdvane_rent_car": {"rentCarParam": "300"},
            "holdvane_vehiclesInfo": {"items": [{"id": "StarterCoupe"}, {"id": "Roadster",
                "vehicleStoreItemKey": "vehicle01"}]},
            "holdvane_carSequence": {"carSequenceData": [{"ID": "BattleSequence", "Count": 4}]})";
    }
    void SetUp() override {
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
        GameplaySettings::GameplayType.SetValue(GameplayType::Multiplayer);
        engine::SceneObject& screen = engine::SceneObject::Create("RentScreen");
        // The loop runs over the addresses of the fixture's members, so each created button lands
        // in its own field.
        for (auto* button : {&holder, &coins, &video, &free})
            *button = &engine::SceneObject::Create("Button", screen.GetTransform());
        rent = &screen.AddComponent<RentCar>([&](RentCar& component) {
            component.rentHolder = holder;
            component.rentForCoins = coins;
            component.rentForVideo = video;
            component.tryForFree = free;
        });
        // Gives the new panel frames to start in before a test reads its buttons.
        RunFrames(2);
    }
    void TearDown() override {
        GarageConfigDataManager::Reset();
        GameplaySettings::VehicleType.SetValue("");
        GameplaySettings::GameplayType.SetValue(GameplayType::Singleplayer);
        StoreTest::TearDown();
    }
    static void ShowInGarage(const std::string& id) {
        // Setting the car that is already shown raises no event. Tests that need a fresh look at
        // Roadster therefore go to StarterCoupe first and come back.
        GarageConfigDataManager::Instance().Config().SetCurrentVehicleType(id);
    }

    engine::Ref<engine::SceneObject> holder, coins, video, free;
    engine::Ref<RentCar> rent;
};

TEST_F(RentCarTest, ACarNotOwnedRentsForItsCoinPriceForOneMatchOnly) {
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "StarterCoupe");
    EXPECT_FALSE(holder->ActiveSelf());
    ShowInGarage("Roadster");
    EXPECT_TRUE(holder->ActiveSelf());
    EXPECT_TRUE(coins->ActiveSelf());
    EXPECT_FALSE(free->ActiveSelf());
    // The price shown is the car's own term, so paying it takes 300 - 300 = 0 coins.
    EXPECT_EQ(rent->priceInCoins, 300);

    rent->RentForCoins();
    EXPECT_EQ(Store().GetCurrencyCount(), 0);
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Roadster");
    EXPECT_TRUE(RentCar::CarIsRented());
    // The index is the place in the configured car list, where StarterCoupe is 0. The store still
    // counts the car as not bought.
    EXPECT_EQ(RentCar::GetCarIndex(), 1);
    EXPECT_FALSE(Store().IsItemPurchased("vehicle01"));
    // The car is now the next match's, so it is offered on the free button; without coins nothing more is paid.
    ShowInGarage("StarterCoupe");
    ShowInGarage("Roadster");
    EXPECT_TRUE(free->ActiveSelf());
    // The balance is already 0 here. It must stay there and not go negative.
    rent->RentForCoins();
    EXPECT_EQ(Store().GetCurrencyCount(), 0);

    // Renting remembered StarterCoupe, and cancelling puts it back as the match car.
    RentCar::CancelRentCar();
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "StarterCoupe");
    EXPECT_FALSE(RentCar::CarIsRented());
}

TEST_F(RentCarTest, OneCoinShortRentsNothingAndASpecialOfferKeepsTheRent) {
    Store().SetCurrencyCount("Coins", 299);
    ShowInGarage("Roadster");
    rent->RentForCoins();
    // A refused rent takes nothing, not even part of the price.
    EXPECT_EQ(Store().GetCurrencyCount(), 299);
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "StarterCoupe");

    // The offer's end is kept in its own container, so the property must be asked for with this
    // key to be the one the panel reads.
    const auto container = Velmoran::IDataService::ContainerKey(Velmoran::Core::Data->DefaultContainerKey());
    Velmoran::Core::Data
        ->GetProperty<engine::DateTime>("specialOfferEnd", engine::DateTime::Now().AddDays(1), container)
        ->SetValue(engine::DateTime::Now().AddDays(1));
    ShowInGarage("StarterCoupe");
    ShowInGarage("Roadster");
    EXPECT_TRUE(free->ActiveSelf());
    rent->RentForFree();
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Roadster");
    // While the offer runs, cancelling leaves the rented car in place instead of returning to
    // StarterCoupe.
    RentCar::CancelRentCar();
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Roadster");
}

/// The same, with a "Pickup01" among the cars.
class RentCarWithPickupTest : public RentCarTest {
protected:
    RentCarWithPickupTest() {
        const std::string starter = R"({"id": "StarterCoupe"})";
        // Runs after the base constructor has filled the nodes. The starter entry must appear
        // there exactly as written, since replace throws when find comes back without a match.
        // Pickup01 goes in second, which moves Roadster to index 2.
        nodes.replace(nodes.find(starter), starter.size(), starter + R"(, {"id": "Pickup01"})");
    }
};

TEST_F(RentCarTest, ACancelledRentWithoutARememberedCarKeepsTheRentedOneWithoutAPickup) {
    ShowInGarage("Roadster");
    rent->RentForCoins();
    // The remembered car is static. Clearing it leaves CancelRentCar with just its fallback,
    // "Pickup01", and without such a car the rented one stays.
    RentCar::lastValidVehicleType.clear();
    RentCar::CancelRentCar();
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Roadster");
}

TEST_F(RentCarWithPickupTest, ACancelledRentWithoutARememberedCarReturnsToThePickup) {
    ShowInGarage("Roadster");
    rent->RentForCoins();
    RentCar::lastValidVehicleType.clear();
    // The same steps as in the test above, but this time the fallback car is configured.
    RentCar::CancelRentCar();
    EXPECT_EQ(GameplaySettings::VehicleType.Value(), "Pickup01");
}

} // namespace
} // namespace holdvane
