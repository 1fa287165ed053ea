/*
 * Converts between calendar fields and the day-count DateTimeValue, applying the Gregorian leap
 * rule to every year from 1 on. TryEncodeDate counts days from 1 January of year 1 and subtracts
 * kDaysToEpoch. DecodeDate adds it back and then peels off 400-, 100-, 4- and 1-year cycles.
 * AddMilliseconds and DecodeDate round to whole milliseconds, and negative values keep their time
 * as a subtracted fraction.
 */
#include "base/datetime.h"

#include <cmath>
#include <cstdint>

namespace quenby {
namespace {

// Days from 1 January of the year 1 to 30 December 1899.
constexpr std::int64_t kDaysToEpoch = 693594;

constexpr int kDaysInMonth[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                     {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

}  // namespace

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool TryEncodeDate(int year, int month, int day, DateTimeValue& value) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    const auto& days = kDaysInMonth[IsLeapYear(year) ? 1 : 0];
    if (day > days[month - 1]) {
        return false;
    }
    std::int64_t count = day;
    for (int m = 1; m < month; ++m) {
        count += days[m - 1];
    }
    const std::int64_t y = year - 1;
    // Worked: 1 January 1900 counts 1 + 1899*365 + 474 - 18 + 4 = 693596 days, which gives the
    // value 2; 30 December 1899 gives 0.
    count += y * 365 + y / 4 - y / 100 + y / 400;
    value = static_cast<double>(count - kDaysToEpoch);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, double& fraction) {
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
        millisecond < 0 || millisecond >= 1000) {
        return false;
    }
    const std::int64_t ms =
        ((static_cast<std::int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
    fraction = static_cast<double>(ms) / kMillisecondsPerDay;
    return true;
}

DateTimeValue CombineDateAndTime(DateTimeValue date, double fraction) {
    // Zero counts as non-negative: -1 with 0.25 gives -1.25, while 0 with 0.25 gives 0.25.
    return date >= 0 ? date + fraction : date - fraction;
}

DateTimeValue AddMilliseconds(DateTimeValue value, std::int64_t milliseconds) {
    constexpr auto kDay = static_cast<std::int64_t>(kMillisecondsPerDay);
    // Below zero the day is the integral part and the time its fraction's
    // size, so the count is made continuous first and split again after.
    const auto encoded = static_cast<std::int64_t>(std::llround(value * kMillisecondsPerDay));
    const std::int64_t day = encoded / kDay;
    // Worked: -1.25 encodes to -108,000,000, so the day is -1 by truncation and the time is
    // 21,600,000, six hours.
    const std::int64_t time = encoded < 0 ? -(encoded % kDay) : encoded % kDay;
    const std::int64_t moment = day * kDay + time + milliseconds;
    std::int64_t newDay = moment / kDay;
    std::int64_t newTime = moment % kDay;
    // Division truncates toward zero, so a negative moment needs its day lowered and its time
    // wrapped. Worked: -1.25 plus 0 ms gives moment -64,800,000, first day 0 and time -64,800,000,
    // then day -1 and time 21,600,000, which is -1.25 again.
    if (newTime < 0) {
        --newDay;
        newTime += kDay;
    }
    const double fraction = static_cast<double>(newTime) / kMillisecondsPerDay;
    return CombineDateAndTime(static_cast<double>(newDay), fraction);
}

CalendarDate DecodeDate(DateTimeValue value) {
    CalendarDate result;
    // NaN, infinities and magnitudes over 4.0e6 return the all-zero date, as do values before year
    // 1 just below.
    if (!std::isfinite(value) || std::fabs(value) > 4.0e6) {
        return result;
    }
    const auto ms = static_cast<std::int64_t>(std::llround(value * kMillisecondsPerDay));
    // Truncation toward zero keeps a negative value on the day its integral
    // part names.
    std::int64_t days = ms / static_cast<std::int64_t>(kMillisecondsPerDay) + kDaysToEpoch;
    if (days <= 0) {
        return result;
    }
    // Worked: value 2 gives days 693596, and 693596 % 7 = 1, so DayOfWeek is 2, a Monday.
    result.DayOfWeek = static_cast<int>(days % 7) + 1;
    --days;
    std::int64_t year = 1;
    // 146097, 36524, 1461 and 365 are the days in 400, 100, 4 and 1 Gregorian years; from here
    // days is zero-based.
    const std::int64_t cycles400 = days / 146097;
    days %= 146097;
    year += cycles400 * 400;
    std::int64_t cycles100 = days / 36524;
    // Only the last day of a 400-year cycle reaches 4; clamping keeps it as index 36524 of the
    // last century.
    if (cycles100 == 4) {
        cycles100 = 3;
    }
    days -= cycles100 * 36524;
    year += cycles100 * 100;
    const std::int64_t cycles4 = days / 1461;
    days %= 1461;
    year += cycles4 * 4;
    std::int64_t years1 = days / 365;
    // Likewise, only 31 December of a leap year reaches 4, and the clamp keeps it as index 365 of
    // that year.
    if (years1 == 4) {
        years1 = 3;
    }
    days -= years1 * 365;
    year += years1;
    const auto& monthDays = kDaysInMonth[IsLeapYear(static_cast<int>(year)) ? 1 : 0];
    int month = 1;
    while (days >= monthDays[month - 1]) {
        days -= monthDays[month - 1];
        ++month;
    }
    result.Year = static_cast<int>(year);
    result.Month = month;
    result.Day = static_cast<int>(days) + 1;
    return result;
}

}  // namespace quenby
