/*
 * Feeds short setup texts to the car's loader and checks which fields of a spawned car change. A
 * text holds [section] headers and key=value lines; a temporary reader component looks values up,
 * and the loader writes them into the body, drivetrain, axles, controllers and joint. A value that
 * cannot be read ends the load with false and a logged error, which the tests take out of the log
 * to compare. The last tests cover a drivetrain that starts before its text is in, and a car
 * loaded together with a trailer.
 */
#include "car_test.h"
#include "engine/physics/joint.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/setup/settings_loader.h"
#include "vehicle/setup/setup.h"

#include <string>

namespace holdvane {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SetupTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        car = &SpawnCar();
    }

    // Gives false when the text is empty or a value in it is refused. Loads add up: fields set by
    // an earlier call in the same test stay set, and later calls start from them.
    bool Apply(std::string_view text) {
        return KestravaSettingsProcessor().LoadSetting(text, *car->GetComponent<CarDynamics>());
    }

    Axles& CarAxles() const { return *car->GetComponent<Axles>(); }

    engine::SceneObject* car = nullptr;
};

struct Lookup {
    const char* text;
    const char* key;
    const char* section;
    const char* value;
};

TEST_F(SetupTest, AValueIsFoundFromItsSectionOnUnlessItIsCommentedOut) {
    // A value runs from the = to a #, a line break or the end of the text, so a space before the #
    // stays in it. A # hides the key when it stands right before it or one space away; with two
    // spaces the value is read. The key must match up to its =, so gear-ratio-1 is not found in
    // gear-ratio-10, and the case of section names counts.
    const Lookup cases[] = {
        {"[wheels-frontAxle-left]\nmass=10 # kg\n", "mass", "wheels-frontAxle-left", "10 "},
        {"[wheels-frontAxle-left]\n#mass=10\n", "mass", "wheels-frontAxle-left", ""},
        {"[wheels-frontAxle-left]\n# mass=10\n", "mass", "wheels-frontAxle-left", ""},
        {"[wheels-frontAxle-left]\n#  mass=10\n", "mass", "wheels-frontAxle-left", "10"},
        // Missing from its own section, a key is taken from the next one that has it.
        {"[wheels-frontAxle-right]\nwidth=1\n[wheels-rearAxle-left]\nmass=12\n", "mass", "wheels-frontAxle-right",
         "12"},
        // Only the first occurrence counts, even a commented one.
        {"[body]\n# weight=1\nweight=2\n", "weight", "body", ""},
        {"[transmission]\ngear-ratio-10=4\ngear-ratio-1=3\n", "gear-ratio-1", "transmission", "3"},
        {"[body]\nweight=2", "weight", "body", "2"},
        {"[engine]\nminRPM=900\n", "minRPM", "body", ""},
        {"[Body]\nweight=2\n", "weight", "body", ""},
    };
    holdvane::Setup& setup = car->AddComponent<holdvane::Setup>();
    for (const Lookup& lookup : cases) {
        setup.setupFileText = lookup.text;
        EXPECT_EQ(setup.LoadValue(lookup.key, lookup.section), lookup.value) << lookup.text;
    }
}

TEST_F(SetupTest, TheSetupKeepsTheValueItLookedUpLast) {
    holdvane::Setup& setup = car->AddComponent<holdvane::Setup>();
    setup.setupFileText = "[body]\nweight=1200\n";
    setup.LoadValue("weight", "body");
    EXPECT_EQ(setup.value, "1200");
    // The section has no drag, and the failed lookup empties the stored value instead of leaving
    // 1200 in it.
    setup.LoadValue("drag", "body");
    EXPECT_EQ(setup.value, "");
}

TEST_F(SetupTest, ABodyOfOnlyAWeightChangesOnlyTheMass) {
    engine::Rigidbody& body = Body(*car);
    const float drag = body.Drag(), angularDrag = body.AngularDrag();
    const float repartition = car->GetComponent<CarDynamics>()->frontRearWeightRepartition;
    ASSERT_TRUE(Apply("[body]\nweight=1200\n"));
    EXPECT_EQ(body.Mass(), 1200);
    EXPECT_EQ(body.Drag(), drag);
    EXPECT_EQ(body.AngularDrag(), angularDrag);
    EXPECT_EQ(car->GetComponent<CarDynamics>()->frontRearWeightRepartition, repartition);
    EXPECT_FALSE(car->GetComponent<holdvane::Setup>()) << "the reader stays on the car";
}

TEST_F(SetupTest, GearsAreCountedPastNeutralAndABareZeroShiftSpeedIsIgnored) {
    Drivetrain& train = Train(*car);
    const float shiftUp = train.shiftUpRPM;
    // Five gears make a table of 5 + 2 entries: reverse at 0, neutral at 1 and gear n at n + 1.
    // Ratio 5 lands at index 6, ratio 6 is past the count and dropped, and gears 2 to 4, which
    // have no line, become 0.
    ASSERT_TRUE(Apply("[transmission]\ntransmissionType=awd\ngears=5\ngear-ratio-r=-3\ngear-ratio-1=3.5\n"
                      "gear-ratio-5=0.8\ngear-ratio-6=0.6\nshiftUpRPM=0\n"));
    EXPECT_THAT(train.gearRatios, ElementsAre(-3, 0, 3.5f, 0, 0, 0, 0.8f));
    EXPECT_EQ(train.shiftUpRPM, shiftUp);
    EXPECT_EQ(train.transmission, Drivetrain::Transmissions::RWD) << "layouts are upper case";

    // The shift speed is judged by its text: a bare 0 counts as not given, while 0.0 is taken as a
    // real zero. Gear 2 goes to index 2 + 1 = 3 of the seven entries left by the first load.
    ASSERT_TRUE(Apply("[transmission]\ntransmissionType=AWD\nshiftUpRPM=0.0\ngear-ratio-2=2.2\n"));
    EXPECT_EQ(train.shiftUpRPM, 0);
    EXPECT_EQ(train.gearRatios[3], 2.2f) << "without a gear count the old table is filled";
    EXPECT_EQ(train.transmission, Drivetrain::Transmissions::AWD);
}

TEST_F(SetupTest, ATorqueTableSetsTheRedLineFromItsLastPullingRow) {
    Drivetrain& train = Train(*car);
    const float maxPower = train.maxPower;
    // The row at 7000 has no torque, so the red line comes from the row before it, 6000, and not
    // from the maxRPM=0 in the text. All three rows stay in the table.
    ASSERT_TRUE(Apply("[engine]\nmaxRPM=0\nmaxPower=999\n"
                      "torque-curve=1000,100\ntorque-curve=6000,300\ntorque-curve=7000,0\n"));
    EXPECT_TRUE(train.engineTorqueFromFile);
    EXPECT_THAT(train.torqueRPMValues,
                ElementsAre(engine::Vector2(1000, 100), engine::Vector2(6000, 300), engine::Vector2(7000, 0)));
    EXPECT_EQ(train.maxRPM, 6000);
    EXPECT_EQ(train.maxPower, maxPower) << "the peak figures are not read beside a table";
}

TEST_F(SetupTest, AxlesWheelsAndTyresAreReadByPositionWithOtherAxlesCountedFromOne) {
    Axles& axles = CarAxles();
    axles.otherAxles.emplace_back();
    // Set beforehand to show that an unknown tyre name leaves the axle's tyres as they were.
    axles.otherAxles.back().tires = Tires::truck_rear;
    // The text's otherAxle1 is otherAxles[0] here. Sport_Front finds sport_front despite its
    // capitals; an unknown name only costs a warning, and the load still succeeds. The brake
    // balance concerns the whole car, so it stands in plain [brakes] and is written to
    // CarDynamics, not to an axle.
    ASSERT_TRUE(Apply("[suspensions-frontAxle]\nsuspensionRate=61000\n"
                      "[suspensions-otherAxle1]\nsuspensionRate=52000\nmaxSteeringAngle=12\n"
                      "[brakes-rearAxle]\nhandbrakeFrictionTorque=2500\n[brakes]\nfrontRearBrakeBalance=0.6\n"
                      "[tires-frontAxle]\ntireType=Sport_Front\ntiresPressure=180\n"
                      "[tires-otherAxle1]\ntireType=sport\n"
                      "[wheels-rearAxle-right]\nwidth=0.31\n"));
    EXPECT_EQ(axles.frontAxle.suspensionRate, 61000);
    EXPECT_EQ(axles.otherAxles[0].suspensionRate, 52000);
    EXPECT_EQ(axles.otherAxles[0].maxSteeringAngle, 12);
    EXPECT_EQ(axles.rearAxle.handbrakeFrictionTorque, 2500);
    EXPECT_EQ(car->GetComponent<CarDynamics>()->frontRearBrakeBalance, 0.6f);
    EXPECT_EQ(axles.frontAxle.tires, Tires::sport_front);
    EXPECT_EQ(axles.frontAxle.tiresPressure, 180);
    EXPECT_EQ(axles.otherAxles[0].tires, Tires::truck_rear);
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ElementsAre("Kestrava: tire type \"sport\" in setup file \"\" doesn't exist"));
    EXPECT_EQ(axles.rearAxle.rightWheel->width, 0.31f);
    EXPECT_NE(axles.rearAxle.leftWheel->width, 0.31f);
}

TEST_F(SetupTest, DriversAndTheControllerKindAreTuned) {
    ASSERT_TRUE(Apply("[controllerType]\ncontroller=Axis\n[axisController]\nsteerTime=0.3\nABS=FALSE\n"
                      "ESPStrength=1.5\n"));
    const CarController& driver = *car->GetComponent<AxisCarController>();
    EXPECT_EQ(driver.steerTime, 0.3f);
    EXPECT_FALSE(driver.ABS);
    EXPECT_EQ(driver.ESPStrength, 1.5f);
    EXPECT_EQ(car->GetComponent<CarDynamics>()->controller, CarDynamics::Controller::axis);
}

TEST_F(SetupTest, AJointIsAddedAndKeepsTheLimitsTheTextLeavesOut) {
    ASSERT_TRUE(Apply("[joint]\naxis=(0, 0, 1)\nlowTwistLimitLimit=-10\nlowTwistLimitBounciness=0.2\n"
                      "swing1LimitLimit=25\n"));
    const engine::Ref<engine::TwistSwingJoint> joint = car->GetComponent<engine::TwistSwingJoint>();
    ASSERT_TRUE(joint);
    EXPECT_EQ(joint->Axis(), engine::Vector3(0, 0, 1));
    EXPECT_EQ(joint->TwistLimit().low, -10);
    // The 70 does not come from the text, which names only the low side; setting one end of the
    // twist range leaves the other alone.
    EXPECT_EQ(joint->TwistLimit().high, 70);
    EXPECT_EQ(joint->Swing1Limit().high, 25);
}

TEST_F(SetupTest, AnUnreadableValueEndsTheLoadAndKeepsWhatCameBefore) {
    Axles& axles = CarAxles();
    const float rearRate = axles.rearAxle.suspensionRate;
    // 6,5 is no number, so the load stops there. Nothing is rolled back: the weight read before it
    // stays at 1500, while the rear axle, which comes later, keeps its old rate.
    EXPECT_FALSE(Apply("[body]\nweight=1500\n[suspensions-frontAxle]\nsuspensionRate=6,5\n"
                       "[suspensions-rearAxle]\nsuspensionRate=50000\n"));
    EXPECT_EQ(Body(*car).Mass(), 1500);
    EXPECT_EQ(axles.rearAxle.suspensionRate, rearRate);
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre(HasSubstr("Kestrava: error during setup loading \"suspensionRate\"")));
    EXPECT_FALSE(car->GetComponent<holdvane::Setup>());

    // With no axis line of its own, the joint takes the word from a later value, which is no vector.
    EXPECT_FALSE(Apply("[joint]\nanchor=(0, 0, -2)\n[externalController]\n# steered by the controller=axis\n"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("\"axis\" is not")));

    EXPECT_FALSE(Apply("[body]\ncenterOfMass=(0, 1)\n"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("three numbers")));

    // A gear count past the ratios that can be read is refused before any array is made for it.
    const std::vector<float> ratios = Train(*car).gearRatios;
    EXPECT_FALSE(Apply("[transmission]\ngears=2147483647\n"));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("at most 20")));
    EXPECT_EQ(Train(*car).gearRatios, ratios);

    // The car scans its engine rpm by rpm as it starts: a red line past any engine's would hold the game there.
    for (const char* text : {"[engine]\nmaxRPM=1e9\n", "[engine]\nminRPM=-1e9\n", "[engine]\nmaxRPM=nan\n",
                             "[engine]\nmaxRPM=0\ntorque-curve=1000,100\ntorque-curve=9e8,300\n"}) {
        // The limit also covers a derived red line: the last text's row at 9e8 still has torque,
        // so it would become maxRPM.
        EXPECT_FALSE(Apply(text)) << text;
        EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("an engine speed"))) << text;
        // NaN compares false with everything, so one stored in either field would fail this check
        // as well.
        EXPECT_TRUE(Train(*car).minRPM >= 0 && Train(*car).maxRPM <= 50000) << text;
    }

    // The front's share of the weight past 0 to 1 leaves one axle weighing less than nothing, whose wheels' hold at
    // a stand then has a limit below zero.
    const float share = car->GetComponent<CarDynamics>()->frontRearWeightRepartition;
    for (const char* text :
         {"[body]\nweightRepartition=5.52\n", "[body]\nweightRepartition=-0.5\n", "[body]\nweightRepartition=nan\n"}) {
        EXPECT_FALSE(Apply(text)) << text;
        EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("a share from 0 to 1"))) << text;
        // A share out of range is refused, not clamped: 5.52 leaves the old share in place instead
        // of becoming 1.
        EXPECT_EQ(car->GetComponent<CarDynamics>()->frontRearWeightRepartition, share) << text;
    }
}

TEST_F(SetupTest, ACarWhoseBrakesAndGripAreBelowZeroStillStandsOnItsBrakes) {
    // Nonsense, but a server may send it: a wheel's hold at a stand must not turn its bounds round.
    ASSERT_TRUE(Apply("[brakes-frontAxle]\nbrakeFrictionTorque=-5000\n[brakes-rearAxle]\nbrakeFrictionTorque=-5000\n"));
    // The grip is lowered on the wheels themselves after the load, so brake torque and grip are
    // both negative during the run.
    for (const engine::Ref<Wheel>& wheel : car->GetComponentsInChildren<Wheel>())
        wheel->staticFrictionCoefficient = -1;
    Drive(0, 1, 0);
    RunSeconds(1);
    Drive(0, 0, 0);
    // A NaN or infinity in a wheel's force would spread to the body's position, so finite
    // coordinates are the sign looked for.
    const engine::Vector3 at = car->GetTransform().Position();
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
}

TEST_F(SetupTest, AnEmptyTextChangesNothing) {
    const float mass = Body(*car).Mass();
    EXPECT_FALSE(Apply(""));
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ElementsAre("Kestrava: error during setup loading (file data empty)"));
    EXPECT_EQ(Body(*car).Mass(), mass);
}

TEST_F(SetupTest, TheDrivetrainWaitsForALoadBeforeItDerivesItsValues) {
    const engine::Ref<engine::SceneObject> original =
        engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
    engine::SceneObject& fresh = engine::Instantiate(*original, {.position = engine::Vector3(10, 0.25f, 0)});
    // Added before the first frame runs, so the drivetrain already has a setup without a text when
    // its start comes round. A clutch torque of 0 then shows that nothing has been derived yet.
    holdvane::Setup& setup = fresh.AddComponent<holdvane::Setup>();
    RunSeconds(0.5f);
    EXPECT_EQ(Train(fresh).clutch.maxTorque, 0) << "started before the text was in";
    setup.LoadSetup("[engine]\nmaxTorque=500\n");
    RunSeconds(0.5f);
    EXPECT_GT(Train(fresh).clutch.maxTorque, 0);
}

TEST_F(SetupTest, ATrailerTextGoesToTheMatchTrailerWithoutAFetchedText) {
    const engine::Ref<engine::SceneObject> original =
        engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
    engine::SceneObject& trailer = engine::Instantiate(*original, {.position = engine::Vector3(10, 0.25f, 0)});
    GameManager::Instance()->SetTrailer(trailer.GetComponent<Vehicle>());
    // This static could still hold a fetched text; with it cleared, the trailer's 600 can only
    // come from the second argument.
    SettingsLoader::settingsDataTrailer.reset();
    SettingsLoader::LoadCar("[body]\nweight=1700\n", "[body]\nweight=600\n");
    EXPECT_EQ(Body(*car).Mass(), 1700);
    EXPECT_EQ(Body(trailer).Mass(), 600);
    log.Take(engine::LogLevel::Error); // the loader looked for the scene's car

    // An empty car text also keeps the trailer's text from being applied, so the mass stays at 600
    // and does not become 100.
    SettingsLoader::LoadCar("", "[body]\nweight=100\n");
    EXPECT_EQ(Body(trailer).Mass(), 600) << "nothing without a car text";
}

} // namespace
} // namespace holdvane
