#pragma once

#include <string_view>

namespace engine {

/// Where a test that kills the process must find it at a chosen moment: with HOLDVANE_STOP_AT naming this point in
/// the environment, the process logs "Stopped at NAME" and stops itself (SIGSTOP), for the test to kill it there
/// rather than after a guessed time. Nothing happens anywhere else.
void StopPoint(std::string_view name);

} // namespace engine
