#include "app/states/init_state.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_object.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "game_types.h"
#include "garage/scene/garage_manager.h"
#include "presentation/cameras/camera_render_host.h"
#include "support/engine_test.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_config.h"

namespace holdvane {
namespace {

using Velmoran::Core;
using State = CameraPlaneState;

/// The game as shipped, started up to its menu, whose garage is drawn through the camera render host.
class CameraPlanesTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
        Core::Setup();
        ASSERT_TRUE(RunUntil([&] { return (host = CameraRenderHost::Find()) && GarageManager::Instance(); }, 30));
        ASSERT_TRUE(RunUntil([&] { return !host->Busy() && Active().State() == State::Cover; }, 10));
        garageCamera = Active().Camera();
    }
    void TearDown() override {
        bool stopped = !Core::IsInitialized();
        if (!stopped)
            Core::Deinitialize([&] { stopped = true; });
        EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        RunFrames(2);
        Core::Reset();
        Velmoran::Config::ConfigTools::ResetConfigCache();
        // The next test starts the game from nothing, as a new process does: its start-up runs in full again.
        InitState::ResetForRestart();
        Velmoran::DelayedCoreModule::ResetForRestart();
        EngineTest::TearDown();
    }
    CameraRenderPlane& Active() const { return *host->GetActivePlane(); }
    CameraRenderPlane& Inactive() const { return *host->GetInactivePlane(); }
    engine::Ref<engine::Camera> MakeCamera(const char* name) {
        return engine::SceneObject::Create(name).AddComponent<engine::Camera>();
    }
    void Settle() {
        ASSERT_TRUE(RunUntil(
            [&] {
                return !host->Busy() && Active().State() != State::PlaneTransition &&
                       Active().State() != State::CoverTransition;
            },
            5));
    }

    CameraRenderHost* host = nullptr;
    engine::Ref<engine::Camera> garageCamera;
    /// The states a plane left, as its listener heard them; kept until the host lets the plane go.
    std::vector<State> seen;
};

TEST_F(CameraPlanesTest, TheMenuShowsTheGarageCoveredAndItsCameraRestsUnderTheCover) {
    // The first camera comes in on the second plane, as every new one comes in on the plane not in use.
    EXPECT_EQ(Active().Object().Name(), CameraRenderHost::planeBName);
    ASSERT_TRUE(garageCamera);
    EXPECT_EQ(garageCamera.Get(),
              GarageManager::Instance()->garageCamera->GetComponentInChildren<engine::Camera>().Get());
    EXPECT_EQ(garageCamera->targetTexture, Active().Texture());
    EXPECT_FALSE(garageCamera->Enabled());
    EXPECT_FALSE(Inactive().Object().ActiveSelf());
}

TEST_F(CameraPlanesTest, ASecondCameraComesInOnTheOtherPlaneOnTopAndTheFirstPlaneIsCleared) {
    const auto map = MakeCamera("Map Camera");
    int completed = 0;
    CameraRenderHost::SetCamera(
        map, true, [&] { ++completed; }, [&](CameraRenderPlane& p) { seen.push_back(p.State()); });
    RunFrames(1);
    EXPECT_EQ(Active().Object().Name(), CameraRenderHost::planeAName);
    EXPECT_EQ(Active().State(), State::PlaneTransition);
    EXPECT_TRUE(map->Enabled());
    EXPECT_EQ(map->targetTexture, Active().Texture());
    // Drawn above the other plane.
    EXPECT_GT(Active().GetTransform().SiblingIndex(), Inactive().GetTransform().SiblingIndex());
    Settle();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Active().State(), State::Plane);
    EXPECT_EQ(Inactive().State(), State::Clear);
    EXPECT_FALSE(Inactive().Camera());
    EXPECT_FALSE(garageCamera->targetTexture);
    EXPECT_FALSE(garageCamera->Enabled());
    EXPECT_EQ(seen, (std::vector<State>{State::Clear, State::PlaneTransition}));

    // The one already shown completes without a transition.
    CameraRenderHost::SetCamera(map, true, [&] { ++completed; });
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(Active().State(), State::Plane);
}

TEST_F(CameraPlanesTest, AHideDuringAShowWaitsThenCoversAndAHideOfACoveredCameraCompletesOnce) {
    const auto map = MakeCamera("Map Camera");
    int hidden = 0;
    CameraRenderHost::SetCamera(map, true);
    CameraRenderHost::SetCamera(map, false, [&] { ++hidden; });
    RunFrames(2);
    EXPECT_EQ(Active().State(), State::PlaneTransition);
    EXPECT_EQ(hidden, 0);
    Settle();
    EXPECT_EQ(Active().State(), State::Cover);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(map->Enabled());

    // Covered already: done at once, and nothing more when it is uncovered later.
    Active().HideCamera([&] { ++hidden; }, false);
    EXPECT_EQ(hidden, 2);
    CameraRenderHost::SetCamera(map, true);
    Settle();
    EXPECT_EQ(Active().State(), State::Plane);
    EXPECT_TRUE(map->Enabled());
    EXPECT_EQ(hidden, 2);
    // A camera on no plane is hidden already.
    CameraRenderHost::SetCamera(MakeCamera("Other"), false, [&] { ++hidden; });
    EXPECT_EQ(hidden, 3);
}

TEST_F(CameraPlanesTest, ACoverWaitsForTheVoxelsInViewToBeMeshedThenGivesUpAfterFiveSeconds) {
    EXPECT_EQ(host->ShownChunksWithoutMesh(), 0) << "the garage behind the menu was taken whole";
    // A small volume in front of a camera that stands apart from the garage.
    VolumeConfig config;
    config.xSize = config.ySize = config.zSize = 16;
    Volume& volume = Volume::Setup(config, {}, {}, false, false);
    volume.GetTransform().SetPosition({92, -8, 20});
    const auto map = MakeCamera("Map Camera");
    map->GetTransform().SetPosition({100, 0, 0});
    int hidden = 0;
    const auto solidAndHeld = [&](int x) {
        // The workers prepare the mesh, but none is applied while the budget is 0.
        VoxelCollector::ApplyProcessingSettings(false, 0, 16, 32);
        volume.SetValue(x, 8, 8, 1);
    };

    solidAndHeld(8);
    CameraRenderHost::SetCamera(map, true);
    CameraRenderHost::SetCamera(map, false, [&] { ++hidden; });
    RunSeconds(1);
    EXPECT_EQ(Active().State(), State::Plane) << "the plane is in, and stays live until its voxels are meshed";
    EXPECT_TRUE(map->Enabled());
    EXPECT_EQ(host->ShownChunksWithoutMesh(), 1);
    VoxelCollector::ApplyProcessingSettings(false, 32, 32, 32);
    Settle();
    EXPECT_EQ(Active().State(), State::Cover);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(host->ShownChunksWithoutMesh(), 0);

    // A mesh that never comes holds the cover back for five seconds only.
    solidAndHeld(9);
    CameraRenderHost::SetCamera(map, true);
    CameraRenderHost::SetCamera(map, false, [&] { ++hidden; });
    RunSeconds(4.5f);
    EXPECT_EQ(Active().State(), State::Plane);
    RunSeconds(1.5f);
    EXPECT_EQ(Active().State(), State::Cover);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(host->ShownChunksWithoutMesh(), 1) << "the cover tells what its picture lacks";
    VoxelCollector::ApplyProcessingSettings(false, 32, 32, 32);
}

TEST_F(CameraPlanesTest, AnInstantShowIsInPlaceWithinTheCall) {
    const auto map = MakeCamera("Map Camera");
    bool done = false;
    CameraRenderHost::SetCamera(
        map, true, [&] { done = true; }, {}, true);
    EXPECT_TRUE(done);
    EXPECT_EQ(Active().State(), State::Plane);
    EXPECT_EQ(Inactive().State(), State::Clear);
}

} // namespace
} // namespace holdvane
