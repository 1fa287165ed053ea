#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace quenby {

// The two clock settings as the user writes them, on the command line, in
// the window and in the settings file alike.

// "[+|-][D:]HH:MM[:SS]": "+1:00" is an hour, "-1:00:00:00" a day back. Three
// fields are hours, minutes and seconds, as a clock shows them; days come
// only with all four. Hours run to 23 and minutes and seconds to 59, each
// but the first given with two digits; no blanks. Empty when malformed.
std::optional<std::chrono::seconds> ParseTimeShift(std::string_view text);

// "HH:MM", the hour 0 to 23 with one or two digits. Empty when malformed.
std::optional<std::chrono::minutes> ParseDayStart(std::string_view text);

// How the forms are named to the user, in usage errors and help.
inline constexpr std::string_view kTimeShiftForm = "[+|-][D:]HH:MM[:SS]";
inline constexpr std::string_view kDayStartForm = "HH:MM";

}  // namespace quenby
