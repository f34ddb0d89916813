/*
 * Builds walkable meshes from source geometry with Recast, keeps them in Detour tile caches that
 * can be changed at run time, and answers queries on them. A build gathers world triangles,
 * rasterises them tile by tile into cache layers and makes mesh tiles from those; on a worker or
 * not, its result enters a `NavMeshData` on the main thread. Queries find their build by agent
 * type through the system's instance list. A refresh lays changed links and moved obstacles onto
 * the builds and has their caches redo tiles. Settings and costs live in one shared registry.
 */
#include "engine/navigation/nav_mesh.h"

#include "engine/core/job_pool.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/navigation/internal/navigation_system.h"
#include "engine/navigation/nav_mesh_obstacle.h"
#include "engine/navigation/off_mesh_link.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>

namespace engine {

namespace {

// Sizes both the query's node pool and the path buffers. A route that needs more polygons is cut
// off and reported as partial.
constexpr int maxPathPolygons = 2048;
constexpr int maxObstacles = 2048;
/// Areas above this carry the costs of links that override theirs.
constexpr int linkCostAreaBase = NavArea::count;
// Detour knows 64 areas in all, so the named areas and the link slots have to share them.
constexpr int linkCostSlots = 64 - linkCostAreaBase;

// Settings and costs outside any one build. Area costs are read when a query makes its filter, so
// a new cost applies without a rebuild.
struct Registry {
    std::map<int, NavMeshBuildSettings> settings;
    std::array<float, NavArea::count> areaCosts = [] {
        std::array<float, NavArea::count> costs;
        costs.fill(1.f);
        costs[NavArea::jump] = 2.f;
        return costs;
    }();
    // Entry i is the cost of area `linkCostAreaBase + i`. Entries are only ever appended, because
    // polygons in existing builds carry the slot number.
    std::vector<float> linkCosts;
};

/// The builds on workers, for frames that wait for them.
struct RunningBuilds {
    // Guards `count`, which the main thread raises and workers lower.
    std::mutex mutex;
    std::condition_variable finished;
    int count = 0;
};

RunningBuilds& Running() {
    static RunningBuilds running;
    return running;
}

Registry& Shared() {
    static Registry registry;
    return registry;
}

/// The area of a link polygon, which for a cost of its own is one of the slots above the named areas.
int LinkArea(int area, float costOverride) {
    // A cost of zero or less means that the link has none of its own and keeps its named area,
    // brought into range.
    if (costOverride <= 0)
        return Clamp(area, 0, NavArea::count - 1);
    // Links with exactly the same cost share a slot. If 3 and 5 were taken in that order, a link
    // costing 5 gets `linkCostAreaBase + 1`.
    auto& costs = Shared().linkCosts;
    for (std::size_t i = 0; i < costs.size(); ++i)
        if (costs[i] == costOverride)
            return linkCostAreaBase + static_cast<int>(i);
    if (static_cast<int>(costs.size()) < linkCostSlots) {
        costs.push_back(costOverride);
        return linkCostAreaBase + static_cast<int>(costs.size()) - 1;
    }
    // Out of slots: the nearest cost in use is close enough.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < costs.size(); ++i)
        if (std::abs(costs[i] - costOverride) < std::abs(costs[nearest] - costOverride))
            nearest = i;
    return linkCostAreaBase + static_cast<int>(nearest);
}

// A slot holds only a cost, not the link's named area, so a link with its own cost is reported as
// a jump whatever area it was given.
int UserArea(unsigned char detourArea) {
    return detourArea >= linkCostAreaBase ? NavArea::jump : detourArea;
}

// A plain copy of one link's values, so that a build on a worker need not touch scene objects.
struct LinkData {
    Vector3 start, end;
    float radius = 1;
    bool biDirectional = true;
    unsigned char area = NavArea::jump;
    unsigned int id = 0;
};

/// Layers are stored as they are: they are small, and speed matters more here than memory.
struct PlainCompressor final : dtTileCacheCompressor {
    // Nothing is compressed, so the output is never larger than the input.
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed, const int maxSize,
                      int* compressedSize) override {
        // Checked before the copy, which would otherwise run past the end of the cache's buffer.
        if (bufferSize > maxSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override {
        if (compressedSize > maxBufferSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

/// Turns the layers' areas into ours, and puts the links into each tile as it is built.
struct MeshProcess final : dtTileCacheMeshProcess {
    // The links as given; the vectors below hold the same data in the parallel arrays that Detour
    // asks for. `process` hands out pointers into them, so they must not change while tiles are
    // being built.
    std::vector<LinkData> links;
    std::vector<float> verts, radii;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas, directions;
    std::vector<unsigned int> ids;

    // Changes only what later tile builds will see. Mesh tiles that exist already keep their old
    // links until they are rebuilt, which is why `UpdateLinks` rebuilds right after this.
    void SetLinks(std::vector<LinkData> newLinks) {
        links = std::move(newLinks);
        // All are cleared together, since the same index must mean the same link in each. `verts`
        // alone has six floats per link, start then end.
        verts.clear(), radii.clear(), flags.clear(), areas.clear(), directions.clear(), ids.clear();
        for (const LinkData& link : links) {
            verts.insert(verts.end(), {link.start.x, link.start.y, link.start.z, link.end.x, link.end.y, link.end.z});
            radii.push_back(link.radius);
            // One bit per area, matched against `areaMask` in the query filter. A link in a cost
            // slot gets the jump bit, as slot numbers do not fit into 16 flag bits.
            flags.push_back(static_cast<unsigned short>(1u << (UserArea(link.area) & 15)));
            areas.push_back(link.area);
            directions.push_back(link.biDirectional ? DT_OFFMESH_CON_BIDIR : 0);
            ids.push_back(link.id);
        }
    }

    // The tile cache calls this for a tile just before it makes the mesh data, the last point at
    // which areas, flags and links can be set.
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
        for (int i = 0; i < params->polyCount; ++i) {
            // Layers hold our area plus one, since 0 means no ground there.
            const int area = polyAreas[i] == DT_TILECACHE_WALKABLE_AREA ? 0 : std::max(polyAreas[i] - 1, 0);
            // Ground of area 3 arrives as 4, is stored as 3 and gets flag 8. The polygon's area
            // selects its cost and the flag decides whether a filter lets it through.
            polyAreas[i] = static_cast<unsigned char>(area);
            polyFlags[i] = static_cast<unsigned short>(1u << (area & 15));
        }
        // Every tile is offered all the links; Detour itself keeps those that start inside the
        // tile.
        params->offMeshConCount = static_cast<int>(links.size());
        params->offMeshConVerts = verts.data();
        params->offMeshConRad = radii.data();
        params->offMeshConFlags = flags.data();
        params->offMeshConAreas = areas.data();
        params->offMeshConDir = directions.data();
        params->offMeshConUserID = ids.data();
    }
};

// Detour allocates these objects with its own allocator, so they have to go back through its free
// functions and not through `delete`.
struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
    void operator()(dtTileCache* cache) const { dtFreeTileCache(cache); }
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};

// Detour takes points as three floats in a row, which is how glm lays out x, y and z.
float* Data(Vector3& vector) {
    return &vector.x;
}
const float* Data(const Vector3& vector) {
    return &vector.x;
}

} // namespace

// One build: the cache with the rasterised layers, the mesh made from them and the query that
// reads the mesh. The cache keeps pointers to members of this object, so it lives on the heap and
// is passed on by its owning pointer, never copied or moved itself.
struct NavMeshData::Built {
    /// Tells builds apart, also one that took the memory of another.
    unsigned int serial = NextSerial();
    NavMeshBuildSettings settings;
    Bounds bounds;
    // The low corner of the bounds, from which tiles are counted along x and z.
    Vector3 origin;
    // The side of a square tile in metres: `tileSize` voxels times the voxel size.
    float tileWorldSize = 0;
    int tilesX = 0, tilesZ = 0;
    // The cache uses these three, so they are made first and go last.
    dtTileCacheAlloc allocator;
    PlainCompressor compressor;
    MeshProcess process;
    std::unique_ptr<dtTileCache, NavMeshDeleter> tileCache;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    // Declared after the mesh, so it is destroyed before the mesh that it points to.
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> query;

    static unsigned int NextSerial() {
        // Atomic because builds are created on workers as well as on the main thread.
        static std::atomic<unsigned int> next{1};
        return next++;
    }

    // Makes all mesh tiles anew from the layers in the cache. The source geometry is not needed,
    // so this also works long after the build.
    void RebuildAllTiles() {
        for (int z = 0; z < tilesZ; ++z)
            for (int x = 0; x < tilesX; ++x)
                tileCache->buildNavMeshTilesAt(x, z, mesh.get());
    }
};

namespace {

/// Triangles of all sources in the world, and which of them reach each tile.
struct BuildInput {
    // Three floats per vertex and three vertices per triangle, not shared between triangles. Entry
    // t of `areas` belongs to the indices from `t * 3` on.
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> areas; ///< Recast's: 0 for no ground, else our area plus one.
    Bounds bounds;
};

// False means that a source was malformed, which fails the whole build. Having no triangles at all
// is not an error and leaves the bounds at their default.
bool Gather(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& settings, BuildInput& input) {
    // The y of a unit normal is the cosine of the slope, so a limit of 60 degrees asks for more
    // than 0.5.
    const float walkableY = std::cos(settings.agentSlope * degreesToRadians);
    bool any = false;
    Vector3 low(infinity), high(-infinity);
    auto addTriangle = [&](const Vector3& a, const Vector3& b, const Vector3& c, int area) {
        const int base = static_cast<int>(input.vertices.size() / 3);
        for (const Vector3* v : {&a, &b, &c}) {
            input.vertices.insert(input.vertices.end(), {v->x, v->y, v->z});
            low = glm::min(low, *v);
            high = glm::max(high, *v);
        }
        input.triangles.insert(input.triangles.end(), {base, base + 1, base + 2});
        // Winding matters: a floor with its corners in the other order has a normal that points
        // down and does not count as ground. A triangle without area has a zero normal and fails
        // too.
        const Vector3 normal = Normalized(Cross(b - a, c - a));
        const bool walkable = area != NavArea::notWalkable && normal.y > walkableY;
        // Triangles that cannot be walked on are kept with the null area, since walls and steep
        // faces must still block the space that they fill.
        input.areas.push_back(walkable ? static_cast<unsigned char>(area + 1) : RC_NULL_AREA);
        any = true;
    };
    for (std::size_t s = 0; s < sources.size(); ++s) {
        const NavMeshBuildSource& source = sources[s];
        // Later steps store the area plus one in a byte and use the area as a bit number, so a
        // value out of range must not get through.
        if (source.area < 0 || source.area >= NavArea::count) {
            LogError("Navigation source {} has area {}, which is not 0 to {}", s, source.area, NavArea::count - 1);
            return false;
        }
        const auto world = [&](const Vector3& local) { return MultiplyPoint(source.transform, local); };
        if (source.shape == NavMeshBuildSource::Shape::Box) {
            const Vector3 h = source.size * 0.5f;
            Vector3 corner[8];
            // Bits 0, 1 and 2 of the index choose the positive side in x, y and z: corner 5 is +x,
            // -y, +z.
            for (int i = 0; i < 8; ++i)
                corner[i] = world({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
            // Corners run so that each normal points outwards. Corners 2, 6, 7, 3 make the top,
            // whose normal is +y; another order would make the top unwalkable.
            static constexpr int faces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1},
                                                {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
            for (const auto& face : faces) {
                addTriangle(corner[face[0]], corner[face[1]], corner[face[2]], source.area);
                addTriangle(corner[face[0]], corner[face[2]], corner[face[3]], source.area);
            }
            continue;
        }
        // A source without geometry is left out and does not fail the build.
        if (!source.geometry)
            continue;
        const auto& vertices = source.geometry->vertices;
        const auto& indices = source.geometry->indices;
        if (indices.size() % 3 != 0) {
            LogError("Navigation source {} has {} indices, which is no whole number of triangles", s, indices.size());
            return false;
        }
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            // Checked before the vertices are read, because the indices come from the caller.
            if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
                indices[i + 2] >= vertices.size()) {
                LogError("Navigation source {} names vertex {} of {}", s,
                         std::max({indices[i], indices[i + 1], indices[i + 2]}), vertices.size());
                return false;
            }
            const Vector3 a = world(vertices[indices[i]]), b = world(vertices[indices[i + 1]]),
                          c = world(vertices[indices[i + 2]]);
            // A single NaN or infinity would spoil the bounds, and with them the size of the tile
            // grid.
            if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c)) {
                LogError("Navigation source {} has a vertex that is not finite", s);
                return false;
            }
            addTriangle(a, b, c, source.area);
        }
    }
    // Without a triangle the limits are still infinite and would make meaningless bounds.
    if (any)
        input.bounds = Bounds::FromMinMax(low, high);
    return true;
}

bool Valid(const NavMeshBuildSettings& settings) {
    // The comparisons are negated so that NaN is refused as well. The upper limit on `tileSize`
    // matters because layer headers hold widths and heights in one byte.
    if (!(settings.agentRadius > 0) || !(settings.agentHeight > 0) || !(settings.agentClimb >= 0) ||
        !(settings.VoxelSize() > 0.01f) || settings.tileSize < 16 || settings.tileSize > 240 ||
        !(settings.agentSlope > 0 && settings.agentSlope < 90)) {
        LogError("Navigation settings of agent type {} are out of range: radius {}, height {}, climb {}, voxel {}, "
                 "tile {}, slope {}",
                 settings.agentTypeId, settings.agentRadius, settings.agentHeight, settings.agentClimb,
                 settings.VoxelSize(), settings.tileSize, settings.agentSlope);
        return false;
    }
    return true;
}

/// Rasterises one tile's triangles into the cache's layers.
bool BuildTileLayers(NavMeshData::Built& built, const BuildInput& input, const std::vector<int>& tileTriangles, int tx,
                     int tz, rcContext& context) {
    // The steps run from triangles to solid spans, to open space above them, to layers. A false
    // return leaves earlier layers in the cache, so the caller has to drop the whole build.
    const NavMeshBuildSettings& s = built.settings;
    rcConfig config{};
    config.cs = s.VoxelSize();
    config.ch = s.VoxelSize() * 0.5f;
    config.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so rounding never lets an agent through
    // where it does not fit. With a voxel of 0.25, a height of 2 is 16 cells of 0.125, a climb of
    // 0.4 is 3, and a radius of 0.6 is 3 cells of 0.25.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(s.agentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / config.cs));
    config.tileSize = s.tileSize;
    // Erosion near a tile's edge needs to see the geometry beyond it; without a border, seams
    // would show between tiles. A radius of 3 cells gives a border of 6, and a tile of 64 is
    // rasterised 76 wide.
    config.borderSize = config.walkableRadius + 3;
    config.width = config.tileSize + config.borderSize * 2;
    config.height = config.width;
    const Vector3 low = built.bounds.Min(), high = built.bounds.Max();
    // The grid starts one border before the tile's own corner. With tiles of 16 metres, an origin
    // at 0 and a border of 1.5, tile 2 starts at 30.5.
    config.bmin[0] = built.origin.x + static_cast<float>(tx) * built.tileWorldSize - config.borderSize * config.cs;
    config.bmin[1] = low.y;
    config.bmin[2] = built.origin.z + static_cast<float>(tz) * built.tileWorldSize - config.borderSize * config.cs;
    config.bmax[0] = config.bmin[0] + static_cast<float>(config.width) * config.cs;
    config.bmax[1] = high.y;
    config.bmax[2] = config.bmin[2] + static_cast<float>(config.height) * config.cs;

    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    triangles.reserve(tileTriangles.size() * 3);
    // Only the index triples and areas are copied. The vertices stay in the shared list, so the
    // indices remain valid as they are.
    for (int t : tileTriangles) {
        const auto first = input.triangles.begin() + static_cast<std::ptrdiff_t>(t) * 3;
        triangles.insert(triangles.end(), first, first + 3);
        areas.push_back(input.areas[static_cast<std::size_t>(t)]);
    }

    // Held with Recast's own free functions, so that each early return below releases them.
    std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> solid(rcAllocHeightfield(), rcFreeHeightField);
    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> compact(rcAllocCompactHeightfield(),
                                                                                   rcFreeCompactHeightfield);
    std::unique_ptr<rcHeightfieldLayerSet, void (*)(rcHeightfieldLayerSet*)> layers(rcAllocHeightfieldLayerSet(),
                                                                                    rcFreeHeightfieldLayerSet);
    if (!solid || !compact || !layers ||
        !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax, config.cs,
                             config.ch))
        return false;
    const int vertexCount = static_cast<int>(input.vertices.size() / 3);
    // A tile that no triangle reaches is no failure; it passes through the remaining steps with an
    // empty heightfield.
    if (!triangles.empty() &&
        !rcRasterizeTriangles(&context, input.vertices.data(), vertexCount, triangles.data(), areas.data(),
                              static_cast<int>(areas.size()), *solid, config.walkableClimb))
        return false;
    // Runs first because it may make spans walkable again: after the ledge filter it would undo
    // that filter's work.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);
    // Erosion takes the agent's radius off the edges of the ground, so that queries can treat the
    // agent as a point. It has to come before the layers are cut, as those are what the cache
    // keeps.
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact) ||
        !rcErodeWalkableArea(&context, config.walkableRadius, *compact) ||
        !rcBuildHeightfieldLayers(&context, *compact, config.borderSize, config.walkableHeight, *layers))
        return false;

    // Ground above other ground, such as a bridge over a road, ends up in separate layers of the
    // same tile.
    for (int i = 0; i < layers->nlayers; ++i) {
        const rcHeightfieldLayer& layer = layers->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        // Detour's tile y is our z, since tiles lie on the ground plane.
        header.ty = tz;
        header.tlayer = i;
        dtVcopy(header.bmin, layer.bmin);
        dtVcopy(header.bmax, layer.bmax);
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        unsigned char* data = nullptr;
        int size = 0;
        if (dtStatusFailed(dtBuildTileCacheLayer(&built.compressor, &header, layer.heights, layer.areas, layer.cons,
                                                 &data, &size)))
            return false;
        // On success the cache owns the data and frees it; on failure it is still ours to free.
        if (dtStatusFailed(built.tileCache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            return false;
        }
    }
    return true;
}

// 160 gives 256. Zero and negative values give 1.
int NextPowerOfTwo(int value) {
    int power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// Expects a power of two, as `NextPowerOfTwo` returns: 256 gives 8.
int Log2(int power) {
    int bits = 0;
    while ((1 << bits) < power)
        ++bits;
    return bits;
}

/// The whole build, on a worker. Null when it failed or was cancelled.
std::unique_ptr<NavMeshData::Built> RunBuild(const NavMeshBuildSettings& settings,
                                             const std::vector<NavMeshBuildSource>& sources, const Bounds& area,
                                             std::vector<LinkData> links, const Cancellation& cancellation,
                                             bool& failed) {
    // Stays true through the checks of the input. From then on it is false, so a cancelled build
    // returns null without `failed`, and each later error sets it again by hand.
    failed = true;
    if (!Valid(settings))
        return nullptr;
    BuildInput input;
    if (!Gather(sources, settings, input))
        return nullptr;
    failed = false;

    auto built = std::make_unique<NavMeshData::Built>();
    built->settings = settings;
    // Zero extents mean that no area was given, so the sources' own bounds decide.
    Bounds bounds = area.extents == Vector3(0) ? input.bounds : area;
    // Headroom above the highest ground, so that the agents' height fits everywhere.
    Vector3 high = bounds.Max();
    high.y = std::max(high.y, input.bounds.Max().y) + settings.agentHeight;
    bounds.SetMinMax(bounds.Min() - Vector3(0, 0.5f, 0), high);
    built->bounds = bounds;
    built->origin = bounds.Min();
    const float cs = settings.VoxelSize();
    built->tileWorldSize = static_cast<float>(settings.tileSize) * cs;
    int gridWidth = 0, gridHeight = 0;
    rcCalcGridSize(Data(bounds.Min()), Data(bounds.Max()), cs, &gridWidth, &gridHeight);
    // Rounded up, so that a grid 130 cells wide with tiles of 64 gets 3 tiles. At least one tile
    // is made even for an empty grid.
    built->tilesX = std::max(1, (gridWidth + settings.tileSize - 1) / settings.tileSize);
    built->tilesZ = std::max(1, (gridHeight + settings.tileSize - 1) / settings.tileSize);

    const int tileCount = built->tilesX * built->tilesZ;
    constexpr int layersPerTile = 8;
    // Tile and polygon numbers share 22 bits of a polygon reference. 5 by 4 tiles with 8 layers
    // each are 160, rounded up to 256: 8 bits for tiles, which leaves 14 bits or 16384 polygons
    // per tile.
    const int tileBits = Log2(NextPowerOfTwo(tileCount * layersPerTile));
    // Beyond 14 bits, fewer than 256 polygons per tile would be left. With 8 layers per tile the
    // limit is 2048 tiles.
    if (tileBits > 14) {
        LogError("A navigation mesh of {} by {} tiles is too large; give it a larger voxel or tile size", built->tilesX,
                 built->tilesZ);
        failed = true;
        return nullptr;
    }
    // Must come before any mesh tile is made, since `process` reads the links at that moment.
    built->process.SetLinks(std::move(links));

    dtTileCacheParams cacheParams{};
    dtVcopy(cacheParams.orig, Data(built->origin));
    cacheParams.cs = cs;
    cacheParams.ch = cs * 0.5f;
    cacheParams.width = settings.tileSize;
    cacheParams.height = settings.tileSize;
    // These three are in metres, unlike the counts of cells in `BuildTileLayers`.
    cacheParams.walkableHeight = settings.agentHeight;
    cacheParams.walkableRadius = settings.agentRadius;
    cacheParams.walkableClimb = settings.agentClimb;
    cacheParams.maxSimplificationError = 1.3f;
    cacheParams.maxTiles = tileCount * layersPerTile;
    cacheParams.maxObstacles = maxObstacles;
    built->tileCache.reset(dtAllocTileCache());
    built->mesh.reset(dtAllocNavMesh());
    built->query.reset(dtAllocNavMeshQuery());
    dtNavMeshParams meshParams{};
    dtVcopy(meshParams.orig, Data(built->origin));
    meshParams.tileWidth = built->tileWorldSize;
    meshParams.tileHeight = built->tileWorldSize;
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (22 - tileBits);
    // The allocations above may have given null, so all three are tested before the first `init`.
    // The cache is handed pointers into `*built` here.
    if (!built->tileCache || !built->mesh || !built->query ||
        dtStatusFailed(built->tileCache->init(&cacheParams, &built->allocator, &built->compressor, &built->process)) ||
        dtStatusFailed(built->mesh->init(&meshParams))) {
        LogError("The navigation mesh could not be set up");
        failed = true;
        return nullptr;
    }

    // Which triangles reach which tile, with the border that each tile rasterises around itself.
    std::vector<std::vector<int>> perTile(static_cast<std::size_t>(tileCount));
    // Has to equal the border in `BuildTileLayers`. A smaller one would leave out triangles that a
    // tile needs to rasterise its margin.
    const float border = (std::ceil(settings.agentRadius / cs) + 3) * cs;
    for (std::size_t t = 0; t < input.areas.size(); ++t) {
        Vector3 low(infinity), high(-infinity);
        for (int k = 0; k < 3; ++k) {
            const float* v = &input.vertices[static_cast<std::size_t>(input.triangles[t * 3 + k]) * 3];
            low = glm::min(low, Vector3(v[0], v[1], v[2]));
            high = glm::max(high, Vector3(v[0], v[1], v[2]));
        }
        const auto tileOf = [&](float world, float origin, int count) {
            // Clamped so that triangles beyond the grid count towards the outermost tiles; the
            // rasteriser clips whatever lies outside a tile's box.
            return Clamp(static_cast<int>(std::floor((world - origin) / built->tileWorldSize)), 0, count - 1);
        };
        const int x0 = tileOf(low.x - border, built->origin.x, built->tilesX);
        const int x1 = tileOf(high.x + border, built->origin.x, built->tilesX);
        const int z0 = tileOf(low.z - border, built->origin.z, built->tilesZ);
        const int z1 = tileOf(high.z + border, built->origin.z, built->tilesZ);
        // A triangle goes to all the tiles that its widened box touches. With tiles of 16, a
        // border of 1.5 and x from 10 to 20, the box spans 8.5 to 21.5 and reaches tiles 0 and 1.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                perTile[static_cast<std::size_t>(z) * static_cast<std::size_t>(built->tilesX) +
                        static_cast<std::size_t>(x)]
                    .push_back(static_cast<int>(t));
    }

    // False turns off Recast's own logging and timers.
    rcContext context(false);
    for (int z = 0; z < built->tilesZ; ++z)
        for (int x = 0; x < built->tilesX; ++x) {
            // Looked at once per tile, so a cancelled build still finishes the tile that it is on.
            if (cancellation.IsCancelled())
                return nullptr;
            const std::size_t tile =
                static_cast<std::size_t>(z) * static_cast<std::size_t>(built->tilesX) + static_cast<std::size_t>(x);
            if (!BuildTileLayers(*built, input, perTile[tile], x, z, context)) {
                LogError("The navigation tile {}, {} could not be built", x, z);
                failed = true;
                return nullptr;
            }
        }
    // Until here only the cache was filled; this makes the mesh itself.
    built->RebuildAllTiles();
    if (dtStatusFailed(built->query->init(built->mesh.get(), maxPathPolygons))) {
        failed = true;
        return nullptr;
    }
    return built;
}

// Reads scene objects, so it is called on the main thread and its result is handed to the build.
// Links that are switched off or lack an end are left out, and the ids count only those that
// remain.
std::vector<LinkData> CurrentLinks() {
    std::vector<LinkData> links;
    if (!Engine::Exists())
        return links;
    unsigned int id = 1;
    for (const Ref<OffMeshLink>& link : Engine::System<NavigationSystem>().links) {
        if (!link || !link->activated || !link->startTransform || !link->endTransform)
            continue;
        // The width serves as the radius within which an end connects to the ground; the minimum
        // keeps a width of zero from never connecting.
        links.push_back({link->startTransform->Position(), link->endTransform->Position(), std::max(link->width, 0.1f),
                         link->biDirectional, static_cast<unsigned char>(LinkArea(link->area, link->costOverride)),
                         id++});
    }
    return links;
}

// Made afresh for each query, so cost changes show at once. A polygon passes when its flag is
// among the included bits; nothing is excluded.
dtQueryFilter MakeFilter(const NavMeshQueryFilter& filter) {
    dtQueryFilter made;
    made.setIncludeFlags(static_cast<unsigned short>(filter.areaMask & 0xffff));
    made.setExcludeFlags(0);
    // Costs in the filter replace the shared ones as a whole; the two are not mixed area by area.
    const auto& costs = filter.areaCosts ? *filter.areaCosts : Shared().areaCosts;
    for (int area = 0; area < NavArea::count; ++area)
        made.setAreaCost(area, costs[static_cast<std::size_t>(area)]);
    // Slots need their costs whichever table was used above, or links with a cost of their own
    // would count with Detour's default.
    const auto& linkCosts = Shared().linkCosts;
    for (std::size_t slot = 0; slot < linkCosts.size(); ++slot)
        made.setAreaCost(linkCostAreaBase + static_cast<int>(slot), linkCosts[slot]);
    return made;
}

// Null without an engine or a finished build for that agent type. The pointer is good only until
// the data takes a new build, so callers use it at once and do not keep it.
NavMeshData::Built* BuiltFor(int agentTypeId) {
    if (!Engine::Exists())
        return nullptr;
    NavMeshData* data = Engine::System<NavigationSystem>().DataFor(agentTypeId);
    return data ? data->built.get() : nullptr;
}

} // namespace

std::shared_ptr<const NavMeshGeometry> NavMeshGeometry::FromMesh(const Mesh& mesh) {
    auto geometry = std::make_shared<NavMeshGeometry>();
    const auto vertices = mesh.Vertices();
    // The vertices are copied, so later changes to the mesh do not reach a build that uses this
    // geometry.
    geometry->vertices.assign(vertices.begin(), vertices.end());
    geometry->indices = mesh.AllTriangles();
    return geometry;
}

void NavMeshPath::Clear() {
    status = NavMeshPathStatus::Invalid;
    corners.clear();
}

// Defined here, where `Built` is a complete type, since destroying the owned build needs its
// destructor.
NavMeshData::NavMeshData() = default;
NavMeshData::~NavMeshData() = default;

bool NavMeshData::IsEmpty() const {
    return !built;
}

const NavMeshBuildSettings& NavMeshData::Settings() const {
    // Static, so that the returned reference stays valid without a build. With one, the reference
    // ends when the data is built again.
    static const NavMeshBuildSettings none;
    return built ? built->settings : none;
}

Bounds NavMeshData::SourceBounds() const {
    return built ? built->bounds : Bounds();
}

// Searches the list instead of trusting the id, since the data may have been removed through a
// copy of this handle or by `RemoveAllData`. Ids count upwards, so an old handle does not match
// newer data.
bool NavMeshDataInstance::Valid() const {
    if (!id || !Engine::Exists())
        return false;
    for (const auto& instance : Engine::System<NavigationSystem>().instances)
        if (instance.id == id)
            return true;
    return false;
}

// Calling it again does nothing, as the id is 0 by then. The data itself lives on while others
// still hold it.
void NavMeshDataInstance::Remove() {
    if (!id || !Engine::Exists())
        return;
    auto& instances = Engine::System<NavigationSystem>().instances;
    std::erase_if(instances, [&](const auto& instance) { return instance.id == id; });
    id = 0;
}

// An unknown agent type gets default settings with its id filled in; nothing is stored for it.
NavMeshBuildSettings NavMesh::GetSettings(int agentTypeId) {
    auto& settings = Shared().settings;
    const auto found = settings.find(agentTypeId);
    if (found != settings.end())
        return found->second;
    NavMeshBuildSettings fresh;
    fresh.agentTypeId = agentTypeId;
    return fresh;
}

// Existing builds keep the copy of the settings that they were made with.
void NavMesh::SetSettings(const NavMeshBuildSettings& settings) {
    Shared().settings[settings.agentTypeId] = settings;
}

void NavMesh::SetAreaCost(int area, float cost) {
    // Detour's search takes the straight distance as the least possible cost, which would no
    // longer hold below 1. The negated test refuses NaN too.
    if (area < 0 || area >= NavArea::count || !(cost >= 1)) {
        LogError("Navigation area {} cannot cost {}: areas are 0 to {}, costs 1 or more", area, cost,
                 NavArea::count - 1);
        return;
    }
    Shared().areaCosts[static_cast<std::size_t>(area)] = cost;
}

float NavMesh::GetAreaCost(int area) {
    return area >= 0 && area < NavArea::count ? Shared().areaCosts[static_cast<std::size_t>(area)] : 1.f;
}

std::shared_ptr<NavMeshBuildOperation> NavMesh::BuildAsync(const std::shared_ptr<NavMeshData>& data,
                                                           const NavMeshBuildSettings& settings,
                                                           std::vector<NavMeshBuildSource> sources,
                                                           const Bounds& bounds) {
    MainThread::Assert();
    auto operation = std::make_shared<NavMeshBuildOperation>();
    if (!data) {
        LogError("A navigation build was asked for without data to build into");
        operation->isDone = operation->failed = true;
        return operation;
    }
    // Weak, so that a running build does not keep its data or operation alive. If the data is gone
    // by the end, the result is dropped.
    std::weak_ptr<NavMeshData> target = data;
    std::weak_ptr<NavMeshBuildOperation> watched = operation;
    Engine::System<NavigationSystem>();
    {
        // Counted before the job is submitted, so a frame that waits cannot miss a build still in
        // the queue.
        const std::lock_guard lock(Running().mutex);
        ++Running().count;
    }
    // The job gets its own sources, settings and links. The links are read here, while still on
    // the main thread.
    Engine::Jobs().Submit([target, watched, settings, sources = std::move(sources), bounds, links = CurrentLinks(),
                           cancellation = operation->cancellation] {
        bool failed = false;
        std::unique_ptr<NavMeshData::Built> built;
        // An exception must not leave the job: the count below would never go down and a waiting
        // frame would wait for ever.
        try {
            built = RunBuild(settings, sources, bounds, links, cancellation, failed);
        } catch (const std::exception& error) {
            LogError("The navigation build failed: {}", error.what());
            failed = true;
        }
        // A lambda holding a `unique_ptr` directly could not be copied; the shared holder keeps it
        // copyable.
        auto result = std::make_shared<std::unique_ptr<NavMeshData::Built>>(std::move(built));
        // The swap happens on the main thread, so a query there sees either the old build or the
        // new one.
        MainThread::Post([target, watched, result, failed, cancellation] {
            const auto operation = watched.lock();
            // Read again here, because the build may have been cancelled after the worker
            // finished. The data then keeps its previous build.
            const bool cancelled = cancellation.IsCancelled();
            if (const auto data = target.lock(); data && *result && !cancelled) {
                data->built = std::move(*result);
                if (Engine::Exists())
                    Engine::System<NavigationSystem>().Adopted(*data);
            }
            if (!operation)
                return;
            operation->progress = 1;
            operation->cancelled = cancelled;
            // A cancelled build counts as failed too, so callers who test only `failed` do not
            // take it for a success.
            operation->failed = failed || cancelled;
            operation->isDone = true;
            operation->Completed.Raise();
        });
        // Comes after the post, so that a frame which waited for the count to reach zero finds the
        // results already queued.
        const std::lock_guard lock(Running().mutex);
        --Running().count;
        Running().finished.notify_all();
    });
    return operation;
}

bool NavMesh::Build(const std::shared_ptr<NavMeshData>& data, const NavMeshBuildSettings& settings,
                    std::vector<NavMeshBuildSource> sources, const Bounds& bounds) {
    MainThread::Assert();
    if (!data) {
        LogError("A navigation build was asked for without data to build into");
        return false;
    }
    bool failed = false;
    // Runs on the calling thread with a fresh `Cancellation`. When it fails, the data keeps the
    // build that it had.
    auto built = RunBuild(settings, sources, bounds, CurrentLinks(), Cancellation(), failed);
    if (!built)
        return false;
    data->built = std::move(built);
    if (Engine::Exists())
        Engine::System<NavigationSystem>().Adopted(*data);
    return true;
}

NavMeshDataInstance NavMesh::AddData(std::shared_ptr<NavMeshData> data) {
    NavMeshDataInstance handle;
    if (!data) {
        LogError("Navigation data to add is missing");
        return handle;
    }
    auto& system = Engine::System<NavigationSystem>();
    handle.id = system.nextInstanceId++;
    // Put in front because `DataFor` takes the first match: of two data sets for one agent type,
    // the one added last answers the queries.
    system.instances.insert(system.instances.begin(), {handle.id, std::move(data)});
    system.Adopted(*system.instances.front().data);
    return handle;
}

// Handles given out earlier stay as they are, but their `Valid` turns false.
void NavMesh::RemoveAllData() {
    if (Engine::Exists())
        Engine::System<NavigationSystem>().instances.clear();
}

bool NavMesh::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance,
                             const NavMeshQueryFilter& filter) {
    hit = {};
    // Infinite until something is found, so a miss does not look like a hit at distance 0.
    hit.distance = infinity;
    NavMeshData::Built* built = BuiltFor(filter.agentTypeId);
    if (!built || !(maxDistance > 0) || !IsFinite(position))
        return false;
    const dtQueryFilter query = MakeFilter(filter);
    const Vector3 extents(maxDistance);
    dtPolyRef ref = 0;
    Vector3 nearest;
    // Detour reports success even when nothing was in reach, so the reference has to be tested as
    // well.
    if (dtStatusFailed(built->query->findNearestPoly(Data(position), Data(extents), &query, &ref, Data(nearest))) ||
        !ref)
        return false;
    // The search covers a box, whose corners lie farther away than `maxDistance`: with 1, a corner
    // is about 1.73 away.
    const float distance = Distance(position, nearest);
    if (distance > maxDistance)
        return false;
    unsigned char area = 0;
    built->mesh->getPolyArea(ref, &area);
    hit.position = nearest;
    hit.normal = Axis::up;
    hit.distance = distance;
    hit.area = UserArea(area);
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(const Vector3& source, const Vector3& target, const NavMeshQueryFilter& filter,
                            NavMeshPath& path) {
    // Cleared first, so a path object from an earlier call comes back invalid and empty when this
    // one fails.
    path.Clear();
    NavMeshData::Built* built = BuiltFor(filter.agentTypeId);
    if (!built || !IsFinite(source) || !IsFinite(target))
        return false;
    const dtQueryFilter query = MakeFilter(filter);
    // How far the two ends may lie from the mesh sideways: a radius of 0.3 gives the minimum of 2
    // metres, a radius of 1 gives 4.
    const float reach = std::max(built->settings.agentRadius * 4, 2.f);
    const Vector3 extents(reach, built->settings.agentHeight * 2, reach);
    dtPolyRef startRef = 0, endRef = 0;
    Vector3 start, end;
    built->query->findNearestPoly(Data(source), Data(extents), &query, &startRef, Data(start));
    built->query->findNearestPoly(Data(target), Data(extents), &query, &endRef, Data(end));
    if (!startRef || !endRef)
        return false;
    std::vector<dtPolyRef> polygons(maxPathPolygons);
    int count = 0;
    const dtStatus status = built->query->findPath(startRef, endRef, Data(start), Data(end), &query, polygons.data(),
                                                   &count, maxPathPolygons);
    if (dtStatusFailed(status) || count == 0)
        return false;
    // When the target cannot be reached, Detour returns the way to the polygon nearest to it, so
    // the last polygon is not the one asked for.
    const bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polygons[count - 1] != endRef;
    // Moves `end` onto the last polygon reached; the corners below then stop there and not at the
    // target.
    if (partial)
        built->query->closestPointOnPoly(polygons[count - 1], Data(end), Data(end), nullptr);
    std::vector<Vector3> corners(maxPathPolygons);
    int cornerCount = 0;
    // Pulls the corridor of polygons tight into the few corners where the path turns, start and
    // end included.
    built->query->findStraightPath(Data(start), Data(end), polygons.data(), count, Data(corners[0]), nullptr, nullptr,
                                   &cornerCount, maxPathPolygons);
    corners.resize(static_cast<std::size_t>(cornerCount));
    path.corners = std::move(corners);
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

// Returns true when the way is clear and false when something stops it; `hit.hit` is the opposite.
bool NavMesh::Raycast(const Vector3& source, const Vector3& target, NavMeshHit& hit, const NavMeshQueryFilter& filter) {
    hit = {};
    NavMeshData::Built* built = BuiltFor(filter.agentTypeId);
    if (!built)
        return false;
    const dtQueryFilter query = MakeFilter(filter);
    const Vector3 extents(2, built->settings.agentHeight, 2);
    dtPolyRef startRef = 0;
    Vector3 start;
    built->query->findNearestPoly(Data(source), Data(extents), &query, &startRef, Data(start));
    // A start away from the mesh counts as blocked on the spot.
    if (!startRef) {
        hit.position = source;
        hit.hit = true;
        return false;
    }
    float t = 0;
    Vector3 normal;
    dtPolyRef visited[256];
    int visitedCount = 0;
    built->query->raycast(startRef, Data(start), Data(target), &query, &t, Data(normal), visited, &visitedCount, 256);
    // Detour gives a huge t when no edge was met. Otherwise t is the fraction of the way: from x =
    // 0 to x = 8, a t of 0.25 stops at 2.
    if (t > 1) {
        hit.position = target;
        hit.distance = Distance(start, target);
        return true;
    }
    hit.position = LerpUnclamped(start, target, t);
    hit.normal = normal;
    hit.distance = Distance(start, hit.position);
    hit.hit = true;
    return false;
}

NavMeshTriangulation NavMesh::CalculateTriangulation(int agentTypeId) {
    NavMeshTriangulation result;
    NavMeshData::Built* built = BuiltFor(agentTypeId);
    if (!built)
        return result;
    const dtNavMesh& mesh = *built->mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // The mesh has room for more tiles than it holds; an empty slot has no header.
        if (!tile || !tile->header)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Links are polygons as well, but have no surface to show.
            if (poly.getType() != DT_POLYTYPE_GROUND)
                continue;
            const dtPolyDetail& detail = tile->detailMeshes[p];
            for (int j = 0; j < detail.triCount; ++j) {
                // Four bytes per triangle: three corner numbers and a byte of edge flags, which is
                // not used here.
                const unsigned char* triangle =
                    &tile->detailTris[static_cast<std::size_t>(detail.triBase + static_cast<unsigned>(j)) * 4];
                Vector3 corner[3];
                for (int k = 0; k < 3; ++k) {
                    // Low numbers name the polygon's own corners, higher ones the extra detail
                    // vertices. With 5 corners, number 6 is the detail vertex at `vertBase + 1`.
                    const float* v = triangle[k] < poly.vertCount
                                         ? &tile->verts[static_cast<std::size_t>(poly.verts[triangle[k]]) * 3]
                                         : &tile->detailVerts[static_cast<std::size_t>(detail.vertBase + triangle[k] -
                                                                                       poly.vertCount) *
                                                              3];
                    corner[k] = {v[0], v[1], v[2]};
                }
                // Our triangles face up when their corners turn one way; Detour's may turn the other.
                if (Cross(corner[1] - corner[0], corner[2] - corner[0]).y < 0)
                    std::swap(corner[1], corner[2]);
                // Each triangle gets three vertices of its own, and `areas` has one entry per
                // triangle, not per vertex.
                const int base = static_cast<int>(result.vertices.size());
                result.vertices.insert(result.vertices.end(), corner, corner + 3);
                result.indices.insert(result.indices.end(), {base, base + 1, base + 2});
                result.areas.push_back(UserArea(poly.getArea()));
            }
        }
    }
    return result;
}

bool NavMesh::IsUpToDate() {
    if (!Engine::Exists())
        return true;
    for (const auto& instance : Engine::System<NavigationSystem>().instances) {
        if (!instance.data->built)
            continue;
        bool upToDate = true;
        // More than a look: the call also carries out some of the pending work, so asking
        // repeatedly brings the mesh up to date.
        instance.data->built->tileCache->update(0, instance.data->built->mesh.get(), &upToDate);
        if (!upToDate)
            return false;
    }
    return true;
}

void NavMesh::Update() {
    if (Engine::Exists())
        Engine::System<NavigationSystem>().Refresh();
}

// The system: carving and links.

NavigationSystem::NavigationSystem() {
    Engine::AwaitingWorkers.Add(this, [] {
        // The wait releases the mutex, so workers can lower the count meanwhile, and it returns at
        // once when no build is running.
        std::unique_lock lock(Running().mutex);
        Running().finished.wait(lock, [] { return Running().count == 0; });
    });
}

// Data without a finished build is passed over, so an older set for the same agent type answers
// until the newer one is ready.
NavMeshData* NavigationSystem::DataFor(int agentTypeId) const {
    for (const Instance& instance : instances)
        if (instance.data->built && instance.data->built->settings.agentTypeId == agentTypeId)
            return instance.data.get();
    return nullptr;
}

void NavigationSystem::Adopted(NavMeshData& data) {
    // A new build has none of the old one's holes and links; the next refresh lays them on.
    if (data.built)
        linksChanged = true;
}

void NavigationSystem::Interpolate() {
    Refresh();
}

void NavigationSystem::Refresh() {
    // Dead references go first, because the steps below use the remaining ones without a test.
    std::erase_if(obstacles, [](const Ref<NavMeshObstacle>& obstacle) { return !obstacle; });
    std::erase_if(links, [](const Ref<OffMeshLink>& link) { return !link; });
    if (instances.empty())
        return;
    UpdateLinks();
    UpdateObstacles();
    for (const Instance& instance : instances) {
        auto* built = instance.data->built.get();
        if (!built)
            continue;
        // Each update takes a few obstacle requests; a bounded loop settles what one frame asked for.
        bool upToDate = false;
        // With no work left the first round ends the loop. Whatever 64 rounds do not settle is
        // carried on by the next refresh.
        for (int round = 0; round < 64 && !upToDate; ++round)
            built->tileCache->update(0, built->mesh.get(), &upToDate);
    }
}

// A hash over everything that `CurrentLinks` reads. A link field that is used there but not mixed
// in here could change without the mesh following.
std::uint64_t NavigationSystem::LinkSignature() const {
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
    };
    for (const Ref<OffMeshLink>& link : links) {
        const bool usable = link->activated && link->startTransform && link->endTransform;
        // Mixed in for unusable links too, so that switching one on or off changes the result.
        mix(&usable, sizeof usable);
        if (!usable)
            continue;
        const Vector3 start = link->startTransform->Position(), end = link->endTransform->Position();
        mix(&start, sizeof start);
        mix(&end, sizeof end);
        mix(&link->biDirectional, sizeof link->biDirectional);
        mix(&link->costOverride, sizeof link->costOverride);
        mix(&link->area, sizeof link->area);
        mix(&link->width, sizeof link->width);
    }
    return hash;
}

void NavigationSystem::UpdateLinks() {
    const std::uint64_t signature = LinkSignature();
    // The flag forces the work even when no link has changed, as after a new build that still has
    // to receive them.
    if (signature == linkSignature && !linksChanged)
        return;
    linkSignature = signature;
    linksChanged = false;
    const std::vector<LinkData> current = CurrentLinks();
    for (const Instance& instance : instances) {
        auto* built = instance.data->built.get();
        if (!built)
            continue;
        built->process.SetLinks(current);
        // Links are few and change seldom; rebuilding every tile keeps the old ends from lingering anywhere.
        built->RebuildAllTiles();
    }
}

// Compares each obstacle with the holes that it has in the current builds, takes away outdated
// holes and asks for missing ones. These are only requests; the cache updates that follow in
// `Refresh` cut the tiles.
void NavigationSystem::UpdateObstacles() {
    std::vector<NavMeshData::Built*> builds;
    for (const Instance& instance : instances)
        if (instance.data->built)
            builds.push_back(instance.data->built.get());
    // Null when the build with that serial is no longer in use.
    const auto buildOf = [&](unsigned int serial) -> NavMeshData::Built* {
        for (NavMeshData::Built* built : builds)
            if (built->serial == serial)
                return built;
        return nullptr;
    };
    const float now = static_cast<float>(Time::PreciseNow());
    for (const Ref<NavMeshObstacle>& ref : obstacles) {
        NavMeshObstacle& obstacle = *ref;
        const Transform& transform = obstacle.GetTransform();
        const Vector3 position = transform.TransformPoint(obstacle.center);
        const Vector3 forward = transform.Forward();
        // 0 when facing z and a quarter turn when facing x. Tilt is ignored, so a carved box
        // always stands upright.
        const float yaw = std::atan2(forward.x, forward.z);
        // Only a change of place restarts the resting time; turning on the spot does not.
        if (Distance(position, obstacle.lastPosition) > 1e-4f) {
            obstacle.lastPosition = position;
            obstacle.restingSince = now;
        }
        // A replaced build took its holes with it. Dropping those entries also makes sure that
        // `buildOf` finds a build for each entry removed below.
        std::erase_if(obstacle.carved, [&](const auto& entry) { return !buildOf(entry.first); });
        // Measured from where the hole was cut and not from the last frame, so a slow drift adds
        // up until it passes the threshold. A turn of more than 2 degrees counts as well.
        const bool moved = Distance(position, obstacle.carvedPosition) > obstacle.moveThreshold ||
                           std::abs(DeltaAngle(yaw * radiansToDegrees, obstacle.carvedYaw * radiansToDegrees)) > 2;
        const bool resting = now - obstacle.restingSince >= obstacle.stationaryTime;
        const bool wanted = obstacle.carving && (!obstacle.carveOnlyStationary || resting);
        const bool stale = !obstacle.carved.empty() && (moved || !wanted);
        // Nothing to do: each build has its hole and the obstacle has not left it.
        if (!stale && obstacle.carved.size() == builds.size())
            continue;
        if (stale) {
            for (const auto& [serial, carved] : obstacle.carved)
                buildOf(serial)->tileCache->removeObstacle(carved);
            obstacle.carved.clear();
        }
        if (!wanted)
            continue;
        // Absolute values, since a mirrored object has a negative scale and a hole needs a
        // positive size.
        const Vector3 scale = glm::abs(transform.WorldScale()) * glm::abs(obstacle.size);
        for (NavMeshData::Built* built : builds) {
            // Holes that are still right are kept; only a build without one, such as a newly added
            // one, goes on.
            if (std::any_of(obstacle.carved.begin(), obstacle.carved.end(),
                            [&](const auto& entry) { return entry.first == built->serial; }))
                continue;
            dtObstacleRef carved = 0;
            dtStatus status;
            if (obstacle.shape == NavMeshObstacle::Shape::Capsule) {
                // Detour carves a capsule as an upright cylinder placed by the centre of its base.
                // A size of 1 by 2 at height 1 becomes a radius of 0.5 and a height of 2 from 0
                // upwards.
                const Vector3 bottom = position - Vector3(0, scale.y * 0.5f, 0);
                status = built->tileCache->addObstacle(Data(bottom), scale.x * 0.5f, scale.y, &carved);
            } else {
                // Boxes, unlike cylinders, are given by their centre and half their size.
                const Vector3 half = scale * 0.5f;
                status = built->tileCache->addBoxObstacle(Data(position), Data(half), yaw, &carved);
            }
            // A full request queue is asked again next frame.
            if (dtStatusSucceed(status))
                obstacle.carved.emplace_back(built->serial, carved);
        }
        obstacle.carvedPosition = position;
        obstacle.carvedYaw = yaw;
    }
}

// Components.

void NavMeshObstacle::OnEnable() {
    auto& system = Engine::System<NavigationSystem>();
    system.obstacles.emplace_back(this);
    carved.clear();
    lastPosition = GetTransform().TransformPoint(center);
    // Resting counts from now, so an obstacle that carves only when stationary waits its full
    // `stationaryTime` after being enabled.
    restingSince = static_cast<float>(Time::PreciseNow());
}

void NavMeshObstacle::OnDisable() {
    auto& system = Engine::System<NavigationSystem>();
    // References belong to one build each, so a hole is removed only where the serial matches. The
    // mesh closes when the cache is next updated.
    for (const auto& instance : system.instances)
        for (const auto& [serial, reference] : carved)
            if (instance.data->built && instance.data->built->serial == serial)
                instance.data->built->tileCache->removeObstacle(reference);
    carved.clear();
    std::erase(system.obstacles, Ref<NavMeshObstacle>(this));
}

void OffMeshLink::OnEnable() {
    auto& system = Engine::System<NavigationSystem>();
    system.links.emplace_back(this);
    // The link reaches the meshes at the next refresh, not here, so enabling many links at once
    // costs one rebuild.
    system.linksChanged = true;
}

void OffMeshLink::OnDisable() {
    auto& system = Engine::System<NavigationSystem>();
    std::erase(system.links, Ref<OffMeshLink>(this));
    // Has the next refresh rebuild the tiles, which takes the link's connection out of the meshes.
    system.linksChanged = true;
}

} // namespace engine
