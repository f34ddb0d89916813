/*
 * Checks how TransformationsController merges the reports of several sources into one transform,
 * and how RenderInfo reaches an object's alpha. A source registers for an id and reports offsets,
 * rotations or scales under it; the controller keeps them per id and combines them with the
 * resting values it has cached. The tests let a frame run before reading the result. The resting
 * values are taken at initialization, refreshed by FullRecache, or replaced when something else
 * moves the object far enough.
 */
#include "engine/canvas/canvas.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/effects/render_info.h"
#include "framework/effects/transformations_controller.h"
#include "framework/framework_types.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace Velmoran::Effects::Internal {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Compares with a small tolerance on each axis, since sums of floats seldom match exactly. With
// the description left empty, gMock builds the failure text from the matcher's name.
MATCHER_P3(IsVector, x, y, z, "") {
    return std::abs(arg.x - x) < 1e-4f && std::abs(arg.y - y) < 1e-4f && std::abs(arg.z - z) < 1e-4f;
}

class TransformationsControllerTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        EngineTest::SetUp();
        object = &engine::SceneObject::Create("Animated");
        // Set before Initialize so that the controller takes it as the resting position. Three
        // different values make a mix-up of axes show.
        object->GetTransform().SetLocalPosition({1, 2, 3});
        controller = &object->AddComponent<TransformationsController>();
        controller->Initialize();
    }

    engine::SceneObject* object = nullptr;
    TransformationsController* controller = nullptr;
};

// Passing 0 asks for a new id, and ids rise by one. Offsets are added to the rest: (1, 2, 3) with
// (10, 0, 0) and (0, 5, 0) gives (11, 7, 3).
TEST_F(TransformationsControllerTest, PositionOffsetsAddUpOnTheRestingPosition) {
    int first = controller->Register(0);
    int second = controller->Register(0);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 3);
    controller->UpdatePosition(first, {10, 0, 0});
    controller->UpdatePosition(second, {0, 5, 0});
    RunFrames(1);
    EXPECT_THAT(object->GetTransform().LocalPosition(), IsVector(11, 7, 3));

    // A second report replaces the first; removing one leaves the other.
    controller->UpdatePosition(first, {-1, 0, 0});
    RunFrames(1);
    EXPECT_THAT(object->GetTransform().LocalPosition(), IsVector(0, 7, 3));
    // Unregistering drops the offset of 5 stored under this id, so y falls from 7 back to its
    // resting 2.
    controller->Unregister(second);
    controller->UpdatePosition(first, {-1, 0, 0});
    RunFrames(1);
    EXPECT_THAT(object->GetTransform().LocalPosition(), IsVector(0, 2, 3));
}

// Registering an id again is logged as an error but returns the same id. It uses up no number
// either, so the next new id is just one higher.
TEST_F(TransformationsControllerTest, RegisteringTwiceKeepsTheIdAndLogs) {
    int id = controller->Register(0);
    controller->UpdatePosition(id, {1, 0, 0});
    EXPECT_EQ(controller->Register(id), id);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("already registered")));
    EXPECT_EQ(controller->Register(0), id + 1);
}

TEST_F(TransformationsControllerTest, RelativeScaleMultipliesTheAbsoluteOrRestingScale) {
    object->GetTransform().SetLocalScale({2, 2, 2});
    // The scale was changed after Initialize, so the cached rest has to be read again. The
    // relative factor then gives 2 * 2 = 4.
    controller->FullRecache();
    int relative = controller->Register(0);
    int absolute = controller->Register(0);
    controller->UpdateRelativeScale(relative, {2, 2, 2});
    RunFrames(1);
    EXPECT_THAT(object->GetTransform().LocalScale(), IsVector(4, 4, 4));
    // An absolute scale takes the place of the resting one and does not multiply it: the result is
    // 3 * 2 = 6, not 12.
    controller->SetAbsoluteScale(absolute, {3, 3, 3});
    RunFrames(1);
    EXPECT_THAT(object->GetTransform().LocalScale(), IsVector(6, 6, 6));
}

// Quaternion products depend on their order, so yaw * pitch differs from pitch * yaw. Had the
// repeated report moved the first id to the end, the second product would come out.
TEST_F(TransformationsControllerTest, RotationsComposeInOrderOfFirstReport) {
    int first = controller->Register(0);
    int second = controller->Register(0);
    engine::Quaternion yaw = engine::FromEuler({0, 90, 0});
    engine::Quaternion pitch = engine::FromEuler({90, 0, 0});
    controller->UpdateRotation(first, yaw);
    controller->UpdateRotation(second, pitch);
    controller->UpdateRotation(first, yaw); // a repeat keeps its place in the order
    RunFrames(1);
    engine::Quaternion expected = yaw * pitch;
    engine::Quaternion actual = object->GetTransform().LocalRotation();
    EXPECT_NEAR(std::abs(expected.w * actual.w + expected.x * actual.x + expected.y * actual.y + expected.z * actual.z),
                1.0f, 1e-4f);
}

// The cases share one object and build on each other. A move of 0.04 on each axis is dropped,
// leaving (11, 2, 3). A move of 0.06 on one axis is enough to make (11, 2.06, 3) the new rest;
// since that already contains the old offset, adding 10 again gives x = 21.
TEST_F(TransformationsControllerTest, AMoveFromOutsideBecomesTheRestingPositionOnlyWhenLargeEnough) {
    int id = controller->Register(0);
    controller->UpdatePosition(id, {10, 0, 0});
    RunFrames(1);

    struct Case {
        engine::Vector3 moveBy;
        engine::Vector3 expected;
    };
    // The small move is overwritten by the offset; the large one shifts the rest, and the offset applies on top
    // once it reports again.
    for (const Case& test : {Case{{0.04f, 0.04f, 0.04f}, {11, 2, 3}}, Case{{0, 0.06f, 0}, {21, 2.06f, 3}}}) {
        engine::Vector3 moved = object->GetTransform().LocalPosition() + test.moveBy;
        object->GetTransform().SetLocalPosition(moved);
        controller->UpdatePosition(id, {10, 0, 0});
        RunFrames(1);
        EXPECT_THAT(object->GetTransform().LocalPosition(),
                    IsVector(test.expected.x, test.expected.y, test.expected.z));
    }
}

// The distance on an axis must be smaller than the tolerance, so exactly 0.05 is no longer near,
// and a single axis is enough to fail.
TEST_F(TransformationsControllerTest, IsNearIsStrictOnEveryAxis) {
    EXPECT_TRUE(TransformationsController::IsNear({0, 0, 0}, {0.04f, -0.04f, 0.04f}, 0.05f));
    EXPECT_FALSE(TransformationsController::IsNear({0, 0, 0}, {0, 0, 0.05f}, 0.05f));
}

// With nothing to draw on the object, Resolve returns null, while constructing a
// RendererRenderInfo directly throws. Callers of Resolve therefore have to test the pointer.
TEST_F(TransformationsControllerTest, RenderInfoPrefersTheCanvasGroupWhichOnlyLogsColour) {
    EXPECT_EQ(RenderInfo::Resolve(*object), nullptr);
    EXPECT_THROW(RendererRenderInfo{*object}, std::invalid_argument);

    object->AddComponent<engine::CanvasGroup>();
    std::unique_ptr<RenderInfo> info = RenderInfo::Resolve(*object);
    ASSERT_NE(info, nullptr);
    info->SetAlpha(0.25f);
    EXPECT_FLOAT_EQ(object->GetComponent<engine::CanvasGroup>()->Alpha(), 0.25f);
    // A canvas group has no colour, so this call just logs an error. The alpha of 0.5 inside the
    // colour is ignored too: the group keeps its 0.25 and the colour reads as white.
    info->SetColor(engine::Color{1, 0, 0, 0.5f});
    EXPECT_EQ(info->GetColor(), engine::Color::white);
    EXPECT_FLOAT_EQ(info->GetAlpha(), 0.25f);
    EXPECT_FALSE(info->SupportsPropertyBlock());
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("for Canvas Group")));
}

} // namespace
} // namespace Velmoran::Effects::Internal
