/*
 * Turns the groups of an unstable collapse into frozen falling pieces, then has the same voxels
 * cleared from their source chunks on a worker. `Perform` walks the mega groups, gathers
 * attachments, lets `MakePiece` copy a group while its voxels are still there, and only then calls
 * `QueueClear`. `ActivateRigidbodies` frees the pieces when a source chunk reports its new mesh.
 * For a car body, the clearing operations share one `CarLoss`, whose `pending` count decides who
 * sends the single damage report.
 */
#include "voxel/objects/collapse/collapse_result_operation.h"

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "vehicle/damage/car_damage.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/attachments/attachment_data.h"
#include "voxel/objects/collapse/collapse_detection.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"
#include "voxel/storage/voxel_properties.h"

#include <algorithm>

namespace holdvane {

namespace {

/// Clears one dropped group from its chunk on the voxel worker: bytes, bounds and the neighbours' meshes, without
/// the full write's collapse check and attachment updates.
class ClearCollapsedGroupOperation : public ChunkOperation {
public:
    void Perform() override {
        // A clearing that finds its chunk gone must still give back its share of `pending`;
        // otherwise the count would never reach zero and the car would get no report for the whole
        // run.
        if (!target || target->IsDead()) {
            if (carLoss)
                carLoss->Finish(nullptr);
            return;
        }
        VoxelCollector::AddMeToRebuildQueue(target, false);
        const auto volume = target->volume.lock();
        // A car body's lost voxels come back through its damage entries. Any other self-repairing volume keeps the
        // collapsed voxels on its repair stack too, as every other write to it does, so that its holes heal whole.
        const bool carBody = carLoss && volume && volume->viewID.load() != -1;
        const bool selfRepairing = !carBody && volume && volume->selfRepairing.load();
        bool firstModification = false;
        {
            // One lock spans reading, clearing and the modified flag, so the test of a byte and
            // its replacement cannot be split by another holder of this lock.
            const auto lock = target->Lock();
            const auto properties = target->Properties();
            for (const int index : points) {
                const std::uint8_t brick = target->GetBrick(index);
                // Bit 0 marks a voxel as present. One that was removed between the search and this
                // moment is skipped, so it is neither written again nor put on the repair stack.
                if (!(brick & 1))
                    continue;
                // Without a `SetEnabled` function only bit 0 is dropped: a brick byte of 0x35
                // becomes 0x34, and the upper seven bits stay as they were.
                const std::uint8_t cleared =
                    properties && properties->SetEnabled ? properties->SetEnabled(brick, false) : brick & 0xFE;
                ClearBrick(index, cleared);
                if (selfRepairing)
                    target->Repair(index);
            }
            // Only the write that turns the flag on sets `firstModification`, so a chunk that was
            // already modified schedules no further cache repair below.
            if (!target->WasModified()) {
                target->SetWasModified(true);
                firstModification = true;
            }
        }
        // Neighbours are told after the lock is released, and for each point of the group,
        // including those the loop above skipped.
        for (const int index : points) {
            const auto [x, y, z] = target->Deflatten3DIndex(index);
            target->WarnNeighboursAtPosition(x, y, z);
        }
        if (carLoss)
            CountCarLoss(volume);
        if (firstModification && volume && volume->cacheData)
            VoxelCollector::AddMainThreadOperation(std::function<void()>([weak = std::weak_ptr(volume)] {
                // The lambda holds the volume weakly, because the volume may be gone by the time
                // the main thread runs it; in that case nothing is scheduled.
                const auto data = weak.lock();
                if (data && data->owner && data->owner->myCache)
                    data->owner->myCache->ScheduleRepair(*data->owner);
            }));
    }
    const char* TypeName() const override { return "ClearCollapsedGroupOperation"; }

    // Voxel indices within the target chunk, copied from the group so that the operation does not
    // depend on the group's lifetime.
    std::vector<int> points;
    // Shared by the clearings of one run; null when the run does not concern a car body with a
    // damage state.
    std::shared_ptr<CollapseResultOperation::CarLoss> carLoss;

private:
    /// Each cleared voxel of a car body is a lost point of that car's health, kept so that healing puts it back.
    void CountCarLoss(const std::shared_ptr<VolumeData>& volume) {
        if (volume && volume->viewID.load() != -1) {
            const int chunkIndex = volume->ChunkIndexOf(target->xOffset, target->yOffset, target->zOffset);
            for (const int index : points) {
                carLoss->state->NewDamageEntry(chunkIndex, index);
                ++carLoss->count;
            }
        }
        // Comes after the loop, so this clearing's voxels are already in `count` if it turns out
        // to be the last one and sends the report.
        carLoss->Finish(volume);
    }

    /// The clean write keeps bytes and bounds; the byte keeps its type bits.
    void ClearBrick(int index, std::uint8_t value) {
        const auto [x, y, z] = target->Deflatten3DIndex(index);
        target->SetBrickClean(x, y, z, value);
    }
};

} // namespace

// Ends the run in one pass: pieces are made here at once, while clearings are only queued. Stable
// mega groups are left untouched, with neither a piece nor a clearing.
void CollapseResultOperation::Perform() {
    if (!controller)
        return;
    // An aborted run makes no pieces and clears nothing. `ClearIf` empties the slot only if this
    // run still holds it, so a run that has since taken its place is not thrown out.
    if (controller->AbortOperation) {
        if (controller->slot)
            controller->slot->ClearIf(controller.get());
        return;
    }
    if (!volumeManager)
        volumeManager = controller->volumeManager;
    const std::shared_ptr<CarLoss> carLoss = FindCarLoss();
    // Held until every clearing is queued, so that none reports before the last is counted in.
    if (carLoss)
        carLoss->pending = 1;
    for (CollapseMegaGroup* mega : groups) {
        if (mega->stable)
            continue;
        for (CollapseGroup* group : mega->groups) {
            // The manager went away: its own teardown drops the run, and the car hears nothing, since the
            // count held back at the start is never released.
            if (!volumeManager)
                return;
            // Starts empty for each group, since attachments travel with the piece made from the
            // voxels they sit on.
            std::vector<engine::Ref<engine::Transform>> carried;
            // A group without a live source chunk gets no piece, but its clearing is still queued;
            // `ClearCollapsedGroupOperation` checks the target itself and settles the car count.
            const engine::Ref<Chunk> source = group->chunk ? group->chunk->owner : engine::Ref<Chunk>();
            if (source)
                if (const engine::Ref<VoxelManager> manager = source->GetVoxelManager())
                    for (const auto& record : manager->Attachments()) {
                        // An attachment record belongs to this group when the voxel index it is
                        // tied to is among the group's points.
                        if (std::find(group->points.begin(), group->points.end(), record->index) == group->points.end())
                            continue;
                        for (const auto& attachment : record->attachments) {
                            // An attachment that cannot be moved, or has no object, does not enter
                            // `carried`, so on its own it does not save a small group from
                            // vanishing.
                            if (!attachment->transfarable) {
                                engine::LogError("was not transfarable");
                                continue;
                            }
                            const engine::Ref<engine::SceneObject> object = attachment->GetObject();
                            if (!object) {
                                engine::LogError("didnt get object");
                                continue;
                            }
                            attachment->OnTransfer();
                            carried.push_back(object->GetTransform());
                        }
                    }
            // The size is that of the whole mega group, not of this part: a single voxel in this
            // chunk still gets a piece if the mega group has 5. At 4 or fewer, only carried
            // attachments bring one about. A piece with attachments is requested with
            // `includeInRoll` false.
            if (source && (mega->size > 4 || !carried.empty()))
                MakePiece(*group, carried, carried.empty());
            // Must follow `MakePiece`, which reads the bricks and colours from the source chunk; a
            // worker clearing them first would leave the piece with disabled voxels.
            QueueClear(*group, carLoss);
        }
    }
    // Gives back the count held since the start. If all clearings are done by now, or none was
    // queued, the report is sent from here.
    if (carLoss)
        carLoss->Finish(target);
    if (controller->slot && controller->slot->ClearIf(controller.get()))
        controller->Drop();
}

// Copies one group into a pooled volume and leaves it kinematic, without collisions, at the place
// of the source chunk. When no piece can be had it returns early, and the caller still clears the
// group, so the voxels vanish without a falling body.
void CollapseResultOperation::MakePiece(const CollapseGroup& group,
                                        std::vector<engine::Ref<engine::Transform>>& carried, bool includeInRoll) {
    const engine::Ref<Volume> piece = volumeManager->GetDynamicVolume(includeInRoll);
    if (!piece)
        return;
    const std::vector<engine::Ref<Chunk>> chunks = piece->Chunks();
    if (chunks.empty())
        return;
    Chunk& pieceChunk = *chunks.front();
    Chunk& source = *group.chunk->owner;
    pieceChunk.FillData();
    {
        // The voxels pass through a local buffer, so the source lock is held only for reading and
        // is released before the piece is written.
        std::vector<std::pair<std::uint8_t, std::uint8_t>> voxels;
        voxels.reserve(group.points.size());
        {
            const auto lock = group.chunk->Lock();
            for (const int index : group.points)
                voxels.emplace_back(group.chunk->GetBrick(index), group.chunk->GetColor(index));
        }
        const auto& data = pieceChunk.Data();
        for (std::size_t i = 0; i < group.points.size(); ++i) {
            // Piece and source use the same index for a voxel. Together with the copied position
            // and rotation below, this lays the piece exactly over the voxels it replaces.
            const auto [x, y, z] = data->Deflatten3DIndex(group.points[i]);
            data->SetColor(group.points[i], voxels[i].second);
            data->SetBrickClean(x, y, z, voxels[i].first);
        }
    }
    engine::Transform& transform = piece->GetTransform();
    // The parent is set first: keeping the local pose may move the piece in the world, and the
    // position and rotation that follow then put it in place.
    transform.SetParent(source.GetTransform().Parent(), engine::Keep::LocalPose);
    transform.SetPosition(source.GetTransform().Position());
    transform.SetRotation(source.GetTransform().Rotation());
    if (const engine::Ref<VoxelManager> manager = source.GetVoxelManager())
        pieceChunk.SetVoxelManager(manager, false);
    if (const engine::Ref<engine::Rigidbody> body = piece->GetComponent<engine::Rigidbody>()) {
        body->SetDetectCollisions(false);
        body->SetKinematic(true);
        // A tenth of the voxel count in whole numbers, at least 1: 57 voxels weigh 5, while 8
        // would give 0 and are raised to 1.
        body->SetMass(static_cast<float>(std::max<std::size_t>(1, group.points.size() / 10)));
        rbs.push_back(body);
    }
    for (const engine::Ref<engine::Transform>& object : carried)
        if (object)
            object->SetParent(pieceChunk.GetTransform());
    piece->Object().SetActive(true);
    VoxelCollector::AddMeToRebuildQueue(pieceChunk.Data(), true);
    // The piece holds still until the hole shows; the subscription keeps this operation alive until then.
    source.MeshApplied.RemoveAll(this);
    source.MeshApplied.Add(this, [self = std::static_pointer_cast<CollapseResultOperation>(shared_from_this())](
                                     Chunk& chunk) { self->ActivateRigidbodies(chunk); });
}

void CollapseResultOperation::CarLoss::Finish(const std::shared_ptr<VolumeData>& volume) {
    // The decrement is atomic, so exactly one caller sees zero and reports. The volume handed on
    // is that caller's, which is null if its chunk had died.
    if (--pending == 0)
        state->ReportDamage(ownerID, position, volume, count.load());
}

std::shared_ptr<CollapseResultOperation::CarLoss> CollapseResultOperation::FindCarLoss() const {
    if (!target || !target->owner || !CarDamageManager::Exists())
        return nullptr;
    const auto car = target->owner->GetComponentInParent<CarVoxelCollision>();
    if (!car || !car->carBody)
        return nullptr;
    const auto body = car->carBody->Data();
    auto state = body ? CarDamageManager::Instance()->ShareCarByViewID(body->viewID.load()) : nullptr;
    if (!state)
        return nullptr;
    auto loss = std::make_shared<CarLoss>();
    loss->state = std::move(state);
    loss->ownerID = car->viewID;
    // Taken now, on the main thread, because `Finish` may run on a worker, where the car's
    // transform should not be read.
    loss->position = car->GetTransform().Position();
    return loss;
}

void CollapseResultOperation::QueueClear(const CollapseGroup& group, const std::shared_ptr<CarLoss>& carLoss) {
    auto clear = std::make_shared<ClearCollapsedGroupOperation>();
    clear->SetChunk(group.chunk);
    clear->points = group.points;
    if (carLoss) {
        // Counted before the operation is queued, since a worker may run it and call `Finish` at
        // once.
        ++carLoss->pending;
        clear->carLoss = carLoss;
    }
    VoxelCollector::AddMultithreadOperation(std::move(clear), 0);
}

// `rbs` holds the bodies of all pieces this operation made, whichever chunk they came from.
// Entries whose body has been destroyed in the meantime are skipped.
void CollapseResultOperation::ActivateRigidbodies(Chunk& chunk) {
    chunk.MeshApplied.RemoveAll(this);
    for (const engine::Ref<engine::Rigidbody>& body : rbs) {
        if (!body)
            continue;
        // Detaches the piece at its current world pose before physics takes over, so it falls
        // independently of the source's parent.
        body->GetTransform().SetParent({}, engine::Keep::WorldPose);
        body->SetDetectCollisions(true);
        body->SetKinematic(false);
    }
}

} // namespace holdvane
