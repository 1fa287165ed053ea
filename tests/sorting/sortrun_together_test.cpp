// Files as cameras and phones write them, kept together: pairs and sidecars
// land in one day folder under one name and number, and leave the card only
// as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sorting/sortrun.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempfolder.h"

namespace quenby {
namespace {

// A file to put on the card. Without Taken, its contents is its own name; with Taken, it becomes a
// JPEG or HEIC carrying that capture date.
struct CardFile {
    const char* Name;
    const char* Written;          // local last-write time, "2014-05-03 23:59:59"
    const char* Taken = nullptr;  // capture date in EXIF form, for a JPEG or HEIC
};

void WriteCard(const test::TempFolder& tmp, const std::vector<CardFile>& files) {
    for (const CardFile& file : files) {
        const std::string path = tmp / ("Card/" + std::string(file.Name));
        const std::string name(file.Name);
        // Only an exact ".HEIC" ending makes a HEIC; any other file with Taken set is wrapped as a
        // JPEG.
        const bool heic = name.ends_with(".HEIC");
        test::WriteFile(path, file.Taken == nullptr ? name
                              : heic                ? test::Heic(test::Tiff(file.Taken))
                                                    : test::Jpeg(test::Tiff(file.Taken)));
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        // Reads the "year-month-day hour:minute:second" text into fields, which are then set as
        // the local last-write time.
        std::sscanf(file.Written, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                    &second);
        test::SetLocalMtime(path, year, month, day, hour, minute, second);
    }
}

// Every file below the target, as "day/name".
std::vector<std::string> Copies(const std::string& target) {
    std::vector<std::string> copies;
    // Only two levels are walked, day folders and the files in them, which is all a sort writes.
    for (const std::string& day : test::ListFolder(target)) {
        for (const std::string& name : test::ListFolder(target + "/" + day)) {
            copies.push_back(day + "/" + name);
        }
    }
    return copies;
}

// KeepTogether starts on, but each row of the table test sets it again from its choices. The P_
// prefix shows only when a row also renames.
SortOptions CardOptions(const test::TempFolder& tmp, const char* mask) {
    SortOptions options;
    options.SourceFolders = {tmp / "Card"};
    options.TargetRoot = tmp / "Photos";
    options.SeparatorIndex = 0;
    options.MaskText = mask;
    options.KeepTogether = true;
    options.Prefix = "P_";
    return options;
}

// The raw file is written two seconds before the JPEG, across midnight, and both sidecars days
// later. Kept together, all four follow the raw's day; apart, each goes by its own time.
const std::vector<CardFile> kCanon = {{"IMG_0001.CR2", "2014-05-03 23:59:59"},
                                      {"IMG_0001.JPG", "2014-05-04 00:00:01"},
                                      {"IMG_0001.CR2.xmp", "2014-05-06 10:00:00"},
                                      {"IMG_0001.xmp", "2014-05-06 10:00:00"}};

TEST(KeepTogetherTest, PairsAndSidecarsLandTogether) {
    // The local time zone is fixed, so that last-write times set as local clock times fall on the
    // days the rows expect.
    const test::TimeZoneGuard berlin("Europe/Berlin");
    const struct {
        const char* Name;
        std::vector<CardFile> Card;
        const char* Mask;
        // The words are found by substring, so a row may combine any of them.
        const char* Choices;             // "together", "rename", "keep-both", "capture"
        std::vector<std::string> There;  // in the target before the run
        std::vector<std::string> Copies;
    } rows[] = {
        {"CanonRawAndJpegAcrossMidnight",
         kCanon,
         "*.cr2;*.jpg",
         "together",
         {},
         {"2014-05-03/IMG_0001.CR2", "2014-05-03/IMG_0001.CR2.xmp", "2014-05-03/IMG_0001.JPG",
          "2014-05-03/IMG_0001.xmp"}},
        {"WithoutTheOptionTheyPart",
         kCanon,
         "*.cr2;*.jpg",
         "",
         {},
         {"2014-05-03/IMG_0001.CR2", "2014-05-04/IMG_0001.JPG"}},
        {"RenamedWithTheirOwnTails",
         kCanon,
         "*.cr2;*.jpg",
         "together rename",
         {},
         {"2014-05-03/P_2014-05-03.CR2", "2014-05-03/P_2014-05-03.CR2.xmp",
          "2014-05-03/P_2014-05-03.JPG", "2014-05-03/P_2014-05-03.xmp"}},
        {"OneNumberWhereOneNameIsTaken",
         kCanon,
         "*.cr2;*.jpg",
         "together keep-both",
         {"2014-05-03/IMG_0001.JPG"},
         {"2014-05-03/IMG_0001-2.CR2", "2014-05-03/IMG_0001-2.CR2.xmp", "2014-05-03/IMG_0001-2.JPG",
          "2014-05-03/IMG_0001-2.xmp", "2014-05-03/IMG_0001.JPG"}},
        {"PhoneLivePhotoEditAndCaptureDate",
         {{"IMG_0412.AAE", "2024-07-20 09:00:00"},
          {"IMG_0412.HEIC", "2024-07-20 09:00:00", "2024:07:14 21:30:00"},
          {"IMG_0412.MOV", "2024-07-20 09:00:00"},
          {"IMG_E0412.JPG", "2024-07-20 09:00:00"}},
         "*.heic;*.mov;*.jpg",
         "together rename capture",
         {},
         {"2024-07-14/P_2024-07-14-E.JPG", "2024-07-14/P_2024-07-14.AAE",
          "2024-07-14/P_2024-07-14.HEIC", "2024-07-14/P_2024-07-14.MOV"}},
        {"VideoAndItsThumbnailAcrossMidnight",
         {{"MVI_0003.MOV", "2020-01-01 23:59:58"}, {"MVI_0003.THM", "2020-01-02 00:00:03"}},
         "*.mov",
         "together",
         {},
         {"2020-01-01/MVI_0003.MOV", "2020-01-01/MVI_0003.THM"}},
        {"ALoneSidecarOfAPhotoNotMatched",
         {{"DSC_0007.NEF", "2021-06-01 12:00:00"},
          {"DSC_0007.xmp", "2021-06-01 12:00:00"},
          {"DSC_0008.JPG", "2021-06-02 12:00:00"}},
         "*.jpg",
         "together",
         {},
         {"2021-06-02/DSC_0008.JPG"}},
    };
    // Only the JPEG matches; the NEF and its .xmp are not collected, and the sidecar does not
    // travel alone.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh temporary folder for each row, so no row sees another's copies.
        const test::TempFolder tmp;
        WriteCard(tmp, row.Card);
        for (const std::string& there : row.There) {
            test::WriteFile(tmp / ("Photos/" + there), "another photo");
        }
        // Creates the target for rows with nothing already there; for the others it already
        // exists.
        test::MakeFolders(tmp / "Photos");
        SortOptions options = CardOptions(tmp, row.Mask);
        const std::string choices = row.Choices;
        options.KeepTogether = choices.find("together") != std::string::npos;
        options.RenameFiles = choices.find("rename") != std::string::npos;
        if (choices.find("keep-both") != std::string::npos) {
            options.OnNameClash = NameClash::KeepBoth;
        }
        if (choices.find("capture") != std::string::npos) {
            options.DateFrom = DateSource::CaptureDate;
        }
        MessageList messages;
        SortOptions foretold = options;
        foretold.DryRun = true;
        // The dry run uses the same options first. It must foretell the real run's count and leave
        // the target untouched; if it copied anything, the real run would count fewer copies than
        // `told`.
        const SortCounts told = SortRun(foretold, messages, {});
        const SortCounts counts = SortRun(options, messages, {});
        EXPECT_EQ(Copies(tmp / "Photos"), row.Copies);
        EXPECT_EQ(counts.Failed, 0);
        EXPECT_EQ(told.Copied, counts.Copied);
        // Once there, a group reads "exists" member by member.
        const SortCounts again = SortRun(options, messages, {});
        EXPECT_EQ(again.Copied, 0);
        EXPECT_EQ(Copies(tmp / "Photos"), row.Copies);
    }
}

// A member whose copy fails keeps its whole group on the card; a group
// whose copies all stand leaves it.
TEST(KeepTogetherTest, AGroupLeavesTheCardOnlyAsAWhole) {
    const test::TimeZoneGuard berlin("Europe/Berlin");
    const test::TempFolder tmp;
    WriteCard(tmp, kCanon);
    // A second pair that is copied without trouble, so the card shows which group leaves and which
    // stays.
    WriteCard(tmp,
              {{"IMG_0002.CR2", "2014-05-03 12:00:00"}, {"IMG_0002.JPG", "2014-05-03 12:00:00"}});
    // Something no copy may replace stands under one sidecar's name.
    test::MakeFolders(tmp / "Photos/2014-05-03/IMG_0001.xmp");
    SortOptions options = CardOptions(tmp, "*.cr2;*.jpg");
    options.DeleteSources = true;
    MessageList messages;
    std::vector<std::string> problems;
    const SortCounts counts = SortRun(
        options, messages, {}, [&problems](const SortProblem& p) { problems.push_back(p.Text); });
    // Only that sidecar's copy fails.
    EXPECT_EQ(counts.Failed, 1);
    // All four members of the failing group stay on the card, while both IMG_0002 files are gone.
    EXPECT_EQ(test::ListFolder(tmp / "Card"),
              (std::vector<std::string>{"IMG_0001.CR2", "IMG_0001.CR2.xmp", "IMG_0001.JPG",
                                        "IMG_0001.xmp"}));
    // The problem callback receives a line saying why the group's raw file was kept.
    EXPECT_NE(std::find(problems.begin(), problems.end(),
                        "kept " + (tmp / "Card/IMG_0001.CR2") +
                            ": not every file of its group is safely copied"),
              problems.end());
    // Only the two files of the complete pair are deleted.
    EXPECT_EQ(counts.Deleted, 2);
}

}  // namespace
}  // namespace quenby
