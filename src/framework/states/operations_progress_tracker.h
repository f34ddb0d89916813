#pragma once

#include "framework/states/cumulative_progress.h"
#include "framework/util/semaphore.h"

#include <functional>
#include <memory>

namespace Velmoran::States {

/// Gives the first operation that registers the root progress, and each operation that registers while it runs a
/// child of the deepest progress, so that nested operations report one cumulative value. Operations unregister in
/// the reverse order of registering. Main thread only.
class OperationsProgressTracker : public engine::Tracked {
public:
    /// `rootChangedProgressTo` and `rootCompleted` hear the root's `ChangedTo` and `Completed`.
    OperationsProgressTracker(std::function<void(float)> rootChangedProgressTo, std::function<void()> rootCompleted);

    std::shared_ptr<CumulativeProgress> RegisterOperation();
    /// The root ends the running operation; any other gives its parent its whole share.
    void UnregisterOperation(const std::shared_ptr<CumulativeProgress>& progress);
    /// Unregisters the deepest nested operation.
    void UnregisterOperation();

    /// The share of its parent that the next nested operation covers. Reading it consumes it.
    float NextSuboperationMagnitude();
    void SetNextSuboperationMagnitude(float magnitude);

    /// The root's total; 0 while idle.
    float Progress() const { return rootProgress ? rootProgress->Progress() : 0.f; }
    bool IsRunning() const { return operationsSemaphore.IsLocked(); }

private:
    Semaphore operationsSemaphore;
    std::function<void(float)> rootChangedProgressTo;
    std::function<void()> rootCompleted;
    std::shared_ptr<CumulativeProgress> rootProgress;
    float nextSuboperationMagnitude = 0;
};

} // namespace Velmoran::States
