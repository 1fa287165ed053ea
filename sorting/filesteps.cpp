#include "sorting/filesteps.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/parallel.h"
#include "base/sidetask.h"
#include "base/stringtable.h"
#include "platform/files/namekey.h"
#include "platform/files/pathsep.h"
#include "platform/files/preview.h"
#include "sorting/datenaming.h"
#include "sorting/runeffects.h"
#include "sorting/runimports.h"

namespace quenby {

namespace {

bool StopRequested(const StopRequest* stop) {
    return stop != nullptr && stop->Requested();
}

// The names a copy may take, the first beside a different file of its own
// name numbered 2: "IMG_0001.JPG" then "IMG_0001-2.JPG". The number goes
// before the tail, for a single file its extension (a name without one, or
// a hidden one such as ".profile", gets it at its end).
struct CopyNames {
    std::string Base;
    std::string Tail;

    std::string Of(int number) const {
        return number == 1 ? Base + Tail : Base + "-" + std::to_string(number) + Tail;
    }
};

constexpr int kMostNumbers = 99'999;

constexpr std::string_view kImportedBefore = "File %s was imported before";

// FAT keeps last-write times in steps of two seconds: a copy there carries
// its source's time only that closely.
constexpr std::uint64_t kFatTimeStep = 2 * 10'000'000;

bool SameFacts(const platform::FileFacts& a, const platform::FileFacts& b) {
    const std::uint64_t apart = a.LastWriteTime > b.LastWriteTime
                                    ? a.LastWriteTime - b.LastWriteTime
                                    : b.LastWriteTime - a.LastWriteTime;
    return a.Size == b.Size && apart < kFatTimeStep;
}

}  // namespace

class FileSteps::Impl {
public:
    Impl(const SortOptions& options, MessageList& messages, SortCounts& counts,
         const ProblemCallback& problems, const StopRequest* stop)
        : m_options(options),
          m_messages(messages),
          m_counts(counts),
          m_problems(problems),
          m_stop(stop),
          m_root(platform::WithTrailingSeparator(options.TargetRoot)),
          m_naming(LayoutDateNaming(options.LayoutIndex, options.SeparatorChar,
                                    options.FallbackDatePattern.empty()
                                        ? RegionalDatePattern()
                                        : options.FallbackDatePattern)),
          m_effects(options.DryRun ? MakeForetoldEffects(options)
                                   : MakeRealEffects(options, stop, m_naming)) {
        if (options.OnlyNew) {
            m_imports.emplace(options);
        }
        if (!options.BackupRoot.empty()) {
            m_backup = std::make_unique<Backup>();
            m_backup->Options = options;
            m_backup->Options.TargetRoot = options.BackupRoot;
            m_backup->Root = platform::WithTrailingSeparator(options.BackupRoot);
            m_backup->Effects = options.DryRun
                                    ? MakeForetoldEffects(m_backup->Options)
                                    : MakeRealEffects(m_backup->Options, stop, m_naming, "backup");
            if (!options.DryRun) {
                m_alongside = std::make_unique<SideTask>();
            }
        }
    }

    // Runs on the threads that read the files' details.
    // What was imported before needs no look in the target.
    void LookUpTaken(Suchrecord& record) const {
        if (m_imports) {
            m_imports->LookUp(record);
            if (record.ImportedCopy && !record.ImportedCopy->empty()) {
                return;
            }
        }
        // A file kept together takes its group's day and name, not yet known.
        if (!m_options.KeepTogether) {
            m_effects->LookUpTaken(record);
        }
    }

    // True once the run must end: the target, or the backup, is no longer
    // where it was.
    bool Stopped() const { return !StopReason().empty(); }

    // The step for found[index]; ListDayFoldersAhead(found) comes first.
    void Run(const FoundFiles& found, std::size_t index) {
        if (const std::optional<Deletion> deletion =
                Step(found, index, NamesOf(found[index], nullptr), 0)) {
            DeleteSource(*deletion->Record, deletion->Copied);
        }
    }

    // The steps for a group of files kept together, one after another:
    // with keep-both under one number for them all, and with DeleteSources
    // no source goes unless every member's may.
    void RunGroup(const FoundFiles& found, const FileGroup& group,
                  const std::vector<MemberName>& names) {
        const int number = GroupNumber(found, group, names);
        std::vector<Deletion> ready;
        bool whole = true;
        for (std::size_t i = group.First; i < group.First + group.Count; ++i) {
            std::optional<Deletion> deletion = Step(found, i, NamesOf(found[i], &names[i]), number);
            if (deletion) {
                ready.push_back(*deletion);
            }
            whole = whole && deletion.has_value();
        }
        for (const Deletion& deletion : ready) {
            if (whole) {
                DeleteSource(*deletion.Record, deletion.Copied);
            } else {
                Report("kept " + deletion.Record->Dateiname +
                           ": not every file of its group is safely copied",
                       false);
            }
        }
    }

    // Writes what the memory of imported photos still has queued.
    void Finish() {
        if (m_imports) {
            WriteImports(true);
        }
    }

    // Works out each record's day folder once, and lists, before the first
    // step, every one the records need that is there already, several at
    // once: one after another, each at the first file of its day, they would
    // hold up a run whose copies exist. Each listing is taken up at that
    // first file, when the folder is still the same; whatever is put there
    // meanwhile is still safe, as the copy never replaces a file.
    void ListDayFoldersAhead(const FoundFiles& found, unsigned helpers) {
        std::vector<DayPath*> days;
        std::unordered_set<std::string_view> seen;
        m_dayOfRecord.reserve(found.size());
        for (const Suchrecord& record : found) {
            const std::size_t known = m_days.size();
            DayPath& day = DayPathOf(DayOf(record, m_options));
            m_dayOfRecord.push_back(&day);
            // A day of photos imported before only needs no listing.
            const bool imported = record.ImportedCopy && !record.ImportedCopy->empty();
            if ((m_days.size() != known || m_imports) && !imported &&
                seen.insert(day.Path).second) {
                days.push_back(&day);
            }
        }
        // The backup's day folders are listed beside the target's.
        struct Listing {
            const RunEffects* Effects;
            const std::string* Name;
            std::string Path;
        };
        std::vector<Listing> listings;
        for (const DayPath* day : days) {
            if (m_effects->CanList()) {
                listings.push_back({m_effects.get(), &day->Name, day->Path});
            }
            if (m_backup && m_backup->Effects->CanList()) {
                listings.push_back(
                    {m_backup->Effects.get(), &day->Name, m_backup->Root + day->Name});
            }
        }
        std::vector<std::optional<ListedDay>> listed(listings.size());
        RunInParallel(listings.size(), helpers, [&](std::size_t i) {
            if (!StopRequested(m_stop)) {
                listed[i] = listings[i].Effects->ListAhead(*listings[i].Name, listings[i].Path);
            }
        });
        for (std::size_t i = 0; i < listings.size(); ++i) {
            if (listed[i]) {
                m_listedAhead.emplace(listings[i].Path, std::move(*listed[i]));
            }
        }
    }

private:
    // The photos of one day lie scattered over a card: each day's folder
    // path is written once, and its folder looked up by path until it is
    // there (several days share one where the date pattern leaves out the day).
    struct DayPath {
        std::string Name;
        std::string Path;
        DayFolder* Folder = nullptr;
        DayFolder* BackupFolder = nullptr;  // the same day's on the backup drive
        bool BackupCreated = false;         // made, and its line not yet said
    };

    // The backup drive's: the run's options rooted there, its effects, and
    // why its last day folder could not be made.
    struct Backup {
        SortOptions Options;
        std::string Root;
        std::unique_ptr<RunEffects> Effects;
        std::string FolderFailure;
    };

    // What a file's step came to in the target.
    struct Placed {
        std::optional<platform::CopyResult> Copy;  // the copy made now
        bool SameThere = false;                    // the name held this file's copy already
    };

    // The second copy made beside the first.
    struct Alongside {
        std::string Target;  // the target path it was made for
        std::string Path;    // on the backup drive
        platform::CopyResult Copy;
    };

    // Waits for the second copy under way however the first one's step ends.
    struct AlongsideWait {
        explicit AlongsideWait(SideTask* task) : Task(task) {}
        AlongsideWait(const AlongsideWait&) = delete;
        AlongsideWait& operator=(const AlongsideWait&) = delete;
        ~AlongsideWait() {
            if (Task != nullptr) {
                try {
                    Task->Wait();
                } catch (...) {  // the task keeps its own failure as its copy's
                }
            }
        }

        SideTask* Task;
    };

    // What the backup drive holds of a file after its step.
    struct SecondCopyState {
        bool Holds = true;  // it holds the file, or the run has no backup
        std::string Path;
        std::string NotOnDisk;  // why its copy is not known to be on the disk
    };

    // A source whose copies are safe, to be deleted.
    struct Deletion {
        const Suchrecord* Record;
        platform::FileIdentity Copied;
    };

    // The names a record's copy may take; for a member of a group, its tail
    // stays and a renamed one shares the group's name.
    CopyNames NamesOf(const Suchrecord& record, const MemberName* member) const {
        if (member == nullptr) {
            std::string name = CopyName(record, m_options, m_naming);
            const std::size_t dot = name.rfind('.');
            const std::size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
            return {name.substr(0, cut), name.substr(cut)};
        }
        const std::string& own = record.Onlyname;
        std::string tail = own.substr(own.size() - member->Tail);
        if (!m_options.RenameFiles) {
            return {own.substr(0, own.size() - member->Tail), std::move(tail)};
        }
        // A phone's edit beside its photo keeps a mark, or both would
        // claim one name.
        return {CopyName(record, m_options, m_naming), (member->Edit ? "-E" : "") + tail};
    }

    // The first number under which no member's name holds a different
    // file; 0 where each member finds its own (no keep-both, or one file).
    int GroupNumber(const FoundFiles& found, const FileGroup& group,
                    const std::vector<MemberName>& names) {
        if (m_options.OnNameClash != NameClash::KeepBoth || group.Count < 2) {
            return 0;
        }
        DayPath& day = *m_dayOfRecord[group.First];
        DayFolder* const folder = OpenDay(day);
        if (folder == nullptr || Stopped()) {
            return 1;
        }
        for (int number = 1; number < kMostNumbers; ++number) {
            bool free = true;
            for (std::size_t i = group.First; free && i < group.First + group.Count; ++i) {
                if (m_imports && m_imports->ImportedBefore(found[i])) {
                    continue;
                }
                const std::string name = NamesOf(found[i], &names[i]).Of(number);
                const std::string target = day.Path + platform::kPathSeparator + name;
                free = !TargetExists(folder, name, target) ||
                       Compare(*m_effects, found[i], folder, name, target, false, false).Result !=
                           platform::Likeness::Different;
            }
            if (free) {
                return number;
            }
        }
        return kMostNumbers;
    }

    // The day folder, opened or made at its first file.
    DayFolder* OpenDay(DayPath& day) {
        if (day.Folder == nullptr) {
            bool created = false;
            day.Folder =
                m_effects->Day(day.Name, day.Path, TakeAhead(day.Path), created, m_folderFailure);
            if (created) {
                m_messages.Add(FormatText(LoadStr(kStrFolderCreated), {day.Path}));
            }
        }
        return day.Folder;
    }

    // Copies found[index] under the first of `names` that is free, or under
    // the one `number` gives; the source to delete when it may go.
    std::optional<Deletion> Step(const FoundFiles& found, std::size_t index, const CopyNames& names,
                                 int number) {
        const Suchrecord& record = found[index];
        DayPath& day = *m_dayOfRecord[index];
        const std::string& folder = day.Path;
        const std::string name = names.Of(number == 0 ? 1 : number);
        std::string target = folder;
        target.push_back(platform::kPathSeparator);
        target += name;
        // A prefix such as "../../x_" would put the copy outside its day
        // folder, and "." or ".." names no file: such a name is never used.
        if (!IsPlainFileName(name)) {
            ++m_counts.Failed;
            m_messages.Add(FormatText(LoadStr(kStrCouldNotCopy), {record.Dateiname, target}));
            Report("cannot copy " + record.Dateiname + " to " + target +
                   ": prefix and suffix make no plain file name");
            return std::nullopt;
        }
        if (m_imports) {
            if (const std::optional<std::string> copy = m_imports->ImportedBefore(record)) {
                m_messages.Add(FormatText(kImportedBefore, {record.Dateiname}));
                if (m_options.DeleteSources && record.DateFailure.empty()) {
                    return ImportedMayGo(record, *copy);
                }
                return std::nullopt;
            }
        }
        OpenDay(day);
        if (Stopped()) {
            Fail(record, target, StopReason());
            return std::nullopt;
        }
        if (!record.DateFailure.empty()) {
            Report("cannot read the capture date of " + record.Dateiname + ": " +
                   record.DateFailure + "; it goes by its last-write time" +
                   (m_options.DeleteSources ? " and stays where it is" : ""));
        }

        // The second copy is made at the same time as the first, from the
        // same file, where both names are free: the system reads the card
        // once for both, and the two drives are written at once.
        Alongside along;
        const bool alongside = StartAlongside(record, day, target, along);
        Placed placed;
        {
            const AlongsideWait waiting{alongside ? m_alongside.get() : nullptr};
            placed = CopyUnderFreeName(record, day.Folder, names, number, target);
        }
        const Alongside* second = nullptr;
        if (alongside && along.Target == target && (placed.Copy || placed.SameThere)) {
            second = &along;
        } else if (alongside) {
            Stray(record, day, along);
        }
        if (placed.SameThere) {
            // A library sorted before the memory existed is learnt this way,
            // once the backup holds the file too.
            if (SecondCopy(record, day, target, nullptr, second).Holds && m_imports) {
                m_imports->Remember(record, target.substr(m_root.size()));
            }
            return std::nullopt;
        }
        if (!placed.Copy) {
            return std::nullopt;
        }
        const platform::CopyResult* const copy = &*placed.Copy;
        ++m_counts.Copied;
        m_messages.Add(FormatText(LoadStr(kStrCopiedFile), {record.Dateiname, target}));
        const SecondCopyState backedUp = SecondCopy(record, day, target, copy, second);
        // Only a copy that is whole and will be on the disk is remembered.
        const bool remembered = m_imports && backedUp.Holds &&
                                copy->Outcome == platform::CopyOutcome::Copied &&
                                (day.Folder == nullptr || day.Folder->FlushFailure.empty());
        if (remembered) {
            m_imports->Remember(record, target.substr(m_root.size()));
        }
        if (!m_options.DeleteSources || !record.DateFailure.empty()) {
            if (remembered) {
                WriteImports(false);
            }
            return std::nullopt;
        }
        // The source goes only when every flush its copy depends on
        // succeeded: otherwise the copy may vanish with the next power cut.
        if (copy->Outcome == platform::CopyOutcome::CopiedNotFlushed) {
            KeptNotOnDisk(record, target, copy->Reason);
        } else if (copy->Outcome == platform::CopyOutcome::CopiedMoreThanItsSize) {
            Report("kept " + record.Dateiname + ": " + copy->Reason +
                   "; its copy holds every byte read");
        } else if (day.Folder != nullptr && !day.Folder->FlushFailure.empty()) {
            KeptNotOnDisk(record, target, day.Folder->FlushFailure);
        } else if (!backedUp.Holds) {
            // Why the backup lacks it was said with its line.
        } else if (!backedUp.NotOnDisk.empty()) {
            KeptNotOnDisk(record, backedUp.Path, backedUp.NotOnDisk);
        } else if (!DestinationsStillThere()) {
            Report("kept " + record.Dateiname + ": " + StopReason());
        } else if (m_imports && !WriteImports(true, &record)) {
            // Its source goes only once the memory holds it.
        } else {
            return Deletion{&record, copy->Source};
        }
        return std::nullopt;
    }

    const std::string& StopReason() const {
        if (m_backup && m_effects->StopReason().empty()) {
            return m_backup->Effects->StopReason();
        }
        return m_effects->StopReason();
    }

    // Whether the target, and the backup, still lead to the folders the run
    // began with: no source goes on the strength of a copy out of reach.
    bool DestinationsStillThere() {
        return m_effects->TargetStillThere(std::chrono::milliseconds{}) &&
               (!m_backup || m_backup->Effects->TargetStillThere(std::chrono::milliseconds{}));
    }

    // The copies made so far made durable on the target and the backup.
    platform::FileStatus MakeCopiesDurable() {
        platform::FileStatus durable = m_effects->MakeCopiesDurable();
        if (durable && m_backup) {
            durable = m_backup->Effects->MakeCopiesDurable();
        }
        return durable;
    }

    // The second copy on the backup drive, in the same day folder under the
    // name the target's copy took (`target`): the one made alongside, when
    // it was; else made from the copy made now, `made`, so that the card is
    // read once; from the file itself when the target held it already. One
    // that is there already reads "exists", unless the target's own line
    // said so.
    SecondCopyState SecondCopy(const Suchrecord& record, DayPath& day, const std::string& target,
                               const platform::CopyResult* made, const Alongside* alongside) {
        SecondCopyState state;
        if (!m_backup) {
            return state;
        }
        Backup& backup = *m_backup;
        RunEffects& effects = *backup.Effects;
        const std::string name = target.substr(day.Path.size() + 1);
        const std::string folder = backup.Root + day.Name;
        state.Path = folder;
        state.Path.push_back(platform::kPathSeparator);
        state.Path += name;
        state.Holds = false;
        DayFolder* const into = OpenBackupDay(day);
        if (!effects.StopReason().empty() || into == nullptr) {
            Fail(record, state.Path,
                 effects.StopReason().empty() ? backup.FolderFailure : effects.StopReason());
            return state;
        }
        platform::CopyResult copy;
        copy.Outcome = platform::CopyOutcome::Exists;
        if (alongside != nullptr) {
            copy = alongside->Copy;
        } else if (!TargetExists(into, name, state.Path)) {
            const CopyFrom from =
                made != nullptr ? CopyFrom{&target, made->Source.LastWrite} : CopyFrom{};
            copy = effects.Copy(record, from, *into, name, state.Path);
        }
        if (copy.Outcome == platform::CopyOutcome::Failed) {
            Fail(record, state.Path, copy.Reason);
            return state;
        }
        if (copy.Outcome == platform::CopyOutcome::Exists) {
            // Where the source is to go, only the bytes tell.
            const platform::FileComparison same =
                Compare(effects, record, into, name, state.Path, false,
                        !m_options.RenameFiles && !m_options.DeleteSources);
            if (same.Result != platform::Likeness::Same) {
                Fail(record, state.Path,
                     same.Result == platform::Likeness::Different
                         ? "a different file has its name in the backup"
                         : "cannot tell whether it holds the same: " + same.Reason);
                return state;
            }
            if (made != nullptr) {
                m_messages.Add(FormatText(LoadStr(kStrFileExists), {state.Path}));
            }
            state.Holds = true;
            return state;
        }
        Taken(effects, into, name, record);
        ++m_counts.BackupCopied;
        m_messages.Add(FormatText(LoadStr(kStrCopiedFile), {record.Dateiname, state.Path}));
        state.Holds = true;
        if (copy.Outcome != platform::CopyOutcome::Copied) {
            state.NotOnDisk = copy.Reason;
        } else if (!into->FlushFailure.empty()) {
            state.NotOnDisk = into->FlushFailure;
        }
        return state;
    }

    // The backup's day folder, opened or made at its first file; its line
    // is said with the first copy's.
    DayFolder* OpenBackupDay(DayPath& day) {
        RunEffects& effects = *m_backup->Effects;
        if (day.BackupFolder == nullptr && effects.StopReason().empty()) {
            const std::string folder = m_backup->Root + day.Name;
            bool created = false;
            day.BackupFolder =
                effects.Day(day.Name, folder, TakeAhead(folder), created, m_backup->FolderFailure);
            day.BackupCreated = created;
        }
        if (day.BackupCreated) {
            day.BackupCreated = false;
            m_messages.Add(FormatText(LoadStr(kStrFolderCreated), {m_backup->Root + day.Name}));
        }
        return day.BackupFolder;
    }

    // Starts the second copy of a file beside the first where the target's
    // folder is open and both names are free; false where the steps make it
    // one after the other.
    bool StartAlongside(const Suchrecord& record, DayPath& day, const std::string& target,
                        Alongside& along) {
        if (!m_alongside || day.Folder == nullptr || Stopped()) {
            return false;
        }
        const std::string name = target.substr(day.Path.size() + 1);
        if (TargetExists(day.Folder, name, target)) {
            return false;
        }
        RunEffects& effects = *m_backup->Effects;
        if (day.BackupFolder == nullptr) {
            const std::string folder = m_backup->Root + day.Name;
            bool created = false;
            day.BackupFolder =
                effects.Day(day.Name, folder, TakeAhead(folder), created, m_backup->FolderFailure);
            day.BackupCreated = created;
        }
        DayFolder* const into = day.BackupFolder;
        along.Target = target;
        along.Path = m_backup->Root + day.Name + platform::kPathSeparator + name;
        if (into == nullptr || !effects.StopReason().empty() ||
            TargetExists(into, name, along.Path)) {
            return false;
        }
        // Only this task touches the backup's effects and folder until it is
        // waited for.
        m_alongside->Start([&effects, &record, into, name, &along] {
            try {
                along.Copy = effects.Copy(record, CopyFrom{}, *into, name, along.Path);
            } catch (const std::exception& error) {
                along.Copy = platform::CopyResult{};
                along.Copy.Reason = error.what();
            }
        });
        return true;
    }

    // A second copy made alongside for a name the first did not take (a
    // file put there meanwhile) is a whole copy of the file all the same.
    void Stray(const Suchrecord& record, DayPath& day, const Alongside& along) {
        const platform::CopyOutcome outcome = along.Copy.Outcome;
        if (outcome == platform::CopyOutcome::Failed || outcome == platform::CopyOutcome::Exists) {
            return;
        }
        OpenBackupDay(day);
        Taken(*m_backup->Effects, day.BackupFolder,
              along.Path.substr(along.Path.rfind(platform::kPathSeparator) + 1), record);
        ++m_counts.BackupCopied;
        m_messages.Add(FormatText(LoadStr(kStrCopiedFile), {record.Dateiname, along.Path}));
    }

    // The day's listing made ahead, when it was.
    std::optional<ListedDay> TakeAhead(const std::string& path) {
        auto ahead = m_listedAhead.extract(path);
        if (!ahead) {
            return std::nullopt;
        }
        return std::move(ahead.mapped());
    }

    // Copies the record under `name`, or, to keep both files, under the
    // first numbered name that is free or holds the same content. A step
    // that ends without a copy gets its line here. `target` ends as the
    // path that was copied to, or found taken.
    Placed CopyUnderFreeName(const Suchrecord& record, DayFolder* day, const CopyNames& names,
                             int fixed, std::string& target) {
        const std::string folder =
            target.substr(0, target.size() - names.Of(fixed == 0 ? 1 : fixed).size());
        const bool keepBoth = m_options.OnNameClash == NameClash::KeepBoth;
        const int last = keepBoth && fixed == 0 ? kMostNumbers : std::max(fixed, 1);
        for (int number = std::max(fixed, 1); number <= last; ++number) {
            const std::string candidate = names.Of(number);
            target = folder + candidate;
            platform::CopyResult copy;
            copy.Outcome = platform::CopyOutcome::Exists;
            if (!TargetExists(day, candidate, target)) {
                copy = day != nullptr ? m_effects->Copy(record, CopyFrom{}, *day, candidate, target)
                                      : platform::CopyResult{};
            }
            switch (copy.Outcome) {
                case platform::CopyOutcome::Copied:
                case platform::CopyOutcome::CopiedNotFlushed:
                case platform::CopyOutcome::CopiedMoreThanItsSize:
                    Taken(*m_effects, day, candidate, record);
                    return Placed{copy};
                case platform::CopyOutcome::Failed:
                    Fail(record, target, day == nullptr ? m_folderFailure : copy.Reason);
                    return {};
                case platform::CopyOutcome::Exists:
                    // Maybe another run was faster, or the file system ignores
                    // letter case and holds the name in another case.
                    break;
            }
            // Keeping both, only the bytes tell; skipping, the same size and
            // time already say it is this photo's copy, and a different
            // photo is reported, though it stays where it is either way.
            // Renamed, all photos of a day share one name, which then says
            // nothing: a burst of raw files has one size and one second.
            const platform::FileComparison same =
                Compare(*m_effects, record, day, candidate, target, number == 1,
                        !keepBoth && !m_options.RenameFiles);
            if (keepBoth && same.Result == platform::Likeness::Different) {
                continue;
            }
            // A source this run has moved already (a file that two
            // patterns select) reads as existing, as it does without
            // keeping both.
            if (keepBoth && same.Result == platform::Likeness::Unknown &&
                platform::FileEntryExists(record.Dateiname)) {
                Fail(record, target, "cannot tell whether it holds the same: " + same.Reason);
                return {};
            }
            m_messages.Add(FormatText(LoadStr(kStrFileExists), {target}));
            if (same.Result == platform::Likeness::Same) {
                return Placed{std::nullopt, true};
            }
            if (!keepBoth && same.Result == platform::Likeness::Different) {
                Report("not copied " + record.Dateiname + ": " +
                           std::string(SortProblem::kNameTakenReason),
                       true, SortProblem::Kind::NameTakenByOther);
            } else if (!keepBoth && same.Result == platform::Likeness::Unknown &&
                       platform::FileEntryExists(record.Dateiname)) {
                Report("not copied " + record.Dateiname + ": cannot tell whether " + target +
                       " holds the same: " + same.Reason);
            }
            return {};
        }
        Fail(record, target, "every numbered name up to this one is taken");
        return {};
    }

    // Whether the file under a taken name holds what the record's file
    // holds: sizes first, then (unless equal times may tell) the bytes,
    // where the effects may read them.
    platform::FileComparison Compare(const RunEffects& effects, const Suchrecord& record,
                                     DayFolder* day, const std::string& name,
                                     const std::string& target, bool ownName,
                                     bool timesTell) const {
        std::string taken = target;
        std::optional<platform::FileFacts> facts;
        const platform::FileFacts found{record.Size, record.LastWriteTime};
        if (day != nullptr) {
            facts = TakenFacts(effects, record, *day, name, ownName, taken);
            if (facts && facts->Size == 0 && found.Size != 0) {
                facts = effects.Settled(*day, name, *facts);
            }
        }
        if (facts && facts->Size != found.Size) {
            return {platform::Likeness::Different, {}};
        }
        if (facts && (!effects.ReadsBytes() || (timesTell && SameFacts(*facts, found)))) {
            return {
                SameFacts(*facts, found) ? platform::Likeness::Same : platform::Likeness::Different,
                {}};
        }
        return effects.CompareBytes(record.Dateiname, taken);
    }

    // The size and time of what stands under a taken name: the record's own
    // name was looked up while the files were found, any other once per
    // name here. `taken` becomes what stands for that file.
    std::optional<platform::FileFacts> TakenFacts(const RunEffects& effects,
                                                  const Suchrecord& record, DayFolder& day,
                                                  const std::string& name, bool ownName,
                                                  std::string& taken) const {
        if (ownName && day.TakenAhead && record.TakenInTarget) {
            return record.TakenInTarget;
        }
        const std::string key = platform::FolderNameKey(name);
        effects.TakenFile(day, key, taken);
        auto known = day.Facts.find(key);
        if (known == day.Facts.end()) {
            known = day.Facts.emplace(key, effects.TakenFacts(day, name, taken)).first;
        }
        return known->second;
    }

    // Keeps the run's knowledge of the folder up to date with its own copy.
    static void Taken(RunEffects& effects, DayFolder* day, const std::string& name,
                      const Suchrecord& record) {
        if (day == nullptr) {
            return;
        }
        const std::string key = platform::FolderNameKey(name);
        if (day->Listed) {
            day->Files.insert(key);
        }
        day->Facts.erase(key);
        effects.Copied(*day, key, record);
    }

    void Fail(const Suchrecord& record, const std::string& target, const std::string& reason) {
        ++m_counts.Failed;
        m_messages.Add(FormatText(LoadStr(kStrCouldNotCopy), {record.Dateiname, target}));
        Report("cannot copy " + record.Dateiname + " to " + target + ": " + reason);
    }

    void KeptNotOnDisk(const Suchrecord& record, const std::string& target,
                       const std::string& reason) const {
        Report("kept " + record.Dateiname + ": its copy " + target +
               " is not known to be on the disk: " + reason);
    }

    // Writes the memory's queue (when full, unless `always`). When it cannot
    // be written, says so: as the reason `kept` stays, or once for the run.
    bool WriteImports(bool always, const Suchrecord* kept = nullptr) {
        std::string failure;
        if (m_imports->Write([this] { return MakeCopiesDurable(); }, always, failure)) {
            return true;
        }
        const std::string why = "cannot remember it in " + m_imports->Path() + ": " + failure;
        if (kept != nullptr) {
            Report("kept " + kept->Dateiname + ": " + why);
        } else if (!m_importsFailed) {
            Report("the photos copied are not all remembered as imported: " + failure);
        }
        m_importsFailed = true;
        return false;
    }

    // A file imported before leaves the card only while the copy that the
    // memory names is still in the target, as large as the file: memory
    // alone is no reason to delete a photo.
    // With a backup, its copy must be there under the same path too.
    std::optional<Deletion> ImportedMayGo(const Suchrecord& record, const std::string& copy) {
        const std::string* const backup = m_backup ? &m_backup->Root : nullptr;
        for (const std::string* root : {&m_root, backup}) {
            if (root == nullptr) {
                continue;
            }
            const std::string path = *root + copy;
            const std::optional<platform::FileFacts> facts = platform::RegularFileFacts(path);
            if (!facts || facts->Size != record.Size) {
                Report("kept " + record.Dateiname + ": its copy " + path +
                           " from an earlier import is no longer in the " +
                           (root == &m_root ? "target" : "backup"),
                       false);
                return std::nullopt;
            }
        }
        if (!DestinationsStillThere()) {
            Report("kept " + record.Dateiname + ": " + StopReason());
            return std::nullopt;
        }
        const std::optional<platform::FileIdentity> now =
            platform::IdentityOfFile(record.Dateiname);
        if (!now || static_cast<std::uint64_t>(now->Size) != record.Size ||
            (record.Inode != 0 && (now->Inode != record.Inode || now->Device != record.Device))) {
            Report("kept " + record.Dateiname + ": it was replaced or changed since it was found");
            return std::nullopt;
        }
        return Deletion{&record, *now};
    }

    void DeleteSource(const Suchrecord& record, const platform::FileIdentity& copied) {
        const platform::DeleteResult deleted = m_effects->Delete(record, copied);
        switch (deleted.Outcome) {
            case platform::DeleteOutcome::Deleted:
                ++m_counts.Deleted;
                m_messages.Add(FormatText(LoadStr(kStrFileDeleted), {record.Dateiname}));
                break;
            case platform::DeleteOutcome::ReadOnly:
                Report("kept " + record.Dateiname + ": it is write-protected", false);
                break;
            case platform::DeleteOutcome::Changed:
                Report("kept " + record.Dateiname +
                       ": it was replaced or changed while it was being copied");
                break;
            case platform::DeleteOutcome::Failed:
                Report("cannot delete " + record.Dateiname + ": " + deleted.Reason);
                break;
        }
    }

    DayPath& DayPathOf(DateTimeValue date) {
        const std::int64_t key = CalendarDayKey(date);
        auto known = m_days.find(key);
        if (known == m_days.end()) {
            std::string name = RenderDate(date, m_naming);
            std::string path = m_root + name;
            known = m_days.emplace(key, DayPath{std::move(name), std::move(path)}).first;
        }
        return known->second;
    }

    static bool TargetExists(const DayFolder* day, const std::string& name,
                             const std::string& target) {
        if (day != nullptr && name.find(platform::kPathSeparator) == std::string::npos) {
            const std::string key = platform::FolderNameKey(name);
            if (day->Listed) {
                return day->Files.contains(key);
            }
            if (day->PlannedCopies.contains(key)) {
                return true;
            }
        }
        return platform::FileEntryExists(target);
    }

    void Report(std::string text, bool failed = true,
                SortProblem::Kind kind = SortProblem::Kind::Other) const {
        if (m_problems) {
            m_problems(SortProblem{std::move(text), failed, kind});
        }
    }

    const SortOptions& m_options;
    MessageList& m_messages;
    SortCounts& m_counts;
    const ProblemCallback& m_problems;
    const StopRequest* const m_stop;
    const std::string m_root;
    const DateNamingSettings m_naming;
    const std::unique_ptr<RunEffects> m_effects;
    std::optional<RunImports> m_imports;
    std::unique_ptr<Backup> m_backup;
    // Makes the second copies beside the first; none in a dry run.
    std::unique_ptr<SideTask> m_alongside;
    bool m_importsFailed = false;
    std::unordered_map<std::int64_t, DayPath> m_days;
    std::vector<DayPath*> m_dayOfRecord;  // each found record's, in order
    std::unordered_map<std::string, ListedDay> m_listedAhead;
    std::string m_folderFailure;  // why the last day folder could not be made
};

FileSteps::FileSteps(const SortOptions& options, MessageList& messages, SortCounts& counts,
                     const ProblemCallback& problems, const StopRequest* stop)
    : m_impl(std::make_unique<Impl>(options, messages, counts, problems, stop)) {}

FileSteps::~FileSteps() = default;

void FileSteps::LookUpTaken(Suchrecord& record) const {
    m_impl->LookUpTaken(record);
}

bool FileSteps::Stopped() const {
    return m_impl->Stopped();
}

void FileSteps::ListDayFoldersAhead(const FoundFiles& found, unsigned helpers) {
    m_impl->ListDayFoldersAhead(found, helpers);
}

void FileSteps::Run(const FoundFiles& found, std::size_t index) {
    m_impl->Run(found, index);
}

void FileSteps::RunGroup(const FoundFiles& found, const FileGroup& group,
                         const std::vector<MemberName>& names) {
    m_impl->RunGroup(found, group, names);
}

void FileSteps::Finish() {
    m_impl->Finish();
}

}  // namespace quenby
