#pragma once

#include <QDialog>
#include <chrono>

class QLabel;
class QPushButton;

namespace quenby::gui {

class TCheckBox;
class TEdit;
class TJamPathEdit;

// The run's choices beyond the main window's own: a preview before copying,
// copies read back, both files kept on a name clash, only the photos not
// imported before, the camera clock's shift and the day's start, and a
// second copy on a backup drive. The main window owns the dialog for its
// whole life, so its controls are stored with the window's other controls.
class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsDialog(QWidget* parent = nullptr);

    // The clock edits' values: off while empty, and while they do not read.
    std::chrono::seconds TimeShiftValue() const;
    std::chrono::minutes DayStartValue() const;
    // Why a clock edit that is not empty does not read, for an error box;
    // empty when both are fine.
    QString ClockProblem() const;

    TCheckBox* Preview;
    TCheckBox* VerifyCopies;
    TCheckBox* KeepBoth;
    TCheckBox* OnlyNew;
    TCheckBox* KeepTogether;
    TEdit* TimeShift;
    TEdit* DayStart;
    QLabel* BackupLabel;
    TJamPathEdit* BackupFolder;  // empty: no second copy
    QPushButton* CloseButton;
};

}  // namespace quenby::gui
