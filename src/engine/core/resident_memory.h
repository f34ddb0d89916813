#pragma once

#include <optional>

namespace engine {

/// The memory of this process that is held in RAM now, MB; none where the system does not say.
std::optional<double> ResidentMegabytes();
/// The heap that the allocator has handed out and not had back, MB: with the resident figure it tells memory that is
/// held from memory that is only kept by the allocator. None where the allocator does not say (under a sanitizer,
/// whose allocator replaces the system's).
std::optional<double> HeapInUseMegabytes();

} // namespace engine
