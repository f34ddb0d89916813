#include "engine/core/main_thread.h"

#include "engine/core/log.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

const std::thread::id mainThreadId = std::this_thread::get_id();
std::mutex postedMutex;
std::vector<std::function<void()>> posted;

std::vector<std::function<void()>> TakePosted() {
    std::scoped_lock lock(postedMutex);
    return std::exchange(posted, {});
}

} // namespace

bool MainThread::IsCurrent() {
    return std::this_thread::get_id() == mainThreadId;
}

void MainThread::Post(std::function<void()> action) {
    std::scoped_lock lock(postedMutex);
    posted.push_back(std::move(action));
}

void MainThread::RunPosted() {
    for (const auto& action : TakePosted())
        RunGuarded("posted action", action);
}

void MainThread::DiscardPosted() {
    TakePosted();
}

} // namespace engine
