#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <cstdint>

namespace holdvane {

class CarVoxelCollision;
class Volume;

/// Destruction that another peer asks for. Its values come off the network, so anything that is not finite is
/// dropped with a warning, and each shape walks only the voxels inside the volume's grid; the same call thus
/// destroys the same voxels on every peer. Nothing is broadcast again.
class NetworkDamage {
public:
    /// The largest ball, in voxels, that any weapon, hazard or bomb of the game makes; a peer's larger one is a forgery
    /// that would wipe out a car or the arena at once.
    static constexpr int MaxSphereSize = 64;

    static bool Finite(const engine::Vector3& value);
    static bool Finite(const engine::Quaternion& value);
    /// Whether a ball of that size could come from the game; logs the refusal otherwise.
    static bool PlausibleSize(int size);

    /// A ball at `center` (voxel coordinates) of `size`, without a damage dealer; false when dropped.
    static bool CollapseSphere(Volume& volume, const engine::Vector3& center, int size, bool collapseBelowCenter,
                               int dealer = -1, const engine::Vector3& forceDir = engine::Vector3(0));
    /// A turned box of half sizes `size` (voxel units); false when dropped.
    static bool CollapseRotatedBox(Volume& volume, const engine::Vector3& center, const engine::Vector3& size,
                                   const engine::Quaternion& rotation, int dealer);

    // The sending side, called where a destruction happens after it has been done there.

    /// Tells the other peers of a ball destroyed on the main map or on a pooled prop; other volumes are not shared.
    static void Send(Volume& volume, const engine::Vector3& center, int size, bool collapseBelowCenter);
    /// Tells the other peers of a fixed-damage flood on the main map or on a pooled prop, through the older messages,
    /// which no other peer receives.
    static void SendFixedDamage(Volume& volume, int dealer, const engine::Vector3& center, int damage);
    /// Damage to a car's body, through its networked car so that every peer knocks off the same voxels; a car that
    /// is not networked takes it here alone.
    static void DamageCar(CarVoxelCollision& car, int dealer, const engine::Vector3& position, int size,
                          const engine::Vector3& forceDir);
};

} // namespace holdvane
