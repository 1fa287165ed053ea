#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

namespace quenby::test {

// How a file system keeps the read-only attribute of a photo protected in
// the camera, so that a test can set it in the image.
enum class Attributes : std::uint8_t { None, Fat, ExFat };

struct FileSystemKind {
    const char* Name;
    const char* KernelType;  // must stand in /proc/filesystems
    const char* Make;        // shell command, "$DEV" is the loop device; empty: none
    const char* Mount;       // shell command with "$DEV" and "$DIR"
    int SizeMiB;
    bool IgnoresCase;  // and refuses names with ":" and the like
    bool KillTest;
    Attributes ReadOnly;
    bool HidesWriteProtection;  // the FUSE drivers show a protected photo as writable
};

// The file systems photos go to: disks, cards and their FUSE drivers.
extern const std::span<const FileSystemKind> kKinds;
// The kind of that name in kKinds.
const FileSystemKind& KindNamed(const std::string& name);

void PrintTo(const FileSystemKind& row, std::ostream* out);

// `text` with every `key` replaced by `value`.
std::string Fill(std::string text, const std::string& key, const std::string& value);
// Runs a shell command quietly; true when it succeeded.
bool Shell(const std::string& command);

// A file system on a loop device over an image file, mounted for one test
// and taken down again however the test ends. Needs root, loop devices and
// (for the FUSE drivers) /dev/fuse; Skip says what this machine lacks.
class MountedFileSystem {
public:
    // Mounts at `folder`/mnt, its image at `folder`/fs.img.
    MountedFileSystem(const FileSystemKind& kind, const std::string& folder);
    MountedFileSystem(const MountedFileSystem&) = delete;
    MountedFileSystem& operator=(const MountedFileSystem&) = delete;
    ~MountedFileSystem();

    const std::string& Skip() const { return m_skip; }
    const std::string& Error() const { return m_error; }
    std::string operator/(const std::string& relative) const { return m_dir + "/" + relative; }
    const std::string& Device() const { return m_device; }

    // As a desktop does with a drive that was pulled out: the mount point
    // shows the folder below at once, and open files still reach the drive.
    bool UnmountLazily();
    bool Unmount();
    bool Mount();

private:
    std::string Fill(const char* command) const;

    std::string m_image;
    std::string m_dir;
    std::string m_device;
    std::string m_skip;
    std::string m_error;
    std::string m_mountCommand;
    bool m_mounted = false;
};

}  // namespace quenby::test
