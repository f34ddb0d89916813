/*
 * Steps animated props, a reset plate, turrets and a healing cube through simulated time and
 * checks their phase, their timing and what they leave behind when they end. Members of a
 * synchronised animation share one running routine per key, so those tests compare members with
 * each other and not with fixed heights. Turret tests call Apply and Clear in place of trigger
 * contacts and watch the last bullet fired. Several checks look at static state, such as the
 * animation table and the workers' sleep time, which has to return to its earlier value once its
 * users are gone.
 */
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/texts/gameplay_text.h"
#include "level/hazards/turret.h"
#include "level/healing/healing_cube.h"
#include "level/props/game_of_life.h"
#include "level/props/sync_animations.h"
#include "level/reset/car_reset_platform.h"
#include "level/spawn_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "vehicle/car_test.h"
#include "voxel/objects/general/game_of_life_3d_operation.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

class PropTest : public engine::EngineTest {
protected:
    // This fixture builds on the plain engine one and so registers the game's component types
    // itself, before a test adds one.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }

    /// A bobbing prop under its own parent at `at`, so that members far apart share local values.
    static engine::SceneObject& Bobber(const engine::Vector3& at, int offsets = 1) {
        auto& holder = engine::SceneObject::Create("Holder");
        holder.GetTransform().SetPosition(at);
        auto& prop = engine::SceneObject::Create("Prop", holder.GetTransform());
        // The count is set while the component is being added, because it is part of the key under
        // which the prop joins a routine.
        prop.AddComponent<SyncPositionAnimation>([&](SyncPositionAnimation& bob) { bob.offsetCount = offsets; });
        return prop;
    }
    // The local height leaves the holder's position out, so props in different places can be
    // compared directly.
    static float Height(const engine::SceneObject& prop) { return prop.GetTransform().LocalPosition().y; }
};

// The heights are compared for exact equality: members of one key are given the same value, not
// separately computed ones.
TEST_F(PropTest, PropsOfOneKeyMoveInPhaseAndOneEnabledLateJoinsAtOnce) {
    engine::SceneObject& first = Bobber({0, 0, 0});
    engine::SceneObject& second = Bobber({10, 0, 0});
    RunSeconds(1.3f);
    EXPECT_GT(Height(first), 0.1f) << "it has risen";
    EXPECT_EQ(Height(first), Height(second));

    // 6.3 seconds have now passed, which is 0.3 into the third cycle of 3 seconds. A late prop
    // that started a cycle of its own would be near the bottom instead.
    RunSeconds(5);
    engine::SceneObject& late = Bobber({20, 0, 0});
    RunFrames(1);
    EXPECT_EQ(Height(late), Height(first)) << "the late one is in phase from its first frame";

    // The key's routine copied its creator's settings, so it goes on without it.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&first));
    const float before = Height(second);
    RunSeconds(0.4f);
    EXPECT_NE(Height(second), before);
    EXPECT_EQ(Height(second), Height(late));
    EXPECT_EQ(SyncPositionAnimation::Animations().size(), 1u);

    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&second));
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&late));
    // The table is checked after one more frame, which lets the routine notice that its last
    // member has left.
    RunFrames(1);
    EXPECT_TRUE(SyncPositionAnimation::Animations().empty()) << "the last member frees the key";
}

// Members take the four sets in turn, so index 4 wraps round to set 0 and moves with member 0. The
// single prop has its own key but also no lead, so it shares that height.
TEST_F(PropTest, OffsetsSpreadMembersOverTheCycleAndCountsKeepKeysApart) {
    std::vector<engine::SceneObject*> members;
    for (int k = 0; k < 5; ++k)
        members.push_back(&Bobber({k * 3.f, 0, 0}, 4));
    engine::SceneObject& single = Bobber({0, 0, 9}, 1);
    RunSeconds(0.7f);
    EXPECT_EQ(SyncPositionAnimation::Animations().size(), 2u) << "counts 1 and 4 are separate keys";
    EXPECT_EQ(Height(*members[4]), Height(*members[0])) << "the fifth takes the first one's set";
    EXPECT_EQ(Height(single), Height(*members[0]));

    // Member k runs k quarters of the 3 s cycle ahead: its height now is member 0's k * 0.75 s later.
    const float quarterAhead = Height(*members[1]);
    RunSeconds(0.75f);
    EXPECT_NEAR(Height(*members[0]), quarterAhead, 0.05f);
}

// Two members take sets 0 and 1 of three. Disabling and enabling the first moves it on to set 2
// and does not give back the set it just left.
TEST_F(PropTest, AMemberEnabledAgainTakesTheNextSetAndAScaleGoesToItsAbsoluteEnd) {
    std::vector<engine::SceneObject*> members;
    for (int k = 0; k < 2; ++k)
        members.push_back(&Bobber({k * 3.f, 0, 0}, 3));
    RunSeconds(0.5f);
    auto& bob = *members[0]->GetComponent<SyncPositionAnimation>();
    const auto taken = bob.myController;
    bob.SetEnabled(false);
    bob.SetEnabled(true);
    EXPECT_NE(bob.myController, taken) << "set 2 is next in turn";

    auto& scaled = engine::SceneObject::Create("Scaled");
    // Starting from 2 tells an absolute end from a relative one: 1.25 as a factor would give 2.5,
    // and the scale would never fall below 2.
    scaled.GetTransform().SetLocalScale(engine::Vector3(2));
    scaled.AddComponent<SyncScaleAnimation>();
    float smallest = 2;
    for (int frame = 0; frame < 200; ++frame) {
        RunFrames(1);
        // The lowest scale is kept over all the frames, because the turning point need not fall on
        // a frame known beforehand.
        smallest = std::min(smallest, scaled.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(smallest, 1.25f, 0.02f) << "it shrinks toward 1.25 and back";
}

// An object without particles makes the component switch itself off, and it must not leave a key
// behind in the table.
TEST_F(PropTest, AParticleSpinNeedsParticlesAndTurnsTheirStartRotation) {
    auto& bare = engine::SceneObject::Create("Bare");
    auto& lonely = bare.AddComponent<SyncParticleRotationAnimation>();
    EXPECT_FALSE(lonely.Enabled());
    EXPECT_TRUE(SyncParticleRotationAnimation::Animations().empty());
    // A quarter of 360 degrees is 90. Blending the two end rotations would give no turn at all,
    // since 0 and 360 degrees are the same orientation.
    EXPECT_NEAR(engine::ToEuler(UnclampedEulerLerp({0, 360, 0}, 0.25f)).y, 90, 1e-3f);
}

TEST_F(PropTest, TheLifeElementSlowsTheWorkersOnlyWhileItIsThere) {
    // A recognisable value for the pause from before any life element; it must survive the idle
    // one and return after the last active one.
    VoxelCollector::SetMultithreadSleepTime(3);
    auto& bare = engine::SceneObject::Create("NoVolume");
    auto& idle = bare.AddComponent<GameOfLife>();
    RunFrames(1);
    EXPECT_FALSE(idle.Enabled());
    EXPECT_EQ(VoxelCollector::MultithreadSleepTime(), 3) << "without a volume it touches nothing";

    std::vector<engine::SceneObject*> lives;
    // Two elements are needed to show that removing one does not yet restore the pause. Each gets
    // its volume first, as an element without one disables itself.
    for (int i = 0; i < 2; ++i) {
        auto& object = engine::SceneObject::Create("Life");
        object.AddComponent<Volume>();
        object.AddComponent<GameOfLife>();
        lives.push_back(&object);
    }
    RunFrames(1);
    EXPECT_EQ(VoxelCollector::MultithreadSleepTime(), GameOfLife::automatonSleepTime);
    ASSERT_TRUE(VoxelCollector::gameOfLife);
    EXPECT_EQ(VoxelCollector::gameOfLife->birth, (std::vector<int>{6, 7, 8, 20}));
    // No frame runs between a destruction and its check, so the pause has to be kept or restored
    // during the destruction itself.
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(lives[0]));
    EXPECT_EQ(VoxelCollector::MultithreadSleepTime(), GameOfLife::automatonSleepTime) << "one is still there";
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(lives[1]));
    EXPECT_EQ(VoxelCollector::MultithreadSleepTime(), 3) << "the pause from before the first comes back";
}

// Ten frames without a start must leave the cube exactly at the origin. After StartAnim it climbs
// to 2.5 m, and the change of animDir marks the top.
TEST_F(PropTest, TheBobbingCubeRisesIn39FramesAndRestsUntilStarted) {
    auto& object = engine::SceneObject::Create("Cube");
    auto& cube = object.AddComponent<WaypointCubeAnimator>();
    RunFrames(10);
    EXPECT_EQ(object.GetTransform().Position(), engine::Vector3(0)) << "not started: no motion, no spin";
    cube.StartAnim();
    int frames = 0;
    // The limit of 200 ends the loop if the direction never turns, and the count check then fails
    // instead of the test hanging.
    while (cube.animDir > 0 && frames < 200) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 39, 1);
    EXPECT_NEAR(object.GetTransform().Position().y, 2.5f, 1e-4f);
}

// Follows one reset in order: about 3 seconds at full strength, a flicker watched over 96 frames,
// then a fade that ends with the plate hidden.
TEST_F(PropTest, TheResetPlateFlickersFadesAndHides) {
    auto& object = engine::SceneObject::Create("Plate");
    object.AddComponent<engine::MeshRenderer>();
    // The material is given while the component is being added, so it is there before the first
    // frame and can be read by the test later.
    auto& plate = object.AddComponent<CarResetPlatform>(
        [](CarResetPlatform& platform) { platform.carMaterialInstance = std::make_shared<engine::Material>(); });
    RunFrames(1);
    EXPECT_FALSE(object.ActiveSelf()) << "hidden until a reset";
    auto& spawn = engine::SceneObject::Create("Spawn");
    spawn.GetTransform().SetPosition({4, 0, 2});
    // The call brings back the plate that hid itself, and the opacity is checked before a frame
    // runs, so it is set at once.
    plate.SetForReset(spawn.GetTransform(), {3, 1, 5});
    EXPECT_EQ(plate.carMaterialInstance->GetFloat("_Opacity"), 0.5f) << "the car is half see-through";
    RunSeconds(2.9f);
    EXPECT_EQ(plate.Alpha(), 1);
    // Alpha dips and recovers within the flicker, so its lowest value is gathered frame by frame;
    // looking at the end alone would show about 1.
    float lowest = 1;
    for (int frame = 0; frame < 96; ++frame) {
        RunFrames(1);
        lowest = std::min(lowest, plate.Alpha());
    }
    EXPECT_NEAR(lowest, 0.5f, 0.05f) << "it dips by half as it flickers";
    EXPECT_NEAR(plate.Alpha(), 1, 0.05f) << "and ends its flicker whole";
    RunSeconds(0.7f);
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_NEAR(plate.Alpha(), 0, 1e-4f);
    // The fade runs both ways: as the plate goes from 1 to 0, the car's opacity goes from 0.5 back
    // to 1.
    EXPECT_NEAR(plate.carMaterialInstance->GetFloat("_Opacity"), 1, 1e-4f);
}

/// A rising turret over a flat floor, with one barrel and a pool of test bullets.
class TurretTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        // The template is written before the turret is added, because the attack group names it
        // and needs it to build its pool of bullets.
        WriteContent("Test/TurretBullet.template",
                     R"({"name": "TurretBullet", "components": {"Rigidbody": {"useGravity": false},
                         "SphereCollider": {"radius": 0.1, "isTrigger": true}, "PoolObject": {}, "Bullet": {}}})");
        auto& root = engine::SceneObject::Create("Turret");
        root.GetTransform().SetPosition({0, 0, 0});
        auto& main = engine::SceneObject::Create("Main", root.GetTransform());
        // The turret starts sunk at -15 and stands at -2 when it is up; the tests read its state
        // from this anchor.
        main.GetTransform().SetLocalPosition({0, -15, 0});
        auto& base = engine::SceneObject::Create("Base", main.GetTransform());
        auto& arms = engine::SceneObject::Create("Arms", base.GetTransform());
        auto& barrel = engine::SceneObject::Create("Barrel", arms.GetTransform());
        // The muzzle sits 1 m out along +Z, which makes +Z the turret's front for the cars placed
        // around it.
        barrel.GetTransform().SetLocalPosition({0, 0, 1});
        turret = &root.AddComponent<VoxelTurret>([&](VoxelTurret& t) {
            t.mainAnchor = &main.GetTransform();
            t.baseAnchor = &base.GetTransform();
            t.armsAnchor = &arms.GetTransform();
            TurretAttack group;
            group.barrels = {&barrel.GetTransform()};
            group.bulletSpawner = "Test/TurretBullet";
            t.turretAttacks = {group};
        });
    }

    // Points at the component owned by the scene, and is set in SetUp before each test body.
    VoxelTurret* turret = nullptr;
};

TEST_F(TurretTest, ItRisesFiresSeriesAtTheCarInFrontAndSinksWhenTheCarLeaves) {
    engine::SceneObject& car = SpawnCar({0, 0.25f, 20});
    ASSERT_FALSE(MultiplayerInitVoxel::cars.empty());
    ASSERT_TRUE(turret->turretAttacks[0].isActive) << "the group has its pool";
    // Stands for the car entering the turret's area; Clear further down stands for its leaving.
    turret->Apply(car);
    ASSERT_TRUE(RunUntil([&] { return turret->IsActive(); }, 10)) << "it rises";
    EXPECT_EQ(turret->mainAnchor->LocalPosition(), engine::Vector3(0, -2, 0));

    std::vector<float> shots;
    engine::Ref<engine::SceneObject> last;
    const float start = engine::Time::Now();
    // Five shots 0.2 seconds apart take 0.8 seconds and the pause at least 1 more, so 2.5 seconds
    // are enough to see the sixth.
    while (engine::Time::Now() - start < 2.5f) {
        RunFrames(1);
        const auto fired = turret->turretAttacks[0].lastBullet;
        // A shot is noticed by the last bullet becoming a different object. Null before the first
        // shot and the same bullet as in the frame before are both passed over.
        if (!fired || fired == last)
            continue;
        shots.push_back(engine::Time::Now());
        last = fired;
        const auto body = fired->GetComponent<engine::Rigidbody>();
        ASSERT_TRUE(body);
        EXPECT_NEAR(engine::Length(body->Velocity()), 20, 0.01f);
    }
    EXPECT_TRUE(turret->IsAttacking());
    ASSERT_GE(shots.size(), 6u);
    // Checks the four gaps inside the first series. Shots are timed at the frame that shows them,
    // hence the margin of 0.03. The gap from index 4 to 5 is the pause and is tested separately.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_NEAR(shots[i] - shots[i - 1], 0.2f, 0.03f) << "shot " << i;
    EXPECT_GE(shots[5] - shots[4], 1.f) << "a pause after five shots";

    turret->Clear(car);
    ASSERT_TRUE(RunUntil([&] { return turret->mainAnchor->LocalPosition().y <= -15; }, 15)) << "it sinks";
    EXPECT_FALSE(turret->IsActive());
}

// Asks the view test directly with the anchor raised to 0, so neither Apply nor the rising matters
// here.
TEST_F(TurretTest, ItOnlyShootsAtCarsAheadWithinItsHeight) {
    auto& aim = engine::SceneObject::Create("Aim");
    turret->mainAnchor->SetLocalPosition({0, 0, 0});
    const auto at = [&](const engine::Vector3& position) {
        aim.GetTransform().SetPosition(position);
        return turret->IsInFov(aim.GetTransform(), 22, 100);
    };
    EXPECT_TRUE(at({0, 0, 20}));
    // The offset is 20 times the tangent of the angle, so 0.3 rad is about 17 degrees and inside
    // the 22 allowed, while 0.52 rad is about 30 and outside.
    EXPECT_TRUE(at({20 * std::tan(0.3f), 0, 20})) << "17 degrees off";
    EXPECT_FALSE(at({20 * std::tan(0.52f), 0, 20})) << "30 degrees off";
    EXPECT_FALSE(at({0, 100, 20})) << "too far above";
    // Straight behind there is no sideways offset at all, so this fails on direction and not on
    // distance from the axis.
    EXPECT_FALSE(at({0, 0, -20}));
}

TEST_F(TurretTest, AFixedTurretFiresWhileAnyCarIsInside) {
    auto& object = engine::SceneObject::Create("Simple");
    auto& muzzle = engine::SceneObject::Create("Muzzle", object.GetTransform());
    SimpleTurret& simple = object.AddComponent<SimpleTurret>([&](SimpleTurret& t) {
        TurretAttack group;
        group.barrels = {&muzzle.GetTransform()};
        group.bulletSpawner = "Test/TurretBullet";
        t.turretAttacks = {group};
    });
    RunFrames(1);
    // If this exit counted as -1, two entries and one exit would end at 0 and the turret would
    // stay silent. Held at 0, the count ends at 1 and it fires.
    simple.Clear(object);
    EXPECT_EQ(simple.CallbackCount(), 0) << "an exit without an entry leaves the count at 0";
    simple.Apply(object);
    simple.Apply(object);
    simple.Clear(object);
    RunSeconds(1.5f);
    const auto first = simple.turretAttacks[0].lastBullet;
    ASSERT_TRUE(first) << "one car is still inside";
    // A bullet that strikes the map destroys its pooled copy; the pool makes do.
    engine::DestroyImmediately(first);
    RunSeconds(1.5f);
    const auto fired = simple.turretAttacks[0].lastBullet;
    EXPECT_TRUE(fired) << "it goes on firing";
    // The count drops to 0. The last bullet staying the same for 1.5 seconds shows that firing has
    // stopped.
    simple.Clear(object);
    RunSeconds(1.5f);
    EXPECT_EQ(simple.turretAttacks[0].lastBullet, fired) << "no shot once the last has left";
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

// One cube flies twice, first to a target that stays and then to one destroyed on the way. The
// amount should appear on arrival alone.
TEST_F(PropTest, AHealingCubeShowsItsAmountWhereItLandsAndWhoseTargetVanishesHealsNothing) {
    auto& texts = engine::SceneObject::Create("Texts");
    texts.AddComponent<engine::RectTransform>();
    auto& unused = engine::SceneObject::Create("Unused", texts.GetTransform());
    unused.AddComponent<engine::RectTransform>();
    const engine::Ref<GameplayTextManager> manager =
        texts.AddComponent<GameplayTextManager>([&](GameplayTextManager& m) {
            m.unusedContainer = &unused.GetTransform();
            // Every text type gets the same template, so whichever type the cube asks for has one.
            m.templates.assign(GameplayTextManager::TypeCount,
                               engine::Resources::LoadTemplate("Match/HUD/Texts/Healing"));
        });
    // Collects the texts now on display, so a check can compare both their number and their
    // wording.
    const auto shown = [&] {
        std::vector<std::string> all;
        for (const auto& text : manager->ActiveTexts())
            all.push_back(text->Text());
        return all;
    };

    auto& goal = engine::SceneObject::Create("Goal");
    goal.GetTransform().SetPosition({10, 0, 0});
    // The scale of 3 separates the two readings of the offset: 2 m if it is not scaled, 6 m if it
    // were.
    goal.GetTransform().SetLocalScale(engine::Vector3(3));
    auto& object = engine::SceneObject::Create("Cube");
    auto& cube = object.AddComponent<HealingCube>([&](HealingCube& c) {
        c.startPosition = {0, 0, 0};
        c.targetPositionOffset = {0, 2, 0};
        c.target = &goal.GetTransform();
        c.healingAmount = 250;
    });
    // The flight is a routine on the cube itself and advances as frames run.
    cube.StartRoutine(cube.FollowTarget());
    RunSeconds(0.3f);
    EXPECT_LT(object.GetTransform().Position().x, 0) << "it backs off before it flies in";
    // 1.6 seconds have passed in all, just beyond the 1.5 the flight takes.
    RunSeconds(1.3f);
    EXPECT_FALSE(object.ActiveSelf()) << "arrived after 1.5 s and put away";
    EXPECT_NEAR(object.GetTransform().Position().y, 2, 1e-3f) << "the offset turns with the target, not scaled";
    EXPECT_EQ(shown(), std::vector<std::string>{"250"});
    // The first amount has to be gone before the second flight, or the empty check at the end
    // would say nothing about it.
    RunSeconds(6);
    ASSERT_TRUE(shown().empty());

    // Arrival switched the cube off, so it is made active again before a new routine is started on
    // it.
    object.SetActive(true);
    auto& other = engine::SceneObject::Create("Other");
    cube.target = &other.GetTransform();
    cube.StartRoutine(cube.FollowTarget());
    // Half a second is well short of the 1.5 second flight, so the target vanishes while the cube
    // is still under way.
    RunSeconds(0.5f);
    engine::DestroyImmediately(engine::Ref<engine::SceneObject>(&other));
    RunFrames(2);
    EXPECT_FALSE(object.ActiveSelf()) << "a lost target sends it back at once";
    EXPECT_TRUE(shown().empty()) << "and shows no amount";
}

} // namespace
} // namespace holdvane
