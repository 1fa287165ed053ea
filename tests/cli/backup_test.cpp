// quenby-sort with a second copy on a backup drive, onto real file systems
// that the tests make and mount: both copies whole, and a card emptied only
// of what both drives hold.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <random>

#include "tests/support/misbehavingmount.h"
#include "tests/support/mountedfilesystem.h"
#include "tests/support/runprogram.h"
#include "tests/support/tempfolder.h"

namespace quenby {
namespace {

using test::MountedFileSystem;
using test::TempFolder;
using Files = std::map<std::string, std::string>;  // day/name → contents

std::string Bytes(unsigned seed, std::size_t size) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator());
    }
    return bytes;
}

std::int64_t MtimeNs(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0
               ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                     info.st_mtim.tv_nsec
               : -1;
}

test::ProgramResult Sort(const std::string& folder, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {QUENBY_SORT_EXECUTABLE, "-q"});
    return test::RunProgram(arguments, folder);
}

// Each destination holds exactly `expected`: the same bytes, the same time.
void ExpectHolds(const std::string& root, const Files& expected, std::int64_t mtime) {
    std::size_t stored = 0;
    for (const std::string& day : test::ListFolder(root)) {
        stored += test::ListFolder(root + "/" + day).size();
    }
    EXPECT_EQ(stored, expected.size()) << root;
    for (const auto& [copy, contents] : expected) {
        EXPECT_TRUE(test::ReadFile(root + "/" + copy) == contents) << root << "/" << copy;
        EXPECT_EQ(MtimeNs(root + "/" + copy), mtime) << root << "/" << copy;
    }
}

struct Destinations {
    const char* Name;
    const char* Target;  // kinds of file system
    const char* Backup;  // empty: on the target's file system
};

void PrintTo(const Destinations& row, std::ostream* out) {
    *out << row.Name;
}

class BackupDrivesTest : public ::testing::TestWithParam<Destinations> {};

// A card sorted into the target before the backup drive came, then emptied
// onto both with keep-both and verify, then a second card with the same
// names: every copy in both places, byte for byte, with its time.
TEST_P(BackupDrivesTest, BothCopiesLandWholeAndTheCardIsEmptied) {
    const Destinations& row = GetParam();
    const TempFolder tmp;
    MountedFileSystem target(test::KindNamed(row.Target), tmp / "t");
    std::unique_ptr<MountedFileSystem> own;
    if (*row.Backup != '\0') {
        own = std::make_unique<MountedFileSystem>(test::KindNamed(row.Backup), tmp / "b");
    }
    for (const MountedFileSystem* drive : {&target, own.get()}) {
        if (drive != nullptr && !drive->Skip().empty()) {
            GTEST_SKIP() << drive->Skip();
        }
        ASSERT_TRUE(drive == nullptr || drive->Error().empty()) << drive->Error();
    }
    const std::string photos = target / "photos";
    const std::string backup = own ? *own / "backup" : target / "backup";
    test::MakeFolders(photos);
    test::MakeFolders(backup);
    Files first;
    Files second;
    for (unsigned i = 1; i <= 4; ++i) {
        const std::string name = "IMG_000" + std::to_string(i) + ".JPG";
        test::WriteFile(tmp / ("card1/" + name), Bytes(i, 150'000 + i));
        test::WriteFile(tmp / ("card2/" + name), Bytes(10 + i, 150'000 + i));
        test::SetLocalMtime(tmp / ("card1/" + name), 2014, 5, 3, 14, 0);
        test::SetLocalMtime(tmp / ("card2/" + name), 2014, 5, 3, 14, 0);
        first["2014-05-03/" + name] = test::ReadFile(tmp / ("card1/" + name));
        second["2014-05-03/IMG_000" + std::to_string(i) + "-2.JPG"] =
            test::ReadFile(tmp / ("card2/" + name));
    }
    const std::int64_t mtime = MtimeNs(tmp / "card1/IMG_0001.JPG");
    ASSERT_EQ(Sort(tmp.Path(), {"-m", "IMG_0001.JPG", "-t", photos, tmp / "card1"}).ExitCode, 0);

    const std::vector<std::string> both = {"-m",       "*.JPG", "--delete",   "--verify",
                                           "--backup", backup,  "--on-clash", "keep-both",
                                           "-t",       photos};
    std::vector<std::string> arguments = both;
    arguments.push_back(tmp / "card1");
    const test::ProgramResult emptied = Sort(tmp.Path(), arguments);
    EXPECT_EQ(emptied.ExitCode, 0) << emptied.Err;
    const std::string card = tmp / "card1/";
    // The copy the target held gets its second from the card, and stays
    // there, as a source whose copy existed always does.
    EXPECT_NE(emptied.Out.find("File " + photos + "/2014-05-03/IMG_0001.JPG exists\nFolder " +
                               backup + "/2014-05-03 was created\nCopied file " + card +
                               "IMG_0001.JPG to " + backup + "/2014-05-03/IMG_0001.JPG\n"),
              std::string::npos)
        << emptied.Out;
    EXPECT_NE(emptied.Out.find("Copied file " + card + "IMG_0002.JPG to " + photos +
                               "/2014-05-03/IMG_0002.JPG\nCopied file " + card +
                               "IMG_0002.JPG to " + backup + "/2014-05-03/IMG_0002.JPG\nFile " +
                               card + "IMG_0002.JPG was deleted"),
              std::string::npos)
        << emptied.Out;
    EXPECT_TRUE(emptied.Out.ends_with("3 of 4 files copied\n4 of 4 files copied to the backup\n"))
        << emptied.Out;
    EXPECT_EQ(test::ListFolder(tmp / "card1"), std::vector<std::string>{"IMG_0001.JPG"});

    arguments = both;
    arguments.push_back(tmp / "card2");
    const test::ProgramResult named = Sort(tmp.Path(), arguments);
    EXPECT_EQ(named.ExitCode, 0) << named.Err;
    EXPECT_TRUE(test::ListFolder(tmp / "card2").empty());
    first.merge(second);
    ExpectHolds(photos, first, mtime);
    ExpectHolds(backup, first, mtime);
}

const Destinations kDestinations[] = {
    {"Ext4TargetExFatBackup", "ext4", "exFAT_fuse"},
    {"FatTargetExt4Backup", "FAT_fusefat", "ext4"},
    {"BothOnOneFileSystem", "ext4", ""},
};

INSTANTIATE_TEST_SUITE_P(Drives, BackupDrivesTest, ::testing::ValuesIn(kDestinations),
                         [](const ::testing::TestParamInfo<Destinations>& info) {
                             return std::string(info.param.Name);
                         });

// A backup drive that fills up halfway: every target copy stands whole, and
// only the photos whose second copy stands whole too leave the card.
TEST(BackupFaultsTest, AFullBackupDriveKeepsTheRestOnTheCard) {
    const TempFolder tmp;
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting needs root";
    }
    const std::string backup = tmp / "backup";
    test::MakeFolders(backup);
    ASSERT_TRUE(test::Shell("mount -t tmpfs -o size=1m quenby '" + backup + "'"));
    Files card;
    for (unsigned i = 0; i < 8; ++i) {
        const std::string name = "IMG_00" + std::to_string(10 + i) + ".JPG";
        card[name] = Bytes(i, 200'000);
        test::WriteFile(tmp / ("card/" + name), card[name]);
        test::SetLocalMtime(tmp / ("card/" + name), 2014, 5, 3, 14, 0);
    }
    test::MakeFolders(tmp / "photos");
    const test::ProgramResult run = Sort(tmp.Path(), {"-m", "*.JPG", "--delete", "--backup", backup,
                                                      "-t", tmp / "photos", tmp / "card"});
    std::size_t backedUp = 0;
    for (const auto& [name, contents] : card) {
        EXPECT_TRUE(test::ReadFile(tmp / ("photos/2014-05-03/" + name)) == contents) << name;
        const std::string second = backup + "/2014-05-03/" + name;
        const bool whole = test::Exists(second);
        EXPECT_TRUE(!whole || test::ReadFile(second) == contents) << name << " is cut short";
        EXPECT_NE(test::Exists(tmp / ("card/" + name)), whole) << name;
        if (!whole) {
            EXPECT_NE(run.Err.find("cannot copy " + tmp / ("card/" + name) + " to " + second +
                                   ": No space left on device"),
                      std::string::npos)
                << run.Err;
        }
        backedUp += whole ? 1 : 0;
    }
    test::Shell("umount '" + backup + "'");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_GT(backedUp, 0U);
    EXPECT_LT(backedUp, card.size());
    EXPECT_TRUE(run.Out.ends_with("8 of 8 files copied\n" + std::to_string(backedUp) +
                                  " of 8 files copied to the backup\n"))
        << run.Out;
}

// The backup drive pulled out while a photo is read: the run stops as it
// does for the target, nothing lands in the mount point left behind, and
// only the photo whose two copies were made before left the card.
TEST(BackupFaultsTest, ABackupDriveUnmountedDuringTheRunStopsIt) {
    const TempFolder tmp;
    test::MisbehavingMount card(tmp / "card", {.HeldReads = {"b.jpg"}});
    MountedFileSystem drive(test::KindNamed("ext4"), tmp / "b");
    for (const std::string* skip : {&card.Skip(), &drive.Skip()}) {
        if (!skip->empty()) {
            GTEST_SKIP() << *skip;
        }
    }
    ASSERT_TRUE(card.Error().empty()) << card.Error();
    ASSERT_TRUE(drive.Error().empty()) << drive.Error();
    int day = 3;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        test::WriteFile(card.Backing(std::string("DCIM/") + name), std::string(200'000, *name));
        test::SetLocalMtime(card.Backing(std::string("DCIM/") + name), 2014, 5, day++, 14, 0);
    }
    const std::string backup = drive / "backup";
    test::MakeFolders(backup);
    test::MakeFolders(tmp / "photos");
    test::Program run({QUENBY_SORT_EXECUTABLE, "-q", "--delete", "--backup", backup, "-t",
                       tmp / "photos", card / "DCIM"},
                      tmp / "out.txt", tmp / "err.txt");
    ASSERT_TRUE(card.WaitUntilHeld("b.jpg", std::chrono::seconds(30)));
    ASSERT_TRUE(drive.UnmountLazily());
    card.Release("b.jpg");
    EXPECT_EQ(run.Wait(), 1);
    const std::string err = test::ReadFile(tmp / "err.txt");
    EXPECT_NE(err.find("the backup folder " + backup + " is no longer the drive it was: stopped"),
              std::string::npos)
        << err;
    EXPECT_TRUE(test::ListFolder(backup).empty());
    ASSERT_TRUE(drive.Mount());
    // The photo being copied as the drive went may have reached it: whole.
    EXPECT_EQ(test::ReadFile(backup + "/2014-05-03/a.jpg"), std::string(200'000, 'a'));
    for (const char* copy : {"2014-05-04/b.jpg", "2014-05-05/c.jpg"}) {
        const std::string path = backup + "/" + copy;
        EXPECT_TRUE(!test::Exists(path) || test::ReadFile(path) == std::string(200'000, copy[11]))
            << copy;
    }
    EXPECT_EQ(test::ListFolder(card.Backing("DCIM")), (std::vector<std::string>{"b.jpg", "c.jpg"}));
}

}  // namespace
}  // namespace quenby
