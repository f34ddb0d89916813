/*
 * Checks how wheel upgrade stages are priced, bought, stored and shown, and how the wheel
 * catalogues are searched and read. The fixture runs a store with a small catalogue and gets the
 * upgrade state of the current car's wheels through WheelUpgradesHandler. IsStatUpgradable()
 * quotes a currency and price, TryUpgrade() reports through a callback, and a bought stage appears
 * in the car's setup and in the item's stored data. The display test builds its settings directly
 * from a wheel kind and stage counters, and the two catalogue tests need no store at all.
 */
#include "engine/resources/content_reader.h"
#include "engine/resources/json_value.h"
#include "foundation/modules/delayed_core_module.h"
#include "game_types.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/widgets/wheel_data.h"
#include "garage/widgets/wheel_upgrades_handler.h"
#include "garage/widgets/wheel_upgrades_settings.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Type = WheelUpgradeType;
using Pay = UpgradeAquiringCurrencies;
using Stage = UpgradeValueStage;

/// The default car on the "Street" wheels of the test wheel kinds, with 250 coins and 1 star.
class WheelUpgradesTest : public StoreTest {
protected:
    // The data is put together in the constructor because GoogleTest calls SetUp() after it, so
    // the nodes are complete when the store starts.
    WheelUpgradesTest() {
        nodes = FeatureSet() + WheelContainers() + R"("store": {"defaultCurrency": "Coins",
                "currencies": [{"id": "Coins", "initialCount": 250}, {"id": "Stars", "initialCount": 1},
                               {"id": "WheelUpgrades_Grip"}], "items": []},
            "holdvane_vehiclesInfo": {"items": [{"id": "StarterCoupe"}]},
            "holdvane_carSequence": {"carSequenceData": [{"ID": "BattleSequence", "Count": 4}]})";
    }
    void SetUp() override {
        StoreTest::SetUp();
        // Runs the delayed modules' start at once, after the store is up, so the tests need not
        // wait for it.
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    // The delayed modules have to be started again after each restart, just as in SetUp(). State
    // fetched earlier belongs to the previous run, so tests call Worn() again.
    void Restart() {
        StoreTest::Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    static std::shared_ptr<WheelUpgradesSettings> Worn() {
        return WheelUpgradesHandler::GetState(CarSettingsHandler::CurrentCar()->GetWheelsID());
    }
};

TEST_F(WheelUpgradesTest, AStageIsPaidOnceStoredInTheItemAndCarriedInTheCarRecord) {
    auto wheels = Worn();
    ASSERT_TRUE(wheels);
    EXPECT_EQ(WheelUpgradesHandler::CurrentWheels(), wheels);
    std::string currency;
    std::int64_t price = 0;
    // Currency and price are filled in by the call. The currency is set even when the answer is
    // false, as the refused parts payment below shows.
    EXPECT_TRUE(wheels->IsStatUpgradable(Type::Grip, Pay::Soft, currency, price));
    EXPECT_EQ(currency, "Coins");
    EXPECT_EQ(price, 100);
    // A price of 0 closes that way to pay; the parts currency is empty anyway.
    EXPECT_FALSE(wheels->IsStatUpgradable(Type::Grip, Pay::Upgrade, currency, price));
    EXPECT_EQ(currency, "WheelUpgrades_Grip");

    // Empty until the callback runs, which keeps "no answer yet" apart from "refused". A coin
    // payment answers within the call, so no frames are run here.
    std::optional<bool> result;
    wheels->TryUpgrade(Type::Grip, Pay::Soft, [&](bool success) { result = success; });
    EXPECT_EQ(result, true);
    // 250 coins less the price of 100.
    EXPECT_EQ(Store().GetCurrencyCount("Coins"), 150);
    EXPECT_EQ(CarSettingsHandler::CurrentCar()->GetCarGameplaySetup().GripUpgrade, 1);
    // The next stage costs 200 coins and cannot be paid in stars: refused before any payment.
    wheels->TryUpgrade(Type::Grip, Pay::Soft, [&](bool success) { result = success; });
    EXPECT_EQ(result, false);
    wheels->TryUpgrade(Type::Grip, Pay::Hard, [&](bool success) { result = success; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(Store().GetCurrencyCount("Stars"), 1);

    // The direct purchases refuse too: the second grip stage has no star price, and these wheels no jump stages.
    EXPECT_FALSE(wheels->TryUpgradeGrip(Pay::Hard));
    EXPECT_FALSE(wheels->TryUpgradeJump(Pay::Soft));

    Restart();
    const auto restarted = Worn();
    // The stage comes back from stored data: one grip stage was bought and no heal stage.
    EXPECT_EQ(restarted->gripStage, 1);
    EXPECT_EQ(restarted->healStage, 0);
    EXPECT_EQ(WheelUpgradesHandler::CurrentGarageWheels(), restarted);
    // Raises the stage from 1 to 2, the last one for these wheels, so they are at the maximum and
    // nothing more can be bought.
    restarted->UpgradeGrip();
    EXPECT_TRUE(restarted->IsStatMaxLevel(Type::Grip));
    EXPECT_FALSE(restarted->IsStatUpgradable(Type::Grip));
    // The stage is kept in the item's custom data as text.
    EXPECT_EQ(*RandomizedItemDataBase::GetItem(CarSettingsHandler::CurrentCar()->GetWheelsID(), false)
                   ->GetCustomData("wh_upg_grip"),
              "2");
}

TEST_F(WheelUpgradesTest, ShownValuesAddTheTierAndTheStagesWithinZeroToOne) {
    const auto street = WheelsHandler::GetWheels("Street");
    const auto offroad = WheelsHandler::GetWheels("Offroad");
    struct Case {
        std::shared_ptr<WheelData> kind;
        int grip, tier;
        Stage stage;
        float shown;
    };
    // Street grip starts at 0.1 and gains 0.2 with each of its two stages: 0.1, 0.3, 0.5. The tier
    // is added on top and the sum is held within 0 and 1, so tier 25 ends at 1 and tier -10 at 0.
    const Case cases[] = {
        {street, 0, 0, Stage::Current, 0.1f}, {street, 0, 0, Stage::Next, 0.3f}, {street, 1, 0, Stage::Next, 0.5f},
        {street, 2, 0, Stage::Next, 0.5f},    // the last stage: Next is Max
        {street, 9, 0, Stage::Current, 0.5f}, // a counter past the list counts the whole list
        {street, 2, 25, Stage::Max, 1.f},     {offroad, 0, 5, Stage::Max, 0.3f}, {offroad, 0, -10, Stage::Max, 0.f},
    };
    for (const Case& c : cases) {
        const WheelUpgradesSettings wheels(c.kind, c.grip, 0, 0, c.tier);
        EXPECT_FLOAT_EQ(wheels.GetStatDisplayUpgradeValue(Type::Grip, c.stage), c.shown)
            << c.kind->ID << " stage " << c.grip << " tier " << c.tier;
    }
    // No stages: at the maximum from the start. A counter past a shortened list: no maximum, yet nothing to buy.
    EXPECT_TRUE(WheelUpgradesSettings(offroad, 0, 0, 0, 0).IsStatMaxLevel(Type::Jump));
    // The maximum is reached at exactly 2 stages, so a counter of 9 does not count as the maximum,
    // though there is no stage left to sell.
    const WheelUpgradesSettings past(street, 9, 0, 0, 0);
    EXPECT_FALSE(past.IsStatMaxLevel(Type::Grip));
    EXPECT_FALSE(past.IsStatUpgradable(Type::Grip));
    EXPECT_EQ(WheelUpgradesHandler::GetStatCurrencyID(Type::Jump), "WheelUpgrades_Jumping");
    EXPECT_EQ(WheelUpgradesHandler::GetStatCurrencyID(static_cast<Type>(7)), "");
}

TEST_F(WheelUpgradesTest, AVideoBuysAStageOnlyWhileVideosAreNotFree) {
    auto wheels = Worn();
    std::string currency;
    std::int64_t price = 0;
    EXPECT_TRUE(wheels->IsStatUpgradable(Type::Grip, Pay::RV, currency, price));
    EXPECT_EQ(price, 1);
    // Without an advertisements service the video fails: nothing is bought.
    std::optional<bool> result;
    // The answer to a video comes later through the callback, which writes to the local result;
    // the test therefore waits for it before going on.
    wheels->TryUpgrade(Type::Grip, Pay::RV, [&](bool success) { result = success; });
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }, 5));
    EXPECT_EQ(result, false);
    EXPECT_EQ(wheels->gripStage, 0);
}

TEST(WheelCatalogues, LookUpsTakeTheFirstOfAnIdAndHubsAreKnownByTheirModel) {
    WheelTypesData wheels;
    for (const char* id : {"Sport", "Sport", "Mud"}) {
        auto model = std::make_shared<WheelResourceData>();
        model->ID = id;
        // The radius is the position in the list, 0, 1 and 2, which tells the two "Sport" entries
        // apart: a look-up that gives 0 has found the first.
        model->radius = static_cast<float>(wheels.wheelModelData.size());
        wheels.wheelModelData.push_back(model);
    }
    // The list of IDs keeps duplicates and the order of the catalogue.
    EXPECT_EQ(wheels.GetAllWheelIDs(), (std::vector<std::string>{"Sport", "Sport", "Mud"}));
    EXPECT_EQ(wheels.GetWheelModelData("Sport")->radius, 0);
    EXPECT_TRUE(wheels.DoesWheelModelExist("Mud"));
    // Look-ups distinguish upper and lower case.
    EXPECT_FALSE(wheels.DoesWheelModelExist("mud"));

    WheelData kind;
    kind.ID = "Racer";
    // This model's ID is "Mud", so getting "Racer" below shows that a wheel kind answers with its
    // own ID.
    kind.modelData = wheels.wheelModelData[2];
    EXPECT_EQ(kind.GetID(), "Racer");
    WheelHubData hub;
    // The hub takes its ID from this resource, so it is set before GetID() is called.
    hub.resourceData = std::make_shared<WheelHubResourceData>();
    hub.resourceData->ID = "Spokes";
    EXPECT_EQ(hub.GetID(), "Spokes");
}

TEST(WheelCatalogues, TheWheelCatalogueTextKeepsItsDistributionShapeBesideItsModels) {
    // The game's types are registered before the reader fills one of them.
    RegisterGameTypes();
    WheelTypesData wheels;
    engine::ContentReader reader("BakedData/Wheels/WheelData");
    // The keys are given out of time order, 1 before 0, and the value at time 1 still has to be
    // 0.25.
    reader.Read(engine::JsonValue::Parse(R"({
        "RandomDistribution": {"keys": [{"time": 1, "value": 0.25}, {"time": 0, "value": 1}]},
        "wheelModelData": [{"ID": "Street", "hubOffset": 0.14}]
    })"),
                wheels);
    ASSERT_EQ(wheels.RandomDistribution.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(wheels.RandomDistribution.Evaluate(1), 0.25f);
    EXPECT_EQ(wheels.GetAllWheelIDs(), (std::vector<std::string>{"Street"}));
    // The text has no hubScale, so the model keeps its default of 1.
    EXPECT_FLOAT_EQ(wheels.wheelModelData[0]->hubScale, 1);
    EXPECT_FALSE(wheels.wheelsObtained);
}

} // namespace
} // namespace holdvane
