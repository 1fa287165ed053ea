#include "sorting/clocktext.h"

#include <cstdint>
#include <vector>

namespace quenby {
namespace {

// The fields between the colons, each one to `mostDigits` digits and
// nothing else; empty when any is not.
std::vector<std::int64_t> Fields(std::string_view text, std::size_t mostDigits) {
    std::vector<std::int64_t> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        const std::string_view field =
            text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
        if (field.empty() || field.size() > mostDigits) {
            return {};
        }
        std::int64_t value = 0;
        for (const char c : field) {
            if (c < '0' || c > '9') {
                return {};
            }
            value = value * 10 + (c - '0');
        }
        fields.push_back(value);
        if (colon == std::string_view::npos) {
            return fields;
        }
        start = colon + 1;
    }
}

// Minutes and seconds are read as a clock writes them: "1:5" is a typing
// slip, not five minutes past one.
bool TwoDigitsAfterFirst(std::string_view text) {
    std::size_t colon = text.find(':');
    while (colon != std::string_view::npos) {
        const std::size_t next = text.find(':', colon + 1);
        const std::size_t end = next == std::string_view::npos ? text.size() : next;
        if (end - colon - 1 != 2) {
            return false;
        }
        colon = next;
    }
    return true;
}

}  // namespace

std::optional<std::chrono::seconds> ParseTimeShift(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Days up to five digits reach a camera left at its factory date of
    // decades ago, and keep every shifted date inside the calendar.
    constexpr std::size_t kMostDayDigits = 5;
    const std::vector<std::int64_t> fields = Fields(text, kMostDayDigits);
    if (fields.size() < 2 || fields.size() > 4 || !TwoDigitsAfterFirst(text)) {
        return std::nullopt;
    }
    std::int64_t days = 0;
    std::size_t next = 0;
    if (fields.size() == 4) {
        days = fields[next++];
    } else if (text.find(':') > 2) {
        return std::nullopt;  // the hours, with more than two digits
    }
    const std::int64_t hours = fields[next++];
    const std::int64_t minutes = fields[next++];
    const std::int64_t seconds = next < fields.size() ? fields[next] : 0;
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return std::nullopt;
    }
    const std::chrono::seconds shift{((days * 24 + hours) * 60 + minutes) * 60 + seconds};
    return negative ? -shift : shift;
}

std::optional<std::chrono::minutes> ParseDayStart(std::string_view text) {
    const std::vector<std::int64_t> fields = Fields(text, 2);
    if (fields.size() != 2 || !TwoDigitsAfterFirst(text) || fields[0] > 23 || fields[1] > 59) {
        return std::nullopt;
    }
    return std::chrono::minutes{fields[0] * 60 + fields[1]};
}

}  // namespace quenby
