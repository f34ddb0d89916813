/*
 * Hands out progress objects to operations that may start inside one another, and forwards the
 * events of the outermost one to the two callbacks. The semaphore is locked exactly while a root
 * exists, and that decides whether a new operation becomes the root or a child.
 */
#include "framework/states/operations_progress_tracker.h"

#include "framework/logging/log.h"

namespace Velmoran::States {

OperationsProgressTracker::OperationsProgressTracker(std::function<void(float)> rootChangedProgressTo,
                                                     std::function<void()> rootCompleted)
    : rootChangedProgressTo(std::move(rootChangedProgressTo)), rootCompleted(std::move(rootCompleted)) {}

std::shared_ptr<CumulativeProgress> OperationsProgressTracker::RegisterOperation() {
    if (operationsSemaphore.IsUnlocked()) {
        operationsSemaphore.Raise();
        rootProgress = std::make_shared<CumulativeProgress>();
        rootProgress->ChangedTo.Add(this, [this](float total) {
            if (rootChangedProgressTo)
                rootChangedProgressTo(total);
        });
        rootProgress->Completed.Add(this, [this] {
            if (rootCompleted)
                rootCompleted();
        });
        return rootProgress;
    }
    const std::shared_ptr<CumulativeProgress> deepest = rootProgress->DeepestSubprogress();
    CumulativeProgress& parent = deepest ? *deepest : *rootProgress;
    return parent.StartSubprogress(NextSuboperationMagnitude());
}

// Ending the root detaches both callbacks and makes the tracker idle; Completed is not raised
// here, as it depends on the progress reaching 1. For a nested operation the parent drops its
// child with everything below it.
void OperationsProgressTracker::UnregisterOperation(const std::shared_ptr<CumulativeProgress>& progress) {
    if (!progress)
        return;
    if (progress == rootProgress) {
        rootProgress->ChangedTo.RemoveAll(this);
        rootProgress->Completed.RemoveAll(this);
        rootProgress.reset();
        operationsSemaphore.Release();
        return;
    }
    if (const engine::Ref<CumulativeProgress> parent = progress->ParentProgress())
        parent->FinishSubprogress();
}

void OperationsProgressTracker::UnregisterOperation() {
    if (rootProgress)
        UnregisterOperation(rootProgress->DeepestSubprogress());
}

// Resetting to 0 keeps one operation's share from passing to the next. An operation registered
// without a share gets 0, so its steps leave the total unchanged.
float OperationsProgressTracker::NextSuboperationMagnitude() {
    if (nextSuboperationMagnitude <= 0)
        Log::Warning("Next suboperation magnitude was not set! Progress won't be viewed properly!");
    return std::exchange(nextSuboperationMagnitude, 0.f);
}

void OperationsProgressTracker::SetNextSuboperationMagnitude(float magnitude) {
    if (nextSuboperationMagnitude > 0)
        Log::Warning("Previous value of \"NextSuboperationMagnitude\" was not consumed!");
    nextSuboperationMagnitude = magnitude;
}

} // namespace Velmoran::States
