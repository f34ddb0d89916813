#pragma once

#include "engine/math/color.h"

#include <cstdint>
#include <memory>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

class ColorPalette;

/// Which mesher builds a volume's chunks.
enum class MeshGenerationType : std::int32_t {
    GreedyMesh = 0,
    MarchingCubes = 1,
    MarchingTetrahedrons = 2,
    Hexagonal = 3,
    GreedyMarching = 4,
};

/// Which ambient occlusion a volume computes.
enum class OclussionType : std::int32_t { Inner = 0, Outer = 1, Both = 2 };

/// The defaults of every new `VolumeConfig`, and the declared limits of its settings (not enforced at run time).
struct VolumeSetup {
    static constexpr const char* DEFAULT_CHUNK_NAME = "Mesh";
    static constexpr int MIN_VOXEL_CHUNK_SIZE = 1, MAX_VOXEL_CHUNK_SIZE = 2048;
    static constexpr int MIN_CHUNK_SIZE = 1, MAX_CHUNK_SIZE = 128;
    static constexpr int MIN_TILE_SIZE = 1, MAX_TILE_SIZE = 20;
    static constexpr int DEAULT_CHUNK_SIZE_X = 16, DEAULT_CHUNK_SIZE_Y = 16, DEAULT_CHUNK_SIZE_Z = 16;
    static constexpr int DEAULT_TILE_SIZE_X = 1, DEAULT_TILE_SIZE_Y = 1, DEAULT_TILE_SIZE_Z = 1;
    static constexpr bool USE_INNER_FACE_CULLING = true;
    static constexpr bool DEFAULT_SHOT_TOP = true, DEFAULT_SHOW_BOT = true, DEFAULT_SHOW_BOT0 = false;
    static constexpr bool DEFAULT_SHOW_WEST = true, DEFAULT_SHOW_EAST = true;
    static constexpr bool DEFAULT_SHOW_SOUTH = true, DEFAULT_SHOW_NORTH = true;
    static constexpr float DEFAULT_AMBIENT_OCCLUSION_STRENGTH = 0.075f;
    static constexpr float MAX_AO_SHADE_STRENGTH = 1.f, MIN_AO_SHADE_STRENGTH = 0.01f;
    static constexpr engine::Color32 DEFAULT_COLOR{255, 255, 255, 255};
    static constexpr engine::Color DEFAULT_OCLUSSION_COLOR{0, 0, 0, 1};
};

/// The settings of one volume. `Volume::Setup` rounds its sizes in place so that every voxel lookup is shifts and
/// masks; after that the chunk edges are powers of two and each size is a whole number of chunks.
struct VolumeConfig {
    MeshGenerationType meshType = MeshGenerationType::GreedyMesh;
    float volumeWorldSize = 1.f; ///< edge of one voxel, in the volume's local units
    bool convexColliders = false;
    bool useAmbientOclussion = true; ///< wanted; see `UseAO`
    engine::Color oclussionShadeColor = VolumeSetup::DEFAULT_OCLUSSION_COLOR;
    engine::Color oclussionOuterColor{1, 1, 1, 1};
    OclussionType oclussionType = OclussionType::Inner;
    int xSize = 0, ySize = 0, zSize = 0; ///< voxels
    bool isDynamic = false;              ///< a moving or falling piece: never a navigation source
    int maxChunkSize = 0;                ///< largest chunk edge, set by `Volume::Setup`
    int chunkSizeX = VolumeSetup::DEAULT_CHUNK_SIZE_X;
    int chunkSizeY = VolumeSetup::DEAULT_CHUNK_SIZE_Y;
    int chunkSizeZ = VolumeSetup::DEAULT_CHUNK_SIZE_Z;
    int tilseSizeX = VolumeSetup::DEAULT_TILE_SIZE_X; ///< chunks along x, set by `Volume::FixConfigForBitwiseMath`
    int tilseSizeY = VolumeSetup::DEAULT_TILE_SIZE_Y;
    int tilseSizeZ = VolumeSetup::DEAULT_TILE_SIZE_Z;
    bool useInnerFaceCulling = VolumeSetup::USE_INNER_FACE_CULLING; ///< kept with the settings; nothing reads it
    /// Which faces the mesher emits: +y, -y, -y of the volume's bottom layer, -x, +x, -z, +z.
    bool showTop = VolumeSetup::DEFAULT_SHOT_TOP;
    bool showBot = VolumeSetup::DEFAULT_SHOW_BOT;
    bool showBot0 = VolumeSetup::DEFAULT_SHOW_BOT0;
    bool showWest = VolumeSetup::DEFAULT_SHOW_WEST;
    bool showEast = VolumeSetup::DEFAULT_SHOW_EAST;
    bool showSouth = VolumeSetup::DEFAULT_SHOW_SOUTH;
    bool showNorth = VolumeSetup::DEFAULT_SHOW_NORTH;
    float ambientOcclussionStrength = VolumeSetup::DEFAULT_AMBIENT_OCCLUSION_STRENGTH;
    bool useNavMesh = false; ///< its chunks are sources of the runtime navigation mesh
    bool isMap = false;
    bool isMainMap = false; ///< the arena's main map: publishes the map extent and builds the navigation mesh

    /// The collector's palette, the same for every volume.
    static std::shared_ptr<ColorPalette> GetPalette();
    /// Occlusion is wanted, the quality allows it and memory is not short.
    bool UseAO() const;

    static void Describe(engine::TypeBuilder<VolumeConfig>& type);
};

} // namespace holdvane
