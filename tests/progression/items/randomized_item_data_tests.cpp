/*
 * Checks how an item is written to text and read back, and what happens to damaged texts.
 * ApplyData fills an item, ItemToString writes its whole state and ItemUniqueID a reduced form
 * that serves as its identity; FromText reads both. ValidateData is the strict gate and FromText
 * the lenient reader, so a text can be refused by the one and still be read by the other. The last
 * tests take items and modifier kinds from the shipped configuration.
 */
#include "framework/core/service_interfaces.h"
#include "items_test.h"
#include "progression/items/item_resource_data.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/items/randomized_item_data.h"

#include <gmock/gmock.h>

#include <set>

namespace holdvane {
namespace {

using Mods = std::vector<std::optional<ModifiablePropertyInstance>>;

// The fields are version, type, name, tier, two flags, the number of entries, the entries and the
// custom data. "M:" marks a rolled modifier and "S:" a slot, which may be empty.
constexpr std::string_view wheelText =
    "0/Wheel/Offroad/2/1/1/3/M:CH_12_2/M:DD_20_2/S:/wh_upg_grip:1,wh_upg_heal:0,wh_upg_jump:0,/";
// The identity keeps the rolled modifiers but writes both flags as 0, slots as empty and no custom
// data. Changes to any of these leave it the same.
constexpr std::string_view wheelId = "0/Wheel/Offroad/2/0/0/3/M:CH_12_2/M:DD_20_2/S:/";

class ItemValidation : public ItemsTest {
protected:
    void SetUp() override { Start(""); }
};

TEST_F(ItemValidation, FullTextAndUniqueIdRoundTrip) {
    auto wheel = RandomizedItemData::Create(RandomizedItemTypes::Wheel);
    const Mods mods{ModifiablePropertyInstance("CH", 12, 2), ModifiablePropertyInstance("DD", 20, 2), std::nullopt};
    wheel->ApplyData(RandomizedItemTypes::Wheel, "Offroad", 2, mods);
    // The three stages are stored as custom data, here 1 for grip and 0 for the other two.
    dynamic_cast<RandomizedWheelData&>(*wheel).StoreUpgradeData(1, 0, 0);
    EXPECT_EQ(wheel->ItemToString(), wheelText);
    EXPECT_EQ(wheel->ItemUniqueID(), wheelId);

    ASSERT_TRUE(RandomizedItemData::ValidateData(wheelText));
    const auto read = RandomizedItemData::FromText(wheelText);
    EXPECT_EQ(read->ItemToString(), wheelText);
    EXPECT_EQ(dynamic_cast<RandomizedWheelData&>(*read).Stage(RandomizedWheelData::GripUpdateKey), 1);

    EXPECT_TRUE(read->TryApplyModToSlot(2, ModifiablePropertyInstance("DT", 8, 2)));
    EXPECT_EQ(read->ItemUniqueID(), wheelId) << "slot contents are not part of the identity";
    EXPECT_FALSE(read->TryApplyModToSlot(0, ModifiablePropertyInstance("DT", 8, 2))) << "a rolled entry";
    // Three entries make 2 the last valid index; one past it is refused with false.
    EXPECT_FALSE(read->TryApplyModToSlot(3, ModifiablePropertyInstance("DT", 8, 2)));
    EXPECT_EQ(read->GetAllAppliedMods().size(), 3u);
    // The only slot has just been filled, and -1 reports that no empty one is left.
    EXPECT_EQ(read->GetFirstEmptySlotIndex(), -1);
    // Changes of an item that the inventory does not hold go nowhere.
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::Contains(::testing::StartsWith("CONTAINER FOR ITEM NOT FOUND")));

    auto slots = RandomizedItemData::Create(RandomizedItemTypes::CarSlots);
    slots->ApplyData(RandomizedItemTypes::CarSlots, "Truck", 0, {});
    // With no entries the count is 0 and the entry part disappears, leaving just the separators.
    // Both this text and the shorter id must still validate and lead to the same identity.
    EXPECT_EQ(slots->ItemToString(), "0/CarSlots/Truck/0/1/1/0//");
    EXPECT_EQ(slots->ItemUniqueID(), "0/CarSlots/Truck/0/0/0/0/");
    for (const auto& text : {slots->ItemToString(), slots->ItemUniqueID()}) {
        EXPECT_TRUE(RandomizedItemData::ValidateData(text)) << text;
        EXPECT_EQ(RandomizedItemData::FromText(text)->ItemUniqueID(), slots->ItemUniqueID());
    }
    EXPECT_TRUE(RandomizedItemData::ValidateData(wheelId));
    // An id carries its flags as 0, so an item read from an id is not usable until that is
    // changed.
    EXPECT_FALSE(RandomizedItemData::FromText(slots->ItemUniqueID())->isUsable);
}

TEST(ItemDataConfig, ARandomPickFollowsTheChancesAndFindsNothingInAnEmptyList) {
    ItemDataConfig<ItemResourceData> config;
    EXPECT_EQ(config.GetRandomItem(), nullptr);
    // Entries are named by their index. The middle one has chance 0 and must not be drawn, while
    // 400 draws leave the other two ample room to appear.
    for (const float chance : {1.f, 0.f, 1.f}) {
        auto entry = std::make_shared<ItemResourceData>();
        entry->ID = std::to_string(config.itemResourceData.size());
        entry->chance = chance;
        config.itemResourceData.push_back(entry);
    }
    std::set<std::string> picked;
    for (int pick = 0; pick < 400; ++pick) {
        const auto entry = config.GetRandomItem();
        ASSERT_TRUE(entry);
        picked.insert(entry->ID);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"0", "2"}));
}

TEST(RandomizedItemData, EntriesAndCustomDataRead) {
    RandomizedItemData item;
    // One entry of each sort: a rolled modifier, a filled slot, an empty slot and a slot whose
    // content does not parse. The last counts as empty too, but the search returns the first empty
    // one, index 2.
    item.AppliedMods = {"M:CH_12_2", "S:DD_20_2", "S:", "S:bad"};
    EXPECT_EQ(item.GetFirstEmptySlotIndex(), 2);
    EXPECT_TRUE(item.IsMod(0));
    EXPECT_TRUE(item.IsSlot(3));
    EXPECT_TRUE(item.IsSlotEmpty(3)) << "nothing readable in it";
    EXPECT_FALSE(item.TryGetModInstance(2));
    EXPECT_EQ(item.TryGetModInstance(1), ModifiablePropertyInstance("DD", 20, 2));
    // A negative index gives no modifier, so a result of -1 from the slot search can be passed on
    // directly.
    EXPECT_FALSE(item.TryGetModInstance(-1));

    item.ParseCustomData("a:1,,b:2,");
    // The empty piece between the commas is dropped, and writing ends each pair with a comma.
    EXPECT_EQ(item.CustomDataToString(), "a:1,b:2,");
    item.ParseCustomData("");
    EXPECT_EQ(item.GetCustomData("b"), "2") << "an empty field keeps the table";
    // A text that is not empty replaces the whole table. Its one piece has a colon too many and is
    // left out, so both "a" and "b" are gone afterwards; the empty key set next is ignored as
    // well.
    item.ParseCustomData("a:1:2,");
    EXPECT_FALSE(item.GetCustomData("a"));
    item.SetCustomData("", "x");
    EXPECT_EQ(item.CustomDataToString(), "");

    // Writing the item again turns the number into the type's name. ValidateData refuses the
    // numeric form, as its own test shows.
    const auto modifier = RandomizedItemData::FromText("0/4/Mod/1/1/1/1/M:NP_15_1//");
    EXPECT_EQ(modifier->Type, RandomizedItemTypes::Modifier) << "reading takes a number too";
    EXPECT_EQ(modifier->ItemToString(), "0/Modifier/Mod/1/1/1/1/M:NP_15_1//");
    ASSERT_TRUE(modifier->GetItemData());
    // A modifier item has the data of the kind in its first entry, so an empty slot there gives
    // null.
    EXPECT_EQ(modifier->GetItemData()->GetID(), "NP");
    EXPECT_FALSE(RandomizedItemData::FromText("0/Modifier/Mod/1/1/1/1/S://")->GetItemData())
        << "its first entry holds no modifier";
}

TEST_F(ItemValidation, RefusesEveryDamagedText) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // Each text has a single defect and must give exactly one error. The count is checked against
    // the entries really present, so 5 with one entry fails, and so does -1.
    const Case cases[] = {
        {"0/Wheel//2/1/1/0//", "Property cannot be empty, data: 0/Wheel//2/1/1/0//"},
        {"x/Wheel/W/2/1/1/0//", "Version value is not an integer: x"},
        {"1/Wheel/W/2/1/1/0//", "Version value is out of range: 1, Current Version: 0"},
        {"0/4/Mod/1/1/1/1/M:NP_15_1//", "Item Type not defined: 4"},
        {"0/Wheel/W/t/1/1/0//", "Tier value is not an integer: t"},
        {"0/Wheel/W/2/1/1/n//", "Mod Count value is not an integer: n"},
        // Texts that would have read past their end or left a half-read item.
        {"0/Wheel/W/2/1", "Too few properties, data: 0/Wheel/W/2/1"},
        {"0/Wheel/W/2/yes/1/0//", "Flag value is not an integer, data: 0/Wheel/W/2/yes/1/0//"},
        {"0/Wheel/W/2/1/1/5/M:CH_1_1//", "Mod Count does not match the properties, data: 0/Wheel/W/2/1/1/5/M:CH_1_1//"},
        {"0/Wheel/W/2/1/1/-1//", "Mod Count does not match the properties, data: 0/Wheel/W/2/1/1/-1//"},
        {"0/Wheel/W/2/1/1/0/a:1,a:2,/", "Custom data key repeated: a"},
    };
    for (const auto& [text, error] : cases) {
        EXPECT_FALSE(RandomizedItemData::ValidateData(text)) << text;
        EXPECT_THAT(log.Take(engine::LogLevel::Error),
                    ::testing::ElementsAre(fmt::format("Randomized Item Data Validation Failed: {}", error)));
    }
}

class ShippedItems : public ItemsTest {
protected:
    void SetUp() override { StartShipped(); }
};

TEST_F(ShippedItems, AWheelWithDD_20_2MakesTheCarDealAFifthMore) {
    const auto wheel = RandomizedItemData::FromText("0/Wheel/Offroad/2/1/1/2/M:DD_20_2/S://");
    PlayerGameplayProperties car;
    // The base comes from the running setup, so the result is compared with it and not with a
    // fixed number: 20 percent on top is a factor of 1.2.
    const float before = car.Damage.GetModifiedValue();
    std::vector<ModifiablePropertyInstance::NetworkModifiableProperty> records;
    for (const auto& mod : wheel->GetAllAppliedMods())
        records.push_back(mod.ToNetworkProperty());
    // The list has no empty record at its end; the length of the range ends it.
    ModifiablePropertyUtility::ApplyAllMods(car, records);
    EXPECT_FLOAT_EQ(car.Damage.GetModifiedValue(), 1.2f * before);
}

TEST_F(ShippedItems, EveryShippedKindRollsAndHasAText) {
    const auto config = ModifiersDataConfig::Current();
    ASSERT_FALSE(config->modifiers.empty());
    for (const auto& kind : config->modifiers) {
        EXPECT_EQ(kind->condition, PropertyModifierConditions::None) << kind->ID();
        ASSERT_TRUE(kind->valueDistribution) << kind->ID();
        const auto rolled = kind->GetInstance(4);
        // The roll is held against the kind's full range, not against the narrower band of tier 4.
        EXPECT_GE(rolled.Value, kind->MinValue);
        EXPECT_LE(rolled.Value, kind->MaxValue);
        EXPECT_FALSE(kind->LocaleID.empty()) << kind->ID();
    }
}

} // namespace
} // namespace holdvane
