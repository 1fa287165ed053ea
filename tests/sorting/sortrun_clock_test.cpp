// A camera clock set wrong and a night that belongs to the day before: the
// day folder (and a renamed copy's name) follow the shifted date and the
// day's start, at their edges, in a zone with summer time.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "sorting/clocktext.h"
#include "sorting/sortrun.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempfolder.h"

namespace quenby {
namespace {

TEST(SortRunClockTest, TheShiftedDateAndTheDayStartChooseTheDay) {
    const test::TimeZoneGuard berlin("Europe/Berlin");
    const struct {
        const char* Name;
        const char* Shift;     // as the user writes it; empty: none
        const char* DayStart;  // empty: midnight
        bool Rename, Capture;
        // The file's time, on the clock of Berlin; or, where `Utc` is set,
        // that moment instead.
        int Year, Month, Day, Hour, Minute, Second;
        std::time_t Utc;
        const char* Copy;  // below the target
    } rows[] = {
        {"Defaults", "", "", false, false, 2024, 7, 14, 23, 59, 59, 0, "2024-07-14/a.jpg"},
        {"ExactlyAtTheDayStart", "", "06:00", false, false, 2024, 7, 15, 6, 0, 0, 0,
         "2024-07-15/a.jpg"},
        {"JustBeforeTheDayStart", "", "06:00", false, false, 2024, 7, 15, 5, 59, 59, 0,
         "2024-07-14/a.jpg"},
        {"DayStartBackIntoTheOldYear", "", "4:00", false, false, 2025, 1, 1, 3, 0, 0, 0,
         "2024-12-31/a.jpg"},
        {"ShiftAcrossAMonthEnd", "+1:00", "", false, false, 2024, 7, 31, 23, 30, 0, 0,
         "2024-08-01/a.jpg"},
        {"ShiftAcrossAYearEnd", "0:45", "", false, false, 2024, 12, 31, 23, 30, 0, 0,
         "2025-01-01/a.jpg"},
        {"ADayBackToALeapDay", "-1:00:00:00", "", false, false, 2024, 3, 1, 12, 0, 0, 0,
         "2024-02-29/a.jpg"},
        {"SecondsBackOverMidnight", "-0:00:01", "", false, false, 2024, 8, 1, 0, 0, 0, 0,
         "2024-07-31/a.jpg"},
        // Shifted past midnight, and still before the day starts.
        {"ShiftAndDayStart", "+1:00", "01:00", false, false, 2024, 7, 31, 23, 30, 0, 0,
         "2024-07-31/a.jpg"},
        // The night the clocks jump from 02:00 to 03:00: 03:30 on the clock
        // is past a day start of 03:00, though only 2.5 hours have passed.
        {"SummerTimeBegins", "", "03:00", false, false, 0, 0, 0, 0, 0, 0, 1711848600,
         "2024-03-31/a.jpg"},
        // The hour that comes twice: its second 02:30 is still before 02:45.
        {"SummerTimeEnds", "", "02:45", false, false, 0, 0, 0, 0, 0, 0, 1729992600,
         "2024-10-26/a.jpg"},
        {"CaptureDateShifted", "+1:00", "", false, true, 2024, 12, 31, 23, 30, 0, 0,
         "2025-01-01/a.jpg"},
        {"RenamedAfterTheDayItIsFiledUnder", "+1:00", "01:00", true, false, 2024, 7, 31, 23, 30, 0,
         0, "2024-07-31/P_2024-07-31"},
        {"RenamedAfterTheShiftedDay", "-1:00:00:00", "", true, true, 2025, 1, 1, 12, 0, 0, 0,
         "2024-12-31/P_2024-12-31"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const test::TempFolder tmp;
        const std::string photo = tmp / "Card/a.jpg";
        if (row.Capture) {
            char stamp[20];
            std::snprintf(stamp, sizeof stamp, "%04d:%02d:%02d %02d:%02d:%02d", row.Year, row.Month,
                          row.Day, row.Hour, row.Minute, row.Second);
            test::WriteFile(photo, test::Jpeg(test::Tiff(stamp)));
            // The file time, weeks later, must not count.
            test::SetLocalMtime(photo, 2025, 3, 1, 12, 0);
        } else {
            test::WriteFile(photo, "jpeg");
            if (row.Utc != 0) {
                test::SetMtime(photo, row.Utc);
            } else {
                test::SetLocalMtime(photo, row.Year, row.Month, row.Day, row.Hour, row.Minute,
                                    row.Second);
            }
        }
        test::MakeFolders(tmp / "Photos");
        SortOptions options;
        options.SourceFolders = {tmp / "Card"};
        options.TargetRoot = tmp / "Photos";
        options.SeparatorIndex = 0;
        options.RenameFiles = row.Rename;
        options.Prefix = "P_";
        options.DateFrom = row.Capture ? DateSource::CaptureDate : DateSource::LastWriteTime;
        if (*row.Shift != '\0') {
            options.TimeShift = ParseTimeShift(row.Shift).value();
        }
        if (*row.DayStart != '\0') {
            options.DayStart = ParseDayStart(row.DayStart).value();
        }
        MessageList messages;
        EXPECT_EQ(SortRun(options, messages, {}).Copied, 1);
        EXPECT_EQ(test::ListFolder(tmp / "Photos"),
                  std::vector<std::string>{std::string(row.Copy).substr(0, 10)});
        EXPECT_TRUE(test::Exists(tmp / ("Photos/" + std::string(row.Copy))));
        // Neither option touches the file, and a second run finds its copy.
        EXPECT_EQ(test::ReadFile(tmp / ("Photos/" + std::string(row.Copy))), test::ReadFile(photo));
        messages.Clear();
        EXPECT_EQ(SortRun(options, messages, {}).Copied, 0);
        EXPECT_EQ(messages.Lines(),
                  std::vector<std::string>{"File " + tmp / ("Photos/" + std::string(row.Copy)) +
                                           " exists"});
    }
}

}  // namespace
}  // namespace quenby
