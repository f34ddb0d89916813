/*
 * Keeps the list of chunk meshes that navigation builds read, in one registry behind static
 * methods. Sources may register early, but records are made only once the builder calls Collect;
 * sources that come later are appended directly. Each source and updater remembers its record by
 * position in the list, so code that adds or removes records must keep those numbers right.
 */
#include "voxel/navigation/voxel_map_nav_mesh_source.h"

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/navigation/voxel_map_nav_mesh_builder.h"

#include <algorithm>

namespace holdvane {

namespace {

// The lists differ in length: a source without a mesh has no record, and updaters holds only those
// of sources that have one. Records are therefore found by stored index, not by place in sources.
struct Registry {
    std::vector<engine::Ref<VoxelMapNavMeshSource>> sources;
    std::vector<engine::Ref<VoxelMapNavMeshSource>> toRemove;
    std::vector<VoxelMapNavMeshRecord> records;
    std::vector<engine::Ref<NavMeshBuildSourcePositionUpdater>> updaters;

    Registry() {
        sources.reserve(3000);
        toRemove.reserve(1000);
    }
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

void VoxelMapNavMeshSource::UpdateMesh(std::shared_ptr<engine::Mesh> newMesh) {
    // Before the collection there is no record to change, and AddNewSource will read the mesh from
    // the renderer. A null mesh leaves the old one in place.
    if (!VoxelMapNavMeshBuilder::AreSourceCollected() || !newMesh)
        return;
    mySource.mesh = std::move(newMesh);
    auto& records = TheRegistry().records;
    if (sourceIndex >= 0 && sourceIndex < static_cast<int>(records.size()))
        records[sourceIndex] = mySource;
}

const VoxelMapNavMeshRecord& NavMeshBuildSourcePositionUpdater::UpdatePosition() {
    mySource.transform = GetTransform().LocalToWorld();
    return mySource;
}

void VoxelMapNavMeshSourceTag::RegisterSource(engine::Ref<VoxelMapNavMeshSource> source) {
    if (!source)
        return;
    TheRegistry().sources.push_back(source);
    if (VoxelMapNavMeshBuilder::AreSourceCollected())
        AddNewSource(source);
}

void VoxelMapNavMeshSourceTag::RemoveSource(VoxelMapNavMeshSource& source) {
    Registry& registry = TheRegistry();
    const int i = source.sourceIndex;
    if (!registry.records.empty() && i >= 0 && i < static_cast<int>(registry.records.size())) {
        // The records behind i are about to slide down one place, so the stored indices above i
        // drop by one: removing record 2 of five turns 3 and 4 into 2 and 3.
        for (const auto& updater : registry.updaters)
            if (updater && updater->index > i)
                --updater->index;
        for (const auto& other : registry.sources)
            if (other && other->sourceIndex > i)
                --other->sourceIndex;
        // The updater must leave too, or UpdatePositions would write its record over the one that
        // moves into place i.
        if (source.sourceUpdater)
            std::erase(registry.updaters, source.sourceUpdater);
        registry.records.erase(registry.records.begin() + i);
    }
    source.sourceIndex = -1;
    // Runs even for a source without a record, and sweeps out dead entries on the way.
    std::erase_if(registry.sources, [&](const auto& entry) { return !entry || entry.Get() == &source; });
}

void VoxelMapNavMeshSourceTag::Collect() {
    Registry& registry = TheRegistry();
    // Updaters hold positions in the old records, so both lists are emptied together and refilled
    // in step.
    registry.records.clear();
    registry.updaters.clear();
    for (const auto& source : registry.sources)
        AddNewSource(source);
    for (const auto& gone : registry.toRemove)
        std::erase(registry.sources, gone);
    // Sources whose object died compare as null: they leave with the rest.
    std::erase_if(registry.sources, [](const auto& entry) { return !entry; });
    registry.toRemove.clear();
}

void VoxelMapNavMeshSourceTag::AddNewSource(const engine::Ref<VoxelMapNavMeshSource>& source) {
    Registry& registry = TheRegistry();
    if (!source) {
        // Collect is walking the sources when it calls this, so a dead entry is only noted here
        // and erased after that loop.
        registry.toRemove.push_back(source);
        return;
    }
    const auto renderer = source->GetComponent<engine::MeshRenderer>();
    // Such a source stays registered, but gets no record and does not widen the build area.
    if (!renderer || !renderer->GetMesh())
        return;
    const auto mesh = renderer->GetMesh();
    const engine::Transform& transform = source->GetTransform();
    source->mySource = {mesh, transform.LocalToWorld(), 0};
    registry.records.push_back(source->mySource);
    source->sourceIndex = static_cast<int>(registry.records.size()) - 1;
    if (const auto updater = source->GetComponent<NavMeshBuildSourcePositionUpdater>()) {
        updater->mySource = source->mySource;
        updater->index = source->sourceIndex;
        registry.updaters.push_back(updater);
        source->sourceUpdater = updater;
    }
    // The mesh is taken to start at the transform's origin.
    const engine::Vector3 origin = transform.Position();
    // A mesh measuring 16 by 8 by 16 at (32, 0, 16) makes the area reach (32, 0, 16) and (48, 8,
    // 32).
    VoxelMapNavMeshBuilder::Encapsulate(
        engine::Bounds::FromMinMax(origin, origin + (mesh->BoundsMax() - mesh->BoundsMin())));
}

void VoxelMapNavMeshSourceTag::UpdatePositions() {
    Registry& registry = TheRegistry();
    for (const auto& updater : registry.updaters)
        if (updater && updater->index >= 0 && updater->index < static_cast<int>(registry.records.size()))
            registry.records[updater->index] = updater->UpdatePosition();
}

std::vector<engine::Ref<VoxelMapNavMeshSource>>& VoxelMapNavMeshSourceTag::Sources() {
    return TheRegistry().sources;
}

std::vector<VoxelMapNavMeshRecord>& VoxelMapNavMeshSourceTag::Records() {
    return TheRegistry().records;
}

std::vector<engine::Ref<NavMeshBuildSourcePositionUpdater>>& VoxelMapNavMeshSourceTag::Updaters() {
    return TheRegistry().updaters;
}

} // namespace holdvane
