#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/unclamped_eulers.h"
#include "menus/widgets/auto.h"
#include "support/engine_test.h"

#include <cmath>

namespace holdvane {
namespace {

TEST(AutoEaseTest, CurvesMeetTheirEnds) {
    struct Case {
        EaseType type;
        float atZero, atHalf, atOne;
    };
    const Case cases[] = {
        {EaseType::Linear, 0, 0.5f, 1},
        {EaseType::QuadInOut, 0, 0.5f, 1},
        {EaseType::CubeInOut, 0, 0.5f, 1},
        {EaseType::BackInOut, 0, 0.5f, 1},
        {EaseType::SineInOut, 0, 0.5f, 1},
        {EaseType::ElasticOut, 0, 1.f, 1},
        {EaseType::ExpoIn, std::pow(2.f, -10.f), 1 / 32.f, 1},
        {EaseType::ExpoOut, 0, 1 - 1 / 32.f, 1 - std::pow(2.f, -10.f)},
        {EaseType::ElasticInOut, 0, 0.5f, 1},
    };
    for (const Case& c : cases) {
        const auto ease = AutoEase::FromType(c.type);
        // The elastic curves miss their ends by a ripple of 2^-10 at most.
        EXPECT_NEAR(ease(0), c.atZero, 1e-3f) << static_cast<int>(c.type);
        EXPECT_NEAR(ease(1), c.atOne, 1e-3f) << static_cast<int>(c.type);
        if (c.type != EaseType::ElasticOut) {
            EXPECT_NEAR(ease(0.5f), c.atHalf, 1e-3f) << static_cast<int>(c.type);
        }
    }
}

TEST(AutoEaseTest, BackOvershootsAndUnknownTypesAreLinear) {
    EXPECT_LT(AutoEase::BackIn(0.5f), 0);
    EXPECT_GT(AutoEase::BackIn(0.7f), 0) << "it comes back above 0 after 1.70158 / 2.70158";
    EXPECT_GT(AutoEase::BackOut(0.5f), 1);
    EXPECT_LT(AutoEase::BackOut(0.3f), 1);
    for (const int value : {0, 19, -1})
        EXPECT_EQ(AutoEase::FromType(static_cast<EaseType>(value))(0.3f), 0.3f) << value;
    EXPECT_EQ(AutoEase::FromType(EaseType::ExpoOut), &AutoEase::ExpoOut);
}

class AutoTest : public engine::EngineTest {
protected:
    engine::Transform& Object() {
        engine::SceneObject& object = engine::SceneObject::Create("Tweened");
        return object.GetTransform();
    }
};

TEST_F(AutoTest, AMoveOvershootsWithItsCurveAndLandsExactlyOneStepAfterItsTime) {
    RunFrames(1);
    engine::Transform& object = Object();
    engine::Routine move = Auto::MoveTo(object, {1, 0, 0}, 0.5f, EaseType::BackOut);
    float farthest = 0;
    int steps = 0;
    while (move.Step()) {
        EXPECT_EQ(move.Yielded(), 0);
        farthest = std::max(farthest, object.LocalPosition().x);
        ++steps;
        RunFrames(1);
    }
    EXPECT_GT(farthest, 1);
    EXPECT_EQ(steps, 30) << "30 frames of 1/60 s, then the step that writes the target";
    EXPECT_EQ(object.LocalPosition(), engine::Vector3(1, 0, 0));
}

TEST_F(AutoTest, ARotationNeverOvershoots) {
    RunFrames(1);
    engine::Transform& object = Object();
    const engine::Quaternion target = engine::FromEuler({0, 90, 0});
    engine::Routine rotate = Auto::RotateTo(object, target, 0.25f, EaseType::BackOut);
    while (rotate.Step()) {
        EXPECT_LE(engine::ToEuler(object.LocalRotation()).y, 90.01f);
        RunFrames(1);
    }
    EXPECT_NEAR(engine::Angle(object.LocalRotation(), target), 0, 1e-3f);
}

TEST_F(AutoTest, FromFormsMoveAtTheCallAndToFormsAtTheFirstStep) {
    RunFrames(1);
    engine::Transform& object = Object();
    object.SetLocalPosition({5, 0, 0});
    engine::Routine from = Auto::MoveFrom(object, {0, 2, 0}, 1);
    EXPECT_EQ(object.LocalPosition(), engine::Vector3(0, 2, 0));
    engine::Routine to = Auto::ScaleTo(object, {3, 3, 3}, 1);
    EXPECT_EQ(object.LocalScale(), engine::Vector3(1));
    while (from.Step())
        RunFrames(1);
    EXPECT_EQ(object.LocalPosition(), engine::Vector3(5, 0, 0));

    // A curve passes the pull of its control point halfway.
    object.SetLocalPosition({0, 0, 0});
    engine::Routine curve = Auto::CurveTo(object, {1, 2, 0}, {2, 0, 0}, 1);
    for (int i = 0; i < 30; ++i) {
        curve.Step();
        RunFrames(1);
    }
    EXPECT_NEAR(object.LocalPosition().y, 1, 1e-3f);
}

TEST_F(AutoTest, EmptyDurationsEndOnTheirFirstStepAndAStoppedClockHoldsEverything) {
    RunFrames(1);
    engine::Transform& object = Object();
    object.SetLocalPosition({1, 1, 1});
    EXPECT_FALSE(Auto::Wait(0).Step());
    EXPECT_FALSE(Auto::Shake(object, 0.5f, 0).Step());
    EXPECT_EQ(object.LocalPosition(), engine::Vector3(1));
    EXPECT_FALSE(Auto::MoveTo(object, {2, 2, 2}, 0).Step());
    EXPECT_EQ(object.LocalPosition(), engine::Vector3(2));

    engine::Time::SetScale(0);
    RunFrames(2);
    engine::Routine move = Auto::MoveTo(object, {4, 2, 2}, 1);
    engine::Routine wait = Auto::Wait(0.1f);
    const float loop = Auto::Loop(2);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(move.Step());
        EXPECT_TRUE(wait.Step());
        RunFrames(1);
    }
    EXPECT_EQ(object.LocalPosition(), engine::Vector3(2));
    EXPECT_EQ(Auto::Loop(2), loop);
    engine::Time::SetScale(1);
}

TEST_F(AutoTest, AShakeStaysWithinItsAmountAndPutsTheObjectBack) {
    RunFrames(1);
    engine::Transform& object = Object();
    engine::Routine shake = Auto::Shake(object, engine::Vector3(0.1f, 0, 0.2f), 0.2f);
    while (shake.Step()) {
        const engine::Vector3 p = object.LocalPosition();
        EXPECT_LE(std::abs(p.x), 0.1f);
        EXPECT_EQ(p.y, 0);
        EXPECT_LE(std::abs(p.z), 0.2f);
        RunFrames(1);
    }
    EXPECT_EQ(object.LocalPosition(), engine::Vector3(0));
    bool ready = false;
    engine::Routine until = Auto::WaitUntil([&] { return ready; });
    EXPECT_TRUE(until.Step());
    ready = true;
    EXPECT_FALSE(until.Step());
}

TEST(AutoPeriodicTest, LoopsAndWavesFollowTheirPhase) {
    EXPECT_FLOAT_EQ(Auto::Loop(2, 0.25f, 0), 0.25f);
    EXPECT_FLOAT_EQ(Auto::Loop(2, 0, 3), 0.5f);
    EXPECT_FLOAT_EQ(Auto::Blend({1, 0, 0, 0}, {1, 0, 0, 0}, 3).w, 1);
    const engine::Quaternion half = Auto::Blend({1, 0, 0, 0}, engine::FromEuler({0, 90, 0}), 0.5f);
    EXPECT_NEAR(engine::ToEuler(half).y, 45, 1e-3f);
    EXPECT_NEAR(glm::length(half), 1, 1e-6f);
}

TEST_F(AutoTest, WavesSwingWithTheGameTime) {
    // The offsets shift the cycle so that each wave is read as at the time named.
    const float start = engine::Time::Now();
    EXPECT_NEAR(Auto::Wave(2, -start / 2), 0.5f, 1e-4f) << "at T = 0";
    EXPECT_NEAR(Auto::Wave(2, (0.5f - start) / 2), 1, 1e-4f) << "at T = 0.5";
    EXPECT_NEAR(Auto::Wave(2, 0, 10, (0.5f - start) / 2), 10, 1e-3f);
    const engine::Vector3 swung = Auto::Wave(2, engine::Vector3(0), engine::Vector3(4), (1.5f - start) / 2);
    EXPECT_NEAR(swung.x, 0, 1e-3f);
}

} // namespace
} // namespace holdvane
