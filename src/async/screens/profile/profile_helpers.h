#pragma once

#include <cstdint>
#include <string>

namespace QORVX {

/// The click of the profile's buttons and widgets.
void PlayButtonSound();
/// A whole number with its thousands grouped by commas: "1,234,567".
std::string GroupDigits(std::int64_t value);

} // namespace QORVX
