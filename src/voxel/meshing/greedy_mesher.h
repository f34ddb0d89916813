#pragma once

#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/mesh_builder.h"

#include <cstdint>
#include <vector>

namespace holdvane {

/// Meshes a chunk as axis-aligned quads: for each of the six face directions it takes the chunk layer by layer, finds
/// the visible faces of a layer as bit rows, and covers equal neighbouring faces with as few rectangles as possible,
/// seeding each at the first uncovered face, growing it along the row and then across rows. Faces merge when brick,
/// colour and material agree, and with occlusion also their corner shading. The bit rows are read thirty-two voxels at
/// a time along z on processors with AVX2, sixteen with SSE2 and eight without, and turned over as squares of 64 by 64
/// bits for the rows along y and x. Without shading the keys of the voxels that show faces are compared with their
/// neighbours' in bit rows, as many at a time, before the sweeps, so that rectangles grow by bit masks alone and only
/// each rectangle's seed key is read. The back
/// faces (west, bottom, south) come first, then the front faces (east, top, north). Chunk edges are at most 64 voxels.
/// Each worker keeps one, and its scratch rows, for every chunk it meshes.
class GreedyMesher {
public:
    /// Fills the builder, which `MeshBuilder::Begin` bound to the chunk. Without `ao`, or with occlusion off in the
    /// settings, quads take flat colours.
    void Mesh(MeshBuilder& builder, AmbientOcclusion* ao);

    /// One rectangle of equal faces: the seed's face, its sweep (0 to 5, in the order above), the plane it lies on
    /// along the sweep's depth, its corner along the row and across rows, its extent, and with occlusion its shading.
    struct Quad {
        QuadFace face;
        std::uint8_t sweep = 0;
        std::uint8_t plane = 0, u = 0, v = 0, width = 0, height = 0;
        FaceShading shading;
    };

    /// Finds the chunk's quads, in the order `Mesh` emits them, without writing any vertex.
    const VertexBuffer<Quad>& FindQuads(const MeshBuilder& builder, AmbientOcclusion* ao);

    static constexpr int maxEdge = 64;

private:
    struct Sweep;

    void BuildRows(const MeshBuilder& builder);
    /// Fills the rows of equal keys for every axis, reading the voxels sixteen at a time along z.
    void BuildSameKeyRows(const MeshBuilder& builder);
    void RunSweep(const MeshBuilder& builder, const Sweep& sweep, int index, AmbientOcclusion* ao);
    /// The sweep along axis `A` without shading, from layer `dStart`.
    template <int A>
    void RunFlatSweep(const MeshBuilder& builder, int dStart, bool backFace, int index);
    void Emit(MeshBuilder& builder, const Quad& quad, bool occlusion) const;
    void EmitPacked(MeshBuilder& builder, const Quad& quad, bool occlusion) const;
    /// The packed quads without shading, written sweep by sweep.
    void EmitPackedFlat(MeshBuilder& builder) const;

    /// Per axis, for each layer along it (with the shell layers) and each row across it, the solid and see-through
    /// voxels as bits along the row.
    std::vector<std::uint64_t> solid[3];
    std::vector<std::uint64_t> clear[3];
    /// Per (x, y) with the shell, the solid and see-through voxels inside the chunk along z.
    std::vector<std::uint64_t> zSolid, zClear;
    std::vector<std::uint64_t> slice;
    /// Without shading, per axis and in its rows' layout (layer, then row across, bits along the row; no shell), for
    /// the voxels that show faces: those whose key equals the one before them along the row, and the one below them
    /// across rows. Only the occupied box's rows are made.
    std::vector<std::uint64_t> sameAlong[3], sameAcross[3];
    /// Per (x, y) inside the chunk, bits along z: the voxels that show faces and whose key equals that of the voxel
    /// before them along x, along y and along z.
    std::vector<std::uint64_t> sameX, sameY, sameZ;
    /// The quads of the last chunk; the builder's vertices are written from these.
    VertexBuffer<Quad> quads;
    /// Where each sweep's quads end in `quads`.
    std::size_t sweepEnds[6] = {};
    std::vector<FaceShading> shadings;
    int low[3] = {}, high[3] = {};
};

} // namespace holdvane
