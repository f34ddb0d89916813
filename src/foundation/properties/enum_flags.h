#pragma once

#include "engine/reflect/boxed.h"
#include "engine/reflect/type_builder.h"
#include "framework/namespaces.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Velmoran {

/// Tests and listings for enumerations whose members are bits of a set.
class EnumFlags {
public:
    /// True when the two share at least one set bit. Signed enumerations compare as signed 64-bit numbers, unsigned
    /// ones as unsigned, whatever their width.
    template <class E>
    requires std::is_enum_v<E>
    static bool HasFlag(E value, E flag) {
        using Raw = std::underlying_type_t<E>;
        if constexpr (std::is_signed_v<Raw>)
            return (static_cast<std::int64_t>(value) & static_cast<std::int64_t>(flag)) != 0;
        else
            return (static_cast<std::uint64_t>(value) & static_cast<std::uint64_t>(flag)) != 0;
    }
    static bool HasFlag(int value, int flag) { return (value & flag) != 0; }

    /// The same test for values whose type is only known at run time, as data hands them over. Throws
    /// `std::invalid_argument` when `flag` is empty or of another type than `value`, and `std::logic_error` when
    /// `value` is no enumeration of 8 to 64 bits.
    static bool HasFlag(const engine::Boxed& value, const engine::Boxed& flag);

    /// Every non-zero member of E whose bits are all set in `input`, in ascending order of value. Only for
    /// enumerations stored in 32 bits.
    template <class E>
    requires std::is_enum_v<E>
    static std::vector<E> GetFlags(E input) {
        static_assert(sizeof(E) == 4, "GetFlags is for enumerations stored in 32 bits");
        const auto bits = static_cast<std::int64_t>(input);
        std::vector<std::int64_t> members;
        for (const auto& enumerator : engine::TypeOf<E>().enumerators)
            members.push_back(enumerator.value);
        std::sort(members.begin(), members.end());
        members.erase(std::unique(members.begin(), members.end()), members.end());
        std::vector<E> flags;
        for (const std::int64_t member : members)
            if (member != 0 && (bits & member) == member)
                flags.push_back(static_cast<E>(member));
        return flags;
    }
};

} // namespace Velmoran
