/*
 * Turns a chunk of voxels into a mesh of hexagonal prisms, whose odd z rows stand half a cell
 * further along x. `PrepareGreedyMesh` finds the box around the solid voxels and runs a `HexScan`
 * over it: side faces first, stacked along y into tall quads, then bottom and top faces, merged
 * layer by layer into rectangles of cells. The scan only decides which faces show and how far they
 * merge; the `MeshBuilder` methods here append the vertices and triangles. Corner numbers, side
 * numbers and row parity are shared by all of them and must change together.
 */
#include "voxel/meshing/hexagonal_mesh.h"

#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace holdvane {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// Corners run round the cell from its left edge: side k lies between corners k and k + 1. Rows are
// one unit apart in z, yet a cell spans -0.2113 to 1.2113, so its rear corner lies at the z where
// the next row's upright edges begin (1 + 0.2113) and the rows interlock without gaps.
const Vector3 HexagonalMesh::vert0{0, 0, 0.2113f};
const Vector3 HexagonalMesh::vert1{0, 0, 0.7887f};
const Vector3 HexagonalMesh::vert2{0.5f, 0, 1.2113f};
const Vector3 HexagonalMesh::vert3{1, 0, 0.7887f};
const Vector3 HexagonalMesh::vert4{1, 0, 0.2113f};
const Vector3 HexagonalMesh::vert5{0.5f, 0, -0.2113f};
// In corner order. A lone hexagon spreads one texture tile over its full z span of 1.4226, whereas
// merged faces use one tile per unit of z.
const Vector2 HexagonalMesh::uv0{0, 0.25f};
const Vector2 HexagonalMesh::uv1{0, 0.75f};
const Vector2 HexagonalMesh::uv2{0.5f, 1};
const Vector2 HexagonalMesh::uv3{1, 0.75f};
const Vector2 HexagonalMesh::uv4{1, 0.25f};
const Vector2 HexagonalMesh::uv5{0.5f, 0};

// Unit normals in side order, each at right angles to its edge. Side 1 runs from corner 1 to
// corner 2 by (0.5, 0.4226) in x and z; turned outward and divided by its length 0.6547, that
// gives (-0.6455, 0.7637).
const Vector3 HexagonalMesh::normalLeft{-1, 0, 0};
const Vector3 HexagonalMesh::normalLeftBack{-0.6455176f, 0, 0.7637454f};
const Vector3 HexagonalMesh::normalRightBack{0.6455176f, 0, 0.7637454f};
const Vector3 HexagonalMesh::normalRight{1, 0, 0};
const Vector3 HexagonalMesh::normalRightFront{0.6455176f, 0, -0.7637454f};
const Vector3 HexagonalMesh::normalLeftFront{-0.6455176f, 0, -0.7637454f};

// Wraps in both directions, so the edge of side 5 may ask for corner 6 and get corner 0; -1 gives
// corner 5.
const Vector3& HexagonalMesh::Corner(int k) {
    static const Vector3* corners[6] = {&vert0, &vert1, &vert2, &vert3, &vert4, &vert5};
    return *corners[((k % 6) + 6) % 6];
}

// Numbers outside 0 to 4 all give side 5, the same rule as in `Neighbour` and `CreateHexQuad`.
const Vector3& HexagonalMesh::SideNormal(int side) {
    static const Vector3* sides[6] = {&normalLeft,  &normalLeftBack,   &normalRightBack,
                                      &normalRight, &normalRightFront, &normalLeftFront};
    return *sides[side >= 0 && side < 5 ? side : 5];
}

// Gives the cell that shares the side. Along z the step in x depends on the row's parity, as odd
// rows are shifted: side 1 of cell (2, 0) touches (1, 1), while side 1 of cell (2, 1) touches (2,
// 2). The result may lie one cell outside the chunk.
void HexagonalMesh::Neighbour(int side, int x, int z, int& nx, int& nz) {
    const int odd = z & 1;
    switch (side) {
    case 0: nx = x - 1, nz = z; break;
    case 1: nx = x - 1 + odd, nz = z + 1; break;
    case 2: nx = x + odd, nz = z + 1; break;
    case 3: nx = x + 1, nz = z; break;
    case 4: nx = x + odd, nz = z - 1; break;
    default: nx = x - 1 + odd, nz = z - 1; break;
    }
}

namespace {

const Vector2* const singleUvs[6] = {&HexagonalMesh::uv0, &HexagonalMesh::uv1, &HexagonalMesh::uv2,
                                     &HexagonalMesh::uv3, &HexagonalMesh::uv4, &HexagonalMesh::uv5};

// Unscaled origin of a cell. The half-cell shift of odd rows must agree with the parity used in
// `Neighbour` and `CreateGreedyHexFace`, or faces would be hidden by the wrong cells and merged
// faces would miss their sides.
Vector3 RowOrigin(int x, int y, int z) {
    return {static_cast<float>(x) + ((z & 1) != 0 ? 0.5f : 0.f), static_cast<float>(y), static_cast<float>(z)};
}

} // namespace

// Adds one unmerged hexagon lying in the plane `y`; for a top face the caller has already added
// one to the voxel's layer.
void MeshBuilder::CreateHexFace(int x, int y, int z, int color, bool topSide) {
    index = GetVertIndex();
    const Vector3 origin = RowOrigin(x, y, z);
    for (int k = 0; k < 6; ++k) {
        vertices.push_back((origin + HexagonalMesh::Corner(k)) * sizeMultiplier);
        uvs.push_back(*singleUvs[k]);
    }
    // Four triangles cover the six corners. The bottom list is the top list with the first two
    // corners of each triangle swapped, which turns the winding over so that the face looks down.
    static constexpr int top[12] = {1, 5, 0, 1, 4, 5, 1, 2, 4, 2, 3, 4};
    static constexpr int bottom[12] = {5, 1, 0, 4, 1, 5, 2, 1, 4, 3, 2, 4};
    auto& triangles = Triangles();
    for (const int local : topSide ? top : bottom)
        triangles.push_back(index + local);
    const Vector3 normal = topSide ? Vector3(0, 1, 0) : Vector3(0, -1, 0);
    const engine::Color32 paint(PaletteColor(static_cast<std::uint8_t>(color & 0xff)));
    for (int k = 0; k < 6; ++k) {
        normals.push_back(normal);
        colors.push_back(paint);
    }
}

// Adds one side face, `size` voxels tall from layer `y`.
void MeshBuilder::CreateHexQuad(int x, int y, int z, int color, int side, int size) {
    // Read before any vertex is pushed: it is both the base of the triangles and the position of
    // this quad's first vertex, read back below.
    index = GetVertIndex();
    // Must come before the corners are looked up, because `Corner` wraps: side 6 would otherwise
    // take the edge of side 0 with the normal of side 5.
    if (side < 0 || side > 4)
        side = 5;
    const Vector3 origin = RowOrigin(x, y, z);
    const Vector3 a = origin + HexagonalMesh::Corner(side), b = origin + HexagonalMesh::Corner(side + 1);
    const Vector3 up(0, static_cast<float>(size), 0);
    vertices.push_back(a * sizeMultiplier);
    vertices.push_back((a + up) * sizeMultiplier);
    vertices.push_back((b + up) * sizeMultiplier);
    vertices.push_back(b * sizeMultiplier);
    const Vector3& normal = HexagonalMesh::SideNormal(side);
    for (int i = 0; i < 4; ++i)
        normals.push_back(normal);
    // Left and right faces stand at one x; the slanted ones are told apart by their z.
    if (convex && !convexPossible) {
        const Vector3& first = vertices[static_cast<std::size_t>(index)];
        NewVertex(static_cast<int>(side == 0 || side == 3 ? first.x : first.z));
    }
    // The texture repeats once per voxel of height instead of stretching over the run.
    const float height = static_cast<float>(size);
    uvs.push_back({0, 0});
    uvs.push_back({0, height});
    uvs.push_back({1, height});
    uvs.push_back({1, 0});
    auto& triangles = Triangles();
    for (const int local : {1, 0, 2, 3, 2, 0})
        triangles.push_back(index + local);
    const engine::Color32 paint(PaletteColor(static_cast<std::uint8_t>(color & 0xff)));
    for (int i = 0; i < 4; ++i)
        colors.push_back(paint);
}

// Covers a rectangle of cells with one core quad, triangular teeth along the front and rear edges,
// and one trapezoid per row for the half cell that sticks out. `width` counts cells along z and
// `height` cells along x. The normal follows `side` and the winding follows `backFace`, so the two
// must agree: side 1 goes with a back face.
void MeshBuilder::CreateGreedyHexFace(const Vector3& bottomLeftCorner, const Vector3& topLeftCorner,
                                      const Vector3& topRightCorner, const Vector3&, const QuadFace& voxelFace,
                                      int width, int height, bool backFace, int side) {
    index = GetVertIndex();
    if (convex && !convexPossible)
        NewVertex(static_cast<int>(bottomLeftCorner.y));
    const engine::Color32 paint(PaletteColor(voxelFace.color));
    const Vector3 normal = side == 1 ? Vector3(0, -1, 0) : Vector3(0, 1, 0);

    // The corner offset of the hexagon constants, to three decimals: the z distance from a row's
    // boundary to the ends of its slanted edges.
    constexpr float e = 0.211f;
    const float x0 = std::trunc(bottomLeftCorner.x), z0 = std::trunc(bottomLeftCorner.z), y = bottomLeftCorner.y;
    // Casting each corner before subtracting keeps the counts whole. A face from z 2 to z 5 has
    // three rows, 2 to 4, so its last row is even and `zt` is 5.
    const int rows = static_cast<int>(topLeftCorner.z) - static_cast<int>(bottomLeftCorner.z);
    const int cells = static_cast<int>(topRightCorner.x) - static_cast<int>(bottomLeftCorner.x);
    const float spanZ = static_cast<float>(rows), spanX = static_cast<float>(cells), zt = z0 + spanZ;
    const int firstRow = static_cast<int>(z0), lastRow = firstRow + rows - 1;
    auto& triangles = Triangles();

    struct Corner {
        float x, z, u, v;
    };
    // One piece: its vertices in order, then its triangles as local numbers; a bottom face swaps the first two.
    auto piece = [&](std::initializer_list<Corner> corners, std::initializer_list<int> locals) {
        // Taken anew for each piece, before its vertices go in; pieces share no vertices, and
        // their triangles count from here.
        const int base = GetVertIndex();
        for (const Corner& c : corners) {
            vertices.push_back(Vector3(c.x, y, c.z) * sizeMultiplier);
            uvs.push_back({c.u, c.v});
            normals.push_back(normal);
            colors.push_back(paint);
        }
        const int* l = locals.begin();
        for (std::size_t t = 0; t + 2 < locals.size() + 0; t += 3) {
            const int a = l[t], b = l[t + 1], c = l[t + 2];
            triangles.push_back(base + (backFace ? b : a));
            triangles.push_back(base + (backFace ? a : b));
            triangles.push_back(base + c);
        }
    };

    const float tw = static_cast<float>(width), th = static_cast<float>(height);
    // The core starts half a cell in, where odd rows begin, and ends at `spanX`, where even rows
    // end, so both kinds of row fill it. Texture coordinates count cells from its first corner;
    // the other pieces use the same coordinates less whole tiles, so the pattern runs on across
    // the seams when the texture repeats.
    piece({{x0 + 0.5f, z0 + e, 0, 0},
           {x0 + 0.5f, zt - e, 0, tw - 2 * e},
           {x0 + spanX, zt - e, th - 0.5f, tw - 2 * e},
           {x0 + spanX, z0 + e, th - 0.5f, 0}},
          {0, 1, 2, 2, 3, 0});

    // Teeth along the front edge of the first row, up to each cell's front corner.
    if ((firstRow & 1) == 0) {
        // The first cell gets only half a tooth, since the row's trapezoid covers the half toward
        // -x. With three cells from x 0, this one spans 0.5 to 1, and the loop adds 1 to 2 and 2
        // to 3, with their tips at 1.5 and 2.5.
        piece({{x0 + 0.5f, z0 - e, 0, -2 * e}, {x0 + 1, z0 + e, 0.5f, 0}, {x0 + 0.5f, z0 + e, 0, 0}}, {0, 2, 1});
        for (int k = 1; k < cells; ++k) {
            const float xk = x0 + static_cast<float>(k);
            piece({{xk + 0.5f, z0 - e, 1, -2 * e}, {xk + 1, z0 + e, 1.5f, 0}, {xk, z0 + e, 0.5f, 0}}, {0, 2, 1});
        }
    } else {
        // In an odd row the half tooth belongs to the last cell instead. With three cells from x
        // 0, it spans 2.5 to 3, and the loop adds 0.5 to 1.5 and 1.5 to 2.5.
        piece({{x0 + spanX, z0 - e, 0.5f, -2 * e}, {x0 + spanX - 0.5f, z0 + e, 0, 0}, {x0 + spanX, z0 + e, 0.5f, 0}},
              {2, 0, 1});
        for (int k = 0; k + 1 < cells; ++k) {
            const float xk = x0 + static_cast<float>(k);
            piece({{xk + 1, z0 - e, 0.5f, -2 * e}, {xk + 1.5f, z0 + e, 1, 0}, {xk + 0.5f, z0 + e, 0, 0}}, {0, 2, 1});
        }
    }

    // Teeth along the rear edge of the last row, up to each cell's rear corner.
    if ((lastRow & 1) == 0) {
        // Parity is that of the last row here, which differs from the first row's when the number
        // of rows is even.
        piece({{x0 + 0.5f, zt + e, 0, 0}, {x0 + 1, zt - e, 0.5f, -2 * e}, {x0 + 0.5f, zt - e, 0, -2 * e}}, {2, 0, 1});
        for (int k = 1; k < cells; ++k) {
            const float xk = x0 + static_cast<float>(k);
            piece({{xk + 0.5f, zt + e, 1, 0}, {xk + 1, zt - e, 1.5f, -2 * e}, {xk, zt - e, 0.5f, -2 * e}}, {2, 0, 1});
        }
    } else {
        piece(
            {{x0 + spanX, zt + e, 0.5f, 0}, {x0 + spanX - 0.5f, zt - e, 0, -2 * e}, {x0 + spanX, zt - e, 0.5f, -2 * e}},
            {0, 2, 1});
        for (int k = 0; k + 1 < cells; ++k) {
            const float xk = x0 + static_cast<float>(k);
            piece({{xk + 1, zt + e, 0.5f, 0}, {xk + 1.5f, zt - e, 1, -2 * e}, {xk + 0.5f, zt - e, 0, -2 * e}},
                  {2, 0, 1});
        }
    }

    // Each row reaches half a cell past the core: even rows toward -x, odd rows toward +x.
    for (int row = firstRow; row <= lastRow; ++row) {
        const float r = static_cast<float>(row);
        const bool odd = (row & 1) != 0;
        // The first row's trapezoids have the same shape and triangles as those of later rows;
        // only their vertex order differs. A change of shape has to be made in both places.
        if (row == firstRow) {
            if (!odd)
                piece({{x0, r + e, 0.5f, 0},
                       {x0, r + 1 - e, 0.5f, 1 - 2 * e},
                       {x0 + 0.5f, r + 1 + e, 1, 1},
                       {x0 + 0.5f, r - e, 1, -2 * e}},
                      {3, 0, 1, 3, 1, 2});
            else
                piece({{x0 + spanX + 0.5f, r + e, 1, 0},
                       {x0 + spanX + 0.5f, r + 1 - e, 1, 1 - 2 * e},
                       {x0 + spanX, r + 1 + e, 0.5f, 1},
                       {x0 + spanX, r - e, 0.5f, -2 * e}},
                      {0, 3, 1, 1, 3, 2});
        } else if (!odd) {
            piece({{x0 + 0.5f, r - e, 1, -2 * e},
                   {x0, r + e, 0.5f, 0},
                   {x0, r + 1 - e, 0.5f, 1 - 2 * e},
                   {x0 + 0.5f, r + 1 + e, 1, 1}},
                  {0, 1, 2, 0, 2, 3});
        } else {
            piece({{x0 + spanX, r - e, 0.5f, -2 * e},
                   {x0 + spanX + 0.5f, r + e, 1, 0},
                   {x0 + spanX + 0.5f, r + 1 - e, 1, 1 - 2 * e},
                   {x0 + spanX, r + 1 + e, 0.5f, 1}},
                  {1, 0, 2, 2, 0, 3});
        }
    }
}

namespace {

/// One side's open run of stacked faces.
struct SideRun {
    bool open = false;
    int color = 0, start = 0, size = 0;
};

/// What one call meshes: the chunk's copy, its occupied box and the switches of the faces.
struct HexScan {
    // The maxima of the box are exclusive, the minima inclusive.
    MeshBuilder& builder;
    const ChunkVoxels& voxels;
    const ChunkMeshSettings& settings;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    SideRun runs[6];

    // The two slanted sides that face the same way along z share one switch.
    bool SideEnabled(int side) const {
        switch (side) {
        case 0: return settings.showEast;
        case 1:
        case 2: return settings.showNorth;
        case 3: return settings.showWest;
        default: return settings.showSouth;
        }
    }

    /// Any solid neighbour hides a side face; beyond the copied shell's chunks it is empty.
    bool ShowSide(int side, int x, int y, int z) const {
        int nx = 0, nz = 0;
        HexagonalMesh::Neighbour(side, x, z, nx, nz);
        return !voxels.Solid(nx, y, nz);
    }

    /// Top and bottom faces show toward air, and from an opaque voxel toward a see-through one.
    bool ShowVertical(int x, int y, int z, int dy) const {
        // Between an opaque and a see-through voxel only the opaque one's face is made, so the
        // plane is not covered twice; two see-through voxels, or two opaque ones, make none.
        if (!voxels.Solid(x, y + dy, z))
            return true;
        const int self = voxels.Padded(x, y, z), other = voxels.Padded(x, y + dy, z);
        return voxels.transparent[other] != 0 && voxels.transparent[self] == 0;
    }

    // Writes the run as one quad and closes it, so it can't be written again when the column ends.
    void Emit(int side, int x, int z) {
        SideRun& run = runs[side];
        builder.CreateHexQuad(x, run.start, z, run.color, side, run.size);
        run.open = false;
    }

    void FinalizeCombining(int x, int z) {
        for (int side = 0; side < 6; ++side)
            if (runs[side].open)
                Emit(side, x, z);
    }

    // Walks each column upward with one run per side. Solid voxels of one colour at y 2 to 5 with
    // a side hidden at y 4 give two quads there: start 2 with size 2, written on reaching y 4, and
    // start 5 with size 1, written at the column's end.
    void SidePass() {
        builder.NewDimensionCalculation();
        for (int z = minZ; z < maxZ; ++z)
            for (int x = minX; x < maxX; ++x) {
                for (SideRun& run : runs)
                    run.open = false;
                for (int y = minY; y < maxY; ++y) {
                    if (!voxels.Solid(x, y, z)) {
                        FinalizeCombining(x, z);
                        continue;
                    }
                    const int color = voxels.colors[voxels.Padded(x, y, z)];
                    for (int side = 0; side < 6; ++side) {
                        if (!SideEnabled(side))
                            continue;
                        SideRun& run = runs[side];
                        if (ShowSide(side, x, y, z)) {
                            // Colour alone decides, as it is all that `CreateHexQuad` is given;
                            // brick and material do not split a run.
                            if (run.open && run.color == color) {
                                ++run.size;
                                continue;
                            }
                            if (run.open)
                                Emit(side, x, z);
                            run = {true, color, y, 1};
                        } else if (run.open) {
                            Emit(side, x, z);
                        }
                    }
                }
                // A run that reaches the top of the box has met nothing to end it, so it is
                // written here, before the next column reuses the runs.
                FinalizeCombining(x, z);
            }
    }

    /// Bottom faces (`top` false) or top faces, layer by layer, merged into rectangles of equal faces.
    void FacePass(bool top) {
        const int depth = maxZ - minZ, widthX = maxX - minX;
        // Indexed with z running fastest: a step of 1 moves along z, a step of `depth` along x.
        // Entries of `mask` are left over from earlier layers wherever `present` is false, so
        // `present` has to be tested first.
        std::vector<QuadFace> mask(static_cast<std::size_t>(std::max(depth * widthX, 0)));
        std::vector<bool> present(mask.size());
        // Skips the undersides of layer 0 in the lowest row of chunks when the settings hide them.
        // If the box starts higher, no layer is skipped.
        int first = minY;
        if (!top && !settings.showBottomOfFirstLayer && settings.gridYIndex == 0 && minY == 0)
            first = 1;
        for (int y = first; y < maxY; ++y) {
            const int plane = top ? y + 1 : y;
            for (int x = minX; x < maxX; ++x)
                for (int z = minZ; z < maxZ; ++z) {
                    const auto n = static_cast<std::size_t>(x - minX) * static_cast<std::size_t>(depth) +
                                   static_cast<std::size_t>(z - minZ);
                    present[n] = voxels.Solid(x, y, z) && ShowVertical(x, y, z, top ? 1 : -1);
                    if (present[n]) {
                        const int padded = voxels.Padded(x, y, z);
                        mask[n] = {voxels.bricks[padded],        voxels.colors[padded],
                                   voxels.Material(padded),      static_cast<std::uint8_t>(x),
                                   static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(z)};
                    }
                }
            auto merges = [&](std::size_t n, const QuadFace& seed) {
                return present[n] && mask[n].brick == seed.brick && mask[n].color == seed.color &&
                       mask[n].material == seed.material;
            };
            // Moves in step with x and z: every path below advances `n` and z by the same amount,
            // so it stands at the start of the next x when a row ends.
            std::size_t n = 0;
            for (int x = minX; x < maxX; ++x)
                for (int z = minZ; z < maxZ;) {
                    if (!present[n]) {
                        ++n, ++z;
                        continue;
                    }
                    const QuadFace seed = mask[n];
                    int w = 1, h = 1;
                    // The bound on z matters, since the next entry after a row's end belongs to
                    // the following x.
                    while (z + w < maxZ && merges(n + static_cast<std::size_t>(w), seed))
                        ++w;
                    // Grows along x only while a whole run of `w` faces matches. If x 0 shows z 0
                    // to 2 and x 1 only z 0 and 1, the first rectangle stays 3 by 1 and the second
                    // row makes its own, 2 by 1.
                    for (bool grows = true; grows && x + h < maxX;) {
                        for (int k = 0; k < w && grows; ++k)
                            grows = merges(n + static_cast<std::size_t>(h * depth + k), seed);
                        if (grows)
                            ++h;
                    }
                    // A lone face takes a plain hexagon of six vertices, fewer than the separate
                    // pieces of a merged face need.
                    if (w == 1 && h == 1) {
                        builder.CreateHexFace(x, plane, z, seed.color, top);
                    } else {
                        const float fx = static_cast<float>(x), fy = static_cast<float>(plane),
                                    fz = static_cast<float>(z);
                        builder.CreateGreedyHexFace({fx, fy, fz}, {fx, fy, fz + static_cast<float>(w)},
                                                    {fx + static_cast<float>(h), fy, fz + static_cast<float>(w)},
                                                    {fx + static_cast<float>(h), fy, fz}, seed, w, h, !top,
                                                    top ? 0 : 1);
                    }
                    // Clears the covered faces so that later seeds, and rectangles growing from
                    // them, pass over them.
                    for (int i = 0; i < h; ++i)
                        for (int k = 0; k < w; ++k)
                            present[n + static_cast<std::size_t>(i * depth + k)] = false;
                    n += static_cast<std::size_t>(w);
                    z += w;
                }
        }
    }
};

} // namespace

void HexagonalMesh::PrepareGreedyMesh(MeshBuilder& builder) {
    HexScan scan{builder, builder.Voxels(), builder.Settings()};
    const ChunkVoxels& voxels = scan.voxels;
    // Starts above any chunk coordinate, so the first solid voxel sets every minimum.
    scan.minX = scan.minY = scan.minZ = 1 << 20;
    for (int x = 0; x < voxels.sizeX; ++x)
        for (int y = 0; y < voxels.sizeY; ++y)
            for (int z = 0; z < voxels.sizeZ; ++z)
                if (voxels.Solid(x, y, z)) {
                    scan.minX = std::min(scan.minX, x), scan.maxX = std::max(scan.maxX, x + 1);
                    scan.minY = std::min(scan.minY, y), scan.maxY = std::max(scan.maxY, y + 1);
                    scan.minZ = std::min(scan.minZ, z), scan.maxZ = std::max(scan.maxZ, z + 1);
                }
    // A solid voxel makes this at least 1, so 0 means the chunk is empty, and the builder is left
    // without new faces.
    if (scan.maxX == 0)
        return;
    scan.SidePass();
    // Called once for both face passes, after all sides are written.
    builder.NewDimensionCalculation();
    if (scan.settings.showBottom)
        scan.FacePass(false);
    if (scan.settings.showTop)
        scan.FacePass(true);
}

} // namespace holdvane
