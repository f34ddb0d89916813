/*
 * Runs a region search as a routine on the engine host: it opens a region session through
 * `Networking`, looks each frame for a best region until the time runs out, and stores a found one
 * in the player profile. `pingCoroutine` marks the search as running, from the check until a stop
 * or the end.
 */
#include "multiplayer/region_selection.h"

#include "async/client/player_profile.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "framework/core/core.h"
#include "multiplayer/networking.h"
#include "services/remoteconfig/remote_parameters.h"

namespace holdvane {

void RegionSelection::CheckRegionPings(std::function<void(int)> callback) {
    if (!RemoteParametersUtility::MathmakingPingingEnabled() || !Velmoran::Core::EngineHost) {
        if (callback)
            callback(NoPing);
        return;
    }
    // A search still running is dropped and its callback is not called, so the newest caller is
    // the one that hears.
    StopPing();
    pingCoroutine = Velmoran::Core::EngineHost->StartRoutine(PingAvailableRegions(std::move(callback)));
}

void RegionSelection::StopPing() {
    if (pingCoroutine) {
        Networking::DisconnectFindRegion();
        pingCoroutine.Stop();
    }
    pingCoroutine = {};
}

engine::Routine RegionSelection::PingAvailableRegions(std::function<void(int)> callback) {
    Networking::ConnectFindRegion();
    const double started = engine::Time::Realtime();
    while (engine::Time::Realtime() - started < SearchTimeout && Networking::BestRegion().empty())
        co_await engine::NextFrame();
    if (Networking::BestRegion().empty()) {
        Networking::DisconnectFindRegion();
        engine::LogError("BEST REGION TIMEOUT");
    } else {
        engine::LogError("FOUND BEST REGION {} // time: {}", Networking::BestRegion(),
                         engine::Time::Realtime() - started);
        QORVX::PlayerProfile::SetPreferredRegion(Networking::BestRegion());
        QORVX::PlayerProfile::SetRegions(RemoteParametersUtility::MatchmakingAvailableRegions());
    }
    // Cleared before the callback, so that `IsSearching` is already false there and a new search
    // can begin from it.
    pingCoroutine = {};
    if (callback)
        callback(NoPing);
}

} // namespace holdvane
