#pragma once

#include "engine/core/routine.h"
#include "multiplayer/pool_object.h"

namespace engine {
class Mesh;
class MeshRenderer;
class Rigidbody;
} // namespace engine

namespace holdvane {

/// A debris brick made as an object: a brick mesh, its renderer and a rigid body, from a brick pool. Its rigid body
/// falls when the gameplay environment gives debris gravity.
class BrickPoolObject : public PoolObject {
public:
    void Init() override;

    engine::MeshRenderer* Renderer() const;
    engine::Rigidbody* Body() const;
    /// Its own copy of the mesh, for bricks whose texture coordinates differ from the shared brick's.
    std::shared_ptr<engine::Mesh>& OwnMesh() { return ownMesh; }

    static void Describe(engine::TypeBuilder<BrickPoolObject>& type);

private:
    std::shared_ptr<engine::Mesh> ownMesh;
};

/// A brick that goes back to its pool once no camera has seen it for 1.4 s, checked every half second.
class BrickPoolOnInvisibleObject : public BrickPoolObject {
public:
    static constexpr float hideDelay = 1.4f;   ///< s unseen
    static constexpr float checkPeriod = 0.5f; ///< s between checks

    static void Describe(engine::TypeBuilder<BrickPoolOnInvisibleObject>& type);

protected:
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    void OnDisable() override;

private:
    engine::Routine Hide();

    engine::Routine myCoroutine;
    float hideStart = 0; ///< game time when it went out of sight
};

/// A brick that goes back to its pool 2 to 5 s after it is thrown, seen or not.
class BrickPoolTimedObject : public BrickPoolObject {
public:
    static void Describe(engine::TypeBuilder<BrickPoolTimedObject>& type);

protected:
    void OnEnable() override;

private:
    engine::Routine RecycleLater(float delay);
};

} // namespace holdvane
