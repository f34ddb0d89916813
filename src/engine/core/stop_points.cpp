/*
 * Compares each point's name with an environment variable read once, on the first call; unset and
 * empty alike match no point.
 */
#include "engine/core/stop_points.h"

#include "engine/core/log.h"

#include <csignal>
#include <cstdlib>
#include <string>

namespace engine {

void StopPoint(std::string_view name) {
    static const std::string chosen = [] {
        const char* text = std::getenv("HOLDVANE_STOP_AT");
        return std::string(text ? text : "");
    }();
    if (chosen.empty() || chosen != name)
        return;
    LogInfo("Stopped at {}", name);
    std::raise(SIGSTOP);
}

} // namespace engine
