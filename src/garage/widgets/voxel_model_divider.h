#pragma once

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/random.h"
#include "engine/math/vector.h"

#include <array>
#include <climits>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace holdvane {

class VoxelModelDivider;

/// Orders voxel positions, so that sets and maps of them repeat from run to run.
struct VoxelPositionLess {
    bool operator()(const engine::Vector3Int& a, const engine::Vector3Int& b) const {
        if (a.x != b.x)
            return a.x < b.x;
        if (a.y != b.y)
            return a.y < b.y;
        return a.z < b.z;
    }
};

using VoxelPositionSet = std::set<engine::Vector3Int, VoxelPositionLess>;

/// One piece of a car model as it grows from its seed voxel: it takes the free neighbours of its voxels, preferring
/// those near the seed, so that pieces come out round rather than stringy.
class DividerChunk {
public:
    /// The six unit steps, in the order they are tried.
    static const std::array<engine::Vector3Int, 6> neighbours;

    DividerChunk(VoxelModelDivider& divider, engine::Vector3Int seed);

    /// Takes the voxel, and offers its free neighbours within the divider's reach as candidates, scored by the cube
    /// of how far they lie inside that reach; the candidates stay best first.
    void AddPosition(engine::Vector3Int position);
    /// Takes one candidate, drawn with a bias to the best; false when there is none. The taken voxel stays a
    /// candidate: the caller takes it out of every chunk and out of the free voxels.
    bool ExpandChunk();
    void RemoveFromPossibilities(engine::Vector3Int position);
    /// The box of its voxels, in voxel units: centre and half extents from the lowest to the highest corner.
    engine::Bounds CalculateBounds();
    /// For looking at a cut: an object at the seed with a cube of `debugColor` at each voxel.
    void DebugPositions() const;

    /// The seed first.
    std::vector<engine::Vector3Int> positions;
    engine::Color debugColor{1, 1, 1, 1};
    /// Best first.
    std::vector<engine::Vector3Int> possibilities;
    std::map<engine::Vector3Int, float, VoxelPositionLess> possibilitiesScore;
    float range = 0; ///< the sum of the candidates' scores
    int minX = INT_MAX, minY = INT_MAX, minZ = INT_MAX;
    int maxX = INT_MIN, maxY = INT_MIN, maxZ = INT_MIN;
    engine::Bounds bounds;

private:
    VoxelModelDivider* parent;
};

/// Cuts a set of voxels into pieces that grow side by side from their seeds. What it holds is the state of one cut:
/// the voxels that no piece has taken yet, the pieces growing and those finished.
class VoxelModelDivider {
public:
    /// Where the divided models lie, each named by its car id.
    static constexpr std::string_view templatesFolder = "/Resources/Prefabs/DividedCars/";

    explicit VoxelModelDivider(std::uint32_t seed = 1) : random(seed) {}

    /// Finished pieces; 0 without any.
    int Count() const { return static_cast<int>(finishedChunks.size()); }
    /// The voxels of the finished pieces together.
    int BricksTotalCount() const;

    VoxelPositionSet openList;
    std::vector<std::unique_ptr<DividerChunk>> chunks;
    std::vector<std::unique_ptr<DividerChunk>> finishedChunks;
    engine::Random random;
    float multiplierRange = 8; ///< voxels: how far a piece reaches from its seed
};

} // namespace holdvane
