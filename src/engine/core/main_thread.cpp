#include "engine/core/main_thread.h"

#include "engine/core/log.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

const std::thread::id mainThreadId = std::this_thread::get_id();

// Worker threads may still post while the process exits, after the statics have gone, so the queue is never
// destroyed.
struct PostedQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> actions;
};

PostedQueue& Queue() {
    static PostedQueue* const queue = new PostedQueue;
    return *queue;
}

std::vector<std::function<void()>> TakePosted() {
    PostedQueue& queue = Queue();
    std::scoped_lock lock(queue.mutex);
    return std::exchange(queue.actions, {});
}

} // namespace

bool MainThread::IsCurrent() {
    return std::this_thread::get_id() == mainThreadId;
}

void MainThread::Post(std::function<void()> action) {
    PostedQueue& queue = Queue();
    std::scoped_lock lock(queue.mutex);
    queue.actions.push_back(std::move(action));
}

void MainThread::RunPosted() {
    for (const auto& action : TakePosted())
        RunGuarded("posted action", action);
}

void MainThread::DiscardPosted() {
    TakePosted();
}

} // namespace engine
