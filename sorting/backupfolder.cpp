/*
 * Checks a run's backup folder before anything is copied. The folder must exist, and it must not
 * be, or lie inside, the target folder or any source folder. Paths are compared only after
 * RealPath resolves them. The first problem found is returned as readable text, and empty text
 * means there is none.
 */
#include "sorting/backupfolder.h"

#include "platform/files/folderexists.h"
#include "platform/files/pathsep.h"
#include "platform/files/realpath.h"

namespace quenby {
namespace {

// Whether `inner` is `outer` or lies below it; both real paths.
bool Within(const std::string& inner, const std::string& outer) {
    // The separator keeps a sibling that shares a prefix from counting as inside: a backup
    // D:\Photos2 does not lie within a target D:\Photos.
    const std::string folder = platform::WithTrailingSeparator(outer);
    return inner == outer || inner.starts_with(folder);
}

}  // namespace

std::string BackupFolderProblem(const SortOptions& options) {
    if (options.BackupRoot.empty()) {
        return {};
    }
    std::string backup;
    if (!platform::FolderExists(options.BackupRoot) ||
        !platform::RealPath(options.BackupRoot, backup)) {
        return "the backup folder " + options.BackupRoot +
               " does not exist or is no folder (is its drive connected?)";
    }
    std::string target;
    // A target or source that RealPath cannot resolve is skipped by this check rather than
    // reported.
    if (platform::RealPath(options.TargetRoot, target) && Within(backup, target)) {
        return backup == target
                   ? "the backup folder " + options.BackupRoot +
                         " is the target folder; the second copy needs a folder of its own"
                   : "the backup folder " + options.BackupRoot + " lies inside the target folder " +
                         options.TargetRoot;
    }
    for (const std::string& source : options.SourceFolders) {
        std::string real;
        if (platform::RealPath(source, real) && Within(backup, real)) {
            return "the backup folder " + options.BackupRoot + " lies inside the source folder " +
                   source;
        }
    }
    return {};
}

}  // namespace quenby
