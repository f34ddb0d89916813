/*
 * Puts a simulated car on a floor, feeds it pedals and steering, and judges the drivetrain,
 * wheels, body and worker hand-over by what they show after a stretch of simulated time. A test
 * usually spawns a car, sets an input with Drive, which stays in force until the next Drive, and
 * advances time with RunFrames, RunSeconds or RunUntil before it reads the components. Limits are
 * mostly ranges, since the values come out of a stepped physics simulation. The push curve is
 * static and so shared between cars, which is why the test that replaces it puts the old one back.
 */
#include "car_test.h"
#include "engine/math/random.h"
#include "engine/scene/scene.h"
#include "match/game_rules_manager.h"
#include "voxel/navigation/voxel_map_nav_mesh_source.h"

#include <algorithm>

namespace holdvane {
namespace {

using DrivingTest = CarTest;

TEST_F(DrivingTest, WheelsThatLostTheirControllerAreHandedTheCarsOneAgain) {
    engine::SceneObject& car = SpawnCar();
    Axles& axles = *car.GetComponent<Axles>();
    CarController* controller = car.GetComponent<CarController>().Get();
    ASSERT_TRUE(controller);
    // Fixes the wheel count first: with an empty list both loops below would do nothing and the
    // test would pass without checking a wheel.
    ASSERT_EQ(axles.allWheels.size(), 4u);
    for (Wheel* wheel : axles.allWheels)
        wheel->carController = nullptr;
    Train(car).AddCarControllerToWheels();
    for (Wheel* wheel : axles.allWheels)
        EXPECT_EQ(wheel->carController, controller);
}

TEST_F(DrivingTest, TheSlipInputIsTheSteeringPlusTheSideTheCarSlidesTo) {
    engine::SceneObject& car = SpawnCar();
    CarController& controller = *car.GetComponent<CarController>();
    GiveControl(car);
    RunFrames(3);
    // With no steering the side is +1 or -1 and the absolute value of the sum is 1 either way, so
    // the test need not know which way the car slides.
    EXPECT_FLOAT_EQ(controller.slipDirInput, 1) << "straight ahead, |0 + 1| or |0 - 1| whichever way it slides";
    Drive(0, 0, 1);
    ASSERT_TRUE(RunUntil([&] { return controller.SteerInput() == 1; }, 2));
    // RunUntil stops as soon as the steering reads 1, so one more frame gives the slip input a
    // pass with that full value. The sum is then |1 + 1| = 2 or |1 - 1| = 0, depending on the
    // side.
    RunFrames(1);
    EXPECT_TRUE(controller.slipDirInput == 2 || controller.slipDirInput == 0) << controller.slipDirInput;
    Drive(0, 0, 0);
}

TEST_F(DrivingTest, AReEnabledDrivetrainIsInGearOneAndAShiftWaitsWhileTimeStandsStill) {
    // A bare drivetrain without wheels or engine sound is enough here, because gear selection on
    // enabling and the request for a shift are read directly from its fields.
    Drivetrain& train = engine::SceneObject::Create("Car").AddComponent<Drivetrain>();
    // Gears are indices into this list: index 0 is neutral with ratio 0, so gear 1 is the first
    // driving gear with ratio 3.2 and gear 3 the one with 1.4.
    train.gearRatios = {0, 3.2f, 2.1f, 1.4f};
    train.neutral = 0;
    // Starts from a gear other than 1, so that the 1 expected after disabling and enabling can't
    // be a leftover.
    train.gear = 3;
    train.SetEnabled(false);
    train.SetEnabled(true);
    EXPECT_EQ(train.gear, 1);

    // With time stood still a shift is asked for but does not run, and the gear stays.
    train.timeScale = 0;
    // The request is stored in nextGear at once, while changingGear stays false and gear stays 1;
    // the three expectations tell a waiting shift from a running and from a finished one.
    train.Shift(3);
    EXPECT_FALSE(train.changingGear);
    EXPECT_EQ(train.nextGear, 3);
    EXPECT_EQ(train.gear, 1);
}

TEST_F(DrivingTest, TheMatchRulesSetTheCarsPushCurveWhenMadeAndRefillItOnlyWhenEmpty) {
    // The curve is static and outlives this test's scene, so it is saved here and restored in the
    // last line. The checks in between are EXPECTs, which carry on after a failure, so a failed
    // check doesn't skip the restoring.
    const engine::Curve kept = Drivetrain::accelerationDistribution;
    SpawnCar();
    // A flat curve of 0.3 can be told from the rules' 0.9 at whatever point it is evaluated; 0.5
    // below is just a point inside the range.
    Drivetrain::accelerationDistribution = engine::Curve::Constant(0, 1, 0.3f);
    engine::SceneObject::Create("Rules").AddComponent<GameRulesManager>(
        [](GameRulesManager& rules) { rules.accelerationDistributionCurve = engine::Curve::Constant(0, 1, 0.9f); });
    // No frame has run since the rules were added, so this shows that they write the curve while
    // being made and not at a later update.
    EXPECT_FLOAT_EQ(Drivetrain::accelerationDistribution.Evaluate(0.5f), 0.9f);
    // Puts a different, non-empty curve in place behind the rules' back; if they wrote theirs on
    // each update, the 0.3 would be gone after these three frames.
    Drivetrain::accelerationDistribution = engine::Curve::Constant(0, 1, 0.3f);
    RunFrames(3);
    EXPECT_FLOAT_EQ(Drivetrain::accelerationDistribution.Evaluate(0.5f), 0.3f) << "a curve in use is kept";
    Drivetrain::accelerationDistribution = {};
    RunFrames(3);
    EXPECT_FLOAT_EQ(Drivetrain::accelerationDistribution.Evaluate(0.5f), 0.9f) << "an empty one is refilled";
    Drivetrain::accelerationDistribution = kept;
}

// Two faults are told apart. Shaking shows in the highest speed over 100 frames, about 1.7 s at 60
// frames a second. Creeping shows in the distance from the start: a steady 0.04 m/s would pass the
// speed limit but cover almost 0.07 m and fail the 0.02 m one.
TEST_F(DrivingTest, SettlesOnFourWheelsWithoutCreepingOrShaking) {
    engine::SceneObject& car = SpawnCar({0, 0.6f, 0});
    RunSeconds(2);
    // Measured after two seconds, so the drop from 0.6 m and the springs' first bounce don't count
    // as movement.
    const engine::Vector3 start = car.GetTransform().Position();
    float worstSpeed = 0;
    for (int i = 0; i < 100; ++i) {
        RunFrames(1);
        worstSpeed = std::max(worstSpeed, engine::Length(Body(car).Velocity()));
    }
    Axles& axles = *car.GetComponent<Axles>();
    EXPECT_EQ(axles.wheelsOnGroundCount, 4);
    EXPECT_LT(worstSpeed, 0.05f);
    EXPECT_LT(engine::Distance(car.GetTransform().Position(), start), 0.02f);
    // The up vector's y is the cosine of the tilt, so 0.999 allows about 2.6 degrees.
    EXPECT_GT(car.GetTransform().Up().y, 0.999f);
}

TEST_F(DrivingTest, PullsAwayShiftsUpAndReachesTwentyFiveMetresASecondWithinFiveSeconds) {
    engine::SceneObject& car = SpawnCar();
    Drivetrain& train = Train(car);
    // The engage and shift-down revs are pinned because the pull-away below depends on them; a
    // changed setting shows up here by itself instead of as a slow car.
    EXPECT_EQ(train.engageRPM, 5100);
    EXPECT_EQ(train.shiftDownRPM, 7000);
    Drive(1, 0, 0);
    int highestGear = train.gear;
    // -1 marks a clutch that has not begun to close. If it never does, the value stays -1 and the
    // check against 4000 revs fails as well.
    float clutchEngagedAt = -1;
    float elapsed = 0;
    // Ends at 25 m/s or after five seconds, whichever comes first, so a car that is too slow fails
    // on its speed below and the loop still ends.
    while (elapsed < 5 && ForwardSpeed(car) < 25) {
        RunFrames(1);
        elapsed += 1.f / 60;
        highestGear = std::max(highestGear, train.gear);
        // Takes the revs in the first frame where the clutch position is above 0 and leaves them
        // alone afterwards. More than 4000 means that the engine was allowed to rev up before it
        // was loaded.
        if (clutchEngagedAt < 0 && train.clutch.clutch_position > 0)
            clutchEngagedAt = train.rpm;
    }
    EXPECT_GE(ForwardSpeed(car), 25) << "after " << elapsed << " s, gear " << train.gear;
    EXPECT_GT(clutchEngagedAt, 4000);
    EXPECT_GT(highestGear, train.first);
    EXPECT_GT(car.GetTransform().Up().y, 0.95f);
}

TEST_F(DrivingTest, BrakesFromTwentyFiveMetresASecondWithinFortyMetresThenReverses) {
    engine::SceneObject& car = SpawnCar();
    Drive(1, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) >= 25; }, 10));
    // Taken in the frame where the car has reached 25 m/s, before the brake goes down, so the
    // distance includes the time the brakes need to build up.
    const engine::Vector3 start = car.GetTransform().Position();
    Drive(0, 1, 0);
    // Waits for nearly standing still and not for exactly 0, because the same held pedal goes on
    // to drive the car backwards.
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) < 0.5f; }, 10));
    EXPECT_LT(engine::Distance(car.GetTransform().Position(), start), 40);
    // Holding the brake at rest engages reverse and backs away.
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) < -2; }, 6));
    EXPECT_EQ(Train(car).gear, Train(car).firstReverse);
}

TEST_F(DrivingTest, TheThrottleThatEndsReverseStartsTheClutchAfresh) {
    engine::SceneObject& car = SpawnCar();
    Drivetrain& train = Train(car);
    Drive(0, 1, 0);
    // Both conditions matter: the car must already roll backwards and the clutch must still be
    // engaging. Were engaging false at this point, the check after the throttle would hold without
    // the throttle having done anything.
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) < -0.3f && train.engaging; }, 6));
    Drive(1, 0, 0);
    RunFrames(1);
    EXPECT_FALSE(train.engaging);
}

// Full right lock with a light throttle for 120 frames, two seconds. The tilt is tracked through
// its worst frame, since a car may tip far and fall back onto its wheels before the end.
TEST_F(DrivingTest, FullLockAtSpeedTurnsWithoutRollingOver) {
    engine::SceneObject& car = SpawnCar();
    Drive(1, 0, 0);
    ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) >= 25; }, 10));
    Drive(0.3f, 0, 1);
    float lowestUp = 1, yaw = 0;
    for (int i = 0; i < 120; ++i) {
        RunFrames(1);
        lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
        // Sums the turn rate over frames of 1/60 s, which counts a spin of more than a full circle
        // correctly, where comparing headings would wrap around. The 0.8 rad asked for below is
        // about 46 degrees.
        yaw += Body(car).AngularVelocity().y / 60;
    }
    // An up component of 0.7 is a tilt of about 46 degrees.
    EXPECT_GT(lowestUp, 0.7f);
    // Turned (or spun in a drift) to the right, clockwise seen from above: more than 45 degrees in two seconds.
    EXPECT_GT(yaw, 0.8f);
}

TEST_F(DrivingTest, CrossingSevenMetresASecondMovesToTheWorkerWithoutAJolt) {
    engine::SceneObject& car = SpawnCar();
    Drive(1, 0, 0);
    CarAsyncProcessor& processor = *CarAsyncProcessor::Instance();
    // The car must be registered with the processor, and be the sole one, for the switch below to
    // be its own.
    ASSERT_EQ(processor.CarCount(), 1);
    // The largest change of speed from frame to frame in the half second before the switch and in the one after.
    std::vector<float> changes;
    int switchedAt = -1;
    float previous = ForwardSpeed(car);
    // Runs at most 240 frames, four seconds, and stops 30 entries after the switch. With the
    // switch at i = 50 the last frame is i = 79, so changes[20..49] lie before it and
    // changes[50..79] from it onwards, 30 values on either side.
    for (int i = 0; i < 240 && (switchedAt < 0 || i < switchedAt + 30); ++i) {
        RunFrames(1);
        const float speed = ForwardSpeed(car);
        // One entry is added per frame before the switch is looked for, so the index in changes
        // equals i and switchedAt can be used directly as an offset into it.
        changes.push_back(std::fabs(speed - previous));
        previous = speed;
        // asyncUpdate may still be empty in early frames, so it is tested before it is asked. Only
        // the first frame on the worker is noted.
        if (switchedAt < 0 && Train(car).asyncUpdate && Train(car).asyncUpdate->PerformAsync())
            switchedAt = i;
    }
    // Besides proving that a switch took place, this keeps begin() + switchedAt - 30 below from
    // pointing before the start of the vector.
    ASSERT_GE(switchedAt, 30) << "the car never went onto the worker";
    const float before = *std::max_element(changes.begin() + switchedAt - 30, changes.begin() + switchedAt);
    const float after = *std::max_element(changes.begin() + switchedAt, changes.end());
    // The limit scales with the car's ordinary changes and adds a small floor: if the largest
    // change before was 0.2 m/s, up to 0.35 m/s is accepted after it.
    EXPECT_LT(after, 1.5f * before + 0.05f);
    EXPECT_GT(ForwardSpeed(car), processor.MinAsyncVelo);
}

TEST_F(DrivingTest, UnderPowerTheSpeedGrowsSmoothlyFromStepToStep) {
    engine::SceneObject& car = SpawnCar();
    Drive(1, 0, 0);
    // The speed gained in each physics step from 4 to 15 m/s in one gear; frames without a step gain nothing.
    std::vector<float> gains;
    float previous = ForwardSpeed(car);
    const int gear = Train(car).first;
    for (int i = 0; i < 600 && previous < 15; ++i) {
        RunFrames(1);
        const float speed = ForwardSpeed(car);
        // An unchanged speed means a frame without a physics step; recording its 0 would look like
        // a jump between two gains. Slow speeds, other gears and running shifts are left out
        // because the push rightly changes there.
        if (speed != previous && previous > 4 && Train(car).gear == gear && !Train(car).changingGear)
            gains.push_back(speed - previous);
        // Moves on even when nothing was recorded, so a gain covers one frame and not the whole
        // stretch that was left out.
        previous = speed;
    }
    // With fewer than two gains the loop below would compare nothing and report a worst jump of 0,
    // so a good number of samples is demanded first.
    ASSERT_GT(gains.size(), 30u);
    float worstJump = 0;
    for (std::size_t i = 1; i < gains.size(); ++i)
        worstJump = std::max(worstJump, std::fabs(gains[i] - gains[i - 1]));
    EXPECT_LT(worstJump, 0.1f);
}

// Looks for values that blow up over a long drive. A NaN spreads through most later arithmetic, so
// checking once per simulated second is enough to catch one and still tells roughly when it arose.
TEST_F(DrivingTest, NoValueTurnsNaNInTenMinutesOfRandomInput) {
    engine::SceneObject& car = SpawnCar();
    // The fixed seed repeats the same number sequence, so a failure can be run again.
    engine::Random random(7);
    Drivetrain& train = Train(car);
    Axles& axles = *car.GetComponent<Axles>();
    float travelled = 0;
    for (int second = 0; second < 600; ++second) {
        // New input every other second, 300 draws in all. The brake is pressed in about three
        // draws out of ten, so the car keeps moving most of the time.
        if (second % 2 == 0)
            Drive(random.Range(0.f, 1.f), random.Value() < 0.3f ? random.Range(0.f, 1.f) : 0.f,
                  random.Range(-1.f, 1.f));
        RunSeconds(1);
        const engine::Vector3 position = car.GetTransform().Position();
        // Adds the speed once a second as if it held for that second, a rough distance. The 1000
        // asked for at the end is a mean of about 1.7 m/s and rules out a run in which the car
        // just stood there.
        travelled += engine::Length(Body(car).Velocity());
        // One test covers three values: a sum with a NaN or an infinity in it isn't finite either.
        // The same trick serves the engine and wheel values below.
        ASSERT_TRUE(std::isfinite(position.x + position.y + position.z)) << "at " << second << " s";
        ASSERT_TRUE(std::isfinite(train.rpm + train.engineAngularVelo + train.differentialSpeed));
        for (const Wheel* wheel : axles.allWheels)
            ASSERT_TRUE(std::isfinite(wheel->angularVelocity + wheel->Fx + wheel->Fy + wheel->slipRatio +
                                      wheel->slipAngle + wheel->normalForce + wheel->springLength));
        // Keep it on the floor: a car that leaves the square or lies on its roof is put back upright.
        if (std::fabs(position.x) > 900 || std::fabs(position.z) > 900 || car.GetTransform().Up().y < 0.2f) {
            // Position, rotation and both velocities are reset together; left alone, the old speed
            // or spin would carry straight on from the new place.
            Body(car).SetPosition({0, 0.5f, 0});
            Body(car).SetRotation({});
            Body(car).SetVelocity(engine::Vector3(0));
            Body(car).SetAngularVelocity(engine::Vector3(0));
        }
    }
    // Sampled once a second: the car really drove about.
    EXPECT_GT(travelled, 1000);
}

// A car held still with a pedal down, against a wall on a slope as against the face of a pit that weapons dug, is
// pushed the way the pedal asks: with the throttle up to 45 degrees of tilt, backwards in reverse up to 10. The tilt
// is the car's own, in degrees.
TEST_F(DrivingTest, ACarHeldAgainstAWallOnASlopeIsPushedTheWayThePedalAsks) {
    // degrees is the slope of the floor, reverse picks the pedal, and pushed is the expected
    // result. The cases lie on both sides of the limits: 8 and 50 degrees around 45 for the
    // throttle, 5 and 25 around 10 for reverse.
    struct Case {
        const char* what;
        float degrees;
        bool reverse;
        bool pushed;
    };
    for (const Case& c : {Case{"throttle on the flat", 0, false, true}, Case{"throttle, 8 degrees", 8, false, true},
                          Case{"reverse, 5 degrees", 5, true, true}, Case{"throttle, 50 degrees", 50, false, false},
                          Case{"reverse, 25 degrees", 25, true, false}}) {
        SCOPED_TRACE(c.what);
        engine::SceneObject& floor = *engine::Scenes::FindObject("Floor");
        // The floor rises towards +z, where the wall stands; the car faces it, or backs towards it facing -z.
        floor.GetTransform().SetEulerAngles({-c.degrees, 0, 0});
        // The wall is 1 m thick around z = 4.5, so its near face is at z = 4. Being 40 m high and
        // centred on y = 0, it still reaches well below and above the floor where that is tilted
        // by 50 degrees.
        engine::SceneObject& wall = engine::SceneObject::Create("Wall");
        wall.GetTransform().SetPosition({0, 0, 4.5f});
        wall.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({10, 40, 1}); });
        engine::SceneObject& car = SpawnCar({0, 1.5f, 0});
        car.GetTransform().SetEulerAngles({-c.degrees, c.reverse ? 180.f : 0.f, 0});
        Body(car).SetVelocity({0, 0, 0});
        const CarController& controller = *car.GetComponent<CarController>();
        // The pedal held from a stand: in reverse the brake pedal drives backwards.
        Drive(c.reverse ? 0.f : 1.f, c.reverse ? 1.f : 0.f, 0);
        bool pushed = false;
        float tilt = -1;
        // Six seconds of holding the pedal. The push may come and go within that time, so pushed
        // remembers whether stuck was set in any frame.
        for (int frame = 0; frame < 360; ++frame) {
            RunFrames(1);
            pushed = pushed || controller.stuck;
            if (frame == 2)
                tilt = controller.angle;
        }
        Drive(0, 0, 0);
        // The tilt the controller measured early on must agree with the case; otherwise a wrong
        // angle could give the expected push for the wrong reason.
        EXPECT_NEAR(tilt, c.degrees, 3);
        EXPECT_EQ(pushed, c.pushed);
        // The cases share one scene, so car and wall are removed, two frames are run and the floor
        // is levelled before the next case builds its own.
        engine::Destroy(&car);
        engine::Destroy(&wall);
        RunFrames(2);
        floor.GetTransform().SetEulerAngles({0, 0, 0});
    }
}

// A car driven flat out into a wall and stopped dead there backs off it with the reverse pedal: pressed the moment it
// stops, while the gearbox is still changing down from the top gears, or after the throttle has held it against the
// wall long enough for the stuck push to press it there.
TEST_F(DrivingTest, ACarStoppedDeadAtAWallBacksOffItWithTheReversePedal) {
    // Delays in frames between stopping and pressing reverse: 0 is the moment of the stop, 40 is
    // two thirds of a second, 200 more than three seconds against the wall with the throttle still
    // down.
    for (const int delay : {0, 10, 40, 200}) {
        SCOPED_TRACE(delay);
        engine::SceneObject& wall = engine::SceneObject::Create("Wall");
        wall.GetTransform().SetPosition({0, 0, 70});
        wall.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({20, 10, 1}); });
        engine::SceneObject& car = SpawnCar();
        Drivetrain& train = Train(car);
        Drive(1, 0, 0);
        // The car has to exceed 20 m/s first; without this wait the next one, for less than 1 m/s,
        // would be met at the start while the car is still standing.
        ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) > 20; }, 10));
        ASSERT_TRUE(RunUntil([&] { return ForwardSpeed(car) < 1; }, 10));
        const int gearAtStop = train.gear;
        RunFrames(delay);
        // Taken after the delay, so a rebound from the wall during the wait doesn't count towards
        // the 2 m the car must back off.
        const float stoppedAt = car.GetTransform().Position().z;
        Drive(0, 1, 0);
        const bool backedOff = RunUntil([&] { return car.GetTransform().Position().z < stoppedAt - 2; }, 4);
        EXPECT_TRUE(backedOff) << "gear " << train.gear << " (at the stop " << gearAtStop << "), changing "
                               << train.changingGear << ", speed " << ForwardSpeed(car);
        Drive(0, 0, 0);
        engine::Destroy(&car);
        engine::Destroy(&wall);
        RunFrames(2);
    }
}

} // namespace

TEST_F(DrivingTest, PoweredWheelsThatTurnApartInTheAirComeTogetherInsteadOfSpinningUp) {
    engine::SceneObject& car = SpawnCar({0, 60, 0});
    Axles& axles = *car.GetComponent<Axles>();
    std::vector<Wheel*> powered;
    for (Wheel* wheel : axles.allWheels)
        if (wheel->isPowered)
            powered.push_back(wheel);
    ASSERT_GE(powered.size(), 2u);
    // The car needs height to stay airborne for the half second below, since wheels that touch the
    // floor would be slowed by it and hide a growing spin.
    ASSERT_GT(car.GetTransform().Position().y, 30) << "still falling";
    // The two start 80 rad/s apart. A coupling that corrects too much in a step would overshoot
    // and drive them further apart each time, which the limit of 100 catches; a sound one brings
    // the difference under 1 within 25 steps.
    powered[0]->angularVelocity = 40;
    powered[1]->angularVelocity = -40;
    for (int step = 0; step < 25; ++step) {
        RunSeconds(0.02f);
        for (const Wheel* wheel : powered)
            ASSERT_LT(std::fabs(wheel->angularVelocity), 100) << "after " << step + 1 << " steps";
    }
    EXPECT_LT(std::fabs(powered[0]->angularVelocity - powered[1]->angularVelocity), 1);
}

TEST_F(DrivingTest, TheVehicleTellsItsDrivingSpeedFromTheCarsCachedValues) {
    engine::SceneObject& car = SpawnCar();
    const auto vehicle = car.GetComponent<Vehicle>();
    ASSERT_TRUE(vehicle);
    Drive(1, 0, 0);
    RunSeconds(2);
    // Demands real speed first, because the comparisons below would also hold for a car at rest
    // with zeros in its cache.
    EXPECT_GT(vehicle->DrivingDirection(), 3);
    // The direction is compared with the speed along the car's nose, the velocity with the full
    // length of the body's velocity. Half a metre a second leaves room for cached values that lag
    // a little behind.
    EXPECT_NEAR(vehicle->DrivingDirection(), ForwardSpeed(car), 0.5f);
    EXPECT_NEAR(vehicle->Velocity(), engine::Length(Body(car).Velocity()), 0.5f);
}

TEST_F(DrivingTest, AMatchCarIsSteppedOnceReadiedAndDrivesOnceItsDriverMay) {
    // Builds the car by hand instead of with SpawnCar, so the test can look at the time between
    // the level being loaded and the driver being given control.
    const engine::Ref<engine::SceneObject> original =
        engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
    ASSERT_TRUE(original);
    engine::SceneObject& car = engine::Instantiate(*original, {.position = engine::Vector3(0, 0.25f, 0)});
    GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
    ASSERT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 10));
    RunSeconds(1);
    EXPECT_EQ(CarAsyncProcessor::Instance()->CarCount(), 1);
    // The throttle stays down from here to the end, so the difference between the two speed checks
    // comes from GiveControl alone.
    Drive(1, 0, 0);
    RunSeconds(1);
    EXPECT_LT(ForwardSpeed(car), 0.5f) << "drove before the start";
    GiveControl(car);
    RunSeconds(2);
    EXPECT_GT(ForwardSpeed(car), 3);
}

TEST_F(DrivingTest, ACarControllerTakesTheNavigationSourcesOffItsBody) {
    engine::SceneObject& car = engine::SceneObject::Create("Car");
    engine::SceneObject& body = engine::SceneObject::Create("Body", car.GetTransform());
    // A Ref turns false once its object is destroyed, which is how the test sees the removal
    // without touching a dead component.
    const engine::Ref<VoxelMapNavMeshSource> source = body.AddComponent<VoxelMapNavMeshSource>();
    const engine::Ref<NavMeshBuildSourcePositionUpdater> updater =
        body.AddComponent<NavMeshBuildSourcePositionUpdater>();
    // Added last, when the body already carries both components; the frame after it gives their
    // removal time to happen.
    car.AddComponent<CarController>();
    RunFrames(1);
    EXPECT_FALSE(source);
    EXPECT_FALSE(updater);
    EXPECT_TRUE(engine::Ref<engine::SceneObject>(body)) << "the body itself stays";
}

} // namespace holdvane
