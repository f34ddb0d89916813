#pragma once

#include <cstdint>

namespace engine::detail {

/// Reads every named axis once per frame, so that presses are seen whichever frame a caller asks in.
void UpdateNamedAxes(std::uint64_t update);

} // namespace engine::detail
