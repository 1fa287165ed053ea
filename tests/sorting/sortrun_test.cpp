/*
 * Tests for SortRun, which copies files matching the mask patterns from the source folders into
 * day folders under a target root, plus SplitMask and MessageList. Each test writes photos under
 * Card in a temporary folder, with a chosen local last-write time. It then runs SortRun through
 * the fixture's Run. Run collects SortRun's messages in m_messages and each progress text in
 * m_progress, so a test can compare the whole line sequence. SetUp and TearDown reset the
 * process-wide date naming, so a test that changes it cannot affect the next one.
 */
#include "sorting/sortrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/files/pathsep.h"
#include "sorting/datenaming.h"
#include "tests/support/tempfolder.h"

namespace quenby {
namespace {

using test::TempFolder;
using Lines = std::vector<std::string>;

class SortRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The naming test below sets DateNaming() itself, and resetting at both ends keeps that
        // setting out of every other test whatever the run order.
        ResetDateNaming();
        // The target root exists before each run, so the only "was created" lines the tests expect
        // are for day folders.
        test::MakeFolders(m_tmp / "Photos");
    }
    void TearDown() override { ResetDateNaming(); }

    // A photo last written at 14:00 local time on the given day.
    void Photo(const std::string& relative, int year = 2014, int month = 5, int day = 3,
               const std::string& contents = "jpeg") {
        test::WriteFile(m_tmp / relative, contents);
        // The default year, month and day are the ones that every expected day-folder name in this
        // file spells out; 14:00 keeps the time well away from either midnight.
        test::SetLocalMtime(m_tmp / relative, year, month, day, 14, 0);
    }

    SortOptions Options() const {
        SortOptions options;
        // MaskText keeps its default, which the tests show matches both .jpg and .avi and tries
        // .jpg first.
        options.SourceFolders = {m_tmp / "Card"};
        options.TargetRoot = m_tmp / "Photos";
        options.SeparatorIndex = 0;
        // With these, the expected folder names join year, month and day with '-'.
        options.SeparatorChar = U'-';
        return options;
    }

    SortCounts Run(const SortOptions& options) {
        // Clearing both collectors lets a test that runs twice check only the second run's lines
        // and progress.
        m_messages = MessageList();
        m_progress.clear();
        return SortRun(options, m_messages, [this](const SortProgress& progress) {
            // One entry for each progress update, which the tests count as one per file found.
            m_progress.push_back(progress.Text());
        });
    }

    // Messages carry full paths, so expected lines are built with the same join.
    std::string P(const std::string& relative) const { return m_tmp / relative; }

    TempFolder m_tmp;
    MessageList m_messages;
    Lines m_progress;
};

TEST_F(SortRunTest, TheOneFileExample) {
    Photo("Card/a.jpg");
    const SortCounts counts = Run(Options());
    // A new day folder is reported once, before the first copy into it.
    EXPECT_EQ(m_messages.Lines(),
              (Lines{"Folder " + P("Photos/2014-05-03") + " was created",
                     "Copied file " + P("Card/a.jpg") + " to " + P("Photos/2014-05-03/a.jpg")}));
    EXPECT_EQ(m_progress, Lines{"1 of 1 files copied"});
    EXPECT_EQ(counts.Copied, 1);
    EXPECT_EQ(counts.Found, 1);
    EXPECT_EQ(test::ReadFile(P("Photos/2014-05-03/a.jpg")), "jpeg");
    // Without DeleteSources the card keeps its file.
    EXPECT_TRUE(test::Exists(P("Card/a.jpg")));
}

// Each second copy, made beside the first, follows it in the lines; the
// card is emptied of what both hold.
TEST_F(SortRunTest, ASecondCopyInTheBackupFolderFollowsEachCopy) {
    for (int i = 0; i < 24; ++i) {
        // i % 3 spreads the 24 photos over three consecutive days, and each file's contents is its
        // index, so every copy can be traced back to its source.
        Photo("Card/IMG_" + std::to_string(i) + ".jpg", 2014, 5, 3 + i % 3, std::to_string(i));
    }
    test::MakeFolders(m_tmp / "Backup");
    SortOptions options = Options();
    options.BackupRoot = P("Backup");
    options.DeleteSources = true;
    const SortCounts counts = Run(options);
    EXPECT_EQ(counts.Copied, 24);
    EXPECT_EQ(counts.BackupCopied, 24);
    EXPECT_EQ(counts.Deleted, 24);
    const Lines& lines = m_messages.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // at is where "Photos/" starts in a line; it is npos for lines that do not mention the
        // target.
        const std::size_t at = lines[i].find(P("Photos/"));
        if (lines[i].starts_with("Copied file ") && at != std::string::npos) {
            ASSERT_LT(i + 1, lines.size());
            // The backup's own day folder may be reported as created between the two copy lines,
            // and that line is skipped.
            const std::size_t next = lines[i + 1].starts_with("Folder ") ? i + 2 : i + 1;
            // Example: for "Copied file <Card>/IMG_0.jpg to <Photos>/<day>/IMG_0.jpg", the next
            // line must be the same text up to `at`, followed by the Backup root and then the rest
            // after "Photos/", that is "... to <Backup>/<day>/IMG_0.jpg".
            EXPECT_EQ(lines[next], lines[i].substr(0, at) + P("Backup/") +
                                       lines[i].substr(at + P("Photos/").size()));
        }
    }
    for (int i = 0; i < 24; ++i) {
        const std::string copy =
            "/2014-05-0" + std::to_string(3 + i % 3) + "/IMG_" + std::to_string(i) + ".jpg";
        EXPECT_EQ(test::ReadFile(P("Photos") + copy), std::to_string(i));
        EXPECT_EQ(test::ReadFile(P("Backup") + copy), std::to_string(i));
    }
    // The card is emptied only after both copies are made; Deleted equals 24 above.
    EXPECT_TRUE(test::ListFolder(P("Card")).empty());
}

TEST_F(SortRunTest, RunningAgainOnlyReportsWhatExists) {
    Photo("Card/a.jpg");
    Photo("Card/b.avi", 2014, 5, 4);
    Run(Options());
    const SortCounts counts = Run(Options());
    // A second run finds both copies in place and reports them as existing, with no folder lines
    // and no copies.
    EXPECT_EQ(m_messages.Lines(), (Lines{"File " + P("Photos/2014-05-03/a.jpg") + " exists",
                                         "File " + P("Photos/2014-05-04/b.avi") + " exists"}));
    // Progress still reports once for each file found, even when the count copied stays at 0.
    EXPECT_EQ(m_progress, (Lines{"0 of 2 files copied", "0 of 2 files copied"}));
    EXPECT_EQ(counts.Copied, 0);
    EXPECT_EQ(counts.Found, 2);
}

TEST_F(SortRunTest, NothingToDoAppendsNothing) {
    Photo("Card/a.jpg");
    SortOptions emptyMask = Options();
    // An empty mask gives no patterns (see SplitMask below), so nothing is collected.
    emptyMask.MaskText = "";
    SortOptions noSources = Options();
    noSources.SourceFolders.clear();
    for (const SortOptions& options : {emptyMask, noSources}) {
        const SortCounts counts = Run(options);
        // Run reset m_messages, so this checks each options set on its own.
        EXPECT_EQ(m_messages.Count(), 0U);
        EXPECT_TRUE(m_progress.empty());
        EXPECT_EQ(counts.Copied, 0);
        EXPECT_EQ(counts.Found, 0);
    }
    // Neither run made a day folder.
    EXPECT_TRUE(test::ListFolder(P("Photos")).empty());
}

TEST_F(SortRunTest, SourceFoldersOuterPatternsInner) {
    Photo("Card/a.avi");
    Photo("Card/b.jpg");
    Photo("Card2/c.jpg");
    Photo("Card2/d.avi", 2014, 5, 4);
    SortOptions options = Options();
    options.SourceFolders = {P("Card"), P("Card2")};
    Run(options);
    // Source folders form the outer loop and patterns the inner one. Within Card, b.jpg comes
    // before a.avi because the default mask tries .jpg first. Card2's c.jpg goes into the folder
    // already made, and only d.avi's day needs a new one.
    EXPECT_EQ(m_messages.Lines(),
              (Lines{"Folder " + P("Photos/2014-05-03") + " was created",
                     "Copied file " + P("Card/b.jpg") + " to " + P("Photos/2014-05-03/b.jpg"),
                     "Copied file " + P("Card/a.avi") + " to " + P("Photos/2014-05-03/a.avi"),
                     "Copied file " + P("Card2/c.jpg") + " to " + P("Photos/2014-05-03/c.jpg"),
                     "Folder " + P("Photos/2014-05-04") + " was created",
                     "Copied file " + P("Card2/d.avi") + " to " + P("Photos/2014-05-04/d.avi")}));
}

TEST_F(SortRunTest, TheSameExtensionTwiceCollectsEachFileTwice) {
    Photo("Card/a.jpg");
    SortOptions options = Options();
    // Both patterns match a.jpg, so it is collected once for each pattern.
    options.MaskText = "*.jpg;*.JPG";
    const SortCounts counts = Run(options);
    EXPECT_EQ(counts.Found, 2);
    EXPECT_EQ(counts.Copied, 1);
    // The second pass over the same file finds the first pass's copy and reports it as existing;
    // Copied stays 1.
    EXPECT_EQ(m_messages.Lines().back(), "File " + P("Photos/2014-05-03/a.jpg") + " exists");
}

TEST_F(SortRunTest, ABlankAfterASemicolonBelongsToThePattern) {
    Photo("Card/clip.avi");
    Photo("Card/ clip2.avi");
    SortOptions options = Options();
    // The second pattern is " *.avi", with its leading blank, so it matches " clip2.avi" but not
    // "clip.avi", and "*.jpg" matches nothing.
    options.MaskText = "*.jpg; *.avi";
    const SortCounts counts = Run(options);
    EXPECT_EQ(counts.Found, 1);
    EXPECT_TRUE(test::Exists(P("Photos/2014-05-03/ clip2.avi")));
    EXPECT_FALSE(test::Exists(P("Photos/2014-05-03/clip.avi")));
}

TEST_F(SortRunTest, RenamedCopiesOfOneDayShareOneName) {
    Photo("Card/a.jpg", 2014, 5, 3, "first");
    Photo("Card/b.jpg", 2014, 5, 3, "second");
    SortOptions options = Options();
    options.Prefix = "IMG_";
    options.Suffix = "";
    options.RenameFiles = true;
    options.DeleteSources = true;
    const SortCounts counts = Run(options);
    // With RenameFiles, a Prefix of "IMG_" and an empty Suffix, the copy is named prefix plus day
    // with no extension. The second photo of that day therefore gets the same name and is reported
    // as existing.
    EXPECT_EQ(
        m_messages.Lines(),
        (Lines{"Folder " + P("Photos/2014-05-03") + " was created",
               "Copied file " + P("Card/a.jpg") + " to " + P("Photos/2014-05-03/IMG_2014-05-03"),
               "File " + P("Card/a.jpg") + " was deleted from the Source Media",
               "File " + P("Photos/2014-05-03/IMG_2014-05-03") + " exists"}));
    EXPECT_EQ(counts.Copied, 1);
    EXPECT_EQ(test::ReadFile(P("Photos/2014-05-03/IMG_2014-05-03")), "first");
    EXPECT_FALSE(test::Exists(P("Card/a.jpg")));
    // A file whose copy was not made stays on the card even with DeleteSources.
    EXPECT_EQ(test::ReadFile(P("Card/b.jpg")), "second");
}

TEST_F(SortRunTest, ProgressCountsCopiesNotRecords) {
    for (int i = 1; i <= 7; ++i) {
        Photo("Card/" + std::to_string(i) + ".jpg");
    }
    for (int i : {1, 3, 5, 6}) {
        // Four of the seven names already stand in the day folder with different contents.
        test::WriteFile(P("Photos/2014-05-03/" + std::to_string(i) + ".jpg"), "old");
    }
    const SortCounts counts = Run(Options());
    ASSERT_EQ(m_progress.size(), 7U);
    // Files go in name order and progress shows copies made so far. 1.jpg exists, so the first
    // update reads 0, and 2.jpg is copied, so the second reads 1. Only 2, 4 and 7 are copied,
    // which ends at 3 of 7.
    EXPECT_EQ(m_progress[6], "3 of 7 files copied");
    EXPECT_EQ(m_progress[1], "1 of 7 files copied");
    EXPECT_EQ(counts.Copied, 3);
    // An existing copy is left as it was, not overwritten.
    EXPECT_EQ(test::ReadFile(P("Photos/2014-05-03/1.jpg")), "old");
}

TEST_F(SortRunTest, TheOptionsNameTheFolderAndTheProcessWideNamingStaysAsItWas) {
    Photo("Card/a.jpg");
    const DateNamingSettings before{"yy/mm/dd", U'/'};
    // A process-wide naming that differs from what the options ask for, so the check shows which
    // one the run uses.
    DateNaming() = before;
    SortOptions options = Options();
    options.LayoutIndex = 3;
    options.SeparatorIndex = 5;
    options.SeparatorChar = U'#';
    options.RenameFiles = true;
    Run(options);
    // RenameFiles with empty Prefix and Suffix names the file exactly like its folder. The
    // expected name joins unpadded day, month and year with '#', both for the folder and for the
    // file.
    EXPECT_TRUE(test::Exists(P("Photos/3#5#2014/3#5#2014")));
    // A damaged layout index takes the pattern the options carry.
    options.LayoutIndex = 9;
    // Index 9 is outside the layouts, so this pattern is used, joined with the options' '#', which
    // gives the zero-padded 03#05#2014.
    options.FallbackDatePattern = "dd/mm/yyyy";
    Run(options);
    EXPECT_TRUE(test::Exists(P("Photos/03#05#2014/03#05#2014")));
    // Neither run changed the process-wide naming.
    EXPECT_EQ(DateNaming().Pattern, before.Pattern);
    EXPECT_EQ(DateNaming().Separator, before.Separator);
}

TEST_F(SortRunTest, ARelativeTargetIsTakenFromTheCurrentFolder) {
    Photo("Card/a.jpg");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // From here on, relative paths are resolved inside Photos.
    ASSERT_EQ(::chdir(P("Photos").c_str()), 0);
    SortOptions options = Options();
    // A relative target root is taken from the current folder at run time.
    options.TargetRoot = "sorted";
    test::MakeFolders("sorted");
    Run(options);
    // The previous folder is restored before any EXPECT, so the remaining checks and later tests
    // use the usual paths.
    ASSERT_EQ(::chdir(previous), 0);
    // The message keeps the target as given, relative, joined to the day with the platform
    // separator.
    EXPECT_EQ(m_messages.Lines()[0], "Folder " + std::string("sorted") + platform::kPathSeparator +
                                         "2014-05-03 was created");
    EXPECT_TRUE(test::Exists(P("Photos/sorted/2014-05-03/a.jpg")));
}

TEST(SplitMaskTest, CutsAtEverySemicolonAndKeepsBlanks) {
    using Patterns = std::vector<std::string>;
    // An empty mask yields no patterns. Otherwise n semicolons give n+1 pieces, with empty pieces
    // and blanks kept as they are; ";" gives two empty patterns.
    EXPECT_EQ(SplitMask(""), Patterns{});
    EXPECT_EQ(SplitMask("*.jpg"), Patterns{"*.jpg"});
    EXPECT_EQ(SplitMask("*.jpg;*.avi"), (Patterns{"*.jpg", "*.avi"}));
    EXPECT_EQ(SplitMask("*.jpg; *.avi "), (Patterns{"*.jpg", " *.avi "}));
    EXPECT_EQ(SplitMask(";a;;b;"), (Patterns{"", "a", "", "b", ""}));
    EXPECT_EQ(SplitMask(";"), (Patterns{"", ""}));
}

TEST(MessageListTest, ListenerHearsEveryLineInOrder) {
    MessageList list;
    std::vector<std::string> heard;
    // The listener is called on each Add, in order.
    list.SetListener([&](const std::string& line) { heard.push_back(line); });
    list.Add("one");
    list.Add("two");
    EXPECT_EQ(heard, list.Lines());
    EXPECT_EQ(list.Count(), 2U);

    // When lines are no longer kept, the listener still hears each line, but Lines and Count stay
    // as they were.
    list.SetRetainLines(false);
    list.Add("three");
    EXPECT_EQ(heard.back(), "three");
    EXPECT_EQ(list.Count(), 2U);
}

}  // namespace
}  // namespace quenby
