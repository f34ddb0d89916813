/*
 * Reads the process's resident memory from the kernel's status file and its live heap from glibc's
 * allocator statistics.
 */
#include "engine/core/resident_memory.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace engine {

std::optional<double> ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // "VmRSS:     123456 kB"
        if (!line.starts_with("VmRSS:"))
            continue;
        try {
            // The number parser skips the padding and stops before " kB": 123456 gives 120.5625.
            return std::stod(line.substr(6)) / 1024;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<double> HeapInUseMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    // Blocks the allocator maps separately are missing from `uordblks`, hence the sum.
    const std::size_t bytes = info.uordblks + info.hblkhd;
    if (bytes == 0)
        return std::nullopt;
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace engine
