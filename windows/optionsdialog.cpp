/*
 * Builds the options dialog: check boxes, two clock edits and a backup folder edit, with captions
 * in German or English depending on the user's language. Each stored control carries its runkeys
 * setting key as its Qt object name. The clock edits limit only which characters can be typed and
 * how many. Whether the text parses is checked by ClockProblem, while TimeShiftValue and
 * DayStartValue turn text that does not parse into zero. Close only accepts the dialog and checks
 * nothing.
 */
#include "windows/optionsdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <string_view>

#include "controls/jampathedit.h"
#include "controls/stdcontrols.h"
#include "settings/runkeys.h"
#include "sorting/clocktext.h"
#include "system/installer.h"

namespace quenby::gui {

namespace {

QString FromKey(std::string_view key) {
    // A string_view need not end in a null character, so the size is passed explicitly.
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

TCheckBox* StoredCheckBox(std::string_view key, const QString& text, QWidget* parent) {
    auto* box = new TCheckBox(text, parent);
    // The setting key becomes the control's object name.
    box->setObjectName(FromKey(key));
    return box;
}

// Holds the setting as it is written; whether it reads is told when the
// run is to start, as a half-typed value is no mistake yet.
TEdit* StoredClockEdit(std::string_view key, const QString& characters, int longest,
                       QWidget* parent) {
    auto* edit = new TEdit(parent);
    edit->setObjectName(FromKey(key));
    // The length limit works together with the validator's character set.
    edit->setMaxLength(longest);
    // The regular expression must match the whole text. With "[-+]?[0-9:]*", "+1:30" can be typed
    // but "1:+30" cannot.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(characters), edit));
    return edit;
}

}  // namespace

TOptionsDialog::TOptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // The main window's font, which follows the screen and the fonts found.
    setAttribute(Qt::WA_WindowPropagation);
    // Decided once, and used for every caption below.
    const bool german = quenby::GetUserLanguage() == quenby::ulGerman;
    setWindowTitle(german ? QStringLiteral("Optionen") : QStringLiteral("Options"));
    Preview = StoredCheckBox(
        quenby::runkeys::kPreview,
        german ? QStringLiteral("&Vorschau zuerst: zeigen, was geschähe, nichts ändern")
               : QStringLiteral("&Preview first: show what would happen, change nothing"),
        this);
    VerifyCopies = StoredCheckBox(
        quenby::runkeys::kVerifyCopies,
        german ? QStringLiteral("Jede Kopie &zurücklesen, bevor ihre Quelle gelöscht wird")
               : QStringLiteral("&Read every copy back before deleting its source"),
        this);
    KeepBoth = StoredCheckBox(
        quenby::runkeys::kKeepBoth,
        german ? QStringLiteral("&Beide behalten, wenn ein anderes Foto den Namen trägt")
               : QStringLiteral("&Keep both when a different photo has the name"),
        this);
    OnlyNew = StoredCheckBox(quenby::runkeys::kOnlyNew,
                             german ? QStringLiteral("&Nur Fotos, die noch nicht importiert wurden")
                                    : QStringLiteral("&Only photos not imported before"),
                             this);
    KeepTogether =
        StoredCheckBox(quenby::runkeys::kKeepTogether,
                       german ? QStringLiteral("RAW+JPEG-&Paare und Begleitdateien zusammenhalten")
                              : QStringLiteral("Keep RAW+&JPEG pairs and sidecar files together"),
                       this);
    // The longest shift that reads: "-99999:23:59:59".
    constexpr int kLongestShift = 15;
    // A sign is allowed only as the first character; 15 is the length of the example in the
    // comment above.
    TimeShift = StoredClockEdit(quenby::runkeys::kTimeShift, QStringLiteral("[-+]?[0-9:]*"),
                                kLongestShift, this);
    // No sign is allowed, and the limit is the length of the day-start form text.
    DayStart = StoredClockEdit(quenby::runkeys::kDayStarts, QStringLiteral("[0-9:]*"),
                               static_cast<int>(quenby::kDayStartForm.size()), this);
    auto* clock = new QGridLayout;
    const struct {
        TEdit* Edit;
        QString Caption;
        QString Form;
    } clockRows[] = {
        {TimeShift,
         german ? QStringLiteral("Zeitverschiebung der &Kamerauhr:")
                : QStringLiteral("&Time shift of the camera clock:"),
         german ? QStringLiteral("[+|-][T:]HH:MM[:SS], leer: keine")
                : QStringLiteral("[+|-][D:]HH:MM[:SS], empty: none")},
        {DayStart, german ? QStringLiteral("&Tag beginnt um:") : QStringLiteral("&Day starts at:"),
         german ? QStringLiteral("HH:MM, leer: Mitternacht")
                : QStringLiteral("HH:MM, empty: midnight")},
    };
    int row = 0;
    // The caption becomes the edit's buddy, so its & shortcut moves focus to the edit. The form
    // hint goes in the third column, and row ends at 2, ready for the backup folder.
    for (const auto& [edit, caption, form] : clockRows) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        clock->addWidget(label, row, 0);
        clock->addWidget(edit, row, 1);
        clock->addWidget(new QLabel(form, this), row, 2);
        ++row;
    }
    BackupLabel = new QLabel(
        german ? QStringLiteral("Zweite K&opie nach:") : QStringLiteral("&Second copy to:"), this);
    BackupFolder = new TJamPathEdit(this);
    // Gives the same object name that FromKey would build from the backup-folder key.
    BackupFolder->setObjectName(
        QString::fromUtf8(quenby::runkeys::kBackupFolder.data(),
                          static_cast<qsizetype>(quenby::runkeys::kBackupFolder.size())));
    // Shown only while the path is empty.
    BackupFolder->Edit()->setPlaceholderText(german ? QStringLiteral("keine")
                                                    : QStringLiteral("none"));
    BackupLabel->setBuddy(BackupFolder);
    CloseButton =
        new QPushButton(german ? QStringLiteral("&Schließen") : QStringLiteral("&Close"), this);
    CloseButton->setDefault(true);
    // Accepting does not look at the clock edits; a caller that needs them valid asks
    // ClockProblem.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    for (TCheckBox* box : {Preview, VerifyCopies, KeepBoth, OnlyNew, KeepTogether}) {
        layout->addWidget(box);
    }
    // The backup folder's path lines up with the clock edits, and may take
    // the whole width beside its caption.
    clock->addWidget(BackupLabel, row, 0);
    // The path edit spans columns 1 and 2, the width of an edit plus its form hint.
    clock->addWidget(BackupFolder, row, 1, 1, 2);
    layout->addLayout(clock);
    // Doubles the usual gap before the button row.
    layout->addSpacing(layout->spacing());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    // As large as the captions need, in any font; nothing to gain by resizing.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::chrono::seconds TOptionsDialog::TimeShiftValue() const {
    // Empty or unparsable text both give a zero shift, so callers can tell them apart only through
    // ClockProblem.
    return quenby::ParseTimeShift(TimeShift->text().toStdString()).value_or(std::chrono::seconds{});
}

std::chrono::minutes TOptionsDialog::DayStartValue() const {
    // As with the shift, text that does not parse gives 0 minutes, that is, midnight.
    return quenby::ParseDayStart(DayStart->text().toStdString()).value_or(std::chrono::minutes{});
}

// Empty text is never a problem, since it means no shift or midnight. The time shift is checked
// before the day start and only the first problem found is returned; an empty string means both
// edits parse.
QString TOptionsDialog::ClockProblem() const {
    const QString shift = TimeShift->text();
    if (!shift.isEmpty() && !quenby::ParseTimeShift(shift.toStdString())) {
        return QStringLiteral("The time shift \"%1\" is not of the form %2.")
            .arg(shift, FromKey(quenby::kTimeShiftForm));
    }
    const QString dayStart = DayStart->text();
    if (!dayStart.isEmpty() && !quenby::ParseDayStart(dayStart.toStdString())) {
        return QStringLiteral("The day start \"%1\" is not of the form %2.")
            .arg(dayStart, FromKey(quenby::kDayStartForm));
    }
    return {};
}

}  // namespace quenby::gui
