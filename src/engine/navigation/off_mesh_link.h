#pragma once

#include "engine/scene/component.h"

namespace engine {

/// A way between two points of the mesh that is no ground: a jump across a gap, a ramp. Paths take it like any other
/// step, at the cost of its area per metre, or `costOverride` per metre when that is positive. The mesh takes a change
/// of its fields, or of its ends' positions, at the next frame. Its ends lie at most one tile apart (`tileSize`
/// voxels).
class OffMeshLink : public Component {
public:
    Ref<Transform> startTransform;
    Ref<Transform> endTransform;
    bool biDirectional = true;
    float costOverride = -1;
    int area = 2; ///< Jump
    /// Whether paths may take it.
    bool activated = true;
    float width = 1; ///< How far from its ends it reaches the mesh, m

    static void Describe(TypeBuilder<OffMeshLink>& type);

private:
    friend class NavigationSystem;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
