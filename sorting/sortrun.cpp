/*
 * Runs one sort. It checks the backup folder, collects every file that matches the mask, widened
 * by the companion patterns when shots are kept together. It optionally groups the files, lists
 * their day folders ahead and then hands each file or group to FileSteps in order. It also holds
 * the small helpers around a run: building a file's record with its shifted date, splitting the
 * mask, the progress formats and the message list. FileSteps holds the run's state; Finish is
 * called once after the last step, even after a stop.
 */
#include "sorting/sortrun.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "base/parallel.h"
#include "base/stringtable.h"
#include "metadata/capturedate.h"
#include "platform/files/pathsep.h"
#include "sorting/backupfolder.h"
#include "sorting/collect.h"
#include "sorting/companions.h"
#include "sorting/filesteps.h"

namespace quenby {
namespace {

bool StopRequested(const StopRequest* stop) {
    // A null StopRequest means the run cannot be stopped early.
    return stop != nullptr && stop->Requested();
}

}  // namespace

void CollectFoundFile(FoundFiles& found, const std::string& folderPath, const ScanEntry& entry,
                      DateSource dateFrom, std::chrono::seconds timeShift) {
    Suchrecord record;
    record.Dateiname.reserve(folderPath.size() + entry.Name.size());
    record.Dateiname = folderPath;
    record.Dateiname += entry.Name;
    record.Onlyname = entry.Name;
    record.Size = entry.Size;
    record.LastWriteTime = entry.LastWriteTime;
    record.Device = entry.Device;
    record.Inode = entry.Inode;
    std::optional<DateTimeValue> captured;
    // A pipe or device named like a photo is not opened.
    if (dateFrom == DateSource::CaptureDate &&
        (entry.Attributes & platform::kAttributeDevice) == 0) {
        CaptureDateReading reading = ReadCaptureDateOf(record.Dateiname);
        captured = reading.Date;
        record.DateFailure = std::move(reading.Failure);
    }
    // A file whose capture date is missing or unreadable falls back to its local last-write time,
    // and Captured records which one was taken.
    record.Datum = captured ? *captured : LocalTimeStamp(entry);
    record.Captured = captured.has_value();
    // Shifted once here, so every day and name later taken from the date,
    // on whichever thread, is the shifted one.
    if (timeShift.count() != 0) {
        // A TimeShift of 3600 s adds 3,600,000 ms, moving 23:30 to 00:30 of the next day before
        // any day is named.
        record.Datum = AddMilliseconds(
            record.Datum, std::chrono::duration_cast<std::chrono::milliseconds>(timeShift).count());
    }
    found.push_back(std::move(record));
}

// Every ";" cuts: "*.jpg;;*.avi" gives "*.jpg", "" and "*.avi"; a trailing ";" gives a trailing
// empty piece.
std::vector<std::string> SplitMask(std::string_view text) {
    std::vector<std::string> patterns;
    if (text.empty()) {
        return patterns;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t semicolon = text.find(';', start);
        if (semicolon == std::string_view::npos) {
            patterns.emplace_back(text.substr(start));
            return patterns;
        }
        patterns.emplace_back(text.substr(start, semicolon - start));
        start = semicolon + 1;
    }
}

std::string CountsFormat(bool dryRun) {
    // A real run takes its format from the string table; a dry run's text is fixed here.
    return dryRun ? "%d of %d files would be copied" : LoadStr(kStrFilesCopied);
}

std::string BackupCountsFormat(bool dryRun) {
    return dryRun ? "%d of %d files would be copied to the backup"
                  : "%d of %d files copied to the backup";
}

std::string SortProgress::Text() const {
    return FormatText(Format, {Counts.Copied, Counts.Found});
}

void MessageList::Add(std::string line) {
    if (m_listener) {
        // The listener hears the line first; if it throws, the line is not retained and the
        // exception leaves Add.
        m_listener(line);
    }
    if (m_retain) {
        m_lines.push_back(std::move(line));
    }
}

SortCounts SortRun(const SortOptions& options, MessageList& messages,
                   const ProgressCallback& progress, const ProblemCallback& problems,
                   const StopRequest* stop) {
    SortCounts counts;
    // The front ends say so before they start a run; nothing is touched.
    if (const std::string backup = BackupFolderProblem(options); !backup.empty()) {
        if (problems) {
            problems(SortProblem{backup});
        }
        return counts;
    }
    const unsigned helpers = DefaultHelperThreads();
    FileSteps steps(options, messages, counts, problems, stop);
    const std::vector<std::string> mask = SplitMask(options.MaskText);
    // The companion patterns only widen collection; KeepTogether is given the plain mask.
    std::vector<std::string> patterns = mask;
    if (options.KeepTogether) {
        const std::vector<std::string> sidecars = CompanionPatterns();
        patterns.insert(patterns.end(), sidecars.begin(), sidecars.end());
    }
    FoundFiles found =
        CollectFoundFiles(options, patterns, problems, stop, helpers,
                          [&steps](Suchrecord& record) { steps.LookUpTaken(record); });
    // Each file is a group of its own unless kept together with others.
    std::vector<FileGroup> groups;
    std::vector<MemberName> names;
    if (options.KeepTogether) {
        KeptTogether kept = KeepTogether(std::move(found), mask, options.DateFrom);
        found = std::move(kept.Files);
        groups = std::move(kept.Groups);
        names = std::move(kept.Names);
    }
    // With KeepTogether a step is a whole group, so steps and found files differ in number.
    const std::size_t stepCount = options.KeepTogether ? groups.size() : found.size();
    // Found counts files, not groups, since progress is reported as copied out of found files.
    counts.Found = static_cast<std::int64_t>(found.size());
    steps.ListDayFoldersAhead(found, helpers);
    std::int64_t done = 0;
    const std::string progressFormat = CountsFormat(options.DryRun);
    for (std::size_t step = 0; step < stepCount; ++step) {
        if (StopRequested(stop) || steps.Stopped()) {
            break;
        }
        // A failure inside one step skips the rest of that step only.
        try {
            if (options.KeepTogether) {
                // Done advances before the step runs, so a step that throws still counts as done,
                // although it reports no progress of its own.
                done += static_cast<std::int64_t>(groups[step].Count);
                steps.RunGroup(found, groups[step], names);
            } else {
                ++done;
                steps.Run(found, step);
            }
        } catch (const std::exception&) {
            // The exception ends only this file or group; the loop goes on with the next step and
            // skips progress for the failed one.
            continue;
        }
        if (progress) {
            progress(SortProgress{progressFormat, counts, done});
        }
    }
    // Finish runs after a stop or a failed step as well, closing out what the steps have begun.
    steps.Finish();
    return counts;
}

}  // namespace quenby
