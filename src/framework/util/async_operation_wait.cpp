/*
 * Lets a routine await an engine operation that spans frames. The factories start a scene load or
 * unload and wrap the resulting operation; Run then calls KeepWaiting once a frame, which raises
 * ProgressChangedTo on a change before it answers whether to go on.
 */
#include "framework/util/async_operation_wait.h"

#include "engine/scene/scene.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmoran {

namespace {

// The tolerance grows with the values but has a floor of about 9.5e-7, without which two values
// near 0 would hardly ever count as equal.
bool Approximately(float a, float b) {
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8 * std::numeric_limits<float>::epsilon());
    return std::fabs(a - b) < tolerance;
}

} // namespace

AsyncOperationWait::AsyncOperationWait(std::shared_ptr<engine::AsyncOperation> operation)
    : asyncOperation(std::move(operation)) {
    if (!asyncOperation)
        Log::Error("The operation given to AsyncOperationWait is null; waiting on no operation is not supported.");
}

bool AsyncOperationWait::KeepWaiting() {
    if (!asyncOperation) {
        Log::Error("AsyncOperationWait has no operation: it has to be set in the constructor.");
        return false;
    }
    // Progress is updated before the done flag is read, so the last change is still raised in the
    // call that ends the wait.
    UpdateProgress();
    return !asyncOperation->isDone;
}

void AsyncOperationWait::UpdateProgress() {
    const float progress = Progress();
    if (Approximately(progress, lastCheckedProgress))
        return;
    // Stored before raising, so a handler that calls UpdateProgress again does not raise the same
    // value twice.
    lastCheckedProgress = progress;
    ProgressChangedTo.Raise(progress);
}

float AsyncOperationWait::Progress() const {
    return asyncOperation ? asyncOperation->progress : 0.f;
}

engine::Routine AsyncOperationWait::Run(std::shared_ptr<AsyncOperationWait> wait) {
    while (wait->KeepWaiting())
        co_await engine::NextFrame();
}

std::shared_ptr<AsyncOperationWait> AsyncOperationWait::WaitForSceneLoad(std::string sceneName, engine::LoadMode mode) {
    return std::make_shared<AsyncOperationWait>(engine::Scenes::LoadAsync(std::move(sceneName), mode));
}

std::shared_ptr<AsyncOperationWait> AsyncOperationWait::WaitForSceneUnload(std::string_view sceneName) {
    return WaitForSceneUnload(engine::Scenes::Find(sceneName));
}

std::shared_ptr<AsyncOperationWait> AsyncOperationWait::WaitForSceneUnload(engine::Ref<engine::Scene> scene) {
    return std::make_shared<AsyncOperationWait>(engine::Scenes::UnloadAsync(scene));
}

} // namespace Velmoran
