#pragma once

namespace engine {

class SceneObject;

/// Joins the meshes below a root that never move into a few large ones, one per material, so that a level's
/// scenery costs a few draws. The renderers stay, marked as batched, and still answer for their bounds and visibility;
/// moving a batched object afterwards does not move what is drawn.
class StaticBatching {
public:
    /// Returns the number of renderers joined. Renderers with several materials, or whose meshes would exceed 65,535
    /// vertices together, start a new batch.
    static int Combine(SceneObject& root);
};

} // namespace engine
