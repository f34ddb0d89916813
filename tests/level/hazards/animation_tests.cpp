/*
 * Checks moving and destructive level parts: stepped transform animations, scrolling textures,
 * voxel brushes, flying bricks, bullets, bombs and turret triggers. Where an exact result matters,
 * a test calls the step or collision method directly; where pace matters, it runs frames.
 * AnimationTest supplies the game types, the log check and a ready animator. VoxelEffectTest adds
 * a small voxel map that is filled and registered before any brush or bullet touches it.
 */
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game_types.h"
#include "level/hazards/bomb_trigger.h"
#include "level/hazards/turret_trigger.h"
#include "level/props/magnet_manager.h"
#include "level/props/transform_animator.h"
#include "level/props/uv_offset_animation.h"
#include "level/props/voxel_collision_effect.h"
#include "level/scripting/actions/animation_modification.h"
#include "level/spawn_manager.h"
#include "support/engine_test.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

class AnimationTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
    // Takes all errors and warnings out of the log, not just the matching one, so any other check
    // on them has to come first.
    void ExpectLog(std::string_view part) {
        EXPECT_TRUE(log.Contains(part)) << part;
        log.Take(engine::LogLevel::Error);
        log.Take(engine::LogLevel::Warning);
    }

    /// One anchor moved along x through states at 0, 4 and 8 m, four steps a change, half a second a step.
    TransformAnimator& Animator(bool loop, bool pingPong) {
        auto& object = engine::SceneObject::Create("Animated");
        auto& anchor = engine::SceneObject::Create("Part", object.GetTransform());
        // X() reads this pointer, so it follows the animator made last; a second call in the same
        // test would redirect it.
        part = &anchor;
        return object.AddComponent<TransformAnimator>([&](TransformAnimator& animator) {
            TransformAnimator::AnimSequence sequence = TransformAnimator::DefaultSequence();
            sequence.loop = loop;
            sequence.pingPong = pingPong;
            sequence.isActive = true;
            sequence.position = true;
            // The positions, durations and iteration counts below are parallel lists with one
            // entry for each of these three states. Four metres in four iterations gives steps of
            // 1 m.
            sequence.statesAmount = 3;
            sequence.usedAnchorsAmount = 1;
            sequence.usedAnchors = {&anchor};
            sequence.positions = {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}};
            sequence.statesDurations = {0.5f, 0.5f, 0.5f};
            sequence.iterationAmount = {4, 4, 4};
            animator.sequences = std::vector{sequence};
        });
    }
    // The position is relative to the animated object, the anchor's parent, and so is independent
    // of where that object stands.
    float X() const { return part->GetTransform().LocalPosition().x; }

    engine::SceneObject* part = nullptr;
};

struct SequenceCase {
    const char* name;
    bool loop, pingPong;
    std::vector<float> poses; ///< x after each of the first twelve steps
    // Whether the sequence still counts as running after all twelve steps.
    bool activeAfter;
};

class SequenceCases : public AnimationTest, public testing::WithParamInterface<SequenceCase> {};

// AdvanceSequence is called directly and no frame runs, so the durations play no part; the pace
// has its own test.
TEST_P(SequenceCases, ASequenceStepsThroughItsStatesAndEndsAsItsModeSays) {
    const SequenceCase test = GetParam();
    TransformAnimator& animator = Animator(test.loop, test.pingPong);
    std::vector<float> seen;
    for (int step = 0; step < 12; ++step) {
        animator.AdvanceSequence(0);
        seen.push_back(X());
    }
    // Exact comparison of floats works here because whole metres and quarters of a state are
    // represented without rounding.
    EXPECT_EQ(seen, test.poses);
    EXPECT_EQ(animator.sequences->front().isActive, test.activeAfter);
}

// PingPong reaches 8 on the ninth step and turns back through 7, 6 and 5. Loop goes from 7
// straight to 0, so the last state is never shown as a pose of its own. Once gives the same poses
// as Loop, because a direct call still steps a finished sequence; only its active flag tells them
// apart.
INSTANTIATE_TEST_SUITE_P(
    Modes, SequenceCases,
    testing::Values(SequenceCase{"PingPong", true, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5}, true},
                    SequenceCase{"Loop", true, false, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}, true},
                    SequenceCase{"Once", false, false, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationTest, StepsComeAtTheStatesPaceAndASingleStateNeverMoves) {
    TransformAnimator& animator = Animator(true, true);
    // Five half seconds fit into 2.6 s. The first step only places the part at 0, so the fifth
    // brings it to 4.
    RunSeconds(2.6f);
    EXPECT_NEAR(X(), 4, 1e-4f) << "five steps, one each half second";

    // With one state there is no next pose to move to, so the part has to rest where it is.
    animator.sequences->front().statesAmount = 1;
    const float resting = X();
    RunSeconds(2);
    EXPECT_EQ(X(), resting);

    float translated = 0;
    auto& sequence = animator.sequences->front();
    sequence.iterationAmount = {2, 6, 1};
    // Prepared after the iteration counts change, so that the translation works with the new ones.
    animator.PrepareSyncedSequence(0);
    // Halfway falls into state 1: the two iterations of state 0 are over and two of the six of
    // state 1 are done, hence 2/6. Progress is measured in iterations, not in whole states.
    EXPECT_EQ(animator.TranslateProgressionValue(0, 0.5f, translated), 1);
    EXPECT_NEAR(translated, 2.f / 6.f, 1e-5f);

    // Removes the element that the reference above points to, so that reference must not be used
    // after this call.
    animator.RemoveSequence(0);
    EXPECT_FALSE(animator.sequences) << "removing the only sequence leaves none";
}

TEST_F(AnimationTest, AnchorsAndTheirNamesStayInStep) {
    TransformAnimator& animator = Animator(true, false);
    animator.AddAnchor();
    animator.AddAnchor();
    ASSERT_TRUE(animator.anchors);
    EXPECT_EQ(animator.anchors->size(), 2u);
    EXPECT_EQ(animator.anchorNames.size(), 2u);
    // Added anchors are not direct children of the animated object but sit under a holder of this
    // name.
    EXPECT_EQ(animator.anchors->front()->GetTransform().Parent()->Object().Name(), "AnchorHolder");
    animator.anchorNames = {"first", "second"};
    // The name at the same index has to go with the anchor, or "second" would end up labelling the
    // wrong one.
    animator.RemoveAnchor(0);
    EXPECT_EQ(animator.anchorNames, std::vector<std::string>{"second"});
    // The only anchor goes, its name stays; the next one starts both lists again.
    animator.RemoveAnchor(0);
    EXPECT_FALSE(animator.anchors);
    EXPECT_EQ(animator.anchorNames.size(), 1u);
    animator.AddAnchor();
    ASSERT_TRUE(animator.anchors);
    EXPECT_EQ(animator.anchors->size(), 1u);
    // The name left over from before is dropped, and the new anchor starts with an empty one.
    EXPECT_EQ(animator.anchorNames, std::vector<std::string>{""});
    ExpectLog("added anchor");
}

TEST_F(AnimationTest, SequencesSurviveTheirStoredForm) {
    TransformAnimator& animator = Animator(true, false);
    animator.SerializeSequences();
    ASSERT_FALSE(animator.binarySequences.empty());
    // Cleared so that whatever is read back can only have come from the stored text.
    animator.sequences.reset();
    animator.DeserializeSequences();
    ASSERT_TRUE(animator.sequences);
    EXPECT_EQ(animator.sequences->front().positions.size(), 3u);

    animator.binarySequences = "not a stored sequence";
    animator.DeserializeSequences();
    EXPECT_TRUE(animator.sequences) << "bad text leaves the sequences as they were";
    ExpectLog("cannot be read");
}

TEST_F(AnimationTest, TexturesScrollSmoothlyOrInStepsKeepingTheirTiling) {
    auto material = std::make_shared<engine::Material>();
    const auto picture = std::make_shared<engine::Texture2D>(4, 4);
    material->SetMainTexture(picture);
    // An uneven tiling is set beforehand, so that a scroll that rewrote the scale along with the
    // offset would show.
    material->SetTextureScale("_MainTex", {40, 20});
    auto& smooth = engine::SceneObject::Create("Smooth");
    auto& sliding = smooth.AddComponent<UVOffsetAnimation>([&](UVOffsetAnimation& uv) {
        uv.mat = material;
        uv.SmoothHorizontalUVSpeed = 0.5f;
    });
    auto& stepped = engine::SceneObject::Create("Stepped");
    auto& jumping = stepped.AddComponent<UVOffsetAnimation>([&](UVOffsetAnimation& uv) {
        // This one has a material of its own, so that its steps do not mix with the smooth scroll
        // checked below.
        uv.mat = std::make_shared<engine::Material>();
        uv.animationType = AnimationType::Step;
        uv.VerticleUV = {0.25f, 0.5f};
    });
    std::vector<float> steps;
    float last = 0, highest = 0;
    // This is 390 frames, or 6.5 s at 60 frames a second: six whole steps and half a second to
    // spare.
    for (int frame = 0; frame < 60 * 6 + 30; ++frame) {
        RunFrames(1);
        highest = std::max(highest, sliding.vOffset.x);
        // Only changes are recorded. The value starts at 0, so the first entry is the first real
        // step, while the later return to 0 is recorded as well.
        if (jumping.vOffset.y != last)
            steps.push_back(last = jumping.vOffset.y);
    }
    EXPECT_EQ(jumping.UVStepPerSecond, 1) << "one step a second, whatever was set";
    // The two amounts take turns: 0.25, then 0.5 more gives 0.75, then 0.25 more gives 1. The next
    // step returns to 0 and the pattern starts again.
    EXPECT_EQ(steps, (std::vector<float>{0.25f, 0.75f, 1.f, 0, 0.25f, 0.75f}));
    // At half a texture a second the offset grows by about 0.008 a frame, so its peak has to come
    // very close to 1 before it wraps.
    EXPECT_GE(highest, 0.99f);
    EXPECT_LT(highest, 1.02f) << "it wraps at 1";
    EXPECT_EQ(material->GetTextureOffset("_MainTex"), engine::Vector2(sliding.vOffset.x, 0));
    EXPECT_EQ(material->GetTextureScale("_MainTex"), engine::Vector2(40, 20));
    EXPECT_EQ(picture->wrapMode, engine::WrapMode::Repeat) << "a scrolled picture wraps around";
}

/// A 16-voxel map volume with a two-layer floor, registered as a map.
class VoxelEffectTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        engine::SceneObject::Create("VoxelCollector").AddComponent<VoxelCollector>([](VoxelCollector& collector) {
            collector.colorsConfig = ColorPalette::Default();
        });
        VoxelCollector::Recollect();
        VolumeConfig settings;
        settings.xSize = settings.ySize = settings.zSize = 16;
        settings.isMap = true;
        map = &Volume::Setup(settings, {}, {}, false, false);
        for (const auto& chunk : map->Chunks())
            chunk->Initiate();
        for (int x = 0; x < 16; ++x)
            for (int z = 0; z < 16; ++z)
                for (int y = 0; y < 2; ++y)
                    map->SetValueClean(x, y, z, 1);
        // Registered only after its voxels are written, and one frame runs before a test uses it.
        VoxelCollector::RegisterMe(map, true);
        RunFrames(1);
    }
    Volume* map = nullptr;
};

TEST_F(VoxelEffectTest, BuildingFillsABallAndDestroyingMarksTheFloor) {
    auto& object = engine::SceneObject::Create("Brush");
    auto& effect = object.AddComponent<VoxelCollisionEffect>();
    effect.SetEffectType(EffectType::Build);
    // The effect takes a world position, so the voxel coordinates are converted through the map's
    // transform.
    effect.effectPosition = map->GetTransform().TransformPoint({10, 4, 5});
    effect.RunEffect();
    // The ball is not symmetric about its centre (10, 4, 5). Along x it reaches 8 but not 12,
    // along y it reaches 6 but not 2. All four voxels lie above the floor and were empty before.
    EXPECT_NE(map->GetValue(10, 6, 5), 0);
    EXPECT_NE(map->GetValue(8, 4, 5), 0);
    EXPECT_EQ(map->GetValue(12, 4, 5), 0);
    EXPECT_EQ(map->GetValue(10, 2, 5), 0);

    effect.SetEffectType(EffectType::Destroy);
    effect.effectPosition = map->GetTransform().TransformPoint({4, 9, 4});
    effect.RunEffect();
    for (const auto& [x, y, z] : {std::array{3, 0, 3}, {4, 1, 4}, {3, 1, 4}})
        EXPECT_EQ(map->GetValue(x, y, z), 2) << "the two lowest layers, whatever the height";

    effect.SetEffectType(EffectType::Build);
    // Far outside the map no volume is found; the effect logs that and returns.
    effect.effectPosition = {500, 0, 0};
    effect.RunEffect();
    ExpectLog("VOLUME APPROXIMATION NULLED");
}

TEST_F(VoxelEffectTest, TheCrashCheckRunsUntilItsEffectGoesAway) {
    auto& object = engine::SceneObject::Create("Brush");
    auto& effect = object.AddComponent<VoxelCollisionEffect>();
    effect.StartCrashChecking();
    RunFrames(3);
    EXPECT_TRUE(log.Contains("Crash Check Started"));
    // The check is still running at this point. The two frames after it have to pass with the
    // effect gone, and the reference to it must not be used any more.
    engine::Destroy(engine::Ref<engine::SceneObject>(object));
    RunFrames(2);
}

TEST_F(VoxelEffectTest, BricksFlyIntoEverySolidVoxel) {
    WriteContent("Test/Brick.template", R"({"components": {"MeshRenderer": {}, "PoolObject": {}}})");
    engine::Ref<SpawnManager> bricks;
    ASSERT_TRUE(SpawnManager::GetSpawnManager(bricks, "Test/Brick", {}, 1));
    bricks->Object().SetName("CubeManager");
    VolumeConfig small;
    small.xSize = small.ySize = small.zSize = 4;
    Volume& shape = Volume::Setup(small, {}, {}, false, false);
    for (const auto& chunk : shape.Chunks())
        chunk->Initiate();
    shape.SetValueClean(1, 1, 1, 1);
    shape.SetValueClean(2, 1, 1, 1);
    auto& assembly = shape.Object().AddComponent<MagnetManager>();
    RunFrames(1);
    // One anchor for each solid voxel: two of the 64 in this shape are set.
    ASSERT_EQ(assembly.anchors.size(), 2u);
    const auto brick = assembly.brick;
    ASSERT_TRUE(brick);
    EXPECT_GT(engine::Length(brick->GetTransform().LocalPosition()), 1000) << "far below its anchor";
    // A known start makes the frame count meaningful: the distance has to shrink from 1000 to
    // under 1 within 342 frames.
    brick->GetTransform().SetLocalPosition({0, -1000, 0});
    RunFrames(342);
    EXPECT_LT(engine::Length(brick->GetTransform().LocalPosition()), 1.f);
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(VoxelEffectTest, ABulletPunchesAHoleBehindTheVoxelItStrikes) {
    const auto chunk = map->Chunks().front();
    ASSERT_TRUE(chunk);
    ASSERT_EQ(chunk->Object().Name(), "Mesh");
    // The collider sits on the map's own chunk, so that the collision handed to the bullet leads
    // back to the map.
    auto& surface = chunk->Object().AddComponent<engine::BoxCollider>();
    auto& shot = engine::SceneObject::Create("Shot");
    auto& bullet = shot.AddComponent<Bullet>();
    // A Ref notices when its object is destroyed, which a plain reference cannot; the last check
    // depends on it.
    const engine::Ref<Bullet> alive(&bullet);
    engine::Collision other;
    other.collider = &surface;
    // The point lies in voxel (5, 1, 5). The hole is the block of 2 x 2 x 2 voxels that ends
    // there: x and z from 4 to 5, y from 0 to 1.
    other.point = map->GetTransform().TransformPoint({5.2f, 1.2f, 5.2f});
    bullet.OnCollisionEnter(other);
    log.Take(engine::LogLevel::Info);
    for (int x = 4; x <= 5; ++x)
        for (int z = 4; z <= 5; ++z) {
            EXPECT_EQ(map->GetValue(x, 0, z), 0);
            EXPECT_EQ(map->GetValue(x, 1, z), 0);
        }
    EXPECT_NE(map->GetValue(6, 1, 5), 0) << "the struck voxel is the block's far corner";
    EXPECT_NE(map->GetValue(3, 1, 5), 0);
    // Has to be read before the next frame, after which the bullet no longer exists.
    EXPECT_TRUE(bullet.done);
    RunFrames(1);
    EXPECT_FALSE(alive) << "it destroyed itself";
}

TEST_F(AnimationTest, ABombStandsWhereTheTransformItsAnimationMovesIsWhenThatOverrideTakesThePosition) {
    for (const bool position : {true, false}) {
        auto& object = engine::SceneObject::Create("Bomb");
        auto& moved = engine::SceneObject::Create("Moved", engine::Ref<engine::Transform>(&object.GetTransform()));
        auto& animated = object.AddComponent<AnimationTransformOverride>();
        animated.target = engine::Ref<engine::Transform>(&moved.GetTransform());
        animated.applyForPosition = position;
        // The override is added and set up first, because the bomb has already chosen its
        // transform when AddComponent returns; no frame runs before the check.
        const auto& bomb = object.AddComponent<BombTrigger>();
        EXPECT_EQ(bomb.positionTransform.Get(), position ? &moved.GetTransform() : &object.GetTransform())
            << "position overridden: " << position;
    }
}

// Enter and exit are called by hand and no frame runs, so physics adds no events of its own to the
// list.
TEST_F(AnimationTest, ATurretTriggerSaysWhenTheFirstCarArrivesAndTheLastLeaves) {
    auto& object = engine::SceneObject::Create("Trigger");
    object.AddComponent<engine::SphereCollider>([](engine::SphereCollider& sphere) {
        sphere.SetRadius(4);
        sphere.SetTrigger(true);
    });
    auto& trigger = object.AddComponent<TurretTrigger>();
    std::vector<std::string> heard;
    trigger.TriggerEnterEvent.Add(&trigger,
                                  [&](engine::Collider& c) { heard.push_back("enter " + c.Object().Name()); });
    trigger.TriggerExitEvent.Add(&trigger, [&](engine::Collider& c) { heard.push_back("exit " + c.Object().Name()); });
    const auto car = [](const char* name, const char* layer) -> engine::Collider& {
        auto& body = engine::SceneObject::Create(name);
        body.SetLayer(engine::Layers::Index(layer));
        return body.AddComponent<engine::BoxCollider>();
    };
    engine::Collider& first = car("First", "FakeCarCollider");
    engine::Collider& second = car("Second", "FakeCarCollider");
    engine::Collider& wall = car("Wall", "Default");
    trigger.OnTriggerEnter(first);
    trigger.OnTriggerEnter(second);
    trigger.OnTriggerEnter(wall);
    trigger.OnTriggerExit(first);
    trigger.OnTriggerExit(second);
    // Only the change from empty to occupied and back is reported. Second enters while First is
    // inside, and First leaves while Second is still there, so neither is heard. The wall is on
    // another layer and does not count.
    EXPECT_EQ(heard, (std::vector<std::string>{"enter First", "exit Second"}));
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u) << "\"EXIT\" once";

    trigger.OnTriggerEnter(first);
    // A restart empties the trigger, and since a car was inside it reports that car as leaving.
    trigger.HandleGameRestart();
    trigger.OnTriggerExit(first);
    EXPECT_EQ(heard.back(), "exit First") << "the restart said the first one left";
    EXPECT_EQ(trigger.EnteredCount(), 0) << "and the real exit later is ignored";
    log.Take(engine::LogLevel::Error);

    const TurretTriggerCache stored(trigger);
    EXPECT_EQ(stored.shape, TriggerShape::Sphere);
    auto& rebuilt = engine::SceneObject::Create("Rebuilt");
    auto& copy = rebuilt.AddComponent<TurretTrigger>();
    // The new object has no collider before this call, so the sphere and its radius of 4 must come
    // from the stored data.
    copy.RecoverData(stored);
    const auto sphere = rebuilt.GetComponent<engine::SphereCollider>();
    ASSERT_TRUE(sphere);
    EXPECT_EQ(sphere->Radius(), 4);
    EXPECT_EQ(rebuilt.Layer(), engine::Layers::Index("Default"));
}

} // namespace
} // namespace holdvane
