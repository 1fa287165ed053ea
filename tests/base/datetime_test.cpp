/*
 * Checks the encoding behind DateTimeValue. A DateTimeValue is a double whose integral part counts
 * days from 30 December 1899, which is day 0, and whose fraction is the time of day. The tests
 * encode known days and refuse impossible ones. They decode every day they encode, and they
 * combine and add time on both sides of day 0, where a negative value carries its time further
 * below zero.
 */
#include "base/datetime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quenby {
namespace {

// Day 0 and 3 May 2014 anchor the scale. 1 January of year 1 and 31 December 9999 are the two ends
// of the accepted range.
TEST(DateTimeTest, EncodesKnownDays) {
    DateTimeValue value = -1;
    ASSERT_TRUE(TryEncodeDate(1899, 12, 30, value));
    EXPECT_EQ(value, 0.0);
    ASSERT_TRUE(TryEncodeDate(2014, 5, 3, value));
    EXPECT_EQ(value, 41762.0);
    ASSERT_TRUE(TryEncodeDate(1, 1, 1, value));
    EXPECT_EQ(value, -693593.0);
    ASSERT_TRUE(TryEncodeDate(9999, 12, 31, value));
    EXPECT_EQ(value, 2958465.0);
}

TEST(DateTimeTest, RefusesDatesThatDoNotExist) {
    DateTimeValue value = 7;
    for (const auto& [y, m, d] : {std::tuple{2013, 2, 29},
                                  {1900, 2, 29},
                                  {2014, 13, 1},
                                  {2014, 0, 1},
                                  {2014, 4, 31},
                                  {0, 1, 1},
                                  {10000, 1, 1},
                                  {2014, 1, 0}}) {
        EXPECT_FALSE(TryEncodeDate(y, m, d, value)) << y << "-" << m << "-" << d;
    }
    // A refused date leaves the output at the 7 it held before. 1900 is no leap year, being
    // divisible by 100 but not by 400, while 2000 is one.
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, value));
}

TEST(DateTimeTest, DecodesEveryDayItEncodes) {
    for (int year : {1, 4, 100, 400, 999, 1600, 1899, 1900, 2000, 2014, 2024, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day : {1, 28, 29, 30, 31}) {
                DateTimeValue value = 0;
                // Day 29, 30 or 31 in a month without it fails to encode and is skipped, so only
                // real days reach the decoder.
                if (!TryEncodeDate(year, month, day, value)) {
                    continue;
                }
                // The 0.75 time of day must not move the decoded day.
                const CalendarDate date = DecodeDate(CombineDateAndTime(value, 0.75));
                EXPECT_EQ(date.Year, year);
                EXPECT_EQ(date.Month, month);
                EXPECT_EQ(date.Day, day);
            }
        }
    }
}

TEST(DateTimeTest, TimeOfDayAndDaysBeforeTheEpoch) {
    double fraction = 0;
    ASSERT_TRUE(TryEncodeTime(12, 0, 0, 0, fraction));
    EXPECT_EQ(fraction, 0.5);
    // Hour 24, minute 60 and millisecond 1000 are each one past their range.
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, fraction));
    EXPECT_FALSE(TryEncodeTime(1, 60, 0, 0, fraction));
    EXPECT_FALSE(TryEncodeTime(1, 0, 0, 1000, fraction));

    // 29 December 1899 at noon: the integral part still names the day.
    const DateTimeValue value = CombineDateAndTime(-1.0, 0.5);
    EXPECT_EQ(value, -1.5);
    const CalendarDate date = DecodeDate(value);
    EXPECT_EQ(date.Year, 1899);
    EXPECT_EQ(date.Month, 12);
    EXPECT_EQ(date.Day, 29);
    EXPECT_EQ(DecodeDate(0.0).DayOfWeek, 7);      // a Saturday
    EXPECT_EQ(DecodeDate(41762.0).DayOfWeek, 7);  // 3 May 2014, a Saturday
}

// Time added walks the clock forward on both sides of the epoch, where the
// fraction of a value below zero counts the other way.
TEST(DateTimeTest, AddingTimeCrossesDaysOnBothSidesOfTheEpoch) {
    constexpr std::int64_t kHour = 3'600'000;
    const struct {
        DateTimeValue From;
        std::int64_t Added;
        DateTimeValue To;
    } rows[] = {
        {41762.75, 6 * kHour, 41763.0},  // 3 May 2014 18:00 + 6 h: midnight
        {0.25, -12 * kHour, -1.75},      // 30 Dec 1899 06:00 - 12 h: 29 Dec 18:00
        {-1.75, 12 * kHour, 0.25},
        {-2.25, 24 * kHour, -1.25},  // 28 Dec 06:00 + a day: 29 Dec 06:00
    };
    // In the second row, 06:00 on day 0 less 12 hours is 18:00 on day -1. That is written -1.75,
    // the day -1 with 0.75 further below it.
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(AddMilliseconds(row.From, row.Added), row.To)
            << row.From << " + " << row.Added << " ms";
    }
}

}  // namespace
}  // namespace quenby
