#pragma once

#include <cstdint>
#include <string_view>

namespace Velmoran {

/// Named stopwatches, for timing one-off executions such as a service's start. A key stays registered after it ends.
class Performance {
public:
    static constexpr std::string_view Preamble = "Performance:";

    /// Starts the key's stopwatch anew.
    static void StartExecution(std::string_view key);
    /// Stops it and logs how long it took.
    static void EndExecution(std::string_view key);
    /// In 100 ns ticks.
    static bool TryGetExecutionTimeTicks(std::string_view key, std::int64_t& ticks);
    static bool TryGetExecutionTimeSeconds(std::string_view key, float& seconds);
};

} // namespace Velmoran
