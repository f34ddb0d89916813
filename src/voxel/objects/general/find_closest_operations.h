#pragma once

#include "engine/math/vector.h"
#include "voxel/scheduling/operation.h"

#include <array>
#include <deque>
#include <memory>

namespace holdvane {

class ChunkData;

/// The nearest solid voxel to a start point, on the voxel worker: the search of `General::FindClosestEnabledBrick`
/// as a queued operation. Voxel coordinates.
class FindClosestOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "FindClosestOperation"; }

    /// A world position is mapped into the volume, which must be set first.
    void SetStartPoint(const engine::Vector3& position, bool isWorldPosition);

    int limit = 100;
    engine::Vector3 startPoint{0};
    engine::Vector3 closestPoint{0};
    /// The volume's transform, for world positions: read on the main thread.
    engine::Vector3 volumePosition{0};
};

/// A breadth-first search through the six neighbours for the first solid cell, bounded by `limit` expanded cells.
/// The start cell itself is not tested.
class FindClosestPointInRangeOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "FindClosestPointInRangeOperation"; }

    /// The neighbour steps, in search order: -z, +z, +x, -x, -y, +y.
    static constexpr std::array<std::array<int, 3>, 6> offsets{
        {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}}};

    int limit = 100;
    std::array<int, 3> startPoint{};
    std::array<int, 3> closestPoint{};
    bool closestFound = false;
};

/// The solid voxel nearest to `targetPosition` in a `margin`-deep slab of the chunks on one outer side of the volume.
class FindClosestPointOnBoundsOperation : public VolumeOperation {
public:
    void Perform() override;
    const char* TypeName() const override { return "FindClosestPointOnBoundsOperation"; }

    /// The side whose direction from the content centre is largest (x, then y, then z on ties).
    void ChooseSideBasedTargetPosition();

    /// 0 top (+y), 1 bottom, 2 -z, 3 +z, 4 +x, 5 -x; below 0 no search.
    int side = -1;
    int margin = 1;
    /// Steps the result outward while the next voxel in the chunk is solid.
    bool guaranteeEdge = true;
    engine::Vector3 targetPosition{0};
    std::shared_ptr<ChunkData> closestChunk;
    engine::Vector3 closestPoint{0}; ///< local to `closestChunk`
    bool searchFailed = false;
};

} // namespace holdvane
