/*
 * Converts between counts of 100 ns ticks and calendar dates, clock readings, Unix time and text.
 * Two helpers carry the calendar, turning a date into a day number and back; most of the rest is
 * division of ticks counted up from the year 1. Arithmetic throws when it leaves the years 1 to
 * 9999, while the Unix and time zone conversions clamp to the nearest end. `Parse` turns such a
 * throw into an empty result.
 */
#include "engine/math/date_time.h"

#include "engine/core/time.h"
#include "engine/math/scalar.h"

#include <fmt/format.h>

#include <ctime>
#include <stdexcept>

namespace engine {
namespace {

// Days from 1 January of the year 1 to 1 January 1970; it links day numbers counted from 1970 with
// ticks counted from the year 1.
constexpr std::int64_t daysBeforeUnixEpoch = 719'162;

/// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are taken to begin in March, so that a leap day falls at the very end and shifts no
    // other month. January and February then belong to the year before.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // With March as month 0, `(153 * m + 2) / 5` gives the days before month m: 155 / 5 = 31 for
    // April, 308 / 5 = 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // Each era of 400 years has 146,097 days, and 719,468 days lie between 1 March of the year 0
    // and 1970. For 1970-01-01 the shifted year is 1969, in era 4: 584,388 + 135,080 - 719,468 =
    // 0.
    return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

// Undoes `DaysFromCivil` with the same years from March, so the two must change together.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146'097);
    // Leap days are taken out before dividing by 365: one for each 1,460 days, given back at
    // centuries. The last term keeps the final day of the era in year 399 rather than opening a
    // year 400.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2));
}

std::int64_t CheckedTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > DateTime::maxTicks)
        throw std::out_of_range(fmt::format("{} ticks lie outside the calendar's years 1 to 9999", ticks));
    return ticks;
}

/// Seconds east of universal time of the device's zone at that moment.
std::int64_t LocalOffsetSeconds(std::int64_t unixSeconds) {
    const std::time_t moment = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    // A moment that the platform cannot convert is treated as having no offset.
    if (!localtime_r(&moment, &local))
        return 0;
    return local.tm_gmtoff;
}

/// Reads exactly `count` digits at `position`.
std::optional<int> ReadDigits(std::string_view text, std::size_t& position, std::size_t count) {
    if (position + count > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    position += count;
    return value;
}

// Leaves the position alone on a mismatch, so `Parse` can also use it to test for an optional
// part.
bool Expect(std::string_view text, std::size_t& position, char c) {
    if (position >= text.size() || text[position] != c)
        return false;
    ++position;
    return true;
}

} // namespace

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    return {ToInt<std::int64_t>(std::round(milliseconds) * ticksPerMillisecond)};
}

std::string TimeSpan::ToString() const {
    // Negating as unsigned also works for the lowest `int64_t`, which has no positive counterpart.
    const std::uint64_t magnitude = ticks < 0 ? 0 - static_cast<std::uint64_t>(ticks) : ticks;
    const std::uint64_t days = magnitude / ticksPerDay;
    const std::uint64_t fraction = magnitude % ticksPerSecond;
    std::string text = ticks < 0 ? "-" : "";
    // Minus 36 hours gives "-1.12:00:00", and minus 12 hours just "-12:00:00".
    if (days > 0)
        text += fmt::format("{}.", days);
    text += fmt::format("{:02}:{:02}:{:02}", magnitude / ticksPerHour % 24, magnitude / ticksPerMinute % 60,
                        magnitude / ticksPerSecond % 60);
    if (fraction > 0)
        text += fmt::format(".{:07}", fraction);
    return text;
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, Kind kind)
    : kind(kind) {
    // Second 60 is refused as well, so a leap second cannot be expressed.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        throw std::out_of_range(fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03} is no date and time", year,
                                            month, day, hour, minute, second, millisecond));
    const std::int64_t days = DaysFromCivil(year, month, day) + daysBeforeUnixEpoch;
    ticks = days * TimeSpan::ticksPerDay + hour * TimeSpan::ticksPerHour + minute * TimeSpan::ticksPerMinute +
            second * TimeSpan::ticksPerSecond + millisecond * TimeSpan::ticksPerMillisecond;
}

DateTime DateTime::FromTicks(std::int64_t ticks, Kind kind) {
    DateTime time;
    time.ticks = CheckedTicks(ticks);
    time.kind = kind;
    return time;
}

DateTime DateTime::UtcNow() {
    const auto sinceEpoch = Time::WallClock().time_since_epoch();
    // Brings the clock's own unit to ticks before the epoch is added; the clamp below then keeps a
    // clock shifted off the calendar from throwing.
    const auto count =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch).count();
    return FromTicks(Clamp<std::int64_t>(unixEpochTicks + count, 0, maxTicks), Kind::Utc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocal();
}

DateTime DateTime::FromUnixSeconds(double seconds) {
    const double ticks = static_cast<double>(unixEpochTicks) + std::round(seconds * 1000) * 1e4;
    return FromTicks(Clamp(ToInt<std::int64_t>(ticks), 0, maxTicks), Kind::Utc);
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds) {
    // The limits are applied before the multiplication, which could overflow on large input.
    constexpr std::int64_t least = -unixEpochTicks / TimeSpan::ticksPerMillisecond;
    constexpr std::int64_t most = (maxTicks - unixEpochTicks) / TimeSpan::ticksPerMillisecond;
    return FromTicks(unixEpochTicks + Clamp(milliseconds, least, most) * TimeSpan::ticksPerMillisecond, Kind::Utc);
}

std::int64_t DateTime::ToUnixSeconds() const {
    const std::int64_t since = ticks - unixEpochTicks;
    // Plain division rounds toward zero, so times before 1970 take the second form: one tick
    // before gives -0 - 1 = -1, and exactly one second before also gives -1.
    return since >= 0 ? since / TimeSpan::ticksPerSecond : -((-since - 1) / TimeSpan::ticksPerSecond) - 1;
}

std::int64_t DateTime::ToUnixMilliseconds() const {
    const std::int64_t since = ticks - unixEpochTicks;
    return since >= 0 ? since / TimeSpan::ticksPerMillisecond : -((-since - 1) / TimeSpan::ticksPerMillisecond) - 1;
}

DateTime::Civil DateTime::ToCivil() const {
    Civil civil{};
    CivilFromDays(ticks / TimeSpan::ticksPerDay - daysBeforeUnixEpoch, civil.year, civil.month, civil.day);
    return civil;
}

int DateTime::Year() const {
    return ToCivil().year;
}

int DateTime::Month() const {
    return ToCivil().month;
}

int DateTime::Day() const {
    return ToCivil().day;
}

// Day 719,162, which is 1 January 1970, gives 719,163 % 7 = 4, a Thursday.
DateTime::Weekday DateTime::DayOfWeek() const {
    // 1 January of the year 1 was a Monday.
    return static_cast<Weekday>((ticks / TimeSpan::ticksPerDay + 1) % 7);
}

int DateTime::DayOfYear() const {
    const Civil civil = ToCivil();
    return static_cast<int>(DaysFromCivil(civil.year, civil.month, civil.day) - DaysFromCivil(civil.year, 1, 1)) + 1;
}

bool DateTime::IsLeapYear(int year) {
    // So 1900 has no leap day and 2000 has one.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int days[]{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year));
}

DateTime DateTime::Add(TimeSpan span) const {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(ticks, span.ticks, &sum) || sum < 0 || sum > maxTicks)
        throw std::out_of_range(fmt::format("adding {} to {} leaves the calendar", span.ToString(), ToSortable()));
    return FromTicks(sum, kind);
}

DateTime DateTime::AddMonths(int count) const {
    const Civil civil = ToCivil();
    // Months are counted from 0 so that division separates them: 31 January 2024 plus one month is
    // 24,289, which is year 2024 with remainder 1, February, and the day drops to 29.
    const std::int64_t months = static_cast<std::int64_t>(civil.year) * 12 + (civil.month - 1) + count;
    // A negative count becomes year -1, which the check below refuses, so the remainder taken
    // later is never negative.
    const std::int64_t year = months >= 0 ? months / 12 : -1;
    if (year < 1 || year > 9999)
        throw std::out_of_range(fmt::format("adding {} months to {} leaves the calendar", count, ToSortable()));
    const int month = static_cast<int>(months % 12) + 1;
    const int day = std::min(civil.day, DaysInMonth(static_cast<int>(year), month));
    const std::int64_t days = DaysFromCivil(year, month, day) + daysBeforeUnixEpoch;
    return FromTicks(days * TimeSpan::ticksPerDay + ticks % TimeSpan::ticksPerDay, kind);
}

DateTime DateTime::ToUniversal() const {
    if (kind == Kind::Utc)
        return *this;
    // The offset at the local reading taken as universal is right but for the hour around a change of offset;
    // a second look at the corrected moment settles that.
    const std::int64_t guess = ToUnixSeconds();
    // Say a zone goes from +1 to +2 hours at 01:00 universal, and the reading is 01:30 local. The
    // first look, at 01:30 universal, finds +2; the second, at 23:30 the day before, finds +1, and
    // the result is 00:30.
    std::int64_t offset = LocalOffsetSeconds(guess);
    offset = LocalOffsetSeconds(guess - offset);
    return FromTicks(Clamp<std::int64_t>(ticks - offset * TimeSpan::ticksPerSecond, 0, maxTicks), Kind::Utc);
}

DateTime DateTime::ToLocal() const {
    if (kind == Kind::Local)
        return *this;
    const std::int64_t offset = LocalOffsetSeconds(ToUnixSeconds());
    return FromTicks(Clamp<std::int64_t>(ticks + offset * TimeSpan::ticksPerSecond, 0, maxTicks), Kind::Local);
}

std::string DateTime::ToSortable() const {
    const Civil civil = ToCivil();
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", civil.year, civil.month, civil.day, Hour(), Minute(),
                       Second());
}

std::string DateTime::ToRoundTrip() const {
    std::string text = fmt::format("{}.{:07}", ToSortable(), ticks % TimeSpan::ticksPerSecond);
    if (kind == Kind::Utc)
        return text + "Z";
    if (kind == Kind::Local) {
        // Taken from `ToUniversal`, so the text follows the same choice of offset. The sign is
        // split off because a negative number would leave a negative remainder: -210 minutes
        // prints as "-03:30".
        const std::int64_t offset = (ticks - ToUniversal().ticks) / TimeSpan::ticksPerMinute;
        const std::int64_t magnitude = offset < 0 ? -offset : offset;
        text += fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    }
    return text;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    std::size_t at = 0;
    const auto year = ReadDigits(text, at, 4);
    if (!year || !Expect(text, at, '-'))
        return std::nullopt;
    const auto month = ReadDigits(text, at, 2);
    if (!month || !Expect(text, at, '-'))
        return std::nullopt;
    const auto day = ReadDigits(text, at, 2);
    if (!day)
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        ++at;
        const auto hours = ReadDigits(text, at, 2);
        if (!hours || !Expect(text, at, ':'))
            return std::nullopt;
        const auto minutes = ReadDigits(text, at, 2);
        if (!minutes)
            return std::nullopt;
        hour = *hours;
        minute = *minutes;
        if (Expect(text, at, ':')) {
            const auto seconds = ReadDigits(text, at, 2);
            if (!seconds)
                return std::nullopt;
            second = *seconds;
            if (Expect(text, at, '.')) {
                int digits = 0;
                // Stops after seven digits, the fineness of a tick; an eighth stays unread and
                // fails the check for leftover text.
                while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 7) {
                    fraction = fraction * 10 + (text[at++] - '0');
                    ++digits;
                }
                if (digits == 0)
                    return std::nullopt;
                // Fills up to whole ticks: ".5" is read as 5 and becomes 5,000,000.
                for (; digits < 7; ++digits)
                    fraction *= 10;
            }
        }
    }
    // Empty when the text names no zone, which is not the same as 0: without a zone the time is
    // unspecified, with an offset of 0 it is universal.
    std::optional<std::int64_t> offsetMinutes;
    if (Expect(text, at, 'Z')) {
        offsetMinutes = 0;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at++] == '-' ? -1 : 1;
        const auto hours = ReadDigits(text, at, 2);
        if (!hours || !Expect(text, at, ':'))
            return std::nullopt;
        const auto minutes = ReadDigits(text, at, 2);
        if (!minutes || *hours > 14 || *minutes > 59)
            return std::nullopt;
        offsetMinutes = sign * (*hours * 60 + *minutes);
    }
    if (at != text.size())
        return std::nullopt;
    try {
        DateTime time(*year, *month, *day, hour, minute, second, 0, offsetMinutes ? Kind::Utc : Kind::Unspecified);
        // The offset is subtracted to reach universal time: 12:00 with "+02:00" becomes 10:00. The
        // fraction goes in as ticks because the constructor takes nothing finer than milliseconds.
        time = time.AddTicks(fraction - (offsetMinutes ? *offsetMinutes * TimeSpan::ticksPerMinute : 0));
        return time;
    } catch (const std::out_of_range&) {
        // Reached by well-formed text for a date such as 30 February, or when the offset carries
        // the time off the calendar.
        return std::nullopt;
    }
}

} // namespace engine
