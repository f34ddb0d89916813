#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace holdvane {

struct DebrisInfo;

/// Queues of debris records, reused across destructions: a destruction takes one to collect its debris on a worker,
/// and the debris step stores it back once the bricks are out. Any thread.
class DebrisQueuePool {
public:
    using Queue = std::unique_ptr<std::deque<DebrisInfo>>;

    DebrisQueuePool(int poolSize, int debrisStackSize);
    ~DebrisQueuePool();

    /// A stored queue, or a new empty one.
    Queue New();
    /// Empties the queue and keeps it.
    void Store(Queue queue);
    int Count() const;
    int DefaultStackSize() const { return defaultStackSize; }

private:
    mutable std::mutex mutex;
    std::vector<Queue> stack;
    int defaultStackSize;
};

} // namespace holdvane
