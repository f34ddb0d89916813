#pragma once

#include <cstdint>

namespace bake {

/// A hash of how values of every registered type are laid out when stored: names, kinds, widths, enumerators, bases
/// and fields, followed into the types that fields and containers hold. Baked files that hold stored values are made
/// again whenever it changes, even when their sources did not.
std::uint64_t FormsStamp();

} // namespace bake
