#pragma once

#include "engine/core/job_pool.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "support/engine_test.h"

namespace engine {

/// Scenes of boxes and voxel-like floors for the physics tests.
class PhysicsTest : public EngineTest {
protected:
    /// The engine's own figures on the earth's gravity, whatever the game's settings say.
    void SetUp() override {
        WriteContent("Settings/Physics.asset", R"({"$type": "PhysicsSettings", "gravity": [0, -9.81, 0]})");
        EngineTest::SetUp();
    }

    static SceneObject& Box(std::string name, const Vector3& position, const Vector3& size = Vector3(1)) {
        SceneObject& object = SceneObject::Create(std::move(name));
        object.GetTransform().SetPosition(position);
        object.AddComponent<BoxCollider>([&](BoxCollider& box) { box.SetSize(size); });
        return object;
    }

    static Rigidbody& Body(SceneObject& object, float mass = 1) {
        return object.AddComponent<Rigidbody>([&](Rigidbody& body) { body.SetMass(mass); });
    }

    /// The top faces of a square of 1 m voxels at height 0, as a mesher writes them: four corners of its own per
    /// face, so neighbours share positions but no indices.
    static std::shared_ptr<const CollisionMesh> ChunkFloor(int cells) {
        std::vector<Vector3> vertices;
        std::vector<std::uint32_t> indices;
        for (int x = 0; x < cells; ++x)
            for (int z = 0; z < cells; ++z) {
                const auto first = static_cast<std::uint32_t>(vertices.size());
                const float fx = static_cast<float>(x), fz = static_cast<float>(z);
                vertices.insert(vertices.end(), {{fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}, {fx + 1, 0, fz}});
                indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            }
        CollisionMeshBuild built = CollisionMesh::Triangles(vertices, indices);
        EXPECT_TRUE(built) << built.error;
        return built.mesh;
    }

    static MeshCollider& Chunk(const std::shared_ptr<const CollisionMesh>& mesh, const Vector3& position) {
        SceneObject& object = SceneObject::Create("Chunk");
        object.GetTransform().SetPosition(position);
        return object.AddComponent<MeshCollider>([&](MeshCollider& collider) { collider.SetMesh(mesh); });
    }

    static std::shared_ptr<PhysicsMaterial> Ice() {
        auto ice = std::make_shared<PhysicsMaterial>();
        ice->dynamicFriction = ice->staticFriction = 0;
        ice->frictionCombine = MaterialCombine::Minimum;
        return ice;
    }

    static Physics& World() { return Physics::Instance(); }
};

/// Calls a function in every physics step, before the bodies move.
class StepProbe : public Component {
public:
    std::function<void()> onStep;

private:
    void OnStep() override {
        if (onStep)
            onStep();
    }
};

} // namespace engine
