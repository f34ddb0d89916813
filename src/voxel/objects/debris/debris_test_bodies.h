#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace holdvane {

/// A bench body for trying out brick physics outside a match: it moves its object by its velocity each frame and
/// turns it by its angular velocity (degrees a frame), losing a share of both to drag every frame.
class EntityRigid : public engine::Component {
public:
    engine::Vector3 velocity{0};        ///< units a second
    engine::Vector3 angularVelocity{0}; ///< degrees a frame
    float drag = 0.05f;                 ///< share of the velocity lost each frame
    float angularDrag = 0.05f;
    float radius = 1;

    static void Describe(engine::TypeBuilder<EntityRigid>& type);

private:
    void OnFrame() override;
};

/// Tests its object's bench body against another each frame as two spheres; on contact it pushes the other away
/// along the line between them and spins it by the cross product of the push and its own heading, logged.
class TestCollision : public engine::Component {
public:
    engine::Ref<EntityRigid> other;

    static void Describe(engine::TypeBuilder<TestCollision>& type);

protected:
    void OnCreate() override;

private:
    void OnFrame() override;

    engine::Ref<EntityRigid> own;
};

/// Marks an object for rebuild experiments; it does nothing by itself.
class RebuildDebug : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RebuildDebug>& type);
};

/// Names each child after its parent and its place among the children ("Row 0", "Row 1", ...) when it starts.
class RenameChildren : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<RenameChildren>& type);

protected:
    void OnStart() override;
};

} // namespace holdvane
