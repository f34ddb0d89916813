/*
 * Produces, one at a time, the voxel positions that a collapse of a given shape covers. Each
 * factory returns a sequence whose Next fills in a position, or returns false once the walk is
 * over; unusable input gives an empty sequence, not a null pointer. Box shapes share one
 * three-axis walk, which the sphere filters by distance and the rotated box turns into grid
 * positions. The fixed-damage walk instead searches outward through a volume until it has found
 * enough enabled voxels, borrowing its buffers from a locked pool.
 */
#include "voxel/objects/destruction/collapse_enumerators.h"

#include "engine/math/scalar.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume_data.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

namespace holdvane {

namespace {

/// int() of a coordinate, toward zero.
int Int(double value) {
    // Both -0.9 and 0.9 give 0, so the cell at zero catches values from either side.
    return engine::ToInt(std::trunc(value));
}

// Checked before any coordinate reaches Int or a clamp, neither of which has a sensible result for
// NaN.
bool Finite(const engine::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// One axis of a walk: from `first` toward `last` (both included), by `step`, cut to [0, size).
struct AxisRange {
    // The defaults describe an empty range, since first is already past last.
    int first = 0, last = -1, step = 1;

    // Just one end of each range is cut to each border, so a range wholly outside comes out empty:
    // Up(12, 15, 10) gives 12 to 9, and Down(-3, -6, 10) gives -3 down to 0.
    static AxisRange Up(int from, int to, int size) { return {std::max(from, 0), std::min(to, size - 1), 1}; }
    static AxisRange Down(int from, int to, int size) { return {std::min(from, size - 1), std::max(to, 0), -1}; }
    bool Empty() const { return step > 0 ? first > last : first < last; }
    bool Done(int value) const { return step > 0 ? value > last : value < last; }
};

/// x, then y, then z innermost, each over its range, with a test per position.
class BoxWalk : public PositionSequence {
public:
    BoxWalk(AxisRange x, AxisRange y, AxisRange z) : x(x), y(y), z(z), at{x.first, y.first, z.first} {
        // One empty axis ends the walk before it starts. Without this the first position would be
        // handed out, because Advance tests a range only after stepping.
        finished = x.Empty() || y.Empty() || z.Empty();
    }

    bool Next(std::array<int, 3>& position) override {
        while (!finished) {
            // The position is copied before the step, so the last one is still tested and returned
            // although Advance has already set finished.
            position = at;
            Advance();
            if (Accept(position))
                return true;
        }
        return false;
    }

protected:
    virtual bool Accept(const std::array<int, 3>&) const { return true; }

private:
    // Counts like an odometer: z steps each time, and an axis that runs out returns to its start
    // and moves the next one. With y from 2 down to 1 and z from 0 to 1, the order at one x is
    // (2,0), (2,1), (1,0), (1,1).
    void Advance() {
        at[2] += z.step;
        if (!z.Done(at[2]))
            return;
        at[2] = z.first;
        at[1] += y.step;
        if (!y.Done(at[1]))
            return;
        at[1] = y.first;
        at[0] += x.step;
        if (x.Done(at[0]))
            finished = true;
    }

    AxisRange x, y, z;
    std::array<int, 3> at;
    bool finished = false;
};

// Walks the bounding box it is given and keeps the positions within reach of the centre. The box
// may be cut shorter than the sphere, so both limits apply.
class SphereWalk : public BoxWalk {
public:
    SphereWalk(AxisRange x, AxisRange y, AxisRange z, const engine::Vector3& center, int size)
        : BoxWalk(x, y, z), center(center), size(size) {}

protected:
    bool Accept(const std::array<int, 3>& p) const override {
        const double dx = p[0] - static_cast<double>(center.x);
        const double dy = p[1] - static_cast<double>(center.y);
        const double dz = p[2] - static_cast<double>(center.z);
        // Distance is measured to the integer coordinate itself, and a position exactly at size
        // counts as inside.
        return std::sqrt(dx * dx + dy * dy + dz * dz) <= size;
    }

private:
    engine::Vector3 center;
    int size;
};

class EmptyWalk : public PositionSequence {
public:
    bool Next(std::array<int, 3>&) override { return false; }
};

/// Search queues and visited sets, reused across walks that may run on several workers at once.
struct SearchPools {
    // Guards both lists. It is held just while buffers are taken or given back, not during a
    // search.
    std::mutex mutex;
    std::vector<std::deque<engine::Vector3>> queues;
    std::vector<std::set<std::array<float, 3>>> sets;
};

SearchPools& Pools() {
    static SearchPools pools;
    return pools;
}

// Breadth-first search from a start position that hands out the enabled voxels it meets until
// there are as many as the damage. It can stop after any find and resume at the next call, with
// its place kept in current and pendingOffset.
class FixedDamageWalk : public PositionSequence {
public:
    FixedDamageWalk(std::shared_ptr<const VolumeData> volume, const engine::Vector3& start, int damage)
        : volume(std::move(volume)), damage(damage) {
        SearchPools& pools = Pools();
        {
            const std::lock_guard lock(pools.mutex);
            if (!pools.queues.empty()) {
                // Pooled buffers come back empty, because Release clears them before returning
                // them.
                queue = std::move(pools.queues.back());
                pools.queues.pop_back();
            }
            if (!pools.sets.empty()) {
                visited = std::move(pools.sets.back());
                pools.sets.pop_back();
            }
        }
        Begin(start);
    }

    ~FixedDamageWalk() override { Release(); }

    bool Next(std::array<int, 3>& position) override {
        while (!released) {
            if (pendingOffset == 0) {
                // The visit limit is tested only when a new position is opened, and each opening
                // adds at most six, so the set can exceed the limit by up to five.
                if (count >= damage || queue.empty() || static_cast<long>(visited.size()) >= visitLimit)
                    break;
                current = queue.front();
                queue.pop_front();
            }
            // Resumes at the offset after the last find. If that find was the sixth, the loop is
            // skipped, the counter returns to zero and the next position is opened.
            while (pendingOffset < 6 && count < damage) {
                const auto& step = CollapseEnumerators::offsets[static_cast<std::size_t>(pendingOffset++)];
                const engine::Vector3 next = current + engine::Vector3(step[0], step[1], step[2]);
                // Inside is asked first, so positions outside the box are not marked and do not
                // use up the visit limit.
                if (!Inside(next) || !Mark(next))
                    continue;
                // Queued before the voxel is tested, so the search also crosses empty cells and
                // can reach solid parts beyond a gap.
                queue.push_back(next);
                const std::array<int, 3> cell{Int(next.x), Int(next.y), Int(next.z)};
                if (volume->IsEnabled(cell[0], cell[1], cell[2])) {
                    ++count;
                    position = cell;
                    return true;
                }
            }
            pendingOffset = 0;
        }
        // Gives the buffers back as soon as the search ends, without waiting for the destructor.
        // Later calls see released and return false.
        Release();
        return false;
    }

private:
    void Begin(engine::Vector3 start) {
        // An early return leaves the queue empty, so the first Next ends the walk. ContentBox also
        // sets low and high, which the clamp below needs.
        if (!Finite(start) || damage <= 0 || !ContentBox())
            return;
        // A start outside the content moves to the nearest point of its box: with x from 2 to 8, a
        // start at 12 becomes 8.
        for (int axis = 0; axis < 3; ++axis)
            start[axis] = std::clamp(start[axis], low[axis], high[axis]);
        const double cells = (static_cast<double>(high.x) - low.x) * (static_cast<double>(high.y) - low.y) *
                             (static_cast<double>(high.z) - low.z);
        // A content box of 4 by 4 by 4 gives 64 - 5 = 59.
        visitLimit = engine::ToInt<long>(static_cast<float>(cells)) - 5;
        queue.push_back(start);
        Mark(start);
    }

    /// The union of the chunks' content boxes in volume voxel units: from the lowest solid coordinate to one past
    /// the highest. False when every chunk is empty.
    bool ContentBox() {
        bool any = false;
        for (const auto& chunk : volume->AllChunks()) {
            const ChunkBounds bounds = chunk->Bounds();
            if (bounds.IsEmpty())
                continue;
            const engine::Vector3 offset(chunk->xOffset, chunk->yOffset, chunk->zOffset);
            const engine::Vector3 min = offset + engine::Vector3(bounds.minWidth, bounds.minHeight, bounds.minDepth);
            const engine::Vector3 max = offset + engine::Vector3(bounds.maxWidth, bounds.maxHeight, bounds.maxDepth);
            // The first non-empty chunk sets the box outright. Merged with the initial zeros, a
            // lowest coordinate of 19 would be lost to 0.
            low = any ? glm::min(low, min) : min;
            high = any ? glm::max(high, max) : max;
            any = true;
        }
        return any;
    }

    bool Inside(const engine::Vector3& p) const {
        return p.x >= low.x && p.x <= high.x && p.y >= low.y && p.y <= high.y && p.z >= low.z && p.z <= high.z;
    }
    /// False when already visited.
    bool Mark(const engine::Vector3& p) { return visited.insert({p.x, p.y, p.z}).second; }

    void Release() {
        // Next and the destructor both end up here; a second run would put the moved-from buffers
        // into the pool again.
        if (released)
            return;
        released = true;
        queue.clear();
        visited.clear();
        SearchPools& pools = Pools();
        const std::lock_guard lock(pools.mutex);
        pools.queues.push_back(std::move(queue));
        pools.sets.push_back(std::move(visited));
    }

    std::shared_ptr<const VolumeData> volume;
    int damage;
    int count = 0;
    long visitLimit = 0;
    engine::Vector3 low{0}, high{0};
    engine::Vector3 current{0};
    int pendingOffset = 0;
    std::deque<engine::Vector3> queue;
    std::set<std::array<float, 3>> visited;
    bool released = false;
};

} // namespace

std::unique_ptr<PositionSequence> CollapseEnumerators::Sphere(const engine::Vector3& center, int size,
                                                              bool collapseBelowCenter, Grid grid) {
    if (!Finite(center) || size <= 0)
        return std::make_unique<EmptyWalk>();
    const double cx = center.x, cy = center.y, cz = center.z;
    // Without collapse below the centre the walk ends at about the centre's own layer. For y 5 and
    // size 2 the layers are 7 down to 5, otherwise 7 down to 4.
    const int yLow = collapseBelowCenter ? Int(cy - size) : Int(cy - 1);
    // The upper end is left out on x and z, the lower end on y. Around (5,5,5) with size 2, x and
    // z run from 3 to 6, so (5,7,5) is included but (7,5,5) is not.
    return std::make_unique<SphereWalk>(AxisRange::Up(Int(cx - size), Int(cx + size) - 1, grid[0]),
                                        AxisRange::Down(Int(cy + size), yLow + 1, grid[1]),
                                        AxisRange::Up(Int(cz - size), Int(cz + size) - 1, grid[2]), center, size);
}

std::unique_ptr<PositionSequence> CollapseEnumerators::FixedDamageSphere(std::shared_ptr<const VolumeData> volume,
                                                                         const engine::Vector3& start, int damage) {
    if (!volume)
        return std::make_unique<EmptyWalk>();
    // The walk shares ownership of the volume and reads it during Next, so each voxel counts as it
    // is at that moment.
    return std::make_unique<FixedDamageWalk>(std::move(volume), start, damage);
}

std::unique_ptr<PositionSequence> CollapseEnumerators::Box(const engine::Vector3& center, int xSize, int ySize,
                                                           int zSize, Grid grid) {
    if (!Finite(center))
        return std::make_unique<EmptyWalk>();
    const double cx = center.x, cy = center.y, cz = center.z;
    // Sizes reach to each side of the centre, and zero or negative sizes give empty ranges, so
    // they need no check of their own.
    return std::make_unique<BoxWalk>(AxisRange::Up(Int(cx - xSize), Int(cx + xSize) - 1, grid[0]),
                                     AxisRange::Down(Int(cy + ySize), Int(cy - ySize) + 1, grid[1]),
                                     AxisRange::Up(Int(cz - zSize), Int(cz + zSize) - 1, grid[2]));
}

std::unique_ptr<PositionSequence> CollapseEnumerators::BoxTopToBottom(int xSize, int ySize, int zSize) {
    // y outermost here, so the axes are walked as (y, x, z) and swapped back.
    class TopToBottom : public PositionSequence {
    public:
        // Starts at the origin and is not cut to a grid. For 2 by 2 by 1 the order is (0,1,0),
        // (1,1,0), (0,0,0), (1,0,0): each layer is finished before the one below.
        TopToBottom(int x, int y, int z)
            : walk(AxisRange{y - 1, 0, -1}, AxisRange{0, x - 1, 1}, AxisRange{0, z - 1, 1}) {}
        bool Next(std::array<int, 3>& position) override {
            std::array<int, 3> yxz;
            if (!walk.Next(yxz))
                return false;
            position = {yxz[1], yxz[0], yxz[2]};
            return true;
        }

    private:
        BoxWalk walk;
    };
    return std::make_unique<TopToBottom>(xSize, ySize, zSize);
}

std::unique_ptr<PositionSequence> CollapseEnumerators::RotatedBox(const engine::Vector3& center,
                                                                  const engine::Vector3& size,
                                                                  const engine::Quaternion& rotation, Grid grid) {
    if (!Finite(center) || !Finite(size))
        return std::make_unique<EmptyWalk>();
    class Turned : public PositionSequence {
    public:
        Turned(AxisRange x, AxisRange y, AxisRange z, engine::Vector3 center, engine::Quaternion rotation, Grid grid)
            : walk(x, y, z), center(center), rotation(rotation), grid(grid) {}
        bool Next(std::array<int, 3>& position) override {
            std::array<int, 3> local;
            while (walk.Next(local)) {
                // The box is turned about its own middle and then moved to the centre. Truncation
                // can send two local positions to one cell, so a position may come up more than
                // once.
                const engine::Vector3 p = rotation * engine::Vector3(local[0], local[1], local[2]) + center;
                position = {Int(p.x), Int(p.y), Int(p.z)};
                if (position[0] >= 0 && position[0] < grid[0] && position[1] >= 0 && position[1] < grid[1] &&
                    position[2] >= 0 && position[2] < grid[2])
                    return true;
            }
            return false;
        }

    private:
        BoxWalk walk;
        engine::Vector3 center;
        engine::Quaternion rotation;
        Grid grid;
    };
    // The local box is bounded by the grid's diagonal: no turned point beyond it can land inside the grid.
    const double reach = std::sqrt(static_cast<double>(grid[0]) * grid[0] + static_cast<double>(grid[1]) * grid[1] +
                                   static_cast<double>(grid[2]) * grid[2]) +
                         std::abs(center.x) + std::abs(center.y) + std::abs(center.z) + 1;
    // Keeps a huge size from causing an endless walk. In a grid of 10 cubed with centre (5,5,5),
    // reach is about 17.3 + 15 + 1 = 33.3, so a size of a million walks x from -33 to 32.
    const auto half = [&](float value) { return std::clamp(static_cast<double>(value), -reach, reach); };
    const double sx = half(size.x), sy = half(size.y), sz = half(size.z);
    // Built directly and not through Up and Down, because local coordinates are rightly negative;
    // Turned tests against the grid after the turn.
    const AxisRange x{Int(-sx), Int(sx) - 1, 1};
    const AxisRange y{Int(sy), Int(-sy) + 1, -1};
    const AxisRange z{Int(-sz), Int(sz) - 1, 1};
    return std::make_unique<Turned>(x, y, z, center, rotation, grid);
}

} // namespace holdvane
