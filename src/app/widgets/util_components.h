#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

#include <cstdint>

namespace engine {
class SceneObject;
}

namespace holdvane {

/// Puts its object at the world's origin, unrotated and at scale 1, when it starts, under the same parent.
class ResetTransformAtStart : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ResetTransformAtStart>& type);

private:
    void OnStart() override;
};

/// Rebuilds the voxel volumes of its object and its descendants when made and when started, as its switches say,
/// after `framesDelay` frames.
class UtilRebuilder : public engine::Component {
public:
    bool rebuildOnAwake = false;
    bool rebuildOnStart = true;
    std::int32_t framesDelay = 0;

    static void RebuildMeshesInChildren(engine::SceneObject& object);

    static void Describe(engine::TypeBuilder<UtilRebuilder>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void Rebuild();
    engine::Routine RebuildAfterDelay();
};

/// Turns a transform a little at each call, to make the views redraw: its own once it has started, else that of the
/// one found in the scene.
class EditorRefresher : public engine::Component {
public:
    /// The kept one; without one it complains and looks in the scene.
    static engine::Ref<EditorRefresher> Instance();
    /// One degree about each local axis.
    static void UpdateTransform();

    static void Describe(engine::TypeBuilder<EditorRefresher>& type);

private:
    void OnStart() override;

    static inline engine::Ref<EditorRefresher> instance;
    static inline engine::Ref<engine::Transform> cachedTransform;
};

enum class ColliderTypes : std::int32_t { box = 0, mesh = 1, capsuleTree = 2 };

/// Settings of a child with a collider, for the tools that make one; it does nothing itself.
class CreateChildWithCollider : public engine::Component {
public:
    engine::Ref<engine::SceneObject> child;
    ColliderTypes colliderType = ColliderTypes::box;
    bool changeY = false;
    engine::Vector3 colliderSize{0, 0, 0};

    static void Describe(engine::TypeBuilder<CreateChildWithCollider>& type);
};

} // namespace holdvane
