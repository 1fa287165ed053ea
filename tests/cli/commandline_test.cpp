/*
 * Tests ParseCommandLine, which turns quenby-sort's arguments into a ParseOutcome. The outcome
 * holds either a Run carrying SortOptions and the quiet flag, or an exit code with a message in
 * Error, or text in Output for help and version. A fixture makes real folders and a file, because
 * parsing checks that sources, target and backup exist as folders. The tests cover defaults,
 * options reaching SortOptions, one-line usage errors, the clock forms, and help and version.
 */
#include "cli/commandline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/tempfolder.h"

namespace quenby::cli {
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    // Before each test, out serves as the target and card as a source. card2 serves as a second
    // source or a backup, card/DCIM as a folder inside a source, and file.jpg as a path that
    // exists but is no folder.
    CommandLineTest() {
        test::MakeFolders(m_out);
        test::MakeFolders(m_card);
        test::MakeFolders(m_card2);
        test::MakeFolders(m_card + "/DCIM");
        test::WriteFile(m_file, "x");
    }

    // m_tmp is declared first so it is built before the paths made from it, since members are
    // initialised in declaration order.
    test::TempFolder m_tmp;
    const std::string m_out = m_tmp / "out";
    const std::string m_card = m_tmp / "card";
    const std::string m_card2 = m_tmp / "card2";
    const std::string m_file = m_tmp / "file.jpg";
};

TEST_F(CommandLineTest, DefaultsMatchTheMainWindow) {
    // Only a target and sources are given, so every field checked below is a default, and with
    // nothing to warn of, Error is empty.
    const ParseOutcome outcome = ParseCommandLine({"-t", m_out, m_card, m_card2});
    ASSERT_TRUE(outcome.Run.has_value()) << outcome.Error;
    const SortOptions& options = outcome.Run->Options;
    EXPECT_EQ(options.SourceFolders, (std::vector<std::string>{m_card, m_card2}));
    EXPECT_EQ(options.TargetRoot, m_out);
    EXPECT_EQ(options.MaskText, "*.jpg;*.avi");
    EXPECT_EQ(options.LayoutIndex, 0);
    EXPECT_EQ(options.SeparatorIndex, 0);
    EXPECT_EQ(options.SeparatorChar, U'-');
    EXPECT_FALSE(options.RenameFiles);
    EXPECT_FALSE(options.DeleteSources);
    EXPECT_EQ(options.DateFrom, DateSource::LastWriteTime);
    EXPECT_FALSE(outcome.Run->Quiet);
    EXPECT_EQ(outcome.Error, "");
}

TEST_F(CommandLineTest, EveryOptionReachesTheRun) {
    const ParseOutcome outcome = ParseCommandLine({"--target", m_out,
                                                   "--mask",   "*.png; *.mov;*.jpg ",
                                                   "--layout", "3",
                                                   "-s",       "#",
                                                   "--prefix", " IMG_",
                                                   "--suffix", "_x ",
                                                   "--rename", "--delete",
                                                   "-q",       "--date-from",
                                                   "capture",  "--keep-together",
                                                   "--backup", m_card2,
                                                   m_card});
    ASSERT_TRUE(outcome.Run.has_value()) << outcome.Error;
    const SortOptions& options = outcome.Run->Options;
    // The mask stays as written, blanks included. Split at ';' it yields " *.mov" and "*.jpg ",
    // the two patterns the warning names, while "*.png" has no blank at its ends.
    EXPECT_EQ(options.MaskText, "*.png; *.mov;*.jpg ");
    EXPECT_EQ(options.LayoutIndex, 3);
    // The six separators are indexed from 0, so '#' at index 5 is the last of them. SeparatorChar
    // holds the character itself.
    EXPECT_EQ(options.SeparatorIndex, 5);
    EXPECT_EQ(options.SeparatorChar, U'#');
    EXPECT_EQ(options.Prefix, " IMG_");
    EXPECT_EQ(options.Suffix, "_x ");
    EXPECT_TRUE(options.RenameFiles);
    EXPECT_TRUE(options.DeleteSources);
    EXPECT_EQ(options.DateFrom, DateSource::CaptureDate);
    EXPECT_TRUE(options.KeepTogether);
    EXPECT_EQ(options.BackupRoot, m_card2);
    EXPECT_TRUE(outcome.Run->Quiet);
    // The blanks are kept, but one line warns of them.
    EXPECT_EQ(outcome.Error,
              "quenby-sort: warning: the mask \"*.png; *.mov;*.jpg \" has patterns that start or "
              "end with a blank (\" *.mov\", \"*.jpg \"); they are used as written and probably "
              "miss files\n");
}

TEST_F(CommandLineTest, UsageErrorsGiveOneLineAndExitCodeTwo) {
    const std::string missing = m_tmp / "missing";
    // Each list must fail on its own. An empty value such as "-t" "" is refused rather than taking
    // m_out as the target. --backup may not be the target however spelled, a folder inside the
    // target, or a folder inside a source.
    const std::vector<std::vector<std::string>> bad = {
        {m_card},                          // no target
        {"-t", m_out},                     // no source
        {"-t", m_out, "-l", "4", m_card},  // layout out of range
        {"-t", m_out, "-l", "-1", m_card},
        {"-t", m_out, "-l", "x", m_card},
        {"-t", m_out, "-s", "/", m_card},  // not one of the six
        {"-t", m_out, "-s", "--", m_card},
        {"-t", m_out, "--bogus", m_card},
        {"-t", m_out, "--date-from", "exif", m_card},
        {"-t", m_out, "--date-from=", m_card},
        // An empty value, however it is spelled, never takes the next argument.
        {"-t", "", m_out, m_card},
        {"--target", "", m_out, m_card},
        {"--target=", m_out, m_card},
        {"-t", m_out, "--mask=", "*.jpg", m_card},
        {"-t", m_out, "-m", "", m_card},
        {"-t", m_out, "--prefix", "", m_card},
        {"-t", m_out, "--suffix=", m_card},
        {"-t", m_out, "--layout=", "1", m_card},
        {"-t", m_out, "--separator=", m_card},
        // Sources and target must be folders that are there.
        {"-t", m_out, missing},
        {"-t", m_out, m_card, m_file},
        {"-t", missing, m_card},
        {"-t", m_file, m_card},
        // A renamed copy stays in its day folder.
        {"-t", m_out, "--rename", "--prefix", "../../x_", m_card},
        {"-t", m_out, "--rename", "--suffix", "/x", m_card},
        // The second copy needs a folder of its own that is there.
        {"-t", m_out, "--backup", missing, m_card},
        {"-t", m_out, "--backup", m_out, m_card},
        {"-t", m_out, "--backup", m_out + "/./", m_card},
        {"-t", m_tmp.Path(), "--backup", m_out, m_card},
        {"-t", m_out, "--backup", m_card + "/DCIM", m_card},
        {"-t", m_out, "--backup=", m_card},
    };
    for (const auto& arguments : bad) {
        const ParseOutcome outcome = ParseCommandLine(arguments);
        EXPECT_FALSE(outcome.Run.has_value()) << arguments[arguments.size() - 2];
        EXPECT_EQ(outcome.ExitCode, kExitUsage);
        // rfind from position 0 can only match at the start, so this checks that Error begins with
        // the program's name.
        EXPECT_EQ(outcome.Error.rfind("quenby-sort: ", 0), 0U) << outcome.Error;
        // Exactly one newline, so the message is a single line ending in a line break.
        EXPECT_EQ(std::count(outcome.Error.begin(), outcome.Error.end(), '\n'), 1) << outcome.Error;
        EXPECT_TRUE(outcome.Output.empty());
    }
    // The path at fault is named.
    EXPECT_NE(ParseCommandLine({"-t", missing, m_card}).Error.find(missing), std::string::npos);
    EXPECT_NE(ParseCommandLine({"-t", m_out, m_file}).Error.find(m_file), std::string::npos);
}

// The clock options read their forms and nothing near them; a value that does
// not read is a usage error that names it.
TEST_F(CommandLineTest, TheClockOptionsTakeTheirFormsOnly) {
    const std::string shift = "--time-shift";
    const std::string dayStart = "--day-starts";
    const struct {
        const std::string& Option;
        const char* Value;
        // Seconds holds the expected total of TimeShift and DayStart. An empty optional marks a
        // value that must be refused.
        std::optional<long long> Seconds;  // none: a usage error
    } rows[] = {
        {shift, "+1:00", 3600},
        {shift, "-1:00:00:00", -86400},
        {shift, "1:30:15", 5415},  // three fields: HH:MM:SS
        {shift, "-0:05", -300},
        {shift, "99999:23:59:59", 99999LL * 86400 + 86399},
        {dayStart, "06:00", 6 * 3600},
        {dayStart, "4:30", 4 * 3600 + 1800},
        {dayStart, "23:59", 86340},
        {shift, "1", {}},
        {shift, "1:0", {}},
        {shift, "1:60", {}},
        {shift, "24:00", {}},
        {shift, "123:00", {}},
        {shift, "1:24:00:00", {}},
        {shift, "100000:00:00:00", {}},
        {shift, "1:00:00:00:00", {}},
        {shift, "+-1:00", {}},
        {shift, ":1:00", {}},
        {shift, " 1:00", {}},
        {shift, "1h", {}},
        {dayStart, "24:00", {}},
        {dayStart, "6:0", {}},
        {dayStart, "06:00:00", {}},
        {dayStart, "-1:00", {}},
    };
    // Three fields read as hours, minutes and seconds, so "1:30:15" gives 3600 + 1800 + 15 = 5415.
    // Four fields lead with days, so "-1:00:00:00" gives -86400. Hours stop at 23 and days at
    // 99999, so "24:00" and "100000:00:00:00" fail.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Option + " " + row.Value);
        // The value after a blank (where a "-" must not make it an option)
        // and after "=".
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"-t", m_out, row.Option, row.Value, m_card},
              std::vector<std::string>{"-t", m_out, row.Option + "=" + row.Value, m_card}}) {
            const ParseOutcome outcome = ParseCommandLine(arguments);
            ASSERT_EQ(outcome.Run.has_value(), row.Seconds.has_value()) << outcome.Error;
            if (outcome.Run) {
                const SortOptions& options = outcome.Run->Options;
                // Each row gives only one of the two options, so the sum matches Seconds only if
                // the option not given adds zero.
                EXPECT_EQ(std::chrono::seconds(options.TimeShift + options.DayStart).count(),
                          *row.Seconds);
            } else {
                // The refusal quotes the value as given, together with the form for that option.
                // The shift allows a sign, days and seconds, while the day start allows only
                // HH:MM.
                EXPECT_EQ(outcome.Error,
                          "quenby-sort: " + row.Option + ": \"" + row.Value +
                              "\" is not of the form " +
                              (row.Option == shift ? "[+|-][D:]HH:MM[:SS]" : "HH:MM") +
                              " (see --help)\n");
            }
        }
    }
}

TEST(CommandLineHelpTest, HelpAndVersionGoToStandardOutput) {
    // Each flag alone ends parsing with no run and exit code 0, with its text in Output.
    for (const char* flag : {"--help", "-h", "--version"}) {
        const ParseOutcome outcome = ParseCommandLine({flag});
        EXPECT_FALSE(outcome.Run.has_value());
        EXPECT_EQ(outcome.ExitCode, 0);
        EXPECT_FALSE(outcome.Output.empty());
        EXPECT_TRUE(outcome.Error.empty());
    }
    EXPECT_NE(ParseCommandLine({"--help"}).Output.find("--separator"), std::string::npos);
    EXPECT_EQ(ParseCommandLine({"--version"}).Output.rfind("quenby-sort ", 0), 0U);
}

}  // namespace
}  // namespace quenby::cli
