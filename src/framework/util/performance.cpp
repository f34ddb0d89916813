/*
 * Times named executions with stopwatches held in one table for the whole process. Starting a key
 * puts a running stopwatch there, ending it freezes and logs the elapsed time, and the getters
 * read it in either state.
 */
#include "framework/util/performance.h"

#include "engine/core/ordered_map.h"
#include "framework/logging/log.h"

#include <chrono>

namespace Velmoran {

namespace {

struct Stopwatch {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Empty while running, in which case `Ticks` measures up to the present moment.
    std::optional<std::chrono::steady_clock::duration> stopped;

    std::int64_t Ticks() const {
        const auto elapsed = stopped ? *stopped : std::chrono::steady_clock::now() - started;
        // Whole ticks of 100 ns: 2,500,000 ns gives 25,000, and any remainder is dropped.
        return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100;
    }
};

engine::OrderedMap<std::string, Stopwatch>& Executions() {
    static engine::OrderedMap<std::string, Stopwatch> executions;
    return executions;
}

} // namespace

void Performance::StartExecution(std::string_view key) {
    // Replaces an existing entry, so the key's earlier result is lost.
    Executions().insert_or_assign(std::string(key), Stopwatch{});
}

void Performance::EndExecution(std::string_view key) {
    Stopwatch* stopwatch = Executions().TryGet(std::string(key));
    if (!stopwatch) {
        Log::InfoFormat("{0} The key \"{1}\" not being currently measured. ignoring", Preamble, key);
        return;
    }
    // Counted from `started`, so ending a key twice replaces the first result with the longer
    // time.
    stopwatch->stopped = std::chrono::steady_clock::now() - stopwatch->started;
    const std::int64_t ticks = stopwatch->Ticks();
    // Milliseconds are cut to whole numbers: 25,000 ticks is logged as 2 ms.
    Log::InfoFormat("{0} Execution of \"{1}\" took {2} ms ({3} ticks)", Preamble, key, ticks / 10000, ticks);
}

bool Performance::TryGetExecutionTimeTicks(std::string_view key, std::int64_t& ticks) {
    const Stopwatch* stopwatch = Executions().TryGet(std::string(key));
    if (!stopwatch) {
        Log::InfoFormat("{0} The key \"{1}\" has not been measured", Preamble, key);
        ticks = 0;
        return false;
    }
    ticks = stopwatch->Ticks();
    return true;
}

bool Performance::TryGetExecutionTimeSeconds(std::string_view key, float& seconds) {
    std::int64_t ticks = 0;
    const bool known = TryGetExecutionTimeTicks(key, ticks);
    // An unknown key left `ticks` at 0, so this gives 0 seconds; 25,000 ticks give 0.0025.
    seconds = static_cast<float>(ticks) / 10'000'000.f;
    return known;
}

} // namespace Velmoran
