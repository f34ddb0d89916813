/*
 * Drives car ownership, stat upgrades, the garage's commands and the saved car sequence against a
 * store and car list that the fixture writes as JSON. The fixture's constructor fills the
 * configuration, and the base set-up then runs before the delayed modules are initialised. The
 * test bodies act through the static CarSettingsHandler and check the outcome in Store(), so
 * balances carry from step to step within a test. Restart() repeats the start-up to show what the
 * profile kept. The last test needs no store and checks the stage arithmetic alone.
 */
#include "engine/reflect/type_info.h"
#include "foundation/modules/delayed_core_module.h"
#include "foundation/util/object_serializer.h"
#include "garage/cars/car_sequence.h"
#include "garage/cars/car_settings_commands.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/scene/garage_manager.h"
#include "services/analytics/exponea_wrapper.h"
#include "store/store_test.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

// Three stages that cost 1000, 2000 and 4000 coins and add 0.1 each. The text goes into the
// fixture's JSON as a format argument, so its braces stay single, while those of the format string
// itself are doubled.
std::string Stages() {
    return R"([{"statIncrease": 0.1, "SoftCurrencyPrice": 1000}, {"statIncrease": 0.1, "SoftCurrencyPrice": 2000},
               {"statIncrease": 0.1, "SoftCurrencyPrice": 4000}])";
}

class CarOwnershipTest : public StoreTest {
protected:
    // The amounts are tuned to the tests: from 2500 coins, the Roadster at 1500 leaves 1000, too
    // little for the Buggy at 5000. A first health stage at 1000 leaves 1500, too little for the
    // second at 2000. Changing the initial count or a price breaks these refusals.
    CarOwnershipTest() {
        nodes = FeatureSet() + WheelContainers() +
                fmt::format(R"("store": {{"defaultCurrency": "Coins",
            "currencies": [{{"id": "Coins", "initialCount": 2500}}, {{"id": "Stars"}}, {{"id": "CarUpgrades_Health"}},
                           {{"id": "LootCrate"}}],
            "items": [{{"itemID": "vehicle01"}}, {{"itemID": "vehicle02",
                        "costs": [{{"currencyID": "Coins", "amount": 1500}}]}},
                      {{"itemID": "vehicle03", "costs": [{{"currencyID": "Coins", "amount": 5000}}]}}]}},
            "holdvane_vehiclesInfo": {{"items": [
                {{"id": "StarterCoupe", "healthUpgrades": {0}}},
                {{"id": "Roadster", "vehicleStoreItemKey": "vehicle02", "healthUpgrades": {0}}},
                {{"id": "Buggy", "vehicleStoreItemKey": "vehicle03"}}]}},
            "holdvane_carSequence": {{"carSequenceData": [{{"ID": "BattleSequence", "Count": 4}}]}})",
                            Stages());
        // Roadster comes in three chunks at the default 500 coins each; Buggy has no chunks and sells at its price.
        WriteContent("Prefabs/DividedCars/CarsData.asset",
                     R"({"$type": "VoxelModelDividerData", "carsData": [{"ID": "Roadster", "chunksCount": 3}]})");
    }
    void SetUp() override {
        StoreTest::SetUp();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    // Keeps the order of SetUp, so that the lines after a restart meet initialised modules again.
    // Tests fetch car states anew afterwards instead of using references taken before it.
    void Restart() {
        StoreTest::Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    // Reads the handler's sequence at the time of the call, so a later comparison sees later
    // changes. The result of GetCarSequence is dereferenced unchecked, which requires
    // "BattleSequence" to stay in the fixture's configuration.
    static const std::vector<std::string>& Slots() {
        return CarSettingsHandler::GetCarSequence("BattleSequence")->Cars;
    }
};

TEST_F(CarOwnershipTest, AFreshProfileOwnsTheDefaultCarSelectedAndInTheFirstSlot) {
    ASSERT_TRUE(CarSettingsHandler::CurrentCar());
    EXPECT_EQ(CarSettingsHandler::CurrentCar()->ID(), "StarterCoupe");
    EXPECT_EQ(CarSettingsHandler::SelectedCarID(), "StarterCoupe");
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("StarterCoupe"));
    EXPECT_FALSE(CarSettingsHandler::IsCarObtained("Roadster"));
    // The list has the configured Count of 4 from the start, and an unfilled slot is an empty
    // string, not a missing entry.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"StarterCoupe", "", "", ""}));
    // Only the default car starts without its new mark, and a car not owned is never new.
    EXPECT_FALSE(CarSettingsHandler::GetState("StarterCoupe")->IsNew());
    EXPECT_FALSE(CarSettingsHandler::IsAnyCarNew());
}

TEST_F(CarOwnershipTest, BuyingACarTakesItsPriceOnceFillsTheFirstEmptySlotAndSurvivesARestart) {
    int unlocked = 0;
    // The lambda refers to a local counter while the event is static, so the listener has to be
    // removed before this test returns.
    CarSettingsHandler::CarUnlocked.Add(&listener, [&](const VehicleInfo&) { ++unlocked; });
    CarSettingsHandler::SetCurrent("Roadster");
    EXPECT_TRUE(CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency());
    EXPECT_FALSE(CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency());
    // 2500 - 3 * 500 = 1000: the purchase was charged once, and the refused second attempt took
    // nothing.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1000);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"StarterCoupe", "Roadster", "", ""}));
    // A repeated unlock report does not put the car into a second slot.
    Store().UnlockStoreItem("vehicle02");
    EXPECT_EQ(Slots(), (std::vector<std::string>{"StarterCoupe", "Roadster", "", ""}));
    EXPECT_TRUE(CarSettingsHandler::GetState("Roadster")->IsNew());
    CarSettingsHandler::CarUnlocked.RemoveAll(&listener);

    // Too little money: nothing changes.
    CarSettingsHandler::SetCurrent("Buggy");
    EXPECT_FALSE(CarSettingsHandler::TryPurchaseCurrentCarWithSoftCurrency());
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1000);
    EXPECT_FALSE(CarSettingsHandler::IsCarObtained("Buggy"));

    // Ownership, balance and slot order must all come back from the saved profile, not from what
    // the handler held in memory.
    Restart();
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("Roadster"));
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1000);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"StarterCoupe", "Roadster", "", ""}));
}

TEST_F(CarOwnershipTest, AStageBoughtForACarIsReportedAsSpentInTheGarage) {
    using ExponeaImplementation::ExponeaWrapper;
    // Starts from another location, so that "GarageScreen" below can only have been set by the
    // upgrade itself.
    ExponeaWrapper::SetSpendingLocation(ExponeaImplementation::SpendingLocations::StoreScreen);
    // Left empty until the callback runs, which tells "never called" apart from "called with
    // false". The check follows directly, so the callback has to run before TryUpgrade returns.
    std::optional<bool> result;
    CarSettingsHandler::GetState("StarterCoupe")
        ->TryUpgrade(CarUpgradeType::Health, UpgradeAquiringCurrencies::Soft, [&](bool success) { result = success; });
    ASSERT_EQ(result, true);
    EXPECT_EQ(ExponeaWrapper::myLastSpending.location, "GarageScreen");
}

TEST_F(CarOwnershipTest, AHealthStageAtDefaultPricesTakesAThousandCoinsAndSurvivesARestart) {
    CarSettingsState& car = *CarSettingsHandler::GetState("StarterCoupe");
    std::string currency;
    std::int64_t price = 0;
    // Currency and price are filled in through the last two arguments; with no stage bought yet,
    // the price is that of the first one.
    ASSERT_TRUE(car.IsStatUpgradable(CarUpgradeType::Health, UpgradeAquiringCurrencies::Soft, currency, price));
    EXPECT_EQ(currency, "Coins");
    EXPECT_EQ(price, 1000);
    std::optional<bool> result;
    car.TryUpgrade(CarUpgradeType::Health, UpgradeAquiringCurrencies::Soft, [&](bool success) { result = success; });
    EXPECT_EQ(result, true);
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1500);
    // One stage of 0.1 is bought and two are left, so the current value lies 2 * 0.1 below the
    // maximum: 0.3 against 0.5.
    EXPECT_FLOAT_EQ(car.GetStatDisplayUpgradeValue(CarUpgradeType::Health, UpgradeValueStage::Current), 0.3f);
    EXPECT_FLOAT_EQ(car.GetStatDisplayUpgradeValue(CarUpgradeType::Health, UpgradeValueStage::Max), 0.5f);
    // Too little money for the next stage: nothing is paid or stored.
    car.TryUpgrade(CarUpgradeType::Health, UpgradeAquiringCurrencies::Soft, [&](bool success) { result = success; });
    // The variable still held true from the first upgrade, so false proves that the callback ran
    // again. The second stage costs 2000 and 1500 coins are left.
    EXPECT_EQ(result, false);
    EXPECT_EQ(car.Stage(CarUpgradeType::Health), 1);

    Restart();
    const CarSettingsState& restarted = *CarSettingsHandler::GetState("StarterCoupe");
    EXPECT_EQ(restarted.Stage(CarUpgradeType::Health), 1);
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1500);

    const CarGameplaySetup setup = restarted.GetCarGameplaySetup();
    const auto bytes = setup.Encode();
    // Compiles only while Encode returns a type whose size is a constant, so a change to the
    // record's length stops the build.
    static_assert(bytes.size() == 2544);
    // Health follows performance in the record.
    EXPECT_EQ(bytes[148], 1);
    EXPECT_EQ(bytes[144], 0);
    EXPECT_EQ(CarGameplaySetup::Decode(bytes), setup);
    EXPECT_EQ(CarGameplaySetup::Decode(bytes)->HealthUpgrade, 1);
}

// The fixture lists no armor stages for the Buggy. Having none counts as complete, so such a stat
// is never offered for sale.
TEST_F(CarOwnershipTest, AStatWithoutStagesIsAtItsMaximumAndCannotBeBought) {
    CarSettingsState& car = *CarSettingsHandler::GetState("Buggy");
    EXPECT_TRUE(car.IsStatMaxLevel(CarUpgradeType::Armor));
    EXPECT_FALSE(car.IsStatUpgradable(CarUpgradeType::Armor));
    // This id begins with "CarUpgrade_", whereas the fixture's health currency begins with
    // "CarUpgrades_", so one cannot be derived from the other. An enum value outside the known
    // stats gives an empty id.
    EXPECT_EQ(CarSettingsHandler::GetStatCurrencyID(CarUpgradeType::Nitro), "CarUpgrade_Nitro");
    EXPECT_EQ(CarSettingsHandler::GetStatCurrencyID(static_cast<CarUpgradeType>(9)), "");
}

TEST_F(CarOwnershipTest, TheGaragesButtonsBuyTheCarTryWheelsOnAndGrantCrates) {
    const engine::TypeInfo& commands = engine::TypeOf<CarSettingsCommands>();
    // Finds a command by its name and number of arguments, then calls it with no object.
    // ASSERT_TRUE leaves just this lambda when the command is missing, so the test goes on, marked
    // as failed.
    const auto call = [&](const char* name, std::vector<engine::Boxed> arguments = {}) {
        const engine::CommandInfo* command = commands.FindCommand(name, arguments.size());
        ASSERT_TRUE(command) << name;
        commands.Call(*command, nullptr, arguments);
    };
    CarSettingsHandler::SetCurrent("Roadster");
    call("TryPurchaseCurrentCarWithCurrency");
    EXPECT_TRUE(CarSettingsHandler::IsCarObtained("Roadster"));
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1000);
    // The next car costs more than is left: nothing is paid.
    CarSettingsHandler::SetCurrent("Buggy");
    call("TryPurchaseCurrentCarWithCurrency");
    EXPECT_FALSE(CarSettingsHandler::IsCarObtained("Buggy"));
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 1000);

    CarSettingsState& shown = *GarageManager::CurrentCar();
    // Copied by value before the change, since the preview on the same car object is about to be
    // replaced.
    const std::string fitted = shown.GetPreviewWheelsID();
    call("ChangeCarWheels", {engine::Boxed::Of(std::string("Wheels_Offroad"))});
    EXPECT_EQ(shown.GetPreviewWheelsID(), "Wheels_Offroad");
    call("ResetCarWheels");
    EXPECT_EQ(shown.GetPreviewWheelsID(), fitted);

    call("GrantLootCrate");
    // The fixture gives LootCrate no initial count, so a single call accounts for all 3.
    EXPECT_EQ(Store().GetCurrencyCount("LootCrate"), 3);
}

// Unlocking the store item directly costs nothing, yet it still puts the Roadster into the second
// slot, as a purchase does. An unknown sequence name gives an empty result instead of bytes.
TEST_F(CarOwnershipTest, ASequenceWrittenAsBytesReadsBackWithItsCars) {
    Store().UnlockStoreItem("vehicle02");
    const auto bytes = CarSettingsHandler::GetCarSequenceSerialized("BattleSequence");
    ASSERT_TRUE(bytes);
    const auto read = Velmoran::ObjectSerializer::DeserializeBinary<CarSequence>(engine::ByteSpan(*bytes));
    EXPECT_EQ(read.Cars, (std::vector<std::string>{"StarterCoupe", "Roadster", "", ""}));
    EXPECT_EQ(read.data.ID, "BattleSequence");
    EXPECT_FALSE(CarSettingsHandler::GetCarSequenceSerialized("NoSuchSequence"));
}

// With 1 as the second argument, one default stage gives 0.8 in the first function and 1.1 in the
// second. The stages add up and do not multiply: 1 + 3 * 0.1 = 1.3, not 1.1 cubed.
TEST(CarStatValues, StagesAddUpAsTheMatchReadsThem) {
    const std::vector<CarUpgradeValues> stages(3, CarUpgradeValues{});
    EXPECT_FLOAT_EQ(CarSettingsState::GetUpgradeModifierValue(stages, 1, 1), 0.8f);
    EXPECT_FLOAT_EQ(CarSettingsState::GetUpgradeModifierValue2(stages, 1, 1), 1.1f);
    // A stage count beyond the list counts as all stages.
    EXPECT_FLOAT_EQ(CarSettingsState::GetUpgradeModifierValue2(stages, 1, 7), 1.3f);
}

} // namespace
} // namespace holdvane
