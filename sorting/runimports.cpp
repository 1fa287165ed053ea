/*
 * Wraps the memory of imported photos for one run. It resolves the target to its real path and
 * opens the memory unless a dry run finds no file there. LookUp answers on helper threads, each
 * through its own connection, and stores the answer in the record. ImportedBefore reuses that
 * answer or asks the main connection. Remember queues each copy, and Write commits the queue in
 * batches, each only after the copies have been made durable.
 */
#include "sorting/runimports.h"

#include "platform/files/fileops.h"
#include "platform/files/pathsep.h"
#include "platform/files/realpath.h"

namespace quenby {

namespace {

// Copies remembered in one transaction: a crash loses at most these, whose
// sources are still on the card then, and writing them costs little.
constexpr std::size_t kBatch = 1000;

// One shared empty string marks a record as looked up but not held, which stays distinct from
// null, meaning not looked up.
const std::shared_ptr<const std::string>& NotImported() {
    static const auto none = std::make_shared<const std::string>();
    return none;
}

}  // namespace

std::string ImportTarget(const std::string& targetRoot) {
    const std::string root = platform::WithoutTrailingSeparator(targetRoot);
    std::string real;
    // When the path cannot be resolved, the root without its trailing separator is used, so
    // "D:/Photos/" and "D:/Photos" still match.
    return platform::RealPath(root, real) ? real : root;
}

RunImports::RunImports(const SortOptions& options)
    : m_path(options.ImportMemoryFile.empty() ? DefaultImportMemoryPath()
                                              : options.ImportMemoryFile),
      m_target(ImportTarget(options.TargetRoot)),
      m_writes(!options.DryRun) {
    // A preview makes no memory where there is none; it has nothing to tell.
    if (m_writes || platform::FileEntryExists(m_path)) {
        m_memory.emplace(ImportMemory::Open(m_path));
    }
}

void RunImports::LookUp(Suchrecord& record) const {
    if (!m_memory) {
        return;
    }
    try {
        ImportMemory* reader = nullptr;
        {
            const std::lock_guard lock(m_readersMutex);
            // The map is touched only under the lock; the query itself runs outside it, on this
            // thread's own connection, created on first use.
            std::unique_ptr<ImportMemory>& mine = m_readers[std::this_thread::get_id()];
            if (!mine) {
                mine = std::make_unique<ImportMemory>(ImportMemory::Open(m_path));
            }
            reader = mine.get();
        }
        const std::optional<std::string> copy =
            reader->ImportedCopy(m_target, record.Onlyname, record.Size, record.LastWriteTime);
        record.ImportedCopy = copy ? std::make_shared<const std::string>(*copy) : NotImported();
    } catch (const ImportMemoryError&) {
        // Null rather than NotImported, so ImportedBefore asks the memory again instead of taking
        // the file as new.
        record.ImportedCopy = nullptr;
    }
}

std::optional<std::string> RunImports::ImportedBefore(const Suchrecord& record) {
    if (record.ImportedCopy) {
        // The shared empty string: the lookup found nothing, so the memory is not asked again.
        if (record.ImportedCopy->empty()) {
            return std::nullopt;
        }
        return *record.ImportedCopy;
    }
    if (!m_memory) {
        return std::nullopt;
    }
    return m_memory->ImportedCopy(m_target, record.Onlyname, record.Size, record.LastWriteTime);
}

void RunImports::Remember(const Suchrecord& record, const std::string& copy) {
    if (m_writes && m_memory) {
        m_memory->Record(m_target, record.Onlyname, record.Size, record.LastWriteTime, copy);
    }
}

bool RunImports::Write(const std::function<platform::FileStatus()>& makeCopiesDurable, bool always,
                       std::string& failure) {
    // With `always` false and 999 copies queued, this returns true and writes nothing; the
    // thousandth copy triggers the write.
    if (!m_memory || m_memory->Queued() == 0 || (!always && m_memory->Queued() < kBatch)) {
        return true;
    }
    // Nothing is remembered that a power cut could still take away.
    if (const platform::FileStatus durable = makeCopiesDurable(); !durable) {
        failure = "its copy is not known to be on the disk: " + durable.Reason;
        return false;
    }
    try {
        // Commit runs only after makeCopiesDurable succeeded, so no remembered copy can still be
        // lost by a power cut.
        m_memory->Commit();
    } catch (const ImportMemoryError& error) {
        failure = error.what();
        return false;
    }
    return true;
}

}  // namespace quenby
