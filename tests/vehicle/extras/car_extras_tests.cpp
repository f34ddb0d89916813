/*
 * Tests parts that are added to a car: fuel tanks, driving aids, other ways of control, cockpit
 * and shadow visuals, and dents in the body. The first group drives the full base car and attaches
 * the part under test to it, either while the car is being assembled or once it stands ready. The
 * damage group has no car at all and drops a simple box with a plate for a body, so the impact
 * depends on little more than height. Expected values are mostly worked out from the part's own
 * inputs after a frame has let it update.
 */
#include "../car_test.h"
#include "engine/canvas/screen.h"
#include "engine/input/injected_input.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "vehicle/aids/arcader.h"
#include "vehicle/control/force_feedback.h"
#include "vehicle/control/mouse_car_controller.h"
#include "vehicle/damage/car_mesh_damage.h"
#include "vehicle/fuel/fuel_tank.h"
#include "vehicle/visuals/blob_shadow_controller.h"
#include "vehicle/visuals/steering_wheel.h"

namespace holdvane {
namespace {

using engine::Vector3;

class CarExtrasTest : public CarTest {
protected:
    /// The base car with `tanks` fuel tanks hung under it as it is assembled.
    engine::SceneObject& CarWithTanks(int tanks, float fuel) {
        // Repeats the steps of bringing in a car so that the tanks can be hung on before the level
        // is loaded and the car readied.
        const engine::Ref<engine::SceneObject> original =
            engine::Resources::LoadTemplate("Prefabs/PerLevel/Vehicles/BaseCar");
        const Vector3 start{0, 0.25f, 0};
        engine::SceneObject& car = engine::Instantiate(*original, {.position = start});
        for (int i = 0; i < tanks; ++i) {
            auto& tank = engine::SceneObject::Create("Tank", car.GetTransform());
            // The tanks sit one behind the other, the first at z = -0.5 and the second at z =
            // -0.6.
            tank.GetTransform().SetLocalPosition({0, 0.3f, -0.5f - 0.1f * static_cast<float>(i)});
            // The fuel is set in the initialiser, so the tank holds the right amount from the
            // start and not its default.
            tank.AddComponent<FuelTank>([&](FuelTank& t) { t.SetCurrentFuel(fuel); });
        }
        GameManager::Instance()->SetVehicle(car.GetComponent<Vehicle>());
        // An EXPECT, because googletest's fatal assertions can't be used in a function that
        // returns a value.
        EXPECT_TRUE(RunUntil([] { return GameManager::Instance()->IsLevelLoaded(); }, 10));
        GiveControl(car);
        RunSeconds(1);
        return car;
    }
};

TEST_F(CarExtrasTest, FuelTankSettersKeepTheAmountsPhysical) {
    FuelTank& tank = engine::SceneObject::Create("Tank").AddComponent<FuelTank>();
    tank.SetTankCapacity(20);
    EXPECT_EQ(20, tank.CurrentFuel()); // 50 litres do not fit any more
    tank.SetCurrentFuel(-3);
    // Negative amounts end at 0, and so do capacity and density below.
    EXPECT_EQ(0, tank.CurrentFuel());
    tank.SetTankCapacity(-1);
    EXPECT_EQ(0, tank.TankCapacity());
    tank.SetTankWeight(0);
    // The weight has a small positive floor instead of 0, since it goes into a rigid body's mass,
    // which must stay above zero.
    EXPECT_FLOAT_EQ(0.001f, tank.TankWeight());
    tank.SetFuelDensity(-2);
    EXPECT_EQ(0, tank.FuelDensity());
}

TEST_F(CarExtrasTest, TwoTanksShareTheEnginesThirstAndWeighWhatTheyHold) {
    engine::SceneObject& car = CarWithTanks(2, 50);
    const auto tanks = car.GetComponentsInChildren<FuelTank>();
    ASSERT_EQ(2u, tanks.size());
    // Both sides of the link are checked: the drivetrain has found both tanks, and a tank knows
    // the drivetrain it feeds.
    ASSERT_EQ(2u, Train(car).fuelTanks.size());
    EXPECT_EQ(&Train(car), tanks[0]->Car().Get());
    Drive(1, 0, 0);
    RunSeconds(4);
    Drive(0, 0, 0);
    const float left = tanks[0]->CurrentFuel();
    EXPECT_LT(left, 50);
    // Both began with the same amount, so equal remains mean that the consumption was split evenly
    // and not taken from one tank first.
    EXPECT_NEAR(left, tanks[1]->CurrentFuel(), 1e-4f);
    const auto body = tanks[0]->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    // Mass is the empty tank's 10 plus density times litres: with 40 left it would be 10 + 0.73722
    // * 40 = 39.49. Using the measured remainder checks that the body grows lighter as fuel burns.
    EXPECT_NEAR(10 + 0.73722f * left, body->Mass(), 1e-3f);
    EXPECT_GT(ForwardSpeed(car), 5);
}

TEST_F(CarExtrasTest, ACarWithEmptyTanksGoesNowhere) {
    engine::SceneObject& car = CarWithTanks(1, 0);
    Drive(1, 0, 0);
    RunSeconds(3);
    EXPECT_LT(ForwardSpeed(car), 1);
}

TEST_F(CarExtrasTest, ArcadeAssistanceGripsAboveItsSpeedAndRestsBelowIt) {
    engine::SceneObject& car = SpawnCar();
    Arcader& arcader = car.AddComponent<Arcader>();
    arcader.minVelocity = 20;
    // Deliberately too high; the clamp is applied when the component runs, so the value is read
    // back further down, after frames have passed.
    arcader.overallStrength = 2; // clamped to 1
    RunFrames(2);
    // The centre of mass at low speed, where the aid is inactive, serves as the height to compare
    // with later.
    const Vector3 rest = Body(car).CenterOfMass();
    Drive(1, 0, 0);
    RunSeconds(2.5f);
    ASSERT_GT(arcader.veloKmh, 30);
    // The turn makes the car slide sideways, which the aid answers by lowering the centre of mass;
    // straight driving would leave that part at nearly zero.
    Drive(1, 0, 1);
    RunSeconds(0.5f);
    EXPECT_EQ(1, arcader.overallStrength);
    // Grip grows with the speed above the minimum: at 40 km/h it is (40 - 20) * 0.0015 = 0.03.
    const auto& wheels = car.GetComponent<Axles>()->allWheels;
    ASSERT_FALSE(wheels.empty());
    // Values are those of the last step: read them against that step's speed.
    EXPECT_NEAR((arcader.veloKmh - 20) * 0.0015f, wheels.front()->gripVelo, 1e-4f);
    EXPECT_GT(arcader.absLateralSlip, 0);
    // Slip counts up to 1, so a slip of 0.5 lowers the centre by 0.175 and no slip lowers it by
    // more than 0.35.
    EXPECT_NEAR(std::min(arcader.absLateralSlip, 1.f) * 0.35f, arcader.COGYShift, 1e-4f);
    EXPECT_NEAR(rest.y - arcader.COGYShift, Body(car).CenterOfMass().y, 1e-3f);

    Drive(0, 1, 0);
    // Brakes to below 15 and not just below 20, so the car is clearly under the aid's minimum
    // speed; 300 frames, five seconds, bound the wait.
    for (int i = 0; i < 300 && arcader.veloKmh >= 15; ++i)
        RunFrames(1);
    // Lets the aid run once more at the low speed before its values are read.
    RunFrames(1);
    ASSERT_LT(arcader.veloKmh, 20);
    // Exactly 0: below the minimum speed the help is taken off entirely instead of going negative
    // with the speed difference.
    EXPECT_EQ(0, wheels.front()->gripVelo);
    EXPECT_EQ(0, wheels.front()->gripSlip);
    EXPECT_NEAR(rest.y, Body(car).CenterOfMass().y, 1e-4f);
}

TEST_F(CarExtrasTest, ForceFeedbackIsTheClampedAligningMomentInWholeSteps) {
    engine::SceneObject& car = SpawnCar();
    ForceFeedback& feedback = car.AddComponent<ForceFeedback>();
    RunFrames(1);
    // Fractions of a step are dropped: 13.7 gives 6000 and 1.9 gives nothing. A moment of -50
    // stops at the limit of -10000, and inverting just flips the sign.
    const struct {
        float moment;
        bool inverted;
        int force;
    } cases[] = {{13.7f, false, 6000}, {13.7f, true, -6000}, {-50, false, -10000}, {1.9f, false, 0}};
    for (const auto& c : cases) {
        car.GetComponent<CarDynamics>()->forceFeedback = c.moment;
        feedback.invertForceFeedback = c.inverted;
        // The force is worked out during a frame, so the moment and the inversion are set before
        // it and the result is read after it.
        RunFrames(1);
        EXPECT_EQ(c.force, feedback.force) << c.moment << (c.inverted ? " inverted" : "");
    }
    feedback.InitForceFeedback();
    EXPECT_EQ(1u, log.Take(engine::LogLevel::Warning).size());
}

TEST_F(CarExtrasTest, GateGearboxTakesTheHeldGearAndNeutralWithoutOne) {
    engine::SceneObject& car = SpawnCar();
    // A gate shifter has a place for each gear, so the held key stands for the gear itself; the
    // automatic is switched off to leave the choice to the driver.
    Train(car).shifter = true;
    Train(car).automatic = false;
    car.GetComponent<CarDynamics>()->SetController("axis");
    auto controller = car.GetComponent<AxisCarController>();
    ASSERT_TRUE(controller);
    RunFrames(2);
    EXPECT_EQ(1, controller->targetGear);
    engine::InjectedInput::Key(engine::Key::Digit3, true);
    RunFrames(2);
    // Gear indices start with reverse at 0 and neutral at 1, so key 3 selects index 3 + 1 = 4.
    // Letting go returns to 1.
    EXPECT_EQ(4, controller->targetGear); // reverse, neutral, first, second, third
    engine::InjectedInput::Key(engine::Key::Digit3, false);
    RunFrames(2);
    EXPECT_EQ(1, controller->targetGear);
}

TEST_F(CarExtrasTest, TheMouseDriverSteersByThePointerAndDrivesWithItsButtons) {
    engine::SceneObject& car = SpawnCar();
    car.GetComponent<CarDynamics>()->SetController("mouse");
    auto mouse = car.GetComponent<MouseCarController>();
    ASSERT_TRUE(mouse);
    const engine::Vector2 size = engine::Screen::Size();
    ASSERT_GT(size.x, 0);
    // Steering runs from -1 at the left edge to 1 at the right: three quarters across gives 0.75 *
    // 2 - 1 = 0.5, and one quarter gives -0.5.
    engine::InjectedInput::PointerButton({size.x * 0.75f, size.y / 2}, engine::MouseButton::Left, true);
    RunFrames(2);
    EXPECT_NEAR(0.5f, mouse->steerInput, 1e-3f);
    EXPECT_EQ(1, mouse->throttleInput);
    EXPECT_EQ(0, mouse->brakeInput);
    // Releases the left button at the new place, so the pointer moves and the throttle ends before
    // the next button is tried.
    engine::InjectedInput::PointerButton({size.x * 0.25f, size.y / 2}, engine::MouseButton::Left, false);
    RunFrames(3);
    engine::InjectedInput::PointerButton({size.x * 0.25f, size.y / 2}, engine::MouseButton::Middle, true);
    RunFrames(3);
    EXPECT_NEAR(-0.5f, mouse->steerInput, 1e-3f);
    EXPECT_EQ(0, mouse->throttleInput);
    EXPECT_EQ(1, mouse->handbrakeInput);
    engine::InjectedInput::PointerButton({size.x * 0.25f, size.y / 2}, engine::MouseButton::Middle, false);
    // The right button is the brake, which at rest backs the car away: the pedals then swap.
    engine::InjectedInput::PointerButton({size.x * 0.25f, size.y / 2}, engine::MouseButton::Right, true);
    RunFrames(3);
    // Which of the two pedals carries the press depends on whether the car has already gone into
    // reverse, so the sum is checked.
    EXPECT_EQ(1, mouse->throttleInput + mouse->brakeInput);
    EXPECT_EQ(0, mouse->handbrakeInput);
    engine::InjectedInput::PointerButton({size.x * 0.25f, size.y / 2}, engine::MouseButton::Right, false);
}

TEST_F(CarExtrasTest, CockpitWheelTurnsWithSteeringAndTheShadowHangsAboveTheCar) {
    engine::SceneObject& car = SpawnCar();
    auto& wheel = engine::SceneObject::Create("SteeringWheel", car.GetTransform());
    // A resting angle other than 0 shows that the steering is added to the wheel's own angle and
    // doesn't replace it.
    wheel.GetTransform().SetLocalEulerAngles({0, 0, 10});
    wheel.AddComponent<SteeringWheel>([&](SteeringWheel& w) { w.carController = car.GetComponent<CarController>(); });
    auto& shadow = engine::SceneObject::Create("Shadow", car.GetTransform());
    shadow.AddComponent<BlobShadowController>();
    Drive(0, 0, 1);
    RunSeconds(1);
    const float steering = car.GetComponent<CarController>()->steering;
    // Enough lock for the wheel to have turned well away from its resting angle.
    ASSERT_GT(steering, 0.5f);
    // A steering of 0.8 gives 10 + 270 * 0.8 = 226 degrees. The 720 keeps the value positive for a
    // left turn as well, as fmod keeps the sign of its first argument and the angle is read as 0
    // to 360.
    EXPECT_NEAR(std::fmod(10 + 270 * steering + 720, 360.f), wheel.GetTransform().LocalEulerAngles().z, 0.05f);

    // The offset is added along the world's up axis and not the car's.
    const Vector3 above = car.GetTransform().Position() + Vector3(0, 10, 0);
    EXPECT_NEAR(0, engine::Distance(above, shadow.GetTransform().Position()), 1e-3f);
    // The shadow object looks straight down, with its upper edge pointing towards the car's rear.
    EXPECT_NEAR(-1, shadow.GetTransform().Forward().y, 1e-4f);
    EXPECT_NEAR(-1, engine::Dot(shadow.GetTransform().Up(), car.GetTransform().Forward()), 1e-3f);
}

/// A box that falls onto the floor: its collider is a box, and its drawn body, a child named "Body", is dented.
class CarDamageTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        auto& floor = engine::SceneObject::Create("Floor");
        // One metre thick and centred at -0.5, so the floor's surface lies at y = 0.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>([](engine::BoxCollider& box) { box.SetSize({200, 1, 200}); });
        // A flat plate of 5 x 5 vertices, 1 m across, shared as a model's mesh is.
        model = std::make_shared<engine::Mesh>();
        std::vector<Vector3> vertices;
        std::vector<int> triangles;
        for (int x = 0; x < 5; ++x)
            for (int z = 0; z < 5; ++z)
                vertices.push_back({x * 0.25f - 0.5f, -0.5f, z * 0.25f - 0.5f});
        for (int x = 0; x < 4; ++x)
            for (int z = 0; z < 4; ++z) {
                // Vertices were added column by column, so a + 1 is the next one along z and a + 5
                // the next along x. For x = 1, z = 2 the square starts at 7 and gives the
                // triangles 7, 8, 12 and 8, 13, 12.
                const int a = x * 5 + z;
                triangles.insert(triangles.end(), {a, a + 1, a + 5, a + 1, a + 6, a + 5});
            }
        model->SetVertices(vertices);
        model->SetTriangles(std::span<const int>(triangles));
    }

    // CarDamage is added last, when the collider, the rigid body and the drawn child are in place.
    // The child gets the shared model, so two dropped cars start with the very same mesh.
    engine::SceneObject& Drop(float height, float yDamp) {
        auto& car = engine::SceneObject::Create("Car");
        car.GetTransform().SetPosition({0, height, 0});
        car.AddComponent<engine::BoxCollider>();
        car.AddComponent<engine::Rigidbody>();
        auto& body = engine::SceneObject::Create("Body", car.GetTransform());
        body.AddComponent<engine::MeshRenderer>().SetMesh(model);
        car.AddComponent<CarDamage>([&](CarDamage& damage) { damage.YforceDamp = yDamp; });
        return car;
    }
    static std::shared_ptr<engine::Mesh> MeshOf(engine::SceneObject& car) {
        return car.GetComponentInChildren<engine::MeshRenderer>()->GetMesh();
    }
    /// How far the mesh's vertices are from the model's, at most.
    float Dent(engine::SceneObject& car) const {
        // Compares vertices by index, which works because denting moves vertices and keeps their
        // number and order.
        const auto mesh = MeshOf(car);
        float most = 0;
        for (std::size_t i = 0; i < model->Vertices().size(); ++i)
            most = std::max(most, engine::Distance(model->Vertices()[i], mesh->Vertices()[i]));
        return most;
    }

    std::shared_ptr<engine::Mesh> model;
};

TEST_F(CarDamageTest, AHardLandingDentsTheCarsOwnMeshWithinItsLimitAndRepairSpringsItBack) {
    engine::SceneObject& gentle = Drop(0.6f, 0);
    engine::SceneObject& hard = Drop(6, 0);
    // Both boxes are created above the same spot; this one is moved 5 m aside so that they don't
    // land on each other.
    hard.GetTransform().SetPosition({5, 6, 0});
    RunSeconds(2);
    // The damaged car must have its own copy by now: dents written into the shared mesh would show
    // on the other car too.
    EXPECT_NE(MeshOf(hard), model);
    EXPECT_EQ(0, Dent(gentle)) << "a landing below the least force leaves no mark";
    const float dent = Dent(hard);
    EXPECT_GT(dent, 0.01f);
    // No vertex may move further than 0.5 from its place; the small extra is for rounding.
    EXPECT_LE(dent, 0.5f + 1e-4f);
    for (const Vector3& v : model->Vertices())
        EXPECT_EQ(-0.5f, v.y) << "the shared model stays whole";

    auto& damage = *hard.GetComponent<CarDamage>();
    RunSeconds(1);
    // Exact equality is right here, since nothing should touch the mesh while repair is off.
    EXPECT_EQ(dent, Dent(hard)) << "without repair the dents stay";
    damage.repair = true;
    // The repair flag clears itself when the work is done, so waiting for it to fall shows the end
    // of the springing back.
    ASSERT_TRUE(RunUntil([&] { return !damage.repair; }, 10));
    EXPECT_TRUE(damage.Sleeping());
    // The repair may stop a hair short of the original shape, so up to 2 mm are left to it.
    EXPECT_LT(Dent(hard), 0.002f);
}

TEST_F(CarDamageTest, ImpactsAlongTheUpAxisAreDampedAway) {
    // The same 6 m drop that dents the mesh with a damping of 0; at 1 the upward part of the
    // impact is removed, and a flat landing has little else.
    engine::SceneObject& car = Drop(6, 1);
    RunSeconds(2);
    EXPECT_EQ(0, Dent(car));
}

} // namespace
} // namespace holdvane
