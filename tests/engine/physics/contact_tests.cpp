/*
 * Builds small scenes of boxes, steps the physics for a set time and checks which collision and
 * trigger notices came and where the bodies ended up. A recorder component turns each callback it
 * hears into a line of text that ends with the other object's name, and the tests count those
 * lines by prefix. Many expected numbers follow from box sizes, speeds and run times, so changing
 * one of these means working out the others again.
 */
#include "physics_test.h"

namespace engine {
namespace {

/// Writes down every contact and trigger notice that its object hears.
class Recorder : public Component {
public:
    std::vector<std::string> notices;
    std::vector<Collision> entered;
    // Holds the number of contacts seen inside the notice itself; entry i belongs to entered[i],
    // as both grow together.
    std::vector<std::size_t> enteredPoints;

    // Matches by prefix, so a shorter one sums over more: "collision" counts enter, stay and exit,
    // "collision enter" counts one kind for any partner, and "collision enter Floor" narrows it to
    // one partner.
    int Count(std::string_view prefix) const {
        return static_cast<int>(
            std::count_if(notices.begin(), notices.end(), [&](const std::string& n) { return n.starts_with(prefix); }));
    }

private:
    void OnCollisionEnter(const Collision& c) override {
        entered.push_back(c);
        enteredPoints.push_back(c.contacts.size());
        notices.push_back("collision enter " + c.collider->Object().Name());
    }
    void OnCollisionStay(const Collision& c) override {
        notices.push_back("collision stay " + c.collider->Object().Name());
    }
    void OnCollisionExit(const Collision& c) override {
        notices.push_back("collision exit " + c.collider->Object().Name());
    }
    void OnTriggerEnter(Collider& other) override { notices.push_back("trigger enter " + other.Object().Name()); }
    void OnTriggerStay(Collider& other) override { notices.push_back("trigger stay " + other.Object().Name()); }
    void OnTriggerExit(Collider& other) override { notices.push_back("trigger exit " + other.Object().Name()); }
};

using ContactTest = PhysicsTest;

TEST_F(ContactTest, ALandingReportsBothSidesWithItsImpulseAndClosingSpeed) {
    SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    // The crate's lower face starts at 0.52 - 0.5 = 0.02, just clear of the floor's top at 0, so
    // the contact begins during the run.
    SceneObject& crate = Box("Crate", {0, 0.52f, 0});
    Rigidbody& body = Body(crate, 2);
    Recorder& onFloor = floor.AddComponent<Recorder>();
    Recorder& onCrate = crate.AddComponent<Recorder>();
    body.SetVelocity({0, -5, 0});
    RunSeconds(0.5f);

    ASSERT_EQ(onCrate.Count("collision enter"), 1);
    ASSERT_EQ(onFloor.Count("collision enter"), 1);
    EXPECT_GT(onCrate.Count("collision stay Floor"), 5);
    const Collision& landing = onCrate.entered.front();
    EXPECT_EQ(landing.thisCollider, crate.GetComponent<Collider>());
    EXPECT_EQ(landing.collider, floor.GetComponent<Collider>());
    // The floor has no Rigidbody, so the crate is told of none; the floor's own notice below names
    // the crate's body.
    EXPECT_FALSE(landing.rigidbody);
    EXPECT_TRUE(Approximately(landing.normal, Axis::up));
    EXPECT_NEAR(landing.point.y, 0, 0.06f);
    EXPECT_GE(onCrate.enteredPoints.front(), 1u);
    // The floor stops 2 kg at about 5 m/s; the velocity is the one from before the solve.
    EXPECT_NEAR(landing.impulse.y, 10, 1.5f);
    EXPECT_NEAR(landing.relativeVelocity.y, -5, 0.3f);
    const Collision& felt = onFloor.entered.front();
    EXPECT_EQ(felt.rigidbody, Ref<Rigidbody>(&body));
    // The normal points towards the object that is told, and the impulse is the one it received,
    // so both change sign between the two sides.
    EXPECT_TRUE(Approximately(felt.normal, Axis::down));
    EXPECT_NEAR(felt.impulse.y, -10, 1.5f);

    // From a height of 3 the crate falls only about 0.05 m in 0.1 s (half of 9.81 * 0.01), so it
    // cannot land again before the exits are counted.
    body.SetPosition({0, 3, 0});
    RunSeconds(0.1f);
    EXPECT_EQ(onCrate.Count("collision exit Floor"), 1);
    EXPECT_EQ(onFloor.Count("collision exit Crate"), 1);
}

TEST_F(ContactTest, AContactGoesOnUnbrokenAndBodiesStayHeldWhenTheStepsGiveBackTheirMemory) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& crate = Box("Crate", {0, 0.5f, 0});
    Rigidbody& body = Body(crate, 2);
    Recorder& onCrate = crate.AddComponent<Recorder>();
    RunSeconds(0.3f);
    ASSERT_EQ(onCrate.Count("collision enter Floor"), 1);

    World().ReleaseStepMemory();
    const int stays = onCrate.Count("collision stay Floor");
    RunSeconds(0.3f);
    EXPECT_EQ(onCrate.Count("collision enter"), 1) << "still the same contact";
    EXPECT_GT(onCrate.Count("collision stay Floor"), stays + 5);
    // The solver that the steps were given anew still holds the crate up.
    EXPECT_NEAR(body.Position().y, 0.5f, 0.05f);
    // Released again right before the parting: the exit must still be reported for a contact that
    // began before the memory went.
    World().ReleaseStepMemory();
    body.SetPosition({0, 3, 0});
    RunSeconds(0.1f);
    EXPECT_EQ(onCrate.Count("collision exit Floor"), 1);
}

TEST_F(ContactTest, TriggersReportPerColliderToTheBodyAndToDisabledComponents) {
    World().SetGravity(Vector3(0));
    SceneObject& gate = Box("Gate", {5, 0, 0}, {1, 4, 4});
    gate.GetComponent<Collider>()->SetTrigger(true);
    Recorder& atGate = gate.AddComponent<Recorder>();
    atGate.SetEnabled(false);

    // A car whose trigger-side part is a child collider on a layer of its own.
    SceneObject& car = Box("Car", {0, 0, 0});
    Rigidbody& body = Body(car);
    SceneObject& bumper = Box("Bumper", {0.8f, 0, 0}, Vector3(0.5f));
    bumper.GetTransform().SetParent(&car.GetTransform());
    bumper.SetLayer(9);
    Recorder& atCar = car.AddComponent<Recorder>();
    Recorder& atBumper = bumper.AddComponent<Recorder>();
    body.SetVelocity({5, 0, 0});
    // At 5 m/s the car covers 10 m in 2 s. The gate spans x = 4.5 to 5.5, so the car's rear face
    // ends at 9.5, past it, and both exits fall within the run.
    RunSeconds(2);

    EXPECT_EQ(atGate.Count("trigger enter Car"), 1);
    EXPECT_EQ(atGate.Count("trigger enter Bumper"), 1);
    EXPECT_EQ(atGate.Count("trigger exit Car"), 1);
    EXPECT_EQ(atGate.Count("trigger exit Bumper"), 1);
    EXPECT_GT(atGate.Count("trigger stay"), 10);
    // The car hears one enter for its own box and one for the bumper, a child collider of its
    // body; the bumper hears only of its own.
    EXPECT_EQ(atCar.Count("trigger enter Gate"), 2);
    EXPECT_EQ(atBumper.Count("trigger enter Gate"), 1);
    EXPECT_EQ(atCar.Count("collision"), 0);
    EXPECT_NEAR(body.Velocity().x, 5, 1e-3f);
}

TEST_F(ContactTest, ATriggerSwitchedOnReportsWhatIsAlreadyInside) {
    World().SetGravity(Vector3(0));
    SceneObject& zone = Box("Zone", {0, 0, 0}, Vector3(4));
    BoxCollider& collider = *zone.GetComponent<BoxCollider>();
    collider.SetTrigger(true);
    collider.SetEnabled(false);
    Recorder& atZone = zone.AddComponent<Recorder>();
    SceneObject& crate = Box("Crate", {0.5f, 0, 0});
    Body(crate);
    RunSeconds(0.2f);
    EXPECT_EQ(atZone.Count("trigger"), 0);

    // The crate rests inside the zone, 0 to 1 within -2 to 2 on x, so no border crossing can
    // account for the notice; switching on has to.
    collider.SetEnabled(true);
    RunFrames(2);
    EXPECT_EQ(atZone.Count("trigger enter Crate"), 1);
}

TEST_F(ContactTest, ATriggerTakenOffItsBodyStaysWhereItWasAndStillReports) {
    World().SetGravity(Vector3(0));
    SceneObject& car = Box("Car", {0, 0, 0});
    Body(car);
    SceneObject& sensor = Box("Sensor", {0, 0, 0}, Vector3(3));
    sensor.GetComponent<Collider>()->SetTrigger(true);
    sensor.GetTransform().SetParent(&car.GetTransform());
    RunFrames(2);
    sensor.GetTransform().SetParent(nullptr);
    car.GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    Recorder& atSensor = sensor.AddComponent<Recorder>();
    // Boxes of 1 m and 3 m about the same centre part once the car has gone 2 m, after 0.4 s of
    // the 1.5 s. A sensor carried along with the car would never report an exit.
    RunSeconds(1.5f);
    EXPECT_FALSE(sensor.GetComponent<Collider>()->AttachedRigidbody());
    EXPECT_NEAR(sensor.GetTransform().Position().x, 0, 1e-4f);
    EXPECT_EQ(atSensor.Count("trigger exit Car"), 1);
}

TEST_F(ContactTest, LayersThatDoNotCollidePassThroughEachOther) {
    World().SetLayersCollide(3, 4, false);
    EXPECT_FALSE(World().LayersCollide(4, 3));
    EXPECT_FALSE(World().CollisionMask(3).Contains(4));
    SceneObject& floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    floor.SetLayer(3);
    SceneObject& ghost = Box("Ghost", {-2, 1, 0});
    ghost.SetLayer(4);
    Body(ghost);
    SceneObject& crate = Box("Crate", {2, 1, 0});
    crate.SetLayer(5);
    Body(crate);
    RunSeconds(1);
    // One second of free fall from y = 1 is about 4.9 m, so the ghost is far below the floor's
    // underside at -1, while the crate on layer 5 stands on the top face.
    EXPECT_LT(ghost.GetTransform().Position().y, -1);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, EachChildOfABodyKeepsItsOwnLayer) {
    World().SetLayersCollide(3, 4, false);
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}).SetLayer(3);
    SceneObject& car = Box("Car", {0, 1.5f, 0});
    Rigidbody& body = Body(car);
    // A probe that hangs 1 m below the body, on a layer that the floor ignores.
    SceneObject& probe = Box("Probe", {0, 0.5f, 0}, Vector3(0.4f));
    probe.GetTransform().SetParent(&car.GetTransform());
    probe.SetLayer(4);
    RunSeconds(2);
    // The probe's underside is 1.2 m below the body's centre. If it touched the floor, the body
    // would be stopped near 1.2 instead of 0.5.
    EXPECT_NEAR(body.Position().y, 0.5f, 0.02f);
    EXPECT_LT(probe.GetTransform().Position().y, 0);
}

TEST_F(ContactTest, TheProjectsSettingsChooseGravityAndWhichLayersCollide) {
    // A layer's number is its place in this list, from 0: Vehicle is 3 and WheelIgnore is 4, the
    // numbers that the checks below use.
    WriteContent("Settings/Layers.json", R"(["Default", "Ignore Raycast", "UI", "Vehicle", "WheelIgnore"])");
    WriteContent("Settings/Physics.asset", R"({"$type": "PhysicsSettings", "gravity": [0, -20, 0],
        "layerCollisions": {"WheelIgnore": {"except": ["Vehicle"]}, "Nowhere": []}})");
    StartEngine();
    EXPECT_EQ(World().Gravity(), Vector3(0, -20, 0));
    EXPECT_FALSE(World().LayersCollide(3, 4));
    EXPECT_TRUE(World().LayersCollide(4, 0));
    EXPECT_TRUE(World().LayersCollide(3, 3));
    EXPECT_THAT(log.Take(LogLevel::Error), ::testing::ElementsAre(::testing::HasSubstr("Nowhere")));
}

TEST_F(ContactTest, AKinematicPlatformCarriesWhatStandsOnIt) {
    SceneObject& platform = Box("Platform", {0, -0.5f, 0}, {6, 1, 6});
    Body(platform).SetKinematic(true);
    SceneObject& crate = Box("Crate", {0, 0.5f, 0});
    Body(crate);
    RunSeconds(0.5f);
    platform.AddComponent<StepProbe>().onStep = [&] {
        // 0.02 m in each step comes to 1 m/s at 50 steps a second, which is where the expected
        // position and speed of 1 come from.
        platform.GetComponent<Rigidbody>()->MovePosition(platform.GetTransform().Position() + Vector3(0.02f, 0, 0));
    };
    RunSeconds(1);
    EXPECT_NEAR(platform.GetTransform().Position().x, 1, 0.03f);
    EXPECT_NEAR(crate.GetComponent<Rigidbody>()->Velocity().x, 1, 0.1f);
    EXPECT_NEAR(crate.GetTransform().Position().x, 1, 0.15f);
}

/// Destroys both sides of the first contact or trigger that it hears of, inside the notice.
class Wrecker : public Component {
    void OnCollisionEnter(const Collision& c) override { Wreck(c.collider); }
    void OnTriggerEnter(Collider& other) override { Wreck(&other); }
    void Wreck(const Ref<Collider>& other) {
        if (other)
            DestroyImmediately(Ref<SceneObject>(&other->Object()));
        // The own object goes last, because Object() is read from this component and nothing here
        // may use it once it is destroyed.
        DestroyImmediately(Ref<SceneObject>(&Object()));
    }
};

TEST_F(ContactTest, NoticesSurviveReceiversThatDestroyWhatTheyTouch) {
    Box("Floor", {0, -0.5f, 0}, {4, 1, 4}).AddComponent<Wrecker>();
    SceneObject& mine = Box("Mine", {6, 0, 0}, Vector3(2));
    mine.GetComponent<Collider>()->SetTrigger(true);
    mine.AddComponent<Wrecker>();
    Body(Box("Crate", {0, 1, 0}));
    Body(Box("Other", {6, 0, 0}, Vector3(0.5f)));
    RunSeconds(1);
    EXPECT_FALSE(World().Raycast({0, 5, 0}, Axis::down));
    EXPECT_TRUE(World().OverlapSphere({6, 0, 0}, 2).empty());
}

} // namespace
} // namespace engine
