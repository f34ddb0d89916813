#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"

#include <memory>

namespace Velmoran::States {

/// A progress value from 0 to 1 that may run one nested operation, which covers a fixed share of it: a state switch
/// holds scene updates, a scene update holds one load per scene. Main thread only.
class CumulativeProgress : public engine::Tracked {
public:
    CumulativeProgress() = default;
    explicit CumulativeProgress(engine::Ref<CumulativeProgress> parent) : parentProgress(parent) {}

    /// The total changed.
    engine::Event<> Changed;
    engine::Event<float> ChangedTo;
    /// Its own progress reached 1.
    engine::Event<> Completed;

    /// Its own progress plus the weighted total of the running child.
    float Progress() const;
    /// Sets its own progress; refused while a child runs, and clamped to 0..1 with a warning.
    void SetProgress(float value);

    /// Finishes the running child, if any, and starts one that covers `magnitude` (0 to 1) of this progress.
    std::shared_ptr<CumulativeProgress> StartSubprogress(float magnitude);
    /// Gives this progress the child's whole share, however far the child got.
    void FinishSubprogress();

    engine::Ref<CumulativeProgress> ParentProgress() const { return parentProgress; }
    const std::shared_ptr<CumulativeProgress>& Subprogress() const { return subprogress; }
    /// The last one down the chain of children; none without a child.
    std::shared_ptr<CumulativeProgress> DeepestSubprogress() const;

private:
    void UpdateTotal();

    float progress = 0;
    float cumulativeProgress = 0;
    engine::Ref<CumulativeProgress> parentProgress;
    std::shared_ptr<CumulativeProgress> subprogress;
    float subprogressMagnitude = 0;
};

} // namespace Velmoran::States
