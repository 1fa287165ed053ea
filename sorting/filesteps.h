#pragma once

#include <cstddef>
#include <memory>

#include "sorting/companions.h"
#include "sorting/sortrun.h"

namespace quenby {

// The steps of one run for the files it found: each file copied into its
// day folder (and onto the backup drive), its source deleted where asked
// and safe, every step a message line. The run's own; it works through the
// effects chosen for the run, real or foretold.
class FileSteps {
public:
    FileSteps(const SortOptions& options, MessageList& messages, SortCounts& counts,
              const ProblemCallback& problems, const StopRequest* stop);
    FileSteps(const FileSteps&) = delete;
    FileSteps& operator=(const FileSteps&) = delete;
    ~FileSteps();

    // While the files are still being found, on the threads that read their
    // details: what stands under each one's name already.
    void LookUpTaken(Suchrecord& record) const;
    // True once the run must end: the target, or the backup, is no longer
    // where it was.
    bool Stopped() const;
    // Before the first step: each record's day folder, and a listing of
    // those that are there already.
    void ListDayFoldersAhead(const FoundFiles& found, unsigned helpers);
    // The step for found[index].
    void Run(const FoundFiles& found, std::size_t index);
    // The steps for a group of files kept together: with keep-both one
    // number for them all, and no source deleted unless all may go.
    void RunGroup(const FoundFiles& found, const FileGroup& group,
                  const std::vector<MemberName>& names);
    // After the last step: what is left to write down.
    void Finish();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quenby
