/*
 * Finds the pieces of a voxel volume that have lost their support and hands them to a main-thread
 * operation. StartFrom sets up a run and queues the first chunk; each check flood-fills its chunk
 * into groups, leaves links for the chunks they touch, queues those chunks and registers itself
 * with the run. The check that completes the search joins linked groups into mega groups, then
 * queues the result or ends the run. A check holds the run's mutex throughout, while the scratch
 * arrays have a mutex of their own because different runs share them.
 */
#include "voxel/objects/collapse/collapse_detection.h"

#include "engine/core/log.h"
#include "voxel/objects/collapse/collapse_result_operation.h"
#include "voxel/objects/collapse/volume_manager.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/objects/manager/voxel_mods.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"
#include "voxel/storage/voxel_properties.h"

#include <algorithm>
#include <exception>

namespace holdvane {

namespace {

// Voxels connect through their six faces only; two that meet at an edge or a corner belong to
// different groups unless another path joins them.
constexpr std::array<std::array<int, 3>, 6> neighbourSteps{
    {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

/// Scratch arrays shared by every check of every volume.
struct ScratchPool {
    std::mutex mutex;
    // Arrays in here must be entirely false, since Search reuses a large enough one without
    // clearing it first.
    std::vector<std::vector<bool>> processed;
    std::vector<std::vector<CheckCollapseOperation::Node>> nodes;

    static ScratchPool& Get() {
        static ScratchPool pool;
        return pool;
    }
};

} // namespace

void CollapseGroup::Stabilize() {
    if (stable)
        return;
    // The flag is set before the links are followed, so groups that link to each other in a circle
    // do not recurse forever.
    stable = true;
    for (const CollapseGroupNeighbour& link : neighbours)
        if (link.parent)
            link.parent->Stabilize();
}

void CollapseMegaGroup::Add(CollapseGroup& group) {
    if (std::find(groups.begin(), groups.end(), &group) == groups.end())
        groups.push_back(&group);
    group.megaParent = this;
}

// Sizes are simply added, so the two must not share a group: 100 voxels merged with 40 make 140.
// The other keeps its own list and size, and the caller has to stop using it as a separate piece.
void CollapseMegaGroup::Merge(CollapseMegaGroup& other) {
    if (&other == this)
        return;
    for (CollapseGroup* group : other.groups)
        Add(*group);
    size += other.size;
    if (other.stable)
        stable = true;
}

// The run.

void CollapseOperationController::StartFrom(Chunk& chunk) {
    const engine::Ref<Volume> volume = chunk.Parent();
    if (!volume)
        return;
    const engine::Ref<VoxelManager> voxels = chunk.GetVoxelManager();
    const engine::Ref<VolumeManager> manager = voxels ? voxels->GetVolumeManager() : volume->GetVolumeManager();
    if (!manager)
        return;
    if (manager->Run()->WaitIfHeld(chunk.Data()))
        return;
    auto run = std::make_shared<CollapseOperationController>();
    run->isDynamic = volume->Config().isDynamic;
    run->slot = manager->Run();
    run->volumeManager = manager;
    run->volume = volume->Data();
    // Everything the checks need from the voxel managers is copied now, so that worker threads
    // read this table and not the scene components.
    for (const engine::Ref<Chunk>& each : volume->Chunks()) {
        ChunkInfo info;
        info.chunk = each->Data();
        if (const engine::Ref<VoxelManager> voxels = each->GetVoxelManager()) {
            info.hasManager = true;
            info.collapse = voxels->GetCollapseData();
        }
        run->chunkInfo.emplace(each->Data().get(), std::move(info));
    }
    // The run goes into the slot before its first check is queued. That check has no parent chunk,
    // so it may spread in all directions its warning tests allow.
    manager->Run()->Set(run);
    run->QueueCheck(chunk.Data(), nullptr, 3);
}

// An unknown chunk yields a default entry without a manager, which makes Perform skip the search
// but still register the check.
CollapseOperationController::ChunkInfo CollapseOperationController::InfoOf(const ChunkData* chunk) const {
    const auto found = chunkInfo.find(chunk);
    return found == chunkInfo.end() ? ChunkInfo{} : found->second;
}

// Takes no lock itself, because SendOutGroupWarnings calls it with the run's mutex already held
// and that mutex is not recursive. Callers that spread the search test `processedSet` first, as
// this method would queue a second check for a chunk it already knows.
void CollapseOperationController::QueueCheck(const std::shared_ptr<ChunkData>& chunk,
                                             const std::shared_ptr<ChunkData>& parentChunk, int delay) {
    if (!chunk || dropped) {
        if (chunk)
            engine::LogError("collapseOperation.controller == null");
        else
            engine::LogError("collapseOperation.controller.processedChunks");
        return;
    }
    chunk->FillData();
    auto check = std::make_shared<CheckCollapseOperation>();
    check->controller = shared_from_this();
    check->parentChunk = parentChunk;
    check->SetChunk(chunk);
    const ChunkBounds bounds = chunk->Bounds();
    check->xMin = bounds.minWidth, check->yMin = bounds.minHeight, check->zMin = bounds.minDepth;
    check->xMax = bounds.maxWidth, check->yMax = bounds.maxHeight, check->zMax = bounds.maxDepth;
    // The chunk is counted before its check is handed over. CheckIfDoneUnlocked compares this
    // count with the registered checks, and a check that ran before being counted could end the
    // run too early.
    if (processedSet.insert(chunk.get()).second)
        processedChunks.push_back(chunk);
    VoxelCollector::AddMultithreadOperation(std::move(check), delay);
}

void CollapseOperationController::Drop() {
    dropped = true;
    // Checks own the run through `controller` and the run owns the checks, so this list has to be
    // emptied to break the cycle. It is swapped out and destroyed after the lock is released,
    // because the last check may take the run and its mutex with it.
    std::vector<std::shared_ptr<CheckCollapseOperation>> checks;
    {
        const std::lock_guard lock(mutex);
        checks.swap(collapseOperations);
        chunkInfo.clear();
        processedChunks.clear();
        processedSet.clear();
        collapseParents.clear();
    }
}

// The caller holds `mutex` and a reference to the run, as Perform does; clearing the checks here
// could otherwise destroy the run in the middle of this method. Groups are left in place until the
// run itself goes.
void CollapseOperationController::EndUnlocked() {
    dropped = true;
    chunkInfo.clear();
    collapseOperations.clear();
    processedChunks.clear();
    processedSet.clear();
    collapseParents.clear();
    if (slot)
        slot->ClearIf(this);
}

void CollapseOperationController::CheckIfDoneUnlocked() {
    // The flags are consumed here, so a check that spread the search delays the verdict once and
    // does not block later calls. With three chunks reached and two checks registered, the method
    // returns and leaves the decision to the third.
    bool expanded = false;
    for (const auto& check : collapseOperations) {
        if (check->ExpandedSearch) {
            check->ExpandedSearch = false;
            expanded = true;
        }
    }
    // Judge only from the whole search: every reached chunk must have registered.
    if (expanded || collapseOperations.size() < processedChunks.size())
        return;

    std::vector<CollapseMegaGroup*> result;
    // A parent that has been joined to a mega group is taken off its own check's list, so the
    // outer loop does not pick it up again as the start of another piece.
    const auto removeFromCheck = [](CollapseGroup& group) {
        if (!group.operation)
            return;
        auto& list = group.operation->groups;
        list.erase(std::remove(list.begin(), list.end(), &group), list.end());
    };
    while (!collapseOperations.empty()) {
        const std::shared_ptr<CheckCollapseOperation> check = collapseOperations.back();
        while (!check->groups.empty()) {
            CollapseGroup& group = *check->groups.back();
            check->groups.pop_back();
            CollapseMegaGroup* mega = group.megaParent;
            if (!mega) {
                mega = allMegaGroups.emplace_back(std::make_unique<CollapseMegaGroup>()).get();
                mega->groups.push_back(&group);
                mega->size = static_cast<int>(group.points.size());
            }
            group.megaParent = mega;
            if (group.stable)
                mega->stable = true;
            for (const CollapseGroupNeighbour& link : group.neighbours) {
                CollapseGroup* parent = link.parent;
                if (!parent)
                    continue;
                // When the parent already belongs to another piece, that piece absorbs the current
                // one, and the loop carries on with the survivor so that further links of this
                // group join it too.
                if (CollapseMegaGroup* other = parent->megaParent) {
                    if (other != mega) {
                        other->Merge(*mega);
                        // The merged group lives on inside the other; listing it too would drop its voxels twice.
                        result.erase(std::remove(result.begin(), result.end(), mega), result.end());
                        mega = other;
                    }
                    group.megaParent = mega;
                } else {
                    mega->groups.push_back(parent);
                    mega->size += static_cast<int>(parent->points.size());
                    // A supported group across the border supports this piece too, or a held piece would fall.
                    if (parent->stable)
                        mega->stable = true;
                }
                parent->megaParent = mega;
                removeFromCheck(*parent);
            }
            if (std::find(result.begin(), result.end(), mega) == result.end())
                result.push_back(mega);
        }
        collapseOperations.pop_back();
    }
    // Largest first, because the moving case below removes the front entry. Pieces of equal size
    // keep the order in which they were found.
    std::stable_sort(result.begin(), result.end(),
                     [](const CollapseMegaGroup* a, const CollapseMegaGroup* b) { return a->size > b->size; });

    const bool anyUnstable =
        std::any_of(result.begin(), result.end(), [](const CollapseMegaGroup* mega) { return !mega->stable; });
    // A static volume drops something as soon as one piece is unsupported, even if it is the only
    // piece. A moving volume needs at least two: with pieces of 500, 30 and 4 voxels, the 500
    // stays as the body and the other two are handed on. Supported pieces remain in the list with
    // their `stable` flag set.
    if (anyUnstable && (result.size() > 1 || !isDynamic)) {
        // A moving piece keeps its largest part as its body.
        if (isDynamic)
            result.erase(result.begin());
        auto drop = std::make_shared<CollapseResultOperation>();
        drop->SetVolume(volume.lock());
        drop->groups = std::move(result);
        drop->controller = shared_from_this();
        VoxelCollector::AddMainThreadOperation(std::move(drop), 0);
        // The run is not ended here: it keeps its slot and stays alive, since the queued operation
        // holds it and points into its groups.
        processedChunks.clear();
        processedSet.clear();
        collapseParents.clear();
        return;
    }
    EndUnlocked();
}

// One chunk's check.

void CheckCollapseOperation::Clear() {
    ScratchPool& pool = ScratchPool::Get();
    const std::lock_guard lock(pool.mutex);
    pool.processed.clear();
    pool.nodes.clear();
}

void CheckCollapseOperation::Perform() {
    // This local reference is declared before the lock and so outlives it, which keeps the mutex
    // valid even if EndUnlocked releases the other references to the run.
    const std::shared_ptr<CollapseOperationController> run = controller;
    if (!run)
        return;
    const std::lock_guard lock(run->mutex);
    if (!run->Alive())
        return;
    if (run->AbortOperation) {
        if (run->slot)
            run->slot->ClearIf(run.get());
        return;
    }
    const CollapseOperationController::ChunkInfo info = run->InfoOf(target.get());
    if (target && !target->IsDead() && !target->Bounds().IsEmpty() && info.hasManager)
        Search(info);
    // Registration happens even when the chunk was dead, empty or without a manager, or the count
    // would never catch up with `processedChunks` and the run would not end. Warnings go out
    // before the completion test so that newly queued chunks are counted in it.
    run->collapseOperations.push_back(std::static_pointer_cast<CheckCollapseOperation>(shared_from_this()));
    SendOutGroupWarnings();
    run->CheckIfDoneUnlocked();
}

void CheckCollapseOperation::Search(const CollapseOperationController::ChunkInfo& info) {
    CollapseOperationController& run = *controller;
    if (const auto found = run.collapseParents.find(target.get()); found != run.collapseParents.end()) {
        myNeighbour = std::move(found->second);
        run.collapseParents.erase(found);
    }
    SetUpTests(info);
    const int maxSize = target->VoxelCount();
    {
        // The voxels are copied under the chunk's lock, so the flood fill works on one consistent
        // state without holding the chunk up. Without voxel data the check ends with no groups.
        const auto lock = target->Lock();
        const std::uint8_t* source = target->BricksUnlocked();
        if (!source)
            return;
        bricks.assign(source, source + maxSize);
    }
    ScratchPool& pool = ScratchPool::Get();
    {
        const std::lock_guard lock(pool.mutex);
        if (!pool.processed.empty()) {
            processed = std::move(pool.processed.back());
            pool.processed.pop_back();
        }
        if (!pool.nodes.empty()) {
            openNodes = std::move(pool.nodes.back());
            pool.nodes.pop_back();
        }
    }
    // An array from a larger chunk is kept as it is; only a shorter one is rebuilt. Indices stay
    // below `maxSize`, so the extra length does no harm.
    if (static_cast<int>(processed.size()) < maxSize)
        processed.assign(static_cast<std::size_t>(maxSize), false);
    openNodes.reserve(static_cast<std::size_t>(maxSize));

    // Voxels linked from other chunks are flooded first, so they end up in groups that carry those
    // links. The sweep afterwards picks up what is left; on air or an already visited voxel it
    // adds no nodes, and the empty current group waits for the next solid one.
    CreateNewGroup();
    ProcessNodes();
    for (int y = yMax - 1; y >= yMin; --y)
        for (int x = xMin; x < xMax; ++x)
            for (int z = zMin; z < zMax; ++z) {
                Expand(x, y, z);
                ProcessNodes();
            }
    // Removes the spare groups that never received a voxel. This shifts positions, so `groupIndex`
    // is no longer a reliable index into `groups` afterwards.
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](CollapseGroup* g) { return g->points.empty(); }),
                 groups.end());

    // Restores the all-false state the pool relies on before the array is given back.
    std::fill(processed.begin(), processed.begin() + maxSize, false);
    openNodes.clear();
    const std::lock_guard lock(pool.mutex);
    pool.processed.push_back(std::move(processed));
    pool.nodes.push_back(std::move(openNodes));
    processed = {};
    openNodes = {};
    bricks = {};
}

void CheckCollapseOperation::SetUpTests(const CollapseOperationController::ChunkInfo& info) {
    const auto chunk = target;
    const auto volume = chunk->volume.lock();
    ChunkPlacement placement;
    placement.offset = {chunk->xOffset, chunk->yOffset, chunk->zOffset};
    if (volume)
        placement.size = {volume->config.xSize, volume->config.ySize, volume->config.zSize};
    ChunkPlacement local;
    local.size = {chunk->xSize, chunk->ySize, chunk->zSize};

    checkForStability.clear();
    // Configured anchors replace the default test and do not add to it. By default the lowest
    // layer of a static volume is the support: y = 0 counts in a chunk at offset 0, but not in one
    // at offset 32. A moving volume without anchors gets no test, so none of its groups becomes
    // stable.
    if (info.collapse && !info.collapse->stabilityAnchors.empty()) {
        for (const SideAnchorData& anchor : info.collapse->stabilityAnchors)
            checkForStability.push_back(
                [anchor, placement](int x, int y, int z) { return anchor.Anchored(placement, x, y, z); });
    } else if (!controller->isDynamic) {
        const int yOffset = chunk->yOffset;
        checkForStability.push_back([yOffset](int, int y, int) { return y + yOffset < 1; });
    }

    neighboursToWarn.clear();
    const std::weak_ptr<ChunkData> weak = chunk;
    const auto side = [weak](ChunkSide which) {
        const auto self = weak.lock();
        return self ? self->Neighbour(which) : nullptr;
    };
    if (info.collapse && info.collapse->warnAll) {
        const int xs = chunk->xSize, ys = chunk->ySize, zs = chunk->zSize;
        struct Rule {
            ChunkSide side;
            std::function<bool(int, int, int)> test;
        };
        const Rule rules[] = {
            {TOP, [ys](int, int y, int) { return y >= ys - 1; }},   {BOTTOM, [](int, int y, int) { return y < 1; }},
            {EAST, [xs](int x, int, int) { return x >= xs - 1; }},  {WEST, [](int x, int, int) { return x < 1; }},
            {NORTH, [zs](int, int, int z) { return z >= zs - 1; }}, {SOUTH, [](int, int, int z) { return z < 1; }},
        };
        // Expand calls these tests with coordinates just outside the chunk, hence the
        // inequalities: in a chunk 32 wide, x = 32 passes the east test and x = -1 the west one.
        // Sides without a neighbour get no test.
        for (const Rule& rule : rules) {
            const auto neighbour = chunk->Neighbour(rule.side);
            if (!neighbour)
                continue;
            const std::weak_ptr<ChunkData> target = neighbour;
            neighboursToWarn.push_back(
                [target, test = rule.test](int x, int y, int z) { return test(x, y, z) ? target.lock() : nullptr; });
        }
    } else if (info.collapse && !info.collapse->warningAnchors.empty()) {
        // The anchors are tested against a placement with zero offset and the chunk's own size, so
        // they work in chunk coordinates, unlike the stability anchors, which get the volume's
        // size and the chunk's offset.
        for (const SideAnchorData& anchor : info.collapse->warningAnchors)
            neighboursToWarn.push_back([anchor, local, side](int x, int y, int z) -> std::shared_ptr<ChunkData> {
                const auto which = anchor.Warned(local, x, y, z);
                return which ? side(*which) : nullptr;
            });
    } else {
        // 31 rather than the chunk height: with chunks 32 high the search climbs into the chunk above; lower
        // chunks keep it inside by default.
        neighboursToWarn.push_back(
            [side](int, int y, int) -> std::shared_ptr<ChunkData> { return y >= 31 ? side(TOP) : nullptr; });
    }
}

void CheckCollapseOperation::CreateNewGroup() {
    CollapseOperationController& run = *controller;
    CollapseGroup& group = *run.allGroups.emplace_back(std::make_unique<CollapseGroup>());
    group.groupIndex = static_cast<int>(groups.size());
    group.operation = this;
    group.chunk = target;
    groups.push_back(&group);
    current = &group;
    // The links are tried again for each new group, because one parent can touch several separate
    // parts. If it touches voxels a and b that are not connected, the first group takes a and
    // skips b as a known parent; the next group takes b and links to the same parent. Voxels
    // already claimed return -1 and add no link.
    for (const CollapseGroupNeighbour& link : myNeighbour) {
        const bool known = std::any_of(group.neighbours.begin(), group.neighbours.end(),
                                       [&](const CollapseGroupNeighbour& n) { return n.parent == link.parent; });
        if (known)
            continue;
        if (Expand(link.source[0], link.source[1], link.source[2]) >= 0)
            group.neighbours.push_back(link);
    }
}

// Works through an explicit stack, newest node first, so a large piece cannot exhaust the call
// stack. Whenever the stack runs dry the current group is complete and a new one is opened; its
// seeds may refill the stack, in which case the loop goes on.
void CheckCollapseOperation::ProcessNodes() {
    if (openNodes.empty())
        return;
    while (!openNodes.empty()) {
        const int nodeIndex = static_cast<int>(openNodes.size()) - 1;
        const Node node = openNodes.back();
        openNodes.pop_back();
        // One node that cannot be expanded costs its own voxel, never the rest of the chunk's search.
        try {
            Expand(node.x, node.y, node.z);
        } catch (const std::exception&) {
            const auto volume = target ? target->volume.lock() : nullptr;
            engine::LogError("COLLAPSE ERROR: {} / index {} / count: {}", volume ? volume->HashCode() : 0, nodeIndex,
                             openNodes.size());
        }
        if (openNodes.empty())
            CreateNewGroup();
    }
}

// Returns the group's index if the voxel joined the current group, and -1 if it was visited
// before, is not solid or lies outside the chunk.
int CheckCollapseOperation::Expand(int x, int y, int z) {
    if (!current)
        CreateNewGroup();
    const ChunkData& chunk = *target;
    if (chunk.IsVoxelInRange(x, y, z)) {
        const int index = chunk.Flatten3DIndexNoClamp(x, y, z);
        if (processed[static_cast<std::size_t>(index)])
            return -1;
        // Marked before the solidity test, so empty voxels are examined only once as well.
        processed[static_cast<std::size_t>(index)] = true;
        if (!(bricks[static_cast<std::size_t>(index)] & 1))
            return -1;
        current->points.push_back(index);
        // One supported voxel is enough for the whole group, so the tests stop after the first
        // hit.
        if (!current->stable)
            for (const StabilityTest& test : checkForStability)
                if (test(x, y, z)) {
                    current->Stabilize();
                    break;
                }
        // Neighbours are pushed without a range check on purpose: the ones outside the chunk come
        // back to this method and reach the border handling below.
        for (const auto& step : neighbourSteps)
            openNodes.push_back({x + step[0], y + step[1], z + step[2]});
        return current->groupIndex;
    }
    const auto parent = parentChunk.lock();
    for (const WarningTest& test : neighboursToWarn) {
        const std::shared_ptr<ChunkData> neighbour = test(x, y, z);
        if (!neighbour || neighbour == parent)
            continue;
        // Wraps the position into the neighbour. With a size of 32 and a mask of 31, x = 32 gives
        // 64 & 31 = 0 and x = -1 gives 31 & 31 = 31.
        const int nx = (x + neighbour->xSize) & neighbour->sharedSizeX;
        const int ny = (y + neighbour->ySize) & neighbour->sharedSizeY;
        const int nz = (z + neighbour->zSize) & neighbour->sharedSizeZ;
        bool collapsable = false;
        {
            const auto lock = neighbour->Lock();
            const int index = neighbour->Flatten3DIndex(nx, ny, nz);
            const auto properties = neighbour->Properties();
            collapsable = neighbour->IsEnabled(index) && properties && properties->IsCollapsable &&
                          properties->IsCollapsable(*neighbour, index);
        }
        if (!collapsable)
            continue;
        // The size is added before the remainder is taken because C++ would give a negative result
        // for -1; (-1 + 32) % 32 is 31.
        const CollapseGroupNeighbour link{
            current,
            {(x + chunk.xSize) % chunk.xSize, (y + chunk.ySize) % chunk.ySize, (z + chunk.zSize) % chunk.zSize}};
        auto entry = std::find_if(current->warningTargets.begin(), current->warningTargets.end(),
                                  [&](const auto& pair) { return pair.first == neighbour; });
        if (entry == current->warningTargets.end()) {
            current->warningTargets.emplace_back(neighbour, std::vector<CollapseGroupNeighbour>{});
            current->warningTargets.back().second.reserve(512);
            // Appending may have moved the vector's storage, so the iterator has to be taken
            // again.
            entry = current->warningTargets.end() - 1;
        }
        entry->second.push_back(link);
    }
    return -1;
}

void CheckCollapseOperation::SendOutGroupWarnings() {
    CollapseOperationController& run = *controller;
    for (CollapseGroup* group : groups) {
        // A supported group needs no further search, so its links are not sent.
        if (group->stable)
            continue;
        for (auto& [chunk, links] : group->warningTargets) {
            // The links are stored before the check is queued, because Search collects them from
            // this table. A chunk already queued but not yet checked receives them the same way.
            auto& waiting = run.collapseParents[chunk.get()];
            waiting.insert(waiting.end(), links.begin(), links.end());
            if (!run.processedSet.contains(chunk.get())) {
                ExpandedSearch = true;
                run.QueueCheck(chunk, target, 0);
            }
        }
    }
    // A static volume is searched only as far as its unstable groups reach. A moving one has its
    // pieces compared by size, which needs the voxels of every chunk, so the remaining chunks are
    // queued even if nothing touches them.
    if (!run.isDynamic)
        return;
    // A moving piece is always searched whole.
    if (const auto volume = run.volume.lock())
        for (const auto& chunk : volume->AllChunks())
            if (!run.processedSet.contains(chunk.get())) {
                ExpandedSearch = true;
                run.QueueCheck(chunk, target, 0);
            }
}

} // namespace holdvane
