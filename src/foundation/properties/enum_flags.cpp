/*
 * Tests at run time whether two boxed enumeration values share a set bit. The checks go from
 * emptiness to type to width, and the integers are read only once all of them have passed.
 */
#include "foundation/properties/enum_flags.h"

#include <fmt/format.h>

#include <stdexcept>

namespace Velmoran {

bool EnumFlags::HasFlag(const engine::Boxed& value, const engine::Boxed& flag) {
    if (!value)
        throw std::invalid_argument("Value cannot be null. (Parameter 'e')");
    if (!flag)
        throw std::invalid_argument("Value cannot be null. (Parameter 'flag')");
    const engine::TypeInfo& type = *value.Type();
    // Type descriptors are compared by address, so two enumerations with equal layouts still count
    // as different types.
    if (flag.Type() != &type)
        throw std::invalid_argument(
            fmt::format("The type of the given flag is not of type {0} (Parameter 'flag')", type.name));
    const bool knownWidth = type.size == 1 || type.size == 2 || type.size == 4 || type.size == 8;
    if (type.kind != engine::TypeKind::Enum || !knownWidth) {
        const auto dot = type.name.rfind('.');
        const std::string shortName = dot == std::string::npos ? type.name : type.name.substr(dot + 1);
        throw std::logic_error(fmt::format("The comparison of the type {0} is not implemented.", shortName));
    }
    // Overlap is enough: value 6 with flag 3 leaves bit 2 and gives true, while a flag of 0 gives
    // false for every value.
    const std::int64_t a = type.GetInteger(value.Address());
    const std::int64_t b = type.GetInteger(flag.Address());
    // Both signed and unsigned values share their low bits with the 64-bit pattern, so one AND serves for either.
    return (static_cast<std::uint64_t>(a) & static_cast<std::uint64_t>(b)) != 0;
}

} // namespace Velmoran
