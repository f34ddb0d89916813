#pragma once

#include "engine/core/event.h"

#include <cstdint>

namespace holdvane {

/// The loading progress, 0 to 100, that the loading window shows. The match's loading sequence raises it step by step
/// and hands its last part to the voxel rebuild queue, which moves it from 50 towards 100 as the queue drains. It never
/// goes down but through `Reset`. Main thread.
class LoadingUtility {
public:
    /// Publishes 0 and ends the rebuild phase.
    static void Reset();
    /// Publishes the larger of `value` and the current one.
    static void SetLoadingValue(std::int32_t value);
    /// Starts the rebuild phase from a queue of `current` actions (at least 1).
    static void StartRebuildCountdown(std::int32_t current);
    /// 100 - 50 * (queued + 1) / start, while the rebuild phase runs.
    static void UpdateRebuildCountdown();

    static std::int32_t LoadingValue() { return loadingValue; }
    static std::int32_t StartRebuilds() { return startRebuilds; }

    /// Raised with each new value; an equal value raises nothing.
    static engine::Event<std::int32_t> LoadingValueChanged;

private:
    static void Publish(std::int32_t value);

    static inline std::int32_t loadingValue = 0;
    static inline std::int32_t startRebuilds = 0;
};

} // namespace holdvane
