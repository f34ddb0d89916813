/*
 * Keeps objects attached to voxels in step with whether those voxels are enabled. A record watches
 * one voxel, or a box of them in the area type; Initialize reads the first state from the chunk
 * data, and PrepareInstances places the objects under the chunk and subscribes their components.
 * Later voxel changes enter through SetState, which touches no object: it queues at most one state
 * and one progress operation per record for the main thread, with pendingMutex guarding both.
 * Those operations raise StateChanged and Progress, and switch objects without controllers on or
 * off.
 */
#include "voxel/objects/attachments/attachment_data.h"

#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "voxel/scheduling/operation.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

/// Applies the newest queued state of a record on the main thread.
class SetAttachmentStateOperation : public Operation {
public:
    void Perform() override {
        // The operation holds its record weakly, so one that outlives the record does nothing.
        const auto record = data.lock();
        if (!record)
            return;
        bool state;
        {
            const std::lock_guard lock(record->pendingMutex);
            state = enabled;
            // Cleared under the same lock that reads the value: a state queued after this gets a
            // new operation instead of changing one already used.
            record->setOperation.reset();
        }
        // Runs after the lock is released, so handlers that queue another state do not meet a
        // mutex held here.
        record->ChangeState(state);
        for (std::size_t i = 0; i < record->instances.size(); ++i) {
            const engine::Ref<engine::SceneObject>& object = record->instances[i];
            // Objects with controllers hear of the change through StateChanged. The others are
            // shown when the attachment's own state matches: one with state false appears once the
            // record turns inactive.
            if (object && record->instanceControllers[i].empty())
                object->SetActive(record->attachments[i]->state == state);
        }
    }
    const char* TypeName() const override { return "SetAttachmentStateOperation"; }

    bool enabled = false;
    std::weak_ptr<AttachmentData> data;
};

/// Reports a record's newest progress on the main thread.
class ReportProgressOperation : public Operation {
public:
    void Perform() override {
        const auto record = parent.lock();
        if (!record)
            return;
        {
            const std::lock_guard lock(record->pendingMutex);
            // Cleared before the progress is read. A value stored earlier is picked up below, and
            // a later one queues a new report, so the newest value is not lost.
            record->reportOperation.reset();
        }
        if (record->Progress.HasHandlers())
            record->Progress.Raise(record->areaProgress.load());
    }
    const char* TypeName() const override { return "ReportProgressOperation"; }

    std::weak_ptr<AttachmentData> parent;
};

// Attached objects.

engine::Ref<engine::SceneObject> VoxelAttachment::GetObject() {
    return reference.GetInstance(false);
}

void VoxelAttachment::SetObject(engine::Ref<engine::SceneObject> object) {
    reference.SetObjectInstance(std::move(object));
}

void VoxelAttachment::Destroy() {
    reference.Unload();
}

void VoxelAttachment::OnTransfer() {
    // Without a handler the flag stays false, so a transfer can still happen once someone listens.
    // Setting it before the raise keeps a handler that calls back from transferring twice.
    if (Transfered || !Transfer.HasHandlers())
        return;
    Transfered = true;
    Transfer.Raise();
}

void VoxelAttachment::OnTransferBack() {
    if (!Transfered || !TransferBack.HasHandlers())
        return;
    Transfered = false;
    TransferBack.Raise();
}

// Simple records.

const ChunkData* AttachmentData::ChunkDataOf() const {
    return chunkData.get();
}

void AttachmentData::Initialize(engine::Ref<Chunk> target) {
    if (!target)
        return;
    chunkData = target->Data();
    // The state and progress must be known before PrepareInstances, which passes them to the
    // objects' components.
    currentlyActive = CheckState(*chunkData);
    PrepareInstances(target);
}

bool AttachmentData::CheckState(const ChunkData& data) {
    const bool solid = data.IsEnabled(index);
    SetProgress(solid ? 1.f : 0.f);
    return solid;
}

void AttachmentData::SetState(int voxel, bool enabled) {
    if (voxel != index)
        return;
    QueueState(enabled);
}

// Several changes before the main thread runs collapse into one operation: queuing true, false,
// true leaves one that applies true.
void AttachmentData::QueueState(bool enabled) {
    const std::lock_guard lock(pendingMutex);
    if (!setOperation) {
        setOperation = std::make_shared<SetAttachmentStateOperation>();
        // This needs a record owned by a shared pointer; otherwise the weak reference is empty and
        // the operation finds no record.
        setOperation->data = weak_from_this();
        VoxelCollector::AddMainThreadOperation(setOperation, 1);
    }
    // Set after the operation was handed over, yet still under the lock that Perform takes before
    // reading it.
    setOperation->enabled = enabled;
}

void AttachmentData::SetProgress(float value) {
    if (value == areaProgress)
        return;
    // Stored before the lock and even without handlers, so a report already waiting, or a
    // component subscribed later, gets this value.
    areaProgress = value;
    const std::lock_guard lock(pendingMutex);
    if (reportOperation || !Progress.HasHandlers())
        return;
    reportOperation = std::make_shared<ReportProgressOperation>();
    reportOperation->parent = weak_from_this();
    VoxelCollector::AddMainThreadOperation(reportOperation, 0);
}

void AttachmentData::ChangeState(bool state) {
    if (state == currentlyActive)
        return;
    // Transferred attachments come back before the record counts as active and before StateChanged
    // is raised.
    if (state)
        TransferAttachmentsBack();
    currentlyActive = state;
    StateChanged.Raise(state);
}

void AttachmentData::TransferAttachmentsBack() {
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        VoxelAttachment& attachment = *attachments[i];
        // The instance list is empty until PrepareInstances has run, so its size is checked first.
        const bool hasObject = i < instances.size() && instances[i];
        if (attachment.transfarable && hasObject && attachment.Transfered && attachment.TransferBack.HasHandlers()) {
            attachment.Transfered = false;
            attachment.TransferBack.Raise();
        }
    }
}

void AttachmentData::ResetState() {
    // Reads the state afresh from the chunk data and applies it at once rather than through the
    // queue.
    if (chunkData)
        ChangeState(CheckState(*chunkData));
}

void AttachmentData::ResetInstances() {
    // Handlers go first, so the reset below is not announced to the old ones; PrepareInstances
    // subscribes them again with the current values.
    Progress.Clear();
    StateChanged.Clear();
    ResetState();
    if (chunk)
        PrepareInstances(chunk);
}

void AttachmentData::PrepareInstances(engine::Ref<Chunk> target) {
    chunk = target;
    if (!chunk)
        return;
    chunkData = chunk->Data();
    const engine::Ref<Volume> volume = chunk->Parent();
    chunkSize = volume ? volume->Config().volumeWorldSize : 1.f;
    const auto [x, y, z] = chunkData->Deflatten3DIndex(index);
    // Scales voxel coordinates to the chunk's local units: voxel (3, 0, 2) at a voxel size of 0.5
    // lies at (1.5, 0, 1). An attachment offset of (0, 1, 0) is scaled as well and gives (1.5,
    // 0.5, 1).
    defaultPosition = engine::Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * chunkSize;
    Progress.Clear();
    StateChanged.Clear();
    instances.clear();
    instanceControllers.clear();

    for (const auto& attachment : attachments) {
        const engine::Ref<engine::SceneObject> object = attachment->GetObject();
        // An entry is added even for a missing object, because instances and instanceControllers
        // are read by the attachment's index.
        instances.push_back(object);
        instanceControllers.emplace_back();
        if (!object)
            continue;
        engine::Transform& transform = object->GetTransform();
        transform.SetParent(chunk->GetTransform(), engine::Keep::LocalPose);
        transform.SetLocalPosition(defaultPosition + attachment->position * chunkSize);
        transform.SetLocalRotation(
            engine::FromEuler(attachment->rotation.x, attachment->rotation.y, attachment->rotation.z));
        transform.SetLocalScale(attachment->scale);

        const auto reactions = object->GetComponentsInChildren<IStateAndProgress>(engine::Inactive::Include);
        const auto transfers = object->GetComponentsInChildren<ITransferCallback>(engine::Inactive::Include);
        if (!reactions.empty()) {
            std::vector<IStateAndProgress*> controllers;
            for (const engine::Ref<IStateAndProgress>& reaction : reactions) {
                // The component serves as the key under which handlers are added and removed, so a
                // reaction that is not a component is skipped.
                auto* owner = dynamic_cast<engine::Component*>(reaction.Get());
                if (!owner)
                    continue;
                IStateAndProgress* r = reaction.Get();
                Progress.RemoveAll(owner);
                StateChanged.RemoveAll(owner);
                Progress.Add(owner, [r](float value) { r->OnProgress(value); });
                StateChanged.Add(owner, [r](bool value) { r->StateChanged(value); });
                // This event belongs to the reaction and survives the clearing above, so the
                // handler from an earlier preparation is removed first. The new one unsubscribes
                // the component when it is destroyed, since the handlers hold a plain pointer to
                // it.
                r->OnDestroyCallback.RemoveAll(this);
                r->OnDestroyCallback.Add(this, [this, owner] {
                    Progress.RemoveAll(owner);
                    StateChanged.RemoveAll(owner);
                });
                // The events report changes only, so a new subscriber is given the present state
                // and progress directly.
                r->StateChanged(currentlyActive.load());
                r->OnProgress(areaProgress.load());
                controllers.push_back(r);
            }
            instanceControllers.back() = std::move(controllers);
        } else {
            object->SetActive(attachment->state == currentlyActive.load());
        }
        for (const engine::Ref<ITransferCallback>& transfer : transfers) {
            auto* owner = dynamic_cast<engine::Component*>(transfer.Get());
            if (!owner)
                continue;
            ITransferCallback* c = transfer.Get();
            // A callback listens to every transferable attachment of the record, not just the one
            // whose object carries it.
            for (const auto& other : attachments) {
                if (!other->transfarable)
                    continue;
                // Unlike Progress and StateChanged, these events are not cleared at the start, so
                // a second preparation would otherwise subscribe the callback twice.
                other->Transfer.RemoveAll(owner);
                other->TransferBack.RemoveAll(owner);
                other->Transfer.Add(owner, [c] { c->OnTransfered(); });
                other->TransferBack.Add(owner, [c] { c->OnTransferedBack(); });
            }
            c->OnDestroyCallback2.RemoveAll(this);
            c->OnDestroyCallback2.Add(this, [this, owner] {
                for (const auto& other : attachments) {
                    other->Transfer.RemoveAll(owner);
                    other->TransferBack.RemoveAll(owner);
                }
            });
        }
    }
}

// Area records.

template <class Visit>
void AreaAttachmentData::Iterate(Visit&& visit) const {
    const auto trunc = [](float value) { return static_cast<int>(std::trunc(value)); };
    // The extents are signed and the far end is left out: from -1 to 2 the offsets are -1, 0 and
    // 1, and from 0 to -2 they are 0 and -1. A zero extent on one axis visits nothing.
    const int ex = trunc(size.x - sizeMin.x), ey = trunc(size.y - sizeMin.y), ez = trunc(size.z - sizeMin.z);
    const int sx = trunc(sizeMin.x), sy = trunc(sizeMin.y), sz = trunc(sizeMin.z);
    const auto step = [](int extent) { return extent >= 0 ? 1 : -1; };
    for (int i = 0; i != ex; i += step(ex))
        for (int j = 0; j != ey; j += step(ey))
            for (int k = 0; k != ez; k += step(ez))
                visit(origin.x + i + sx, origin.y + j + sy, origin.z + k + sz);
}

void AreaAttachmentData::Initialize(engine::Ref<Chunk> target) {
    if (!target)
        return;
    chunkData = target->Data();
    const auto [x, y, z] = chunkData->Deflatten3DIndex(index);
    origin = {x, y, z};
    visited.clear();
    Iterate([&](int vx, int vy, int vz) {
        // Parts of the box outside this chunk are dropped, so the area covers voxels of one chunk
        // only.
        if (chunkData->IsVoxelInRange(vx, vy, vz))
            visited.push_back(chunkData->Flatten3DIndexNoClamp(vx, vy, vz));
    });
    // SetState searches this list by bisection, which needs it sorted; CheckState counts over it,
    // so it must be filled before that call.
    std::sort(visited.begin(), visited.end());
    currentlyActive = CheckState(*chunkData);
    PrepareInstances(target);
}

namespace {
/// An area that was never counted at authoring counts the voxels it covers.
float Whole(int attachedCount, std::size_t covered) {
    return attachedCount > 0 ? static_cast<float>(attachedCount) : static_cast<float>(covered);
}
} // namespace

bool AreaAttachmentData::CheckState(const ChunkData& data) {
    activeCnt = 0;
    for (const int voxel : visited)
        if (data.IsEnabled(voxel))
            activeCnt += 1;
    const float t = activeThreshold;
    const float n = Whole(attachedCount, visited.size());
    // With no voxels to count there is nothing to divide by, and the area is inactive.
    if (n <= 0) {
        SetProgress(0);
        return false;
    }
    const float progress = 1 - t == 1 ? 0.f : std::clamp((activeCnt / (t * n) - (1 - t)) / t, 0.f, 1.f);
    SetProgress(progress);
    // The share must exceed the threshold: with 8 voxels and a threshold of 0.5, 4 enabled ones
    // give inactive and 5 give active.
    return activeCnt / n > t;
}

void AreaAttachmentData::SetValues(const ChunkData& data) {
    attachedCount = 0;
    // Counts over the list that Initialize fills. With enabledOnly, 9 enabled voxels out of 12
    // give 9, otherwise 12; a result of 0 makes Whole fall back to the covered count.
    for (const int voxel : visited)
        if (!enabledOnly || data.IsEnabled(voxel))
            ++attachedCount;
}

void AreaAttachmentData::SetState(int voxel, bool enabled) {
    // Only the voxels that the area's own count visits change it, so the count cannot drift.
    if (!std::binary_search(visited.begin(), visited.end(), voxel))
        return;
    const float n = Whole(attachedCount, visited.size());
    if (n <= 0)
        return;
    const float t = activeThreshold;
    // The count moves without looking at the voxel's data, so callers must report each real change
    // exactly once.
    activeCnt += enabled ? 1.f : -1.f;
    const float q = (n - activeCnt) / (t * n) - 1;
    // With 8 voxels and a threshold of 0.5, 6 enabled ones give q = 2 / 4 - 1 = -0.5 and so a
    // progress of 0.5; all 8 give 1, and 4 or fewer give 0.
    SetProgress(q > 0 ? 0.f : q < -1 ? 1.f : -q);
    const float ratio = activeCnt / n;
    // A share equal to the threshold changes nothing: with 8 voxels at 0.5, an active area goes
    // inactive at 3 and an inactive one turns active at 5.
    if (currentlyActive && ratio < t)
        QueueState(false);
    else if (!currentlyActive && ratio > t)
        QueueState(true);
}

void VoxelAttachment::Describe(engine::TypeBuilder<VoxelAttachment>& type) {
    type.Field("state", &VoxelAttachment::state);
    type.Field("position", &VoxelAttachment::position);
    type.Field("rotation", &VoxelAttachment::rotation);
    type.Field("scale", &VoxelAttachment::scale);
    type.Field("transfarable", &VoxelAttachment::transfarable);
    type.Field("reference", &VoxelAttachment::reference);
}

void AttachmentData::Describe(engine::TypeBuilder<AttachmentData>& type) {
    type.Field("index", &AttachmentData::index);
    type.Field("attachments", &AttachmentData::attachments);
}

void AreaAttachmentData::Describe(engine::TypeBuilder<AreaAttachmentData>& type) {
    type.Base<AttachmentData>();
    type.Field("size", &AreaAttachmentData::size);
    type.Field("sizeMin", &AreaAttachmentData::sizeMin);
    type.Field("enabledOnly", &AreaAttachmentData::enabledOnly);
    type.Field("attachedCount", &AreaAttachmentData::attachedCount);
    type.Field("activeThreshold", &AreaAttachmentData::activeThreshold);
}

VoxelAttachmentTypes VoxelAttachmentsData::KindOf(const AttachmentData& record) {
    // Records that are not areas count as Simple, so a further record type needs its own test
    // here.
    return dynamic_cast<const AreaAttachmentData*>(&record) ? VoxelAttachmentTypes::Area : VoxelAttachmentTypes::Simple;
}

std::string_view VoxelAttachmentsData::Name(VoxelAttachmentTypes kind) {
    switch (kind) {
    case VoxelAttachmentTypes::Simple: return "Simple";
    case VoxelAttachmentTypes::Area: return "Area";
    }
    // Reached only by a value outside the enumeration, which gets an empty name.
    return {};
}

// Records are made as shared pointers because their queued operations refer back to them through
// weak_from_this. An unknown kind gives null.
std::shared_ptr<AttachmentData> VoxelAttachmentsData::GetInstance(VoxelAttachmentTypes kind) {
    switch (kind) {
    case VoxelAttachmentTypes::Simple: return std::make_shared<AttachmentData>();
    case VoxelAttachmentTypes::Area: return std::make_shared<AreaAttachmentData>();
    }
    return nullptr;
}

} // namespace holdvane
