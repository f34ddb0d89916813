#pragma once

#include <array>
#include <string>
#include <string_view>

namespace QORVX {

/// Names for bots (and, when the settings ask, for guests): a first name and an initial, as "Lois K".
class NameGenerator {
public:
    /// The first names, in their fixed order.
    static const std::array<std::string_view, 100>& Names();
    /// A first name and a capital letter, each drawn uniformly, with a space between.
    static std::string GetName();
};

} // namespace QORVX
