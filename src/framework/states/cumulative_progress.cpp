/*
 * Keeps a progress value that can lend a share of itself to one child at a time. A change in a
 * child raises its Changed event, which makes the parent recompute its own total and raise in
 * turn, so a step deep in the chain climbs to the root.
 */
#include "framework/states/cumulative_progress.h"

#include "engine/math/scalar.h"
#include "framework/logging/log.h"

#include <algorithm>
#include <cmath>

namespace Velmoran::States {

float CumulativeProgress::Progress() const {
    return progress + (subprogress ? subprogress->Progress() * subprogressMagnitude : 0.f);
}

void CumulativeProgress::SetProgress(float value) {
    if (subprogress) {
        Log::Warning("Cannot increase progress while subprogress is active.");
        return;
    }
    if (!(value >= 0 && value <= 1)) {
        Log::WarningFormat("Progress cannot be less than 0.0 or more than 1.0. Passed progress: {0}", value);
        // Clamping cannot repair NaN, so it is dropped, while 1.2 goes on as 1.
        if (std::isnan(value))
            return;
        value = std::clamp(value, 0.f, 1.f);
    }
    if (engine::Approximately(value, progress))
        return;
    progress = value;
    UpdateTotal();
    if (progress >= 1)
        Completed.Raise();
}

std::shared_ptr<CumulativeProgress> CumulativeProgress::StartSubprogress(float magnitude) {
    FinishSubprogress();
    if (!(magnitude >= 0 && magnitude <= 1)) {
        Log::WarningFormat(
            "Subprogress magnitude inside cumulative progress requires value between 0.0 and 1.0. Passed value: {0}",
            magnitude);
        magnitude = std::isnan(magnitude) ? 0.f : std::clamp(magnitude, 0.f, 1.f);
    }
    subprogressMagnitude = magnitude;
    subprogress = std::make_shared<CumulativeProgress>(engine::Ref<CumulativeProgress>(this));
    subprogress->Changed.Add(this, &CumulativeProgress::UpdateTotal);
    return subprogress;
}

// The child must be gone before SetProgress, which refuses to work while one runs. With own
// progress 0.3, a share of 0.4 and a child at 0.5, the total is 0.5 before and 0.7 after.
void CumulativeProgress::FinishSubprogress() {
    if (!subprogress)
        return;
    subprogress->Changed.RemoveAll(this);
    subprogress.reset();
    SetProgress(progress + subprogressMagnitude);
}

std::shared_ptr<CumulativeProgress> CumulativeProgress::DeepestSubprogress() const {
    std::shared_ptr<CumulativeProgress> deepest = subprogress;
    while (deepest && deepest->subprogress)
        deepest = deepest->subprogress;
    return deepest;
}

void CumulativeProgress::UpdateTotal() {
    // The new total is stored before the events, so a listener that causes another update compares
    // against the current value.
    const float previous = std::exchange(cumulativeProgress, Progress());
    if (engine::Approximately(cumulativeProgress, previous))
        return;
    Changed.Raise();
    ChangedTo.Raise(cumulativeProgress);
}

} // namespace Velmoran::States
