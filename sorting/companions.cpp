/*
 * Groups found files that belong together, such as a raw file, its still, its video and its
 * sidecars, when they share one name in one folder. Each name is cut into a case-folded group key
 * and a tail. A phone's edit stem such as IMG_E0001 folds onto IMG_0001, and a double-extension
 * .xmp is tied to its raw or still file. KeepTogether buckets files by folder plus key and drops
 * groups in which no member matches the mask. It then puts the members in name order, picks the
 * principal by kind and gives every member the principal's date.
 */
#include "sorting/companions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/files/nameorder.h"
#include "platform/text/wildcard.h"

namespace quenby {
namespace {

// What a member is, in the order a group's principal file is chosen.
enum class Kind : std::uint8_t { Raw, Still, Video, Other, Sidecar };

constexpr std::array<std::string_view, 4> kSidecars = {"xmp", "thm", "aae", "wav"};

// Only ASCII A–Z are folded; other bytes, including UTF-8 letters, stay as they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

Kind KindOf(std::string_view extension) {
    // The table is built once, on the first call. An extension found in no list maps to Other.
    static const std::unordered_map<std::string, Kind> kinds = [] {
        std::unordered_map<std::string, Kind> table;
        for (const char* raw :
             {"cr2", "cr3", "crw", "nef", "nrw", "arw", "srf", "sr2", "raf", "orf", "rw2", "pef",
              "dng", "srw", "x3f", "3fr", "iiq", "erf", "kdc", "dcr", "mrw", "rwl", "raw"}) {
            table.emplace(raw, Kind::Raw);
        }
        for (const char* still : {"jpg", "jpeg", "jpe", "heic", "heif", "hif", "avif", "png", "tif",
                                  "tiff", "webp", "gif", "bmp", "jxl"}) {
            table.emplace(still, Kind::Still);
        }
        for (const char* video : {"mov", "mp4", "m4v", "avi", "mts", "m2ts", "3gp", "mkv", "mpg",
                                  "mpeg", "wmv", "insv", "lrv"}) {
            table.emplace(video, Kind::Video);
        }
        for (const std::string_view sidecar : kSidecars) {
            table.emplace(sidecar, Kind::Sidecar);
        }
        return table;
    }();
    const auto known = kinds.find(Lower(extension));
    return known == kinds.end() ? Kind::Other : known->second;
}

// A name cut into what names its group and its tail.
struct NameParts {
    std::string Key;  // the group's name, letters folded
    MemberName Name;
    Kind What = Kind::Other;
};

// "IMG_E0001" is a phone's edit of "IMG_0001": the letter after the last
// "_" before the digits.
bool IsEditStem(std::string_view stem, std::size_t& letter) {
    const std::size_t underscore = stem.rfind('_');
    // At least one character must follow the E, and all of them must be digits. In "IMG_E0001" the
    // underscore is at 3, the letter at 4 and digits run from 5, so it counts; "IMG_E" and
    // "IMG_Edit" do not.
    if (underscore == std::string_view::npos || underscore + 2 >= stem.size() ||
        (stem[underscore + 1] != 'E' && stem[underscore + 1] != 'e')) {
        return false;
    }
    letter = underscore + 1;
    return std::all_of(stem.begin() + static_cast<std::ptrdiff_t>(letter) + 1, stem.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

NameParts Split(std::string_view name) {
    NameParts parts;
    std::size_t dot = name.rfind('.');
    // A name with no dot, or with only a leading one such as ".nomedia", is all key, with no tail
    // and the kind Other.
    if (dot == std::string_view::npos || dot == 0) {
        parts.Key = Lower(name);
        return parts;
    }
    parts.What = KindOf(name.substr(dot + 1));
    // "IMG_0001.CR2.xmp" is the raw file's own sidecar.
    if (Lower(name.substr(dot + 1)) == "xmp") {
        const std::size_t inner = name.rfind('.', dot - 1);
        if (inner != std::string_view::npos && inner > 0 &&
            KindOf(name.substr(inner + 1, dot - inner - 1)) < Kind::Other) {
            dot = inner;
        }
    }
    parts.Name.Tail = name.size() - dot;
    std::string stem(name.substr(0, dot));
    std::size_t letter = 0;
    if (IsEditStem(stem, letter)) {
        parts.Name.Edit = true;
        stem.erase(letter, 1);
    }
    parts.Key = Lower(stem);
    return parts;
}

struct Member {
    std::size_t Index;  // into the found files
    NameParts Parts;
};

}  // namespace

std::vector<std::string> CompanionPatterns() {
    std::vector<std::string> patterns;
    for (const std::string_view sidecar : kSidecars) {
        patterns.push_back("*." + std::string(sidecar));
    }
    return patterns;
}

KeptTogether KeepTogether(FoundFiles found, const std::vector<std::string>& maskPatterns,
                          DateSource dateFrom) {
    std::vector<platform::WildcardPattern> mask;
    mask.reserve(maskPatterns.size());
    for (const std::string& pattern : maskPatterns) {
        mask.emplace_back(pattern);
    }
    // The groups in the order their first member was found.
    std::vector<std::vector<Member>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Suchrecord& record = found[i];
        NameParts parts = Split(record.Onlyname);
        // The folder part of the full path is joined to the key with a NUL, so only files in the
        // same folder can form a group.
        std::string key =
            record.Dateiname.substr(0, record.Dateiname.size() - record.Onlyname.size()) + '\0' +
            parts.Key;
        const auto [group, added] = groupOf.try_emplace(std::move(key), groups.size());
        if (added) {
            groups.emplace_back();
        }
        groups[group->second].push_back({i, std::move(parts)});
    }

    KeptTogether kept;
    kept.Files.reserve(found.size());
    kept.Names.reserve(found.size());
    std::vector<Member> members;
    std::unordered_set<std::string_view> seen;
    for (std::vector<Member>& group : groups) {
        members.clear();
        // A path that appears twice in found, as when two patterns match it, is kept only once.
        seen.clear();
        bool matched = false;
        for (Member& member : group) {
            const std::string& name = found[member.Index].Onlyname;
            const bool named = std::any_of(mask.begin(), mask.end(),
                                           [&name](const auto& p) { return p.Matches(name); });
            // Sidecars join a group even when the mask does not name them. Only a named member
            // makes the group count, so a group of sidecars alone is dropped.
            if ((named || member.Parts.What == Kind::Sidecar) &&
                seen.insert(found[member.Index].Dateiname).second) {
                matched = matched || named;
                members.push_back(std::move(member));
            }
        }
        if (!matched) {
            continue;
        }
        std::stable_sort(
            members.begin(), members.end(), [&found](const Member& a, const Member& b) {
                return platform::FolderNameLess(found[a.Index].Onlyname, found[b.Index].Onlyname);
            });
        // The members are already in name order, and min_element returns the first of equal kinds.
        // So IMG_0001.CR2 leads IMG_0001.JPG, and between two stills the one first by name leads.
        const Member& principal = *std::min_element(
            members.begin(), members.end(),
            [](const Member& a, const Member& b) { return a.Parts.What < b.Parts.What; });
        DateTimeValue date = found[principal.Index].Datum;
        // When dating by capture and the principal has no capture date, the first member in name
        // order that has one lends its date. If no member has one, the principal's own date stays.
        if (dateFrom == DateSource::CaptureDate && !found[principal.Index].Captured) {
            const auto dated =
                std::find_if(members.begin(), members.end(),
                             [&found](const Member& m) { return found[m.Index].Captured; });
            if (dated != members.end()) {
                date = found[dated->Index].Datum;
            }
        }
        // Each group records where its members start in Files and how many there are; a group's
        // members are stored next to each other.
        kept.Groups.push_back({kept.Files.size(), members.size()});
        for (Member& member : members) {
            Suchrecord& record = found[member.Index];
            record.Datum = date;
            kept.Files.push_back(std::move(record));
            kept.Names.push_back(member.Parts.Name);
        }
    }
    return kept;
}

}  // namespace quenby
