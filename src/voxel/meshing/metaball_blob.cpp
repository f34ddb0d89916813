/*
 * Animates a metaball surface: each frame moves the balls, turns the object and rebuilds the mesh
 * by marching cubes. StartObjs lays out grid points, shared edges and cubes once, and DoFrame then
 * reuses them. The frame counter pctr ties the steps together: a point, edge or cube whose cntr is
 * behind it is stale, so nothing has to be cleared between frames. March finds the surface below
 * each ball, RecurseCube follows it from cube to cube, DoCube emits triangles into the large frame
 * buffers, and RenderMesh copies what fits into the fixed-size mesh arrays. Regen must have run
 * before a frame can draw.
 */
#include "voxel/meshing/metaball_blob.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/meshing/marching_tables.h"
#include "voxel/procedural/perlin_noise.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

using engine::Vector3;

namespace {

/// Room of the per-frame buffers, in vertices and in triangle indices.
constexpr int frameRoom = 300000;

} // namespace

// MoveBalls overwrites many of these coordinates on the first frame. The strengths, and
// coordinates it leaves alone such as the first ball's y of 0.26, keep these values for good
// unless a caller changes blobs.
MetaballBlob::MetaballBlob() {
    blobs = {{{0.16f, 0.26f, 0.16f, 0.13f},
              {0.13f, -0.134f, 0.35f, 0.12f},
              {-0.18f, 0.125f, -0.25f, 0.16f},
              {-0.13f, 0.23f, 0.255f, 0.13f},
              {-0.18f, 0.125f, 0.35f, 0.12f}}};
}

// Replaces whatever isoLevel was set before the start, then builds the grid that OnFrame needs.
void MetaballBlob::OnStart() {
    if (volume)
        PerlinNoise(234).FillVolumeWithPerlin3D(*volume);
    // A higher level draws the surface closer in: a lone ball of strength 0.13 has it at distance
    // 0.13 / 1.95, about 0.067.
    isoLevel = 1.95f;
    Regen();
}

// The balls and the rotation are updated before DoFrame because the field reads blobs and the
// texture coordinates read the transform. The turn is scaled by the frame's delta, so its speed
// does not depend on the frame rate.
void MetaballBlob::OnFrame() {
    MoveBalls(engine::Time::Now());
    const float delta = engine::Time::Delta();
    GetTransform().Rotate(Vector3(10 * delta, 0, 0.6f * delta));
    DoFrame();
}

// Positions follow from the absolute time, not from the previous frame, so no error builds up. The
// amplitudes keep every coordinate written here within about 0.33 of the centre, inside the grid's
// half width of 0.5; the first x, for example, swings between 0 and 0.24.
void MetaballBlob::MoveBalls(float t) {
    blobs[0][0] = std::sin(0.5f * t) * 0.12f + 0.12f;
    blobs[0][2] = std::cos(0.2f * t) * 0.23f + 0.06f;
    blobs[1][0] = std::sin(0.2f * t) * 0.12f + 0.12f;
    blobs[1][2] = std::cos(t) * 0.1f - 0.23f;
    blobs[2][1] = std::sin(0.35f * t) * 0.24f - 0.03f;
    blobs[3][1] = std::cos(0.1f * t) * 0.1f + 0.126f;
    blobs[4][0] = std::cos(0.5f * t) * 0.1f + 0.206f;
    blobs[4][1] = std::sin(0.3f * t) * 0.2f + 0.056f;
    blobs[4][2] = std::cos(0.2f * t) * 0.08f + 0.25f;
}

void MetaballBlob::SetDimX(int cubes) {
    // At least one cube, since StartObjs divides by this count. Each setter rebuilds everything,
    // so changing three axes rebuilds three times.
    dimX = std::max(cubes, 1);
    Regen();
}

void MetaballBlob::SetDimY(int cubes) {
    dimY = std::max(cubes, 1);
    Regen();
}

void MetaballBlob::SetDimZ(int cubes) {
    dimZ = std::max(cubes, 1);
    Regen();
}

// Leaves an empty mesh until the next DoFrame fills it.
void MetaballBlob::Regen() {
    StartObjs();
    StartEngine();
}

void MetaballBlob::StartEngine() {
    if (const auto renderer = GetComponent<engine::MeshRenderer>())
        renderer->SetMesh(std::make_shared<engine::Mesh>());
}

// Sizes every buffer for the current dimensions and links cubes to points and edges by index. Must
// run again whenever a dimension changes, because all index arithmetic depends on them.
void MetaballBlob::StartObjs() {
    const int n = dimX * dimY * dimZ;
    newVertex.assign(frameRoom, Vector3(0));
    newNormal.assign(frameRoom, Vector3(0));
    newTri.assign(frameRoom, 0);
    // The mesh arrays are much smaller than the frame buffers: 16 cubes per axis give n = 4096, so
    // room for 585 vertices.
    fv.assign(n / 7, Vector3(0));
    fn.assign(n / 7, Vector3(0));
    fuv.assign(n / 7, engine::Vector2(0));
    // Dividing by 3 and multiplying again trims the size to whole triangles; n = 4096 gives 3072
    // indices, or 1024 triangles.
    ft.assign(static_cast<std::size_t>(0.75 * n) / 3 * 3, 0);
    // Restarts together with the zeroed cntr fields below. DoFrame raises it to 1 before marching,
    // which makes every fresh record stale.
    pctr = 0;

    // One more point than cubes along each axis, as n cubes in a row have n + 1 corners.
    pointsGrid.assign(static_cast<std::size_t>(dimX + 1) * (dimY + 1) * (dimZ + 1), {});
    for (int x = 0; x <= dimX; ++x)
        for (int y = 0; y <= dimY; ++y)
            for (int z = 0; z <= dimZ; ++z) {
                BlobPoint& point = *GetPoint(x, y, z);
                point.px = x;
                point.py = y;
                point.pz = z;
                // Maps 0 to dimX onto -0.5 to 0.5; with 16 cubes, x = 4 lands at -0.25.
                point.index = Vector3(static_cast<float>(x) / dimX - 0.5f, static_cast<float>(y) / dimY - 0.5f,
                                      static_cast<float>(z) / dimZ - 0.5f);
            }

    // Every grid edge is one record, found from its lower corner and its axis, so the cubes that meet at an edge
    // share its vertex.
    edgesPool.assign(pointsGrid.size() * 3, {});
    // Must match the layout in GetPoint, with z running fastest. With 16 cubes per axis, point (1,
    // 2, 3) is 3 + 17 * (2 + 17) = 326.
    const auto pointIndex = [&](int x, int y, int z) { return z + (dimZ + 1) * (y + x * (dimY + 1)); };
    cubes.assign(n, {});
    for (int x = 0; x < dimX; ++x)
        for (int y = 0; y < dimY; ++y)
            for (int z = 0; z < dimZ; ++z) {
                BlobCube& cube = *GetCube(x, y, z);
                cube.px = x;
                cube.py = y;
                cube.pz = z;
                for (int c = 0; c < 8; ++c) {
                    const int* offset = MarchingTables::vertexOffset[c];
                    cube.points[c] = pointIndex(x + offset[0], y + offset[1], z + offset[2]);
                }
                for (int e = 0; e < 12; ++e) {
                    const int* a = MarchingTables::vertexOffset[MarchingTables::edgeConnection[e][0]];
                    const int* b = MarchingTables::vertexOffset[MarchingTables::edgeConnection[e][1]];
                    // The two ends of a cube edge differ along exactly one axis, so the first
                    // difference found is the edge's direction.
                    const int axis = a[0] != b[0] ? 0 : a[1] != b[1] ? 1 : 2;
                    const int low =
                        pointIndex(x + std::min(a[0], b[0]), y + std::min(a[1], b[1]), z + std::min(a[2], b[2]));
                    // Three slots per point, one for each axis: the y edge starting at point 326
                    // is record 979. Neighbouring cubes reach the same number from their own
                    // corners.
                    cube.edges[e] = low * 3 + axis;
                    edgesPool[cube.edges[e]].axisI = axis;
                }
            }
}

// The upper bounds are inclusive here, unlike in GetCube, because points outnumber cubes by one
// per axis.
MetaballBlob::BlobPoint* MetaballBlob::GetPoint(int x, int y, int z) {
    if (x < 0 || y < 0 || z < 0 || x > dimX || y > dimY || z > dimZ)
        return nullptr;
    return &pointsGrid[z + (dimZ + 1) * (y + x * (dimY + 1))];
}

// Null outside the grid, which is how March and RecurseCube notice that they have stepped over the
// border.
MetaballBlob::BlobCube* MetaballBlob::GetCube(int x, int y, int z) {
    if (x < 0 || y < 0 || z < 0 || x >= dimX || y >= dimY || z >= dimZ)
        return nullptr;
    return &cubes[z + dimZ * (y + x * dimY)];
}

// Sums strength over distance for all balls, once per frame; up to eight cubes share a point, and
// the later ones get the stored sum.
float MetaballBlob::Value(BlobPoint& point) {
    if (point.cntr < pctr) {
        point.cntr = pctr;
        float sum = 0;
        for (const auto& ball : blobs) {
            // A ball right on a grid point would give an infinite field; so near, it is inside anyway.
            const float distance = std::max(engine::Length(point.index - Vector3(ball[0], ball[1], ball[2])), 1e-6f);
            sum += ball[3] / distance;
        }
        point.value = sum;
    }
    return point.value;
}

// Places the vertex where the field, taken as linear along the edge, equals isoLevel. With values
// 1 and 3 and a level of 1.95, t is 0.475. The ends may come in either direction, and the other
// two coordinates are the same for both, so those of a serve.
Vector3 MetaballBlob::MPos(BlobPoint& a, BlobPoint& b, int axis) {
    const float va = Value(a), vb = Value(b);
    Vector3 position = a.index;
    const float span = vb - va;
    const float t = span != 0 ? (isoLevel - va) / span : 0.5f;
    position[axis] = a.index[axis] + t * (b.index[axis] - a.index[axis]);
    return position;
}

// Adds up the balls' pushes away from their centres, falling with the square of the distance. That
// is the direction in which the field drops, so the normal points out of the surface. The factor
// 0.5 vanishes in the normalization, and pushes that cancel give a zero normal.
Vector3 MetaballBlob::CalcNormal(const Vector3& position) const {
    Vector3 sum(0);
    for (const auto& ball : blobs) {
        const Vector3 away = position - Vector3(ball[0], ball[1], ball[2]);
        const float distance = std::max(engine::Length(away), 1e-6f);
        sum += away * ball[3] * 0.5f / (distance * distance * distance);
    }
    const float length = engine::Length(sum);
    return length > 0.00001f ? sum / length : Vector3(0);
}

// Makes the edge's vertex at most once a frame; a second cube at the same edge finds the record
// stamped and uses its vi.
void MetaballBlob::GenEdge(BlobCube& cube, int edge) {
    BlobEdge& record = edgesPool[cube.edges[edge]];
    if (record.cntr >= pctr)
        return;
    record.cntr = pctr;
    BlobPoint& a = pointsGrid[cube.points[MarchingTables::edgeConnection[edge][0]]];
    BlobPoint& b = pointsGrid[cube.points[MarchingTables::edgeConnection[edge][1]]];
    record.v3 = MPos(a, b, record.axisI);
    record.vi = vertP;
    // A frame with more surface than the buffers hold draws what fits; later vertices share the last slot.
    if (vertP < frameRoom) {
        newVertex[vertP] = record.v3;
        newNormal[vertP] = CalcNormal(record.v3);
        ++vertP;
    } else {
        record.vi = frameRoom - 1;
    }
}

// Emits the cube's triangles and tells whether the surface passes through it. Callers stamp the
// cube first, as a second call in the same frame would append its triangles again.
bool MetaballBlob::DoCube(BlobCube& cube) {
    int configuration = 0;
    for (int c = 0; c < 8; ++c)
        if (Value(pointsGrid[cube.points[c]]) > isoLevel)
            configuration |= 1 << c;
    // A bit per crossed edge; none is set when all corners lie on the same side, as in
    // configurations 0 and 255.
    const int crossed = MarchingTables::cubeEdgeFlags[configuration];
    if (crossed == 0)
        return false;
    for (int e = 0; e < 12; ++e)
        if ((crossed & (1 << e)) != 0)
            GenEdge(cube, e);
    const std::int8_t* triangles = MarchingTables::standardTriangles[configuration];
    // A row holds at most five triangles, and a negative entry ends it sooner.
    for (int i = 0; i < 15 && triangles[i] >= 0; i += 3) {
        if (triP + 3 > frameRoom)
            break;
        // The table's three corners are taken in reverse, which flips the winding.
        newTri[triP++] = edgesPool[cube.edges[triangles[i + 2]]].vi;
        newTri[triP++] = edgesPool[cube.edges[triangles[i + 1]]].vi;
        newTri[triP++] = edgesPool[cube.edges[triangles[i]]].vi;
    }
    return true;
}

// Floods outwards from a surface cube whose own triangles March has already made. Cubes the
// surface misses are stamped too but not pushed, so the fill stays on the surface.
void MetaballBlob::RecurseCube(BlobCube& start) {
    // An explicit stack: the fill can reach every surface cube, too deep for the call stack on a fine grid.
    stack.clear();
    stack.push_back(&start);
    while (!stack.empty()) {
        // Refers into cubes and not into the stack, so it stays valid after the pop and the pushes
        // below.
        const BlobCube& cube = *stack.back();
        stack.pop_back();
        const int neighbours[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const auto& d : neighbours) {
            BlobCube* next = GetCube(cube.px + d[0], cube.py + d[1], cube.pz + d[2]);
            if (!next || next->cntr >= pctr)
                continue;
            next->cntr = pctr;
            if (DoCube(*next))
                stack.push_back(next);
        }
    }
}

// Starts in the cube holding each ball's centre and steps down in z until it meets the surface. A
// cube already stamped this frame ends the walk, so balls that share a surface do not draw it
// twice.
void MetaballBlob::March() {
    for (const auto& ball : blobs) {
        // Turns the range -0.5 to 0.5 into a cube number: 0.16 with 16 cubes is 10.56, so cube 10.
        const int x = static_cast<int>((ball[0] + 0.5f) * dimX);
        const int y = static_cast<int>((ball[1] + 0.5f) * dimY);
        int z = static_cast<int>((ball[2] + 0.5f) * dimZ);
        if (z < 0)
            continue;
        for (; z >= 0; --z) {
            BlobCube* cube = GetCube(x, y, z);
            if (!cube || cube->cntr >= pctr)
                break;
            cube->cntr = pctr;
            if (DoCube(*cube)) {
                RecurseCube(*cube);
                break;
            }
        }
    }
}

void MetaballBlob::RenderMesh() {
    const int room = static_cast<int>(fv.size());
    // vertP can exceed the mesh's room; vertices past it are dropped here.
    const int vertices = std::min(vertP, room);
    const engine::Transform& transform = GetTransform();
    for (int k = 0; k < room; ++k) {
        if (k >= vertices) {
            fv[k] = fn[k] = Vector3(0);
            fuv[k] = engine::Vector2(0);
            continue;
        }
        fv[k] = newVertex[k];
        fn[k] = newNormal[k];
        const Vector3 m = transform.TransformPoint(newNormal[k]);
        const float length = engine::Length(m);
        const Vector3 unit = length > 0.00001f ? m / length : Vector3(0);
        // Maps the direction's x and y from -1..1 to 0..1, so a direction straight along y gives
        // (0.5, 1).
        fuv[k] = (engine::Vector2(unit.x, unit.y) + 1.f) * 0.5f;
    }
    // Triangles beyond the room, or naming vertices beyond it, collapse onto vertex 0 with the unused rest.
    std::fill(ft.begin(), ft.end(), 0);
    std::size_t written = 0;
    for (int i = 0; i + 2 < triP && written + 3 <= ft.size(); i += 3) {
        if (newTri[i] >= vertices || newTri[i + 1] >= vertices || newTri[i + 2] >= vertices)
            continue;
        ft[written++] = newTri[i];
        ft[written++] = newTri[i + 1];
        ft[written++] = newTri[i + 2];
    }
    const auto renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer || !renderer->GetMesh())
        return;
    engine::Mesh& mesh = *renderer->GetMesh();
    mesh.SetVertices(fv);
    mesh.SetUvs(fuv);
    mesh.SetTriangles(std::span<const int>(ft));
    mesh.SetNormals(fn);
    mesh.RecalculateBounds();
}

// Advancing pctr is what invalidates last frame's values, edges and cubes, so it must come before
// March.
void MetaballBlob::DoFrame() {
    if (cubes.empty())
        return;
    ++pctr;
    vertP = triP = 0;
    March();
    RenderMesh();
}

void MetaballBlob::Describe(engine::TypeBuilder<MetaballBlob>& type) {
    type.Base<engine::Component>();
    type.Field("volume", &MetaballBlob::volume);
    type.Field("dimX", &MetaballBlob::dimX);
    type.Field("dimY", &MetaballBlob::dimY);
    type.Field("dimZ", &MetaballBlob::dimZ);
    // The commands go through the clamp and the rebuild; the fields above are bound to the plain
    // members.
    type.Command("SetDimX", &MetaballBlob::SetDimX);
    type.Command("SetDimY", &MetaballBlob::SetDimY);
    type.Command("SetDimZ", &MetaballBlob::SetDimZ);
    type.Command("Regen", &MetaballBlob::Regen);
    type.Command("VertexCount", &MetaballBlob::VertexCount);
}

} // namespace holdvane
