#pragma once

#include <optional>

namespace engine {

/// The memory of this process that is held in RAM now, MB; none where the system does not say.
std::optional<double> ResidentMegabytes();

} // namespace engine
