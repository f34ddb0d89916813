/*
 * Checks that transform values compare and hash by position, rotation and scale, so that they can
 * serve as keys in a hashed set.
 */
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "level/serializable_transform_element.h"
#include "support/engine_test.h"

#include <unordered_set>

namespace holdvane {
namespace {

using TransformValueTest = engine::EngineTest;

TEST_F(TransformValueTest, PosesAreEqualOnlyWhenEveryElementIs) {
    engine::Transform& transform = engine::SceneObject::Create("Pose").GetTransform();
    transform.SetPosition({1, 2, 3});
    transform.SetLocalEulerAngles({0, 90, 0});
    transform.SetLocalScale({2, 2, 2});
    const TransformValue read = TransformValue::From(transform);
    EXPECT_EQ(read, TransformValue::From(transform));
    // The position is the world one, while rotation and scale are local.
    EXPECT_EQ(read, TransformValue::From(transform.Position(), transform.LocalRotation(), transform.LocalScale()));
    EXPECT_EQ(read.Hash(), TransformValue::From(transform).Hash());

    // The unary plus turns each lambda into a function pointer, giving the list a single element
    // type.
    for (auto change : {+[](TransformValue& v) { v.position.z += 0.001f; },
                        +[](TransformValue& v) { v.rotation.y += 1; }, +[](TransformValue& v) { v.scale.x = 1; }}) {
        // A fresh copy each time keeps the changes from adding up.
        TransformValue moved = read;
        change(moved);
        EXPECT_NE(moved, read);
    }

    std::unordered_set<TransformValue> seen{read, read, TransformValue{}};
    // The repeated value collapses into one entry beside the default one.
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
} // namespace holdvane
