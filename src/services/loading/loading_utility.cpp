/*
 * Steps and the rebuild countdown both go through `SetLoadingValue`, which keeps the larger value;
 * `Reset` goes straight to `Publish` and so can lower it.
 */
#include "services/loading/loading_utility.h"

#include "voxel/scheduling/voxel_collector.h"

#include <algorithm>

namespace holdvane {

engine::Event<std::int32_t> LoadingUtility::LoadingValueChanged;

void LoadingUtility::Reset() {
    startRebuilds = 0;
    Publish(0);
}

void LoadingUtility::SetLoadingValue(std::int32_t value) {
    Publish(std::max(value, loadingValue));
}

void LoadingUtility::StartRebuildCountdown(std::int32_t current) {
    startRebuilds = std::max(current, 1);
    UpdateRebuildCountdown();
}

void LoadingUtility::UpdateRebuildCountdown() {
    if (startRebuilds < 1)
        return;
    const float queued = static_cast<float>(VoxelCollector::GetQueuedActionsCount());
    const float left = std::clamp((queued + 1.f) / static_cast<float>(startRebuilds), 0.f, 1.f);
    // From a start of 100, 49 queued actions give 75; an empty queue gives 99.5, cut to 99.
    SetLoadingValue(static_cast<std::int32_t>(100.f - 50.f * left));
}

void LoadingUtility::Publish(std::int32_t value) {
    if (value == loadingValue)
        return;
    // Stored before the event, so a handler that reads `LoadingValue()` sees the new value.
    loadingValue = value;
    LoadingValueChanged.Raise(value);
}

} // namespace holdvane
