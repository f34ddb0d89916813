#pragma once

#include "engine/core/ref.h"
#include "engine/math/matrix.h"
#include "engine/scene/component.h"

#include <memory>
#include <vector>

namespace engine {
class Mesh;
class Transform;
} // namespace engine

namespace holdvane {

class NavMeshBuildSourcePositionUpdater;

/// One piece of walkable ground for the voxel map's navigation mesh: a chunk's mesh where its transform puts it.
struct VoxelMapNavMeshRecord {
    std::shared_ptr<engine::Mesh> mesh;
    engine::Matrix4 transform{1};
    int area = 0;
};

/// A chunk's share of the voxel map's navigation mesh, on the chunk's object. The chunk registers it once its mesh
/// has been applied with no rebuild pending, and removes it when it is disabled.
class VoxelMapNavMeshSource : public engine::Component {
public:
    /// Gives the source's record the chunk's new mesh, once the sources have been collected. The navigation mesh is
    /// not rebuilt for it.
    void UpdateMesh(std::shared_ptr<engine::Mesh> newMesh);

    /// The position of this source's record in the build list; -1 while it has none.
    int sourceIndex = -1;
    VoxelMapNavMeshRecord mySource;
    engine::Ref<NavMeshBuildSourcePositionUpdater> sourceUpdater;
};

/// Refreshes its object's record transform before each build, for chunk objects that move.
class NavMeshBuildSourcePositionUpdater : public engine::Component {
public:
    /// The record with the object's current local-to-world matrix.
    const VoxelMapNavMeshRecord& UpdatePosition();

    VoxelMapNavMeshRecord mySource;
    int index = -1;
};

/// The registered sources of the voxel map's navigation mesh and the list of records that builds take. Static, main
/// thread only; it outlives builders.
class VoxelMapNavMeshSourceTag {
public:
    /// Lists the source; once the sources have been collected it joins the build list at once.
    static void RegisterSource(engine::Ref<VoxelMapNavMeshSource> source);
    /// Takes the source out of the registry and its record out of the build list; the records behind it move down.
    static void RemoveSource(VoxelMapNavMeshSource& source);
    /// Rebuilds the build list from every registered source; sources whose objects are gone leave the registry.
    static void Collect();
    static void AddNewSource(const engine::Ref<VoxelMapNavMeshSource>& source);
    static void UpdatePositions();

    static std::vector<engine::Ref<VoxelMapNavMeshSource>>& Sources();
    static std::vector<VoxelMapNavMeshRecord>& Records();
    static std::vector<engine::Ref<NavMeshBuildSourcePositionUpdater>>& Updaters();
};

} // namespace holdvane
