/*
 * Follows wheels, hubs and slot modifiers from the player's inventory onto a car and into the
 * record that a match reads. RandomizedItemDataBase holds the items, and a car names what it wears
 * by unique id, so the tests compare ids, and item pointers where identity matters. Wearing,
 * previewing and resetting raise events whose order is checked as well. Restarting or rebuilding
 * the inventory shows how a car finds its items again, or falls back to the default ones.
 */
#include "foundation/modules/delayed_core_module.h"
#include "garage/cars/car_settings_handler.h"
#include "garage/cars/car_settings_state.h"
#include "garage/cars/item_usage_manager.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/items/randomized_item_data_base.h"
#include "progression/items/wheels_handler.h"
#include "store/store_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Item = std::shared_ptr<RandomizedItemData>;

/// Two cars on the shipped wheel and hub models and the shipped modifier kinds; the Roadster has two slots.
class CarWheelsTest : public StoreTest {
protected:
    CarWheelsTest() {
        nodes = FeatureSet() + WheelContainers() + R"("store": {"defaultCurrency": "Coins",
                "currencies": [{"id": "Coins"}], "items": []},
            "holdvane_modifiersDataConfig": {"modifiers": [{"type": "Damage"}, {"type": "Armor"}]},
            "holdvane_vehiclesInfo": {"items": [{"id": "StarterCoupe"}, {"id": "Roadster", "modSlots": 2}]},
            "holdvane_carSequence": {"carSequenceData": [{"ID": "BattleSequence", "Count": 4}]})";
    }
    // The listener is added before the modules are initialised, because the default items and the
    // cars' slot items are made during that step and would otherwise be missed.
    void SetUp() override {
        StoreTest::SetUp();
        RandomizedItemDataBase::ItemGenerated.Add(&listener, [this](const Item& item) { generated.push_back(item); });
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    void Restart() {
        StoreTest::Restart();
        Velmoran::DelayedCoreModule::InitializeNow();
    }
    // With true as the second argument, GetItem gives an item even for an id that nothing has made
    // before. The tests rely on this to put wheels and hubs into the inventory.
    static Item PlayerItem(const std::string& text) { return RandomizedItemDataBase::GetItem(text, true); }

    std::vector<Item> generated;
};

TEST_F(CarWheelsTest, TheDefaultWheelsAndHubAreUsableWhateverTheirFlagSays) {
    for (const std::string& id : {WheelsHandler::DefaultWheelsItem(), WheelsHandler::DefaultWheelHubItem()}) {
        const Item item = PlayerItem(id);
        ASSERT_TRUE(item) << id;
        // The flag is forced to false, so a true result can come only from the item being a
        // default one.
        item->isUsable = false;
        EXPECT_TRUE(item->IsUsable()) << id;
    }
    // Any other wheel or hub goes by its flag.
    for (const std::string& id : {std::string("0/Wheel/Offroad/1/0/0/0/"), std::string("0/WheelHub/Disc/1/0/0/0/")}) {
        // This hub is the same Disc model as the default one and differs in a single number of its
        // id, so the exemption goes by the whole id and not by the model.
        const Item item = PlayerItem(id);
        ASSERT_TRUE(item) << id;
        item->isUsable = false;
        EXPECT_FALSE(item->IsUsable()) << id;
        item->isUsable = true;
        EXPECT_TRUE(item->IsUsable()) << id;
    }
}

TEST_F(CarWheelsTest, EveryCarStartsOnTheDefaultWheelsAndHubsMadeOnceForThePlayer) {
    const std::string wheels = "0/Wheel/Street/0/0/0/0/";
    const std::string hubs = "0/WheelHub/Disc/0/0/0/0/";
    EXPECT_EQ(WheelsHandler::DefaultWheelsItem(), wheels);
    EXPECT_EQ(WheelsHandler::DefaultWheelHubItem(), hubs);
    for (const auto& car : CarSettingsHandler::CarStates()) {
        EXPECT_EQ(car->GetWheelsID(), wheels);
        EXPECT_EQ(car->GetPreviewWheelHubsID(), hubs);
        ASSERT_TRUE(car->GetWheelItem());
        EXPECT_EQ(car->GetWheelItem()->ItemUniqueID(), wheels);
    }
    // Made once: the two defaults and one slot item per car.
    EXPECT_EQ(generated.size(), 4u);
    // The id ends with one empty "S:" part per slot, two for the Roadster's modSlots of 2.
    EXPECT_EQ(CarSettingsHandler::GetState("Roadster")->GetCarModsItem()->ItemUniqueID(),
              "0/CarSlots/Roadster/0/0/0/2/S:/S:/");
    EXPECT_TRUE(ItemUsageManager::IsInUse(wheels));
    EXPECT_EQ(WheelsHandler::CurrentWheels()->ItemUniqueID(), wheels);
    EXPECT_EQ(WheelsHandler::GetWheels("Street")->GetID(), "Street");
    // A car that wears no hub has none, and that is no fault.
    log.Take(engine::LogLevel::Error);
    // The errors logged so far have just been taken out, so the empty log below speaks for
    // clearing and reading the hubs alone.
    CarSettingsHandler::CurrentCar()->ClearWheelHubs();
    EXPECT_FALSE(WheelsHandler::CurrentWheelHubs());
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());

    Restart();
    EXPECT_EQ(CarSettingsHandler::GetState("Roadster")->GetWheelsID(), wheels);
    // Restart does not clear the list, so an unchanged count means that the defaults and slot
    // items were found again and not made a second time.
    EXPECT_EQ(generated.size(), 4u);
}

TEST_F(CarWheelsTest, WornItemsCarryTheirModifiersIntoTheCarRecordAndTheMatch) {
    CarSettingsState& car = *CarSettingsHandler::GetState("Roadster");
    const Item wheel = PlayerItem("0/Wheel/Offroad/3/0/0/1/M:DD_20_2/");
    const Item hub = PlayerItem("0/WheelHub/Star/1/0/0/1/M:DT_5_1/");
    // Slot 0 stays empty on purpose: the lists below must close the gap.
    car.GetCarModsItem()->TryApplyModToSlot(1, ModifiablePropertyInstance("DD", 10, 0));
    car.SetWheels(wheel->ItemUniqueID());
    car.SetWheelHubs(hub->ItemUniqueID());
    const std::vector<std::string> order = [&] {
        std::vector<std::string> texts;
        for (const auto& mod : car.GetAllAppliedMods())
            texts.push_back(mod.InstanceToString());
        return texts;
    }();
    // Slot modifiers come first, then the wheel's, then the hub's. The empty slot 0 is skipped, so
    // DD_10_0 leads although it sits in slot 1.
    EXPECT_EQ(order, (std::vector<std::string>{"DD_10_0", "DD_20_2", "DT_5_1"}));

    const CarGameplaySetup setup = car.GetCarGameplaySetup();
    // The record carries the model's name and the tier taken out of the item's id, not the id
    // itself: "0/Wheel/Offroad/3/..." becomes "Offroad" and 3.
    EXPECT_EQ(setup.WheelID, "Offroad");
    EXPECT_EQ(setup.WheelTier, 3);
    EXPECT_EQ(setup.WheelHubsID, "Star");
    // The record packs the modifiers in the same order: slot at index 0, wheel at 1, hub at 2, and
    // nothing from 3 on.
    EXPECT_EQ(setup.Mods[1], (NetworkModifier{"DD", 20, 2}));
    EXPECT_EQ(setup.Mods[3], NetworkModifier{});

    // A bot in this car wears the player's hubs, but neither the wheels nor any modifier, at the tier of at most 3.
    for (const auto& [tier, stage] : {std::pair(5, 3), std::pair(2, 2)}) {
        // The stages follow from the tier passed in, not from what the player bought: 5 is capped
        // to 3, and 2 stays 2. The wheel tier is set as well, although no wheel is named.
        const CarGameplaySetup bot = car.GetAICarGameplaySetup(tier);
        EXPECT_EQ(bot.HealthUpgrade, stage);
        EXPECT_EQ(bot.JumpUpgrade, stage);
        EXPECT_EQ(bot.WheelTier, stage);
        EXPECT_EQ(bot.WheelHubsID, "Star");
        EXPECT_EQ(bot.WheelID, "");
        EXPECT_EQ(bot.Mods[0], NetworkModifier{});
    }

    // What the match puts on the car from the record: only the wheel's damage modifier left, 1.2 times.
    car.GetCarModsItem()->TryApplyModToSlot(1, ModifiablePropertyInstance("DT", 1, 0));
    // The line above replaced the damage modifier in slot 1, so the wheel's DD_20_2 alone acts on
    // Damage: 1 + 20 / 100 = 1.2. Had DD_10_0 stayed, the result would be different.
    car.ClearWheelHubs();
    PlayerGameplayProperties properties;
    std::vector<ModifiablePropertyInstance::NetworkModifiableProperty> records;
    // Goes over the whole array, unfilled entries with an empty id included, so ApplyAllMods has
    // to accept those without any effect.
    for (const NetworkModifier& mod : car.GetCarGameplaySetup().Mods)
        records.push_back(ModifiablePropertyInstance(mod.ID, mod.Value, mod.Tier).ToNetworkProperty());
    ModifiablePropertyUtility::ApplyAllMods(properties, records);
    EXPECT_FLOAT_EQ(properties.Damage.GetModifiedValue(), 1.2f);
}

TEST_F(CarWheelsTest, ACarTakesItsSlotItemAnewWhenCloudDataRebuildsTheInventory) {
    CarSettingsState& car = *CarSettingsHandler::GetState("Roadster");
    // Holding this pointer keeps the old item alive, so the new one cannot reuse its address and
    // the inequality below is meaningful.
    const Item before = car.GetCarModsItem();
    before->TryApplyModToSlot(0, ModifiablePropertyInstance("DD", 20, 2));
    Velmoran::Core::GetModule<RandomizedItemDataBase>()->DeserializeAndValidate();
    const Item after = car.GetCarModsItem();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, RandomizedItemDataBase::GetItem(before->ItemUniqueID(), false));
    // The modifier was put on the old object, so finding it on the new one shows that it passed
    // through the stored data.
    EXPECT_EQ(after->TryGetModInstance(0), ModifiablePropertyInstance("DD", 20, 2));
}

TEST_F(CarWheelsTest, APreviewIsUndoneByWearingTheWornItemAgain) {
    CarSettingsState& car = *CarSettingsHandler::GetState("Roadster");
    std::vector<std::string> heard;
    // Both listeners write to one list, which therefore records the order between the car's own
    // event and the handler's.
    car.WheelHubsChanged.Add(&listener, [&] { heard.push_back("car"); });
    WheelsHandler::WheelHubsChanged.Add(&listener,
                                        [&](const std::string& id, CarSettingsState*) { heard.push_back(id); });
    const std::string worn = car.GetWheelHubsID();
    const std::string other = PlayerItem("0/WheelHub/Steel/0/0/0/0/")->ItemUniqueID();

    // With no preview set, there is nothing to undo and no event is raised.
    car.ResetWheelHubsToSelected();
    EXPECT_TRUE(heard.empty());
    car.SetPreviewWheelHubs(other);
    // A preview changes what is shown, while the worn id stays as it was for the reset to return
    // to.
    EXPECT_EQ(car.GetWheelHubsID(), worn);
    car.ResetWheelHubsToSelected();
    EXPECT_EQ(car.GetPreviewWheelHubsID(), worn);
    // Wearing tells everyone before the car itself; a preview tells the car first.
    EXPECT_EQ(heard, (std::vector<std::string>{"car", other, worn, "car"}));

    car.SetWheelHubs(other);
    EXPECT_EQ(ItemUsageManager::GetOwner(other), "Roadster");
    const std::string lost = PlayerItem("0/Wheel/Offroad/1/0/0/0/")->ItemUniqueID();
    car.SetWheels(lost);
    // Destroyed while the car still wears it, so the saved profile names wheels that the inventory
    // cannot supply after the restart.
    RandomizedItemDataBase::DestroyItem(lost);
    Restart();
    // The hubs still exist and come back, so losing the wheels does not reset the rest of the car.
    EXPECT_EQ(CarSettingsHandler::GetState("Roadster")->GetWheelHubsID(), other);
    EXPECT_EQ(CarSettingsHandler::GetState("Roadster")->GetPreviewWheelHubsID(), other);
    // Wheels the player no longer holds are not worn: the car is back on the default ones.
    EXPECT_EQ(CarSettingsHandler::GetState("Roadster")->GetWheelsID(), WheelsHandler::DefaultWheelsItem());
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::Contains(::testing::HasSubstr("which the player no longer holds")));
}

} // namespace
} // namespace holdvane
