/*
 * Loads car settings by difficulty and car name into the one shared manager and checks which
 * document, or which built-in default, ends up as its current settings. Because the manager
 * outlives the test, the settings found at the start are kept and put back at the end.
 */
#include "match/vehicle_settings_manager.h"
#include "match_test.h"
#include "vehicle/car_proximity_sensor.h"

namespace holdvane {
namespace {

using VehicleSettingsTest = MatchTest;

TEST_F(VehicleSettingsTest, EachCarBringsItsOwnViewsAndAnUnknownOneTakesTheBuiltInDefaults) {
    auto& manager = VehicleSettingsManager::Instance();
    const VehicleSettingsData before = manager.CurrentVehicleSettings;
    const auto& camera = manager.CurrentVehicleSettings.CameraSettings;
    // Looks the first position up on each call, because a load may replace the list and leave a
    // kept element reference dangling.
    const auto back = [&] { return camera.OutsideCameraPositions.at(0); };

    manager.LoadVehicleSettings("Normal", "StarterCoupe");
    EXPECT_FLOAT_EQ(back().Distance, 12);
    EXPECT_FALSE(log.Contains("LOADING NORMAL"));
    // A difficulty that the car has no document of takes the default difficulty's.
    manager.LoadVehicleSettings("Hard", "StarterCoupe");
    EXPECT_TRUE(log.Contains("LOADING NORMAL, SPECIFIC NOT FOUND"));
    EXPECT_FLOAT_EQ(back().Distance, 12);
    EXPECT_FALSE(camera.UseMirrors);

    manager.LoadVehicleSettings("", "NoSuchCar");
    // The fatal check comes first, since index 4 is read below without a range check of its own.
    ASSERT_EQ(camera.OutsideCameraPositions.size(), 7u);
    EXPECT_EQ(back().RelativePosition, RelativeCameraPosition::Back);
    EXPECT_FLOAT_EQ(back().Distance, 34);
    EXPECT_FLOAT_EQ(back().PitchAngle, 19);
    EXPECT_FLOAT_EQ(camera.OutsideCameraPositions[4].PitchAngle, 90) << "the view from above";
    EXPECT_FLOAT_EQ(camera.OutsideMaxDistance, 100);
    EXPECT_TRUE(camera.UseMirrors);
    EXPECT_EQ(camera.CabCameraPlacement.CabSensorOffset.position, engine::Vector3(0, 0.8f, 3));
    EXPECT_EQ(camera.CabCameraPlacement.MirrorPlacement.rotation, engine::Vector3(15, 180, 0));
    // Without the backup a missing document changes nothing.
    EXPECT_FALSE(manager.LoadVehicleSettings("Hard", "NoSuchCar", false));
    // An empty difficulty is written into the path as Normal.
    EXPECT_EQ(VehicleSettingsManager::CreateSettingsPath("", "Van"), "VehicleSettings/Van_Normal_VehicleSettings");
    manager.CurrentVehicleSettings = before;
}

} // namespace
} // namespace holdvane
