/*
 * Holds triangle geometry in one of two forms: plain float arrays, or packed voxel vertices with
 * 16-bit indices from which the floats are worked out on demand. A non-empty packedVertices
 * decides which form is in force. Readers of floats unpack into the mutable arrays and keep both
 * forms, while the float setters first go through DropPacked, which leaves the floats as the sole
 * data. Edits of that data end in Changed, which moves the version and marks the device copy for
 * refresh. Vertices have to be set before normals, colours, UVs, weights and triangles, since
 * those are checked against the vertex count.
 */
#include "engine/render/mesh.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/internal/device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

Mesh::Mesh() = default;
// Defined here and not in the header, because destroying the unique_ptr to GpuMesh needs the
// complete type, which the header only declares.
Mesh::~Mesh() = default;

// gpu is not in the list and stays null, so the copy never shares the source's device copy. The
// version starts one past the source's, so a holder that swaps one for the other sees a different
// number.
Mesh::Mesh(const Mesh& other)
    : Asset(other), vertices(other.vertices), normals(other.normals), colors(other.colors), uvs(other.uvs),
      boneWeights(other.boneWeights), bindPoses(other.bindPoses), submeshes(other.submeshes),
      packedVertices(other.packedVertices), packedSubmeshes(other.packedSubmeshes),
      packedTextures(other.packedTextures), packedFrame(other.packedFrame), floatsUnpacked(other.floatsUnpacked),
      boundsMin(other.boundsMin), boundsMax(other.boundsMax), version(other.version + 1) {
    // Points the frame at this mesh's own texture list; the copied frame still refers to the other
    // mesh's, which may change or go away first.
    packedFrame.textures = packedTextures;
}

// The version is not taken over from the other mesh: Changed moves this mesh's own number on, so
// its holders notice the new data. An existing device copy is kept and marked stale.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) {
        Asset::operator=(other);
        vertices = other.vertices;
        normals = other.normals;
        colors = other.colors;
        uvs = other.uvs;
        boneWeights = other.boneWeights;
        bindPoses = other.bindPoses;
        submeshes = other.submeshes;
        packedVertices = other.packedVertices;
        packedSubmeshes = other.packedSubmeshes;
        packedTextures = other.packedTextures;
        packedFrame = other.packedFrame;
        packedFrame.textures = packedTextures;
        floatsUnpacked = other.floatsUnpacked;
        boundsMin = other.boundsMin;
        boundsMax = other.boundsMax;
        Changed();
    }
    return *this;
}

// An edit that skipped this would leave the old device copy in use. Where no device copy exists
// yet, only the version moves.
void Mesh::Changed() {
    ++version;
    if (gpu)
        gpu->stale = true;
}

void Mesh::Clear() {
    packedVertices.clear();
    packedSubmeshes.clear();
    packedTextures.clear();
    packedFrame = {};
    floatsUnpacked = false;
    vertices.clear();
    normals.clear();
    colors.clear();
    uvs.clear();
    boneWeights.clear();
    bindPoses.clear();
    // One empty submesh stays, so that SetTriangles and Triangles with their default submesh 0 do
    // not throw on a cleared mesh.
    submeshes.assign(1, {});
    boundsMin = boundsMax = Vector3(0);
    Changed();
}

namespace {

template <class T>
bool FitsVertices(std::span<const T> values, std::size_t count, std::string_view what, const std::string& name) {
    // An empty list passes at any vertex count, which is how a caller removes an attribute.
    // Otherwise the lengths must match: for 24 vertices, 24 normals pass and 23 are refused.
    if (values.empty() || values.size() == count)
        return true;
    LogError("Mesh \"{}\": {} {} for {} vertices; they are left as they were", name, values.size(), what, count);
    return false;
}

} // namespace

// Const because readers trigger it: it writes mutable members only, and leaves the version alone
// because the geometry itself is unchanged. Bone weights and bind poses have no packed source and
// are not touched.
void Mesh::FillFloats() const {
    const std::size_t count = packedVertices.size();
    vertices.resize(count);
    normals.resize(count);
    colors.resize(count);
    uvs.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const UnpackedVoxelVertex vertex = Unpack(packedVertices[i], packedFrame);
        vertices[i] = vertex.position;
        normals[i] = vertex.normal;
        colors[i] = vertex.color;
        uvs[i] = vertex.uv;
    }
    // Widens each 16-bit list to 32-bit indices, keeping the submesh numbering the same in both
    // forms.
    submeshes.assign(packedSubmeshes.size(), {});
    for (std::size_t s = 0; s < packedSubmeshes.size(); ++s)
        submeshes[s].assign(packedSubmeshes[s].begin(), packedSubmeshes[s].end());
    floatsUnpacked = true;
}

void Mesh::DropPacked() {
    if (packedVertices.empty())
        return;
    // Has to run before the packed arrays are cleared, as it reads them. Floats that an earlier
    // reader had unpacked are used as they are.
    UnpackFloats();
    packedVertices.clear();
    packedSubmeshes.clear();
    packedTextures.clear();
    packedFrame = {};
    // Reset so that a packed form set later is unpacked afresh instead of showing old floats.
    floatsUnpacked = false;
}

void Mesh::SetVertices(std::span<const Vector3> positions) {
    DropPacked();
    vertices.assign(positions.begin(), positions.end());
    const auto count = static_cast<std::uint32_t>(vertices.size());
    // An attribute that no longer matches the vertex count is emptied, not padded or cut. Going
    // from 8 vertices to 4 drops 8 normals, while a new set of 8 positions keeps them.
    const auto trim = [&](auto& list) {
        if (!list.empty() && list.size() != vertices.size())
            list.clear();
    };
    trim(normals);
    trim(colors);
    trim(uvs);
    trim(boneWeights);
    for (auto& triangles : submeshes) {
        // One index out of range empties the whole list of that submesh, not just the triangle
        // concerned. With 4 new vertices, a list of 0, 1, 2, 2, 3, 4 goes entirely because of the
        // 4. The submesh itself stays, so the numbering holds.
        if (std::all_of(triangles.begin(), triangles.end(), [&](std::uint32_t index) { return index < count; }))
            continue;
        LogError("Mesh \"{}\": triangles named vertices beyond the new {} and were removed", Name(), count);
        triangles.clear();
    }
    RecalculateBounds();
    Changed();
}

void Mesh::SetNormals(std::span<const Vector3> values) {
    // Comes before the length check, because the float vertices of a packed mesh may not be filled
    // yet and would give a count of 0. A refused call therefore also leaves a packed mesh in float
    // form. The other attribute setters follow the same order.
    DropPacked();
    if (!FitsVertices(values, vertices.size(), "normals", Name()))
        return;
    normals.assign(values.begin(), values.end());
    Changed();
}

void Mesh::SetColors(std::span<const Color32> values) {
    DropPacked();
    if (!FitsVertices(values, vertices.size(), "colours", Name()))
        return;
    colors.assign(values.begin(), values.end());
    Changed();
}

void Mesh::SetColors(std::span<const Color> values) {
    DropPacked();
    if (!FitsVertices(values, vertices.size(), "colours", Name()))
        return;
    // The assignment converts each Color to the Color32 that the mesh stores.
    colors.assign(values.begin(), values.end());
    Changed();
}

void Mesh::SetUvs(std::span<const Vector2> values) {
    DropPacked();
    if (!FitsVertices(values, vertices.size(), "texture coordinates", Name()))
        return;
    uvs.assign(values.begin(), values.end());
    Changed();
}

void Mesh::SetBoneWeights(std::span<const BoneWeight> values) {
    DropPacked();
    if (!FitsVertices(values, vertices.size(), "bone weights", Name()))
        return;
    boneWeights.assign(values.begin(), values.end());
    Changed();
}

void Mesh::SetBindPoses(std::span<const Matrix4> values) {
    // Bind poses go by bone and not by vertex, so there is no length to check here.
    DropPacked();
    bindPoses.assign(values.begin(), values.end());
    Changed();
}

void Mesh::SetSubmeshCount(int count) {
    DropPacked();
    // A count of 0 or less becomes 1, which keeps the rule that a mesh has at least one submesh.
    submeshes.resize(static_cast<std::size_t>(std::max(count, 1)));
    Changed();
}

std::span<const std::uint32_t> Mesh::Triangles(int submesh) const {
    UnpackFloats();
    // A negative submesh turns into a huge unsigned number in the cast, so at() throws for it as
    // well. The returned view is valid only until the submesh lists next change.
    return submeshes.at(static_cast<std::size_t>(submesh));
}

namespace {

// Checks a whole list before anything is stored, so that callers can refuse it without a half-made
// change. Seven indices fail at once, as 7 % 3 is 1; with 4 vertices the allowed indices are 0 to
// 3. The test for a negative index matters for int lists only.
template <class Index>
bool CheckTriangles(std::span<const Index> indices, std::size_t vertexCount, const std::string& name) {
    if (indices.size() % 3 != 0) {
        LogError("Mesh \"{}\": {} triangle indices is no whole number of triangles", name, indices.size());
        return false;
    }
    for (const Index index : indices)
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) {
            LogError("Mesh \"{}\": triangle index {} but only {} vertices", name, static_cast<long long>(index),
                     vertexCount);
            return false;
        }
    return true;
}

} // namespace

bool Mesh::SetTriangles(std::span<const int> indices, int submesh) {
    DropPacked();
    // Looked up first, so a submesh that does not exist throws whether or not the indices are
    // valid.
    auto& list = submeshes.at(static_cast<std::size_t>(submesh));
    if (!CheckTriangles(indices, vertices.size(), Name()))
        return false;
    list.assign(indices.begin(), indices.end());
    Changed();
    return true;
}

bool Mesh::SetTriangles(std::span<const std::uint32_t> indices, int submesh) {
    DropPacked();
    auto& list = submeshes.at(static_cast<std::size_t>(submesh));
    if (!CheckTriangles(indices, vertices.size(), Name()))
        return false;
    list.assign(indices.begin(), indices.end());
    Changed();
    return true;
}

bool Mesh::SetPackedVoxels(std::span<const PackedVoxelVertex> values,
                           std::span<const std::span<const std::uint16_t>> triangles, const PackedChunkFrame& frame) {
    if (values.size() > 65535) {
        LogError("Mesh \"{}\": {} packed vertices do not fit 16-bit indices; the mesh is left as it was", Name(),
                 values.size());
        return false;
    }
    // All lists are checked before Clear below, because a refusal must leave the old mesh whole.
    for (const auto& list : triangles)
        if (!CheckTriangles(list, values.size(), Name()))
            return false;
    Clear();
    // Stops here with the cleared mesh: a packed form without vertices would not count as packed
    // anyway.
    if (values.empty())
        return true;
    packedVertices.assign(values.begin(), values.end());
    packedSubmeshes.assign(triangles.size(), {});
    for (std::size_t s = 0; s < triangles.size(); ++s)
        packedSubmeshes[s].assign(triangles[s].begin(), triangles[s].end());
    // Vertices without any triangle list still get one empty submesh, as in the float form.
    if (packedSubmeshes.empty())
        packedSubmeshes.resize(1);
    // The textures and the frame have to be in place before DropPacked may run below, since
    // unpacking reads the frame.
    packedTextures.assign(frame.textures.begin(), frame.textures.end());
    packedFrame = frame;
    packedFrame.textures = packedTextures;
    // More textures than a draw's table holds: the mesh keeps the floats alone.
    if (packedTextures.size() > maxPackedTextures)
        DropPacked();
    // Works for either form: it reads the packed vertices if they are still there, and otherwise
    // the floats.
    RecalculateBounds();
    Changed();
    return true;
}

std::vector<std::uint32_t> Mesh::AllTriangles() const {
    std::vector<std::uint32_t> all;
    all.reserve(static_cast<std::size_t>(TriangleCount()) * 3);
    for (const auto& triangles : packedSubmeshes)
        all.insert(all.end(), triangles.begin(), triangles.end());
    // Once a reader has unpacked the mesh, submeshes holds the same triangles again, and adding
    // them would list each one twice.
    if (!packedVertices.empty())
        return all;
    for (const auto& triangles : submeshes)
        all.insert(all.end(), triangles.begin(), triangles.end());
    return all;
}

int Mesh::TriangleCount() const {
    std::size_t count = 0;
    for (const auto& triangles : packedSubmeshes)
        count += triangles.size();
    // The float lists count only when there is no packed form, for the same reason as in
    // AllTriangles.
    if (packedVertices.empty())
        for (const auto& triangles : submeshes)
            count += triangles.size();
    return static_cast<int>(count / 3);
}

// Negative extents are taken as positive, so the minimum never lies above the maximum. Center (1,
// 0, 0) with extents (-2, 1, 1) gives a box from (-1, -1, -1) to (3, 1, 1).
void Mesh::SetBounds(const Vector3& center, const Vector3& extents) {
    boundsMin = center - glm::abs(extents);
    boundsMax = center + glm::abs(extents);
}

void Mesh::RecalculateBounds() {
    if (!packedVertices.empty()) {
        // Positions are unpacked one at a time, so the bounds of a packed mesh do not cause the
        // float arrays to be filled. Starting from the first vertex and not from zero keeps the
        // origin out of the box unless the mesh reaches it.
        boundsMin = boundsMax = UnpackPosition(packedVertices.front(), packedFrame.voxelSize);
        for (const PackedVoxelVertex& vertex : packedVertices) {
            const Vector3 position = UnpackPosition(vertex, packedFrame.voxelSize);
            boundsMin = glm::min(boundsMin, position);
            boundsMax = glm::max(boundsMax, position);
        }
        return;
    }
    if (vertices.empty()) {
        boundsMin = boundsMax = Vector3(0);
        return;
    }
    boundsMin = boundsMax = vertices.front();
    for (const Vector3& vertex : vertices) {
        boundsMin = glm::min(boundsMin, vertex);
        boundsMax = glm::max(boundsMax, vertex);
    }
}

void Mesh::RecalculateNormals() {
    DropPacked();
    // Sums are kept per index, so two vertices at the same place stay separate and a hard edge
    // between them stays hard. A face's cross product is twice its area long: right-angled legs of
    // 2 and 2 add 4, legs of 1 and 1 add 1.
    std::vector<Vector3> sums(vertices.size(), Vector3(0));
    for (const auto& triangles : submeshes)
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const auto a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            // Not normalised, so that larger triangles weigh more.
            const Vector3 face = Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            sums[a] += face;
            sums[b] += face;
            sums[c] += face;
        }
    for (Vector3& sum : sums)
        sum = Normalized(sum);
    normals = std::move(sums);
    Changed();
}

// Applies the setters' rules to data that was read straight into the fields, but throws where they
// log. Without these checks a bad index would reach code that uses it on the vertices unchecked,
// such as RecalculateNormals.
void Mesh::AfterRead() {
    const auto count = vertices.size();
    const auto check = [&](std::size_t size, std::string_view what) {
        if (size != 0 && size != count)
            throw std::runtime_error(fmt::format("{} {} for {} vertices", size, what, count));
    };
    check(normals.size(), "normals");
    check(colors.size(), "colours");
    check(uvs.size(), "texture coordinates");
    if (submeshes.empty())
        submeshes.resize(1);
    for (const auto& triangles : submeshes) {
        if (triangles.size() % 3 != 0)
            throw std::runtime_error(
                fmt::format("{} triangle indices is no whole number of triangles", triangles.size()));
        for (const std::uint32_t index : triangles)
            if (index >= count)
                throw std::runtime_error(fmt::format("triangle index {} but only {} vertices", index, count));
    }
    // The bounds are not among the described fields, so they have to be worked out from the
    // vertices that were read.
    RecalculateBounds();
    Changed();
}

namespace {

/// Six faces of four vertices each, every face with its own normal and UVs from 0 to 1.
std::shared_ptr<Mesh> BuildBox(const Vector3& size) {
    const Vector3 h = size * 0.5f;
    struct Face {
        Vector3 normal, right, up;
    };
    // Right and up as seen from outside looking at the face, so that (up - o) x (right - o) points outwards.
    const Face faces[] = {
        {Axis::back, Axis::right, Axis::up},    {Axis::forward, Axis::left, Axis::up},
        {Axis::right, Axis::forward, Axis::up}, {Axis::left, Axis::back, Axis::up},
        {Axis::up, Axis::right, Axis::forward}, {Axis::down, Axis::right, Axis::back},
    };
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;
    for (const Face& face : faces) {
        // Index of this face's first corner: 0, 4, 8 and so on. Corners are not shared between
        // faces, because each face needs its own normal and UVs.
        const int first = static_cast<int>(positions.size());
        // The products go by component, so each direction picks its own half edge. For a size of
        // (2, 4, 6) the back face has its centre at (0, 0, -3) and its first corner at (-1, -2,
        // -3).
        const Vector3 center = face.normal * h;
        const Vector3 right = face.right * h, up = face.up * h;
        positions.push_back(center - right - up);
        positions.push_back(center - right + up);
        positions.push_back(center + right + up);
        positions.push_back(center + right - up);
        for (int i = 0; i < 4; ++i)
            normals.push_back(face.normal);
        uvs.insert(uvs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        // Splits the face along the diagonal from its first to its third corner; the second face
        // gets 4, 5, 6 and 4, 6, 7.
        triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUvs(uvs);
    mesh->SetTriangles(triangles);
    return mesh;
}

} // namespace

std::shared_ptr<Mesh> Mesh::MakeBox(const Vector3& size) {
    auto mesh = BuildBox(size);
    mesh->SetName("Box");
    return mesh;
}

std::shared_ptr<Mesh> Mesh::MakeSphere(float radius, int segments) {
    segments = std::max(segments, 3);
    // Half as many rings as segments keeps the quads about square at the equator, and two is the
    // least that gives the sphere a middle. 24 segments make 12 rings, 13 * 25 = 325 vertices and
    // 576 triangles.
    const int rings = std::max(segments / 2, 2);
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    std::vector<int> triangles;
    for (int ring = 0; ring <= rings; ++ring) {
        const float v = static_cast<float>(ring) / static_cast<float>(rings);
        const float polar = v * std::numbers::pi_v<float>;
        // Runs to segments inclusive: the last column lies on the first but has u = 1 instead of
        // 0, so the texture does not run backwards across the seam.
        for (int segment = 0; segment <= segments; ++segment) {
            const float u = static_cast<float>(segment) / static_cast<float>(segments);
            const float azimuth = u * 2 * std::numbers::pi_v<float>;
            // Ring 0 is the bottom pole, where v is 0, and the last ring is the top, where v is 1.
            // The vector has length 1, so it serves as the normal and, scaled, as the position.
            const Vector3 normal(std::sin(polar) * std::sin(azimuth), -std::cos(polar),
                                 std::sin(polar) * std::cos(azimuth));
            positions.push_back(normal * radius);
            normals.push_back(normal);
            uvs.emplace_back(u, v);
        }
    }
    const int stride = segments + 1;
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            // Here a and c are neighbours on one ring, with b and d above them. With 24 segments,
            // ring 1 and segment 0 give a = 25, b = 50, c = 26, d = 51. At the poles one triangle
            // of each pair shrinks to practically no area.
            const int a = ring * stride + segment, b = a + stride, c = a + 1, d = b + 1;
            // Listed so that each triangle faces outwards.
            triangles.insert(triangles.end(), {a, d, b, a, c, d});
        }
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName("Sphere");
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUvs(uvs);
    mesh->SetTriangles(triangles);
    return mesh;
}

// Built on the first call and kept until the program ends, with every caller getting the same
// object.
std::shared_ptr<Mesh> Mesh::Cube() {
    static const auto cube = [] {
        auto mesh = BuildBox(Vector3(1));
        mesh->SetName("Cube");
        return mesh;
    }();
    return cube;
}

std::shared_ptr<Mesh> Mesh::Quad() {
    static const auto quad = [] {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetName("Quad");
        const Vector3 positions[] = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}};
        const Vector3 normals[] = {Axis::back, Axis::back, Axis::back, Axis::back};
        const Vector2 uvs[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // For the first triangle, (b - a) x (c - a) is (0, 1, 0) x (1, 1, 0) = (0, 0, -1), which
        // agrees with the normals.
        const int triangles[] = {0, 1, 2, 0, 2, 3};
        mesh->SetVertices(positions);
        mesh->SetNormals(normals);
        mesh->SetUvs(uvs);
        mesh->SetTriangles(triangles);
        return mesh;
    }();
    return quad;
}

std::shared_ptr<Mesh> Mesh::Sphere() {
    static const auto sphere = MakeSphere(0.5f, 24);
    return sphere;
}

void Mesh::Describe(TypeBuilder<Mesh>& type) {
    type.Base<Asset>();
    type.Field("vertices", &Mesh::vertices);
    type.Field("normals", &Mesh::normals);
    type.Field("colors", &Mesh::colors);
    type.Field("uvs", &Mesh::uvs);
    type.Field("submeshes", &Mesh::submeshes);
    type.AfterRead(&Mesh::AfterRead);
    // A packed mesh is written, and copied field by field, as its floats.
    type.BeforeWrite(&Mesh::UnpackFloats);
    // Paths are compared exactly, including case, and any other path gives null.
    type.Attribute(AssetLookup{[](std::string_view path) -> std::shared_ptr<Asset> {
        if (path == "Builtin/Cube")
            return Cube();
        if (path == "Builtin/Quad")
            return Quad();
        if (path == "Builtin/Sphere")
            return Sphere();
        return nullptr;
    }});
}

} // namespace engine
