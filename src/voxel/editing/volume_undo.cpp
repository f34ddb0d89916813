/*
 * Keeps the voxel edits of the last few user actions in a ring and writes them back on undo and
 * redo. NewEntry collects changes in a pending frame, GatherFrame moves that frame into the ring,
 * and Undo and Redo move a depth counter over the stored frames and let ApplyFrame write the
 * bytes. A change recorded after an undo first drops the undone frames, so the history stays a
 * single line. Recording, undo and redo do nothing while the component is inactive.
 */
#include "voxel/editing/volume_undo.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <unordered_set>

namespace holdvane {

namespace {

engine::Ref<VolumeUndo>& Current() {
    static engine::Ref<VolumeUndo> current;
    return current;
}

} // namespace

void UndoFrame::ApplyFrame(bool forward) {
    if (!undoEntries)
        return;
    std::vector<Chunk*> touched;
    std::unordered_set<Chunk*> seen;
    for (const UndoEntry& entry : *undoEntries) {
        tempEntry = entry;
        Volume* volume = entry.affectedVolume.Get();
        if (volume == nullptr)
            continue;
        Chunk* chunk = volume->ChunkAt(entry.chunkIndex).Get();
        if (chunk == nullptr)
            continue;
        const std::uint8_t value = forward ? entry.newBrickValue : entry.prevBrickValue;
        if (entry.entryType == UndoEntryType::Color)
            chunk->SetColor(entry.brickIndex, value);
        else
            chunk->SetBrickClean(entry.brickIndex, value);
        // insert reports true only for a chunk not seen before, so a frame of 500 voxels in two
        // chunks queues two rebuilds and not 500.
        if (seen.insert(chunk).second)
            touched.push_back(chunk);
    }
    for (Chunk* chunk : touched)
        chunk->RebuildViaQueue();
}

engine::Ref<VolumeUndo> VolumeUndo::Instance() {
    engine::Ref<VolumeUndo>& current = Current();
    if (!current)
        current = engine::Scenes::FindComponent<VolumeUndo>();
    return current;
}

void VolumeUndo::OnEnable() {
    isActive = false;
}

void VolumeUndo::NewEntry(Volume& affectedVolume, int chunkIndex, int brickIndex, std::uint8_t newValue,
                          UndoEntryType entryType) {
    if (!isActive)
        return;
    const engine::Ref<Chunk> chunk = affectedVolume.ChunkAt(chunkIndex);
    if (!chunk)
        return;
    // Recording after an undo discards the undone frames: the newest index steps back over them
    // and wraps. With 5 slots, newest index 1 and 3 frames undone, 1 - 3 = -2 becomes 3.
    if (currentUndoDepth > 0) {
        currentTopEntry -= currentUndoDepth;
        while (currentTopEntry < 0)
            currentTopEntry += maxUndoCount;
        totalEntries = std::max(totalEntries - currentUndoDepth, 0);
        currentUndoDepth = 0;
    }
    if (!tempFrame)
        tempFrame.emplace();
    UndoEntry entry;
    entry.affectedVolume = affectedVolume;
    entry.chunkIndex = chunkIndex;
    entry.brickIndex = brickIndex;
    entry.entryType = entryType;
    // Read before the caller changes the voxel; called afterwards, this would store the new value
    // twice and undo would change nothing.
    entry.prevBrickValue =
        entryType == UndoEntryType::Color ? chunk->GetColor(brickIndex) : chunk->GetBrick(brickIndex);
    entry.newBrickValue = newValue;
    if (!tempFrame->undoEntries) {
        tempFrame->undoEntries.emplace();
        tempFrame->undoEntries->reserve(static_cast<std::size_t>(std::max(maxUndoCount, 1)));
    }
    tempFrame->undoEntries->push_back(entry);
}

void VolumeUndo::GatherFrame() {
    if (!tempFrame || !tempFrame->undoEntries || tempFrame->undoEntries->empty() || maxUndoCount <= 0)
        return;
    if (undoStack.size() != static_cast<std::size_t>(maxUndoCount))
        undoStack.resize(static_cast<std::size_t>(maxUndoCount));
    const int at = GetNextUndoIndex();
    undoStack[static_cast<std::size_t>(at)] = std::move(tempFrame);
    // A moved-from optional still holds a value, so the pending frame is built anew and not
    // reused.
    tempFrame.emplace();
    tempFrame->undoEntries.emplace();
    totalEntries = std::min(totalEntries + 1, maxUndoCount);
}

void VolumeUndo::Undo() {
    if (!isActive || totalEntries == 0 || currentUndoDepth >= totalEntries)
        return;
    const ChunkProcessingPause pause;
    const std::size_t at = static_cast<std::size_t>(GetUndoIndex(std::min(currentUndoDepth, totalEntries)));
    if (at < undoStack.size() && undoStack[at] && undoStack[at]->undoEntries) {
        currentUndoDepth = std::min(currentUndoDepth + 1, maxUndoCount);
        undoStack[at]->ApplyFrame(false);
    }
}

void VolumeUndo::Redo() {
    if (!isActive || currentUndoDepth == 0)
        return;
    const ChunkProcessingPause pause;
    // Undo reads its frame before raising the depth and Redo lowers the depth before reading, so
    // both meet the same frame: undoing at depth 0 leaves depth 1, and redo goes back to 0 and
    // applies that frame forward.
    currentUndoDepth = std::max(currentUndoDepth - 1, 0);
    const std::size_t at = static_cast<std::size_t>(GetUndoIndex(std::min(currentUndoDepth, totalEntries)));
    if (at < undoStack.size() && undoStack[at] && undoStack[at]->undoEntries)
        undoStack[at]->ApplyFrame(true);
}

void VolumeUndo::ClearUndoHistory() {
    if (const engine::Ref<VolumeUndo> undo = Instance())
        undo->NewUndoQueue(undo->maxUndoCount);
}

void VolumeUndo::NewUndoQueue(int size) {
    maxUndoCount = std::max(size, 1);
    undoStack.assign(static_cast<std::size_t>(maxUndoCount), std::nullopt);
    tempFrame.emplace();
    currentUndoDepth = currentTopEntry = totalEntries = 0;
}

int VolumeUndo::GetUndoIndex(int depth) const {
    if (maxUndoCount <= 0)
        return 0;
    const int index = (currentTopEntry - std::max(depth, 0)) % maxUndoCount;
    return index < 0 ? index + maxUndoCount : index;
}

int VolumeUndo::GetNextUndoIndex() {
    // The slot after the newest one, wrapping at the end: with 5 slots, slot 4 is followed by slot
    // 0, and once the ring is full this overwrites the oldest frame.
    currentTopEntry =
        ((currentTopEntry + maxUndoCount - currentUndoDepth + 1) % maxUndoCount + maxUndoCount) % maxUndoCount;
    return currentTopEntry;
}

void VolumeUndo::Describe(engine::TypeBuilder<VolumeUndo>& type) {
    type.Base<engine::Component>();
    type.Field("isActive", &VolumeUndo::isActive);
    type.Field("maxUndoCount", &VolumeUndo::maxUndoCount);
}

} // namespace holdvane
