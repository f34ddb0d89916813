#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "voxel/storage/volume_config.h"

#include <cstdint>
#include <span>
#include <vector>

namespace holdvane {

/// Face sides of a voxel, in the order that face tables and normals are indexed by.
enum class FaceSide : int {
    Top = 0,    ///< +y
    Bottom = 1, ///< -y
    South = 2,  ///< -z
    North = 3,  ///< +z
    West = 4,   ///< -x
    East = 5,   ///< +x
};

/// A chunk's voxels and the one-voxel shell around it, copied under the chunk's lock so that a mesher can work on a
/// worker while the game goes on writing. Coordinates are chunk-local and run from -1 to size along each axis; the
/// shell holds the neighbouring chunks' voxels, and stays empty where the volume ends or a neighbour chunk is missing,
/// so faces there show and occlusion counts nothing. Arrays are x-major, then y, then z, like a chunk's own.
struct ChunkVoxels {
    int sizeX = 0, sizeY = 0, sizeZ = 0;

    /// Brick bytes (bit 0 solid) and colour bytes, with the shell.
    std::vector<std::uint8_t> bricks;
    std::vector<std::uint8_t> colors;
    /// 1 where a solid voxel is see-through, with the shell: faces between two see-through voxels are hidden.
    std::vector<std::uint8_t> transparent;

    /// What the voxel manager says of each voxel, with the shell. Empty means every voxel takes the default: material
    /// 0, no planar texture coordinates, texture settings (0, 0, 1, 1).
    std::vector<std::uint8_t> materials;
    std::vector<std::uint8_t> materialUvs; ///< the material's texture-variant index
    std::vector<std::uint8_t> simpleUvs;
    std::vector<engine::Vector4> uvSettings; ///< start x, start y, tile split x, tile split y

    /// Which of the 27 chunks around and including this one exist, bit (x + 1) * 9 + (y + 1) * 3 + (z + 1) for the
    /// neighbour at chunk step (x, y, z). Shell voxels of a missing chunk are empty.
    std::uint32_t presentChunks = 1u << 13;
    bool Present(int dx, int dy, int dz) const {
        return (presentChunks >> ((dx + 1) * 9 + (dy + 1) * 3 + (dz + 1)) & 1) != 0;
    }

    /// Sets the sizes and empties every voxel.
    void Resize(int x, int y, int z);

    int PaddedX() const { return sizeX + 2; }
    int PaddedY() const { return sizeY + 2; }
    int PaddedZ() const { return sizeZ + 2; }
    /// Index of chunk-local (x, y, z) in the shelled arrays; each coordinate from -1 to size.
    int Padded(int x, int y, int z) const { return (z + 1) + PaddedZ() * ((y + 1) + PaddedY() * (x + 1)); }
    /// Index of chunk-local (x, y, z) in the chunk's own flat order.
    int Flat(int x, int y, int z) const { return z + sizeZ * (y + sizeY * x); }

    bool Solid(int x, int y, int z) const { return (bricks[Padded(x, y, z)] & 1) != 0; }

    // By shelled index.
    std::uint8_t Material(int padded) const { return materials.empty() ? 0 : materials[padded]; }
    std::uint8_t MaterialUv(int padded) const { return materialUvs.empty() ? 0 : materialUvs[padded]; }
    bool SimpleUvs(int padded) const { return !simpleUvs.empty() && simpleUvs[padded] != 0; }
    engine::Vector4 UvSettings(int padded) const {
        return uvSettings.empty() ? engine::Vector4(0, 0, 1, 1) : uvSettings[padded];
    }
    /// Gives every voxel, shell included, the default meaning in arrays of its own, ready to be written.
    void AllocateMeaning();

    /// Writes one voxel, in the chunk or its shell.
    void Set(int x, int y, int z, std::uint8_t brick, std::uint8_t color, bool isTransparent = false);
};

/// What a build takes from the volume besides the voxels. Filled from the volume's settings for each build.
struct ChunkMeshSettings {
    /// The chunk's voxel offset in the volume and its row in the grid of chunks.
    int xOffset = 0, yOffset = 0, zOffset = 0;
    int gridYIndex = 0;
    float voxelSize = 1; ///< Edge of one voxel in world units.

    bool showTop = true, showBottom = true, showSouth = true, showNorth = true, showWest = true, showEast = true;
    /// Bottom faces of the volume's lowest layer.
    bool showBottomOfFirstLayer = true;

    bool useOcclusion = true;
    OclussionType occlusionType = OclussionType::Inner;
    float occlusionStrength = 0.075f;
    engine::Color occlusionShadeColor{0, 0, 0, 1};
    engine::Color occlusionOuterColor{1, 1, 1, 1};

    /// The volume's colours, indexed by colour byte.
    std::span<const engine::Color> palette;

    /// Materials of the chunk's voxel manager; 0 when it has none, and then every triangle goes to one list.
    int materialCount = 0;
    bool convexColliders = false;
    /// The voxel manager dresses top faces with decorations.
    bool decorated = false;
    /// The greedy mesher writes its quads in the compact form (`MeshBuilder::packedVertices`) instead of floats. A
    /// volume's chunks are meshed so (`CopyChunkForMeshing`); a build that fills its settings itself chooses.
    bool packedVertices = false;
};

} // namespace holdvane
