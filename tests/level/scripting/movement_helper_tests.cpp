/*
 * Checks three small pieces of level maths on their own: rounding to a step, turning and measuring
 * a prop through its movement helper, and the choice of an easing function. The ease tests follow
 * one object through several type changes, because the curve it holds depends on the type it had
 * before. Game types are registered before each test, ahead of the helper component being added.
 */
#include "engine/physics/collider.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "level/movement_helper.h"
#include "level/scripting/custom_ease.h"
#include "menus/widgets/auto.h"
#include "support/engine_test.h"

namespace holdvane {
namespace {

class MovementHelperTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
    }
};

TEST_F(MovementHelperTest, RoundingGoesToTheEvenStepAndAZeroStepGivesZero) {
    EXPECT_EQ(MovementHelper::Round(0.25f, 0.5f), 0);
    // 0.75 / 0.5 is 1.5, a tie that goes to the even 2 and gives 1. Above, 0.25 / 0.5 is 0.5,
    // which goes to the even 0.
    EXPECT_EQ(MovementHelper::Round(0.75f, 0.5f), 1);
    EXPECT_EQ(MovementHelper::Round(1.3f, 0), 0);
    EXPECT_FLOAT_EQ(MovementHelper::Round(2.6f, 0.5f), 2.5f);
}

TEST_F(MovementHelperTest, TurningAboutTheVerticalKeepsTheOtherAnglesAndASphereSizesByTheWiderScale) {
    auto& object = engine::SceneObject::Create("Prop");
    object.GetTransform().SetLocalEulerAngles({10, 0, 5});
    auto& helper = object.AddComponent<SphereColliderMovementHelper>();
    helper.SetRotationY(90);
    const engine::Vector3 angles = object.GetTransform().LocalEulerAngles();
    EXPECT_NEAR(angles.x, 10, 1e-3f);
    EXPECT_NEAR(angles.y, 90, 1e-3f);
    EXPECT_NEAR(angles.z, 5, 1e-3f);

    EXPECT_EQ(helper.SphereColliderSize(), 0) << "no sphere yet";
    object.AddComponent<engine::SphereCollider>().SetRadius(2);
    object.GetTransform().SetLocalScale({1, 3, 2});
    // The radius of 2 is multiplied by the largest scale, 3, and not by the x scale of 1.
    EXPECT_FLOAT_EQ(helper.SphereColliderSize(), 6);
}

TEST_F(MovementHelperTest, AnEaseSwitchedAwayFromItsCurveAndBackStartsAFreshCurve) {
    CustomEase ease;
    ease.SetType(CustomEaseType::Curve);
    ASSERT_TRUE(ease.curveData);
    // Cutting the curve to one frame marks it: a count of 1 later means the same curve, a count of
    // 2 a new one.
    ease.curveData->frames.resize(1);
    ease.SetType(CustomEaseType::Curve);
    EXPECT_EQ(ease.curveData->frames.size(), 1u) << "the same kind keeps a drawn curve";
    ease.SetType(CustomEaseType::QuadIn);
    EXPECT_FALSE(ease.curveData);
    ease.SetType(CustomEaseType::Curve);
    EXPECT_EQ(ease.curveData->frames.size(), 2u);
    // The fresh curve of two frames gives back half way at half time.
    EXPECT_NEAR(ease.GetEaser()(0.5f), 0.5f, 1e-3f);

    CustomEase back;
    back.SetType(CustomEaseType::BackIn);
    EXPECT_EQ(back.GetEaser()(0.3f), AutoEase::BackIn(0.3f));
    EXPECT_LT(back.GetEaser()(0.3f), 0) << "it pulls back before it goes";

    engine::LogRecorder log;
    EXPECT_EQ(ease.GetLegacyType(), 0);
    EXPECT_TRUE(log.Contains("ERROR: Legacy Ease Type called with Curve selected, returning Linear instead."));
    log.Take(engine::LogLevel::Error);
}

} // namespace
} // namespace holdvane
