#pragma once

#include "engine/core/routine.h"
#include "engine/scene/component.h"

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

} // namespace holdvane
