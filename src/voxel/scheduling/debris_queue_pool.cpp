/*
 * Lends out emptied debris queues from a mutex-guarded stack: New pops the last one stored or
 * makes one, and Store clears a queue before keeping it.
 */
#include "voxel/scheduling/debris_queue_pool.h"

#include "voxel/objects/destruction/collapse_operation.h"

namespace holdvane {

DebrisQueuePool::DebrisQueuePool(int poolSize, int debrisStackSize) : defaultStackSize(debrisStackSize) {
    stack.reserve(static_cast<std::size_t>(std::max(poolSize, 0)));
}

DebrisQueuePool::~DebrisQueuePool() = default;

DebrisQueuePool::Queue DebrisQueuePool::New() {
    std::lock_guard lock(mutex);
    if (stack.empty())
        return std::make_unique<std::deque<DebrisInfo>>();
    Queue queue = std::move(stack.back());
    stack.pop_back();
    return queue;
}

void DebrisQueuePool::Store(Queue queue) {
    if (!queue)
        return;
    // Cleared before the lock is taken: the queue is still owned here alone, so other threads need
    // not wait.
    queue->clear();
    std::lock_guard lock(mutex);
    stack.push_back(std::move(queue));
}

int DebrisQueuePool::Count() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(stack.size());
}

} // namespace holdvane
