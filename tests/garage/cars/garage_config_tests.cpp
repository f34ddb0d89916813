/*
 * Checks that the garage configuration survives storage and that upgrade levels stay within the
 * setup texts a car has. The fixture writes those texts as content, and the tests change the
 * configuration or step a level. They then drop the shared manager and ask for it again, so that
 * what comes back has been read from preferences. The upgrade panel is checked on top of the same
 * data, with its car taken from the match settings and not from the garage configuration.
 */
#include "engine/io/preferences.h"
#include "framework/framework_types.h"
#include "framework/util/file_utility.h"
#include "game_types.h"
#include "garage/cars/garage_config.h"
#include "garage/widgets/garage_upgrades_test.h"
#include "match/gameplay_settings.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

/// Car "Hawk" has two upgrade levels (the trailer text does not count); "Mole" has none.
class GarageConfigTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        WriteContent("KestravaSettingsUpgrades/Hawk/upgradeLevel01.txt", "[Engine]\nmaxPower=300\n");
        WriteContent("KestravaSettingsUpgrades/Hawk/upgradeLevel01_trailer.txt", "[Trailer]\nmass=400\n");
        WriteContent("KestravaSettingsUpgrades/Hawk/upgradeLevel02.txt", "[Engine]\nmaxPower=340\n");
        EngineTest::SetUp();
        Velmoran::Application::CacheRuntimeValues();
    }
    void TearDown() override {
        // The manager is static and outlives the fixture, so without this reset the next test
        // would start on this test's car and levels.
        GarageConfigDataManager::Reset();
        EngineTest::TearDown();
    }
    /// A new run on the same data.
    static GarageConfig& Reload() {
        // Dropping the instance makes the next access build its configuration from the stored
        // text. Treat a reference taken before this call as stale.
        GarageConfigDataManager::Reset();
        return GarageConfigDataManager::Instance().Config();
    }
    // A missing key reads as the empty default, so it counts as not stored, just like an empty
    // text.
    static bool Stored() { return !engine::Preferences::Shared().GetString("Garage/GarageConfig", "").empty(); }

    engine::Tracked listener;
};

TEST_F(GarageConfigTest, TheShownCarIsStoredAndComesBackWithoutAChangeEvent) {
    GarageConfig& config = GarageConfigDataManager::Instance().Config();
    std::vector<std::string> changes;
    config.CurrentGarageVehicleTypeChanged.Add(&listener, [&](const std::string& id) { changes.push_back(id); });
    config.SetCurrentVehicleType("Hawk");
    // Setting the same car again raises no event, and writing the field directly bypasses the
    // event. The record therefore holds a single "Hawk" although "Mole" ends up as the current
    // car.
    config.SetCurrentVehicleType("Hawk");
    config.currentVehicleType = "Mole";
    EXPECT_EQ(changes, std::vector<std::string>{"Hawk"});
    // Asking for a car's parameters creates its entry, which is why the reloaded configuration
    // counts one vehicle, Hawk, and none for Mole. The change stays in memory until
    // SaveGarageConfig writes it.
    config.GetSerializableParameters("Hawk").currentColorID = 3;
    EXPECT_FALSE(Stored());
    ASSERT_TRUE(GarageConfigDataManager::Instance().SaveGarageConfig());

    GarageConfig& reloaded = Reload();
    EXPECT_EQ(reloaded.CurrentVehicleType(), "Mole");
    EXPECT_EQ(reloaded.ToString(), "[GARAGE CONFIG]\nCurrentVehicleType: Mole, Vehicles Count: 1\n"
                                   "Hawk: currentColorID=3, upgradeLevel=0, maxUpgradeLevel=2");
    // A stored text that is no document gives an empty one.
    engine::Preferences::Shared().SetString("Garage/GarageConfig", "bm90IGEgZG9jdW1lbnQ=");
    EXPECT_TRUE(Reload().vehiclesParameters.empty());
}

TEST_F(GarageConfigTest, UpgradeLevelsStayWithinTheCarsSetupTexts) {
    EXPECT_EQ(GarageUpgrades::GetMaxUpgradeLevelForVehicle("Hawk"), 2);
    EXPECT_EQ(GarageUpgrades::GetMaxUpgradeLevelForVehicle("Mole"), 0);
    // Level 0 is the car without an upgrade and has no path. Other paths are built from the number
    // alone, so level 12 gets one although Hawk stops at 2.
    EXPECT_EQ(GarageUpgrades::GetResourcesFilePath("Hawk", 0), std::nullopt);
    EXPECT_EQ(GarageUpgrades::GetResourcesFilePath("Hawk", 12), "KestravaSettingsUpgrades/Hawk/upgradeLevel12");

    // Both ends refuse: Hawk already stands at 0, and Mole's maximum is 0. A refused step stores
    // nothing.
    EXPECT_FALSE(GarageUpgrades::DowngradeVehicle("Hawk"));
    EXPECT_FALSE(GarageUpgrades::UpgradeVehicle("Mole"));
    EXPECT_FALSE(Stored());
    EXPECT_TRUE(GarageUpgrades::UpgradeVehicle("Hawk"));
    EXPECT_TRUE(GarageUpgrades::UpgradeVehicle("Hawk"));
    EXPECT_FALSE(GarageUpgrades::UpgradeVehicle("Hawk"));
    // No explicit save comes before the reload, so a successful step must store the new level
    // itself.
    EXPECT_EQ(Reload().GetSerializableParameters("Hawk").upgradeLevel, 2);

    const auto settings = GarageUpgrades::LoadUpgradedKestravaSettings("Hawk", 1);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->car, "[Engine]\nmaxPower=300\n");
    EXPECT_EQ(settings->trailer, "[Trailer]\nmass=400\n");
    // Without a level the load falls on level 2, which Hawk has reached. Only level 1 has a
    // trailer text, so the trailer is empty while the car's settings still load.
    EXPECT_EQ(GarageUpgrades::LoadUpgradedKestravaSettings("Hawk")->trailer, std::nullopt);
    EXPECT_FALSE(GarageUpgrades::LoadUpgradedKestravaSettings("Hawk", 0));
    EXPECT_FALSE(GarageUpgrades::LoadUpgradedKestravaSettings("Hawk", 3));
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::Contains("GarageUpgrade: trying to load settings at path "
                                    "\"KestravaSettingsUpgrades/Hawk/upgradeLevel03\" - file is missing"));
}

TEST_F(GarageConfigTest, TheUpgradeTestPanelReadsTheMatchCarsLevelAndStepsNothingWithoutAMatch) {
    GameplaySettings::VehicleType.SetValue("Hawk");
    EXPECT_EQ(GarageUpgradesTest::LevelText(), "Hawk: 0/2");
    ASSERT_TRUE(GarageUpgrades::UpgradeVehicle("Hawk"));
    EXPECT_EQ(GarageUpgradesTest::LevelText(), "Hawk: 1/2");
    // The level text needs just the car's name, but stepping needs a running match. Both calls are
    // refused and Hawk stays at 1 of 2.
    EXPECT_FALSE(GarageUpgradesTest::Upgrade());
    EXPECT_FALSE(GarageUpgradesTest::Downgrade());
    EXPECT_EQ(GarageUpgradesTest::LevelText(), "Hawk: 1/2");
    // The match settings are static, so the car is cleared for the tests that follow.
    GameplaySettings::VehicleType.SetValue({});
}

} // namespace
} // namespace holdvane
