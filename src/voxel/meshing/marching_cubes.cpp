/*
 * Turns one chunk's voxels into triangles for a MeshBuilder: a cube of eight voxels gets a number
 * with one bit per empty corner, and tables give its triangles. PrepareMesh goes cube by cube,
 * straight or through tetrahedra, and both ways end in EmitTriangle. PrepareGreedyMesh first
 * numbers the chunk's cubes twice, for opaque and for see-through voxels, then sweeps slices along
 * the three axes and stretches a unit template over each rectangle of equal cubes. Builder pointer
 * and scratch grids are members that a run overwrites, so an instance serves one thread at a time;
 * iso value and winding are shared atomics.
 */
#include "voxel/meshing/marching_cubes.h"

#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/marching_cubes_settings.h"
#include "voxel/meshing/marching_tables.h"
#include "voxel/meshing/mesh_builder.h"

#include <cmath>

namespace holdvane {

using engine::Vector3;
using namespace MarchingTables;

namespace {

/// Per configuration, the corner whose voxel colours a greedy marching face.
constexpr std::uint8_t colorOffsets[256] = {
    0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 4, 6, 4, 0, 0, 0, 3, 0, 0, 0, 3, 0, 1, 0, 6, 0, 1, 5, 5, 0, 0, 0, 3, 0,
    0, 0, 7, 0, 0, 0, 4, 0, 4, 7, 4, 0, 3, 2, 3, 0, 3, 7, 3, 0, 1, 2, 7, 0, 4, 0, 7, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0,
    0, 4, 1, 1, 5, 4, 0, 0, 0, 3, 0, 0, 0, 3, 0, 1, 0, 2, 0, 1, 5, 7, 0, 0, 0, 4, 0, 4, 0, 4, 0, 0, 0, 4, 0, 4, 4,
    4, 0, 1, 3, 3, 3, 3, 0, 3, 0, 3, 7, 2, 0, 7, 0, 7, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1, 0, 4, 0, 1, 5, 4, 0, 1, 0, 3,
    0, 1, 0, 1, 2, 1, 2, 6, 5, 1, 0, 5, 0, 0, 0, 3, 0, 0, 0, 3, 0, 1, 0, 2, 0, 6, 4, 6, 0, 2, 2, 3, 0, 6, 3, 3, 0,
    2, 2, 2, 1, 1, 6, 6, 0, 0, 0, 0, 1, 4, 4, 4, 0, 4, 4, 1, 0, 1, 0, 4, 0, 3, 0, 3, 1, 1, 0, 3, 0, 1, 0, 5, 5, 1,
    0, 5, 0, 1, 3, 3, 0, 1, 0, 3, 0, 1, 0, 4, 4, 1, 0, 4, 0, 1, 0, 3, 0, 1, 0, 3, 0, 1, 2, 2, 0, 1, 0, 0,
};

Vector3 Offset(int corner) {
    return {static_cast<float>(vertexOffset[corner][0]), static_cast<float>(vertexOffset[corner][1]),
            static_cast<float>(vertexOffset[corner][2])};
}

// The cross product's length is twice the triangle's area. Vertices snap to voxel corners, so a
// triangle can collapse to a line or a point; it then gets a zero normal instead of a division by
// zero. For (0,0,0), (1,0,0), (0,1,0) the result is (0,0,1).
Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 n = engine::Cross(b - a, c - a);
    const float length = engine::Length(n);
    return length > 0.00001f ? n / length : Vector3(0);
}

} // namespace

void MarchingCubes::SetTarget(float value) {
    target.store(value, std::memory_order_relaxed);
}

// The three slots are stored one after another, not as a unit, so this must not overlap with
// meshing: a reader between the stores of a change from 0, 1, 2 to 2, 1, 0 could see 2, 1, 2.
void MarchingCubes::SetWindingOrder(int v0, int v1, int v2) {
    windingOrder[0].store(v0, std::memory_order_relaxed);
    windingOrder[1].store(v1, std::memory_order_relaxed);
    windingOrder[2].store(v2, std::memory_order_relaxed);
}

std::array<int, 3> MarchingCubes::WindingOrder() {
    return {windingOrder[0].load(std::memory_order_relaxed), windingOrder[1].load(std::memory_order_relaxed),
            windingOrder[2].load(std::memory_order_relaxed)};
}

// The result is the axis that the greedy sweep steps along; merging runs along the other two. In
// 15, corners 0 to 3 (low z) are empty and 4 to 7 solid, so the face is flat in z and the answer
// is 2. No sweep matches -1, so such cubes are not drawn; among them are 1 and 3, whose vertices
// all snap to one or two empty corners and enclose no area.
int MarchingCubes::SweepAxisOf(int configuration) {
    switch (configuration) {
    case 102:
    case 110:
    case 152:
    case 153:
    case 159:
    case 246:
    case 249: return 0;
    case 14:
    case 15:
    case 111:
    case 240: return 2;
    case 0:
    case 255:
    case 1:
    case 3:
    case 4:
    case 6:
    case 8:
    case 9:
    case 12:
    case 17:
    case 34:
    case 60:
    case 64:
    case 68:
    case 85:
    case 96:
    case 105:
    case 128:
    case 136:
    case 144:
    case 170:
    case 192:
    case 195: return -1;
    default: return 1;
    }
}

// Sets builder and volScale before the loop, because the methods below read them as members.
void MarchingCubes::PrepareMesh(MeshBuilder& meshBuilder, Mode mode) {
    builder = &meshBuilder;
    const ChunkVoxels& voxels = meshBuilder.Voxels();
    volScale = meshBuilder.Settings().voxelSize;
    float cube[8];
    std::uint8_t colors[8];
    // Cube i spans voxels i and i + 1, so a sizeX of 16 reads x from -1 to 16 and relies on the
    // padded copy's one-voxel shell. The y loop starts at 0, so no cube here straddles the chunk's
    // floor.
    for (int i = -1; i < voxels.sizeX; ++i)
        for (int j = 0; j < voxels.sizeY; ++j)
            for (int k = -1; k < voxels.sizeZ; ++k) {
                for (int c = 0; c < 8; ++c) {
                    const int x = i + vertexOffset[c][0], y = j + vertexOffset[c][1], z = k + vertexOffset[c][2];
                    const int padded = voxels.Padded(x, y, z);
                    // With corners at 2 or 0, any target from 0 up to but not including 2 gives
                    // the same mesh. A target of 2 or more makes every corner count as outside, a
                    // negative one makes none, and nothing is drawn.
                    cube[c] = voxels.bricks[padded] != 0 ? 2.f : 0.f;
                    colors[c] = voxels.colors[padded];
                }
                const Vector3 position(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k));
                if (mode == Mode::Cubes)
                    MarchCube(position, cube, colors);
                else
                    MarchCubeTetrahedron(position, cube, colors);
            }
}

// Sets bit c for each corner at or below the iso value, then looks up which of the twelve edges
// join an inside corner to an outside one. Position is in voxel units and is scaled here.
void MarchingCubes::MarchCube(const Vector3& position, const float cube[8], const std::uint8_t colors[8]) {
    const float iso = Target();
    int configuration = 0;
    for (int c = 0; c < 8; ++c)
        if (cube[c] <= iso)
            configuration |= 1 << c;
    const int crossed = cubeEdgeFlags[configuration];
    if (crossed == 0)
        return;
    // Filled just for crossed edges; the triangle row must name no others.
    Vector3 edgeVertex[12];
    for (int e = 0; e < 12; ++e) {
        if ((crossed >> e & 1) == 0)
            continue;
        const int a = edgeConnection[e][0], b = edgeConnection[e][1];
        // No interpolation: the vertex jumps to the empty end. If a reads 2 and b reads 0, t is 1
        // and the vertex lands on b; the other way round it stays on a.
        const float t = cube[a] > cube[b] ? 1.f : 0.f;
        const Vector3 direction(edgeDirection[e][0], edgeDirection[e][1], edgeDirection[e][2]);
        edgeVertex[e] = volScale * (position + Offset(a) + t * direction);
    }
    const auto& row = triangleConnectionTable[configuration];
    // A negative entry ends the row, which holds at most 15 indices, that is five triangles.
    for (int i = 0; i < 15 && row[i] >= 0; i += 3)
        EmitTriangle(edgeVertex[row[i]], edgeVertex[row[i + 1]], edgeVertex[row[i + 2]], colors);
}

// Corners are scaled once here, so MarchTetrahedron must not scale them again. The colours stay
// those of the whole cube, since EmitTriangle picks among the cube's eight corners, not the
// tetrahedron's four.
void MarchingCubes::MarchCubeTetrahedron(const Vector3& position, const float cube[8], const std::uint8_t colors[8]) {
    Vector3 corners[8];
    for (int c = 0; c < 8; ++c)
        corners[c] = (position + Offset(c)) * volScale;
    for (const auto& tetrahedron : tetrahedronsInACube) {
        Vector3 points[4];
        float values[4];
        for (int k = 0; k < 4; ++k) {
            points[k] = corners[tetrahedron[k]];
            values[k] = cube[tetrahedron[k]];
        }
        MarchTetrahedron(points, values, colors);
    }
}

// The same steps as MarchCube with four corners, so 16 configurations, six edges and at most two
// triangles.
void MarchingCubes::MarchTetrahedron(const Vector3 points[4], const float values[4], const std::uint8_t colors[8]) {
    const float iso = Target();
    int configuration = 0;
    for (int k = 0; k < 4; ++k)
        if (values[k] <= iso)
            configuration |= 1 << k;
    const int crossed = tetrahedronEdgeFlags[configuration];
    if (crossed == 0)
        return;
    Vector3 edgeVertex[6];
    for (int e = 0; e < 6; ++e) {
        if ((crossed >> e & 1) == 0)
            continue;
        const int a = tetrahedronEdgeConnection[e][0], b = tetrahedronEdgeConnection[e][1];
        // Again picks the empty end: t is 1 when a is the solid one, giving exactly points[b].
        const float t = values[a] > values[b] ? 1.f : 0.f;
        edgeVertex[e] = points[a] * (1 - t) + points[b] * t;
    }
    const auto* row = tetrahedronTriangles[configuration];
    for (int i = 0; i < 6 && row[i] >= 0; i += 3)
        EmitTriangle(edgeVertex[row[i]], edgeVertex[row[i + 1]], edgeVertex[row[i + 2]], colors);
}

void MarchingCubes::EmitTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const std::uint8_t colors[8]) {
    // Read before the vertices are added, so it is the index that a will get. With base 30 and
    // winding 2, 1, 0 the indices are 32, 31, 30.
    const int base = builder->GetVertIndex();
    for (const int w : WindingOrder())
        builder->AddTris(base + w);
    builder->AddVert(a);
    builder->AddVert(b);
    builder->AddVert(c);
    // Taken from a, b, c as given and not from the winding, so a flipped winding leaves both the
    // normal and the colour choice below unchanged.
    const Vector3 n = FaceNormal(a, b, c);
    for (int i = 0; i < 3; ++i)
        builder->AddNormal(n);
    // The corner that the triangle faces away from is the solid one nearest it.
    const int corner = CornerAt(n.x < 0 ? 1 : 0, n.y < 0 ? 1 : 0, n.z < 0 ? 1 : 0);
    // A component of zero or more picks the low side: a normal of (0, -1, 0) asks for CornerAt(0,
    // 1, 0), and a collapsed triangle with zero normal for CornerAt(0, 0, 0).
    builder->AddTriangleColor(builder->PaletteColor(colors[corner]));
}

// Builds one shape per configuration in unit cube space, unscaled, so that PrepareGreedyMesh can
// stretch and place it. The filled vector doubles as the "already built" mark, so the work is done
// once per instance.
void MarchingCubes::InitTemplates() {
    if (!templates.empty())
        return;
    templates.resize(256);
    const std::array<int, 3> winding = WindingOrder();
    for (int configuration = 0; configuration < 256; ++configuration) {
        Vector3 edgeVertex[12];
        for (int e = 0; e < 12; ++e) {
            if ((cubeEdgeFlags[configuration] >> e & 1) == 0)
                continue;
            const int a = edgeConnection[e][0], b = edgeConnection[e][1];
            const bool aInside = (configuration >> a & 1) == 0, bOutside = (configuration >> b & 1) != 0;
            // The rule of MarchCube read from the bits, where a clear bit means solid: the vertex
            // moves to b when a is solid and b empty, and otherwise stays on a.
            const float t = aInside && bOutside ? 1.f : 0.f;
            edgeVertex[e] = Offset(a) + t * Vector3(edgeDirection[e][0], edgeDirection[e][1], edgeDirection[e][2]);
        }
        Template& shape = templates[configuration];
        const auto& row = triangleConnectionTable[configuration];
        for (int i = 0, k = 0; i < 15 && row[i] >= 0; i += 3, ++k) {
            const Vector3 a = edgeVertex[row[i]], b = edgeVertex[row[i + 1]], c = edgeVertex[row[i + 2]];
            shape.vertices.insert(shape.vertices.end(), {a, b, c});
            // Indices count from the template's first vertex: the second triangle with winding 0,
            // 1, 2 gives 3, 4, 5. The caller adds its own base.
            for (const int w : winding)
                shape.triangles.push_back(3 * k + w);
            shape.normals.push_back(FaceNormal(a, b, c));
        }
    }
}

// Works in two stages: fill both face grids for all cubes, then for each grid and axis copy a
// slice into the mask and cut it into rectangles. Templates must exist before the first rectangle
// is emitted.
void MarchingCubes::PrepareGreedyMesh(MeshBuilder& meshBuilder, const MarchingCubesSettings& uvSettings) {
    InitTemplates();
    builder = &meshBuilder;
    const ChunkVoxels& voxels = meshBuilder.Voxels();
    const ChunkMeshSettings& settings = meshBuilder.Settings();
    const float scale = settings.voxelSize;
    const int size[3] = {voxels.sizeX, voxels.sizeY, voxels.sizeZ};
    // Also keeps maxSize at 1 or more, which the divisions and remainders below need.
    if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0)
        return;
    const int maxSize = std::max({size[0], size[1], size[2]});

    // Each cube belongs to the chunk that holds its low corner; a chunk with no neighbour below an axis also takes
    // the cubes that reach out of it there.
    int low[3], high[3], count[3];
    const int steps[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (int a = 0; a < 3; ++a) {
        // For a sizeX of 16, a present left neighbour gives cubes 0 to 15, and a missing one gives
        // -1 to 15, 17 in all. Without the extra layer the faces at that open side would be lost.
        low[a] = voxels.Present(steps[a][0], steps[a][1], steps[a][2]) ? 0 : -1;
        high[a] = size[a];
        count[a] = high[a] - low[a];
    }
    // Shifts by low so that cube -1 lands at index 0; z varies fastest. With low (-1, 0, 0) and
    // count (17, 16, 16), cube (0, 2, 3) maps to (1 * 16 + 2) * 16 + 3 = 291.
    const auto flatten = [&](int x, int y, int z) {
        return ((x - low[0]) * count[1] + (y - low[1])) * count[2] + (z - low[2]);
    };
    const std::size_t cubes = static_cast<std::size_t>(count[0]) * count[1] * count[2];
    // Resets every entry, since the grids still hold the previous chunk's faces.
    opaqueFaces.assign(cubes, Face{});
    clearFaces.assign(cubes, Face{});

    const auto faceOf = [&](int configuration, int x, int y, int z) {
        Face face;
        // All corners solid or all empty means no surface; the returned face has def 0, which the
        // mask treats as a gap.
        if (configuration == 0 || configuration == 255)
            return face;
        const int c = colorOffsets[configuration];
        int p[3] = {x + vertexOffset[c][0], y + vertexOffset[c][1], z + vertexOffset[c][2]};
        const int dx = p[0] < 0 ? -1 : p[0] >= size[0] ? 1 : 0;
        const int dy = p[1] < 0 ? -1 : p[1] >= size[1] ? 1 : 0;
        const int dz = p[2] < 0 ? -1 : p[2] >= size[2] ? 1 : 0;
        // The colouring voxel may lie outside the chunk. If the chunk there is present, its shell
        // voxel is read; if not, the position is pulled to the nearest voxel inside, for example x
        // from -1 to 0.
        if (!voxels.Present(dx, dy, dz))
            for (int a = 0; a < 3; ++a)
                p[a] = std::clamp(p[a], 0, size[a] - 1);
        const int padded = voxels.Padded(p[0], p[1], p[2]);
        face.type = static_cast<std::uint8_t>(configuration);
        face.padded = padded;
        face.color = voxels.colors[padded];
        face.material = voxels.Material(padded);
        face.materialUv = voxels.MaterialUv(padded);
        face.def = 1;
        return face;
    };

    // A corner is read once per column: each cube takes the previous cube's upper four corners.
    const auto corner = [&](int x, int y, int z, bool& opaque, bool& clear) {
        if (x > size[0] || y > size[1] || z > size[2]) {
            opaque = clear = false;
            return;
        }
        const int padded = voxels.Padded(x, y, z);
        // Bit 0 alone decides here, whereas PrepareMesh takes any non-zero brick as solid.
        const bool solid = (voxels.bricks[padded] & 1) != 0;
        const bool see = voxels.transparent[padded] != 0;
        // Each kind counts as empty to the other, so where an opaque and a see-through voxel
        // touch, both surfaces get a face.
        opaque = solid && !see;
        clear = solid && see;
    };
    static constexpr int lowCorners[4] = {0, 1, 2, 3}, highCorners[4] = {4, 5, 6, 7};
    for (int x = low[0]; x < high[0]; ++x)
        for (int y = low[1]; y < high[1]; ++y) {
            bool opaque[8], clear[8];
            for (const int c : lowCorners)
                corner(x + vertexOffset[c][0], y + vertexOffset[c][1], low[2], opaque[c], clear[c]);
            for (int z = low[2]; z < high[2]; ++z) {
                if (z > low[2])
                    for (int k = 0; k < 4; ++k) {
                        // Must run before the upper corners are read again below. It relies on
                        // corner k + 4 lying one z step above corner k.
                        opaque[lowCorners[k]] = opaque[highCorners[k]];
                        clear[lowCorners[k]] = clear[highCorners[k]];
                    }
                for (const int c : highCorners)
                    corner(x + vertexOffset[c][0], y + vertexOffset[c][1], z + 1, opaque[c], clear[c]);
                int opaqueConfiguration = 0, clearConfiguration = 0;
                for (int c = 0; c < 8; ++c) {
                    opaqueConfiguration |= opaque[c] ? 0 : 1 << c;
                    clearConfiguration |= clear[c] ? 0 : 1 << c;
                }
                const int index = flatten(x, y, z);
                opaqueFaces[index] = faceOf(opaqueConfiguration, x, y, z);
                clearFaces[index] = faceOf(clearConfiguration, x, y, z);
            }
        }

    // Turns a chunk offset into a part of the texture span: 40 with a maxSize of 16 leaves 8, so
    // 0.5. The remainder keeps its sign, so -8 gives -0.5.
    const auto fraction = [&](int offset) {
        return static_cast<float>(offset % maxSize) / static_cast<float>(maxSize);
    };
    const engine::Vector2 chunkOffsets[3] = {{0, fraction(settings.yOffset)},
                                             {fraction(settings.xOffset), fraction(settings.zOffset)},
                                             {0, fraction(settings.yOffset)}};

    for (const std::vector<Face>* grid : {&opaqueFaces, &clearFaces}) {
        for (int d = 0; d < 3; ++d) {
            meshBuilder.NewDimensionCalculation();
            // The two merge axes follow d cyclically: for d = 1, u is z and v is x. Width w always
            // runs along u and height h along v.
            const int u = (d + 1) % 3, v = (d + 2) % 3;
            int sStart = low[d];
            // Layer -1 exists just when no chunk lies below. Skipping it drops the underside of
            // the lowest chunk, but only shapes swept along y; those of the other two axes in that
            // layer are still drawn.
            if (d == 1 && !settings.showBottomOfFirstLayer && settings.gridYIndex == 0 && sStart == -1)
                sStart = 0;
            const int uCount = count[u], vCount = count[v];
            // Old contents may survive the resize, but the fill below writes each entry of the
            // slice before it is read.
            mask.resize(static_cast<std::size_t>(uCount) * vCount);
            for (int s = sStart; s < high[d]; ++s) {
                int c[3];
                c[d] = s;
                for (int j = 0; j < vCount; ++j)
                    for (int i = 0; i < uCount; ++i) {
                        c[u] = low[u] + i;
                        c[v] = low[v] + j;
                        const Face& face = (*grid)[flatten(c[0], c[1], c[2])];
                        // A cube belonging to another sweep axis becomes a gap, so it both stops a
                        // run and is left for its own sweep.
                        mask[static_cast<std::size_t>(j) * uCount + i] =
                            face.def != 0 && SweepAxisOf(face.type) == d ? face : Face{};
                    }
                for (int j = 0; j < vCount; ++j)
                    for (int i = 0; i < uCount;) {
                        const Face seed = mask[static_cast<std::size_t>(j) * uCount + i];
                        if (seed.def == 0) {
                            ++i;
                            continue;
                        }
                        int w = 1;
                        while (i + w < uCount) {
                            const Face& next = mask[static_cast<std::size_t>(j) * uCount + i + w];
                            if (next.def == 0 || !next.Equals(seed))
                                break;
                            ++w;
                        }
                        int h = 1;
                        // A further row is taken only if all w cells equal the seed. With w = 4
                        // and a next row that matches in three cells, h stays as it is and those
                        // cells form later rectangles.
                        for (; j + h < vCount; ++h) {
                            bool all = true;
                            for (int k = 0; k < w && all; ++k) {
                                const Face& next = mask[static_cast<std::size_t>(j + h) * uCount + i + k];
                                all = next.def != 0 && next.Equals(seed);
                            }
                            if (!all)
                                break;
                        }

                        Vector3 p;
                        p[d] = static_cast<float>(s);
                        p[u] = static_cast<float>(low[u] + i);
                        p[v] = static_cast<float>(low[v] + j);
                        const engine::Color& color = meshBuilder.PaletteColor(seed.color);
                        // Equals does not compare padded, so the first cell's voxel supplies these
                        // settings for the whole rectangle.
                        const engine::Vector4 uv = voxels.UvSettings(seed.padded);
                        if (settings.materialCount > 0)
                            meshBuilder.UseMaterial(seed.material);
                        const Template& shape = templates[seed.type];
                        const auto& templateUvs = uvSettings.Uvs(seed.type);
                        const auto& dimensions = uvSettings.UvDimensions(seed.type);
                        const float mX = uv.z, mY = uv.w, fw = static_cast<float>(w), fh = static_cast<float>(h);
                        const float ms = static_cast<float>(maxSize);
                        const int base = meshBuilder.GetVertIndex();
                        for (std::size_t k = 0; k < shape.vertices.size(); ++k) {
                            Vector3 offset = shape.vertices[k];
                            // Template coordinates run from 0 to 1, so 0 stays put and 1 moves to
                            // the far side: with w = 3 the shape spans three cells. The sweep axis
                            // keeps its one-cell depth.
                            offset[u] *= fw;
                            offset[v] *= fh;
                            meshBuilder.AddVert((p + offset) * scale);
                            engine::Vector2 t = k < templateUvs.size() ? templateUvs[k] : engine::Vector2(0);
                            // One entry per triangle, hence k / 3. An entry of -1 or a missing one
                            // falls back to the sweep axis.
                            int axis = k / 3 < dimensions.size() ? dimensions[k / 3] : -1;
                            if (axis == -1)
                                axis = d;
                            const auto mod = [](float value, int by) {
                                return std::fmod(value, static_cast<float>(by));
                            };
                            // The first term grows with the rectangle, the second places it in the
                            // chunk. For axis 2 with mX = 1, ms and sizeX 16, w = 4 and p.x = 8,
                            // t.x of 0 becomes 0.5 and 1 becomes 0.75, so merged cells keep the
                            // texture density of single ones.
                            if (axis == 0) {
                                t.x = t.x * mX * fh / ms + mX * mod(p.z, size[2]) / ms;
                                t.y = t.y * mY * fw / ms + mY * mod(p.y, size[1]) / ms;
                            } else if (axis == 1) {
                                t.x = t.x * mX * fh / ms + mX * mod(p.x, size[0]) / ms;
                                t.y = t.y * mY * fw / ms + mY * mod(p.z, size[2]) / ms;
                            } else if (axis == 2) {
                                t.x = t.x * mX * fw / ms + mX * mod(p.x, size[0]) / ms;
                                t.y = t.y * mY * fh / ms + mY * mod(p.y, size[1]) / ms;
                            }
                            meshBuilder.AddUV(t + engine::Vector2(uv.x, uv.y) + chunkOffsets[d]);
                            meshBuilder.AddColor(color);
                            meshBuilder.AddNormal(shape.normals[k / 3]);
                        }
                        for (const int index : shape.triangles)
                            meshBuilder.AddTris(base + index);
                        if (meshBuilder.convex && !meshBuilder.convexPossible)
                            meshBuilder.NewVertex(s + 1);

                        // Wipes the covered cells, so that the rows above the seed, visited later,
                        // do not emit them a second time.
                        for (int l = 0; l < h; ++l)
                            for (int k = 0; k < w; ++k)
                                mask[static_cast<std::size_t>(j + l) * uCount + i + k] = Face{};
                        i += w;
                    }
            }
        }
    }
}

} // namespace holdvane
