/*
 * Turns times, counts and localization keys into display text. The number formatters share one
 * choice of separator, taken from the active language at each call, and the placeholder code takes
 * its texts from a callback, which for translation asks the localization service. The debug
 * functions share one optional text that lasts between calls: starting replaces it, adding extends
 * it and printing leaves it in place.
 */
#include "foundation/util/text_utils.h"

#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/math/scalar.h"
#include "framework/core/core.h"
#include "framework/localization/localization_config_node.h"
#include "framework/util/text_utility.h"

#include <cmath>

namespace Velmoran {

std::string TextUtils::TimeFormater(float spanSeconds) {
    if (spanSeconds == 0)
        return std::string(BASE_TIME);
    const engine::TimeSpan span = engine::TimeSpan::FromSeconds(spanSeconds);
    // The sign is kept apart because the split below works on the magnitude: -61.5 s becomes 6150
    // hundredths, then 1 minute and 150 hundredths, and reads "-01:01.50".
    const bool negative = span.ticks < 0;
    const std::int64_t milliseconds = std::abs(span.ticks / engine::TimeSpan::ticksPerMillisecond);
    // Rounded to hundredths before the split, so that 59.999 s becomes a whole minute rather than "60.00" seconds.
    const std::int64_t hundredths = (milliseconds + 5) / 10;
    // 3725.5 s is 372550 hundredths: 62 minutes, of which 2 remain after the hour is dropped, and
    // 550 hundredths, giving "02:05.50".
    const std::int64_t minutes = hundredths / 6000 % 60;
    const std::int64_t secondHundredths = hundredths % 6000;
    return fmt::format("{}{}:{}.{}", negative ? "-" : "", engine::FormatPadded(minutes),
                       engine::FormatPadded(secondHundredths / 100), engine::FormatPadded(secondHundredths % 100));
}

std::string TextUtils::TimeFormater(engine::TimeSpan span) {
    // The span's own text without its fraction of a second. The days stay in front: a countdown of a day or more cut
    // to its first eight characters read "1.02:03:", the seconds lost and a colon left hanging.
    return engine::TimeSpan{span.ticks - span.ticks % engine::TimeSpan::ticksPerSecond}.ToString();
}

std::int64_t TextUtils::CountdownSeconds(engine::TimeSpan remaining) {
    if (remaining.ticks <= 0)
        return 0;
    // Adding one tick less than a second before the division rounds up: 1.2 s gives 2, while
    // exactly 1 s stays 1.
    return (remaining.ticks + engine::TimeSpan::ticksPerSecond - 1) / engine::TimeSpan::ticksPerSecond;
}

std::string TextUtils::TimeFormater(float spanSeconds, std::string& builder) {
    if (spanSeconds == 0)
        return std::string(BASE_TIME);
    // For 75.5 the whole part is 75 and the rest 50 hundredths, which gives "1:15.50".
    const int whole = engine::ToInt(spanSeconds);
    const int hundredths = engine::ToInt((spanSeconds - static_cast<float>(whole)) * 100);
    builder.clear();
    builder += std::to_string(whole / 60);
    builder += COLON_STRING;
    builder += engine::FormatPadded(whole % 60);
    builder += DOT_STRING;
    builder += engine::FormatPadded(hundredths);
    return builder;
}

std::string_view TextUtils::GroupSeparator() {
    // Spanish and German put a dot between groups; any other culture groups as English does.
    const auto& locale = Core::Locale();
    const Localization::ILanguage* language = locale ? locale->ActiveLanguage() : nullptr;
    // Only the start of the culture name is compared, so regional forms such as "es-MX" count too.
    if (language && (language->CultureInfoName().starts_with("es") || language->CultureInfoName().starts_with("de")))
        return ".";
    return ",";
}

std::string TextUtils::NumberFormat(double value) {
    const std::string_view separator = GroupSeparator();
    // The decimal mark is the opposite of the group separator, so the two can never be the same
    // character.
    return engine::FormatGrouped(value, separator, 0, separator == "." ? "," : ".");
}

std::string TextUtils::IntFormater(float value) {
    // Rounding here first settles the halves: 2.5 becomes 2, where `NumberFormat` alone would give
    // 3.
    return NumberFormat(engine::Round(static_cast<double>(value)));
}

std::string TextUtils::ReplacePlaceholders(std::string item,
                                           engine::FunctionRef<std::optional<std::string>(std::string_view)> textOf) {
    // Keys are read from this untouched copy, so braces brought in by an inserted text are not
    // looked up as new keys.
    const std::string original = item;
    std::size_t open = original.find('{');
    while (open != std::string::npos) {
        const std::size_t next = original.find('{', open + 1);
        // A piece ends at the next opening brace, so "{a{b}" is looked at as "a" and then "b}".
        // Without a closing brace the whole piece serves as the key.
        const std::string_view piece = std::string_view(original).substr(
            open + 1, next == std::string::npos ? std::string::npos : next - open - 1);
        const std::size_t close = piece.find('}');
        const std::string_view key = piece.substr(0, close);
        if (const std::optional<std::string> text = textOf(key); text && !text->empty()) {
            const std::string placeholder = "{" + std::string(key) + "}";
            // All occurrences are replaced in one go. The search resumes behind the inserted text,
            // so a text that contains its own placeholder cannot make this loop endless.
            for (std::size_t at = item.find(placeholder); at != std::string::npos;
                 at = item.find(placeholder, at + text->size()))
                item.replace(at, placeholder.size(), *text);
        }
        open = next;
    }
    return item;
}

std::string TextUtils::Translate(std::string item) {
    return ReplacePlaceholders(std::move(item), [](std::string_view key) -> std::optional<std::string> {
        std::string text;
        if (const auto& locale = Core::Locale(); locale && locale->TryGetString(key, text))
            return text;
        return std::nullopt;
    });
}

std::string TextUtils::GetLocale(std::string_view localeKey) {
    // The localization service gives the key itself for a missing text; without the service that is all there is.
    if (const auto& locale = Core::Locale())
        return locale->GetString(localeKey);
    return std::string(localeKey);
}

void TextUtils::StartMultilineDebug(std::string_view item) {
    multilineDebug.emplace();
    AddToMultilineDebug(item);
}

void TextUtils::AddToMultilineDebug(std::string_view item) {
    if (!multilineDebug)
        multilineDebug.emplace();
    if (item.empty())
        return;
    *multilineDebug += item;
    *multilineDebug += '\n';
}

void TextUtils::PrintMultilineDebug() {
    // The text is not cleared, so a second print logs it again until a new start.
    engine::LogError("{}", multilineDebug.value_or(std::string()));
}

std::string TextUtils::QORVXTimeToString(std::int64_t time) {
    if (time < 1)
        return "00:00:00";
    // 90061 s is one day, one hour, one minute and one second, and reads "01:01:01".
    return fmt::format("{}:{}:{}", engine::FormatPadded(time % 86400 / 3600), engine::FormatPadded(time % 3600 / 60),
                       engine::FormatPadded(time % 60));
}

engine::TimeSpan TextUtils::QORVXTimeToTimeSpan(std::int64_t time) {
    if (time < 1)
        return {};
    // A count too large for the tick range wraps around instead of being undefined signed
    // overflow.
    return {engine::WrappingMultiply(time, engine::TimeSpan::ticksPerSecond)};
}

bool TextUtils::EqualsCaseInsensitive(std::string_view first, std::string_view second) {
    return TextUtility::ToUpper(first) == TextUtility::ToUpper(second);
}

bool TextUtils::ContainsCaseInsensitive(std::string_view main, std::string_view sub) {
    return TextUtility::ToUpper(main).find(TextUtility::ToUpper(sub)) != std::string::npos;
}

std::string Pop::Color(std::string_view text, LogColor color) {
    static constexpr std::string_view names[]{"white",   "red",  "green", "blue",  "yellow",
                                              "magenta", "lime", "gray",  "black", "orange"};
    // A negative value turns into a huge unsigned index and so fails the range check below. The
    // names must stay in the order of the enumeration.
    const auto index = static_cast<std::size_t>(color);
    const std::string_view name = index < std::size(names) ? names[index] : names[0];
    return fmt::format("<color={}>{}</color>", name, text);
}

} // namespace Velmoran
