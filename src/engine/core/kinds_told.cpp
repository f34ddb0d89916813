/*
 * Decides how each repeated log line is told, from a table of kinds under one mutex.
 */
#include "engine/core/kinds_told.h"

#include <chrono>
#include <utility>

namespace engine {

KindsTold::Line KindsTold::Next(std::string_view kind) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const std::lock_guard lock(mutex);
    auto found = kinds.find(std::string(kind));
    if (found == kinds.end()) {
        // A full table stores nothing more, so such a kind gets its short form every time.
        if (kinds.size() >= maxKinds)
            return {Telling::Again, 1};
        kinds.emplace(std::string(kind), Kind{now, 0, false});
        return {Telling::Whole, 1};
    }
    Kind& seen = found->second;
    ++seen.since;
    // The second line of a kind is told at once, whatever the time. If four more then stay quiet,
    // the first line after the stretch reports 5.
    if (seen.againTold && now - seen.told < stretch)
        return {Telling::Quiet, seen.since};
    seen.told = now;
    seen.againTold = true;
    return {Telling::Again, std::exchange(seen.since, 0)};
}

void KindsTold::Forget() {
    const std::lock_guard lock(mutex);
    kinds.clear();
}

} // namespace engine
