#include "engine/scene/scene.h"
#include "support/engine_test.h"

namespace engine {
namespace {

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, Placeholder) {
    SceneObject& object = SceneObject::Create("A");
    EXPECT_EQ(object.Name(), "A");
}

} // namespace
} // namespace engine
