#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sorting/sortrun.h"

namespace quenby {

// The files of one shot as cameras and phones write them, kept together:
// the files of one folder whose names are equal up to the extension,
// letters compared without case (IMG_0001.CR2, IMG_0001.JPG, IMG_0001.THM),
// sidecars named after the whole file (IMG_0001.CR2.xmp), and a phone's
// edited copy (IMG_E0001.JPG) with the photo it was made from.

// The patterns that find sidecars besides the mask's: a group takes its
// sidecars along even when the mask does not name them.
std::vector<std::string> CompanionPatterns();

// How a member's copy is named when it is renamed or numbered: everything
// but its tail gives way ("IMG_0001" of "IMG_0001.CR2.xmp").
struct MemberName {
    std::size_t Tail = 0;  // length of the name's tail (".CR2", ".CR2.xmp"); 0: none
    bool Edit = false;     // a phone's edited copy, which keeps its mark
};

struct FileGroup {
    std::size_t First = 0;  // into KeptTogether::Files
    std::size_t Count = 0;
};

struct KeptTogether {
    // Each group's members one after another in listing order, the groups
    // in the order their first member was found.
    FoundFiles Files;
    std::vector<FileGroup> Groups;
    std::vector<MemberName> Names;  // one per file
};

// Groups what a run found with the mask's patterns and CompanionPatterns.
// A group is sorted when one of its members matches the mask; then its
// sidecars come with it, its other members only where the mask names them.
// A file found twice is one member. Every member takes the date of the
// group's principal file (a raw image before any other still image, then a
// video): with capture dates, the principal's, or else the first member's
// that has one; failing that, the principal's last-write time.
KeptTogether KeepTogether(FoundFiles found, const std::vector<std::string>& maskPatterns,
                          DateSource dateFrom);

}  // namespace quenby
