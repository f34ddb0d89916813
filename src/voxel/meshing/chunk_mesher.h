#pragma once

#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/greedy_mesher.h"
#include "voxel/meshing/marching_cubes.h"

#include <memory>

namespace engine {
class Mesh;
}

namespace holdvane {

class Chunk;
class ChunkData;
class MeshBuilder;
class VolumeData;
struct ChunkVoxels;
struct ChunkMeshSettings;

/// Turns chunks into meshes: on a worker, a copy of the chunk and its shell becomes the lent builder's buffers and
/// collider; on the main thread, those become the chunk's mesh, materials and collider. Each thread that meshes
/// keeps one, with its occlusion calculator and its meshers.
class ChunkMesher {
public:
    /// The calling thread's own.
    static ChunkMesher& ForThisThread();

    /// Meshes `chunk` into `builder` with its volume's mesher, smooths, welds and bakes what the volume asks for, and
    /// builds the collision shape. False when the chunk or its volume is gone. What a failing build throws (a colour
    /// beyond the palette, a material without a list) comes out of here for the collector to log.
    bool Prepare(const std::shared_ptr<ChunkData>& chunk, MeshBuilder& builder);

    /// The part of `Prepare` after the copy.
    void Mesh(MeshBuilder& builder, int meshType);

private:
    AmbientOcclusion occlusion;
    GreedyMesher greedy;
    MarchingCubes marching;
};

/// Copies a chunk's voxels, their meaning and the one-voxel shell from its neighbours, each chunk under its own
/// lock, with the settings of its volume.
void CopyChunkForMeshing(const ChunkData& chunk, const VolumeData& volume, ChunkVoxels& voxels,
                         ChunkMeshSettings& settings);

/// The mesher that a volume of `configured` type gets while the game's visual override is in force.
int EffectiveMeshType(int configured, bool playing);

/// Main thread: the prepared builder becomes the chunk's mesh, renderer materials and collider, and `MeshApplied`
/// is raised.
void ApplyChunkMesh(Chunk& chunk, MeshBuilder& builder);

/// Builds a chunk's mesh into `mesh` at once, without applying it: for small temporary volumes. Main thread.
void BuildChunkMeshNow(Chunk& chunk, engine::Mesh& mesh);

} // namespace holdvane
