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
        const char* Shift;     // as the user writes it; empty: none
        const char* DayStart;  // empty: midnight
        bool Rename, Capture;
        // The file's time on the clock of Berlin, as EXIF writes it; or,
        // where `Utc` is set, that moment instead.
        const char* Taken;
        std::time_t Utc;
        const char* Copy;  // below the target
    } rows[] = {
        {"", "", false, false, "2024:07:14 23:59:59", 0, "2024-07-14/a.jpg"},
        {"", "06:00", false, false, "2024:07:15 06:00:00", 0, "2024-07-15/a.jpg"},
        {"", "06:00", false, false, "2024:07:15 05:59:59", 0, "2024-07-14/a.jpg"},
        {"", "4:00", false, false, "2025:01:01 03:00:00", 0, "2024-12-31/a.jpg"},
        {"+1:00", "", false, false, "2024:07:31 23:30:00", 0, "2024-08-01/a.jpg"},
        {"0:45", "", false, false, "2024:12:31 23:30:00", 0, "2025-01-01/a.jpg"},
        {"-1:00:00:00", "", false, false, "2024:03:01 12:00:00", 0, "2024-02-29/a.jpg"},
        {"-0:00:01", "", false, false, "2024:08:01 00:00:00", 0, "2024-07-31/a.jpg"},
        // Shifted past midnight, and still before the day starts.
        {"+1:00", "01:00", false, false, "2024:07:31 23:30:00", 0, "2024-07-31/a.jpg"},
        // The night the clocks jump from 02:00 to 03:00: 03:30 on the clock
        // is past a day start of 03:00, though only 2.5 hours have passed.
        {"", "03:00", false, false, "", 1711848600, "2024-03-31/a.jpg"},
        // The hour that comes twice: its second 02:30 is still before 02:45.
        {"", "02:45", false, false, "", 1729992600, "2024-10-26/a.jpg"},
        {"+1:00", "", false, true, "2024:12:31 23:30:00", 0, "2025-01-01/a.jpg"},
        // A renamed copy carries the day it is filed under.
        {"+1:00", "01:00", true, false, "2024:07:31 23:30:00", 0, "2024-07-31/P_2024-07-31"},
        {"-1:00:00:00", "", true, true, "2025:01:01 12:00:00", 0, "2024-12-31/P_2024-12-31"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Copy) + " shifted " + row.Shift + ", day from " +
                     row.DayStart);
        const test::TempFolder tmp;
        const std::string photo = tmp / "Card/a.jpg";
        test::WriteFile(photo, row.Capture ? test::Jpeg(test::Tiff(row.Taken)) : "jpeg");
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        std::sscanf(row.Taken, "%d:%d:%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
        if (row.Utc != 0) {
            test::SetMtime(photo, row.Utc);
        } else if (row.Capture) {
            test::SetLocalMtime(photo, 2025, 3, 1, 12, 0);  // weeks later, which must not count
        } else {
            test::SetLocalMtime(photo, year, month, day, hour, minute, second);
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
        const std::string copy = tmp / ("Photos/" + std::string(row.Copy));
        MessageList messages;
        EXPECT_EQ(SortRun(options, messages, {}).Copied, 1);
        EXPECT_EQ(test::ListFolder(tmp / "Photos"),
                  std::vector<std::string>{std::string(row.Copy).substr(0, 10)});
        // A second run, which looks its copies up ahead, finds this one there.
        messages.Clear();
        EXPECT_EQ(SortRun(options, messages, {}).Copied, 0);
        EXPECT_EQ(messages.Lines(), std::vector<std::string>{"File " + copy + " exists"});
    }
}

}  // namespace
}  // namespace quenby
