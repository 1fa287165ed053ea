/*
 * Builds what a run knows of its day folders and the days and names its copies take. TakeListing
 * fills a DayFolder's set of file keys from a listing. DayOf moves a record's date back by the day
 * start, and CopyName builds on that date. RunEffects::Day keeps each day folder by path: only the
 * first request for a path calls the subclass's OpenDay, and the stored entry is handed to Keep.
 */
#include "sorting/runeffects.h"

#include <chrono>
#include <utility>

#include "platform/files/namekey.h"
#include "platform/files/temporaryname.h"

namespace quenby {

bool TakeListing(const std::optional<platform::FolderListing>& listing, DayFolder& day) {
    if (!listing) {
        return false;
    }
    day.Listed = true;
    day.Files.reserve(listing->Size());
    bool leftovers = false;
    for (std::size_t i = 0; i < listing->Size(); ++i) {
        // Every entry is checked for a temporary name, files or not; once one is found, the
        // short-circuit skips the check for the rest.
        leftovers = leftovers || platform::IsTemporaryName(listing->Name(i));
        if (listing->Resolve(i) == platform::FolderListing::Resolved::File) {
            // Only entries that resolve to files are kept, and under their FolderNameKey form
            // rather than the raw name.
            day.Files.insert(platform::FolderNameKey(listing->Name(i)));
        }
    }
    return leftovers;
}

std::int64_t CalendarDayKey(DateTimeValue date) {
    const CalendarDate day = DecodeDate(date);
    // Months stay below 13 and days below 32, so keys never collide and sort in calendar order:
    // 2024-03-05 gives (2024*13+3)*32+5 = 842085.
    return (static_cast<std::int64_t>(day.Year) * 13 + day.Month) * 32 + day.Day;
}

DateTimeValue DayOf(const Suchrecord& record, const SortOptions& options) {
    // With DayStart at 240 minutes, 14,400,000 ms are subtracted, so a photo taken at 02:30 on the
    // 6th is filed under the 5th.
    if (options.DayStart.count() == 0) {
        return record.Datum;
    }
    return AddMilliseconds(
        record.Datum,
        -std::chrono::duration_cast<std::chrono::milliseconds>(options.DayStart).count());
}

std::string CopyName(const Suchrecord& record, const SortOptions& options,
                     const DateNamingSettings& naming) {
    return options.RenameFiles
               ? ComposeDateName(DayOf(record, options), options.Prefix, options.Suffix, naming)
               : record.Onlyname;
}

DayFolder* RunEffects::Day(const std::string& name, const std::string& path,
                           std::optional<ListedDay> ahead, bool& created, std::string& failure) {
    created = false;
    if (const auto known = m_folders.find(path); known != m_folders.end()) {
        return &known->second;
    }
    std::optional<DayFolder> day = OpenDay(name, path, std::move(ahead), created, failure);
    if (!day) {
        return nullptr;
    }
    // Elements of an unordered_map keep their address through rehashing, so the returned pointer
    // and the reference given to Keep stay valid as more days are added.
    DayFolder& kept = m_folders.emplace(path, std::move(*day)).first->second;
    Keep(kept);
    return &kept;
}

}  // namespace quenby
