#pragma once

#include <cstdlib>

namespace holdvane::benchmarks {

/// Whether the long benchmarks play only a few seconds of their scene: set by `HOLDVANE_BENCH_BRIEF` for the runs
/// that show each benchmark still works and gives sane figures, not for measuring.
inline bool Brief() {
    static const bool brief = std::getenv("HOLDVANE_BENCH_BRIEF") != nullptr;
    return brief;
}

} // namespace holdvane::benchmarks
