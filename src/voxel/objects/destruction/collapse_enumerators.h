#pragma once

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <array>
#include <memory>

namespace holdvane {

class VolumeData;

/// A walk over the voxel positions that a destruction shape covers, produced one at a time so that no list of
/// positions is ever built. Every walk stays inside `grid` (the volume's size in voxels), whatever its centre and
/// size say, so that a wild size from a peer cannot hold a worker for long.
class PositionSequence {
public:
    virtual ~PositionSequence() = default;
    /// The next position, or false at the end.
    virtual bool Next(std::array<int, 3>& position) = 0;
};

/// The position sequences of the destruction shapes. A centre or size that is not finite gives an empty walk.
class CollapseEnumerators {
public:
    using Grid = std::array<int, 3>;

    /// The ball of radius `size` around the centre: x up, y down, z up; only rows above int(cy - 1) unless
    /// `collapseBelowCenter`.
    static std::unique_ptr<PositionSequence> Sphere(const engine::Vector3& center, int size, bool collapseBelowCenter,
                                                    Grid grid);
    /// The `damage` solid voxels nearest to `start` through the six neighbours, searching inside the volume's
    /// content box.
    static std::unique_ptr<PositionSequence> FixedDamageSphere(std::shared_ptr<const VolumeData> volume,
                                                               const engine::Vector3& start, int damage);
    /// The box of half sizes around the centre: x up, y down, z up.
    static std::unique_ptr<PositionSequence> Box(const engine::Vector3& center, int xSize, int ySize, int zSize,
                                                 Grid grid);
    /// Every voxel of a box of full sizes from the origin, the top layer first.
    static std::unique_ptr<PositionSequence> BoxTopToBottom(int xSize, int ySize, int zSize);
    /// A box of half sizes turned by `rotation` about the centre; a voxel may come twice.
    static std::unique_ptr<PositionSequence> RotatedBox(const engine::Vector3& center, const engine::Vector3& size,
                                                        const engine::Quaternion& rotation, Grid grid);

    /// The six neighbour steps, in search order.
    static constexpr std::array<std::array<int, 3>, 6> offsets{
        {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}}};
};

} // namespace holdvane
