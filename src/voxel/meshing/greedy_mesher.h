#pragma once

#include "voxel/meshing/ambient_occlusion.h"

#include <cstdint>
#include <vector>

namespace holdvane {

class MeshBuilder;

/// Meshes a chunk as axis-aligned quads: for each of the six face directions it takes the chunk layer by layer,
/// finds the visible faces of a layer as bit rows, and covers equal neighbouring faces with as few rectangles as
/// possible, seeding each at the first uncovered face, growing it along the row and then across rows. Faces merge
/// when brick, colour and material agree, and with occlusion also their corner shading. The back faces (west,
/// bottom, south) come first, then the front faces (east, top, north). Chunk edges are at most 64 voxels.
/// Each worker keeps one, and its scratch rows, for every chunk it meshes.
class GreedyMesher {
public:
    /// Fills the builder, which `MeshBuilder::Begin` bound to the chunk. Without `ao`, or with occlusion off in the
    /// settings, quads take flat colours.
    void Mesh(MeshBuilder& builder, AmbientOcclusion* ao);

    static constexpr int maxEdge = 64;

private:
    struct Sweep;

    void BuildRows(MeshBuilder& builder);
    void RunSweep(MeshBuilder& builder, const Sweep& sweep, AmbientOcclusion* ao);

    /// Per axis, for each layer along it (with the shell layers) and each row across it, the solid and see-through
    /// voxels as bits along the row.
    std::vector<std::uint64_t> solid[3];
    std::vector<std::uint64_t> clear[3];
    std::vector<std::uint64_t> slice;
    std::vector<FaceShading> shadings;
    int low[3] = {}, high[3] = {};
};

} // namespace holdvane
