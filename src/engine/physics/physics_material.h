#pragma once

#include "engine/resources/asset.h"

namespace engine {

/// How two touching materials settle on one value. When they differ, the later in this list wins.
enum class MaterialCombine { Average, Minimum, Multiply, Maximum };

/// The surface of a collider: friction and bounce. Shared by every collider that names it; a collider without one
/// uses `Physics::DefaultMaterial()`. Changes reach contacts that begin after them.
class PhysicsMaterial : public Asset {
public:
    float dynamicFriction = 0.6f; ///< Coulomb coefficient while sliding
    float staticFriction = 0.6f;  ///< Coulomb coefficient at rest; the solver uses the larger of the two
    float bounciness = 0;         ///< 0 (none) to 1 (keeps its speed)
    MaterialCombine frictionCombine = MaterialCombine::Average;
    MaterialCombine bounceCombine = MaterialCombine::Average;

    static float Combine(MaterialCombine a, MaterialCombine b, float valueA, float valueB);

    static void Describe(TypeBuilder<PhysicsMaterial>& type);
};

} // namespace engine
