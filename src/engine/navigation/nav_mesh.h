#pragma once

#include "engine/core/event.h"
#include "engine/core/task.h"
#include "engine/math/bounds.h"
#include "engine/scene/scene.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace engine {

template <class T>
class TypeBuilder;
class Mesh;

/// Areas tell kinds of ground apart for costs and masks. These three exist from the start.
namespace NavArea {
inline constexpr int walkable = 0;
inline constexpr int notWalkable = 1; ///< Sources of this area carve nothing and carry nothing.
inline constexpr int jump = 2;        ///< Where off-mesh links go by default.
inline constexpr int count = 32;
/// Masks cover the areas 0 to 15.
inline constexpr int allAreas = -1;
} // namespace NavArea

/// Triangles in their own space, shared and never changed once made, so that a build on a worker may read them.
struct NavMeshGeometry {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> indices; ///< Three a triangle, facing along (b - a) x (c - a).

    /// A copy of a mesh's vertices and of the triangles of all its submeshes.
    static std::shared_ptr<const NavMeshGeometry> FromMesh(const Mesh& mesh);
};

/// One piece of ground for a build: a plain value, read on a worker.
struct NavMeshBuildSource {
    enum class Shape { Mesh, Box };

    Shape shape = Shape::Mesh;
    std::shared_ptr<const NavMeshGeometry> geometry; ///< For a mesh.
    Vector3 size{1};                                 ///< For a box, centred on its origin; m
    Matrix4 transform{1};                            ///< Its space to the world.
    int area = NavArea::walkable;
};

/// How a mesh is made for one kind of agent.
struct NavMeshBuildSettings {
    int agentTypeId = 0;
    float agentRadius = 0.5f; ///< m
    float agentHeight = 2.f;  ///< m
    float agentSlope = 45.f;  ///< Steepest walkable ground, degrees.
    float agentClimb = 0.75f; ///< Highest step, m
    float voxelSize = 0;      ///< m; 0 takes a third of the radius.
    int tileSize = 64;        ///< Voxels along a tile's side.

    float VoxelSize() const { return voxelSize > 0 ? voxelSize : agentRadius / 3; }

    static void Describe(TypeBuilder<NavMeshBuildSettings>& type);
};

/// Which areas a query may cross and what each costs per metre.
struct NavMeshQueryFilter {
    int areaMask = NavArea::allAreas;
    int agentTypeId = 0;
    /// Per area; none takes the defaults of `NavMesh::SetAreaCost`.
    std::optional<std::array<float, NavArea::count>> areaCosts;

    static void Describe(TypeBuilder<NavMeshQueryFilter>& type);
};

enum class NavMeshPathStatus {
    Complete, ///< It ends at the target.
    Partial,  ///< It ends as near to the target as the mesh allows.
    Invalid,  ///< There is no path, not even a part of one.
};

/// The corners of a path, its start and its end among them. Reuse one for every query.
class NavMeshPath {
public:
    NavMeshPathStatus Status() const { return status; }
    std::span<const Vector3> Corners() const { return corners; }
    void Clear();

private:
    friend class NavMesh;

    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    std::vector<Vector3> corners;
};

struct NavMeshHit {
    Vector3 position;
    Vector3 normal;     ///< Of the edge that a raycast stopped at; up for a sampled position.
    float distance = 0; ///< m
    int area = NavArea::walkable;
    bool hit = false;
};

/// The walkable polygons as triangles, in the world.
struct NavMeshTriangulation {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<int> areas; ///< One a triangle.
};

class NavMeshData;

/// A build started by `NavMesh::BuildAsync`. It fails only on bad settings or sources, which are logged.
struct NavMeshBuildOperation : AsyncOperation {
    /// The result is thrown away; `isDone` follows soon, with `cancelled` set and the data left as it was.
    void Cancel() { cancellation.Cancel(); }
    bool cancelled = false;

    Cancellation cancellation;
};

/// A built mesh. It stays as it is until a new build replaces it, and is queried once added to `NavMesh`.
class NavMeshData : public Tracked {
public:
    NavMeshData();
    ~NavMeshData() override;
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    bool IsEmpty() const;
    const NavMeshBuildSettings& Settings() const;
    /// Where the built mesh lies, the sources as far as they were taken in.
    Bounds SourceBounds() const;

    /// What a build made; opaque outside the navigation folder. Null before the first build.
    struct Built;
    std::unique_ptr<Built> built;
};

/// The handle of data added to `NavMesh`. Removing it twice does nothing.
class NavMeshDataInstance {
public:
    bool Valid() const;
    void Remove();

private:
    friend class NavMesh;
    int id = 0;
};

/// The navigation meshes that the scene walks on, their builds, links and carving, and the queries over them.
/// Queries go to the added data of the filter's agent type, the latest added first. Main thread only; builds run on
/// the engine's workers over copies of their sources.
class NavMesh {
public:
    /// The settings that `agentTypeId` is built with; a new id starts with the defaults.
    static NavMeshBuildSettings GetSettings(int agentTypeId);
    static void SetSettings(const NavMeshBuildSettings& settings);

    /// Default costs per metre of areas, used by filters that bring none. Walkable and most others cost 1, jump 2.
    static void SetAreaCost(int area, float cost);
    static float GetAreaCost(int area);

    /// Builds `data` from the sources within `bounds` (all of them when it is empty), on a worker. The data keeps what
    /// it had, and stays in use, until the new mesh is swapped in on the main thread.
    static std::shared_ptr<NavMeshBuildOperation> BuildAsync(const std::shared_ptr<NavMeshData>& data,
                                                             const NavMeshBuildSettings& settings,
                                                             std::vector<NavMeshBuildSource> sources,
                                                             const Bounds& bounds = {});
    /// The same, finishing inside the call. False when it failed, which is logged.
    static bool Build(const std::shared_ptr<NavMeshData>& data, const NavMeshBuildSettings& settings,
                      std::vector<NavMeshBuildSource> sources, const Bounds& bounds = {});

    static NavMeshDataInstance AddData(std::shared_ptr<NavMeshData> data);
    static void RemoveAllData();

    /// The nearest point of the mesh within `maxDistance` of `position`, in any direction.
    static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance,
                               const NavMeshQueryFilter& filter = {});
    /// Fills `path` and says whether there is one, complete or partial. Both ends are first taken to the mesh, within
    /// a few metres.
    static bool CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& filter,
                              NavMeshPath& path);
    /// Walks along the mesh towards `target`: false, with the hit where it stops, when an edge is in the way.
    static bool Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit,
                        const NavMeshQueryFilter& filter = {});
    static NavMeshTriangulation CalculateTriangulation(int agentTypeId = 0);

    /// Carving and links change the mesh a little later, at the next frame.
    static bool IsUpToDate();
    /// Finishes pending carving and link changes now.
    static void Update();
};

} // namespace engine
