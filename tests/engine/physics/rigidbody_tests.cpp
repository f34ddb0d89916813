#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {
namespace {

class RigidbodyTest : public EngineTest {
protected:
    SceneObject& Box(std::string name, const Vector3& position, const Vector3& size = Vector3(1)) {
        SceneObject& object = SceneObject::Create(std::move(name));
        object.GetTransform().SetPosition(position);
        object.AddComponent<BoxCollider>([&](BoxCollider& box) { box.SetSize(size); });
        return object;
    }
};

TEST_F(RigidbodyTest, FallsAndComesToRestOnTheFloor) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& crate = Box("Crate", {0, 3, 0});
    Rigidbody& body = crate.AddComponent<Rigidbody>();
    RunSeconds(3);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_LT(Length(body.Velocity()), 0.05f);
}

} // namespace
} // namespace engine
