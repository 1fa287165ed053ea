#pragma once

#include <string>

#include "sorting/sortrun.h"

namespace quenby {

// Why the run's backup folder cannot take the second copies, for a person
// to read; empty when it can, or when no backup is asked for. It must be
// there (a backup drive that is not plugged in is no place for copies), and
// it must lie neither inside the target nor inside a source, nor be the
// target: the copies would land among the files the run sorts.
std::string BackupFolderProblem(const SortOptions& options);

}  // namespace quenby
