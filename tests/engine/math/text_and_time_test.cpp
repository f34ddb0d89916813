/*
 * Checks number formatting and parsing, scalar rounding, and dates with their text forms. Parsing
 * returns an empty result for bad text, while building an impossible date throws. Conversions from
 * outside quantities, such as Unix time or a number of days, are clamped to the nearest valid
 * value instead. Some cases change the process-wide locale or time zone and put it back at the
 * end, because later tests in the same process would see the change.
 */
#include "engine/math/date_time.h"
#include "engine/math/number_text.h"
#include "engine/math/scalar.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace engine {
namespace {

TEST(NumberText, Formats) {
    // The default width is two digits, and the minus sign isn't counted in it.
    EXPECT_EQ(FormatPadded(7), "07");
    EXPECT_EQ(FormatPadded(123), "123");
    EXPECT_EQ(FormatPadded(-5), "-05");
    // The smallest 64-bit value has no positive counterpart in its own type, so its digits can't
    // be found by simply negating it.
    EXPECT_EQ(FormatPadded(std::numeric_limits<std::int64_t>::min(), 3), "-9223372036854775808");
    EXPECT_EQ(FormatPadded(4, 0), "4");

    EXPECT_EQ(FormatGrouped(0), "0");
    EXPECT_EQ(FormatGrouped(999), "999");
    EXPECT_EQ(FormatGrouped(1000), "1,000");
    // Halves round away from zero here, so -1234567.5 becomes -1,234,568 and 2.5 becomes 3. Round,
    // checked further down, sends 2.5 to 2.
    EXPECT_EQ(FormatGrouped(-1234567.5), "-1,234,568");
    EXPECT_EQ(FormatGrouped(12345, "."), "12.345");
    EXPECT_EQ(FormatGrouped(2.5), "3");
    // A value that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatGrouped(-0.4), "0");
    // This is beyond the 64-bit integer range, so grouping can't go through an integer conversion.
    EXPECT_EQ(FormatGrouped(1e21), "1,000,000,000,000,000,000,000");
    EXPECT_EQ(FormatGrouped(std::nan("")), "NaN");
    EXPECT_EQ(FormatGrouped(-infinity), "-Infinity");
    // The arguments are the group separator, the number of decimals and the decimal separator.
    EXPECT_EQ(FormatGrouped(1234567.5, ".", 2, ","), "1.234.567,50");
    EXPECT_EQ(FormatGrouped(0.125, ",", 2), "0.13");
    EXPECT_EQ(FormatGrouped(-0.001, ",", 2), "0.00");
    // Rounding to two places carries into the whole part, and the thousands separator must take
    // that into account.
    EXPECT_EQ(FormatGrouped(999.996, ",", 2), "1,000.00");

    // The shortest text that reads back to the same value is used, so the float isn't written with
    // the extra digits of its double value.
    EXPECT_EQ(FormatNumber(0.1f), "0.1");
    EXPECT_EQ(FormatNumber(0.1), "0.1");
}

TEST(NumberText, ParsingIgnoresTheLocale) {
    // A locale with a decimal comma must not change how files are read.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        std::setlocale(LC_ALL, "C");
    // If the German locale isn't installed, the checks run under the C locale.
    EXPECT_EQ(ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(ParseFloat("1,5"), std::nullopt);
    std::setlocale(LC_ALL, "C");
}

TEST(NumberText, ParsesWholeTextsOnly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Surrounding white space and a single sign are accepted; anything left over makes the whole
    // text fail. 2147483648 is one past the largest value, while its negative is exactly the
    // smallest and fits.
    const Case cases[] = {{"42", 42},  {" -7\n", -7},      {"+3", 3},
                          {"", {}},    {"  ", {}},         {"12abc", {}},
                          {"1.0", {}}, {"2147483648", {}}, {"-2147483648", std::numeric_limits<std::int32_t>::min()},
                          {"+-1", {}}, {"0x10", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ParseInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    // A minus sign is refused instead of wrapping round to a huge unsigned number, as the C
    // library functions do.
    EXPECT_EQ(ParseUnsigned64("-1"), std::nullopt);

    EXPECT_EQ(ParseDouble("1e-3"), 1e-3);
    EXPECT_EQ(ParseDouble(".5"), 0.5);
    EXPECT_EQ(ParseDouble("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(*ParseFloat("NaN")));
    // The largest float is about 3.4e38, so this overflows and gives no value rather than
    // infinity.
    EXPECT_EQ(ParseFloat("1e39"), std::nullopt);
    EXPECT_EQ(ParseFloat("infinite"), std::nullopt);
    EXPECT_EQ(ParseFloat("0x1p3"), std::nullopt);
    EXPECT_EQ(ParseFloat("1.5 2"), std::nullopt);
    // The list includes a value near the negative limit and the smallest subnormal, so the round
    // trip is checked at both ends of the float range.
    for (const float value : {0.1f, -3.4e38f, 1e-45f, 123456.789f})
        EXPECT_EQ(ParseFloat(FormatNumber(value)), value);
}

TEST(Scalar, RoundingAndConversions) {
    // Halves go to the even neighbour: 2.5 to 2 and 3.5 to 4.
    EXPECT_EQ(Round(2.5f), 2);
    EXPECT_EQ(Round(3.5f), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
    // Values outside the int range stop at its limits; a plain cast would be undefined behaviour.
    EXPECT_EQ(RoundToInt(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(FloorToInt(-infinity), std::numeric_limits<int>::min());
    EXPECT_EQ(WrappingAdd<std::int32_t>(std::numeric_limits<std::int32_t>::max(), 1),
              std::numeric_limits<std::int32_t>::min());
}

TEST(DateTime, CalendarParts) {
    const DateTime leapDay(2024, 2, 29, 13, 45, 30, 250);
    EXPECT_EQ(leapDay.Year(), 2024);
    EXPECT_EQ(leapDay.Month(), 2);
    EXPECT_EQ(leapDay.Day(), 29);
    EXPECT_EQ(leapDay.Hour(), 13);
    EXPECT_EQ(leapDay.Minute(), 45);
    EXPECT_EQ(leapDay.Second(), 30);
    EXPECT_EQ(leapDay.Millisecond(), 250);
    // January's 31 days plus 29 make day 60.
    EXPECT_EQ(leapDay.DayOfYear(), 60);
    EXPECT_EQ(leapDay.DayOfWeek(), DateTime::Weekday::Thursday);
    EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), DateTime::Weekday::Monday);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::unixEpochTicks);
    // A tick is 100 nanoseconds, 10,000 to the millisecond, so 9999 more ticks reach the last tick
    // of the calendar.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).AddTicks(9999), DateTime::MaxValue());
    EXPECT_EQ(DateTime().Year(), 1);

    // Every day of a few centuries reads back as the date that made it.
    for (DateTime day(1899, 12, 25); day.Year() < 2101; day = day.AddDays(1)) {
        // The span crosses 1900 and 2100, which are not leap years, and 2000, which is.
        const DateTime again(day.Year(), day.Month(), day.Day());
        ASSERT_EQ(again, day) << day.ToSortable();
    }
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_EQ(DateTime::DaysInMonth(2023, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2023, 13), 0);
}

TEST(DateTime, RefusesWhatIsNoDate) {
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 4, 31), std::out_of_range);
    EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2023, 1, 1, 24), std::out_of_range);
    EXPECT_THROW(DateTime::FromTicks(-1), std::out_of_range);
    EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime().AddSeconds(-1), std::out_of_range);
    EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);
    EXPECT_THROW(DateTime().AddTicks(std::numeric_limits<std::int64_t>::min()), std::out_of_range);
}

TEST(DateTime, Arithmetic) {
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
    // Thirteen months back is February 2023, where day 31 is cut to 28; the hour is kept.
    EXPECT_EQ(DateTime(2024, 3, 31, 8).AddMonths(-13), DateTime(2023, 2, 28, 8));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    EXPECT_EQ(DateTime(2024, 1, 1).AddHours(-0.5), DateTime(2023, 12, 31, 23, 30));
    EXPECT_EQ((DateTime(2024, 1, 2) - DateTime(2024, 1, 1)).TotalHours(), 24);
    EXPECT_EQ(DateTime(2024, 1, 2, 5).Date(), DateTime(2024, 1, 2));

    // 90061.5 seconds is 86400 + 3600 + 60 + 1.5: one day, one hour, one minute and 1.5 seconds.
    EXPECT_EQ(TimeSpan::FromSeconds(90061.5).ToString(), "1.01:01:01.5000000");
    EXPECT_EQ(TimeSpan::FromSeconds(-61).ToString(), "-00:01:01");
    // The parts of a negative span are negative too: -3661 seconds is -1 hour, -1 minute and -1
    // second.
    EXPECT_EQ(TimeSpan::FromSeconds(-3661).Hours(), -1);
    EXPECT_EQ(TimeSpan::FromMilliseconds(std::nan("")).ticks, 0);
    EXPECT_EQ(TimeSpan::FromDays(1e300).ticks, std::numeric_limits<std::int64_t>::max());
}

TEST(DateTime, UnixTime) {
    EXPECT_EQ(DateTime::FromUnixSeconds(86400 * 365), DateTime(1971, 1, 1));
    // Whole seconds are rounded down, not towards zero, so times before 1970 fall in the second
    // that contains them.
    EXPECT_EQ(DateTime::FromUnixSeconds(-1.5).ToUnixSeconds(), -2);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(-1).ToUnixMilliseconds(), -1);
    EXPECT_EQ(DateTime::FromUnixSeconds(1e300), DateTime::MaxValue());
    EXPECT_EQ(DateTime::FromUnixMilliseconds(std::numeric_limits<std::int64_t>::min()), DateTime::MinValue());
    EXPECT_EQ(DateTime::FromUnixSeconds(0).GetKind(), DateTime::Kind::Utc);
    const std::int64_t now = DateTime::UtcNow().ToUnixSeconds();
    EXPECT_NEAR(static_cast<double>(now), static_cast<double>(std::time(nullptr)), 5);
}

TEST(DateTime, LocalTime) {
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
    // The zone is five hours behind UTC in winter and four in summer, so noon becomes 07:00 here
    // and 08:00 in July.
    const DateTime winter(2024, 1, 15, 12, 0, 0, 0, DateTime::Kind::Utc);
    // Equality compares the clock time and not the kind, which is why the kind is checked
    // separately.
    EXPECT_EQ(winter.ToLocal(), DateTime(2024, 1, 15, 7));
    EXPECT_EQ(winter.ToLocal().GetKind(), DateTime::Kind::Local);
    EXPECT_EQ(winter.ToLocal().ToUniversal(), winter);
    const DateTime summer(2024, 7, 1, 12, 0, 0, 0, DateTime::Kind::Utc);
    EXPECT_EQ(summer.ToLocal(), DateTime(2024, 7, 1, 8));
    EXPECT_EQ(summer.ToLocal().ToRoundTrip(), "2024-07-01T08:00:00.0000000-04:00");
    // The offset in the text is applied on reading: 08:00 at -04:00 is 12:00 UTC.
    EXPECT_EQ(DateTime::Parse(summer.ToLocal().ToRoundTrip()), summer);
    ::unsetenv("TZ");
    ::tzset();
}

TEST(DateTime, Text) {
    const DateTime time = DateTime(2024, 3, 9, 7, 5, 0, 0, DateTime::Kind::Utc).AddTicks(1234567);
    EXPECT_EQ(time.ToSortable(), "2024-03-09T07:05:00");
    EXPECT_EQ(time.ToRoundTrip(), "2024-03-09T07:05:00.1234567Z");
    EXPECT_EQ(DateTime::Parse(time.ToRoundTrip()), time);
    EXPECT_EQ(DateTime::Parse(time.ToRoundTrip())->GetKind(), DateTime::Kind::Utc);

    struct Case {
        const char* text;
        std::optional<DateTime> time;
    };
    // An offset is subtracted to reach UTC, so 07:05 at +02:00 is 05:05. The first-day case would
    // land half an hour before the calendar begins and is refused. Month and day need two digits,
    // and a decimal point needs digits after it.
    const Case cases[] = {
        {"2024-03-09", DateTime(2024, 3, 9)},
        {"2024-03-09 07:05", DateTime(2024, 3, 9, 7, 5)},
        {"2024-03-09T07:05:01.5", DateTime(2024, 3, 9, 7, 5, 1, 500)},
        {"2024-03-09T07:05:00+02:00", DateTime(2024, 3, 9, 5, 5)},
        {"0001-01-01T00:30:00+01:00", {}},
        {"2024-02-30", {}},
        {"2024-3-9", {}},
        {"2024-03-09T25:00", {}},
        {"2024-03-09T07:05:00.", {}},
        {"2024-03-09T07:05:00Zjunk", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTime::Parse(c.text), c.time) << c.text;
}

} // namespace
} // namespace engine
