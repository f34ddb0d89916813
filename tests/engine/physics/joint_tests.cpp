/*
 * Hangs, breaks, turns and drops bodies held by joints and checks the poses and forces that
 * result. The chain builder gives each link below the first a joint to the one above it, and two
 * tests run it with a breaking force that is out of reach or within reach. Joints are configured
 * in the callback passed to AddComponent, and gaps are measured from a step callback so that brief
 * stretching is caught too.
 */
#include "engine/physics/joint.h"
#include "physics_test.h"

namespace engine {
namespace {

class BreakListener : public Component {
public:
    // Stays 0 until a joint breaks, so 0 also stands for "not broken".
    float felt = 0;

private:
    void OnJointBreak(float force) override { felt = force; }
};

class JointTest : public PhysicsTest {
protected:
    /// Five links of 1 kg, each 1 m below the last, the top one hung from the world at y = 10.
    std::vector<SceneObject*> Chain(float breakForce) {
        std::vector<SceneObject*> links;
        for (int i = 0; i < 5; ++i) {
            SceneObject& link = Box(fmt::format("Link{}", i), {0, 9.5f - i, 0}, {0.2f, 0.9f, 0.2f});
            Body(link);
            link.AddComponent<TwistSwingJoint>([&](TwistSwingJoint& joint) {
                // The anchor of link i lies at 9.5 - i + 0.5 = 10 - i, exactly half a metre below
                // the centre of the link above; boxes 0.9 m long leave a gap of 0.1 m between
                // neighbours.
                joint.SetAnchor({0, 0.5f, 0});
                joint.SetBreakForce(breakForce);
                // links.back() is still the link above here, as this one is appended only after
                // its joint is set up.
                if (i > 0)
                    joint.SetConnectedBody(links.back()->GetComponent<Rigidbody>());
            });
            links.push_back(&link);
        }
        return links;
    }
};

TEST_F(JointTest, AFiveLinkChainSwingsWithoutComingApartAndSettles) {
    const std::vector<SceneObject*> links = Chain(std::numeric_limits<float>::infinity());
    for (SceneObject* link : links)
        link->GetComponent<Rigidbody>()->SetDrag(0.5f);
    links.back()->GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
    float worstGap = 0;
    links[0]->AddComponent<StepProbe>().onStep = [&] {
        for (int i = 1; i < 5; ++i) {
            const Vector3 top = links[i]->GetTransform().TransformPoint({0, 0.5f, 0});
            const Vector3 bottom = links[i - 1]->GetTransform().TransformPoint({0, -0.5f, 0});
            worstGap = std::max(worstGap, Distance(top, bottom));
        }
    };
    RunSeconds(15);
    EXPECT_LT(worstGap, 0.01f);
    for (int i = 0; i < 5; ++i) {
        const Rigidbody& body = *links[i]->GetComponent<Rigidbody>();
        EXPECT_NEAR(body.Position().y, 9.5f - i, 0.02f) << i;
        EXPECT_NEAR(body.Position().x, 0, 0.05f) << i;
        EXPECT_LT(Length(body.Velocity()), 0.05f) << i;
    }
    // The top joint carries the whole chain.
    EXPECT_NEAR(Length(links[0]->GetComponent<TwistSwingJoint>()->CurrentForce()), 5 * 9.81f, 1);
}

TEST_F(JointTest, TheChainBreaksAtItsForceAndTellsItsObject) {
    // The whole chain weighs 5 * 9.81, about 49 N, so 80 N holds it at rest.
    const std::vector<SceneObject*> links = Chain(80);
    BreakListener& listener = links[0]->AddComponent<BreakListener>();
    RunSeconds(1);
    ASSERT_TRUE(links[0]->GetComponent<TwistSwingJoint>());
    EXPECT_EQ(listener.felt, 0);

    // Twenty more kilograms at the bottom: the top joint gives way, as it holds the most.
    links.back()->GetComponent<Rigidbody>()->SetMass(21);
    RunSeconds(1);
    // The top joint now has 4 + 21 = 25 kg to hold, about 245 N.
    EXPECT_GT(listener.felt, 80);
    EXPECT_FALSE(links[0]->GetComponent<TwistSwingJoint>());
    EXPECT_LT(links[0]->GetComponent<Rigidbody>()->Position().y, 8);
}

TEST_F(JointTest, TwistStopsAtItsLimitAndASpringTurnsItBack) {
    World().SetGravity(Vector3(0));
    SceneObject& wheel = Box("Wheel", {0, 0, 0});
    Rigidbody& body = Body(wheel);
    body.SetMaxAngularVelocity(50);
    TwistSwingJoint& joint = wheel.AddComponent<TwistSwingJoint>([](TwistSwingJoint& hinge) {
        hinge.SetAxis(Axis::right);
        hinge.SetTwistLimit({-30, 30});
    });
    body.SetAngularVelocity({10, 0, 0});
    RunSeconds(1);
    const float twisted = std::abs(wheel.GetTransform().EulerAngles().x);
    // Euler angles may come back as 330 for -30; the smaller of the angle and 360 minus it gives
    // 30 for both.
    EXPECT_NEAR(std::min(twisted, 360 - twisted), 30, 2);

    joint.SetTwistLimit({-30, 30, 50, 5});
    RunSeconds(3);
    const float back = std::abs(wheel.GetTransform().EulerAngles().x);
    EXPECT_LT(std::min(back, 360 - back), 2);
}

TEST_F(JointTest, AFixedJointHoldsTwoBodiesTogether) {
    SceneObject& a = Box("A", {0, 5, 0});
    SceneObject& b = Box("B", {1.5f, 5, 0});
    Body(a);
    Body(b);
    b.AddComponent<FixedJoint>([&](FixedJoint& joint) { joint.SetConnectedBody(a.GetComponent<Rigidbody>()); });
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    RunSeconds(3);
    // The boxes' faces are 0.5 m apart, so only the joint can keep the centres at 1.5 m through
    // the fall and the landing.
    EXPECT_NEAR(Distance(a.GetTransform().Position(), b.GetTransform().Position()), 1.5f, 0.02f);
    EXPECT_NEAR(a.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_LT(Angle(a.GetTransform().Rotation(), b.GetTransform().Rotation()), 1.f);
}

} // namespace
} // namespace engine
