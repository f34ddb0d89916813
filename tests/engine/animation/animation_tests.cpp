/*
 * Runs scenes frame by frame and checks where cameras, timelines and animators end up. Each
 * fixture builds its scene in SetUp after calling its parent's, and keeps Refs to the parts that
 * the tests then steer. A test changes a component, lets RunFrames or RunSeconds carry the change
 * through the engine, and only then compares positions, states or counts. The car tests stack a
 * solid car onto the plain camera rig, and the template test uses that same rig to drive all three
 * systems from JSON.
 */
#include "engine/animation/animator.h"
#include "engine/animation/timeline.h"
#include "engine/animation/virtual_camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

// A camera with its brain, plus a car that is only a bare transform: it has no collider or mesh,
// so nothing about the target itself can disturb the framing in tests that use this fixture
// directly.
class CameraRigTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject& eye = SceneObject::Create("Eye");
        camera = eye.AddComponent<Camera>();
        brain = eye.AddComponent<CameraBrain>();
        car = SceneObject::Create("Car").GetTransform();
    }

    // Creates a shot on its own object, placed before the component is added. Every shot object
    // bears the same name, so tests tell shots apart by the returned reference, not by a lookup.
    VirtualCamera& Shot(int priority, const Vector3& position) {
        SceneObject& object = SceneObject::Create("Shot");
        object.GetTransform().SetPosition(position);
        return object.AddComponent<VirtualCamera>([&](VirtualCamera& made) { made.priority = priority; });
    }

    // Reads the real camera's position, not a shot's, so it shows what the brain has made of the
    // live shot, including blending and damping.
    Vector3 Eye() const { return camera->GetTransform().Position(); }

    Ref<Camera> camera;
    Ref<CameraBrain> brain;
    Ref<Transform> car;
};

TEST_F(CameraRigTest, LiveShotIsTheMostImportantAndBlendsIn) {
    VirtualCamera& wide = Shot(10, {0, 10, 0});
    VirtualCamera& close = Shot(5, {10, 0, 0});
    close.lens.fieldOfView = 30;
    RunFrames();
    EXPECT_EQ(brain->ActiveVirtualCamera().Get(), &wide);
    EXPECT_EQ(Eye(), Vector3(0, 10, 0)) << "the first shot is a cut";

    // Set only after the first shot is live, so it governs the change to the close shot. Raising
    // that shot's priority from 5 to 20 puts it above the wide shot's 10 and starts the blend.
    brain->defaultBlend = {CameraBlend::Style::Linear, 1};
    close.priority = 20;
    RunSeconds(0.5f);
    EXPECT_TRUE(brain->IsBlending());
    // Halfway through a linear blend of one second, x has gone from 0 to about 5. The field of
    // view is midway too: 45 lies between the close shot's 30 and a starting value of 60. The
    // tolerances allow for whole frames not landing exactly on half a second.
    EXPECT_NEAR(Eye().x, 5, 0.5f);
    EXPECT_NEAR(camera->fieldOfView, 45, 3);
    // Together with the first half second this makes 1.1 s, just past the blend's end, so the
    // exact comparisons below can hold.
    RunSeconds(0.6f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(Eye(), Vector3(10, 0, 0));
    EXPECT_EQ(camera->fieldOfView, 30);

    // Forcing must beat priority: the wide shot has 10 against the close shot's 20. The Cut style
    // lets the new position be compared exactly without waiting for a blend.
    brain->SetForcedCamera(wide);
    brain->defaultBlend.style = CameraBlend::Style::Cut;
    RunFrames();
    EXPECT_EQ(Eye(), Vector3(0, 10, 0));
    brain->ClearForcedCamera();
    // With the forcing gone the close shot would win again on priority, so it is disabled to show
    // that a disabled shot does not compete.
    close.SetEnabled(false);
    RunFrames();
    EXPECT_EQ(brain->ActiveVirtualCamera().Get(), &wide);
}

TEST_F(CameraRigTest, FollowLagsByItsDampingAndSnapsWhenTheBrainReturns) {
    VirtualCamera& chase = Shot(10, {});
    chase.follow = car;
    chase.lookAt = car;
    chase.followOffset = {0, 2, -6};
    chase.damping = {0.5f, 0.5f, 0.5f};
    RunFrames();
    // The very first placement is not damped: the camera stands at the offset from a car at the
    // origin at once, despite the half-second damping.
    EXPECT_LT(Distance(Eye(), Vector3(0, 2, -6)), 1e-4f);
    EXPECT_GT(camera->GetTransform().Forward().z, 0.9f) << "it looks at the car";

    // The goal jumps from z = -6 to 20 - 6 = 14. Staying below 10 right after the jump shows the
    // lag, and a second later the camera must be within 0.1 of the goal.
    car->SetPosition({0, 0, 20});
    RunFrames();
    EXPECT_LT(Eye().z, 10) << "it lags behind";
    RunSeconds(1);
    EXPECT_NEAR(Eye().z, 14, 0.1f);

    // The offset turns with the car's heading.
    car->SetRotation(AngleAxis(90, Axis::up));
    // Switching the brain off and on drops the damping for the next update. Without it the camera
    // would still be swinging round to the turned offset when it is compared.
    brain->SetEnabled(false);
    brain->SetEnabled(true);
    RunFrames();
    // A quarter turn about the up axis takes the offset (0, 2, -6) to (-6, 2, 0). Added to the car
    // at (0, 0, 20), that gives (-6, 2, 20).
    EXPECT_LT(Distance(Eye(), Vector3(-6, 2, 20)), 1e-3f) << Eye().x << " " << Eye().z;
    EXPECT_LT(Distance(chase.GoalPosition(), Eye()), 1e-3f);
}

TEST_F(CameraRigTest, ObstaclesPullTheCameraInFrontOfThem) {
    VirtualCamera& chase = Shot(10, {});
    chase.follow = car;
    chase.lookAt = car;
    // World binding keeps the offset along the world axes, and the empty damping removes any lag,
    // so z depends on the wall alone.
    chase.binding = FollowBinding::World;
    chase.followOffset = {0, 0, -10};
    chase.damping = {};
    chase.avoidObstacles = true;
    chase.cameraRadius = 0.5f;
    SceneObject& wall = SceneObject::Create("Wall");
    wall.GetTransform().SetPosition({0, 0, -5});
    wall.AddComponent<BoxCollider>().SetSize({10, 10, 1});
    RunFrames(2);
    // The wall is 1 thick around z = -5, so its near face is at -4.5. The camera's radius of 0.5
    // in front of that gives -4.
    EXPECT_NEAR(Eye().z, -4, 0.05f) << "it stops its radius short of the wall";
    // Once the wall is gone the camera must return to its full offset, so being pulled in leaves
    // no lasting effect.
    Destroy(Ref<SceneObject>(wall));
    RunFrames(2);
    EXPECT_NEAR(Eye().z, -10, 1e-3f);
}

// Gives the rig's car real colliders and a drawn cabin, and one shot that avoids obstacles, so
// tests can check how the camera treats its own target as well as foreign walls.
class CameraAtTheCarTest : public CameraRigTest {
protected:
    void SetUp() override {
        CameraRigTest::SetUp();
        // A car: a body 4 m long, a bumper sticking out behind it, filmed from behind and above its middle.
        car->Object().AddComponent<Rigidbody>().SetKinematic(true);
        // Centred on the car, the body spans z from -2 to 2 and its top is at y = 0.5. The bumper
        // reaches from -2.0 back to -2.6, which makes -2.6 the rear end that the walls below are
        // measured against.
        car->Object().AddComponent<BoxCollider>().SetSize({1.8f, 1, 4});
        bumper = SceneObject::Create("Bumper");
        bumper->GetTransform().SetParent(car);
        bumper->GetTransform().SetLocalPosition({0, 0, -2.3f});
        bumper->AddComponent<BoxCollider>().SetSize({1.8f, 0.6f, 0.6f});
        // The cabin is drawn only: it rises above everything that the car collides with.
        SceneObject& cabin = SceneObject::Create("Cabin");
        cabin.GetTransform().SetParent(car);
        cabin.GetTransform().SetLocalPosition({0, 1, -0.5f});
        cabin.GetTransform().SetLocalScale({1.6f, 1, 3});
        cabin.AddComponent<MeshRenderer>().SetMesh(Mesh::Cube());
        chase = Shot(10, {});
        chase->follow = car;
        chase->lookAt = car;
        chase->binding = FollowBinding::World;
        // The length of this offset, about 8.06, is the distance the tests below hold the camera
        // to, allowing it to fall short by 5 or 10 percent.
        chase->followOffset = {0, 1, -8};
        chase->damping = {};
        chase->avoidObstacles = true;
        chase->cameraRadius = 0.4f;
        chase->minimumDistanceFromTarget = 1;
    }

    Ref<SceneObject> bumper;
    Ref<VirtualCamera> chase;
};

TEST_F(CameraAtTheCarTest, ObstaclesNeverPutTheCameraInsideTheTargetsOwnBody) {
    SceneObject& body = car->Object();
    // These references hide the fixture's Refs of the same names, so that the lambda can compare
    // plain object addresses.
    SceneObject& bumper = *this->bumper;
    VirtualCamera& chase = *this->chase;
    // Nearer than its clearance the car fills the picture, even where the camera is not inside it.
    const auto againstCar = [&] {
        // The overlap query finds colliders only and so cannot report the cabin, which has none.
        // That is why the distance to the body is asked for as well.
        for (const Ref<Collider>& touched : Physics::Instance().OverlapSphere(Eye(), chase.bodyClearance))
            if (&touched->Object() == &body || &touched->Object() == &bumper)
                return true;
        return VirtualCamera::DistanceToBody(Eye(), *car) < chase.bodyClearance;
    };
    // The bumper lies between the car's middle and the goal at z = -8. If the target's own
    // colliders counted as obstacles, the camera would stop short of it.
    RunFrames(2);
    EXPECT_NEAR(Eye().z, -8, 1e-3f) << "its own bumper does not pull the camera in";

    // Backed against a wall: there is no room behind, so it looks down from over the roof.
    SceneObject& wall = SceneObject::Create("Wall");
    // The near face is at z = -2.9, only 0.3 behind the bumper. The camera, with a radius of 0.4,
    // needs 0.8 and cannot fit between them.
    wall.GetTransform().SetPosition({0, 0, -3.4f});
    wall.AddComponent<BoxCollider>().SetSize({10, 10, 1});
    RunFrames(2);
    EXPECT_FALSE(againstCar()) << Eye().x << " " << Eye().y << " " << Eye().z;
    EXPECT_LT(Eye().z, -2.4f) << "it stays on the car's side of the wall";
    EXPECT_GT(camera->GetTransform().Forward().z, 0.05f) << "it still looks at the car";
    // From close by above, the car would fill the picture all the same: it keeps its distance, looking down as
    // steeply as a higher wall asks.
    for (const float height : {10.f, 14.f, 20.f}) {
        SCOPED_TRACE(height);
        // The box is centred at y = 0, so only half its height stands above: tops at 5, 7 and 10.
        // The last is higher than the offset is long, so at that distance the camera cannot rise
        // over the wall.
        wall.GetComponent<BoxCollider>()->SetSize({10, height, 1});
        RunFrames(2);
        EXPECT_FALSE(againstCar());
        for (const Ref<Collider>& touched : Physics::Instance().OverlapSphere(Eye(), chase.cameraRadius))
            EXPECT_NE(&touched->Object(), &wall) << "it stands in the wall";
        // At least 0.95 of 8.06, about 7.66. Being clear of the car is not enough: a camera just
        // above the roof would pass the checks before this one and fail here.
        EXPECT_GE(Distance(Eye(), car->Position()), 0.95f * Length(chase.followOffset));
    }
}

TEST_F(CameraAtTheCarTest, BackedAgainstAWallTheDampedCameraStaysUpOverTheCarRatherThanSinkingOntoIt) {
    // Damped as in a match: each frame brings the camera down from where it swung up towards the goal behind the car,
    // which the wall keeps it from. The first clear point on that way down lies ever nearer the car.
    chase->damping = {0.6f, 0.4f, 0.8f};
    RunFrames(2);
    SceneObject& wall = SceneObject::Create("Wall");
    // The near face is at z = -4, which leaves 1.4 behind the bumper: the camera fits there, but
    // much nearer to the car than it wants to be.
    wall.GetTransform().SetPosition({0, 0, -4.5f});
    wall.AddComponent<BoxCollider>().SetSize({10, 6, 1});
    // Keeps the smallest distance over the whole run. Looking only at the last frame would miss a
    // dip between two swings. The first two frames after the wall appears are left out.
    float nearest = infiniteDistance;
    for (int frame = 0; frame < 90; ++frame) {
        RunFrames();
        if (frame >= 2)
            nearest = std::min(nearest, Distance(Eye(), car->Position()));
    }
    EXPECT_GE(nearest, 0.9f * Length(chase->followOffset)) << "it sank onto the car between two swings";
}

TEST_F(CameraAtTheCarTest, SunkInAPitTheCameraLooksDownFromItsDistanceRatherThanFromCloseBehind) {
    // A pit dug round the car, its sides higher than the car's roof and its top open. Tight, the sides touch the car;
    // roomy, the side behind leaves the camera room clear of the body, but so little that the car would fill the
    // picture.
    chase->damping = {0.6f, 0.4f, 0.8f};
    RunFrames(2);
    const float wanted = Length(chase->followOffset);
    for (const float gap : {0.3f, 2.5f}) {
        SCOPED_TRACE(gap);
        // Belongs to a single round of the loop, so the clean-up at its end destroys just the pit
        // that this round built.
        std::vector<Ref<SceneObject>> sides;
        const auto side = [&](const Vector3& at, const Vector3& size) {
            SceneObject& made = SceneObject::Create("Side");
            made.GetTransform().SetPosition(at);
            made.AddComponent<BoxCollider>().SetSize(size);
            sides.push_back(Ref<SceneObject>(made));
        };
        // Inner faces of the pit, measured from the bumper's rear, the body's front and its flank.
        // A gap of 0.3 gives -2.9, 2.3 and 1.2; a gap of 2.5 gives -5.1, 4.5 and 3.4.
        const float back = -2.6f - gap, front = 2 + gap, half = 0.9f + gap;
        // The sides are 1 thick, so moving the centre out by 0.5 puts the inner face on the
        // computed value. A height of 4.5 around 1.75 spans y from -0.5, the underside of the
        // body, up to 4.
        side({0, 1.75f, back - 0.5f}, {2 * half + 2, 4.5f, 1});
        side({0, 1.75f, front + 0.5f}, {2 * half + 2, 4.5f, 1});
        side({-half - 0.5f, 1.75f, 0}, {1, 4.5f, front - back});
        side({half + 0.5f, 1.75f, 0}, {1, 4.5f, front - back});
        side({0, -1, 0}, {2 * half + 2, 1, front - back + 2});
        float nearest = infiniteDistance;
        for (int frame = 0; frame < 60; ++frame) {
            RunFrames();
            if (frame >= 2)
                nearest = std::min(nearest, Distance(Eye(), car->Position()));
        }
        EXPECT_GE(nearest, 0.9f * wanted) << Eye().x << " " << Eye().y << " " << Eye().z;
        // A downward part of 0.3 in a unit direction is a tilt of more than about 17 degrees.
        EXPECT_LT(camera->GetTransform().Forward().y, -0.3f) << "it looks down into the pit";
        for (const Ref<Collider>& touched : Physics::Instance().OverlapSphere(Eye(), chase->cameraRadius))
            EXPECT_NE(touched->Object().Name(), "Side") << "it stands in the side of the pit";
        // Removes this pit and runs two frames before the next round, so the second pit is not
        // built on top of the first.
        for (Ref<SceneObject>& made : sides)
            Destroy(made);
        RunFrames(2);
    }
}

TEST_F(CameraRigTest, TargetGroupStandsAtTheWeightedMiddle) {
    auto& group = SceneObject::Create("Group").AddComponent<CameraTargetGroup>();
    Ref<Transform> other = SceneObject::Create("Other").GetTransform();
    other->SetPosition({8, 0, 0});
    // The arguments after the member are its weight and its radius. Adding the same transform
    // again below is ignored, and its 5 and 5 do not replace the first values either, as the
    // middle and radius show.
    group.AddMember(car, 1, 1);
    group.AddMember(other, 3, 2);
    group.AddMember(other, 5, 5);
    EXPECT_EQ(group.targets.size(), 2u) << "a member is added once";
    RunFrames();
    // (0 × 1 + 8 × 3) / 4 = 6.
    EXPECT_EQ(group.GetTransform().Position(), Vector3(6, 0, 0));
    // The radius reaches the far edge of the furthest member: the car is 6 away with radius 1,
    // which gives 7, while the other is 2 away with radius 2, which gives only 4.
    EXPECT_FLOAT_EQ(group.Radius(), 7);
    // A weight of zero takes the member out of the average but leaves it in the list.
    group.targets[1].weight = 0;
    RunFrames();
    EXPECT_EQ(group.GetTransform().Position(), Vector3(0, 0, 0));
    group.RemoveMember(car);
    // The other member is still listed, but its weight is zero. Emptiness therefore goes by
    // weight, not by the size of the list.
    EXPECT_TRUE(group.IsEmpty());
}

// A two-second timeline with one track that moves the flyer and one that only sends signals. SetUp
// does not start it; each test calls Play and reads the recorded signals and the count of stops.
class TimelineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto asset = std::make_shared<TimelineAsset>();
        TimelineTrack flight;
        flight.interpolation = TimelineTrack::Interpolation::Linear;
        // Each key is a time, a position and Euler angles. Linear interpolation makes the middle
        // easy to predict: at 1 s, x is 5 and the yaw is 45.
        flight.keys = {{0, {0, 0, 0}, {}}, {2, {10, 0, 0}, {0, 90, 0}}};
        TimelineTrack cues;
        cues.signals = {{0.5f, "cue"}, {1.5f, "hold"}};
        asset->tracks = {flight, cues};
        SceneObject& object = SceneObject::Create("Intro");
        flyer = SceneObject::Create("Flyer").GetTransform();
        director = object.AddComponent<TimelineDirector>([&](TimelineDirector& made) {
            made.timeline = asset;
            // Bindings match the tracks by index: the flyer belongs to the flight, and the empty
            // entry to the cues, which move nothing.
            made.bindings = {flyer, {}};
        });
        director->Signalled.Add(director.Get(), [this](const std::string& signal) { signals.push_back(signal); });
        director->Stopped.Add(director.Get(), [this] { ++stops; });
    }

    Ref<TimelineDirector> director;
    Ref<Transform> flyer;
    std::vector<std::string> signals;
    int stops = 0;
};

TEST_F(TimelineTest, PosesTracksFiresSignalsAndStopsAtTheEnd) {
    director->Play();
    RunSeconds(1);
    EXPECT_NEAR(flyer->Position().x, 5, 0.2f);
    EXPECT_NEAR(flyer->EulerAngles().y, 45, 2);
    EXPECT_EQ(signals, std::vector<std::string>{"cue"});
    // Brings the total to 2.1 s, past the last key at 2 s, so the second signal, the stop and the
    // final pose can be checked together.
    RunSeconds(1.1f);
    EXPECT_EQ(signals, (std::vector<std::string>{"cue", "hold"}));
    EXPECT_EQ(director->GetState(), TimelineDirector::State::Stopped);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(flyer->Position(), Vector3(10, 0, 0)) << "the last pose stays";

    director->wrapMode = TimelineDirector::WrapMode::Loop;
    director->Play();
    // One lap takes 2 s, so 2.5 s leaves the time near 0.5 in the second lap. The signal list is
    // not cleared: two came from the first run and two more from the first full lap.
    RunSeconds(2.5f);
    EXPECT_EQ(director->GetState(), TimelineDirector::State::Playing);
    EXPECT_NEAR(director->Time(), 0.5f, 0.05f);
    EXPECT_EQ(signals.size(), 4u);
}

TEST_F(TimelineTest, ReactionsCallCommandsAndDestructionReportsTheStop) {
    CommandBinding pause;
    // The director is its own target: the signal at 1.5 s makes it pause itself, so after 1.6 s it
    // is already standing still.
    pause.target = director.As<Component>();
    pause.command = "Pause";
    director->reactions = {{"hold", {pause}}};
    director->Play();
    RunSeconds(1.6f);
    EXPECT_EQ(director->GetState(), TimelineDirector::State::Paused);
    const float held = director->Time();
    RunSeconds(1);
    EXPECT_EQ(director->Time(), held);

    director->Resume();
    // Neither pausing nor resuming may count as a stop. The director is then destroyed while
    // active, and that must be reported exactly once.
    EXPECT_EQ(stops, 0);
    Destroy(Ref<SceneObject>(director->Object()));
    RunFrames();
    EXPECT_EQ(stops, 1);
}

/// Counts what a state tells it.
class Counter : public AnimatorStateBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { ++entered; }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { ++updated; }
    void OnStateExit(Animator&, const AnimatorStateInfo&, int) override { ++exited; }
    int entered = 0, updated = 0, exited = 0;
};

// Three states: Idle leaves on a trigger or a flag, Run goes back to Idle by itself at its end,
// and Left loops.
class AnimatorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto controller = std::make_shared<AnimatorController>();
        controller->parameters = {{"Go", AnimatorParameter::Kind::Trigger},
                                  {"Left", AnimatorParameter::Kind::Bool},
                                  {"Speed", AnimatorParameter::Kind::Float, 1}};
        AnimatorState idle{"Idle", 1};
        idle.transitions = {{"Run", {{"Go", AnimatorCondition::Mode::If}}},
                            {"Left", {{"Left", AnimatorCondition::Mode::If}}}};
        // The controller shares this Counter with the fixture, so a test can read how often Idle
        // was entered, updated and left.
        idle.behaviours = {counter};
        AnimatorState run{"Run", 2};
        run.speedParameter = "Speed";
        // No conditions, only an exit time of 1, so Run leaves once it has played through in full.
        run.transitions = {{"Idle", {}, true, 1}};
        AnimatorState left{"Left", 0.5f};
        left.loop = true;
        controller->states = {idle, run, left};
        animator =
            SceneObject::Create("Wheel").AddComponent<Animator>([&](Animator& made) { made.controller = controller; });
    }

    // Takes the bare state name as well as the one with the layer in front; the tests use both
    // "Idle" and "Base.Idle".
    bool In(std::string_view state) const { return animator->GetCurrentAnimatorStateInfo().IsName(state); }

    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
    Ref<Animator> animator;
};

TEST_F(AnimatorTest, TriggersConditionsAndExitTimesMoveBetweenStates) {
    RunFrames();
    EXPECT_TRUE(In("Base.Idle"));
    EXPECT_EQ(counter->entered, 1);
    animator->SetTrigger("Go");
    RunFrames();
    EXPECT_TRUE(In("Run"));
    EXPECT_EQ(counter->exited, 1);
    EXPECT_FALSE(animator->GetBool("Go")) << "the trigger is spent";

    // Run lasts 2 s, and the Speed parameter of 2 halves that to 1 s. Half a second is therefore
    // 0.5 of the state, and 1.05 s in total passes the exit time.
    animator->SetFloat("Speed", 2);
    RunSeconds(0.5f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.02f);
    RunSeconds(0.55f);
    EXPECT_TRUE(In("Idle")) << "leaves at its exit time";

    animator->SetBool("Left", true);
    RunFrames();
    EXPECT_TRUE(In("Left"));
    // Left lasts 0.5 s, so 1.25 s is two and a half passes. The time is not wrapped back into 0 to
    // 1.
    RunSeconds(1.25f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.5f, 0.05f) << "looping runs on past 1";
    // A negative speed runs the state backwards: 0.5 s is one whole pass, from 2.5 down to 1.5.
    animator->speed = -1;
    RunSeconds(0.5f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 1.5f, 0.05f);

    // Setting an unknown parameter is not fatal, but it must be logged, and with one warning only.
    animator->SetFloat("Missing", 1);
    EXPECT_EQ(log.Take(LogLevel::Warning).size(), 1u);
}

TEST_F(AnimatorTest, PlayJumpsAndTellsTheStates) {
    int entered = 0;
    // IsName yields a bool, which adds 1 for Run and 0 for the other states, so entering Idle does
    // not disturb the count.
    animator->StateEntered.Add(animator.Get(), [&](const AnimatorStateInfo& state) { entered += state.IsName("Run"); });
    RunFrames();
    // Play takes effect at once: the state, the event and the start time of 0.75 are checked
    // without running a frame in between.
    animator->Play("Run", 0, 0.75f);
    EXPECT_TRUE(In("Run"));
    EXPECT_EQ(entered, 1);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.75f);
    animator->Play(Animator::StringToHash("Base.Idle"));
    EXPECT_TRUE(In("Idle"));
    RunFrames(3);
    // Idle is entered once at the start and once more through the jump by hash.
    EXPECT_EQ(counter->entered, 2);
    EXPECT_GE(counter->updated, 3);
}

TEST_F(CameraRigTest, TemplatesAuthorTheRigTimelinesAndAnimators) {
    // Written first because the template below refers to both assets, by their paths without the
    // extension.
    WriteContent("Anim/Wheel.asset", R"({"$type": "AnimatorController",
        "parameters": [{"name": "Turn", "kind": "Trigger"}],
        "states": [{"name": "Idle", "transitions": [{"destination": "Spin", "conditions": [{"parameter": "Turn"}]}]},
                   {"name": "Spin", "length": 0.5, "loop": true}]})");
    WriteContent("Anim/Fly.asset", R"({"$type": "TimelineAsset",
        "tracks": [{"name": "Camera", "keys": [{"time": 0}, {"time": 1, "position": [0, 5, 0]}]},
                   {"name": "Cues", "signals": [{"time": 0.5, "signal": "half"}]}]})");
    WriteContent("Rigs/Intro.template", R"({
        "components": {
            "TimelineDirector": {"timeline": "Anim/Fly", "bindings": ["@Target"], "wrapMode": "Hold",
                                 "reactions": [{"signal": "half", "calls": [{"target": "@:TimelineDirector",
                                                                             "command": "Pause"}]}]},
            "Animator": {"controller": "Anim/Wheel", "speed": 2}
        },
        "children": [{"name": "Target"},
                     {"name": "Shot", "components": {"VirtualCamera": {
                         "priority": 30, "follow": "@Target", "lookAt": "@Target", "binding": "World",
                         "followOffset": [0, 3, -8], "lens": {"fieldOfView": 40}}}},
                     {"name": "Group", "components": {"CameraTargetGroup": {
                         "targets": [{"target": "@Target", "weight": 2, "radius": 3}]}}}]
    })");
    const Ref<SceneObject> intro = Resources::LoadTemplate("Rigs/Intro");
    ASSERT_TRUE(intro);
    SceneObject& copy = Instantiate(*intro);
    const auto shot = copy.GetComponentInChildren<VirtualCamera>();
    // The reference must lead to the Target inside the copy. If it still pointed into the
    // template, the shot would follow an object that the copy's timeline does not move.
    EXPECT_EQ(shot->follow.Get(), copy.GetTransform().Find("Target").Get());
    EXPECT_EQ(shot->binding, FollowBinding::World);
    EXPECT_EQ(shot->lens.fieldOfView, 40);
    EXPECT_EQ(copy.GetComponentInChildren<CameraTargetGroup>()->targets.at(0).weight, 2);
    const auto director = copy.GetComponent<TimelineDirector>();
    director->Play();
    // The signal at 0.5 s pauses the director, which freezes Target about halfway between y = 0
    // and y = 5. The tolerance covers the part of a frame by which the pause may come late.
    RunSeconds(0.6f);
    EXPECT_EQ(director->GetState(), TimelineDirector::State::Paused) << "its reaction paused it";
    EXPECT_NEAR(shot->follow->Position().y, 2.5f, 0.3f);
    // The rig's brain picks up the shot from the template without being told of it, and takes over
    // its lens as well.
    EXPECT_EQ(brain->ActiveVirtualCamera().Get(), shot.Get());
    EXPECT_EQ(camera->fieldOfView, 40);
    const auto animator = copy.GetComponent<Animator>();
    animator->SetTrigger("Turn");
    RunFrames();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Spin"));
}

} // namespace
} // namespace engine
