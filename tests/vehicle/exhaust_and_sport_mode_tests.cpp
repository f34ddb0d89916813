/*
 * Checks how engine load becomes exhaust smoke and how sport mode changes a car and changes it
 * back. The smoke tests follow one intensity value from its clamp to the particle rate and
 * opacity, first on a lone pipe and then on a driven car. The sport mode tests take a snapshot of
 * tuning values before, during and after the mode and compare them by factor. The mode is reached
 * by a direct call or through a stored flag, and the flag needs the framework running before a car
 * is spawned.
 */
#include "car_test.h"
#include "data/service/data_service_interface.h"
#include "engine/render/particle_system.h"
#include "framework/core/core.h"
#include "framework/framework_fixture.h"
#include "framework/util/smart_property.h"
#include "vehicle/control/car_sport_mode.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/sound/sound_controller.h"
#include "vehicle/visuals/exhaust_particle_controller.h"

#include <algorithm>
#include <string>

namespace holdvane {
namespace {

// Needs a car with a direct lookup to a child named "Exhaust" that holds the particle system; both
// results are dereferenced at once.
engine::ParticleSystem& Smoke(engine::SceneObject& car) {
    return *car.GetTransform().Find("Exhaust")->GetComponent<engine::ParticleSystem>();
}

ExhaustParticleController& Exhaust(engine::SceneObject& car) {
    return *car.GetTransform().Find("Exhaust")->GetComponent<ExhaustParticleController>();
}

using ExhaustSmoke = engine::EngineTest;

TEST_F(ExhaustSmoke, TheIntensityIsKeptWithinATenthAndOneAndSetsRateAndOpacity) {
    engine::SceneObject& pipe = engine::SceneObject::Create("Pipe");
    auto& smoke = pipe.AddComponent<engine::ParticleSystem>();
    auto& exhaust = pipe.AddComponent<ExhaustParticleController>();
    // There is no prefab here to connect the two, so the controller is given its particle system
    // by hand.
    exhaust.particle = smoke;
    struct Case {
        float given, kept;
    };
    // 0 and -3 are raised to 0.1, 7 is cut to 1, and 0.5 and 1 pass unchanged. A kept value of 0.5
    // gives a rate of 0.5 * 14 = 7 particles a second and an alpha of 0.5; even the lowest still
    // emits 1.4.
    for (const Case c : {Case{0, 0.1f}, Case{-3, 0.1f}, Case{0.5f, 0.5f}, Case{1, 1}, Case{7, 1}}) {
        exhaust.SetIntensity(c.given);
        EXPECT_FLOAT_EQ(exhaust.Intensity(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(smoke.rateOverTime, c.kept * 14) << c.given;
        EXPECT_FLOAT_EQ(smoke.startColor.a, c.kept) << c.given;
    }
}

using ExhaustTest = CarTest;

TEST_F(ExhaustTest, TheSmokeThickensUnderThrottleAndThinsAtIdle) {
    engine::SceneObject& car = SpawnCar();
    RunSeconds(1);
    // At rest the engine idles far below its peak revs: a faint wisp.
    EXPECT_LT(Exhaust(car).Intensity(), 0.5f);
    EXPECT_TRUE(Smoke(car).IsPlaying());
    Drive(1, 0, 0);
    RunSeconds(2);
    // Exactly 1 because the load under full throttle has reached the upper clamp, which also fixes
    // the rate at its full 14.
    EXPECT_FLOAT_EQ(Exhaust(car).Intensity(), 1);
    EXPECT_FLOAT_EQ(Smoke(car).rateOverTime, 14);
    EXPECT_GT(Smoke(car).ParticleCount(), 5);
    // Off the throttle the load falls back to the revs alone, those of the engine dragged by the rolling wheels.
    Drive(0, 0, 0);
    RunSeconds(1);
    // Without throttle the intensity follows the revs: at half of maxPowerRPM it is 0.5 * 1.2 =
    // 0.6, and from about 83 percent upwards it would be cut to 1.
    const float revs = std::clamp(Train(car).rpm / Train(car).maxPowerRPM * 1.2f, 0.1f, 1.f);
    // Keeps the comparison meaningful: had the revs stayed high enough for the clamp, the smoke
    // would read 1 whether or not the throttle still counted.
    EXPECT_LT(revs, 0.9f);
    EXPECT_NEAR(Exhaust(car).Intensity(), revs, 0.05f);
}

// A copy of the numbers sport mode may touch, so a snapshot stays as it was when the car changes.
// Of fills the fields by position, and as they are all floats a changed order would swap values
// without a compile error.
struct SportValues {
    float power, torque, shift, finalDrive, steer, steerRelease, pitch, frontSpring;

    // The car must have a SoundController, which a test's car lacks; pass it through
    // WithPlayersSound first.
    static SportValues Of(engine::SceneObject& car) {
        const Drivetrain& train = *car.GetComponent<Drivetrain>();
        const CarController& controller = *car.GetComponent<CarController>();
        return {train.maxPower,
                train.maxTorque,
                train.shiftTime,
                train.finalDriveRatio,
                controller.steerTime,
                controller.steerReleaseTime,
                car.GetComponent<SoundController>()->engineThrottlePitchFactor,
                car.GetComponent<Axles>()->frontAxle.suspensionRate};
    }
};

/// The engine sound that a match keeps on the player's own car; a test's car is nobody's, and loses it.
engine::SceneObject& WithPlayersSound(engine::SceneObject& car) {
    // Added disabled, as the tests read its pitch factor and need no sound to run.
    if (!car.GetComponent<SoundController>())
        car.AddComponent<SoundController>([](SoundController& sound) { sound.SetEnabled(false); });
    return car;
}

using SportModeTest = CarTest;

TEST_F(SportModeTest, SwitchedOnTheCarIsFasterAndSpitsFlamesAndSwitchedOffItIsItselfAgain) {
    engine::SceneObject& car = WithPlayersSound(SpawnCar());
    auto& mode = *car.GetComponent<CarSportMode>();
    // The test uses Flames()[0] further down, so it stops here if the car has no flame.
    ASSERT_EQ(mode.Flames().size(), 1u);
    const SportValues before = SportValues::Of(car);

    mode.ChangeMode(true);
    ASSERT_TRUE(mode.IsOn());
    const SportValues on = SportValues::Of(car);
    // The expected factors are written against the snapshot and not as absolute numbers, so
    // retuning the base car doesn't break the test. Shorter shift and steering times mean quicker
    // reactions, hence factors below 1.
    EXPECT_FLOAT_EQ(on.power, before.power * 2);
    EXPECT_FLOAT_EQ(on.torque, before.torque * 2);
    EXPECT_FLOAT_EQ(on.shift, before.shift * 0.5f);
    EXPECT_FLOAT_EQ(on.finalDrive, before.finalDrive * 0.8f);
    EXPECT_FLOAT_EQ(on.steer, before.steer * 0.5f);
    EXPECT_FLOAT_EQ(on.steerRelease, before.steerRelease * 0.5f);
    EXPECT_FLOAT_EQ(on.pitch, before.pitch * 1.5f);
    // The suspension is in the snapshot to show what sport mode leaves alone.
    EXPECT_FLOAT_EQ(on.frontSpring, before.frontSpring);
    // A second switch on changes nothing more.
    mode.ChangeMode(true);
    // Applying the factors twice would give four times the original power, and a single switch off
    // would then leave the car at double.
    EXPECT_FLOAT_EQ(SportValues::Of(car).power, on.power);

    engine::ParticleSystem& flame = *mode.Flames()[0];
    EXPECT_TRUE(flame.IsPlaying());
    Drive(1, 0, 0);
    RunSeconds(1);
    // The flame has two states: a rate of 40 under throttle and 10 without, with larger particles
    // in the first and short-lived ones in the second.
    EXPECT_FLOAT_EQ(flame.rateOverTime, 40);
    EXPECT_FLOAT_EQ(flame.startSize.max, 0.3f);
    EXPECT_GT(flame.ParticleCount(), 0);
    Drive(0, 0, 0);
    RunSeconds(1);
    EXPECT_FLOAT_EQ(flame.rateOverTime, 10);
    EXPECT_FLOAT_EQ(flame.startLifetime.max, 0.1f);

    mode.ChangeMode(false);
    EXPECT_FALSE(mode.IsOn());
    EXPECT_FALSE(flame.IsPlaying());
    const SportValues after = SportValues::Of(car);
    // Near and not equal, because scaling a float and scaling it back can be off in the last
    // digits; power and torque are large numbers, so their tolerance is relative.
    EXPECT_NEAR(after.power, before.power, before.power * 1e-5f);
    EXPECT_NEAR(after.torque, before.torque, before.torque * 1e-5f);
    EXPECT_NEAR(after.shift, before.shift, 1e-6f);
    EXPECT_NEAR(after.finalDrive, before.finalDrive, 1e-5f);
    EXPECT_NEAR(after.steer, before.steer, 1e-6f);
    EXPECT_NEAR(after.pitch, before.pitch, 1e-6f);
}

/// The base car under a started framework, whose data service keeps the player's "sportMode" flag.
class SportModeFlagTest : public Velmoran::WithFramework<CarTest> {
protected:
    // The config has to be written before the framework starts. TearDown goes the other way round
    // and stops the framework before the car test's own scene is taken down.
    void SetUp() override {
        CarTest::SetUp();
        WriteConfig(R"({"servicesFacade": {"initializeCoreAutomatically": false}, "data": {
            "defaultCloudDataContainerKey": "Cloud", "dataContainers": [
            {"key": "Local", "uniqueDataIdentifier": "0", "dataContainerDefinitionHistory": [{
                "providerTypeName": "Velmoran.Data.PreferencesDataProvider",
                "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter",
                "dataSerializerTypeName": "Velmoran.Data.Serialization.BinaryDataSerializer"}]}]}})");
        ASSERT_TRUE(StartFramework());
    }
    void TearDown() override {
        StopFramework();
        CarTest::TearDown();
    }

    // Asks for the property by the key "sportMode", with false as the value when nothing has been
    // stored yet.
    static std::shared_ptr<Velmoran::SmartProperty<bool>> Flag() {
        return Velmoran::Core::Data->GetProperty<bool>("sportMode", false);
    }
};

TEST_F(SportModeFlagTest, ACarComesInWithoutSportModeAndFollowsTheStoredFlag) {
    // The flag is left on before the car exists, as if from an earlier drive, and spawning the car
    // must clear it.
    Flag()->SetValue(true);
    engine::SceneObject& car = WithPlayersSound(SpawnCar());
    EXPECT_FALSE(Flag()->Value());
    auto& mode = *car.GetComponent<CarSportMode>();
    EXPECT_FALSE(mode.IsOn());
    // Read while the mode is off, so the doubling below is measured from the plain value.
    const float power = Train(car).maxPower;
    // No frame is run between setting the flag and the checks: the car has to react to the change
    // itself and not find it at a later update.
    Flag()->SetValue(true);
    EXPECT_TRUE(mode.IsOn());
    EXPECT_FLOAT_EQ(Train(car).maxPower, power * 2);
    Flag()->SetValue(false);
    EXPECT_FALSE(mode.IsOn());
}

TEST_F(ExhaustTest, SportModeOnACarWithoutAnEngineChangesNothing) {
    engine::SceneObject& box = engine::SceneObject::Create("Box");
    auto& mode = box.AddComponent<CarSportMode>();
    // A plain box has no drivetrain to scale, so the request is dropped and the mode stays off,
    // without a crash.
    mode.ChangeMode(true);
    EXPECT_FALSE(mode.IsOn());
}

} // namespace
} // namespace holdvane
