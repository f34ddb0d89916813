/*
 * Keeps a box around a chunk's non-empty voxels without scanning the whole chunk on each change. A
 * change goes through `SetValue` to the max and min side of each axis: a solid voxel can push a
 * side outward or raise its count, and an emptied one lowers the count of a side it lay on. A side
 * whose count runs out walks inward plane by plane, reading the chunk's bytes until a plane holds
 * something. Those reads take no lock, so the caller must hold the chunk's.
 */
#include "voxel/storage/chunk_bounds.h"

#include "voxel/scheduling/volume_cache.h"
#include "voxel/storage/chunk_data.h"

namespace holdvane {

// The `chunk` pointer is not taken over, so later rescans read the voxels of this box's own chunk.
void ChunkBounds::ApplyChunkCache(const ChunkCache& cache) {
    maxWidth = cache.maxWidth;
    maxHeight = cache.maxHeight;
    maxDepth = cache.maxDepth;
    minWidth = cache.minWidth;
    minHeight = cache.minHeight;
    minDepth = cache.minDepth;
    totalMaxHeight = cache.totalMaxHeight;
    totalMaxWidth = cache.totalMaxWidth;
    totalMaxDepth = cache.totalMaxDepth;
    totalMinWidth = cache.totalMinWidth;
    totalMinHeight = cache.totalMinHeight;
    totalMinDepth = cache.totalMinDepth;
    FixIsEmpty();
}

// Without a chunk there are no edges to turn the index into coordinates, so nothing happens.
void ChunkBounds::SetValue(int index, bool value) {
    if (!chunk)
        return;
    const auto [x, y, z] = chunk->Deflatten3DIndex(index);
    SetValue(x, y, z, value ? 1 : 0);
}

void ChunkBounds::SetValue(int x, int y, int z, int value) {
    const bool solid = value != 0;
    // An empty box has no sides to compare with, so the voxel becomes the whole box: (3, 5, 7)
    // gives x 3 to 4, y 5 to 6, z 7 to 8, with every side count 1. This also overwrites the counts
    // that `ZeroOutValues` leaves behind.
    if (minHeight == maxHeight) {
        minWidth = x, maxWidth = x + 1;
        minHeight = y, maxHeight = y + 1;
        minDepth = z, maxDepth = z + 1;
        totalMaxHeight = totalMaxWidth = totalMaxDepth = 1;
        totalMinWidth = totalMinHeight = totalMinDepth = 1;
        isEmpty = false;
        return;
    }
    // Y goes first because equal heights are the sign of an empty box: when the last voxel goes,
    // the check below ends the work before X and Z are rescanned.
    UpdateMax(Axis::Y, y, solid);
    if (minHeight == maxHeight) {
        ZeroOutValues();
        return;
    }
    UpdateMin(Axis::Y, y, solid);
    UpdateMax(Axis::X, x, solid);
    UpdateMin(Axis::X, x, solid);
    UpdateMin(Axis::Z, z, solid);
    UpdateMax(Axis::Z, z, solid);
    FixIsEmpty();
}

void ChunkBounds::ZeroOutValues() {
    maxWidth = maxHeight = maxDepth = 0;
    minWidth = minHeight = minDepth = 0;
    isEmpty = true;
}

// Extents are half sizes: x from 2 to 6 at size 0.5 gives centre 2 and extent 1, which is 1 to 3
// in mesh units.
engine::Bounds ChunkBounds::GetBounds(float s) const {
    engine::Bounds box;
    box.center = engine::Vector3(minWidth + maxWidth, minHeight + maxHeight, minDepth + maxDepth) * (s * 0.5f);
    box.extents = engine::Vector3(maxWidth - minWidth, maxHeight - minHeight, maxDepth - minDepth) * (s * 0.5f);
    return box;
}

engine::Bounds ChunkBounds::GetBoundsAbsolute() const {
    const engine::Vector3 min(minWidth, minHeight, minDepth);
    const engine::Vector3 max(maxWidth, maxHeight, maxDepth);
    engine::Bounds box;
    box.extents = (max - min) * 0.5f;
    box.center = max - box.extents;
    return box;
}

int& ChunkBounds::Min(Axis axis) {
    return axis == Axis::X ? minWidth : axis == Axis::Y ? minHeight : minDepth;
}
int& ChunkBounds::Max(Axis axis) {
    return axis == Axis::X ? maxWidth : axis == Axis::Y ? maxHeight : maxDepth;
}
int& ChunkBounds::MinCount(Axis axis) {
    return axis == Axis::X ? totalMinWidth : axis == Axis::Y ? totalMinHeight : totalMinDepth;
}
int& ChunkBounds::MaxCount(Axis axis) {
    return axis == Axis::X ? totalMaxWidth : axis == Axis::Y ? totalMaxHeight : totalMaxDepth;
}

// Only the part of the plane inside the box's other two extents is read. These may still be too
// wide in the middle of an update, which costs time but misses no voxel.
int ChunkBounds::CountPlane(Axis axis, int plane) const {
    const std::uint8_t* bricks = chunk ? chunk->BricksUnlocked() : nullptr;
    if (!bricks)
        return 0;
    const auto index = [&](int x, int y, int z) {
        return chunk->yzSize * (x & chunk->sharedSizeX) + chunk->zSize * (y & chunk->sharedSizeY) +
               (z & chunk->sharedSizeZ);
    };
    int count = 0;
    switch (axis) {
    case Axis::X:
        for (int y = minHeight; y < maxHeight; ++y)
            for (int z = minDepth; z < maxDepth; ++z)
                count += bricks[index(plane, y, z)] != 0;
        break;
    case Axis::Y:
        for (int x = minWidth; x < maxWidth; ++x)
            for (int z = minDepth; z < maxDepth; ++z)
                count += bricks[index(x, plane, z)] != 0;
        break;
    case Axis::Z:
        for (int x = minWidth; x < maxWidth; ++x)
            for (int y = minHeight; y < maxHeight; ++y)
                count += bricks[index(x, y, plane)] != 0;
        break;
    }
    return count;
}

void ChunkBounds::UpdateMax(Axis axis, int coordinate, bool solid) {
    int& max = Max(axis);
    int& count = MaxCount(axis);
    const int top = coordinate + 1;
    if (solid) {
        if (top > max) {
            max = top;
            count = 1;
        } else if (top == max) {
            ++count;
        }
        return;
    }
    if (top != max)
        return;
    // With max 8, emptying the last voxel at 7 makes max 7 and scans from plane 6. The scan starts
    // inward of the changed plane, so it does not matter whether the new byte is stored yet.
    if (--count <= 0) {
        --max;
        RescanDown(axis, coordinate - 1);
    }
}

void ChunkBounds::UpdateMin(Axis axis, int coordinate, bool solid) {
    int& min = Min(axis);
    int& count = MinCount(axis);
    if (solid) {
        if (coordinate < min) {
            min = coordinate;
            count = 1;
        } else if (coordinate == min) {
            ++count;
        }
        return;
    }
    if (coordinate != min)
        return;
    if (--count <= 0 && coordinate < Max(axis)) {
        min = coordinate + 1;
        RescanUp(axis, coordinate + 1);
    }
}

// On entry `plane` equals min, and both rise together, so min rests on the first plane with a
// voxel, or on max if there is none.
void ChunkBounds::RescanUp(Axis axis, int plane) {
    int& min = Min(axis);
    int& count = MinCount(axis);
    while (min != Max(axis)) {
        count = 0;
        if (const int found = CountPlane(axis, plane); found > 0) {
            count = found;
            return;
        }
        ++min;
        ++plane;
    }
}

// `plane` stays one below max, as max is exclusive: if plane 6 is empty and plane 5 holds 3
// voxels, max ends at 6 with count 3.
void ChunkBounds::RescanDown(Axis axis, int plane) {
    int& max = Max(axis);
    int& count = MaxCount(axis);
    const int min = Min(axis);
    if (min == max)
        return;
    while (plane >= min) {
        count = 0;
        if (const int found = CountPlane(axis, plane); found > 0) {
            count = found;
            return;
        }
        max = plane;
        --plane;
        if (max == min)
            return;
    }
}

} // namespace holdvane
