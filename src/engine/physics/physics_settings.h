#pragma once

#include "engine/core/ordered_map.h"
#include "engine/math/vector.h"
#include "engine/resources/asset.h"
#include "engine/scene/layers.h"

#include <memory>
#include <string>

namespace engine {

class PhysicsMaterial;

/// The project's physics set-up, authored as "Settings/Physics" and applied when the physics starts:
///
///     {"$type": "PhysicsSettings", "gravity": [0, -9.81, 0],
///      "layerCollisions": {"Vehicle": {"except": ["WheelIgnore"]}, "UI": []}}
///
/// A layer named in `layerCollisions` collides only with the layers of its mask, both ways; others collide with all.
class PhysicsSettings : public Asset {
public:
    Vector3 gravity{0, -9.81f, 0}; ///< m/s²
    OrderedMap<std::string, LayerMask> layerCollisions;
    /// Null keeps the built-in default material.
    std::shared_ptr<PhysicsMaterial> defaultMaterial;
    bool queriesHitTriggers = true;

    static void Describe(TypeBuilder<PhysicsSettings>& type);
};

} // namespace engine
