/*
 * Builds a file system of each listed kind for a test: an image file, a loop device over it, a
 * make command and a mount command, all run as shell commands. The constructor decides in order
 * whether the machine allows the kind at all (Skip) and then whether making and mounting worked
 * (Error). It keeps the filled-in mount command so that Mount can remount after Unmount or
 * UnmountLazily. The destructor unmounts when mounted and detaches any loop device, whatever the
 * test did in between.
 */
#include "tests/support/mountedfilesystem.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/runprogram.h"
#include "tests/support/tempfolder.h"

namespace quenby::test {
namespace {

// One row for each kind, in FileSystemKind's field order. The tmpfs row has no make command and
// size 0, so it gets neither an image nor a loop device, and its mount command does not use $DEV.
const FileSystemKind kKindTable[] = {
    {"ext4", "ext4", "mkfs.ext4 -q -F \"$DEV\"", "mount -t ext4 \"$DEV\" \"$DIR\"", 64, false, true,
     Attributes::None, false},
    {"xfs", "xfs", "mkfs.xfs -q -f \"$DEV\"", "mount -t xfs \"$DEV\" \"$DIR\"", 320, false, false,
     Attributes::None, false},
    {"btrfs", "btrfs", "mkfs.btrfs -q -f \"$DEV\"", "mount -t btrfs \"$DEV\" \"$DIR\"", 128, false,
     false, Attributes::None, false},
    {"tmpfs", "tmpfs", "", "mount -t tmpfs -o size=64m quenby \"$DIR\"", 0, false, false,
     Attributes::None, false},
    {"exFAT_fuse", "fuseblk", "mkfs.exfat \"$DEV\"", "mount.exfat-fuse \"$DEV\" \"$DIR\"", 64, true,
     true, Attributes::ExFat, true},
    {"FAT_fusefat", "fuse", "mkfs.vfat \"$DEV\"", "fusefat -o rw+ \"$DEV\" \"$DIR\"", 64, true,
     false, Attributes::Fat, true},
    {"exFAT_kernel", "exfat", "mkfs.exfat \"$DEV\"", "mount -t exfat \"$DEV\" \"$DIR\"", 64, true,
     false, Attributes::ExFat, false},
    {"FAT_kernel", "vfat", "mkfs.vfat \"$DEV\"", "mount -t vfat \"$DEV\" \"$DIR\"", 64, true, false,
     Attributes::Fat, false},
};

bool KernelKnows(const std::string& type) {
    std::ifstream list("/proc/filesystems");
    std::string line;
    while (std::getline(list, line)) {
        // Each /proc/filesystems line ends with the type after a tab. On a line without a tab,
        // find gives npos, and npos + 1 wraps to 0, so the whole line is compared.
        if (line.substr(line.find('\t') + 1) == type) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A span over the table, fixed at compile time, so other translation units can walk every kind.
constinit const std::span<const FileSystemKind> kKinds(kKindTable);

// The first kind whose Name equals `name`; an unknown name throws instead of returning.
const FileSystemKind& KindNamed(const std::string& name) {
    for (const FileSystemKind& kind : kKinds) {
        if (name == kind.Name) {
            return kind;
        }
    }
    throw std::invalid_argument("no file system kind " + name);
}

// gtest uses this to print a parameter row, which shows just its Name.
void PrintTo(const FileSystemKind& row, std::ostream* out) {
    *out << row.Name;
}

std::string Fill(std::string text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size())) {
        text.replace(at, key.size(), value);
    }
    return text;
}

bool Shell(const std::string& command) {
    // Output and errors are discarded; only an exit status of 0 counts as success.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A file system on a loop device over an image file.
MountedFileSystem::MountedFileSystem(const FileSystemKind& kind, const std::string& folder)
    : m_image(folder + "/fs.img"), m_dir(folder + "/mnt") {
    // The mount point is made first, so it exists even when the test is skipped.
    MakeFolders(m_dir);
    // Mounting, loop devices and FUSE all need root, so nothing else is checked without it.
    if (::geteuid() != 0) {
        m_skip = "mounting needs root";
    } else if (!KernelKnows(kind.KernelType)) {
        m_skip = std::string("the kernel offers no ") + kind.KernelType + " file system";
    } else if (std::string(kind.KernelType).starts_with("fuse") &&
               ::access("/dev/fuse", R_OK | W_OK) != 0) {
        // A missing capability of the machine is a skip, not an error.
        m_skip = "/dev/fuse is missing";
    }
    if (!m_skip.empty()) {
        return;
    }
    if (kind.SizeMiB > 0) {
        // truncate makes an image of SizeMiB mebibytes for the loop device.
        if (!Shell("truncate -s " + std::to_string(kind.SizeMiB) + "M '" + m_image + "'")) {
            m_error = "cannot make the image file";
            return;
        }
        // losetup prints the device it chose, followed by a newline that is trimmed off.
        m_device = RunProgram({"losetup", "-f", "--show", m_image}, folder).Out;
        if (!m_device.empty() && m_device.back() == '\n') {
            m_device.pop_back();
        }
        // If no device was printed, the machine has no free loop device, which is treated as a
        // skip.
        if (m_device.empty()) {
            m_skip = "no loop device can be set up";
            return;
        }
    }
    // The member Fill takes precedence over the namespace-level one here. It prefixes the shell
    // with DEV and DIR assignments, so the stored command works again for later Mounts.
    m_mountCommand = Fill(kind.Mount);
    // An empty make command means there is nothing to make.
    if (*kind.Make != '\0' && !Shell(Fill(kind.Make))) {
        m_error = std::string("cannot make the file system: ") + kind.Make +
                  " (scripts/install-deps.sh test installs the tools)";
        return;
    }
    // Mount sets m_mounted, which tells the destructor whether to unmount.
    if (!Mount()) {
        m_error = std::string("cannot mount: ") + kind.Mount;
    }
}

MountedFileSystem::~MountedFileSystem() {
    if (m_mounted) {
        // A FUSE driver may still be writing back; a lazy unmount follows
        // only when the plain one is refused.
        for (int attempt = 0; attempt < 50 && !Shell("umount '" + m_dir + "'"); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Runs whether or not the plain unmount succeeded; after a success it just fails quietly.
        Shell("umount -l '" + m_dir + "'");
    }
    if (!m_device.empty()) {
        // Also runs when the constructor stopped after setting up the device, so the loop device
        // is released in every case.
        Shell("losetup -d '" + m_device + "'");
    }
}

bool MountedFileSystem::UnmountLazily() {
    // m_mounted follows the command's result, so a refused unmount leaves it true for the
    // destructor.
    m_mounted = !Shell("umount -l '" + m_dir + "'");
    return !m_mounted;
}

bool MountedFileSystem::Unmount() {
    m_mounted = !Shell("umount '" + m_dir + "'");
    return !m_mounted;
}

bool MountedFileSystem::Mount() {
    // Repeats the command filled in by the constructor; without a constructed mount command, this
    // runs only the DEV and DIR assignments.
    m_mounted = Shell(m_mountCommand);
    return m_mounted;
}

std::string MountedFileSystem::Fill(const char* command) const {
    return "DEV='" + m_device + "' DIR='" + m_dir + "'; " + command;
}

}  // namespace quenby::test
