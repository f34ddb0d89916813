/*
 * Checks the order in which the voxel module and the device performance class come up: the module
 * is queued, runs when the delayed modules are started, and leaves the device class uninitialised
 * until that class is asked to initialise itself.
 */
#include "foundation/modules/delayed_core_module.h"
#include "game_types.h"
#include "presentation/performance/device_performance.h"
#include "support/engine_test.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/objects/materials/voxel_start_up.h"

namespace holdvane {
namespace {

class VoxelStartUpTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        // The device class keeps static state, so it is reset before and after a test; otherwise
        // the check that it is still uninitialised could depend on an earlier test.
        DevicePerformance::ResetForRestart();
    }
    void TearDown() override {
        Velmoran::DelayedCoreModule::ResetForRestart();
        DevicePerformance::ResetForRestart();
        EngineTest::TearDown();
    }
};

TEST_F(VoxelStartUpTest, TheVoxelModuleWaitsForTheDeviceClassAndNeverEstablishesItItself) {
    VoxelInitModule module;
    module.Initialize();
    EXPECT_FALSE(module.IsInitialized()) << "queued while the start-up delays its modules";
    Velmoran::DelayedCoreModule::InitializeNow();
    EXPECT_TRUE(module.IsInitialized());
    EXPECT_FALSE(DevicePerformance::IsInitialized());

    DevicePerformance::Instance().InitPerformance();
    ASSERT_TRUE(DevicePerformance::IsInitialized());
    EXPECT_FALSE(MarchingCubesSettings::Current()->uvs.empty()) << "the tables came with the class";
}

} // namespace
} // namespace holdvane
