#pragma once

#include "engine/core/function_ref.h"
#include "engine/math/date_time.h"
#include "framework/namespaces.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Velmoran {

/// Number and time texts for the screens, and placeholder localisation. Whole amounts (coins, scores, prices) are
/// grouped as the active language writes them: "12,345" in English, "12.345" in Spanish, and "," without a language.
/// Main thread only.
class TextUtils {
public:
    static constexpr std::string_view BASE_TIME = "0:00.00";
    static constexpr std::string_view DOT_STRING = ".";
    static constexpr std::string_view COLON_STRING = ":";
    static constexpr std::string_view NUMBERS_FORMAT = "n0";

    /// "mm:ss.hh", with whole hours dropped; exactly 0 gives "0:00.00". Hundredths that round up to a whole
    /// second carry into the seconds and minutes: 59.999 gives "01:00.00".
    static std::string TimeFormater(float spanSeconds);
    /// "hh:mm:ss", with the whole days and a point in front from a day on ("1.02:03:04"); the fraction of a second is
    /// dropped.
    static std::string TimeFormater(engine::TimeSpan span);
    /// The whole seconds that a countdown shows for the time left: rounded up, so that the last second reads 1 and
    /// zero shows only once nothing is left; never below zero.
    static std::int64_t CountdownSeconds(engine::TimeSpan remaining);
    /// "m:ss.hh" into `builder`, minutes unpadded and hundredths truncated; exactly 0 gives "0:00.00".
    static std::string TimeFormater(float spanSeconds, std::string& builder);

    /// No decimals, halves away from zero, digit groups as the active language separates them. Not always the
    /// Spanish groups: an English player would read "1.500" coins as one and a half.
    static std::string NumberFormat(double value);
    static std::string NumberFormat(double value, std::string_view format) { return (void)format, NumberFormat(value); }
    /// Rounded half to even, no decimals, digit groups as `NumberFormat`.
    static std::string IntFormater(float value);
    /// What the active language writes between digit groups: "." for Spanish and German, "," otherwise.
    static std::string_view GroupSeparator();

    /// Replaces each "{key}" whose localized text is not empty by that text; other placeholders stay as they are.
    static std::string Translate(std::string item);
    /// The same with the texts from `textOf`, which gives nothing for a key it does not know.
    static std::string ReplacePlaceholders(std::string item,
                                           engine::FunctionRef<std::optional<std::string>(std::string_view)> textOf);
    /// The active language's text of the key.
    static std::string GetLocale(std::string_view localeKey);

    /// A multi-line debug text built over several calls and written to the log at once. Lines that are empty are
    /// skipped; adding before any start starts the text.
    static void StartMultilineDebug(std::string_view item = {});
    static void AddToMultilineDebug(std::string_view item);
    static void PrintMultilineDebug();

    /// "hh:mm:ss" of a seconds count from the match server, the day dropped; below 1 second "00:00:00".
    static std::string QORVXTimeToString(std::int64_t time);
    static engine::TimeSpan QORVXTimeToTimeSpan(std::int64_t time);

    /// After converting both to upper case, Unicode included.
    static bool EqualsCaseInsensitive(std::string_view first, std::string_view second);
    static bool ContainsCaseInsensitive(std::string_view main, std::string_view sub);

private:
    static inline std::optional<std::string> multilineDebug;
};

/// Log texts in colour markup.
class Pop {
public:
    enum class LogColor : std::int32_t { White, Red, Green, Blue, Yellow, Magenta, Lime, Gray, Black, Orange };

    /// `text` between "<color=name>" and "</color>"; "white" for a value outside the enumeration.
    static std::string Color(std::string_view text, LogColor color);
    /// Kept for callers of the debug build; it writes nothing.
    static void Print(std::string_view message, LogColor color) { (void)message, (void)color; }
};

} // namespace Velmoran
