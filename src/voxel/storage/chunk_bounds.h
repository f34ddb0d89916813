#pragma once

#include "engine/math/bounds.h"

namespace holdvane {

class ChunkData;
struct ChunkCache;

/// The smallest box that holds a chunk's non-empty voxels, in chunk-local voxel units, kept up to date on every
/// change of a voxel's solid bit. Each extent is half-open [min, max); each side counts the voxels lying on it, and
/// only when that count reaches zero is the side moved inward by rescanning planes. The box is empty whenever
/// minHeight equals maxHeight, and the empty box has all six extents 0.
///
/// It belongs to one `ChunkData` and is guarded by that chunk's lock.
class ChunkBounds {
public:
    explicit ChunkBounds(const ChunkData* chunk = nullptr) : chunk(chunk) {}

    /// Takes the twelve integers of a cached chunk.
    void ApplyChunkCache(const ChunkCache& cache);
    /// A voxel became solid (value not 0) or empty (value 0). Call it only when the voxel's state really changed.
    void SetValue(int x, int y, int z, int value);
    void SetValue(int index, bool value);
    /// All six extents 0; the side counts are left as they are.
    void ZeroOutValues();
    void FixIsEmpty() { isEmpty = minHeight == maxHeight; }
    bool IsEmpty() const { return minHeight == maxHeight; }

    /// The box in mesh units: voxel units times the volume's voxel size.
    engine::Bounds GetBounds(float volumeWorldSize) const;
    engine::Bounds TranslateToMeshBounds(float volumeWorldSize) const { return GetBounds(volumeWorldSize); }
    /// The box in voxel units.
    engine::Bounds GetBoundsAbsolute() const;

    const ChunkData* chunk;
    int maxWidth = 0, maxHeight = 0, maxDepth = 0;
    int minWidth = 0, minHeight = 0, minDepth = 0;
    /// Voxels on the plane y = maxHeight - 1, x = maxWidth - 1, z = maxDepth - 1.
    int totalMaxHeight = 0, totalMaxWidth = 0, totalMaxDepth = 0;
    /// Voxels on the plane x = minWidth, y = minHeight, z = minDepth.
    int totalMinWidth = 0, totalMinHeight = 0, totalMinDepth = 0;
    bool isEmpty = true;

private:
    enum class Axis { X, Y, Z };
    int CountPlane(Axis axis, int plane) const;
    void UpdateMax(Axis axis, int coordinate, bool solid);
    void UpdateMin(Axis axis, int coordinate, bool solid);
    void RescanUp(Axis axis, int plane);
    void RescanDown(Axis axis, int plane);
    int& Min(Axis axis);
    int& Max(Axis axis);
    int& MinCount(Axis axis);
    int& MaxCount(Axis axis);
};

} // namespace holdvane
