/*
 * Builds hazards from bare scene objects around a spawned car, steps the engine, and compares the
 * car's motion, the gravity registry and the hazard's own fields with worked-out values. The
 * gravity tests share one path: a zone's trigger box takes the car in, GravityHandler records it
 * under its CarVoxelCollision, and the zone's force stands in for world gravity until the car is
 * released. The saw, platform and bumper tests read their components directly. A scene change
 * takes effect in the physics once frames run, so most tests set a position or field first, then
 * run time, then check.
 */
#include "app/persistence/object_references.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/animation_curve_data.h"
#include "level/hazards/buzz_saw.h"
#include "level/hazards/force_elements.h"
#include "level/hazards/gravity_handler.h"
#include "level/hazards/gravity_trigger.h"
#include "level/hazards/platforms.h"
#include "match/level_data.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "vehicle/car_test.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/gameplay_value_cache.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {
namespace {

/// The base car on a flat floor in a match that is playing, and the hazards built around it.
class HazardTest : public CarTest {
protected:
    // The base fixture runs first, and the state becomes Playing before a test body creates a car
    // or a hazard.
    void SetUp() override {
        CarTest::SetUp();
        GameManager::Instance()->SetState(GameState::Playing);
    }

    // Makes a trigger box of 12 m a side centred on the given point, so the zone reaches 6 m each
    // way and a car moved to x = 20 or x = 40 is clear of it. The collider goes on before the zone
    // component.
    static GravityTrigger& Zone(const engine::Vector3& at, const engine::Vector3& force) {
        auto& object = engine::SceneObject::Create("GravityZone");
        object.GetTransform().SetPosition(at);
        object.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
            box.SetSize({12, 12, 12});
            box.SetTrigger(true);
        });
        // A ClampVelocity of 0 means no limit: the force keeps its full length. Tests that want
        // other settings write them through the returned reference before they run a frame.
        return object.AddComponent<GravityTrigger>([&](GravityTrigger& zone) {
            zone.ForceDirection = force;
            zone.ClampVelocity = 0;
        });
    }

    /// The starter coupe, whose body is made of voxels.
    engine::SceneObject& Coupe(const engine::Vector3& position) {
        // The template is a level prefab and not the base car of SpawnCar, because the saw test
        // needs a body with voxels to count.
        const auto original = engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/StarterCoupe/Normal/Car");
        EXPECT_TRUE(original);
        engine::SceneObject& car = engine::Instantiate(*original, {.position = position});
        GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
        const auto collision = car.GetComponent<CarVoxelCollision>();
        // The body can be set before its chunks hold anything, so the wait asks for both a body
        // and at least one solid voxel, for up to 10 seconds. Counting earlier could give a
        // starting value of 0, against which no loss would show.
        EXPECT_TRUE(RunUntil([&] { return collision->carBody && SolidVoxels(*collision->carBody) > 0; }, 10));
        RunSeconds(1);
        return car;
    }

    /// The car's zone-detection collider's object, which scripts hand to zones.
    static engine::SceneObject& ZoneColliderOf(engine::SceneObject& car) {
        // The first collider on the detection layer wins. A car without one is returned itself, so
        // the caller gets a usable object either way.
        for (const auto& collider : car.GetComponentsInChildren<engine::Collider>())
            if (collider->Object().Layer() == engine::Layers::Index("FakeCarCollider"))
                return collider->Object();
        return car;
    }

    // Adds up the enabled voxels of the chunks that exist; a null slot counts as zero.
    static int SolidVoxels(const Volume& body) {
        int count = 0;
        for (const auto& chunk : body.Chunks())
            if (chunk)
                count += chunk->EnabledCount();
        return count;
    }
};

TEST_F(HazardTest, InOpposedZonesTheCarFloatsAndOnLeavingWorldGravityReturns) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    Zone({0, 10, 0}, {0, -20, 0});
    Zone({0, 10, 0}, {0, 20, 0});
    car.GetTransform().SetPosition({0, 10, 0});
    // Starting from rest means that speed or drift found later comes from the net force and not
    // from the spawn.
    Body(car).SetVelocity(engine::Vector3(0));
    RunSeconds(1.5f);

    EXPECT_TRUE(GravityHandler::IsCarAffectedByGravity(&collision));
    EXPECT_NEAR(engine::Length(GravityHandler::GetCarGravity(&collision)), 0, 1e-3f);
    EXPECT_NEAR(car.GetComponent<GameplayValueCache>()->Gravity.y, 0, 1e-3f) << "the car's values see it too";
    EXPECT_NEAR(car.GetTransform().Position().y, 10, 0.3f) << "it floats where it was put";
    EXPECT_NEAR(Body(car).Velocity().y, 0, 0.3f);

    // The boxes end at x = 6, so this is a plain exit. Half a second at 20 m/s² gives about -10
    // m/s, and the bound of -5 leaves room for the frames the release takes.
    car.GetTransform().SetPosition({40, 10, 0});
    RunSeconds(0.5f);
    EXPECT_FALSE(GravityHandler::IsCarAffectedByGravity(&collision));
    EXPECT_EQ(GravityHandler::GetCarGravity(&collision), engine::Vector3(0, -20, 0));
    EXPECT_LT(Body(car).Velocity().y, -5) << "out of the zones it falls again";
}

// The car is not moved out by hand. At 20 m/s² it has climbed about 2.5 m after half a second, to
// 12.5, while the box reaches up to 16, so the release has to come from the zone being switched
// off.
TEST_F(HazardTest, AZoneGoingAwayReleasesTheCarAtOnce) {
    engine::SceneObject& car = SpawnCar();
    GravityTrigger& lift = Zone({0, 10, 0}, {0, 20, 0});
    car.GetTransform().SetPosition({0, 10, 0});
    RunSeconds(0.5f);
    ASSERT_GT(Body(car).Velocity().y, 1) << "pulled up";
    lift.Object().SetActive(false);
    RunSeconds(0.3f);
    EXPECT_FALSE(GravityHandler::IsCarAffectedByGravity(car.GetComponent<CarVoxelCollision>().Get()));
}

TEST_F(HazardTest, ACarWhoseValuesGoAwayLeavesNoZoneNorCarInTheRegistry) {
    engine::SceneObject& car = SpawnCar();
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    Zone({0, 10, 0}, {0, 20, 0});
    car.GetTransform().SetPosition({0, 10, 0});
    RunSeconds(0.5f);
    // The controller is fetched while the car is still registered and held across the destruction,
    // so its contents can be read afterwards.
    const auto controller = GravityHandler::GetCarController(&collision);
    // Without this check the empty list and null car below could pass on a controller that had
    // never been filled.
    ASSERT_TRUE(controller && !controller->triggers.empty() && controller->car);

    // Just the value component goes; the car object stays inside the zone. No frame runs before
    // the checks, so the clean-up must happen during the destruction itself.
    engine::DestroyImmediately(engine::Ref<engine::Component>(car.GetComponent<GameplayValueCache>()));
    EXPECT_TRUE(controller->triggers.empty());
    EXPECT_FALSE(controller->car);
    EXPECT_FALSE(GravityHandler::IsCarAffectedByGravity(&collision));
}

// One row for GetForce: the first fields are copied into a zone turned by 90 degrees, and the last
// is the force wanted in world axes.
struct ForceCase {
    // Used as the suffix of the generated test's name, so it must be unique in the suite and hold
    // just letters, digits and underscores.
    const char* name;
    engine::Vector3 direction;
    // Greatest length of the force; 0 switches the limit off.
    float clamp;
    // True turns the direction with the zone's rotation, false reads it in world axes.
    bool relative;
    engine::Vector3 expected;
};

class ZoneForces : public HazardTest, public testing::WithParamInterface<ForceCase> {};

// GetForce is called directly and no frame runs after the zone is made. The car stands 50 m away,
// outside the box, so the answer depends on the zone's settings and not on contact.
TEST_P(ZoneForces, ADirectionalZonePullsAlongItsForceTurnedAndLimitedAsSet) {
    const ForceCase test = GetParam();
    engine::SceneObject& car = SpawnCar({50, 0.25f, 0});
    GravityTrigger& zone = Zone({0, 0, 0}, test.direction);
    // A yaw of 90 degrees takes +Z to +X, so a relative {0, 0, 10} becomes {10, 0, 0}. A force
    // along Y is left as it was, which keeps the two limit cases free of the turn.
    zone.GetTransform().SetEulerAngles({0, 90, 0});
    zone.ClampVelocity = test.clamp;
    zone.TransformRelative = test.relative;
    const engine::Vector3 force = zone.GetForce(*car.GetComponent<CarVoxelCollision>());
    EXPECT_NEAR(force.x, test.expected.x, 1e-3f);
    EXPECT_NEAR(force.y, test.expected.y, 1e-3f);
    EXPECT_NEAR(force.z, test.expected.z, 1e-3f);
}

// In the Limited row a force of length 50 is shortened to 20 along the same line, giving {0, -20,
// 0}. The last two rows differ in the relative flag alone, so the flag accounts for the change
// from {0, 0, 10} to {10, 0, 0}.
INSTANTIATE_TEST_SUITE_P(Cases, ZoneForces,
                         testing::Values(ForceCase{"Unlimited", {0, -50, 0}, 0, true, {0, -50, 0}},
                                         ForceCase{"Limited", {0, -50, 0}, 20, true, {0, -20, 0}},
                                         ForceCase{"TurnedWithTheZone", {0, 0, 10}, 0, true, {10, 0, 0}},
                                         ForceCase{"KeptInTheWorld", {0, 0, 10}, 0, false, {0, 0, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pull point lies 5 m ahead on Z and the car heads for it at 10 m/s, faster than its distance,
// which is the condition for braking.
TEST_F(HazardTest, APointZoneBrakesACarFasterThanItsDistance) {
    engine::SceneObject& car = SpawnCar({0, 0.25f, 0});
    auto& object = engine::SceneObject::Create("Whirl");
    object.AddComponent<engine::SphereCollider>([](engine::SphereCollider& sphere) { sphere.SetTrigger(true); });
    GravityTowardsTrigger& zone = object.AddComponent<GravityTowardsTrigger>([](GravityTowardsTrigger& pull) {
        pull.position = {0, 0, 5};
        pull.ClampVelocity = 0;
        pull.speedDistribution = engine::Curve({{0, 0}, {1, 1}});
    });
    // The velocity must be in place before GetForce, which weighs it against the distance left.
    // The fields read below are those left after that call.
    Body(car).SetVelocity({0, 0, 10});
    const engine::Vector3 force = zone.GetForce(*car.GetComponent<CarVoxelCollision>());
    EXPECT_GT(zone.speed, 0) << "10 m/s against 5 m to go";
    EXPECT_LT(engine::Dot(zone.velocityCounter, Body(car).Velocity()), 0) << "the braking opposes the motion";
    // The returned force is the pull with the braking taken off, so along the direction of travel
    // it is smaller than the pull alone.
    EXPECT_LT(force.z, zone.Force.z);
}

// The ways a test can end a stay: two moves of different length, a direct call on the zone, and
// the car's reset event.
enum class Leaving { TriggerExit, FarAway, ScriptedClear, CarReset };

// One row pairs a zone's exit settings with one way of leaving and says whether the car should
// then be free.
struct ExitCase {
    const char* name;
    GravityExitCondition condition;
    bool disableOnReset;
    Leaving how;
    // Checked twice, against the registry and against the zone's own record, which must agree.
    bool released;
};

class ZoneExits : public HazardTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ZoneExits, ACarLeavesAZoneOnlyTheWayItsExitConditionSays) {
    const ExitCase test = GetParam();
    engine::SceneObject& car = SpawnCar({0, 0.25f, 0});
    CarVoxelCollision& collision = *car.GetComponent<CarVoxelCollision>();
    GravityTrigger& zone = Zone({0, 0, 0}, {0, -10, 0});
    // These fields are written before the first frame, so the car is already taken in under the
    // case's condition. The comparison and the distance are set in every row, though they matter
    // just for the Distance rows.
    zone.exitCondition = test.condition;
    zone.compareType = Velmoran::CompareOperatorType::Greater;
    // Lies between the two moves on purpose: x = 20 is outside the 6 m box but nearer than 30,
    // while x = 40 is beyond both.
    zone.exitDistance = 30;
    zone.DisableOnCarReset = test.disableOnReset;
    RunSeconds(0.3f);
    // A car that was never caught would make the released rows pass for nothing.
    ASSERT_TRUE(GravityHandler::IsCarAffectedByGravity(&collision));

    switch (test.how) {
    case Leaving::TriggerExit: car.GetTransform().SetPosition({20, 0.25f, 0}); break;
    case Leaving::FarAway: car.GetTransform().SetPosition({40, 0.25f, 0}); break;
    // The zone is given the object of the detection collider, as scripts do, and not the car's
    // root.
    case Leaving::ScriptedClear: zone.Clear(ZoneColliderOf(car)); break;
    case Leaving::CarReset: {
        auto& controller = *car.GetComponent<MultiplayerCarControllerVoxel>();
        // The event is raised by hand and the car is not moved, so a release can come from the
        // reset setting alone.
        controller.CarReset.Raise(controller);
        break;
    }
    }
    RunSeconds(0.3f);
    // After a scripted clear or a reset the car still stands inside the box. A released row
    // therefore also shows that it is not taken in again during the 0.3 seconds.
    EXPECT_EQ(!GravityHandler::IsCarAffectedByGravity(&collision), test.released);
    EXPECT_EQ(zone.IsHoldingCar(), !test.released);
}

// Each condition is tried with an exit that should free the car and one that should not, except
// Trigger, which has its plain exit. For Distance, 40 > 30 releases and 20 > 30 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneExits,
    testing::Values(ExitCase{"TriggerLeavesOnExit", GravityExitCondition::Trigger, false, Leaving::TriggerExit, true},
                    ExitCase{"ActionIgnoresTheExit", GravityExitCondition::Action, false, Leaving::TriggerExit, false},
                    ExitCase{"ActionLeavesOnClear", GravityExitCondition::Action, false, Leaving::ScriptedClear, true},
                    ExitCase{"DistanceLeavesFarAway", GravityExitCondition::Distance, false, Leaving::FarAway, true},
                    ExitCase{"DistanceHoldsNearby", GravityExitCondition::Distance, false, Leaving::TriggerExit, false},
                    ExitCase{"ResetLeavesWhenAsked", GravityExitCondition::Action, true, Leaving::CarReset, true},
                    ExitCase{"ResetKeepsOtherwise", GravityExitCondition::Action, false, Leaving::CarReset, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HazardTest, AZoneReadsItsLevelParametersAndRefusesAnIncompleteList) {
    auto& object = engine::SceneObject::Create("Zone");
    object.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetTrigger(true); });
    GravityTrigger& zone = object.AddComponent<GravityTrigger>();
    // Keys are boxed as std::string and not as character pointers, so that a lookup compares text
    // of one type.
    const auto key = [](const char* name) { return engine::Boxed::Of(std::string(name)); };
    auto record = std::make_shared<LevelElementSerializable>();
    ParameterMap& parameters = *record->ElementParameters;
    parameters.insert_or_assign(key("exitCondition"), engine::Boxed::Of(2));
    parameters.insert_or_assign(key("rotation"), engine::Boxed::Of(engine::Vector3(0)));
    parameters.insert_or_assign(key("ForceDirection"), engine::Boxed::Of(engine::Vector3(0, 15, 0)));
    parameters.insert_or_assign(key("TransformRelative"), engine::Boxed::Of(false));
    // Boxed as an int although the field is a float, to cover records that store whole numbers
    // without a fraction.
    parameters.insert_or_assign(key("exitDistance"), engine::Boxed::Of(12));
    parameters.insert_or_assign(key("compareType"), engine::Boxed::Of(3));
    parameters.insert_or_assign(key("distance"), engine::Boxed::Of(0.f));
    parameters.insert_or_assign(key("distanceFalloff"), engine::Boxed::Of(Velmoran::AnimationCurveData()));
    parameters.insert_or_assign(key("ClampVelocity"), engine::Boxed::Of(0.f));
    parameters.insert_or_assign(key("DisableOnCarReset"), engine::Boxed::Of(true));
    // This value ends up on the box collider beside the zone, which is why the collider is added
    // before the record is applied.
    parameters.insert_or_assign(key("_boxColliderSize"), engine::Boxed::Of(engine::Vector3(4, 5, 6)));
    zone.SetElementSerializable(record);
    EXPECT_EQ(zone.exitCondition, GravityExitCondition::Action);
    EXPECT_EQ(zone.ForceDirection, engine::Vector3(0, 15, 0));
    EXPECT_EQ(zone.exitDistance, 12) << "a whole number is read as a float";
    EXPECT_EQ(zone.compareType, Velmoran::CompareOperatorType::Greater);
    EXPECT_TRUE(zone.DisableOnCarReset);
    EXPECT_EQ(object.GetComponent<engine::BoxCollider>()->Size(), engine::Vector3(4, 5, 6));

    // This record has exitCondition but no rotation, so reading stops being possible at a known
    // key. The error must name that key, and ForceDirection must still hold its initial zero.
    auto& other = engine::SceneObject::Create("Broken");
    GravityTrigger& broken = other.AddComponent<GravityTrigger>();
    auto partial = std::make_shared<LevelElementSerializable>();
    partial->ElementParameters->insert_or_assign(key("exitCondition"), engine::Boxed::Of(1));
    broken.SetElementSerializable(partial);
    EXPECT_TRUE(log.Contains("\"rotation\"")) << "the missing key is named";
    log.Take(engine::LogLevel::Error);
    EXPECT_EQ(broken.ForceDirection, engine::Vector3(0)) << "the zone keeps its settings";
}

// The car starts at x = 30, outside the group's 20 m box, which reaches 10 m each way. That gives
// the idle state first, then cutting, then idle again.
TEST_F(HazardTest, ASawCutsACarEverySecondFrameOnlyWhileALocalCarIsNear) {
    engine::SceneObject& car = Coupe({30, 0.5f, 0});
    // Taken before the saws exist, so a lower count later is due to them.
    const int before = SolidVoxels(*car.GetComponent<CarVoxelCollision>()->carBody);

    // The group carries the large box that notices cars and the controller; the blade two levels
    // below carries the small box that cuts. The controller switches the blade's collider on and
    // off.
    auto& group = engine::SceneObject::Create("Saws");
    auto& blades = engine::SceneObject::Create("Blades", group.GetTransform());
    auto& blade = engine::SceneObject::Create("Blade", blades.GetTransform());
    blade.GetTransform().SetLocalPosition({0, 0.5f, 0});
    blade.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
        box.SetSize({3, 2, 3});
        box.SetTrigger(true);
    });
    blade.AddComponent<BuzzSawTrigger>();
    group.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
        box.SetSize({20, 10, 20});
        box.SetTrigger(true);
    });
    // Added last, when the blade is already in place under the parent it is pointed to.
    BuzzSawController& saws = group.AddComponent<BuzzSawController>(
        [&](BuzzSawController& controller) { controller.buzzsawParent = &blades.GetTransform(); });
    RunFrames(2);
    EXPECT_FALSE(blade.GetComponent<engine::BoxCollider>()->Enabled()) << "idle saws are off";

    car.GetTransform().SetPosition({0, 0.5f, 0});
    std::vector<int> cuts;
    for (int frame = 0; frame < 40; ++frame) {
        RunFrames(1);
        // A new entry is stored when lastFrame has changed. The first entry may be the value from
        // before any cut, so the gaps below are measured from the second entry on.
        if (cuts.empty() || cuts.back() != saws.lastFrame)
            cuts.push_back(saws.lastFrame);
    }
    EXPECT_EQ(saws.CarCount(), 1);
    // At no more than three frames a cut, 40 frames hold about 13 cuts; asking for 10 leaves room
    // for the first contact.
    ASSERT_GE(cuts.size(), 10u) << "a car that stays is cut again and again";
    // Contacts come with physics steps, which some frames lack: a cut comes two or three frames after the last.
    for (std::size_t i = 2; i < cuts.size(); ++i) {
        EXPECT_GE(cuts[i] - cuts[i - 1], 2) << "never two cuts in consecutive frames";
        EXPECT_LE(cuts[i] - cuts[i - 1], 3);
    }
    // Time is given for the cuts to show in the voxel count before it is compared.
    RunSeconds(0.5f);
    EXPECT_LT(SolidVoxels(*car.GetComponent<CarVoxelCollision>()->carBody), before) << "the body lost voxels";

    car.GetTransform().SetPosition({40, 0.25f, 0});
    RunFrames(5);
    EXPECT_EQ(saws.CarCount(), 0);
    EXPECT_FALSE(blade.GetComponent<engine::BoxCollider>()->Enabled()) << "off again when the car has gone";
}

// The deck is 1 m thick around y = 0.5, so its top is at 1. The car at 1.25 gets the same 0.25 m
// of clearance as cars spawned on the floor.
TEST_F(HazardTest, AMovingPlatformCarriesAParkedCar) {
    auto& deck = engine::SceneObject::Create("Platform");
    deck.GetTransform().SetPosition({0, 0.5f, 0});
    // A kinematic body follows its transform and is not pushed about by the car's weight.
    deck.AddComponent<engine::Rigidbody>([](engine::Rigidbody& body) { body.SetKinematic(true); });
    deck.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({12, 1, 12}); });
    MovingPlatform& platform = deck.AddComponent<MovingPlatform>();
    engine::SceneObject& car = SpawnCar({0, 1.25f, 0});
    const float start = car.GetTransform().Position().x;

    for (int step = 0; step < 100; ++step) {
        // Each step adds 0.04 m, which is 2 m/s counted over 0.02 seconds, and 4 m over the 100
        // steps. The car must cover more than 2.5 m of that, which allows for some lag at the
        // start.
        deck.GetTransform().SetPosition(deck.GetTransform().Position() + engine::Vector3(2 * 0.02f, 0, 0));
        RunFrames(1);
    }
    EXPECT_NEAR(platform.Velocity.x, 2, 0.3f);
    EXPECT_NEAR(platform.GetVelocityAtPosition({0, 0, 0}).x, 2, 0.3f);
    EXPECT_GT(car.GetTransform().Position().x - start, 2.5f) << "the car rode along";
    // The car takes the deck's motion for its ground's, which its speed over the ground leaves out.
    EXPECT_NEAR(car.GetComponent<CarDynamics>()->GetRigidPlatformVelocity().x, 2, 0.3f);
}

TEST_F(HazardTest, PlatformsReportTheirSurfaceMotion) {
    auto& still = engine::SceneObject::Create("Still");
    // This platform never moves, so the velocity it reports can come from its constant term alone,
    // read in world axes.
    MovingPlatform& resting = still.AddComponent<MovingPlatform>([](MovingPlatform& platform) {
        platform.ConstantForce = {0, 0, 3};
        platform.TransformRelative = false;
    });
    auto& turning = engine::SceneObject::Create("Turntable");
    RotatingPlatform& turntable = turning.AddComponent<RotatingPlatform>();
    RunFrames(1);
    for (int frame = 0; frame < 30; ++frame) {
        // The factor turns radians into degrees, so every frame turns the table by its own length
        // in radians: 1 rad/s whatever the frame time.
        turning.GetTransform().Rotate(engine::Vector3(0, 1, 0), engine::Time::Delta() * 57.29578f,
                                      engine::Space::World);
        RunFrames(1);
    }
    EXPECT_EQ(resting.GetVelocityAtPosition({5, 0, 5}), engine::Vector3(0, 0, 3)) << "only the constant term";
    // Surface speed is turning rate times radius, 1 × 4 = 4 m/s. At a point out along X the motion
    // runs along Z, so the X part is near 0.
    const engine::Vector3 at = turning.GetTransform().Position() + engine::Vector3(4, 0, 0);
    const engine::Vector3 surface = turntable.GetVelocityAtPosition(at);
    EXPECT_NEAR(engine::Length(surface), 4, 0.2f) << "1 rad/s at 4 m";
    EXPECT_NEAR(surface.x, 0, 0.2f) << "perpendicular to the radius";
}

TEST_F(HazardTest, ABumperPushesByTheRootOfTheMassAndSparesShieldedCars) {
    // The push is the root of mass times force: 1000 × 100000 = 1e8, whose root is 10000. With
    // mass 4000 it is the root of 4e8, or 20000. It points from the first position to the second,
    // so a car at -3 is pushed toward -X.
    EXPECT_EQ(BumperPush({0, 0, 0}, {3, 0, 0}, 1000, 100000), engine::Vector3(10000, 0.1f, 0));
    EXPECT_NEAR(BumperPush({0, 0, 0}, {3, 0, 0}, 4000, 100000).x, 20000, 1) << "four times the mass, twice the push";
    EXPECT_LT(BumperPush({0, 0, 0}, {-3, 0, 0}, 1000, 100000).x, 0);

    engine::SceneObject& car = SpawnCar({0, 0.25f, 0});
    // The shield is up before the bumper exists, so no contact can come ahead of it.
    car.GetComponent<CarVoxelCollision>()->immunity = true;
    auto& bumper = engine::SceneObject::Create("Bumper");
    bumper.GetTransform().SetPosition({-2.5f, 0.5f, 0});
    bumper.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) {
        box.SetSize({2, 2, 2});
        box.SetTrigger(true);
    });
    bumper.AddComponent<CarCollisionForce>();
    RunSeconds(0.5f);
    EXPECT_LT(engine::Length(Body(car).Velocity()), 1) << "a shielded car is not pushed";
}

} // namespace
} // namespace holdvane

namespace holdvane {
namespace {

TEST_F(HazardTest, LeavingTheLastZoneHandsTheParticleCopiesBackOnceAndForgetsThem) {
    SceneObjectReference reference;
    GravityTriggerController controller;
    // The controller gets the address of a local, which is declared first and so outlives it.
    controller.reference = &reference;
    const engine::Ref<engine::SceneObject> a = &engine::SceneObject::Create("MotesA");
    const engine::Ref<engine::SceneObject> b = &engine::SceneObject::Create("MotesB");
    controller.particles = {a, b};
    // Called twice on purpose. The first call stores both copies and empties the slots; the second
    // must find nothing left to store.
    controller.ClearCarGravityParticles();
    controller.ClearCarGravityParticles();
    EXPECT_FALSE(controller.particles[0]);
    EXPECT_FALSE(a->ActiveSelf());
    // The order in which stored copies come back is left open, so either pairing passes. A third
    // request has to come up empty, since a copy stored twice would turn up here.
    const auto first = reference.GetInstanceCopy();
    const auto second = reference.GetInstanceCopy();
    EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
    EXPECT_FALSE(reference.GetInstanceCopy()) << "each copy was stored once";
}

} // namespace
} // namespace holdvane
