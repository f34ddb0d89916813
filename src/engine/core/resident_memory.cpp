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
            return std::stod(line.substr(6)) / 1024;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

double HeapInUseMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

} // namespace engine
