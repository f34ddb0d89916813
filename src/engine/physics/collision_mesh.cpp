#include "engine/physics/collision_mesh.h"

#include "engine/physics/internal/world.h"

#include <LinearMath/btConvexHullComputer.h>

#include <unordered_map>

namespace engine {
namespace {

/// Points closer than this count as one when finding neighbouring triangles.
constexpr float weldDistance = 1e-4f;

struct CellHash {
    std::size_t operator()(const glm::ivec3& cell) const {
        return (static_cast<std::size_t>(cell.x) * 73856093u) ^ (static_cast<std::size_t>(cell.y) * 19349663u) ^
               (static_cast<std::size_t>(cell.z) * 83492791u);
    }
};

/// One number per distinct position, so that triangles with copies of a corner still find each other.
std::vector<std::uint32_t> WeldPositions(std::span<const Vector3> vertices) {
    std::unordered_map<glm::ivec3, std::uint32_t, CellHash> cells;
    cells.reserve(vertices.size());
    std::vector<std::uint32_t> welded(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const glm::ivec3 cell(glm::round(vertices[i] / weldDistance));
        welded[i] = cells.try_emplace(cell, static_cast<std::uint32_t>(cells.size())).first->second;
    }
    return welded;
}

std::vector<std::uint8_t> FindOpenEdges(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices) {
    const std::vector<std::uint32_t> welded = WeldPositions(vertices);
    const auto key = [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t p = welded[a], q = welded[b];
        return p < q ? p << 32 | q : q << 32 | p;
    };
    std::unordered_map<std::uint64_t, int> uses;
    uses.reserve(indices.size());
    for (std::size_t t = 0; t < indices.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            ++uses[key(indices[t + e], indices[t + (e + 1) % 3])];
    std::vector<std::uint8_t> open(indices.size() / 3, 0);
    for (std::size_t t = 0; t < indices.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            if (uses[key(indices[t + e], indices[t + (e + 1) % 3])] == 1)
                open[t / 3] |= static_cast<std::uint8_t>(1u << e);
    return open;
}

CollisionMeshBuild Failure(std::string reason) {
    return {nullptr, std::move(reason)};
}

} // namespace

CollisionMesh::~CollisionMesh() = default;

CollisionMeshBuild CollisionMesh::Triangles(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices,
                                            std::span<const Vector2> uvs) {
    if (indices.size() % 3 != 0)
        return Failure(fmt::format("{} indices are no whole number of triangles", indices.size()));
    if (!uvs.empty() && uvs.size() != vertices.size())
        return Failure(fmt::format("{} texture coordinates for {} vertices", uvs.size(), vertices.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!IsFinite(vertices[i]))
            return Failure(fmt::format("vertex {} is not finite", i));
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= vertices.size())
            return Failure(fmt::format("index {} is {}, past the {} vertices", i, indices[i], vertices.size()));

    std::shared_ptr<CollisionMesh> mesh(new CollisionMesh());
    mesh->vertices.assign(vertices.begin(), vertices.end());
    mesh->uvs.assign(uvs.begin(), uvs.end());
    bool droppedAny = false;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const Vector3& a = vertices[indices[t]];
        const Vector3 area = Cross(vertices[indices[t + 1]] - a, vertices[indices[t + 2]] - a);
        if (SquaredLength(area) <= 1e-14f) {
            droppedAny = true;
            continue;
        }
        mesh->indices.insert(mesh->indices.end(), indices.begin() + t, indices.begin() + t + 3);
        mesh->sourceTriangles.push_back(static_cast<int>(t / 3));
    }
    if (mesh->indices.empty())
        return Failure("the mesh has no triangle with an area");
    if (!droppedAny)
        mesh->sourceTriangles.clear();

    mesh->boundsMin = mesh->boundsMax = vertices[mesh->indices[0]];
    for (const std::uint32_t index : mesh->indices) {
        mesh->boundsMin = glm::min(mesh->boundsMin, vertices[index]);
        mesh->boundsMax = glm::max(mesh->boundsMax, vertices[index]);
    }
    mesh->openEdges = FindOpenEdges(mesh->vertices, mesh->indices);

    auto shapes = std::make_unique<physics_detail::MeshShapes>();
    shapes->triangles = std::make_unique<btTriangleIndexVertexArray>(
        mesh->TriangleCount(), reinterpret_cast<int*>(mesh->indices.data()), 3 * sizeof(std::uint32_t),
        static_cast<int>(mesh->vertices.size()), reinterpret_cast<btScalar*>(mesh->vertices.data()), sizeof(Vector3));
    shapes->tree = std::make_unique<btBvhTriangleMeshShape>(shapes->triangles.get(), true, true);
    shapes->edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shapes->tree.get(), shapes->edges.get());
    mesh->shapes = std::move(shapes);
    return {std::move(mesh), {}};
}

CollisionMeshBuild CollisionMesh::Hull(std::span<const Vector3> points) {
    if (points.size() < 4)
        return Failure(fmt::format("a hull needs at least 4 points, not {}", points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!IsFinite(points[i]))
            return Failure(fmt::format("point {} is not finite", i));

    btConvexHullComputer computer;
    computer.compute(reinterpret_cast<const float*>(points.data()), sizeof(Vector3), static_cast<int>(points.size()), 0,
                     0);

    std::shared_ptr<CollisionMesh> mesh(new CollisionMesh());
    mesh->convex = true;
    for (int i = 0; i < computer.vertices.size(); ++i)
        mesh->vertices.push_back(physics_detail::FromBt(computer.vertices[i]));
    for (int f = 0; f < computer.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        const int corner = first->getSourceVertex();
        for (const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace(); edge->getTargetVertex() != corner;
             edge = edge->getNextEdgeOfFace()) {
            mesh->indices.push_back(static_cast<std::uint32_t>(corner));
            mesh->indices.push_back(static_cast<std::uint32_t>(edge->getSourceVertex()));
            mesh->indices.push_back(static_cast<std::uint32_t>(edge->getTargetVertex()));
        }
    }

    // A slab's thickness is about twice its volume over its surface.
    double volume = 0, surface = 0;
    for (std::size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
        const glm::dvec3 a = mesh->vertices[mesh->indices[t]], b = mesh->vertices[mesh->indices[t + 1]],
                         c = mesh->vertices[mesh->indices[t + 2]];
        volume += glm::dot(a, glm::cross(b, c)) / 6;
        surface += glm::length(glm::cross(b - a, c - a)) / 2;
    }
    if (mesh->vertices.size() < 4 || surface < 1e-10 || 2 * std::abs(volume) / surface < 1e-4)
        return Failure(
            fmt::format("the {} points hold no volume: they lie on a plane, a line or a point", points.size()));

    mesh->boundsMin = mesh->boundsMax = mesh->vertices[0];
    for (const Vector3& vertex : mesh->vertices) {
        mesh->boundsMin = glm::min(mesh->boundsMin, vertex);
        mesh->boundsMax = glm::max(mesh->boundsMax, vertex);
    }
    mesh->shapes = std::make_unique<physics_detail::MeshShapes>();
    return {std::move(mesh), {}};
}

} // namespace engine
