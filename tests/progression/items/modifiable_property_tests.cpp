/*
 * Follows modifiers from their configured kind to the number read on a car. ModifiableProperty is
 * tested alone first, with its two groups and the order inside them, then the text and network
 * forms of an instance. The fixture tests then start the framework with three kinds and let
 * ApplyAllMods turn network records into property modifiers. Errors are part of the contract here:
 * they are drained with log.Take and compared as exact texts.
 */
#include "engine/scene/scene_object.h"
#include "items_test.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "progression/items/modifiable_property.h"
#include "progression/items/player_gameplay_properties.h"
#include "progression/loot/custom_random.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using Approach = PropertyModifierApproach;
using Record = ModifiablePropertyInstance::NetworkModifiableProperty;

TEST(ModifiableProperty, AddsBeforeItMultipliesWhateverTheOrder) {
    ModifiableProperty property(1.f);
    property.ApplyModifier("m", Approach::Multiplicative, 1.5f);
    property.ApplyModifier("a", Approach::Additive, 2.f);
    // The factor was put on first, yet the sum comes first: (1 + 2) * 1.5 = 4.5.
    EXPECT_FLOAT_EQ(property.GetModifiedValue(), 4.5f);
    // A base passed in takes the place of the constructor's 1, so this is (10 + 2) * 1.5 = 18.
    EXPECT_FLOAT_EQ(property.GetModifiedValue(10.f), 18.f) << "the base is ignored";

    property.ApplyModifier("a", Approach::Additive, 3.f);
    property.ApplyModifier("a", Approach::Multiplicative, 2.f);
    // The additive "a" went from 2 to 3, and the multiplicative "a" is a separate entry: (1 + 3) *
    // 1.5 * 2 = 12.
    EXPECT_FLOAT_EQ(property.GetModifiedValue(), 12.f) << "one id per group, replaced in place";
    // Removing an id that was not put on changes nothing. The removal after it takes only the
    // multiplicative "a", which leaves (1 + 3) * 1.5 = 6.
    property.RemoveModifier("never", Approach::Additive);
    property.RemoveModifier("a", Approach::Multiplicative);
    EXPECT_FLOAT_EQ(property.GetModifiedValue(), 6.f);

    // The amount of 0 goes unused once a function is given. It receives the running value of its
    // group: 1 + 3 = 4, times 10, then times 1.5 from "m" gives 60.
    property.ApplyModifier("c", Approach::Additive, 0, [](float x) { return x * 10; });
    EXPECT_FLOAT_EQ(property.GetModifiedValue(), 60.f) << "a given function alone decides";
}

TEST(ModifiableProperty, ReadsZeroWithoutModifiersWhenAskedTo) {
    ModifiableProperty property(5.f, true);
    // The flag hides the base of 5 only while there are no modifiers; with the first one the base
    // counts again, 5 + 2 = 7.
    EXPECT_EQ(property.GetModifiedValue(), 0.f);
    property.ApplyModifier("a", Approach::Additive, 2.f);
    EXPECT_FLOAT_EQ(property.GetModifiedValue(), 7.f);
}

TEST(ModifiableProperty, ANewIdTakesTheLastFreedPlace) {
    ModifiableProperty::Table table;
    for (const char* id : {"a", "b", "c", "d"})
        table.Set(id, {});
    table.Remove("b");
    table.Remove("d");
    // Places 1 and 3 are free, and 3 was freed last, so "e" goes there and "f" takes 1. With no
    // gap left "g" is appended at 4, and setting "a" again keeps it at 0.
    table.Set("e", {});
    table.Set("f", {});
    table.Set("g", {});
    table.Set("a", {});
    EXPECT_THAT(table.Ids(), ::testing::ElementsAre("a", "f", "c", "e", "g"));

    // The order matters once functions do not commute.
    ModifiableProperty property(1.f);
    property.ApplyModifier("x", Approach::Additive, 0, [](float v) { return v + 1; });
    property.ApplyModifier("y", Approach::Additive, 0, [](float v) { return v * 3; });
    property.RemoveModifier("x", Approach::Additive);
    property.ApplyModifier("z", Approach::Additive, 0, [](float v) { return v + 2; });
    // (1 + 2) * 3 = 9. Appended behind y, the same functions would give 1 * 3 + 2 = 5.
    EXPECT_FLOAT_EQ(property.GetModifiedValue(), 9.f) << "z runs in x's place, before y";
}

TEST(ModifiablePropertyInstance, TextFormReadsBackOnlyWhenWhole) {
    const auto parsed = ModifiablePropertyInstance::ValidateAndParse("CH_12_3");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, ModifiablePropertyInstance("CH", 12, 3));
    EXPECT_EQ(ModifiablePropertyInstance("DD-Big", -20, 0).InstanceToString(), "DD-Big_-20_0");
    // Underscores separate exactly three parts: an id that is not empty, then two whole numbers.
    // Too few, too many, empty or non-numeric parts all make the parse return nothing.
    for (const char* bad : {"CH_12", "CH_x_3", "_12_3", "CH_12_3_4", "", "CH_12_"})
        EXPECT_FALSE(ModifiablePropertyInstance::ValidateAndParse(bad)) << bad;
}

TEST(ModifiablePropertyInstance, NetworkRecordKeepsThirtyTwoCharacters) {
    const ModifiablePropertyInstance mod("DD", 20, 2);
    EXPECT_EQ(ModifiablePropertyInstance(mod.ToNetworkProperty()), mod);
    const ModifiablePropertyInstance longer(std::string(40, 'x'), 1, 1);
    // The record has room for 32 characters of the id, so a longer one is cut without failing, and
    // the id read back no longer equals the one sent.
    EXPECT_EQ(ModifiablePropertyInstance(longer.ToNetworkProperty()).ID, std::string(32, 'x'));
    // A default record counts as empty, which is what ends the list in ApplyAllMods.
    EXPECT_TRUE(Record{}.Empty());
}

TEST(ModifiablePropertyData, IdsAndRollsFollowTheTierBands) {
    ModifiablePropertyData data;
    EXPECT_EQ(data.ID(), "CH");
    data.type = PropertyModifierType::CarPerformance;
    EXPECT_EQ(data.ID(), "CarPerformance");
    data.type = PropertyModifierType::Damage;
    // A variant is joined to the short id with a hyphen, giving an id of its own that must match
    // in look-ups.
    data.Variant = "Big";
    EXPECT_EQ(data.ID(), "DD-Big");

    // A fixed seed makes the 200 rolls repeatable. Tier 2 has to stay within 23 to 31 and tier 0
    // below 14, so the two bands do not overlap.
    CustomRandom::Seed(7);
    for (int i = 0; i < 200; ++i) {
        const auto rolled = data.GetInstance(2);
        EXPECT_EQ(rolled.ID, "DD-Big");
        EXPECT_EQ(rolled.Tier, 2);
        EXPECT_GE(rolled.Value, 23);
        EXPECT_LE(rolled.Value, 31);
        EXPECT_LT(data.GetInstance(0).Value, 14);
    }
}

// Starts on one multiplicative kind, one additive kind and one that is limited to tiers 3 and 4,
// so that conversion, summing and tier filtering each have a case.
class ModifiersOnCars : public ItemsTest {
protected:
    void SetUp() override {
        Start(R"({"type": "Damage", "approach": "Multiplicative", "LocaleID": "mod_damage"},
                 {"type": "LifeSteal", "approach": "Additive"},
                 {"type": "Armor", "approach": "Multiplicative", "MinTier": 3, "MaxTier": 4})");
    }
};

TEST_F(ModifiersOnCars, AmountsComeFromTheConfiguredKind) {
    // A multiplicative kind reads its value as a percentage, 1 + 23 / 100 = 1.23 and 1 - 20 / 100
    // = 0.8, while an additive kind hands the 10 on unchanged.
    EXPECT_FLOAT_EQ(ModifiablePropertyInstance("DD", 23, 1).GetValue(), 1.23f);
    EXPECT_FLOAT_EQ(ModifiablePropertyInstance("DD", -20, 1).GetValue(), 0.8f);
    EXPECT_FLOAT_EQ(ModifiablePropertyInstance("LS", 10, 1).GetValue(), 10.f);
    EXPECT_EQ(ModifiablePropertyInstance("NOPE", 10, 1).GetValue(), 0.f);
    // Take also empties the recorder, which is why the exact match further down sees the tier 9
    // error alone.
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Modifier not found, ID: NOPE"));

    EXPECT_EQ(ModifiersDataConfig::Current()->GetRandomModifier(3)->Tier, 3);
    // The draw is random, so it is repeated to give a kind outside its tier range a fair chance to
    // show up.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(ModifiersDataConfig::Current()->GetRandomModifier(1)->ID, "DT");
    EXPECT_FALSE(ModifiersDataConfig::Current()->GetRandomModifier(9));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Didn't find any Modifiers with tier 9"));
}

TEST_F(ModifiersOnCars, DescriptionRecordsApplyUpToTheFirstEmptyOne) {
    PlayerGameplayProperties car;
    EXPECT_EQ(car.LifeSteal.GetModifiedValue(), 0.f);
    std::array<Record, 15> mods{};
    mods[0] = ModifiablePropertyInstance("DD", 20, 2).ToNetworkProperty();
    mods[1] = ModifiablePropertyInstance("LS", 10, 2).ToNetworkProperty();
    mods[2] = ModifiablePropertyInstance("DD", 10, 2).ToNetworkProperty();
    // Index 3 is empty, so this record must not be reached; if it were, Damage would gain another
    // factor of 1.5.
    mods[5] = ModifiablePropertyInstance("DD", 50, 2).ToNetworkProperty();
    ModifiablePropertyUtility::ApplyAllMods(car, mods);
    EXPECT_FLOAT_EQ(car.Damage.GetModifiedValue(), 1.2f * 1.1f);
    EXPECT_FLOAT_EQ(car.LifeSteal.GetModifiedValue(), 10.f);
    // The modifier id is built from the record's index. Two records of the same kind therefore
    // multiply, 1.2 * 1.1, where a shared id would have let the second replace the first.
    EXPECT_THAT(car.Damage.multiplicativeModifiers.Ids(), ::testing::ElementsAre("ItemMods_0", "ItemMods_2"));

    PlayerGameplayProperties full;
    // With no empty record to stop at, the end of the array ends the list and all 15 factors
    // count.
    mods.fill(ModifiablePropertyInstance("DD", 10, 2).ToNetworkProperty());
    ModifiablePropertyUtility::ApplyAllMods(full, mods);
    EXPECT_NEAR(full.Damage.GetModifiedValue(), std::pow(1.1, 15), 1e-4);
}

TEST_F(ModifiersOnCars, AMatchCarTakesTheModifiersOfItsRecordWithItsStats) {
    // Player and bot cars must come out alike. The second slot stays empty, so the 50 in the third
    // is not reached: 1.2, not 1.2 * 1.5 = 1.8.
    for (const bool bot : {false, true}) {
        SCOPED_TRACE(bot);
        auto& car = engine::SceneObject::Create("Car").AddComponent<MultiplayerCarControllerVoxel>();
        car.AI = bot;
        car.vehicleType = "NotInTheGarage";
        car.carGameplaySetup.Mods[0] = {"DD", 20, 2};
        car.carGameplaySetup.Mods[2] = {"DD", 50, 2};
        auto& collision = car.Object().AddComponent<CarVoxelCollision>();
        collision.ApplyStatModifiers();
        EXPECT_FLOAT_EQ(car.GetPlayerProperties().Damage.GetModifiedValue(), 1.2f) << "up to the first empty slot";
    }
}

TEST_F(ModifiersOnCars, AnUnknownPeerModifierIsSkipped) {
    PlayerGameplayProperties car;
    std::array<Record, 3> mods{ModifiablePropertyInstance("ZZ-Other", 30, 1).ToNetworkProperty(),
                               ModifiablePropertyInstance("DD", 20, 2).ToNetworkProperty(), Record{}};
    // An unknown id is passed over, whereas an empty record ends the list. The failed look-up logs
    // the first error and the skipping logs the second.
    ModifiablePropertyUtility::ApplyAllMods(car, mods);
    EXPECT_FLOAT_EQ(car.Damage.GetModifiedValue(), 1.2f) << "the records after it still apply";
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Modifier not found, ID: ZZ-Other",
                                       "Modifier ZZ-Other_30_1 of a car's description is not configured; it is "
                                       "skipped"));
    // A number outside the known kinds gives a null result and an error, so callers have to check
    // before using the property.
    EXPECT_FALSE(ModifiablePropertyUtility::GetProperty(car, static_cast<PropertyModifierType>(40)));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::ElementsAre("Couldn't find property of type: 40"));
}

TEST_F(ItemsTest, DisplayTextsFormatTheRolledValue) {
    Start(R"({"type": "Damage", "LocaleID": "mod_DD"}, {"type": "LifeSteal", "LocaleID": "mod_LS", "threshold": 0.5})",
          R"(, "localization": {"defaultLanguage": "english",
                "languages": [{"name": "english", "isSupported": true, "cultureInfoName": "en-US"}],
                "languageTranslationsCollection": {"english": {"mod_DD": "Damage +{0}%", "mod_LS": "{0} below {1}: {2}"}}})");
    // The translations are served by the core services, so these must be up before a display text
    // is asked for.
    InitializeCore();
    EXPECT_EQ(ModifiablePropertyInstance("DD", 20, 2).GetDisplayText(), "Damage +20%");
    // {0} is the rolled value and {1} the kind's threshold; {2} is filled with a flag written as
    // False here.
    EXPECT_EQ(ModifiablePropertyInstance("LS", 7, 2).GetDisplayText(), "7 below 0.5: False");
}

// Two separate failures give the same empty text and differ only in the log: a kind with no
// LocaleID, and a LocaleID with no translation.
TEST_F(ModifiersOnCars, DisplayTextNeedsALocalizedFormat) {
    EXPECT_EQ(ModifiablePropertyInstance("LS", 10, 1).GetDisplayText(), "");
    EXPECT_EQ(ModifiablePropertyInstance("DD", 10, 1).GetDisplayText(), "");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("LocaleID not set up for mod LS",
                                       "Localization not found up for LocaleID mod_damage on mod DD"));
}

TEST(ModifiersDataConfig, MissingKindsAreAddedOnceEachInTypeOrder) {
    engine::LogRecorder log;
    ModifiersDataConfig config;
    config.modifiers.push_back(std::make_shared<ModifiablePropertyData>());
    config.modifiers.back()->type = PropertyModifierType::Damage;
    config.AddMissingData();
    const auto ids = config.GetAllIDs();
    // The Damage entry given by hand keeps its place at the front and is not created again, so 18
    // kinds are appended to reach 19.
    ASSERT_EQ(ids.size(), 19u);
    EXPECT_EQ(ids[0], "DD");
    EXPECT_EQ(ids[1], "CH");
    EXPECT_EQ(ids.back(), "CarPerformance");
    const auto created = log.Take(engine::LogLevel::Error);
    EXPECT_EQ(created.size(), 18u);
    EXPECT_EQ(created.front(), "Created New Property Modifier: CarHealth");
    config.AddMissingData();
    EXPECT_EQ(config.modifiers.size(), 19u);
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

// HealthBasedMod takes the state by reference and decides at once; MissingHealthBasedMod takes the
// shared pointer, because its function reads the health again at each evaluation.
TEST(HealthBasedModifiers, TheHealthShareDecidesOnceOrIsReadEachTime) {
    auto state = std::make_shared<CarDamageState>(100);
    ModifiableProperty above{10.f}, below{10.f}, missing{10.f}, remaining{10.f};
    ModifiablePropertyUtility::HealthBasedMod(*state, above, "a", PropertyModifierApproach::Multiplicative, 1.2f, 0.5f,
                                              true);
    ModifiablePropertyUtility::HealthBasedMod(*state, below, "b", PropertyModifierApproach::Multiplicative, 1.2f, 0.5f,
                                              false);
    ModifiablePropertyUtility::MissingHealthBasedMod(state, missing, "m", PropertyModifierApproach::Multiplicative, 2,
                                                     false);
    ModifiablePropertyUtility::MissingHealthBasedMod(state, remaining, "r", PropertyModifierApproach::Additive, 2,
                                                     true);
    // At full health the condition "above one half" holds, 10 * 1.2 = 12, and its opposite fails
    // and leaves 10. The other two fit base * (2 + share): nothing missing gives 20, everything
    // remaining gives 30.
    EXPECT_FLOAT_EQ(above.GetModifiedValue(), 12);
    EXPECT_FLOAT_EQ(below.GetModifiedValue(), 10);
    EXPECT_FLOAT_EQ(missing.GetModifiedValue(), 20);
    EXPECT_FLOAT_EQ(remaining.GetModifiedValue(), 30);

    for (int i = 0; i < 50; ++i)
        state->NewDamageEntry(0, i);
    // Decided when it was put on: still 1.2 times after the car fell below half.
    EXPECT_FLOAT_EQ(above.GetModifiedValue(), 12);
    EXPECT_FLOAT_EQ(below.GetModifiedValue(), 10);
    // At half health the missing and the remaining share are both 0.5, so both properties meet at
    // 10 * 2.5 = 25, one rising and one falling.
    EXPECT_FLOAT_EQ(missing.GetModifiedValue(), 25);
    EXPECT_FLOAT_EQ(remaining.GetModifiedValue(), 25);

    // A car the damage registry does not know gets nothing.
    ModifiableProperty unknown{10.f};
    // This overload takes a car's id in place of its state. A failed look-up adds no modifier, so
    // the base of 10 stays.
    ModifiablePropertyUtility::MissingHealthBasedMod(12345, unknown, "m", PropertyModifierApproach::Multiplicative, 2,
                                                     false);
    EXPECT_FLOAT_EQ(unknown.GetModifiedValue(), 10);
}

} // namespace
} // namespace holdvane
