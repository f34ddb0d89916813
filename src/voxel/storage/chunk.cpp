/*
 * Ties a scene object to its chunk's voxel data, mesh and materials. `Instantiate` builds the
 * object under a volume, `OnCreate` claims the data and gives the renderer the chunk's mesh, and
 * `OnStart` links the data with its grid neighbours. Remeshing and asynchronous resets are queued
 * through `VoxelCollector` with the data rather than the component, so the data can outlive the
 * chunk and `OnDestroy` has to mark it dead. Materials come in two layers: the list the mesher
 * hands over, and an optional override that hides that list while a voxel manager is set.
 */
#include "voxel/storage/chunk.h"

#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "voxel/meshing/chunk_mesher.h"
#include "voxel/navigation/voxel_map_nav_mesh_source.h"
#include "voxel/objects/collapse/collapse_detection.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/scheduling/operation.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/voxel_properties.h"

#include <utility>

namespace holdvane {

std::atomic<MeshTypeOverride> Chunk::meshTypeOverride{MeshTypeOverride::None};

void Chunk::SetMeshTypeOverride(MeshTypeOverride type) {
    // The exchange stores the new type and yields the old one in a single step, so of two threads
    // setting the same type only one goes on to rebuild.
    if (meshTypeOverride.exchange(type) == type)
        return;
    // The collector's registry of volumes is never filled, so the scene is searched; a switch is rare.
    for (const engine::Ref<Volume>& volume : engine::Scenes::FindComponents<Volume>())
        volume->Rebuild();
}

Chunk& Chunk::Instantiate(Volume& volume) {
    engine::SceneObject& object = engine::SceneObject::Create(VolumeSetup::DEFAULT_CHUNK_NAME, volume.GetTransform());
    // The object stays inactive until the parent and the data's links are set, because navigation
    // registration and `InitNeighbours` both return without doing anything when there is no
    // parent.
    object.SetActive(false);
    object.AddComponent<engine::MeshRenderer>();
    Chunk& chunk = object.AddComponent<Chunk>();
    chunk.parent = volume;
    chunk.data->volume = volume.Data();
    chunk.data->owner = chunk;
    object.SetActive(true);
    return chunk;
}

void Chunk::OnCreate() {
    data->owner = *this;
    data->SetStatus(RebuildStatus::Idle);
    data->SetWasModified(false);
    meshRenderer = GetComponent<engine::MeshRenderer>();
    if (!meshRenderer)
        meshRenderer = Object().AddComponent<engine::MeshRenderer>();
    InitValues();
}

void Chunk::InitValues() {
    // A mesh the chunk already has wins, then the renderer's, then a new empty one; afterwards the
    // renderer and the chunk hold the same mesh.
    if (!mesh)
        mesh = meshRenderer && meshRenderer->GetMesh() ? meshRenderer->GetMesh() : std::make_shared<engine::Mesh>();
    if (meshRenderer && meshRenderer->GetMesh() != mesh)
        meshRenderer->SetMesh(mesh);
}

void Chunk::OnEnable() {
    // With false, only a source the chunk already has is registered; none is created just by
    // enabling.
    RegisterNavMeshSourceTag(false);
}

void Chunk::OnStart() {
    InitNeighbours();
    if (meshCollider && meshCollider->Convex() && !convexMesh) {
        convexMesh = std::make_shared<engine::Mesh>();
        convexMesh->SetName("conv");
    }
}

void Chunk::OnDisable() {
    RemoveNavMeshSourceTag();
}

void Chunk::OnDestroy() {
    // Queues and workers may still hold the data: from now on they drop it.
    data->MarkDead();
    for (const ChunkSide side : {TOP, BOTTOM, SOUTH, NORTH, WEST, EAST})
        data->SetNeighbour(side, nullptr);
    data->SetProperties(nullptr);
    // A worker may still be filling the lent builder: it is dropped, not pooled, and dies with the worker's hold.
    data->ReleaseBuilder();
    voxelManager = {};
    if (meshRenderer)
        meshRenderer->SetMesh(nullptr);
    mesh.reset();
    convexMesh.reset();
}

void Chunk::ReadjustScaling() {
    if (!parent)
        return;
    const engine::Vector3 position = GetOffsetVector() * parent->Config().volumeWorldSize;
    const engine::Vector3 current = GetTransform().LocalPosition();
    const engine::Vector3 difference = position - current;
    // The limit applies to the squared distance, so a shift below about 0.00001 units leaves the
    // transform unwritten.
    if (glm::dot(difference, difference) >= 9.9999994e-11f)
        GetTransform().SetLocalPosition(position);
}

engine::Vector3 Chunk::GetOffsetVector() const {
    return engine::Vector3(data->xOffset, data->yOffset, data->zOffset);
}

// The manager points at this chunk while its properties and additional data are taken. Unless
// `replaceChunk` is set, it gets its previous chunk back afterwards. A null manager means removal.
void Chunk::SetVoxelManager(engine::Ref<VoxelManager> manager, bool replaceChunk) {
    if (!manager) {
        RemoveVoxelManager();
        return;
    }
    voxelManager = manager;
    const engine::Ref<Chunk> previous = manager->GetChunk();
    manager->SetChunk(*this);
    data->SetProperties(manager->BuildProperties());
    data->SetAdditionalData(manager->AdditionalData());
    if (!replaceChunk)
        manager->SetChunk(previous);
}

void Chunk::RemoveVoxelManager() {
    materialOverride.reset();
    coveredMaterials.clear();
    // The base material is read from the manager, so this has to come before the reference is
    // cleared at the end.
    if (voxelManager && meshRenderer) {
        if (const auto material = voxelManager->GetMaterial(0))
            meshRenderer->SetSharedMaterials({material});
    }
    const auto previous = data->Properties();
    // The defaults are copied because `IsSimpleUVs` is carried over from the old properties, and
    // writing it into the shared defaults would change it for their other users.
    auto defaults = std::make_shared<VoxelProperties>(*VoxelProperties::Defaults());
    defaults->IsSimpleUVs = previous->IsSimpleUVs;
    data->SetProperties(std::move(defaults));
    voxelManager = {};
}

void Chunk::SetMaterial(std::shared_ptr<engine::Material> material) {
    if (!meshRenderer)
        return;
    if (voxelManager) {
        // The manager's materials stay the chunk's own: they are set aside, and the mesher keeps handing them here.
        if (material) {
            // Only the first override saves the renderer's list. Saving again on a second one
            // would store the first override in place of the manager's materials.
            if (!materialOverride)
                coveredMaterials.assign(meshRenderer->SharedMaterials().begin(), meshRenderer->SharedMaterials().end());
            materialOverride = std::move(material);
            meshRenderer->SetSharedMaterials({materialOverride});
        } else if (materialOverride) {
            materialOverride.reset();
            // The saved list goes back to the renderer and `coveredMaterials` is left empty for
            // the next override.
            meshRenderer->SetSharedMaterials(std::exchange(coveredMaterials, {}));
        }
        return;
    }
    if (material) {
        meshRenderer->SetSharedMaterial(std::move(material));
        return;
    }
    // Without a manager, a null material means a return to the shared one; if there is none, the
    // renderer keeps what it has.
    if (MaterialManager::Exists())
        if (auto shared = MaterialManager::Instance().SharedMaterial())
            meshRenderer->SetSharedMaterial(std::move(shared));
}

void Chunk::SetMeshMaterials(std::vector<std::shared_ptr<engine::Material>> materials) {
    // Under an override the new list is only stored, and it shows once the override is lifted.
    if (materialOverride)
        coveredMaterials = std::move(materials);
    else if (meshRenderer)
        meshRenderer->SetSharedMaterials(std::move(materials));
}

std::vector<std::shared_ptr<engine::Material>> Chunk::MeshMaterials() const {
    if (materialOverride)
        return coveredMaterials;
    if (!meshRenderer)
        return {};
    return {meshRenderer->SharedMaterials().begin(), meshRenderer->SharedMaterials().end()};
}

std::array<int, 3> Chunk::GetVoxelIndexByCoordinates(const engine::Vector3& position) const {
    engine::Vector3 point = position;
    if (parent) {
        const engine::Vector3 scale = parent->GetTransform().LocalScale();
        if (scale != engine::Vector3(1, 1, 1))
            point *= scale;
    }
    const engine::Vector3 origin = GetTransform().Position();
    const engine::Vector3 localScale = GetTransform().LocalScale();
    const int edges[3] = {data->xSize, data->ySize, data->zSize};
    std::array<int, 3> result{};
    for (int axis = 0; axis < 3; ++axis) {
        // At scale 1, with the origin at 32 and 16 voxels on the axis, 40.7 gives index 8, while
        // 60 is clamped from 28 to 15 and 30 from -2 to 0.
        const float d = std::clamp(point[axis] - origin[axis], 0.f, static_cast<float>(edges[axis] - 1));
        // A scale of 0 gives an infinite quotient, which the conversion takes to a defined integer.
        result[axis] = engine::FloorToInt(d / localScale[axis]);
    }
    return result;
}

void Chunk::SetColor(const engine::Vector3&, const engine::Color&) {
    data->SetWasModified(true);
}

// Without `expansion` a new collapse check starts from this chunk. With it, the chunk's data joins
// the check that `parentCheck` belongs to, and nothing happens if that has no controller.
void Chunk::CheckForCollapse(bool expansion, std::shared_ptr<CheckCollapseOperation> parentCheck) {
    if (!expansion) {
        CollapseOperationController::StartFrom(*this);
        return;
    }
    if (parentCheck && parentCheck->controller)
        parentCheck->controller->QueueCheck(data, parentCheck->GetChunk(), 0);
}

void Chunk::RebuildViaQueue() {
    VoxelCollector::AddMeToRebuildQueue(data, false);
    // A managed chunk's materials come from its manager with the new mesh; a material laid over them stays.
    if (!voxelManager)
        SetMaterial(nullptr);
}

void Chunk::SelfRepair() {
    data->SelfRepair();
}

// Works at once on the calling thread and empties the mesh too, whereas `ResetDataAsync` only
// queues the operation and leaves the mesh alone here.
void Chunk::ResetData() {
    data->ResetVoxels();
    ClearMesh();
}

void Chunk::ResetDataAsync() {
    auto operation = std::make_shared<ResetDataOperation>();
    operation->SetChunk(data);
    VoxelCollector::AddMultithreadOperation(std::move(operation), 0);
}

void Chunk::InitNeighbours() {
    if (!parent)
        return;
    const VolumeData& volume = *parent->Data();
    const VolumeConfig& config = volume.config;
    struct Side {
        ChunkSide side, opposite;
        int dx, dy, dz;
        bool atEdge;
    };
    const Side sides[] = {
        {WEST, EAST, -1, 0, 0, data->gridXIndex == 0},
        {EAST, WEST, 1, 0, 0, data->gridXIndex == config.tilseSizeX - 1},
        {BOTTOM, TOP, 0, -1, 0, data->gridYIndex == 0},
        {TOP, BOTTOM, 0, 1, 0, data->gridYIndex == config.tilseSizeY - 1},
        {SOUTH, NORTH, 0, 0, -1, data->gridZIndex == 0},
        {NORTH, SOUTH, 0, 0, 1, data->gridZIndex == config.tilseSizeZ - 1},
    };
    for (const Side& side : sides) {
        // Sides on the grid's border are skipped, so `ChunkDirect` is not asked for an index
        // outside the grid. With 4 tiles along x, chunk 0 skips WEST and chunk 3 skips EAST. Links
        // that already exist are kept.
        if (side.atEdge || data->Neighbour(side.side))
            continue;
        const auto neighbour =
            volume.ChunkDirect(data->gridXIndex + side.dx, data->gridYIndex + side.dy, data->gridZIndex + side.dz);
        data->SetNeighbour(side.side, neighbour);
        // The link is made in both directions, so a chunk that started earlier and found nothing
        // on this side gets its neighbour now.
        if (neighbour)
            neighbour->SetNeighbour(side.opposite, data);
    }
}

engine::Ref<Chunk> Chunk::Neighbour(ChunkSide side) const {
    const auto neighbour = data->Neighbour(side);
    return neighbour ? neighbour->owner : engine::Ref<Chunk>();
}

void Chunk::SetMesh(std::shared_ptr<engine::Mesh> newMesh) {
    mesh = std::move(newMesh);
    if (meshRenderer)
        meshRenderer->SetMesh(mesh);
}

bool Chunk::HasCurrentMesh() const {
    // A chunk with empty bounds has nothing to draw, so it counts as current even if no mesh was
    // ever built.
    if (data->Bounds().IsEmpty())
        return true;
    return meshBuilt && data->Status() == RebuildStatus::Idle && !data->RebuildRequired();
}

// Builds into the caller's mesh, or a new one when `target` is null, and does not make the result
// the chunk's own mesh here.
std::shared_ptr<engine::Mesh> Chunk::GetMesh(std::shared_ptr<engine::Mesh> target) {
    if (!target)
        target = std::make_shared<engine::Mesh>();
    BuildChunkMeshNow(*this, *target);
    return target;
}

void Chunk::ClearMesh() {
    // Until the next build, `HasCurrentMesh` is then false for a chunk whose bounds are not empty.
    meshBuilt = false;
    // The mesh that a cache shares is every instance's: this chunk lets go of it rather than empty it.
    if (const auto cache = data->Cache(); cache && mesh && mesh == cache->meshInstance) {
        SetMesh(std::make_shared<engine::Mesh>());
        return;
    }
    if (mesh)
        mesh->Clear();
}

// Registers at most once, and only for static volumes that use the navigation mesh. `add` permits
// creating the source component when the chunk has none.
void Chunk::RegisterNavMeshSourceTag(bool add) {
    if (navMeshSourceRegistered || !parent)
        return;
    const VolumeConfig& config = parent->Config();
    if (config.isDynamic || !config.useNavMesh)
        return;
    if (!navMeshSource) {
        if (!add)
            return;
        navMeshSource = Object().AddComponent<VoxelMapNavMeshSource>();
    }
    VoxelMapNavMeshSourceTag::RegisterSource(navMeshSource);
    navMeshSourceRegistered = true;
}

void Chunk::RemoveNavMeshSourceTag() {
    if (!navMeshSourceRegistered)
        return;
    // Only the registration ends; the source component stays on the object, so the next `OnEnable`
    // can register it again.
    navMeshSourceRegistered = false;
    if (navMeshSource)
        VoxelMapNavMeshSourceTag::RemoveSource(*navMeshSource);
}

} // namespace holdvane
