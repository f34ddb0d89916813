/*
 * Answers closest-solid-voxel queries on a volume and walks a ray to its first solid cell.
 * SearchNearest is the core: it tries the clamped position, then a breadth-first search around it,
 * then the outer chunks on the side the position leans towards, and falls back to the clamped
 * position. FindClosestOperation runs it as a queued operation, while the FindClosestEnabledBrick
 * entries run it on the calling thread. The two narrower operations serve here as local objects
 * whose fields are set, performed and read back at once. Concurrent searches share one locked pool
 * of scratch containers.
 */
#include "voxel/objects/general/find_closest_operations.h"

#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/scene/transform.h"
#include "foundation/util/line_plotter.h"
#include "voxel/objects/general/general.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"
#include "voxel/storage/volume_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_set>

namespace holdvane {

namespace {

// Needs sizes of at least 1, because std::clamp requires a lower limit that does not exceed the
// upper one. With xSize 16 an x of 20 becomes 15 and -3 becomes 0; fractions inside the range are
// kept.
engine::Vector3 Clamped(const VolumeData& volume, const engine::Vector3& position) {
    const VolumeConfig& c = volume.config;
    return {std::clamp(position.x, 0.f, static_cast<float>(c.xSize - 1)),
            std::clamp(position.y, 0.f, static_cast<float>(c.ySize - 1)),
            std::clamp(position.z, 0.f, static_cast<float>(c.zSize - 1))};
}

/// The union of the chunks' content boxes, in voxels; empty at the origin when every chunk is empty.
engine::Bounds ContentBounds(const VolumeData& volume) {
    bool any = false;
    // The limits start inverted so that the first box with content replaces both. Without content
    // they stay inverted, which is why `any` decides whether they are used.
    engine::Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const auto& chunk : volume.AllChunks()) {
        const ChunkBounds box = chunk->Bounds();
        if (box.IsEmpty())
            continue;
        any = true;
        // Chunk boxes are local to their chunk and their maximum is exclusive: 2 to 10 in a chunk
        // at offset 16 covers 18 to 26 in the volume.
        const engine::Vector3 offset(static_cast<float>(chunk->xOffset), static_cast<float>(chunk->yOffset),
                                     static_cast<float>(chunk->zOffset));
        lo = glm::min(lo, offset + engine::Vector3(box.minWidth, box.minHeight, box.minDepth));
        hi = glm::max(hi, offset + engine::Vector3(box.maxWidth, box.maxHeight, box.maxDepth));
    }
    return any ? engine::Bounds::FromMinMax(lo, hi) : engine::Bounds();
}

/// Queues and visited sets of the breadth-first search, shared by every worker so that a search allocates nothing.
struct SearchPool {
    using Queue = std::deque<std::array<int, 3>>;
    using Visited = std::unordered_set<std::uint64_t>;
    std::mutex mutex;
    std::vector<std::pair<Queue, Visited>> free;

    static SearchPool& Get() {
        static SearchPool pool;
        return pool;
    }
    // A pair leaves the pool while in use, so two searches never share one. The pool grows no
    // larger than the greatest number of searches that ran at the same time.
    std::pair<Queue, Visited> Take() {
        const std::lock_guard lock(mutex);
        if (free.empty())
            return {};
        auto taken = std::move(free.back());
        free.pop_back();
        return taken;
    }
    // The containers are emptied before the lock is taken, which keeps it short. Leftover keys
    // would make the next search skip cells it has not tested.
    void Give(std::pair<Queue, Visited> used) {
        used.first.clear();
        used.second.clear();
        const std::lock_guard lock(mutex);
        free.push_back(std::move(used));
    }
};

// Distinct cells get distinct keys while each coordinate is non-negative and below 2^21, so the
// search checks the grid range before it builds a key. (1, 2, 3) gives 2^42 + 2^22 + 3.
std::uint64_t Key(int x, int y, int z) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 42) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 21) ^ static_cast<std::uint32_t>(z);
}

engine::Vector3 SearchNearest(const VolumeData& volume, const engine::Vector3& position, int limit) {
    const engine::Vector3 clamped = Clamped(volume, position);
    if (volume.IsEnabled(engine::RoundToInt(clamped.x), engine::RoundToInt(clamped.y), engine::RoundToInt(clamped.z)))
        return clamped;
    // The operations hold non-const data, hence the cast; neither search writes a voxel. The
    // volume must be owned by a shared_ptr, or shared_from_this throws.
    auto self = std::const_pointer_cast<VolumeData>(volume.shared_from_this());
    FindClosestPointInRangeOperation range;
    range.SetVolume(self);
    range.limit = limit;
    range.startPoint = {static_cast<int>(clamped.x), static_cast<int>(clamped.y), static_cast<int>(clamped.z)};
    range.Perform();
    if (range.closestFound)
        return {static_cast<float>(range.closestPoint[0]), static_cast<float>(range.closestPoint[1]),
                static_cast<float>(range.closestPoint[2])};
    FindClosestPointOnBoundsOperation bounds;
    bounds.SetVolume(self);
    bounds.targetPosition = clamped;
    // Reads the volume and the target position, so both are set before it, and it must precede
    // Perform, which does nothing while `side` is below 0.
    bounds.ChooseSideBasedTargetPosition();
    bounds.margin = 2;
    bounds.guaranteeEdge = true;
    bounds.Perform();
    // The result is local to its chunk: x 3 in a chunk at x offset 16 is voxel 19. The chunk is
    // tested too because an early return of Perform leaves `searchFailed` false.
    if (!bounds.searchFailed && bounds.closestChunk)
        return bounds.closestPoint + engine::Vector3(static_cast<float>(bounds.closestChunk->xOffset),
                                                     static_cast<float>(bounds.closestChunk->yOffset),
                                                     static_cast<float>(bounds.closestChunk->zOffset));
    return clamped;
}

engine::Vector3 ToVoxels(const Volume& volume, const engine::Vector3& world) {
    // Dividing by the voxel edge turns local units into voxels: 3 units at size 0.5 is voxel 6. A
    // size of 0 or less counts as 1, which avoids a division by zero.
    const float size = volume.Config().volumeWorldSize;
    return volume.GetTransform().InverseTransformPoint(world) / (size > 0 ? size : 1.f);
}

} // namespace

void FindClosestOperation::SetStartPoint(const engine::Vector3& position, bool isWorldPosition) {
    if (isWorldPosition && !target) {
        engine::LogError("FIND CLOSEST OPERATION ERROR: attempted to assign world relative position before assigning "
                         "target volume");
        startPoint = position;
        return;
    }
    if (isWorldPosition && target->owner)
        startPoint = ToVoxels(*target->owner, position);
    else
        startPoint = position;
}

// A missing or dead volume leaves `closestPoint` as it was.
void FindClosestOperation::Perform() {
    if (!target || target->IsDead())
        return;
    closestPoint = SearchNearest(*target, startPoint, limit);
}

void FindClosestPointInRangeOperation::Perform() {
    closestFound = false;
    if (!target)
        return;
    const VolumeConfig& c = target->config;
    const std::array<int, 3> size{c.xSize, c.ySize, c.zSize};
    // The upper limit is held at 0 or more so that std::clamp stays valid on an axis of size 0.
    for (int axis = 0; axis < 3; ++axis)
        startPoint[static_cast<std::size_t>(axis)] = std::clamp(startPoint[static_cast<std::size_t>(axis)], 0,
                                                                std::max(size[static_cast<std::size_t>(axis)] - 1, 0));
    // A failed search leaves the clamped start here, so callers must look at `closestFound` first.
    closestPoint = startPoint;
    auto scratch = SearchPool::Get().Take();
    auto& [queue, visited] = scratch;
    queue.push_back(startPoint);
    visited.insert(Key(startPoint[0], startPoint[1], startPoint[2]));
    int taken = 0;
    // `limit` counts cells taken from the queue, not cells tested. In open space 63 cells lie
    // within three steps of the start, so a limit of 100 tests everything within four steps and
    // part of the fifth ring.
    while (taken < limit && !queue.empty() && !closestFound) {
        const std::array<int, 3> cell = queue.front();
        queue.pop_front();
        ++taken;
        for (const auto& step : offsets) {
            const std::array<int, 3> next{cell[0] + step[0], cell[1] + step[1], cell[2] + step[2]};
            if (next[0] < 0 || next[1] < 0 || next[2] < 0 || next[0] >= size[0] || next[1] >= size[1] ||
                next[2] >= size[2])
                continue;
            // Cells are marked when first reached, not when expanded, so one reached from several
            // neighbours is queued once.
            if (!visited.insert(Key(next[0], next[1], next[2])).second)
                continue;
            // Testing on discovery keeps solid cells out of the queue and ends the search as soon
            // as one is met; among neighbours of one cell the order of `offsets` decides.
            if (target->IsEnabled(next[0], next[1], next[2])) {
                closestPoint = next;
                closestFound = true;
                break;
            }
            queue.push_back(next);
        }
    }
    SearchPool::Get().Give(std::move(scratch));
}

void FindClosestPointOnBoundsOperation::ChooseSideBasedTargetPosition() {
    if (!target)
        return;
    // An offset of (-5, 3, 5) ties on x and z; x wins and is negative, so the side is 5.
    const engine::Vector3 d = targetPosition - ContentBounds(*target).center;
    const engine::Vector3 a = glm::abs(d);
    if (a.x >= a.y && a.x >= a.z)
        side = d.x < 0 ? 5 : 4;
    else if (a.y >= a.z)
        side = d.y < 0 ? 1 : 0;
    else
        side = d.z < 0 ? 2 : 3;
}

void FindClosestPointOnBoundsOperation::Perform() {
    if (side < 0 || !target)
        return;
    closestChunk = nullptr;
    closestPoint = engine::Vector3(0);
    const VolumeConfig& c = target->config;
    // The chunk ranges are half-open, and the switch narrows one axis to its outermost layer.
    // Content found only in deeper chunks therefore leaves the search failed.
    int cx0 = 0, cy0 = 0, cz0 = 0, cx1 = c.tilseSizeX, cy1 = c.tilseSizeY, cz1 = c.tilseSizeZ;
    switch (side) {
    case 0: cy0 = c.tilseSizeY - 1; break;
    case 1: cy1 = 1; break;
    case 2: cz1 = 1; break;
    case 3: cz0 = c.tilseSizeZ - 1; break;
    case 4: cx0 = c.tilseSizeX - 1; break;
    default: cx1 = 1; break;
    }
    static constexpr engine::Vector3 directions[] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1},
                                                     {0, 0, 1}, {1, 0, 0},  {-1, 0, 0}};
    // A side above 5 is treated as 5, matching the default case above.
    const engine::Vector3 edgeDirection = directions[std::min(side, 5)];
    float best = std::numeric_limits<float>::max();
    engine::Vector3 bestLocal(0);
    for (int cx = cx0; cx < cx1; ++cx)
        for (int cy = cy0; cy < cy1; ++cy)
            for (int cz = cz0; cz < cz1; ++cz) {
                const auto chunk = target->ChunkDirect(cx, cy, cz);
                if (!chunk)
                    continue;
                const ChunkBounds box = chunk->Bounds();
                if (box.IsEmpty())
                    continue;
                int lo[3] = {box.minWidth, box.minHeight, box.minDepth};
                int hi[3] = {box.maxWidth, box.maxHeight, box.maxDepth};
                // The slab is measured from each chunk's own content box, not from the chunk's
                // border. With content from 2 to 10 and a margin of 3, a high side scans layers 7
                // to 9 and a low side 2 to 4; a thinner box is scanned whole.
                const int axis = side <= 1 ? 1 : side <= 3 ? 2 : 0;
                const bool high = side == 0 || side == 3 || side == 4;
                if (high)
                    lo[axis] = std::max(lo[axis], hi[axis] - margin);
                else
                    hi[axis] = std::min(hi[axis], lo[axis] + margin);
                const engine::Vector3 offset(static_cast<float>(chunk->xOffset), static_cast<float>(chunk->yOffset),
                                             static_cast<float>(chunk->zOffset));
                for (int x = hi[0] - 1; x >= lo[0]; --x)
                    for (int y = hi[1] - 1; y >= lo[1]; --y)
                        for (int z = hi[2] - 1; z >= lo[2]; --z) {
                            if (!chunk->IsEnabled(chunk->Flatten3DIndex(x, y, z)))
                                continue;
                            const engine::Vector3 local(static_cast<float>(x), static_cast<float>(y),
                                                        static_cast<float>(z));
                            const float distance = engine::Distance(targetPosition, local + offset);
                            // The strict comparison keeps the first of equally near voxels, which
                            // within a chunk is the one with the highest x, then y, then z.
                            if (distance < best) {
                                best = distance;
                                bestLocal = local;
                                closestChunk = chunk;
                            }
                        }
            }
    searchFailed = !closestChunk;
    if (searchFailed)
        return;
    closestPoint = bestLocal;
    if (!guaranteeEdge)
        return;
    // Ends at the first empty voxel or at the chunk's border, so the result never moves into a
    // neighbouring chunk.
    while (true) {
        const engine::Vector3 next = closestPoint + edgeDirection;
        const int x = static_cast<int>(next.x), y = static_cast<int>(next.y), z = static_cast<int>(next.z);
        if (!closestChunk->IsVoxelInRange(x, y, z) || !closestChunk->IsEnabled(closestChunk->Flatten3DIndex(x, y, z)))
            break;
        closestPoint = next;
    }
}

// The entries of `General`.

void General::ScheduleApproximationAndCallAction(Volume& volume, const engine::Vector3& worldPosition,
                                                 std::function<void(engine::Vector3)> callback) {
    auto operation = std::make_shared<FindClosestOperation>();
    operation->SetVolume(volume.Data());
    // Must follow SetVolume, since the mapping goes through the target's owner. It happens here on
    // the calling thread, so the worker starts from voxel coordinates.
    operation->SetStartPoint(worldPosition, true);
    const bool threads = VoxelCollector::Exists() && VoxelCollector::Instance().rebuildType == RebuildType::MultiThread;
    operation->Performed.Add([threads, callback = std::move(callback)](Operation& done) {
        // The point is copied out, so the deferred callback does not need the operation any more.
        const engine::Vector3 point = static_cast<FindClosestOperation&>(done).closestPoint;
        if (!threads) {
            callback(point);
            return;
        }
        VoxelCollector::AddMainThreadOperation(std::function<void()>([callback, point] { callback(point); }));
    });
    VoxelCollector::AddMultithreadOperation(std::move(operation), 0);
}

engine::Vector3 General::FindClosestEnabledBrick(const Volume& volume, const engine::Vector3& position,
                                                 int sphericSearchLimit) {
    return SearchNearest(*volume.Data(), position, sphericSearchLimit);
}

engine::Vector3 General::FindClosestEnabledBrickFromWorldPosition(const Volume& volume,
                                                                  const engine::Vector3& worldPosition,
                                                                  int sphericSearchLimit) {
    return SearchNearest(*volume.Data(), ToVoxels(volume, worldPosition), sphericSearchLimit);
}

engine::Vector3 General::VolumePointToBoundsApproximation(const Volume& volume, const engine::Vector3& position,
                                                          const engine::Vector3& direction) {
    const float length = engine::Length(direction);
    // A near-zero direction becomes zero instead of being divided by its length; the choice below
    // then ends at side 5.
    const engine::Vector3 d = length > 1e-5f ? direction / length : engine::Vector3(0);
    const engine::Vector3 a = glm::abs(d);
    int side;
    // A ray enters through the side it comes from, so the signs are opposite to its direction: (0,
    // 1, 0) travels up and enters at the bottom, side 1.
    if (a.y > a.x && a.y > a.z)
        side = d.y >= 0 ? 1 : 0;
    else if (a.x < a.z)
        side = d.z >= 0 ? 2 : 3;
    else
        side = d.x >= 0 ? 5 : 4;
    FindClosestPointOnBoundsOperation bounds;
    bounds.SetVolume(volume.Data());
    bounds.targetPosition = position;
    bounds.side = side;
    bounds.margin = 3;
    bounds.guaranteeEdge = true;
    bounds.Perform();
    if (bounds.searchFailed || !bounds.closestChunk)
        return position;
    return bounds.closestPoint + engine::Vector3(static_cast<float>(bounds.closestChunk->xOffset),
                                                 static_cast<float>(bounds.closestChunk->yOffset),
                                                 static_cast<float>(bounds.closestChunk->zOffset));
}

engine::Vector3 General::GetBoundsRelativePoint(const Volume& volume, const engine::Vector3& point) {
    const engine::Bounds bounds = ContentBounds(*volume.Data());
    // With content from 2 to 10 on an axis, 0.5 gives 6.
    return bounds.Min() + point * bounds.Size();
}

bool General::VolumeRaycast(const Volume& volume, const engine::Vector3& start, const engine::Vector3& direction,
                            float range, float backOut, engine::Vector3& finish) {
    // `range` and `backOut` are multiples of the direction's length: a direction of length 2 with
    // range 5 reaches 10 units.
    const engine::Vector3 from = start - direction * backOut;
    const engine::Vector3 to = start + direction * range;
    const float length = engine::Distance(from, to);
    Velmoran::LinePlotter plotter;
    plotter.Plot(from, length > 0 ? (to - from) / length : engine::Vector3(0, 0, 1),
                 std::max(1, static_cast<int>(std::ceil(length)) + 1));
    finish = from;
    while (plotter.Next()) {
        finish = plotter.Get();
        if (volume.IsEnabled(static_cast<int>(finish.x), static_cast<int>(finish.y), static_cast<int>(finish.z)))
            return true;
        // Checked after the voxel test, so the last cell still counts. On a miss `finish` keeps
        // the last plotted cell.
        if (engine::Distance(plotter.Actual(), to) < 0.5f)
            break;
    }
    return false;
}

} // namespace holdvane
