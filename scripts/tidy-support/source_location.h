// Read first in every source that scripts/tidy checks. Clang before 15 cannot read GCC's <source_location>, which
// then declares nothing; this gives std::source_location the same members from the builtins that clang does have.
#pragma once

#if defined(__clang__) && !__has_builtin(__builtin_source_location)
#include <cstdint>

namespace std {
struct source_location {
    static constexpr source_location current(const char* file = __builtin_FILE(),
                                             const char* function = __builtin_FUNCTION(),
                                             std::uint_least32_t line = __builtin_LINE(),
                                             std::uint_least32_t column = __builtin_COLUMN()) noexcept {
        source_location where;
        where.file = file;
        where.function = function;
        where.lineNumber = line;
        where.columnNumber = column;
        return where;
    }
    constexpr source_location() noexcept = default;
    constexpr std::uint_least32_t line() const noexcept { return lineNumber; }
    constexpr std::uint_least32_t column() const noexcept { return columnNumber; }
    constexpr const char* file_name() const noexcept { return file; }
    constexpr const char* function_name() const noexcept { return function; }

private:
    const char* file = "";
    const char* function = "";
    std::uint_least32_t lineNumber = 0;
    std::uint_least32_t columnNumber = 0;
};
} // namespace std
#endif
