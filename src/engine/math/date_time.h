#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

template <class T>
class TypeBuilder;

/// A length of time in ticks of 100 ns, negative or positive.
struct TimeSpan {
    static constexpr std::int64_t ticksPerMillisecond = 10'000;
    static constexpr std::int64_t ticksPerSecond = 1000 * ticksPerMillisecond;
    static constexpr std::int64_t ticksPerMinute = 60 * ticksPerSecond;
    static constexpr std::int64_t ticksPerHour = 60 * ticksPerMinute;
    static constexpr std::int64_t ticksPerDay = 24 * ticksPerHour;

    std::int64_t ticks = 0;

    /// Rounded to the nearest millisecond, as spans made of seconds usually are; NaN gives zero, and what is out of
    /// range the nearest limit.
    static TimeSpan FromMilliseconds(double milliseconds);
    static TimeSpan FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000); }
    static TimeSpan FromMinutes(double minutes) { return FromMilliseconds(minutes * 60'000); }
    static TimeSpan FromHours(double hours) { return FromMilliseconds(hours * 3'600'000); }
    static TimeSpan FromDays(double days) { return FromMilliseconds(days * 86'400'000); }

    double TotalMilliseconds() const { return static_cast<double>(ticks) / ticksPerMillisecond; }
    double TotalSeconds() const { return static_cast<double>(ticks) / ticksPerSecond; }
    double TotalMinutes() const { return static_cast<double>(ticks) / ticksPerMinute; }
    double TotalHours() const { return static_cast<double>(ticks) / ticksPerHour; }
    double TotalDays() const { return static_cast<double>(ticks) / ticksPerDay; }

    /// The parts, each with the sign of the whole: whole days, then 0 to 23 hours, and so on.
    int Days() const { return static_cast<int>(ticks / ticksPerDay); }
    int Hours() const { return static_cast<int>(ticks / ticksPerHour % 24); }
    int Minutes() const { return static_cast<int>(ticks / ticksPerMinute % 60); }
    int Seconds() const { return static_cast<int>(ticks / ticksPerSecond % 60); }
    int Milliseconds() const { return static_cast<int>(ticks / ticksPerMillisecond % 1000); }

    /// "[-][d.]hh:mm:ss[.fffffff]"
    std::string ToString() const;

    constexpr TimeSpan operator+(TimeSpan other) const { return {ticks + other.ticks}; }
    constexpr TimeSpan operator-(TimeSpan other) const { return {ticks - other.ticks}; }
    /// The shortest span has no opposite; it gives the longest.
    constexpr TimeSpan operator-() const { return {ticks == INT64_MIN ? INT64_MAX : -ticks}; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    static void Describe(TypeBuilder<TimeSpan>& type);
};

/// A calendar date and time of day in ticks of 100 ns since the start of 1 January of the year 1, from then to the
/// end of the year 9999, in the proleptic Gregorian calendar. It says whether it is universal or local time, but
/// compares by ticks alone.
class DateTime {
public:
    enum class Kind { Unspecified, Utc, Local };
    enum class Weekday { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

    static constexpr std::int64_t maxTicks = 3'155'378'975'999'999'999;
    /// The ticks of 1970-01-01 00:00, where Unix time starts.
    static constexpr std::int64_t unixEpochTicks = 621'355'968'000'000'000;

    /// The first instant of the year 1.
    constexpr DateTime() = default;
    /// Throws `std::out_of_range` for a part that does not exist, such as 31 April or hour 24.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             Kind kind = Kind::Unspecified);
    /// Throws `std::out_of_range` outside the years 1 to 9999.
    static DateTime FromTicks(std::int64_t ticks, Kind kind = Kind::Unspecified);

    static DateTime MinValue() { return {}; }
    static DateTime MaxValue() { return FromTicks(maxTicks); }

    /// Of the device's clock, which the game may shift (see `Time::WallClock`).
    static DateTime UtcNow();
    static DateTime Now();

    /// Universal time; beyond the calendar the nearest end of it.
    static DateTime FromUnixSeconds(double seconds);
    static DateTime FromUnixMilliseconds(std::int64_t milliseconds);
    /// Whole seconds, rounded down; the kind is not looked at.
    std::int64_t ToUnixSeconds() const;
    std::int64_t ToUnixMilliseconds() const;

    std::int64_t Ticks() const { return ticks; }
    Kind GetKind() const { return kind; }
    DateTime WithKind(Kind newKind) const { return FromTicks(ticks, newKind); }

    int Year() const;
    int Month() const; ///< 1 to 12
    int Day() const;   ///< 1 to 31
    int Hour() const { return static_cast<int>(ticks / TimeSpan::ticksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks / TimeSpan::ticksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks / TimeSpan::ticksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks / TimeSpan::ticksPerMillisecond % 1000); }
    Weekday DayOfWeek() const;
    int DayOfYear() const; ///< 1 to 366
    /// Midnight of the same day.
    DateTime Date() const { return FromTicks(ticks - ticks % TimeSpan::ticksPerDay, kind); }
    TimeSpan TimeOfDay() const { return {ticks % TimeSpan::ticksPerDay}; }

    static bool IsLeapYear(int year);
    /// 0 for a month that does not exist.
    static int DaysInMonth(int year, int month);

    // These throw `std::out_of_range` when the result leaves the calendar.
    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(std::int64_t count) const { return Add({count}); }
    DateTime AddMilliseconds(double count) const { return Add(TimeSpan::FromMilliseconds(count)); }
    DateTime AddSeconds(double count) const { return Add(TimeSpan::FromSeconds(count)); }
    DateTime AddMinutes(double count) const { return Add(TimeSpan::FromMinutes(count)); }
    DateTime AddHours(double count) const { return Add(TimeSpan::FromHours(count)); }
    DateTime AddDays(double count) const { return Add(TimeSpan::FromDays(count)); }
    /// Keeps the day of the month where it can, else takes the month's last: 31 January and a month give 28 or
    /// 29 February.
    DateTime AddMonths(int count) const;
    DateTime AddYears(int count) const { return AddMonths(count * 12); }

    /// By the device's time zone. Unspecified time counts as local for `ToUniversal` and as universal for `ToLocal`.
    DateTime ToUniversal() const;
    DateTime ToLocal() const;

    /// "2024-03-09T07:05:00", for sorting and files.
    std::string ToSortable() const;
    /// The sortable text with all seven digits of the fraction, and "Z" for universal time or the offset of local
    /// time: "2024-03-09T07:05:00.1234567Z". `Parse` reads it back to the same ticks.
    std::string ToRoundTrip() const;
    /// "yyyy-mm-dd", then optionally "T" or a space, "hh:mm", ":ss", a fraction of up to seven digits, and "Z" or an
    /// offset "+hh:mm". With "Z" or an offset the result is universal time. Nothing for anything else.
    static std::optional<DateTime> Parse(std::string_view text);

    TimeSpan operator-(const DateTime& other) const { return {ticks - other.ticks}; }
    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    bool operator==(const DateTime& other) const { return ticks == other.ticks; }
    auto operator<=>(const DateTime& other) const { return ticks <=> other.ticks; }

    /// Stored as its ticks and kind; ticks outside the calendar are refused.
    static void Describe(TypeBuilder<DateTime>& type);

private:
    struct Civil {
        int year, month, day;
    };
    Civil ToCivil() const;
    void CheckRead() const { FromTicks(ticks); }

    std::int64_t ticks = 0;
    Kind kind = Kind::Unspecified;
};

} // namespace engine
