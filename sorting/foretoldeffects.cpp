/*
 * A dry-run set of run effects that reads folder listings and kinds but changes nothing and opens
 * no file. Copies, deletions and new day folders go through the platform preview calls. Each copy
 * it would make is remembered in its day folder's PlannedCopies, keyed by name and holding the
 * record's own path. A later step that finds that name taken therefore sees the source file, takes
 * its facts and compares bytes against it. A day folder that is missing but creatable is marked
 * Planned, so none of its names count as taken.
 */
#include <utility>

#include "platform/files/folderexists.h"
#include "platform/files/namekey.h"
#include "platform/files/preview.h"
#include "sorting/runeffects.h"

namespace quenby {
namespace {

// What the steps of a run would come to, told from the folders' entries,
// their kinds and permissions, changing nothing and opening no file.
class ForetoldEffects final : public RunEffects {
public:
    void LookUpTaken(Suchrecord&) const override {}
    bool CanList() const override { return true; }

    // The name is unused: the folder is looked up by its path. No listing is handed ahead when the
    // folder is missing or when TakeListing leaves Day.Listed false.
    std::optional<ListedDay> ListAhead(const std::string&, const std::string& path) const override {
        if (!platform::FolderExists(path)) {
            return std::nullopt;
        }
        ListedDay listed;
        listed.Leftovers = TakeListing(
            platform::FolderListing::Read(path, platform::FolderListing::Order::AsStored),
            listed.Day);
        if (!listed.Day.Listed) {
            return std::nullopt;
        }
        return listed;
    }

    // A dry run makes no copy to copy from: each one is foretold from the record's file.
    platform::CopyResult Copy(const Suchrecord& record, const CopyFrom&, DayFolder& day,
                              const std::string& name, const std::string& target) override {
        // What stands under a name that the run would first remove does not count.
        return platform::PreviewCopy(
            record.Dateiname, target,
            !day.Planned && !day.Leftovers.contains(platform::FolderNameKey(name)));
    }

    // A copy the run would make stands there from then on, as its source.
    void Copied(DayFolder& day, const std::string& key, const Suchrecord& record) override {
        // Maps the name key to the source path, so TakenFile resolves a clash with a planned copy
        // to the file that copy would come from.
        day.PlannedCopies.emplace(key, record.Dateiname);
    }

    void TakenFile(const DayFolder& day, const std::string& key,
                   std::string& taken) const override {
        if (const auto planned = day.PlannedCopies.find(key); planned != day.PlannedCopies.end()) {
            // Without a planned copy under the key, taken is left as the caller set it.
            taken = planned->second;
        }
    }

    std::optional<platform::FileFacts> TakenFacts(const DayFolder&, const std::string&,
                                                  const std::string& taken) const override {
        // Taken may be a source path from PlannedCopies, so the facts are those of the file the
        // copy would come from.
        return platform::RegularFileFacts(taken);
    }

    std::optional<platform::FileFacts> Settled(const DayFolder&, const std::string&,
                                               platform::FileFacts facts) const override {
        // The facts are returned as they are, with no waiting for an empty claimed file to fill.
        return facts;
    }

    bool ReadsBytes() const override { return false; }

    platform::FileComparison CompareBytes(const std::string& source,
                                          const std::string& taken) const override {
        return platform::PreviewCompare(source, taken);
    }

    platform::DeleteResult Delete(const Suchrecord& record,
                                  const platform::FileIdentity&) override {
        return platform::PreviewDelete(record.Dateiname);
    }

    platform::FileStatus MakeCopiesDurable() override { return {}; }

    // There is no open target to lose, so the run is never stopped here.
    bool TargetStillThere(std::chrono::milliseconds) override { return true; }

private:
    std::optional<DayFolder> OpenDay(const std::string& name, const std::string& path,
                                     std::optional<ListedDay> ahead, bool& created,
                                     std::string& failure) override {
        DayFolder day;
        if (platform::FolderExists(path)) {
            bool leftovers = false;
            if (ahead) {
                day = std::move(ahead->Day);
                leftovers = ahead->Leftovers;
            } else {
                leftovers = TakeListing(
                    platform::FolderListing::Read(path, platform::FolderListing::Order::AsStored),
                    day);
            }
            if (leftovers) {
                // Leftovers are not removed here. Their keys move from Files to Leftovers, and
                // Copy then treats those names as free, as if they were gone.
                for (const std::string& found : platform::FindLeftoverCopies(path)) {
                    day.Files.erase(platform::FolderNameKey(found));
                    day.Leftovers.insert(platform::FolderNameKey(found));
                }
            }
        } else if (const platform::FileStatus creatable = platform::PreviewCreateFolder(path)) {
            day.Listed = true;
            // In a planned folder, Copy treats every name as free.
            day.Planned = true;
            created = true;
        } else {
            failure = "cannot create folder " + path + ": " + creatable.Reason;
            return std::nullopt;
        }
        day.Name = name;
        day.Path = path;
        return day;
    }

    void Keep(DayFolder&) override {}
};

}  // namespace

// The options are not used by the foretold effects.
std::unique_ptr<RunEffects> MakeForetoldEffects(const SortOptions&) {
    return std::make_unique<ForetoldEffects>();
}

}  // namespace quenby
