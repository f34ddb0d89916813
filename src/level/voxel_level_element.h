#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class VoxelLevelElementContainer;

/// Only marks a voxel prop as one of the scenery's rather than the level's.
class SceneryElementTag : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SceneryElementTag>& type);
};

/// Marks the scene object of a voxel prop that a level's element container placed or stores.
class VoxelLevelElement : public engine::Component {
public:
    /// Carries a `SceneryElementTag`.
    bool SceneryTier() const;
    /// Adds the tag when it is missing, or takes it away (at the end of the frame) when it is there.
    void SetSceneryTier(bool scenery);

    /// The level-tier container of the loaded level; null when there is none.
    static inline engine::Ref<VoxelLevelElementContainer> container;

    static void Describe(engine::TypeBuilder<VoxelLevelElement>& type);
};

} // namespace holdvane
