/*
 * Checks single parts of a car by calling them directly instead of driving. Most tests spawn the
 * base car through the fixture, overwrite the inputs of one component, call its method and compare
 * the result. The last two put a value cache marked as not local on a bare object, move the
 * transform by hand and let frames run, so the speeds and the view flag come from that movement
 * alone.
 */
#include "car_test.h"
#include "engine/render/camera.h"
#include "vehicle/gameplay_value_cache.h"

namespace holdvane {
namespace {

using CarPartsTest = CarTest;

TEST_F(CarPartsTest, NeutralIsFoundFromTheRatiosAndEveryCarGetsTheArcadeEngineTuning) {
    engine::SceneObject& car = SpawnCar();
    Drivetrain& train = Train(car);
    EXPECT_EQ(train.neutral, 1);
    EXPECT_EQ(train.minRPM, 1000);
    EXPECT_EQ(train.shiftTime, 0.01f);
    EXPECT_EQ(train.disengageRPM, 2100);

    // The gear indices are worked out in SetUp, so it has to run again after the ratios change. In
    // {-3, 3, 0, 2} the zero is at index 2, which puts first at 3 and firstReverse at 1.
    train.gearRatios = {-3, 3, 0, 2};
    train.SetUp();
    EXPECT_EQ(train.neutral, 2);
    EXPECT_EQ(train.first, 3);
    EXPECT_EQ(train.firstReverse, 1);
    train.gearRatios = {-3, 3};
    train.SetUp();
    EXPECT_TRUE(log.Contains("Neutral gear (a gear with value 0) is missing"));
    log.Take(engine::LogLevel::Error);
}

TEST_F(CarPartsTest, ATorqueTableGivesNothingOutsideItsRows) {
    engine::SceneObject& car = SpawnCar();
    Drivetrain& train = Train(car);
    train.engineTorqueFromFile = true;
    train.torqueRPMValues = {{1000, 100}, {3000, 300}};
    // Between two rows the torque is interpolated: 2000 is halfway from 1000 to 3000, so 100 + 0.5
    // x 200 = 200. The last row's own RPM already counts as outside.
    EXPECT_FLOAT_EQ(train.CalcEngineTorque(1, 2000), 200);
    EXPECT_EQ(train.CalcEngineTorque(1, 999), 0);
    EXPECT_EQ(train.CalcEngineTorque(1, 3000), 0);
}

TEST_F(CarPartsTest, BrakesFollowTheBalanceAndRearLockSteersAgainstTheFront) {
    engine::SceneObject& car = SpawnCar();
    CarDynamics& dynamics = *car.GetComponent<CarDynamics>();
    Axles& axles = *car.GetComponent<Axles>();
    axles.rearAxle.maxSteeringAngle = 10;
    dynamics.frontRearBrakeBalance = 0.65f;
    dynamics.SetBrakes();
    dynamics.SetWheelsParams();
    EXPECT_FLOAT_EQ(axles.frontAxle.left->brakeFrictionTorque, axles.frontAxle.brakeFrictionTorque);
    // The rear wheel gets 2 x (1 - 0.65) = 0.7 of its axle's torque, while the front wheel keeps
    // all of its own.
    EXPECT_NEAR(axles.rearAxle.left->brakeFrictionTorque, 0.7f * axles.rearAxle.brakeFrictionTorque, 0.01f);
    EXPECT_GT(axles.frontAxle.left->maxSteeringAngle, 0);
    EXPECT_EQ(axles.rearAxle.right->maxSteeringAngle, -10);
}

TEST_F(CarPartsTest, TheTyreFormulaSeesAtMostFifteenKilonewtons) {
    engine::SceneObject& car = SpawnCar();
    Wheel& wheel = *car.GetComponent<Axles>()->frontAxle.left;
    // The same slip state for both loads, so only the load differs.
    auto sideForceAt = [&](float load) {
        wheel.tanSlipAngle = 0.1f;
        wheel.differentialSlipRatio = 0.05f;
        wheel.RoadForce(load, {0, 1, 0});
        return wheel.Fy;
    };
    // A load of 40000 is cut to 15000 and so must match it, while 10000 lies under the limit and
    // must differ.
    const float heavy = sideForceAt(40000);
    EXPECT_EQ(wheel.forcesScale, 1);
    EXPECT_FLOAT_EQ(sideForceAt(15000), heavy);
    EXPECT_NE(sideForceAt(10000), heavy);
}

TEST_F(CarPartsTest, ManualReverseReadsBackWhatWasWritten) {
    engine::SceneObject& car = SpawnCar();
    Vehicle& vehicle = *car.GetComponent<Vehicle>();
    vehicle.SetManualReverse(true);
    EXPECT_TRUE(vehicle.ManualReverse());
    EXPECT_FALSE(Train(car).autoReverse);
    vehicle.SetManualReverse(false);
    EXPECT_FALSE(vehicle.ManualReverse());
}

TEST_F(CarPartsTest, ARemoteCarTurningPastNorthSpinsTheShortWay) {
    engine::SceneObject& car = engine::SceneObject::Create("Remote");
    car.GetTransform().SetEulerAngles({0, 359, 0});
    GameplayValueCache& cache = car.AddComponent<GameplayValueCache>([](GameplayValueCache& c) { c.IsLocal = false; });
    RunFrames(2);
    car.GetTransform().SetEulerAngles({0, 1, 0});
    // The speed is taken over a step of 0.02 s, which need not fall in each frame, so the test
    // waits for the first non-zero value: 2 degrees are 0.0349 rad, or 1.745 rad/s.
    ASSERT_TRUE(RunUntil([&] { return cache.AngularVelocity.y != 0; }, 1));
    // Two degrees in one step, not 358 the other way.
    EXPECT_NEAR(cache.AngularVelocity.y, 2 * 0.017453292f / 0.02f, 0.01f);
}

TEST_F(CarPartsTest, ARemoteCarsReadValuesStayWithinReason) {
    engine::SceneObject& car = engine::SceneObject::Create("Remote");
    GameplayValueCache& cache = car.AddComponent<GameplayValueCache>([](GameplayValueCache& c) { c.IsLocal = false; });
    RunFrames(2);
    car.GetTransform().SetPosition({10, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return cache.Velocity.x != 0; }, 1));
    EXPECT_NEAR(engine::Length(cache.Velocity), 50, 0.01f) << "a jump of 10 in one step is no speed of 500";

    // Seen: ahead of the camera and near; unseen: behind it, or ahead but too far.
    engine::SceneObject& eye = engine::SceneObject::Create("Eye");
    // The camera keeps its default pose at the origin and looks along +z, so the sign and size of
    // z decide each case.
    eye.AddComponent<engine::Camera>();
    struct Case {
        engine::Vector3 at;
        bool seen;
    };
    for (const Case& c : {Case{{0, 0, 20}, true}, Case{{0, 0, -20}, false}, Case{{0, 0, 250}, false}}) {
        car.GetTransform().SetPosition(c.at);
        RunFrames(1);
        EXPECT_EQ(cache.InCameraView, c.seen) << c.at.z;
    }
}

} // namespace
} // namespace holdvane
