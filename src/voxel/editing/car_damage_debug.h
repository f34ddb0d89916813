#pragma once

#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace holdvane {

/// Sweeps damage of `size` over every voxel of its car's body, healing the car after each hit: a test of the car's
/// damage and healing paths. Nothing in a match uses it.
class CarDamageDebug : public engine::Component {
public:
    engine::Vector3 position{23, 6, 29}; ///< kept for the inspector; the sweep covers the whole body
    int size = 0;                        ///< voxels of damage per hit; 0 disables the sweep

    static void Describe(engine::TypeBuilder<CarDamageDebug>& type);

protected:
    void OnEnable() override;

private:
    engine::Routine Sweep();
};

} // namespace holdvane
