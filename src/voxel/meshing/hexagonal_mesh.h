#pragma once

#include "engine/math/vector.h"

namespace holdvane {

class MeshBuilder;

/// Draws a chunk as upright hexagonal prisms in offset rows: rows run along x, z numbers them, and odd rows sit half
/// a cell further toward +x. Side faces of stacked cells of one colour merge into tall quads; top and bottom faces
/// of a layer merge greedily into rectangles of the grid. Everything lands in the builder's current triangle list.
/// Neighbours are read from the builder's shelled copy, so a cell at a chunk edge sees the chunk beside it, and
/// an edge where the volume ends or a chunk is missing shows its faces.
class HexagonalMesh {
public:
    /// Meshes the chunk bound to `builder`.
    static void PrepareGreedyMesh(MeshBuilder& builder);

    /// Footprint corners of one cell (y = 0) and the texture coordinates of a single face.
    static const engine::Vector3 vert0, vert1, vert2, vert3, vert4, vert5;
    static const engine::Vector2 uv0, uv1, uv2, uv3, uv4, uv5;
    static const engine::Vector3& Corner(int k);

    /// Outward normals of the six sides: left, rear-left, rear-right, right, front-right, front-left.
    static const engine::Vector3 normalLeft, normalLeftBack, normalRightBack, normalRight, normalRightFront,
        normalLeftFront;
    static const engine::Vector3& SideNormal(int side);

    /// Chunk-local neighbour across side `side` (0 ... 5) of the cell (x, z), by the parity of its row.
    static void Neighbour(int side, int x, int z, int& nx, int& nz);
};

} // namespace holdvane
