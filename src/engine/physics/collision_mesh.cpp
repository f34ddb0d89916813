#include "engine/physics/collision_mesh.h"

#include "engine/physics/internal/world.h"

#include <LinearMath/btConvexHullComputer.h>
#include <fmt/format.h>

#include <algorithm>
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

/// Each triangle's edges, sorted so that the edges with the same two welded corners lie next to each other.
struct EdgeUse {
    std::uint64_t key;
    std::uint32_t triangle;
    std::uint32_t edge;
};

std::vector<EdgeUse> SortedEdges(std::span<const Vector3> vertices, std::span<const std::uint32_t> indices) {
    const std::vector<std::uint32_t> welded = WeldPositions(vertices);
    std::vector<EdgeUse> edges;
    edges.reserve(indices.size());
    for (std::size_t t = 0; t < indices.size(); t += 3)
        for (std::uint32_t e = 0; e < 3; ++e) {
            const std::uint64_t p = welded[indices[t + e]], q = welded[indices[t + (e + 1) % 3]];
            edges.push_back({p < q ? p << 32 | q : q << 32 | p, static_cast<std::uint32_t>(t / 3), e});
        }
    std::sort(edges.begin(), edges.end(), [](const EdgeUse& a, const EdgeUse& b) {
        return a.key != b.key ? a.key < b.key : a.triangle < b.triangle;
    });
    return edges;
}

/// Calls `run` with each group of edges that share their welded corners.
template <typename Run>
void ForEachSharedEdge(const std::vector<EdgeUse>& edges, Run&& run) {
    for (std::size_t begin = 0, end; begin < edges.size(); begin = end) {
        end = begin + 1;
        while (end < edges.size() && edges[end].key == edges[begin].key)
            ++end;
        run(std::span<const EdgeUse>(edges.data() + begin, end - begin));
    }
}

std::vector<std::uint8_t> FindOpenEdges(std::size_t triangles, const std::vector<EdgeUse>& edges) {
    std::vector<std::uint8_t> open(triangles, 0);
    ForEachSharedEdge(edges, [&](std::span<const EdgeUse> group) {
        if (group.size() == 1)
            open[group[0].triangle] |= static_cast<std::uint8_t>(1u << group[0].edge);
    });
    return open;
}

/// The contact smoothing's data for the edge that triangle `a` shares with triangle `b`, if they share one: the
/// angle between their faces across it, whether it is convex, and whether `b`'s normal is to be turned over. The
/// physics library reads these when a contact lands on an inner edge. Corners match within the map's distance, and
/// slivers take part in nothing.
class EdgeAngles : public btTriangleCallback {
public:
    explicit EdgeAngles(btTriangleInfoMap& map) : map(map) {}

    void Between(const btVector3* a, int aIndex, const btVector3* b) {
        const btScalar limit = map.m_equalVertexThreshold;
        if ((b[1] - b[0]).cross(b[2] - b[0]).length2() < limit || (a[1] - a[0]).cross(a[2] - a[0]).length2() < limit)
            return;
        int shared = 0;
        int inA[3] = {-1, -1, -1}, inB[3] = {-1, -1, -1};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if ((a[i] - b[j]).length2() < limit) {
                    inA[shared] = i;
                    inB[shared] = j;
                    if (++shared >= 3)
                        return; // the same triangle twice
                }
        if (shared != 2)
            return;
        // The edge runs c-a rather than a-c, so that the angle's sign holds for every edge alike.
        if (inA[0] == 0 && inA[1] == 2) {
            inA[0] = 2;
            inA[1] = 0;
            std::swap(inB[0], inB[1]);
        }
        btTriangleInfo* info = map.find(aIndex);
        if (!info) {
            map.insert(aIndex, btTriangleInfo());
            info = map.find(aIndex);
        }
        const int sumA = inA[0] + inA[1];
        const int otherA = 3 - sumA, otherB = 3 - (inB[0] + inB[1]);
        const btVector3 normalA = (a[1] - a[0]).cross(a[2] - a[0]).normalized();
        const btVector3 bTurned[3] = {b[inB[1]], b[inB[0]], b[otherB]};
        const btVector3 normalB = (bTurned[1] - bTurned[0]).cross(bTurned[2] - bTurned[0]).normalized();
        const btVector3 edge = (a[inA[1]] - a[inA[0]]).normalized();
        btVector3 acrossA = edge.cross(normalA).normalize();
        if (acrossA.dot(a[otherA] - a[inA[0]]) < 0)
            acrossA *= -1;
        btVector3 acrossB = edge.cross(normalB).normalize();
        if (acrossB.dot(b[otherB] - b[inB[0]]) < 0)
            acrossB *= -1;

        btScalar corrected = 0;
        bool convex = false;
        btVector3 fold = acrossA.cross(acrossB);
        if (fold.length2() >= map.m_planarEpsilon) {
            fold.normalize();
            const btVector3 up = fold.cross(acrossA).normalize();
            const btScalar angle = btAtan2(acrossB.dot(up), acrossB.dot(acrossA));
            convex = normalA.dot(acrossB) < 0;
            corrected = convex ? SIMD_PI - angle : angle - SIMD_PI;
        }

        // Which of the triangle's edges it is: a-b, c-a or b-c (two distinct corners of 0 to 2 sum to 1, 2 or 3).
        static constexpr int convexFlag[4] = {0, TRI_INFO_V0V1_CONVEX, TRI_INFO_V2V0_CONVEX, TRI_INFO_V1V2_CONVEX};
        static constexpr int swapFlag[4] = {0, TRI_INFO_V0V1_SWAP_NORMALB, TRI_INFO_V2V0_SWAP_NORMALB,
                                            TRI_INFO_V1V2_SWAP_NORMALB};
        const btVector3 axis = sumA == 1 ? a[0] - a[1] : sumA == 2 ? a[2] - a[0] : a[1] - a[2];
        if (quatRotate(btQuaternion(axis, -corrected), normalA).dot(normalB) < 0)
            info->m_flags |= swapFlag[sumA];
        (sumA == 1 ? info->m_edgeV0V1Angle : sumA == 2 ? info->m_edgeV2V0Angle : info->m_edgeV1V2Angle) = -corrected;
        if (convex)
            info->m_flags |= convexFlag[sumA];
    }

    /// For the tree's search around one triangle.
    void processTriangle(btVector3* triangle, int, int index) override {
        if (index != current)
            Between(currentCorners, current, triangle);
    }

    int current = -1;
    const btVector3* currentCorners = nullptr;

private:
    btTriangleInfoMap& map;
};

/// Fills the contact smoothing's data of each triangle from the triangles that share its edges. Where more than two
/// triangles meet on an edge, the last one met in the tree's order gives the angle; for those triangles the tree is
/// searched around them, so that they get what the library's own routine gives them.
void FindEdgeAngles(const btBvhTriangleMeshShape& tree, std::span<const Vector3> vertices,
                    std::span<const std::uint32_t> indices, const std::vector<EdgeUse>& edges, btTriangleInfoMap& map) {
    const std::size_t count = indices.size() / 3;
    const auto corners = [&](std::size_t t, btVector3* out) {
        for (int i = 0; i < 3; ++i)
            out[i] = physics_detail::ToBt(vertices[indices[3 * t + i]]);
    };
    std::vector<std::uint8_t> crowded(count, 0);
    ForEachSharedEdge(edges, [&](std::span<const EdgeUse> group) {
        if (group.size() > 2)
            for (const EdgeUse& use : group)
                crowded[use.triangle] = 1;
    });
    // Nor has a triangle with two corners welded into one a regular edge to look up.
    for (const EdgeUse& use : edges)
        if (use.key >> 32 == (use.key & 0xffffffffu))
            crowded[use.triangle] = 1;

    EdgeAngles angles(map);
    btVector3 a[3], b[3];
    ForEachSharedEdge(edges, [&](std::span<const EdgeUse> group) {
        if (group.size() != 2 || group[0].triangle == group[1].triangle)
            return;
        for (int side = 0; side < 2; ++side) {
            const std::uint32_t mine = group[side].triangle, other = group[1 - side].triangle;
            if (crowded[mine])
                continue;
            corners(mine, a);
            corners(other, b);
            angles.Between(a, static_cast<int>(mine), b);
        }
    });
    for (std::size_t t = 0; t < count; ++t) {
        if (!crowded[t])
            continue;
        corners(t, a);
        btVector3 low = a[0], high = a[0];
        for (int i = 1; i < 3; ++i) {
            low.setMin(a[i]);
            high.setMax(a[i]);
        }
        angles.current = static_cast<int>(t);
        angles.currentCorners = a;
        tree.processAllTriangles(&angles, low, high);
    }
}

/// Which edges of each triangle the library's contact smoothing looks at, those with an entry in the map whose angle
/// is under its limit (open edges keep the entry's full turn), and where each triangle's entry lies in the map.
void ListSmoothedEdges(physics_detail::MeshShapes& shapes, std::size_t triangles) {
    const btTriangleInfoMap& map = *shapes.edges;
    shapes.smoothedEdges.assign(triangles, 0);
    shapes.edgeSlots.assign(triangles, -1);
    for (std::size_t t = 0; t < triangles; ++t) {
        const int slot = map.findIndex(static_cast<int>(t));
        if (slot < 0)
            continue;
        const btTriangleInfo* info = map.getAtIndex(slot);
        const btScalar angles[3] = {info->m_edgeV0V1Angle, info->m_edgeV1V2Angle, info->m_edgeV2V0Angle};
        for (int edge = 0; edge < 3; ++edge)
            if (btFabs(angles[edge]) < map.m_maxEdgeAngleThreshold)
                shapes.smoothedEdges[t] |= static_cast<std::uint8_t>(1u << edge);
        shapes.edgeSlots[t] = slot;
    }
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
    const std::vector<EdgeUse> edges = SortedEdges(mesh->vertices, mesh->indices);
    mesh->openEdges = FindOpenEdges(mesh->indices.size() / 3, edges);

    auto shapes = std::make_unique<physics_detail::MeshShapes>();
    shapes->triangles = std::make_unique<btTriangleIndexVertexArray>(
        mesh->TriangleCount(), reinterpret_cast<int*>(mesh->indices.data()), 3 * sizeof(std::uint32_t),
        static_cast<int>(mesh->vertices.size()), reinterpret_cast<btScalar*>(mesh->vertices.data()), sizeof(Vector3));
    shapes->tree = std::make_unique<btBvhTriangleMeshShape>(shapes->triangles.get(), true, true);
    shapes->edges = std::make_unique<btTriangleInfoMap>();
    FindEdgeAngles(*shapes->tree, mesh->vertices, mesh->indices, edges, *shapes->edges);
    shapes->tree->setTriangleInfoMap(shapes->edges.get());
    ListSmoothedEdges(*shapes, mesh->indices.size() / 3);
    shapes->tree->setUserPointer(shapes.get());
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
