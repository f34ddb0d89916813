#pragma once

#include "engine/core/routine.h"

#include <functional>

namespace holdvane {

/// The lobby's region search: a short region session through the session facade, waited for at most 10 s of real
/// time; the region the service connected it to becomes the async profile's preferred region, with the list of
/// available regions beside it. No region's ping is measured, so the lobby always hears 9999.
class RegionSelection {
public:
    static constexpr int NoPing = 9999;
    static constexpr float SearchTimeout = 10; ///< s of real time

    /// Searches when the remote "GAME_MATCHMAKING_PINGING_ENABLED" allows it; otherwise calls back at once.
    static void CheckRegionPings(std::function<void(int)> callback);
    /// Ends a running search and its region session.
    static void StopPing();
    static bool IsSearching() { return static_cast<bool>(pingCoroutine); }

private:
    static engine::Routine PingAvailableRegions(std::function<void(int)> callback);

    static inline engine::Routine pingCoroutine;
};

} // namespace holdvane
