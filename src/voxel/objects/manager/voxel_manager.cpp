/*
 * Keeps the per-chunk side of voxels: the materials, layers, decorations and attachments a chunk
 * uses under its configuration. Data arrives once, either from stored bytes or borrowed from
 * another manager, and InitManager then builds the material slots, decoration mods and attachment
 * list before it registers with the chunk. BuildMeaning turns the result into a read-only
 * description of the voxel bytes. Transform, bounds, planes and affectors also live in a shared
 * record behind a mutex, so worker operations use that record while the component stays on the
 * main thread.
 */
#include "voxel/objects/manager/voxel_manager.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "foundation/util/object_serializer.h"
#include "presentation/performance/device_performance_settings.h"
#include "progression/loot/custom_random.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/debris/voxel_debris_entities.h"
#include "voxel/objects/decorations/decoration_affector.h"
#include "voxel/objects/decorations/voxel_decoration_processor.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/scheduling/operation.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>

namespace holdvane {

namespace {

// Last resort for the shared slot, when neither the configuration nor the material manager has a
// material; the instancing path serves a configuration that lacks one.
constexpr const char* sharedMaterialPath = "CustomMaterials/Shared";
constexpr const char* sharedInstancingMaterialPath = "CustomMaterials/SharedInstancing";

/// The UV settings of every value of a field wider than one bit; values past the atlas keep the tile before.
std::vector<engine::Vector4> TileTable(const MaterialMod& mod, int range) {
    // One entry per possible value, so range 3 gives 8. Value 0 keeps a zero vector, and value v
    // takes tile v - 1: with 4 by 2 divisions, value 6 is tile 5, at x = 1 / 4 and y = 1 / 2. The
    // z and w parts come from returnValue.
    std::vector<engine::Vector4> tiles(std::size_t{1} << range, engine::Vector4(0));
    engine::Vector4 last = mod.returnValue;
    const int count = mod.divisionsX * mod.divisionsY;
    for (int value = 1; value < static_cast<int>(tiles.size()); ++value) {
        const int tile = value - 1;
        if (tile < count && mod.divisionsX > 0 && mod.divisionsY > 0) {
            last.x = static_cast<float>(tile % mod.divisionsX) / static_cast<float>(mod.divisionsX);
            last.y = static_cast<float>(tile / mod.divisionsX) / static_cast<float>(mod.divisionsY);
        }
        tiles[static_cast<std::size_t>(value)] = last;
    }
    return tiles;
}

} // namespace

void VoxelManager::OnCreate() {
    DeserializeDataAndInit(stored);
    stored = {};
}

void VoxelManager::DeserializeDataAndInit(const StoredVoxelManager& stored) {
    // Either this or BorrowDataAndInit fills the manager, whichever runs first; the later one
    // returns without touching the data.
    if (dataInitialized)
        return;
    dataInitialized = true;
    if (!stored.configReference.empty()) {
        config = engine::Resources::Load<VoxelManagerConfig>(stored.configReference);
        if (!config)
            engine::LogError("Voxel manager configuration not found: {}", stored.configReference);
    }
    if (!stored.additionalData.empty())
        additionalData = Velmoran::ObjectSerializer::DeserializeBinary<std::vector<std::vector<std::uint8_t>>>(
            stored.additionalData);
    if (!stored.collapseData.empty())
        collapseData =
            Velmoran::ObjectSerializer::DeserializeBinary<std::shared_ptr<CollapseData>>(stored.collapseData);
    if (!stored.attachmentData.empty())
        attachmentsData = Velmoran::ObjectSerializer::DeserializeBinary<std::vector<std::shared_ptr<AttachmentData>>>(
            stored.attachmentData);
    InitManager();
}

// The configuration and collapse settings are shared with the other manager, while the layers are
// copied by value. If the attachments cannot be serialized, this manager starts without any.
void VoxelManager::BorrowDataAndInit(const VoxelManager& other) {
    if (dataInitialized)
        return;
    dataInitialized = true;
    config = other.config;
    additionalData = other.additionalData;
    collapseData = other.collapseData;
    AllowDynamicAttachments = other.AllowDynamicAttachments;
    // Each copy of the chunk reacts with objects of its own.
    if (!other.attachmentsData.empty())
        if (const auto bytes = Velmoran::ObjectSerializer::SerializeBinary(other.attachmentsData))
            attachmentsData =
                Velmoran::ObjectSerializer::DeserializeBinary<std::vector<std::shared_ptr<AttachmentData>>>(*bytes);
    InitManager();
}

// Outside play every call builds again; in play the first success is final. Without a chunk it
// leaves initialized unset, so a later call can still succeed.
void VoxelManager::InitManager(bool /*wipeData*/, bool /*removeUnused*/) {
    if (VoxelCollector::IsPlaying() && initialized)
        return;
    chunk = GetComponent<Chunk>();
    if (!chunk)
        return;
    initialized = true;
    if (config)
        config->RecoverData();
    InitMaterials();
    GatherDecorMods();
    {
        const std::lock_guard lock(attachmentList->mutex);
        attachmentList->records = attachmentsData;
    }
    InitCollapseData();
    // Registration is the last step, so the chunk meets a manager whose materials and attachments
    // are already in place.
    chunk->SetVoxelManager(this, true);
}

// Acts in play alone, and asks for the volume manager even when allCollapse is off, which adds one
// to the volume if it has none. A RecycleAmount of 0 becomes 5; another value stays.
void VoxelManager::InitCollapseData() {
    if (!collapseData || !VoxelCollector::IsPlaying())
        return;
    const engine::Ref<VolumeManager> manager = GetVolumeManager();
    if (manager && collapseData->allCollapse) {
        if (manager->RecycleAmount == 0)
            manager->RecycleAmount = 5;
        manager->RecycleCollapseVolumes = !collapseData->disableRecycle;
    }
}

// Looks in three places: the cached reference, the volume's own manager, then a new component
// added to the volume's object. The volume is told of a new one so that its other chunks find it
// instead of adding a second.
engine::Ref<VolumeManager> VoxelManager::GetVolumeManager() {
    if (volumeManager)
        return volumeManager;
    if (!chunk) {
        engine::LogError("GetVolumeManager failed, no chunk");
        return {};
    }
    const engine::Ref<Volume> volume = chunk->Parent();
    if (!volume)
        return {};
    if (const engine::Ref<VolumeManager> existing = volume->GetVolumeManager()) {
        volumeManager = existing;
        if (collapseData && collapseData->allCollapse) {
            existing->volume = volume;
            existing->PrewarmVolumes(5);
        }
    } else {
        volumeManager = volume->Object().AddComponent<VolumeManager>();
        volume->SetVolumeManager(volumeManager);
    }
    return volumeManager;
}

// Walks a copy of the list, so the mutex is free while each record initializes and the loop
// survives a record being added or removed meanwhile.
void VoxelManager::OnStart() {
    for (const auto& record : Attachments())
        record->Initialize(chunk);
}

void VoxelManager::OnDestroy() {
    UnregisterDecorationChunks();
    decorationMods.clear();
    // The records and their objects go with the chunk; configuration and collapse settings stay for a copy.
    {
        const std::lock_guard lock(attachmentList->mutex);
        attachmentList->records.clear();
    }
    attachmentsData.clear();
    materialMods.clear();
    managedMaterials.clear();
    managedInstancingMaterials.clear();
    chunk = {};
}

void VoxelManager::UpdateTransform() {
    position = GetTransform().Position();
    rotation = GetTransform().Rotation();
    const std::lock_guard lock(decorations->mutex);
    decorations->position = position;
    decorations->rotation = rotation;
}

// The falloff is read at the distance as a share of decorMaxDistance: 25 of 100 reads it at 0.25.
// The position is the one UpdateTransform cached, so that must have run for the result to be
// current.
void VoxelManager::UpdateVisibility(const engine::Vector3& cameraPosition) {
    visibility = isVisible ? decorFalloff.Evaluate(engine::Distance(cameraPosition, position) / decorMaxDistance) : 0.f;
}

// Ignores isVisible and refreshes the cached transform first, unlike UpdateVisibility.
void VoxelManager::UpdateVisibilityForce(const engine::Vector3& cameraPosition) {
    UpdateTransform();
    visibility = decorFalloff.Evaluate(engine::Distance(cameraPosition, position) / decorMaxDistance);
}

namespace {

/// The box around a chunk's mesh bounds turned and moved into the world; an axis whose corners are not numbers keeps
/// its old value.
void BoundingBoxInto(const engine::Bounds& local, const engine::Quaternion& rotation, const engine::Vector3& position,
                     engine::Vector3& minBox, engine::Vector3& maxBox) {
    static constexpr engine::Vector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                                  {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // Starts inside out, so an axis that receives no number keeps lo above hi and is recognized
    // below.
    engine::Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const engine::Vector3& corner : corners) {
        // A turn can bring any of the eight corners to the outside, so all are measured: the
        // minimum plus the size times 0 or 1 on each axis.
        const engine::Vector3 point = rotation * (local.Min() + local.Size() * corner) + position;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::isnan(point[axis]))
                continue;
            lo[axis] = std::min(lo[axis], point[axis]);
            hi[axis] = std::max(hi[axis], point[axis]);
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        if (lo[axis] <= hi[axis]) {
            minBox[axis] = lo[axis];
            maxBox[axis] = hi[axis];
        }
}

/// The global affectors whose reach overlaps the box of `state`.
void FindAffectorsInRange(DecorationState& state) {
    std::vector<AffectorInRange> found;
    engine::Vector3 lo, hi;
    float reach = 1;
    {
        // The box is copied out so that the state's lock is not held during the scan; this lock
        // and the affector lock are not nested here.
        const std::lock_guard lock(state.mutex);
        lo = state.minBoundingBox;
        hi = state.maxBoundingBox;
        reach = state.affectorsMaxRangeMod;
    }
    // The list may shrink meanwhile: each entry is read on its own under the list's lock.
    std::size_t count;
    {
        const auto lock = DecorationAffector::Lock();
        count = DecorationAffector::Affectors().size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        AffectorInRange affector;
        {
            // The index is checked again on each turn, since the size was read under an earlier
            // lock. The entry is copied by value, so the overlap test runs unlocked.
            const auto lock = DecorationAffector::Lock();
            const auto& affectors = DecorationAffector::Affectors();
            if (i >= affectors.size() || !affectors[i])
                continue;
            affector = *affectors[i];
        }
        const float r = affector.range * reach;
        bool overlaps = true;
        // The reach is treated as a cube: position 10, range 2 and factor 1.5 cover 7 to 13, which
        // meets a box from 12 to 20 because 13 >= 12 and 7 <= 20. Touching edges count.
        for (int axis = 0; axis < 3; ++axis)
            overlaps = overlaps && affector.position[axis] + r >= lo[axis] && affector.position[axis] - r <= hi[axis];
        if (overlaps)
            found.push_back(affector);
    }
    const std::lock_guard lock(state.mutex);
    state.affectorsInRange = std::move(found);
}

/// One affector pass of the chunks of `state` that bend.
void BendDecorations(DecorationState& state) {
    const std::lock_guard lock(state.mutex);
    for (const auto& decoration : state.affectorChunks)
        decoration->Update(state.affectorsInRange);
}

float VoxelSizeOf(const Chunk& chunk) {
    const engine::Ref<Volume> volume = chunk.Parent();
    return volume ? volume->Config().volumeWorldSize : 1.f;
}

} // namespace

// Uses the position and rotation cached by UpdateTransform, so call that first after a move. The
// math runs before the lock, which then covers the copying alone.
void VoxelManager::UpdateBoundingBox() {
    if (!chunk)
        return;
    const engine::Bounds local = chunk->Data()->Bounds().TranslateToMeshBounds(VoxelSizeOf(*chunk));
    BoundingBoxInto(local, rotation, position, minBoundingBox, maxBoundingBox);
    const std::lock_guard lock(decorations->mutex);
    decorations->position = position;
    decorations->rotation = rotation;
    decorations->minBoundingBox = minBoundingBox;
    decorations->maxBoundingBox = maxBoundingBox;
}

std::vector<AffectorInRange> VoxelManager::Affectors() const {
    const std::lock_guard lock(decorations->mutex);
    return decorations->affectorsInRange;
}

// Start of a refill: AddDecorationSurface then appends planes and RebuildDecorations follows, so
// without this step old planes would stay beside the new ones. Planes borrowed through
// CloneDecorationResults are dropped as well.
void VoxelManager::ClearDecorationsData() {
    if (!decorated)
        return;
    const std::lock_guard lock(decorations->mutex);
    for (const auto& decoration : decorations->chunks) {
        decoration->planes.clear();
        decoration->parentPlanes.reset();
    }
}

void VoxelManager::AddDecorationSurface(std::uint8_t value, std::uint8_t color, const engine::Vector3& p,
                                        const engine::Vector3& x, const engine::Vector3& y) {
    const engine::Vector3 cross = engine::Cross(y, x);
    const float length = engine::Length(cross);
    // A face whose edges are parallel or nearly zero has no direction, and dividing by a zero
    // length would give NaN; it gets a zero normal instead. For x = (1, 0, 0) and y = (0, 1, 0)
    // the normal is (0, 0, -1).
    const engine::Vector3 n = length > 1e-5f ? cross / length : engine::Vector3(0);
    const std::lock_guard lock(decorations->mutex);
    for (std::size_t i = 0; i < decorationMods.size() && i < decorations->chunks.size(); ++i)
        if (decorationMods[i] && decorationMods[i]->GetBool(value))
            decorations->chunks[i]->planes.push_back({p, x + y, n, color});
}

void VoxelManager::RebuildDecorations() {
    if (!decorated)
        return;
    const std::lock_guard lock(decorations->mutex);
    for (const auto& decoration : decorations->chunks)
        decoration->Rebuild(decorations->position, decorations->rotation);
}

void VoxelManager::CloneDecorationResults(const VoxelManager& other) {
    if (!decorated || !chunk)
        return;
    // The workers get the shared records, never the components.
    auto operation = std::make_shared<Operation>();
    operation->OnPerform.Add([state = decorations, source = other.decorations, data = chunk->Data(),
                              size = VoxelSizeOf(*chunk)](Operation&) {
        std::vector<std::shared_ptr<const std::vector<DecorationPlane>>> borrowed;
        {
            // The source's planes are copied under its own lock, which is released before this
            // manager's lock is taken. Holding both could deadlock two managers that clone from
            // each other.
            const std::lock_guard lock(source->mutex);
            for (const auto& decoration : source->chunks)
                borrowed.push_back(std::make_shared<const std::vector<DecorationPlane>>(decoration->planes));
        }
        const engine::Bounds local = data->Bounds().TranslateToMeshBounds(size);
        const std::lock_guard lock(state->mutex);
        BoundingBoxInto(local, state->rotation, state->position, state->minBoundingBox, state->maxBoundingBox);
        for (std::size_t i = 0; i < state->chunks.size() && i < borrowed.size(); ++i) {
            state->chunks[i]->parentPlanes = borrowed[i];
            state->chunks[i]->Rebuild(state->position, state->rotation);
        }
    });
    VoxelCollector::AddMultithreadOperation(operation);
}

void VoxelManager::UpdateAffectorsInRange() {
    FindAffectorsInRange(*decorations);
}

void VoxelManager::UpdateDecorations() {
    BendDecorations(*decorations);
}

void VoxelManager::UpdateAffectors() {
    if (refreshAffectorsOperation)
        refreshAffectorsOperation->Perform();
}

engine::Routine VoxelManager::DecorationUpdater() {
    refreshAffectorsOperation = std::make_shared<Operation>();
    // Only the shared records travel: the manager itself belongs to the main thread.
    refreshAffectorsOperation->OnPerform.Add([state = decorations](Operation&) {
        FindAffectorsInRange(*state);
        BendDecorations(*state);
        // Cleared last, so the updater cannot queue another pass while this one is still searching
        // or bending.
        state->refreshPending = false;
    });
    while (true) {
        // The visibility test must stay on the left. The exchange sets the flag, and a hidden
        // chunk that set it without queueing anything would leave no pass to clear it, so later
        // frames would skip the refresh.
        if (visibility > std::numeric_limits<float>::denorm_min() && !decorations->refreshPending.exchange(true))
            VoxelCollector::AddMultithreadOperation(refreshAffectorsOperation);
        co_await engine::NextFrame();
    }
}

void VoxelManager::UnregisterDecorationChunks() {
    if (decorated && VoxelDecorationProcessor::Exists()) {
        const std::lock_guard lock(decorations->mutex);
        for (const auto& decoration : decorations->chunks)
            if (decoration->config)
                VoxelDecorationProcessor::GetConfigController(decoration->config).UnregisterChunk(decoration, this);
    }
    // The lists are emptied in place and the record is kept, so an operation that still holds it
    // finds no decorations to work on. The lock from the block above is released by then.
    const std::lock_guard lock(decorations->mutex);
    decorations->chunks.clear();
    decorations->affectorChunks.clear();
    decorations->affectorsInRange.clear();
}

std::vector<std::shared_ptr<AttachmentData>> VoxelManager::Attachments() const {
    const std::lock_guard lock(attachmentList->mutex);
    return attachmentList->records;
}

void VoxelManager::AddDynamicAttachment(const engine::Vector3& preferredPosition,
                                        std::shared_ptr<AttachmentData> record) {
    if (!chunk) {
        engine::LogError("AddDynamicAttachment failed, chunk null");
        return;
    }
    if (!record)
        return;
    const auto& data = chunk->Data();
    // The position is in voxels and loses its fraction: 3.7 becomes 3. An attachment aimed at a
    // voxel that is not enabled is dropped without a message.
    const int index = data->Flatten3DIndex(static_cast<int>(preferredPosition.x), static_cast<int>(preferredPosition.y),
                                           static_cast<int>(preferredPosition.z));
    if (!data->IsEnabled(index))
        return;
    record->index = index;
    record->Initialize(chunk);
    attachmentsData.push_back(record);
    {
        const std::lock_guard lock(attachmentList->mutex);
        attachmentList->records.push_back(record);
    }
    // A shared pointer to the record inside its own callback would keep it alive for good, so a
    // weak one is captured. Locked during the call, it keeps the record valid while both lists let
    // go of it.
    record->Detach = [self = engine::Ref<VoxelManager>(this), weak = std::weak_ptr(record)] {
        const auto held = weak.lock();
        if (self && held)
            self->RemoveDynamicAttachment(held.get());
    };
}

// Records are matched by address, so an equal copy of one is not removed. Both lists must be
// cleared, as AddDynamicAttachment fills both.
void VoxelManager::RemoveDynamicAttachment(const AttachmentData* record) {
    const auto matches = [record](const std::shared_ptr<AttachmentData>& each) { return each.get() == record; };
    attachmentsData.erase(std::remove_if(attachmentsData.begin(), attachmentsData.end(), matches),
                          attachmentsData.end());
    const std::lock_guard lock(attachmentList->mutex);
    auto& records = attachmentList->records;
    records.erase(std::remove_if(records.begin(), records.end(), matches), records.end());
}

void VoxelManager::ResetAttachmentInstances() {
    for (const auto& record : Attachments())
        record->ResetInstances();
}

void VoxelManager::ChangeConfig(std::shared_ptr<VoxelManagerConfig> newConfig, bool wipeData, bool removeUnused) {
    config = std::move(newConfig);
    InitManager(wipeData, removeUnused);
}

void VoxelManager::InitMaterials() {
    std::shared_ptr<engine::Material> shared;
    if (config) {
        // The configuration's own material wins, then the material manager's, then the resource.
        // The result is written back into the configuration, so managers that share it find it
        // there next time.
        shared = config->sharedMaterial;
        if (!shared && MaterialManager::Exists())
            shared = MaterialManager::Instance().SharedMaterial();
        if (!shared)
            shared = engine::Resources::Load<engine::Material>(sharedMaterialPath);
        config->sharedMaterial = shared;
        if (!config->sharedInstancingMaterial)
            config->sharedInstancingMaterial = engine::Resources::Load<engine::Material>(sharedInstancingMaterialPath);
        // The debris of the shared slot gets its full sets of entities up front, not one set made on demand.
        if (config->sharedInstancingMaterial && DevicePerformanceSettings::activeQualitySettings.DebrisEnabled)
            if (const engine::Ref<VoxelDebrisManager> debris = VoxelDebrisManager::Instance())
                debris->InitForMaterial(config->sharedInstancingMaterial);
    } else {
        if (MaterialManager::Exists())
            shared = MaterialManager::Instance().SharedMaterial();
        if (!shared)
            shared = engine::Resources::Load<engine::Material>(sharedMaterialPath);
    }
    for (MaterialMod* mod : GatherModsOfType<MaterialMod>()) {
        if (!mod->MaterialActive || mod->material.empty())
            continue;
        mod->Initialize();
        auto material = engine::Resources::Load<engine::Material>(mod->material);
        if (!material)
            continue;
        if (mod->DataIndex >= 0) {
            const bool hasLayer = mod->DataIndex < static_cast<int>(additionalData.size()) &&
                                  !additionalData[static_cast<std::size_t>(mod->DataIndex)].empty();
            if (!hasLayer)
                continue;
        }
        ProcessMaterialMod(*mod, material);
    }
    // Slot 0 is the shared material and slot i is managedMaterials[i - 1], which matches matIndex.
    // Rebuilding the list drops replacements made through OverrideMaterial.
    mats.clear();
    mats.push_back(shared);
    mats.insert(mats.end(), managedMaterials.begin(), managedMaterials.end());
}

void VoxelManager::ProcessMaterialMod(MaterialMod& mod, const std::shared_ptr<engine::Material>& material) {
    materialMods.push_back(&mod);
    // Mods that name the same material share a slot. Slots count from 1: with materials A and B
    // stored, a mod using B gets 2 and one bringing C gets 3.
    const auto found = std::find(managedMaterials.begin(), managedMaterials.end(), material);
    if (found != managedMaterials.end()) {
        mod.matIndex = static_cast<std::uint8_t>(found - managedMaterials.begin() + 1);
        return;
    }
    managedMaterials.push_back(material);
    // Debris of this material is drawn many at a time.
    std::shared_ptr<engine::Material> instancing = material;
    // Works on a clone so the loaded material keeps its own flag. One entry is pushed per managed
    // material, which keeps both lists in step for GetInstancingMaterial.
    if (!material->enableInstancing) {
        instancing = material->Clone();
        instancing->enableInstancing = true;
    }
    managedInstancingMaterials.push_back(instancing);
    if (DevicePerformanceSettings::activeQualitySettings.DebrisEnabled)
        if (const engine::Ref<VoxelDebrisManager> debris = VoxelDebrisManager::Instance())
            debris->InitForMaterial(instancing);
    mod.matIndex = static_cast<std::uint8_t>(std::min<std::size_t>(managedMaterials.size(), 255));
}

// Builds a new object on each call with a configuration, so holders of an earlier result keep it
// unchanged. InitMaterials has to run first, as slots and getters come from the mods it gathered.
std::shared_ptr<const VoxelMeaning> VoxelManager::BuildMeaning() const {
    if (!config)
        return VoxelMeaning::Defaults();
    auto properties = std::make_shared<VoxelMeaning>();
    properties->enabled = config->GetSetEnabled().value_or(VoxelField{-1, 0, 1});

    const int managerLayers = static_cast<int>(additionalData.size());
    const int layerCount = std::min(managerLayers, static_cast<int>(config->additionalData.size()));
    // The default layer's first mod of a kind decides; else the first additional layer that this manager holds.
    const auto firstOfKind = [&]<class T>(T* (VoxelManagerData::*first)() const) -> T* {
        if (T* mod = (config->defaultData.*first)())
            return mod;
        for (int k = 0; k < layerCount; ++k)
            if (!additionalData[static_cast<std::size_t>(k)].empty())
                if (T* mod = (config->additionalData[static_cast<std::size_t>(k)].*first)())
                    return mod;
        return nullptr;
    };
    if (auto* mod = firstOfKind(&VoxelManagerData::FirstIndestructible))
        properties->indestructible = VoxelField::Of(*mod);
    if (auto* mod = firstOfKind(&VoxelManagerData::First<DurabilityMod>)) {
        properties->durable = VoxelField::Of(*mod);
        properties->minDamage = mod->minDamage;
        properties->maxDamage = mod->maxDamage;
        properties->draws = std::make_shared<const std::vector<float>>(CustomRandom::Baked().floats);
    }
    // Decided from strongest to weakest: a device setting that turns detaching off, collapse data
    // marked allCollapse, then a mod that names a field. With none of these, collapse keeps its
    // default.
    if (!DevicePerformanceSettings::GetVoxelsCollapseDetach()) {
        properties->collapse = VoxelMeaning::Collapse::Never;
    } else if (collapseData && collapseData->allCollapse) {
        properties->collapse = VoxelMeaning::Collapse::Always;
    } else if (auto* mod = firstOfKind(&VoxelManagerData::First<CollapsableMod>)) {
        properties->collapse = VoxelMeaning::Collapse::Field;
        properties->collapsable = VoxelField::Of(*mod);
    }

    properties->slots.assign(managedMaterials.size() + 1, VoxelMeaning::SlotInfo{});
    std::vector<bool> owned(properties->slots.size(), false);
    for (MaterialMod* mod : materialMods) {
        VoxelMeaning::MaterialGetter getter;
        getter.field = VoxelField::Of(*mod);
        getter.slot = mod->matIndex;
        getter.transparent = mod->IsTransparent;
        if (getter.field.range > 1)
            getter.tiles = TileTable(*mod, getter.field.range);
        properties->materials.push_back(std::move(getter));
        // A slot's faces follow the first mod that brought its material.
        if (mod->matIndex < owned.size() && !owned[mod->matIndex]) {
            // Later mods of the same slot add a getter but do not change its faces: with mods A
            // and B both on slot 2, A decides.
            owned[mod->matIndex] = true;
            properties->slots[mod->matIndex] = {mod->IsTransparent, mod->SimpleUVs};
        }
    }
    return properties;
}

// Mirror of DeserializeDataAndInit: a part left empty here is skipped there. The configuration
// travels as a resource path built from its name, so an unnamed one is not stored, and a part that
// fails to serialize is stored empty.
StoredVoxelManager VoxelManager::SerializeData() const {
    StoredVoxelManager stored;
    if (config && !config->Name().empty())
        stored.configReference = "VoxelManagerData/" + config->Name();
    if (!additionalData.empty())
        stored.additionalData = Velmoran::ObjectSerializer::SerializeBinary(additionalData).value_or(engine::Bytes{});
    if (!attachmentsData.empty())
        stored.attachmentData = Velmoran::ObjectSerializer::SerializeBinary(attachmentsData).value_or(engine::Bytes{});
    if (collapseData && collapseData->IsSet())
        stored.collapseData = Velmoran::ObjectSerializer::SerializeBinary(collapseData).value_or(engine::Bytes{});
    return stored;
}

int VoxelManager::MaterialCount() const {
    return static_cast<int>(managedMaterials.size()) + 1;
}

// An index outside the list falls back to the shared material in slot 0, and an empty list gives
// null.
std::shared_ptr<engine::Material> VoxelManager::GetMaterial(int index) const {
    if (mats.empty())
        return nullptr;
    if (index < 0 || index >= static_cast<int>(mats.size()))
        return mats.front();
    return mats[static_cast<std::size_t>(index)];
}

std::shared_ptr<engine::Material> VoxelManager::GetMaterial(std::string_view name) const {
    for (const auto& material : mats)
        if (material && material->Name() == name)
            return material;
    return nullptr;
}

// Takes the first match in slot order, so the shared material wins over managed ones. The full
// name goes to id, which is cleared when nothing matches.
std::shared_ptr<engine::Material> VoxelManager::GetMaterialContains(std::string_view name, std::string& id) const {
    for (const auto& material : mats)
        if (material && material->Name().find(name) != std::string::npos) {
            id = material->Name();
            return material;
        }
    id.clear();
    return nullptr;
}

// Replaces every slot with that name, hence the copy of the pointer instead of a move.
// managedMaterials and the instancing list keep the old material.
void VoxelManager::OverrideMaterial(std::string_view name, std::shared_ptr<engine::Material> material) {
    for (auto& slot : mats)
        if (slot && slot->Name() == name)
            slot = material;
}

void VoxelManager::OverrideMaterial(int index, std::shared_ptr<engine::Material> material) {
    if (index >= 0 && index < static_cast<int>(mats.size()))
        mats[static_cast<std::size_t>(index)] = std::move(material);
}

// Slots from 1 up map to entry index - 1, while slot 0 and indices out of range get the shared
// instancing material. With no configuration the plain material is returned.
std::shared_ptr<engine::Material> VoxelManager::GetInstancingMaterial(int index) const {
    if (!config)
        return GetMaterial(index);
    if (index > 0 && index <= static_cast<int>(managedInstancingMaterials.size()))
        return managedInstancingMaterials[static_cast<std::size_t>(index - 1)];
    return config->sharedInstancingMaterial;
}

// Passes one voxel's brick and its byte in each held layer through the matching SetValue of the
// configuration. The same index serves bricks and layers, and a layer too short for it is skipped.
void VoxelManager::SetValues(std::span<std::uint8_t> bricks, int index) {
    if (!config || index < 0 || static_cast<std::size_t>(index) >= bricks.size())
        return;
    bricks[static_cast<std::size_t>(index)] =
        config->defaultData.SetValue(bricks[static_cast<std::size_t>(index)], false);
    for (std::size_t k = 0; k < config->additionalData.size() && k < additionalData.size(); ++k) {
        auto& layer = additionalData[k];
        if (static_cast<std::size_t>(index) < layer.size())
            layer[static_cast<std::size_t>(index)] =
                config->additionalData[k].SetValue(layer[static_cast<std::size_t>(index)], false);
    }
}

VoxelField VoxelManager::GetIsEnabled() const {
    return config ? config->GetIsEnabled().value_or(VoxelField{-1, 0, 1}) : VoxelField{-1, 0, 1};
}

void VoxelManager::SetValues(std::span<std::uint8_t> bricks) {
    for (int i = 0; i < static_cast<int>(bricks.size()); ++i)
        SetValues(bricks, i);
}

// Material slots and the guarded attachment list are absent because InitManager rebuilds them from
// the fields given here.
void VoxelManager::Describe(engine::TypeBuilder<VoxelManager>& type) {
    type.Base<engine::Component>();
    type.Field("config", &VoxelManager::config).Formerly("configReference");
    type.Field("additionalData", &VoxelManager::additionalData);
    type.Field("collapseData", &VoxelManager::collapseData);
    type.Field("AllowDynamicAttachments", &VoxelManager::AllowDynamicAttachments);
    type.Field("attachmentsData", &VoxelManager::attachmentsData);
}

} // namespace holdvane
