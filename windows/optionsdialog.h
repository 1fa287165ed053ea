#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quenby::gui {

class TCheckBox;
class TJamPathEdit;

// The run's choices beyond the main window's own: a preview before copying,
// copies read back, both files kept on a name clash, and only the photos
// not imported before, and a second copy on a backup drive. The main window
// owns the dialog for its whole life, so its check boxes are stored with
// the window's other controls.
class TOptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsDialog(QWidget* parent = nullptr);

    TCheckBox* Preview;
    TCheckBox* VerifyCopies;
    TCheckBox* KeepBoth;
    TCheckBox* OnlyNew;
    QLabel* BackupLabel;
    TJamPathEdit* BackupFolder;  // empty: no second copy
    QPushButton* CloseButton;
};

}  // namespace quenby::gui
