#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace drive {

/// A long run for finding crashes, hangs and leaks: matches one after another in one game process, across every
/// mode, each with random driving and pauses and left in a different way (while it loads, from the pause window,
/// after a restart, in the middle of heavy destruction). The resident memory is read back in the menu after each.
/// The same seed gives the same scenario, so that a failure can be played again.
struct SoakPlan {
    int matches = 30;
    std::uint32_t seed = 1;
    /// The memory after the last match may exceed that after the third by this fraction at most.
    double allowedGrowth = 0.05;
    /// Fewer matches are too few to judge the memory by: until every mode and level has been met once, a match
    /// may still fill caches that are then kept.
    int matchesToJudgeMemory = 10;
};

/// The scenario text of that plan, in the language that `Scenario::Parse` reads. One `memory` step follows each
/// match, and after the last a further match is cut short by the end of the program.
std::string SoakScenario(const SoakPlan& plan);

/// Why the memory read after each match (MB) grew too much from the third to the last; none when it did not, or
/// when there are fewer than four readings to compare.
std::optional<std::string> MemoryGrowthFailure(std::span<const double> readings, double allowedGrowth);

} // namespace drive
