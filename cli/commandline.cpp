/*
 * Turns quenby-sort's argument list into a ParseOutcome: help or version text in Output, a usage
 * message with kExitUsage in Error, or a CommandLine to run in Run. CLI11 binds the options
 * straight into the SortOptions inside that CommandLine. The separator, date source and clash rule
 * are held as text and converted to their types only at the end. Empty option values are refused
 * before CLI11 sees them. After parsing come the --forget-imported shortcut, the merge of a
 * settings file under the options given here, folder and name checks, and a warning for
 * blank-edged mask patterns.
 */
#include "cli/commandline.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

#include "cli/settingsoptions.h"
#include "platform/files/folderexists.h"
#include "quenby_version.h"
#include "sorting/backupfolder.h"
#include "sorting/clocktext.h"
#include "sorting/datenaming.h"

namespace quenby::cli {
namespace {

// The order here is the separator index: the position found at the end is stored as SeparatorIndex
// and indexes SeparatorChoices, and a settings file's index is read back through this array.
constexpr const char* kSeparators[] = {"-", ".", "_", "=", "~", "#"};
constexpr const char* kDateFromFile = "file";
constexpr const char* kDateFromCapture = "capture";
constexpr const char* kClashSkip = "skip";
constexpr const char* kClashKeepBoth = "keep-both";

// CLI11's messages may span several lines; newlines become blanks and trailing blanks are dropped,
// so the error fits the one-line "quenby-sort: ... (see --help)" form.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// A CLI11 validator: an empty string accepts the value, and any other text is the message it fails
// with.
std::string NotEmpty(const std::string& value) {
    return value.empty() ? std::string("the value must not be empty") : std::string();
}

// A check that the value reads as the clock setting's form.
template <typename Parse>
std::function<std::string(const std::string&)> ReadsAs(Parse parse, std::string_view form) {
    // parse must return something testable as bool, such as an optional. Here the value is only
    // checked; the caller parses it again after CLI11 is done.
    return [parse, form](const std::string& value) {
        return parse(value) ? std::string()
                            : "\"" + value + "\" is not of the form " + std::string(form);
    };
}

// CLI11 reads "--target=" as a bare "--target" and takes the next argument
// as its value, so `--target="$DEST"` with an empty DEST would make a source
// folder the target; and "--settings" may stand alone, so an empty value
// given to it would quietly mean the default file. The option given an
// empty value in one of these spellings, or nothing.
std::string OptionWithEmptyValue(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Everything after "--" is positional, so those arguments are not examined.
        if (argument == "--") {
            break;
        }
        const std::size_t equals = argument.find('=');
        // Example: "--target=" returns "--target", while "--target=x" and "-t=" pass on to CLI11.
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos &&
            equals + 1 == argument.size()) {
            return argument.substr(0, equals);
        }
        // Catches "--settings" followed by an empty argument, the form that a quoted empty
        // variable produces.
        if (argument == "--settings" && i + 1 < arguments.size() && arguments[i + 1].empty()) {
            return argument;
        }
    }
    return {};
}

// A blank at either end of a pattern is part of it, as in the window, so
// "*.jpg; *.avi" matches only .avi files whose names begin with a blank.
std::string BlankEdgedPatterns(const std::string& mask) {
    // An empty result means no pattern needs the warning.
    std::string listed;
    for (const std::string& pattern : SplitMask(mask)) {
        if (!pattern.empty() && (pattern.front() == ' ' || pattern.front() == '\t' ||
                                 pattern.back() == ' ' || pattern.back() == '\t')) {
            // Each flagged pattern is wrapped in double quotes, with their blanks kept, and every
            // pattern after the first is preceded by a comma and a blank.
            listed += (listed.empty() ? "\"" : ", \"") + pattern + "\"";
        }
    }
    return listed;
}

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& arguments) {
    CLI::App app{
        "Copies photos and videos from the source folders into one folder per day "
        "below the target folder.",
        "quenby-sort"};
    // CLI11 reads "/x" as an option on Windows; there it is a folder on the
    // current drive, and options are written the same on every system.
    app.allow_windows_style_options(false);
    // --version ends parsing with CLI::CallForVersion, whose what() text becomes the output below.
    app.set_version_flag("--version", std::string("quenby-sort ") + QUENBY_VERSION_TEXT);
    app.footer(
        "Examples:\n"
        "  quenby-sort --date-from capture -t ~/Pictures/Sorted /media/card/DCIM\n"
        "      files the card's photos and videos by the day they were taken.\n"
        "  quenby-sort --dry-run --delete -t ~/Pictures/Sorted /media/card/DCIM\n"
        "      lists what that run would copy and delete, and changes nothing.\n"
        "  quenby-sort --verify --delete -t ~/Pictures/Sorted /media/card/DCIM\n"
        "      deletes a photo from the card only once its copy was read back intact.\n"
        "  quenby-sort --on-clash keep-both -t ~/Pictures/Sorted /media/cardA /media/cardB\n"
        "      keeps both of two different IMG_0001.JPG of one day, the second as\n"
        "      IMG_0001-2.JPG.\n"
        "  quenby-sort --backup /media/backup --delete -t ~/Pictures/Sorted /media/card/DCIM\n"
        "      empties the card into two places at once: each photo leaves it only\n"
        "      once its copies below the target and on the backup drive are safe.\n"
        "  quenby-sort --time-shift -1:00:00:00 --day-starts 04:00 -t ~/Sorted /media/card\n"
        "      corrects a camera clock a day ahead, and files a night's photos until\n"
        "      4 o'clock under the evening before.");

    // options is a reference into command, so every option below writes straight into the
    // CommandLine that is finally moved into the outcome.
    CommandLine command;
    SortOptions& options = command.Options;
    // Defaults in text form. They become SeparatorIndex, DateFrom and OnNameClash only after
    // parsing and merging, so one conversion serves both the command line and the settings file.
    std::string separator = "-";
    std::string dateFrom = kDateFromFile;
    std::string onClash = kClashSkip;
    std::string settingsFile;
    std::string timeShift;
    std::string dayStart;
    // Without --settings the sources and the target are required; with it
    // they may come from the file, so the check waits until after parsing.
    CLI::Option* sourceOption = app.add_option("SOURCE", options.SourceFolders,
                                               "Source folders, walked with all sub-folders");
    // NotEmpty refuses an empty value; the spellings CLI11 would not hand to it are caught first
    // by OptionWithEmptyValue.
    CLI::Option* targetOption =
        app.add_option("-t,--target", options.TargetRoot,
                       "Target folder (required unless --settings gives one)")
            ->check(NotEmpty);
    // capture_default_str shows the value the field already holds as the default in the help text.
    CLI::Option* maskOption =
        app.add_option("-m,--mask", options.MaskText, "Patterns separated by \";\"")
            ->check(NotEmpty)
            ->capture_default_str();
    CLI::Option* layoutOption = app.add_option("-l,--layout", options.LayoutIndex,
                                               "0 yyyy-mm-dd, 1 yyyy-m-d, 2 dd-mm-yyyy, 3 d-m-yyyy")
                                    ->check(CLI::Range(0, 3))
                                    ->capture_default_str();
    // Only the six texts of kSeparators pass, which lets the find at the end land inside the
    // array.
    CLI::Option* separatorOption = app.add_option("-s,--separator", separator, "One of - . _ = ~ #")
                                       ->check(CLI::IsMember(std::vector<std::string>(
                                           std::begin(kSeparators), std::end(kSeparators))))
                                       ->capture_default_str();
    CLI::Option* prefixOption =
        app.add_option("--prefix", options.Prefix, "Text before the date in renamed copies")
            ->check(NotEmpty);
    CLI::Option* suffixOption =
        app.add_option("--suffix", options.Suffix, "Text after the date in renamed copies")
            ->check(NotEmpty);
    CLI::Option* renameOption =
        app.add_flag("--rename", options.RenameFiles, "Name each copy prefix + date + suffix");
    CLI::Option* deleteOption =
        app.add_flag("--delete", options.DeleteSources,
                     "Delete each source once its copy is safely on disk; a photo protected in "
                     "the camera stays, except on FAT and exFAT drives read through their FUSE "
                     "drivers (exfat-fuse, fusefat), which do not show that protection");
    CLI::Option* dateFromOption =
        app.add_option("--date-from", dateFrom,
                       "Each file's day: \"file\", its last-write time, or \"capture\", the "
                       "moment stored in the photo or video (a file without one keeps its "
                       "last-write time)")
            ->check(CLI::IsMember({kDateFromFile, kDateFromCapture}))
            ->capture_default_str();
    // expected(0, 1) lets --settings stand alone; an empty settingsFile is then read as
    // DefaultSettingsFile() below.
    CLI::Option* settingsOption =
        app.add_option("--settings", settingsFile,
                       "Take the options from the window program's settings file (default " +
                           DefaultSettingsFile() + "); options given here win")
            ->expected(0, 1)
            ->type_name("[FILE]");
    app.add_flag("-n,--dry-run", options.DryRun,
                 "Print what the run would do, ending with \"N of M files would be copied\"; "
                 "nothing is created, copied or deleted");
    CLI::Option* verifyOption =
        app.add_flag("--verify", options.VerifyCopies,
                     "Read each copy back from the disk and compare it with its source; a copy "
                     "that differs is removed and its source kept");
    CLI::Option* onClashOption =
        app.add_option("--on-clash", onClash,
                       "When a copy's name is taken by a different file: \"skip\" the file, or "
                       "\"keep-both\", the copy taking NAME-2.EXT, NAME-3.EXT, ...")
            ->check(CLI::IsMember({kClashSkip, kClashKeepBoth}))
            ->capture_default_str();
    CLI::Option* keepTogetherOption = app.add_flag(
        "--keep-together", options.KeepTogether,
        "Keep the files of one shot together (IMG_0001.CR2, IMG_0001.JPG, IMG_0001.xmp, "
        "IMG_0001.CR2.xmp, a phone's IMG_E0001.JPG): one day folder, the principal file's, one "
        "renamed name and one number for them all, sidecars (XMP, THM, AAE, WAV) along even when "
        "the mask does not name them; --delete removes a group's files only when all are safe");
    CLI::Option* onlyNewOption = app.add_flag(
        "--only-new", options.OnlyNew,
        "Copy only files not imported into this target before: the run remembers each file "
        "(name, size, time) once its copy is on the disk; --delete removes a file imported "
        "before only while its copy is still in the target");
    CLI::Option* backupOption =
        app.add_option("--backup", options.BackupRoot,
                       "Put a second copy of each file copied into the same day folders below "
                       "DIR (a backup drive), made beside the first copy so that the card is read "
                       "once for both; --delete removes a source only once both copies are on the "
                       "disk")
            ->check(NotEmpty)
            ->type_name("DIR");
    CLI::Option* forgetOption =
        app.add_flag("--forget-imported", command.ForgetImported,
                     "Forget what was imported into the target given with -t, and run nothing");
    // ReadsAs wraps ParseTimeShift into a validator, and kTimeShiftForm serves both in its error
    // text and as the help's type name.
    CLI::Option* timeShiftOption =
        app.add_option("--time-shift", timeShift,
                       "Added to every file's date (file time or capture date) before its day is "
                       "named: +1:00 for a camera an hour behind, -1:00:00:00 for one a day ahead; "
                       "three fields are HH:MM:SS")
            ->check(ReadsAs(ParseTimeShift, kTimeShiftForm))
            ->type_name(std::string(kTimeShiftForm));
    CLI::Option* dayStartOption =
        app.add_option("--day-starts", dayStart,
                       "The time of day a day begins (default 00:00): a file dated before it goes "
                       "to the day before, in its folder and, with --rename, its name")
            ->check(ReadsAs(ParseDayStart, kDayStartForm))
            ->type_name(std::string(kDayStartForm));
    app.add_flag("-q,--quiet", command.Quiet, "No progress display");

    ParseOutcome outcome;
    // This check runs before CLI11, which would already have taken the next argument as the empty
    // option's value; for example, "--target= /a /b" would make /a the target.
    if (const std::string option = OptionWithEmptyValue(arguments); !option.empty()) {
        outcome.ExitCode = kExitUsage;
        outcome.Error = "quenby-sort: " + option + ": the value must not be empty (see --help)\n";
        return outcome;
    }
    // CLI11's vector overload takes arguments from the back, so the list is reversed to keep their
    // order.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        outcome.Output = app.help();
        return outcome;
    } catch (const CLI::CallForAllHelp&) {
        outcome.Output = app.help("", CLI::AppFormatMode::All);
        return outcome;
    } catch (const CLI::CallForVersion& version) {
        outcome.Output = std::string(version.what()) + "\n";
        return outcome;
    } catch (const CLI::ParseError& error) {
        outcome.ExitCode = kExitUsage;
        outcome.Error = "quenby-sort: " + OneLine(error.what()) + " (see --help)\n";
        return outcome;
    }

    // Sets the usage code and message, then returns a copy of outcome, so each check below can end
    // with return usageError(...).
    auto usageError = [&outcome](const std::string& text) {
        outcome.ExitCode = kExitUsage;
        outcome.Error = "quenby-sort: " + text + " (see --help)\n";
        return outcome;
    };
    // --forget-imported needs -t and refuses sources and --settings. It returns before the folder
    // checks and the text conversions below.
    if (forgetOption->count() > 0) {
        if (targetOption->count() == 0 || sourceOption->count() > 0 ||
            settingsOption->count() > 0) {
            return usageError("--forget-imported takes the target with -t and nothing else");
        }
        outcome.Run = std::move(command);
        return outcome;
    }
    // Checked while parsing, so they read.
    if (timeShiftOption->count() > 0) {
        options.TimeShift = *ParseTimeShift(timeShift);
    }
    if (dayStartOption->count() > 0) {
        options.DayStart = *ParseDayStart(dayStart);
    }
    // A bare --settings reads DefaultSettingsFile(). When the file cannot be read, the error text
    // it yields becomes the usage message.
    if (settingsOption->count() > 0) {
        SortOptions fromFile;
        std::string error;
        const std::string path = settingsFile.empty() ? DefaultSettingsFile() : settingsFile;
        if (!ReadSortOptionsFromSettings(path, fromFile, error)) {
            return usageError(error);
        }
        // Fills a field from the file only when its option was not given, so the command line
        // wins. Example: "--settings -m *.png" keeps *.png and takes the target and sources from
        // the file.
        auto take = [](const CLI::Option* given, auto& value, const auto& stored) {
            if (given->count() == 0) {
                value = stored;
            }
        };
        take(sourceOption, options.SourceFolders, fromFile.SourceFolders);
        take(targetOption, options.TargetRoot, fromFile.TargetRoot);
        take(maskOption, options.MaskText, fromFile.MaskText);
        take(layoutOption, options.LayoutIndex, fromFile.LayoutIndex);
        // A negative index from the file is skipped, leaving the separator given here or the
        // default "-".
        if (fromFile.SeparatorIndex >= 0) {
            take(separatorOption, separator, std::string(kSeparators[fromFile.SeparatorIndex]));
        }
        take(prefixOption, options.Prefix, fromFile.Prefix);
        take(suffixOption, options.Suffix, fromFile.Suffix);
        take(renameOption, options.RenameFiles, fromFile.RenameFiles);
        take(deleteOption, options.DeleteSources, fromFile.DeleteSources);
        // Enum values from the file are turned back into the option texts, so the single
        // conversion at the end handles both sources.
        take(dateFromOption, dateFrom,
             std::string(fromFile.DateFrom == DateSource::CaptureDate ? kDateFromCapture
                                                                      : kDateFromFile));
        take(verifyOption, options.VerifyCopies, fromFile.VerifyCopies);
        take(onlyNewOption, options.OnlyNew, fromFile.OnlyNew);
        take(keepTogetherOption, options.KeepTogether, fromFile.KeepTogether);
        take(backupOption, options.BackupRoot, fromFile.BackupRoot);
        take(timeShiftOption, options.TimeShift, fromFile.TimeShift);
        take(dayStartOption, options.DayStart, fromFile.DayStart);
        take(
            onClashOption, onClash,
            std::string(fromFile.OnNameClash == NameClash::KeepBoth ? kClashKeepBoth : kClashSkip));
        // These checks follow the merge, since either the file or the command line may supply the
        // folders.
        if (options.SourceFolders.empty()) {
            return usageError("no source folder: " + path +
                              " lists none that exists and none is given");
        }
        if (options.TargetRoot.empty()) {
            return usageError("no target folder: " + path +
                              " names none and --target is not given");
        }
    } else if (sourceOption->count() == 0) {
        return usageError("SOURCE is required");
    } else if (targetOption->count() == 0) {
        return usageError("--target is required");
    }

    // Checked before anything is touched, so that a mistyped path stops the
    // run instead of making every file "could not copied".
    for (const std::string& source : options.SourceFolders) {
        if (!platform::FolderExists(source)) {
            return usageError("the source folder " + source + " does not exist or is no folder");
        }
    }
    if (!platform::FolderExists(options.TargetRoot)) {
        return usageError("the target folder " + options.TargetRoot +
                          " does not exist or is no folder");
    }
    // BackupFolderProblem yields an empty text when the backup setting passes, and otherwise the
    // message to show.
    if (const std::string backup = BackupFolderProblem(options); !backup.empty()) {
        return usageError(backup);
    }
    // Copies are named prefix + date + suffix inside their day folder; a
    // path separator would put them elsewhere ("../../x_").
    if (options.RenameFiles) {
        // Each pair holds the option's name for the message and a pointer to its text, so one loop
        // checks both.
        for (const auto& [what, text] :
             {std::pair{"prefix", &options.Prefix}, std::pair{"suffix", &options.Suffix}}) {
            if (HoldsPathSeparator(*text)) {
                return usageError(std::string("the ") + what + " \"" + *text +
                                  "\" holds a path separator; it must stay part of a file name");
            }
        }
    }
    // A warning only: it sets Error but neither the exit code nor an early return, so the outcome
    // carries both the text and the Run. No usage error can follow, since every one of those
    // returned above.
    if (const std::string patterns = BlankEdgedPatterns(options.MaskText); !patterns.empty()) {
        outcome.Error = "quenby-sort: warning: the mask \"" + options.MaskText +
                        "\" has patterns that start or end with a blank (" + patterns +
                        "); they are used as written and probably miss files\n";
    }

    // separator was checked by IsMember or copied from kSeparators, so chosen is never the end;
    // for example, "_" gives index 2.
    const auto chosen = std::find(std::begin(kSeparators), std::end(kSeparators), separator);
    options.SeparatorIndex = static_cast<int>(chosen - std::begin(kSeparators));
    options.SeparatorChar = SeparatorChoices[static_cast<std::size_t>(options.SeparatorIndex)];
    // Anything but "capture" means last-write time and anything but "keep-both" means skip;
    // IsMember or the merge above limited both texts to these choices.
    options.DateFrom =
        dateFrom == kDateFromCapture ? DateSource::CaptureDate : DateSource::LastWriteTime;
    options.OnNameClash = onClash == kClashKeepBoth ? NameClash::KeepBoth : NameClash::Skip;
    outcome.Run = std::move(command);
    return outcome;
}

}  // namespace quenby::cli
