/*
 * Breaks voxels and follows the bricks that fly off, first in a bare set of slots stepped by hand,
 * then in rendered scenes, and last through the settings, bench bodies and match camera around
 * them. The slot tests call Update themselves with steps of 0.02 s, so their frame counts are
 * exact. The scene tests queue a hit, run frames while the collector works it off, and then
 * inspect the bricks. The gameplay camera and the active debris settings are static and outlive a
 * test, so the picture and bench fixtures that change them put them back in TearDown.
 */
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_test_support.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/performance/device_performance_settings.h"
#include "support/engine_test.h"
#include "voxel/objects/debris/brick_pool_container.h"
#include "voxel/objects/debris/brick_pool_object.h"
#include "voxel/objects/debris/debris_operation.h"
#include "voxel/objects/debris/debris_test_bodies.h"
#include "voxel/objects/debris/set_debris_settings.h"
#include "voxel/objects/debris/voxel_debris_entities.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/shapes/shape_model.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <set>

namespace holdvane {
namespace {

using engine::Vector3;

/// One set of four slots seen by a camera at the origin looking along +z.
class DebrisEntitiesTest : public engine::EngineTest {
protected:
    // Gravity is zero, so a brick's speed changes only by bounce and drag. The view stands at z
    // -10 and looks along +z, which puts a brick at z -20 behind it and one at z 300 at a distance
    // of 310.
    void SetUp() override {
        EngineTest::SetUp();
        set.Initialize(nullptr, nullptr, 4);
        set.gravity = Vector3(0);
        view.position = Vector3(0, 0, -10);
        view.forward = Vector3(0, 0, 1);
    }
    /// A brick of scale 1 (random 0.5 keeps place and size), moving at `velocity`.
    void Spawn(const Vector3& position, const Vector3& velocity) {
        set.Spawn(position + Vector3(0, 0, 0), Vector3(0), 1, velocity, 1, 1, 1, {0, 0, 1, 1}, 0.5f);
    }

    VoxelDebrisEntities set;
    DebrisView view;
};

// Both boxes have their struck face half a unit from the brick: the floor's top is at y 0 under a
// start at y 0.5, and the wall's near side is at x 0.5 beside a start at x 0. The floor returns a
// fifth of the speed and the wall three fifths, so after drag 10 becomes 1.96 and 5.88.
TEST_F(DebrisEntitiesTest, BricksBounceOffTheWorldLosingSpeedByTheSurface) {
    struct Case {
        const char* surface;
        Vector3 boxCentre, boxSize, velocity, expected;
    };
    // One frame of 0.02 s: the bounce, then the drag that it starts (0.98).
    const Case cases[] = {
        {"floor", {0, -1, 5}, {10, 2, 10}, {0, -10, 0}, {0, 10 * 0.2f * 0.98f, 0}},
        {"wall", {1.5f, 0, 5}, {2, 10, 10}, {10, 0, 0}, {-10 * 0.6f * 0.98f, 0, 0}},
    };
    for (const Case& c : cases) {
        auto& box = engine::SceneObject::Create(c.surface);
        box.GetTransform().SetPosition(c.boxCentre);
        box.AddComponent<engine::BoxCollider>([&](engine::BoxCollider& collider) { collider.SetSize(c.boxSize); });
        RunFrames(1);
        // Starting the set afresh puts this case's brick in slot 0, which is the slot read below.
        // The brick of the case before is still alive at this point and would otherwise keep that
        // slot.
        set.Initialize(nullptr, nullptr, 4);
        set.gravity = Vector3(0);
        Spawn({0, 0.5f, 5}, c.velocity);
        set.Update(true, 0.02f, view);
        const Vector3 v = set.Velocity(0);
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.surface;
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.surface;
        // The box must be gone before the next case, so that a brick can only meet the surface its
        // own case describes.
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(box));
    }
}

// Follows one brick through moving, falling asleep and hiding, then the ways a brick is dropped
// without sleeping. The frame counts hold only for random 0.5 and for one Update per frame.
TEST_F(DebrisEntitiesTest, BricksMoveWithTheSquareOfTheirSpeedAndSleepAwayAfterTheirSlowFrames) {
    set.enableRaycasting = false;
    set.enableAnimation = false; // a sleeping brick goes at once rather than shrinking away
    Spawn({0, 0, 5}, {2, 0, 0});
    set.Update(true, 0.02f, view);
    // The step is speed times speed times time: 2 * 2 * 0.02 = 0.08, where plain velocity would
    // give 0.04.
    EXPECT_NEAR(set.Position(0).x, 0.08f, 1e-5f) << "2 m/s for 0.02 s moves 0.08";

    // Random 0.5 keeps it awake 75 frames past the sleep count: 226 slow frames in all.
    set.SetVelocity(0, Vector3(0));
    // The count starts at 1 for the moving frame already run above. The cap of 400 turns a brick
    // that never sleeps into a failed check instead of an endless loop.
    int frames = 1;
    while (set.Active(0) && frames < 400) {
        set.Update(true, 0.02f, view);
        ++frames;
    }
    // Bricks sleep after 150 to 300 slow frames depending on their random value. At 0.5 that is
    // 150 + 75 = 225 frames, and the next one ends the brick.
    EXPECT_EQ(frames, 1 + 226) << "the moving frame, then 226 slow ones";
    EXPECT_EQ(set.HighestActive(), -1);

    // With the animated hide, as the shipped classes have it, a sleeping brick shrinks by 3 % a frame, spinning and
    // rising, until it is under a twentieth of its size: 99 frames more.
    set.enableAnimation = true;
    // This brick starts at rest, so there is no moving frame to count and frames begins at 0. The
    // shrinking adds 99 because 0.97 to the power 98 is about 0.0505, still over a twentieth,
    // while the power 99 gives about 0.049.
    Spawn({0, 0, 5}, Vector3(0));
    frames = 0;
    while (set.Active(0) && frames < 500) {
        set.Update(true, 0.02f, view);
        ++frames;
    }
    EXPECT_EQ(frames, 226 + 99);
    EXPECT_GT(set.Position(0).y, 0.2f) << "it rose as it shrank";
    set.enableAnimation = false;

    // The set is empty again here, and the checks rely on each new brick taking slot 0. One Update
    // has to settle each case, which is why the animated hide was switched off first.
    Spawn({0, 0, -20}, Vector3(0)); // behind the camera
    set.Update(true, 0.02f, view);
    EXPECT_FALSE(set.Active(0));
    Spawn({0, 0, 300}, Vector3(0)); // too far
    set.Update(true, 0.02f, view);
    EXPECT_FALSE(set.Active(0));
    Spawn({0, 0, 5}, Vector3(0));
    // The first argument is what pauses the set. The brick is in front of the camera and near, so
    // nothing but a sleeping or culling error could remove it.
    set.Update(false, 0.02f, view);
    EXPECT_TRUE(set.Active(0)) << "paused: nothing moves or goes";
}

// Slots are filled in turn and wrap round: brick 500 lands in slot 500 - 500 = 0 and brick 599 in
// slot 99. Slot 100 still holds brick 100, by then the oldest one left. No Update runs, so the x
// of each brick still tells which spawn it came from.
TEST_F(DebrisEntitiesTest, AFullSetOverwritesItsOldestBrick) {
    VoxelDebrisEntities ring;
    ring.Initialize(nullptr, nullptr, 500);
    for (int i = 0; i < 600; ++i)
        ring.Spawn({static_cast<float>(i), 0, 0}, Vector3(0), 1, Vector3(0), 1, 1, 1, {0, 0, 1, 1}, 0.5f);
    EXPECT_FLOAT_EQ(ring.Position(0).x, 500) << "the 501st went to slot 0";
    EXPECT_FLOAT_EQ(ring.Position(99).x, 599);
    EXPECT_FLOAT_EQ(ring.Position(100).x, 100);
}

/// A lit prop in front of the player camera, and one behind it.
class DebrisPictureTest : public engine::DrawingTest {
protected:
    // The picture size goes into options before the base SetUp runs. The collector and the effects
    // object come next, and the props are built last, when the collector, its palette and the
    // debris manager are already there.
    void SetUp() override {
        options.width = 640;
        options.height = 360;
        DrawingTest::SetUp();
        RegisterGameTypes();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        auto& effects = engine::SceneObject::Create("VoxelEffects");
        effects.AddComponent<MaterialManager>();
        debris = effects.AddComponent<VoxelDebrisManager>();

        auto& camera = engine::SceneObject::Create("Camera");
        // From z -16 the camera looks down and towards +z, at the upper part of the first prop.
        // The second prop stands at z -80, which is 64 behind the camera, so the same hit there
        // must throw nothing.
        camera.GetTransform().SetPosition({8, 22, -16});
        camera.GetTransform().LookAt({8, 12, 6});
        MultiplayerInitVoxel::GameplayCamera = camera.AddComponent<engine::Camera>([](engine::Camera& c) {
            c.clearMode = engine::ClearMode::Color;
            c.backgroundColor = engine::Color(0.75f, 0.85f, 0.95f);
        });
        auto& sun = engine::SceneObject::Create("Sun");
        sun.GetTransform().SetEulerAngles({50, 30, 0});
        sun.AddComponent<engine::Light>();

        seen = &Prop({0, 0, 0});
        hidden = &Prop({0, 0, -80});
        auto& ground = engine::SceneObject::Create("Ground");
        // The box is 1 high and centred at y -0.5, so its top lies at y 0, level with the foot of
        // the visible prop. It has a collider but no mesh, so bricks can land on it while the
        // picture does not show it.
        ground.GetTransform().SetPosition({8, -0.5f, 8});
        ground.AddComponent<engine::BoxCollider>([](engine::BoxCollider& c) { c.SetSize({200, 1, 200}); });
    }
    // The camera reference is static; left set, it would carry over into the next test. Both this
    // and KillRebuilder come before the base TearDown.
    void TearDown() override {
        MultiplayerInitVoxel::GameplayCamera = {};
        VoxelCollector::KillRebuilder();
        DrawingTest::TearDown();
    }

    /// A solid 16-voxel block, striped in two palette colours.
    Volume& Prop(const Vector3& position) {
        VolumeConfig config;
        config.xSize = config.ySize = config.zSize = 16;
        Volume& volume = Volume::Setup(config, {}, {}, false, false);
        volume.GetTransform().SetPosition(position);
        for (const auto& chunk : volume.Chunks())
            chunk->Initiate();
        // Rows repeat every four: y 0 and 1 take stripeA, y 2 and 3 take stripeB. A ball of radius
        // 3 round y 15 reaches rows 12 to 15 and so cuts through both colours.
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    volume.SetValueAndColor(x, y, z, 1, static_cast<std::uint8_t>(y % 4 < 2 ? stripeA : stripeB));
        return volume;
    }

    // An empty queue does not yet mean that its results have shown in the scene, so two more
    // frames follow. A failed ASSERT leaves only this helper; the calling test runs on.
    void Settle() {
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 20));
        RunFrames(2);
    }

    // Counts the active slots of the set that belongs to the shared material. With no such set the
    // answer is 0, so a wait for zero is also met when no brick was ever thrown; check for live
    // bricks first where that matters.
    int LiveBricks() const {
        const auto set = debris->GetDebrisEntities(MaterialManager::Instance().SharedInstancingMaterial(), 0, false);
        if (!set)
            return 0;
        int live = 0;
        for (int i = 0; i < set->ObjectCount(); ++i)
            live += set->Active(i) ? 1 : 0;
        return live;
    }

    static int Solid(const Volume& volume) {
        int solid = 0;
        for (int x = 0; x < 16; ++x)
            for (int y = 0; y < 16; ++y)
                for (int z = 0; z < 16; ++z)
                    solid += volume.IsEnabled(x, y, z) ? 1 : 0;
        return solid;
    }

    // These are palette indices, stored in each voxel as a byte, so they must stay below 256.
    // Their colours must differ for the stripes to be told apart.
    static constexpr int stripeA = 60, stripeB = 110;
    engine::Ref<VoxelDebrisManager> debris;
    // Both volumes belong to the scene; the fixture only points at them.
    Volume* seen = nullptr;
    Volume* hidden = nullptr;
};

// Runs the same hit on two equal props, one in view and one behind the camera. The holes must
// match while the debris must not, which shows that visibility decides over bricks but not over
// destruction.
TEST_F(DebrisPictureTest, AVisibleHitThrowsBricksInTheVoxelsColoursThatGoAfterTheirSlowFrames) {
    Settle();
    // The centre lies one row below the top and two voxels in from the side that faces the camera,
    // so the hole and its bricks are in the picture. The call only queues the work; bricks appear
    // some frames later.
    General::CollapseSphere(-1, *seen, {8, 15, 2}, 3, true, false, VolumeDamageReport::None, false);
    RunFrames(6);
    const int live = LiveBricks();
    EXPECT_GT(live, 10);
    const auto set = debris->GetDebrisEntities(MaterialManager::Instance().SharedInstancingMaterial(), 0, false);
    ASSERT_TRUE(set);
    const auto palette = ColorPalette::Default();
    for (int i = 0; i < set->ObjectCount(); ++i) {
        if (!set->Active(i))
            continue;
        const engine::Vector4 c = set->Color(i);
        const engine::Color a = palette->At(stripeA), b = palette->At(stripeB);
        // The floats are compared exactly, so a brick has to carry the palette entry itself. A
        // blended or shaded colour would fail here. Slots without a live brick were skipped above,
        // since their colour means nothing.
        EXPECT_TRUE((c.x == a.r && c.y == a.g && c.z == a.b) || (c.x == b.r && c.y == b.g && c.z == b.b));
    }
    frame = engine::Engine::System<engine::Window>().ReadFrame();
    SaveFrame("voxel_debris_flying");

    // All bricks of the first hit must be gone before the second one, or the final count of zero
    // could not tell whose bricks it sees. By now the first hole is complete too and can be
    // measured.
    ASSERT_TRUE(RunUntil([&] { return LiveBricks() == 0; }, 10)) << "asleep after 150 to 300 slow frames";
    const int holeSeen = 16 * 16 * 16 - Solid(*seen);

    General::CollapseSphere(-1, *hidden, {8, 15, 2}, 3, true, false, VolumeDamageReport::None, false);
    Settle();
    EXPECT_EQ(16 * 16 * 16 - Solid(*hidden), holeSeen) << "the same hole";
    EXPECT_EQ(LiveBricks(), 0) << "behind the camera: no debris";
}

/// The shipped arena with its props, debris made as pooled objects from the shipped brick templates, filmed by the
/// arena's camera.
class ArenaDebrisPictureTest : public engine::DrawingTest {
protected:
    // Switches UseECS off before the scene loads, so the bricks of this fixture are scene objects
    // taken from pools rather than slots in a set. The two spawners created here supply the pools,
    // one for each brick template.
    void SetUp() override {
        options.width = 960;
        options.height = 540;
        DrawingTest::SetUp();
        RegisterGameTypes();
        auto objects = std::make_shared<DebrisDensityClassParameters>();
        objects->UseECS = false;
        objects->MinChanceCount = 100; // no rationing for the bricks of these two hits
        DevicePerformanceSettings::debrisActiveSetting = objects;
        ASSERT_TRUE(LoadScene("arena"));
        for (const char* name : {"Brick", "SmallBrick"})
            engine::SceneObject::Create(name).AddComponent<SpawnManager>([&](SpawnManager& manager) {
                manager.templatePath = std::string("Prefabs/") + name;
                manager.brickPool = true;
                manager.staticSpawner = true;
            });
        const engine::Ref<engine::SceneObject> camera = engine::Scenes::FindObject("Main Camera");
        ASSERT_TRUE(camera);
        // Close to the corner tower and the first lamp, so that the picture shows the bricks.
        camera->GetTransform().SetPosition({58, 34, 2});
        camera->GetTransform().LookAt({34, 12, 34});
        MultiplayerInitVoxel::GameplayCamera = camera->GetComponent<engine::Camera>();
        // The arena's own voxel work has to be finished before a test hits it; otherwise its wait
        // for the queue would mix both kinds of work.
        ASSERT_TRUE(RunUntil([] { return VoxelCollector::GetQueuedActionsCount() == 0; }, 30));
        RunFrames(30);
    }
    void TearDown() override {
        MultiplayerInitVoxel::GameplayCamera = {};
        VoxelCollector::KillRebuilder();
        // Puts default settings back, because the static pointer would otherwise make later tests
        // throw pooled bricks as well.
        DevicePerformanceSettings::debrisActiveSetting = std::make_shared<const DebrisDensityClassParameters>();
        DrawingTest::TearDown();
    }
};

TEST_F(ArenaDebrisPictureTest, HitsOnATowerAndALampThrowBricksInTheirColoursAndTheCutTowerFalls) {
    const engine::Ref<engine::SceneObject> arena = engine::Scenes::FindObject("ToyboxYard");
    const engine::Ref<engine::SceneObject> lamp = engine::Scenes::FindObject("Lamp1");
    ASSERT_TRUE(arena && lamp);
    Volume& map = *arena->GetComponent<ShapeModelVolume>()->GetVolume();
    Volume& post = *lamp->GetComponent<ShapeModelVolume>()->GetVolume();
    // The colour is read before the cut because this voxel goes with it: it lies 6 from the centre
    // in the centre's own row, and size 14 on a map means a radius of 7.
    const std::uint8_t towerColour = map.GetColor(24, 14, 18);
    // A cut through the whole tower a little above the floor (a map's sphere is half its size), and a knock on the
    // lamp's post.
    General::CollapseSphere(-1, map, {24, 14, 24}, 14, false, false, VolumeDamageReport::None, false);
    General::CollapseSphere(-1, post, {4, 4, 4}, 3, true, false, VolumeDamageReport::None, false);
    ASSERT_TRUE(RunUntil([] { return BrickPoolContainer::ActiveBricks() > 20; }, 2));
    RunFrames(8);
    frame = engine::Engine::System<engine::Window>().ReadFrame();
    SaveFrame("arena_debris_flying");
    RunFrames(12);

    // Pooled bricks show their colour through the mesh they use, so the meshes in flight stand for
    // the colours in flight. The set folds the many bricks of one colour into one entry.
    std::set<std::shared_ptr<engine::Mesh>> meshes;
    for (const auto& brick : engine::Scenes::FindComponents<BrickPoolObject>())
        meshes.insert(brick->Renderer()->GetMesh());
    // Checked first because a missing mesh would be a null pointer, and the set could contain null
    // from a brick that has no mesh.
    ASSERT_TRUE(MaterialManager::GetBrickMesh(towerColour));
    EXPECT_TRUE(meshes.contains(MaterialManager::GetBrickMesh(towerColour))) << "the tower's colour flies";
    EXPECT_TRUE(meshes.contains(MaterialManager::GetBrickMesh(post.GetColor(4, 1, 4)))) << "and the post's";
    // What the cut leaves without support turns into an object of its own, found here by its name.
    // This takes further work after the hit, hence the wait.
    ASSERT_TRUE(RunUntil([] { return engine::Scenes::FindObject("ToyboxYard_Collapsed") != nullptr; }, 10))
        << "the cut tower falls as pieces";
    RunFrames(40);
    frame = engine::Engine::System<engine::Window>().ReadFrame();
    SaveFrame("arena_debris");
}

class DebrisBenchTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
    void TearDown() override {
        DevicePerformanceSettings::debrisActiveSetting = std::make_shared<const DebrisDensityClassParameters>();
        EngineTest::TearDown();
    }
};

// The two classes differ only in UseECS, which is on by default, so that flag tells which of them
// is active. No frame runs between adding SetDebrisSettings and the last check: the forced class
// must apply as soon as the component is enabled.
TEST_F(DebrisBenchTest, ASceneForcesTheDebrisOfItsOwnClass) {
    auto& device = engine::SceneObject::Create("Performance").AddComponent<DevicePerformanceSettings>();
    DebrisDensityClassParameters slow, fast;
    slow.devicePerformance = Velmoran::DevicePerformanceClass::Slow;
    slow.UseECS = false;
    fast.devicePerformance = Velmoran::DevicePerformanceClass::Fast;
    device.debrisSettings = {slow, fast};
    device.SetDebrisSettings(Velmoran::DevicePerformanceClass::Fast);
    EXPECT_TRUE(DevicePerformanceSettings::debrisActiveSetting.load()->UseECS);
    engine::SceneObject::Create("Forced").AddComponent<SetDebrisSettings>(
        [](SetDebrisSettings& forced) { forced.performance = Velmoran::DevicePerformanceClass::Slow; });
    EXPECT_FALSE(DevicePerformanceSettings::debrisActiveSetting.load()->UseECS) << "taken when it is enabled";
}

TEST_F(DebrisBenchTest, ABenchBodyMovesByItsVelocityAndPushesWhatItTouches) {
    auto& mover = engine::SceneObject::Create("Mover").AddComponent<EntityRigid>();
    mover.velocity = {60, 0, 0};
    mover.drag = 0;
    auto& other = engine::SceneObject::Create("Other").AddComponent<EntityRigid>();
    // Half a unit of height puts the line between the bodies at a slant, so the push is not head
    // on and can also turn the other body. The mover is at x 1 after the first frame and needs the
    // second to come close enough.
    other.GetTransform().SetPosition({3, 0.5f, 0});
    other.drag = 0;
    mover.Object().AddComponent<TestCollision>([&](TestCollision& test) { test.other = other; });
    RunFrames(1);
    EXPECT_NEAR(mover.GetTransform().Position().x, 1, 1e-4f) << "60 units a second for a 60th of a second";
    RunFrames(1);
    EXPECT_GT(other.velocity.x, 0) << "pushed away along the line between them";
    EXPECT_GT(engine::Length(other.angularVelocity), 0) << "and set spinning";
    log.Take(engine::LogLevel::Info);
}

class MatchCameraTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(MatchCameraTest, TheMatchCameraFilmsTheDebrisWhileItLives) {
    const engine::Ref<engine::SceneObject> rig = engine::Resources::LoadTemplate("Match/MatchCamera");
    ASSERT_TRUE(rig);
    engine::SceneObject& camera = engine::Instantiate(*rig);
    RunFrames(1);
    ASSERT_TRUE(MultiplayerInitVoxel::GameplayCamera);
    // The camera may sit on an inactive child of the rig, so the search includes inactive objects.
    // The comparison is by address: it must be this rig's camera and no other.
    EXPECT_EQ(MultiplayerInitVoxel::GameplayCamera.Get(),
              camera.GetComponentInChildren<engine::Camera>(engine::Inactive::Include).Get());
    // The static reference has to read as empty straight after the rig is destroyed, with no frame
    // in between, since debris code asks it where the player looks.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(camera));
    EXPECT_FALSE(MultiplayerInitVoxel::GameplayCamera);
}

} // namespace
} // namespace holdvane
