/*
 * Drives the main sorting window the way a user would, through its widgets, keys, buttons and
 * message-box hooks, and checks what results: boxes, window captions, message lines, the settings
 * file and the files made on disk. The fixture gives each test its own temporary folder, settings
 * file, English locale and messages window. Each window it builds gets a fixed clock that reads 3
 * May 2014 14:00. A test either swaps the sort run through SetSortRunner for a runner it controls,
 * or lets the real run work on files in temporary folders. The helpers at the top send
 * input-method text, a text drop and the context-menu key, so a test can prove a running sort
 * blocks every kind of input.
 */
#include "app/quenbymain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>
#include <tuple>

#include "base/stringtable.h"
#include "controls/controlstore.h"
#include "controls/jampathedit.h"
#include "controls/jamshelltree.h"
#include "controls/stdcontrols.h"
#include "gui/resources.h"
#include "settings/appfolders.h"
#include "settings/foldersections.h"
#include "settings/inifile.h"
#include "sorting/datenaming.h"
#include "sorting/runsettings.h"
#include "tests/gui/guitest.h"
#include "tests/support/envguard.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempfolder.h"
#include "windows/infodialog.h"
#include "windows/messageswindow.h"
#include "windows/optionsdialog.h"

namespace quenby::test {

using namespace gui;
namespace {

// Paths built with TempFolder's `/` come out as std::string, while widgets hold QString.
// fromStdString reads the bytes as UTF-8, so comparisons against widget text work for non-ASCII
// paths too.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Reads the rows from top to bottom, so one EXPECT_EQ can check both the content and the order of
// a list. An empty widget gives an empty list.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int row = 0; row < list->count(); ++row) {
        items << list->item(row)->text();
    }
    return items;
}

// Text from an input method, committed into the widget.
void TypeThroughInputMethod(QWidget* target, const QString& text) {
    // A default event carries no preedit text, only the commit string, so the widget takes it as
    // finished input, as when a user confirms a composed word. sendEvent delivers it
    // synchronously: when the call returns, the text has been taken or refused.
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

// Text dragged from another program and dropped on the widget.
void DropText(QWidget* target, const QString& text) {
    // The MIME data lives on the stack and is only borrowed by the three events. That works
    // because each sendEvent is synchronous and returns before the data goes out of scope.
    QMimeData data;
    data.setText(text);
    const QPoint at = target->rect().center();
    // Enter, move and drop come in the order a real drag sends them. A widget normally accepts a
    // drop only after it has accepted the enter event.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// Whether the context menu key opens a menu; one that opens is closed again.
bool OpensContextMenu(QWidget* target) {
    // The Keyboard reason stands for the menu key rather than a right click. The position is the
    // widget's centre, given once in local and once in global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, target->rect().center(),
                            target->mapToGlobal(target->rect().center()));
    QCoreApplication::sendEvent(target, &event);
    // Any menu the widget opened is the active popup right after the event. Closing it keeps later
    // key clicks going to the window instead of a leftover menu.
    QWidget* menu = QApplication::activePopupWidget();
    if (menu != nullptr) {
        menu->close();
    }
    return menu != nullptr;
}

// The fixed clock handed to every window: 3 May 2014, 14:00:00.000, built by combining the encoded
// date and the encoded time. Every "2014-05-03" expected in the previews and day folders comes
// from this value.
DateTimeValue May3rd2014() {
    DateTimeValue value = 0;
    TryEncodeDate(2014, 5, 3, value);
    double time = 0;
    TryEncodeTime(14, 0, 0, 0, time);
    return CombineDateAndTime(value, time);
}

// Every test gets its own settings file, an English user and the regional
// date naming back as it was.
class QuenbyformTest : public testing::Test {
protected:
    // Members are built in declaration order: m_work, then m_language, then m_messages. So the
    // temporary folder exists before the settings path points into it, and LC_ALL is already
    // en_US.UTF-8 when the messages window is made.
    QuenbyformTest() : m_language("LC_ALL", std::string("en_US.UTF-8")) {
        SetSettingsFilePath(m_work / "config/quenby.ini");
        MakeFolders(m_work / "config");
        // The date naming is global state that ShowDemo reads and a run may change. Resetting it
        // here and again in the destructor keeps one test's separator or pattern from reaching the
        // next.
        ResetDateNaming();
    }
    ~QuenbyformTest() override {
        // The destructor body runs before the members are destroyed. The folders are therefore
        // reset while m_work still exists, and the temporary folder is removed last.
        ResetFolders();
        ResetDateNaming();
    }

    // Each window gets the fixture's messages window and the fixed clock. The window reads the
    // settings file when it is built, as the reopen step of FirstCloseWritesTheWholeSettingsFile
    // shows. A test's window is a local, so it is destroyed before the fixture.
    std::unique_ptr<TQuenbyform> MakeForm() {
        return std::make_unique<TQuenbyform>(&m_messages, May3rd2014);
    }

    // A window that sorts `folder`/Card into `folder`/Photos, day by day.
    std::unique_ptr<TQuenbyform> MakeSortingForm(const TempFolder& folder) {
        // The source is `folder`/Card and the target `folder`/Photos. Separator index 0 is the one
        // stored as "trennzeichen=-", so with the default first layout the clock's day reads
        // 2014-05-03.
        auto form = MakeForm();
        form->Dirliste->addItem(Q(folder / "Card"));
        form->Rootdir->SetPath(Q(folder / "Photos"));
        form->Trennzeichen->SetItemIndex(0);
        return form;
    }

    // Closing the shown window gives one error box and leaves it open; the
    // box's text.
    static QString CloseIsRefused(TQuenbyform& form) {
        // The window is shown first so the test can check that it stays visible after the refused
        // close. The local MessageBoxAnswers catches the single box. An empty QString is returned
        // when no box came, so the caller's check fails rather than indexing an empty list.
        form.show();
        MessageBoxAnswers answers;
        EXPECT_FALSE(form.close());
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(answers.Requests().size(), 1U);
        if (answers.Requests().empty()) {
            return {};
        }
        EXPECT_EQ(answers.Requests()[0].Kind, gui::MessageKind::Error);
        return answers.Requests()[0].Text;
    }

    // Holds the settings file and every file a test makes; declared first, so it is built first
    // and removed last.
    TempFolder m_work;
    // Sets LC_ALL to en_US.UTF-8 for the whole test, so captions and texts come out in English.
    EnvGuard m_language;
    // The messages window every window from MakeForm writes its run lines into; tests read it
    // through Lines().
    TMeldungsformular m_messages;
};

// With no settings file the window shows its design defaults: the first of four layouts, no
// separator chosen among six, the *.jpg;*.avi mask, empty lists and every check box cleared.
TEST_F(QuenbyformTest, StartsWithDesignValuesWithoutSettingsFile) {
    auto form = MakeForm();
    EXPECT_EQ(form->objectName(), QStringLiteral("Quenbyform"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));
    EXPECT_EQ(form->Optionen->ItemIndex(), 0);
    EXPECT_EQ(form->Optionen->Items(),
              (QStringList{QStringLiteral("yyyy/mm/dd"), QStringLiteral("yyyy/m/d"),
                           QStringLiteral("dd/mm/yyyy"), QStringLiteral("d/m/yyyy")}));
    EXPECT_EQ(form->Trennzeichen->currentIndex(), -1);
    EXPECT_EQ(form->Trennzeichen->count(), 6);
    EXPECT_EQ(form->Maske->text(), QStringLiteral("*.jpg;*.avi"));
    EXPECT_EQ(form->Dirliste->count(), 0);
    EXPECT_EQ(form->Dirs->SelectedFolder(), QString());
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Demo:"));
    EXPECT_FALSE(form->Useprefix->isChecked());
    EXPECT_FALSE(form->Deletesource->isChecked());
    EXPECT_FALSE(form->Usecapturedate->isChecked());
    EXPECT_EQ(form->Usecapturedate->text(), QStringLiteral("Use the capture date from the photo"));
    // Object names are the keys of the settings file.
    for (const char* name : {"optionen",     "trennzeichen",   "dirliste",    "maske",
                             "rootdir",      "Prefix",         "Suffix",      "deletesource",
                             "useprefix",    "usecapturedate", "dirs",        "delbut",
                             "execbut",      "anfuegenbut",    "Demo",        "ShowMessagesBut",
                             "ShowInfosBut", "Addtodesktop",   "Closebutton", "GroupBox1"}) {
        // The `<< name` puts the missing object name into the failure message, so a failure says
        // which of the twenty lookups found nothing.
        EXPECT_NE(form->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST_F(QuenbyformTest, GermanUsersGetGermanLayoutCaptions) {
    // The guard is a local that overrides the fixture's LC_ALL for this test only. It must be set
    // before MakeForm because the layout captions are chosen when the window is built.
    EnvGuard german("LC_ALL", std::string("de_DE.UTF-8"));
    auto form = MakeForm();
    EXPECT_EQ(form->Optionen->Items(),
              (QStringList{QStringLiteral("JJJJ.MM.TT"), QStringLiteral("JJJJ.M.T"),
                           QStringLiteral("TT.MM.JJJJ"), QStringLiteral("T.M.JJJJ")}));
    EXPECT_EQ(form->Optionen->ItemIndex(), 0);
    EXPECT_EQ(form->Usecapturedate->text(), QStringLiteral("Aufnahmedatum aus dem Foto verwenden"));
}

TEST_F(QuenbyformTest, StoredControlsComeInTheSettingsFilesKeyOrder) {
    auto form = MakeForm();
    QStringList stored;
    // findChildren returns children in the order they were made. So this checks that the window
    // creates its stored controls, the options dialog's included, in the settings file's key
    // order. A stored control created at another place breaks the expected list.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (qobject_cast<TRadioGroup*>(widget) || qobject_cast<TComboBox*>(widget) ||
            qobject_cast<TListBox*>(widget) || qobject_cast<TCustomEdit*>(widget) ||
            qobject_cast<TJamPathEdit*>(widget) || qobject_cast<TCheckBox*>(widget)) {
            stored << widget->objectName();
        }
    }
    EXPECT_EQ(stored, (QStringList{QStringLiteral("optionen"), QStringLiteral("trennzeichen"),
                                   QStringLiteral("dirliste"), QStringLiteral("maske"),
                                   QStringLiteral("rootdir"), QStringLiteral("Prefix"),
                                   QStringLiteral("Suffix"), QStringLiteral("deletesource"),
                                   QStringLiteral("useprefix"), QStringLiteral("usecapturedate"),
                                   QStringLiteral("preview"), QStringLiteral("verifycopies"),
                                   QStringLiteral("keepboth"), QStringLiteral("onlynew"),
                                   QStringLiteral("keeptogether"), QStringLiteral("timeshift"),
                                   QStringLiteral("daystarts"), QStringLiteral("backupdir")}));
}

// quenby-sort --settings reads what the window stored, under the same keys.
TEST_F(QuenbyformTest, WhatTheWindowStoresIsWhatQuenbySortReads) {
    // Every stored field gets a value that differs from its default, so a key that is written but
    // read back wrong, or not read at all, shows up in the tuple comparison.
    auto form = MakeForm();
    form->Maske->setText(QStringLiteral("*.png;*.mov"));
    form->Rootdir->SetPath(Q(m_work / "photos"));
    form->Optionen->SetItemIndex(2);
    form->Trennzeichen->SetItemIndex(3);
    form->Prefix->setText(QStringLiteral("P_"));
    form->Suffix->setText(QStringLiteral("_x"));
    form->Options->BackupFolder->SetPath(Q(m_work / "backup"));
    for (QCheckBox* box :
         {static_cast<QCheckBox*>(form->Deletesource), static_cast<QCheckBox*>(form->Useprefix),
          static_cast<QCheckBox*>(form->Usecapturedate),
          static_cast<QCheckBox*>(form->Options->VerifyCopies),
          static_cast<QCheckBox*>(form->Options->KeepBoth),
          static_cast<QCheckBox*>(form->Options->OnlyNew),
          static_cast<QCheckBox*>(form->Options->KeepTogether)}) {
        box->setChecked(true);
    }
    form->Options->TimeShift->setText(QStringLiteral("-1:00:00:00"));
    form->Options->DayStart->setText(QStringLiteral("04:30"));
    SaveFormState(form.get());
    const SortOptions shown = form->ReadSortOptions();
    SortOptions read;
    ReadRunSettings(TMemIniFile(SettingsFilePath()), read);
    // std::tie binds references to seventeen fields, so one `==` compares the window's options
    // with what ReadRunSettings got from the file, field by field.
    const auto fields = [](const SortOptions& o) {
        return std::tie(o.MaskText, o.TargetRoot, o.LayoutIndex, o.SeparatorIndex, o.SeparatorChar,
                        o.Prefix, o.Suffix, o.DeleteSources, o.RenameFiles, o.DateFrom,
                        o.VerifyCopies, o.OnNameClash, o.OnlyNew, o.KeepTogether, o.BackupRoot,
                        o.TimeShift, o.DayStart);
    };
    EXPECT_TRUE(fields(read) == fields(shown));
    EXPECT_EQ(shown.DateFrom, DateSource::CaptureDate);
    EXPECT_EQ(shown.OnNameClash, NameClash::KeepBoth);
    // "-1:00:00:00" has the form [+|-][D:]HH:MM[:SS] and means minus one day, that is -24 hours.
    // "04:30" is 4×60+30 = 270 minutes.
    EXPECT_EQ(shown.TimeShift, std::chrono::hours(-24));
    EXPECT_EQ(shown.DayStart, std::chrono::minutes(270));
}

TEST_F(QuenbyformTest, TreeFillsTheSpaceBesideTheGroupBox) {
    auto form = MakeForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The group's width is taken before the resize. After the window grows by 100 pixels, only the
    // tree widens, and tree plus group still fill the central widget exactly. right() is
    // x+width-1, hence the -1.
    const int group = form->GroupBox1->width();
    EXPECT_EQ(form->GroupBox1->geometry().right(), form->centralWidget()->width() - 1);
    EXPECT_EQ(form->Dirs->x(), 0);
    EXPECT_EQ(form->Dirs->width() + form->GroupBox1->width(), form->centralWidget()->width());
    form->resize(form->width() + 100, form->height());
    QApplication::processEvents();
    EXPECT_EQ(form->GroupBox1->width(), group);
    EXPECT_EQ(form->Dirs->width() + form->GroupBox1->width(), form->centralWidget()->width());
    form->hide();
}

TEST_F(QuenbyformTest, ShowDemoPreviewsTheFolderName) {
    auto form = MakeForm();
    // The regional separator is read before any change. Comparing against it after each preview
    // proves ShowDemo puts the global date naming back once it has formatted the demo.
    const char32_t regional = DateNaming().Separator;

    // Without a separator nothing is touched.
    form->ShowDemo();
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Demo:"));
    EXPECT_EQ(DateNaming().Separator, regional);

    // No explicit ShowDemo call follows: choosing a separator updates the preview by itself.
    // Layout 0, "yyyy/mm/dd", with the '-' separator turns the clock's day into 2014-05-03.
    form->Trennzeichen->SetItemIndex(0);
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Demo: 2014-05-03"));
    EXPECT_EQ(DateNaming().Separator, regional);
    EXPECT_EQ(DateNaming().Pattern, "yyyy/mm/dd");

    form->Optionen->SetItemIndex(3);
    // Layout 3, "d/m/yyyy", has no zero padding, so 3 May 2014 becomes 3-5-2014.
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Demo: 3-5-2014"));
    EXPECT_EQ(DateNaming().Pattern, "d/m/yyyy");

    form->Prefix->setText(QStringLiteral("Trip "));
    form->Suffix->setText(QStringLiteral(" end"));
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Demo: Trip 3-5-2014 end"));

    form->Prefix->setText(QStringLiteral("a:b"));
    // A ':' in the prefix gives a name the preview rejects. The global separator is still restored
    // after the failed attempt.
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Invalid Filenameformat!"));
    EXPECT_EQ(DateNaming().Separator, regional);

    // A later change without a separator keeps the last preview.
    form->Prefix->clear();
    // Clearing the prefix while separator 0 is still chosen redraws the demo as "3-5-2014 end".
    // With the separator then at -1, the suffix change leaves the demo as it was.
    form->Trennzeichen->SetItemIndex(-1);
    form->Suffix->setText(QStringLiteral("x"));
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Demo: 3-5-2014 end"));
}

TEST_F(QuenbyformTest, AppendSkipsFoldersListedInOtherCase) {
    // Two folders whose names differ only in case, which needs a case-sensitive file system. Once
    // "Photos" is listed, both appends of "photos", by call and by mouse click, are skipped,
    // because the list compares paths without regard to case.
    MakeFolders(m_work / "Photos");
    MakeFolders(m_work / "photos");
    MakeFolders(m_work / "Other");
    auto form = MakeForm();
    // Nothing selected in the tree: nothing to append.
    form->AnfuegenbutClick();
    EXPECT_EQ(form->Dirliste->count(), 0);
    form->Dirs->SetSelectedFolder(Q(m_work / "Photos"));
    form->AnfuegenbutClick();
    form->Dirs->SetSelectedFolder(Q(m_work / "photos"));
    ASSERT_EQ(form->Dirs->SelectedFolder(), Q(m_work / "photos"));
    form->AnfuegenbutClick();
    QTest::mouseClick(form->Anfuegenbut, Qt::LeftButton);
    EXPECT_EQ(Items(form->Dirliste), QStringList{Q(m_work / "Photos")});

    form->Dirs->SetSelectedFolder(Q(m_work / "Other"));
    // Emitting the tree's DblClick signal goes down the same append path as the button. The new
    // entry is not selected afterwards, so ItemIndex stays -1.
    emit form->Dirs->DblClick();
    EXPECT_EQ(Items(form->Dirliste), (QStringList{Q(m_work / "Photos"), Q(m_work / "Other")}));
    EXPECT_EQ(form->Dirliste->ItemIndex(), -1);
}

TEST_F(QuenbyformTest, DeleteNeedsASelectedEntryEachTime) {
    // The error box comes on each press that has no selection. A successful delete clears the
    // selection, so the second plain press after it is refused again and the list keeps its two
    // entries.
    auto form = MakeForm();
    form->Dirliste->addItems({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
    {
        MessageBoxAnswers answers;
        form->DelbutClick();
        ASSERT_EQ(answers.Requests().size(), 1U);
        EXPECT_EQ(answers.Requests()[0].Kind, gui::MessageKind::Error);
        EXPECT_EQ(answers.Requests()[0].Text,
                  QStringLiteral("No Folder marked!\nSelect an Entry from the list"));
    }
    EXPECT_EQ(form->Dirliste->count(), 3);

    form->Dirliste->SetItemIndex(1);
    QTest::mouseClick(form->Delbut, Qt::LeftButton);
    EXPECT_EQ(Items(form->Dirliste), (QStringList{QStringLiteral("/a"), QStringLiteral("/c")}));
    EXPECT_EQ(form->Dirliste->ItemIndex(), -1);

    MessageBoxAnswers answers;
    form->DelbutClick();
    EXPECT_EQ(answers.Requests().size(), 1U);
    EXPECT_EQ(form->Dirliste->count(), 2);
}

TEST_F(QuenbyformTest, ExecuteRefusesWithoutSeparator) {
    // The run would have a file to copy and a target to copy it to. Because no separator is
    // chosen, it is refused before anything happens: no folder is made, the earlier message lines
    // are kept and the caption never changes. The box quotes the empty separator.
    WriteFile(m_work / "card/a.jpg", "x");
    auto form = MakeForm();
    form->Dirliste->addItem(Q(m_work / "card"));
    form->Rootdir->SetPath(Q(m_work / "photos"));
    MakeFolders(m_work / "photos");
    m_messages.ReplaceMessages([] {
        MessageList earlier;
        earlier.Add("earlier");
        return earlier;
    }());
    MessageBoxAnswers answers;
    form->ExecbutClick();
    ASSERT_EQ(answers.Requests().size(), 1U);
    EXPECT_EQ(answers.Requests()[0].Kind, gui::MessageKind::Error);
    EXPECT_EQ(answers.Requests()[0].Title, QStringLiteral("Fehler"));
    EXPECT_EQ(answers.Requests()[0].Text,
              QStringLiteral("Charakter \"\" cannot be used as an Separator!"));
    EXPECT_EQ(ListFolder(m_work / "photos"), std::vector<std::string>{});
    EXPECT_EQ(m_messages.Lines(), QStringList{QStringLiteral("earlier")});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));
}

// The run does start here, unlike with a missing separator, so the earlier message line is
// replaced. With an empty mask no file matches, the box reports 0 of 0, and since no progress
// arrives the caption never changes.
TEST_F(QuenbyformTest, ExecuteWithEmptyMaskEmptiesTheMessages) {
    auto form = MakeForm();
    form->Trennzeichen->SetItemIndex(0);
    form->Maske->clear();
    m_messages.ReplaceMessages([] {
        MessageList earlier;
        earlier.Add("earlier");
        return earlier;
    }());
    QStringList captions;
    QObject::connect(form.get(), &QWidget::windowTitleChanged, form.get(),
                     [&captions](const QString& title) { captions << title; });
    MessageBoxAnswers answers;
    form->ExecbutClick();
    ASSERT_EQ(answers.Requests().size(), 1U);
    EXPECT_EQ(answers.Requests()[0].Kind, gui::MessageKind::Information);
    EXPECT_EQ(answers.Requests()[0].Title, QStringLiteral("Informationen"));
    EXPECT_EQ(answers.Requests()[0].Text, QStringLiteral("0 of 0 files copied"));
    EXPECT_TRUE(m_messages.Lines().isEmpty());
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quenby"));
}

TEST_F(QuenbyformTest, ExecuteCopiesOneFileThroughTheWindow) {
    WriteFile(m_work / "Card/a.jpg", "photo");
    // The local modification time is set to the clock's day, so the file's day folder is
    // 2014-05-03 when no capture date is used.
    SetLocalMtime(m_work / "Card/a.jpg", 2014, 5, 3, 14, 0);
    MakeFolders(m_work / "Photos");
    auto form = MakeSortingForm(m_work);

    QStringList captions;
    QObject::connect(form.get(), &QWidget::windowTitleChanged, form.get(),
                     [&captions](const QString& title) { captions << title; });
    QStringList captionAtBox;
    QStringList messagesAtBox;
    // The hook records the moment the box shows. At that point the caption still carries the last
    // progress and the messages already hold the run's lines. The caption goes back to "Quenby"
    // only after the box closes, as `captions` confirms.
    gui::SetMessageBoxHook([&](const gui::MessageBoxRequest& request) {
        captionAtBox << form->windowTitle() << request.Text << request.Title;
        messagesAtBox = m_messages.Lines();
        return QMessageBox::Ok;
    });
    form->ExecbutClick();
    // Swaps out the recording hook, which captures `form` and the locals by reference, so any
    // later box fails the test instead of reaching this lambda.
    InstallRefusingHooks();

    EXPECT_EQ(captionAtBox, (QStringList{QStringLiteral("Quenby : 1 of 1 files copied"),
                                         QStringLiteral("1 of 1 files copied"),
                                         QStringLiteral("Informationen")}));
    const QString folder = Q(m_work / "Photos/2014-05-03");
    EXPECT_EQ(
        messagesAtBox,
        (QStringList{QStringLiteral("Folder %1 was created").arg(folder),
                     QStringLiteral("Copied file %1 to %2")
                         .arg(Q(m_work / "Card/a.jpg"), Q(m_work / "Photos/2014-05-03/a.jpg"))}));
    EXPECT_EQ(ReadFile(m_work / "Photos/2014-05-03/a.jpg"), "photo");
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Quenby : 1 of 1 files copied"),
                                     QStringLiteral("Quenby")}));
    EXPECT_FALSE(m_messages.isVisible());

    // Again: the copy exists, so nothing is copied.
    MessageBoxAnswers answers;
    form->ExecbutClick();
    ASSERT_EQ(answers.Requests().size(), 1U);
    EXPECT_EQ(answers.Requests()[0].Text, QStringLiteral("0 of 1 files copied"));
}

// A photo copied to the computer years after it was taken: with the check box
// its day comes from the photo, without it from the copy.
TEST_F(QuenbyformTest, ExecuteTakesTheCaptureDateWhenAsked) {
    // The JPEG's metadata holds the capture time 2021-07-04 00:15, while its modification time is
    // 3 May 2024. The two iterations write to different day folders, so the first copy cannot
    // clash with the second.
    WriteFile(m_work / "Card/a.jpg", test::Jpeg(test::Tiff("2021:07:04 00:15:00")));
    SetLocalMtime(m_work / "Card/a.jpg", 2024, 5, 3, 14, 0);
    MakeFolders(m_work / "Photos");
    auto form = MakeSortingForm(m_work);
    for (const auto& [checked, day] : {std::pair{true, "2021-07-04"}, {false, "2024-05-03"}}) {
        form->Usecapturedate->setChecked(checked);
        MessageBoxAnswers answers;
        form->ExecbutClick();
        EXPECT_TRUE(Exists(m_work / (std::string("Photos/") + day + "/a.jpg"))) << day;
    }
}

TEST_F(QuenbyformTest, EnterInTheListOrAnEditStartsTheRun) {
    auto form = MakeForm();
    int runs = 0;
    // The stub counts calls and returns empty counts, so each Return or Enter means one run and
    // one summary box. Four keys in four widgets give four runs; the letter afterwards starts
    // none.
    form->SetSortRunner([&runs](const SortOptions&, MessageList&, const ProgressCallback&,
                                const ProblemCallback&, const StopRequest*) {
        ++runs;
        return SortCounts{};
    });
    form->Trennzeichen->SetItemIndex(0);
    MessageBoxAnswers answers;
    QTest::keyClick(form->Maske, Qt::Key_Return);
    QTest::keyClick(form->Prefix, Qt::Key_Enter);
    QTest::keyClick(form->Dirliste, Qt::Key_Return);
    QTest::keyClick(form->Rootdir->Edit(), Qt::Key_Return);
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(answers.Requests().size(), 4U);
    QTest::keyClick(form->Maske, Qt::Key_A);
    EXPECT_EQ(runs, 4);
}

TEST_F(QuenbyformTest, NoWindowTakesInputDuringARun) {
    auto form = MakeForm();
    form->Trennzeichen->SetItemIndex(0);
    form->Dirliste->addItem(QStringLiteral("/kept"));
    m_messages.show();
    m_messages.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_messages));
    gui::Tinfodialog* info = gui::ShowInfoDialog(form.get());
    // The runner waits on this future while the timer's lambda tries every kind of input. The
    // lambda runs on the GUI thread, so if the runner also ran there the wait would never end. The
    // test therefore needs the run to be off the GUI thread while ExecbutClick keeps handling
    // events.
    std::promise<void> clicked;
    std::future<void> clickedDone = clicked.get_future();
    bool sawRunning = false;
    // Starts as true, and sawRunning as false, so the checks fail if the timer's lambda never ran
    // during the run.
    bool menuDuringRun = true;
    form->SetSortRunner([&](const SortOptions&, MessageList& messages,
                            const ProgressCallback& progress, const ProblemCallback&,
                            const StopRequest*) {
        messages.Add("line");
        progress({"1 of 1 files copied", SortCounts{1, 1, 0}, 1});
        clickedDone.wait();
        return SortCounts{1, 1, 0};
    });
    // A zero-delay single shot fires on the first event pass inside ExecbutClick, while the runner
    // is waiting.
    QTimer::singleShot(0, form.get(), [&] {
        sawRunning = form->Running();
        // Delete with no selection would show a box, Ctrl+S in the messages
        // window a save dialog; the refusing hooks fail the test if either
        // gets through.
        QTest::mouseClick(form->Delbut, Qt::LeftButton);
        QTest::keyClick(form->Maske, Qt::Key_X);
        QTest::keyClick(form->Dirliste, Qt::Key_Delete);
        QTest::keyClick(&m_messages, Qt::Key_S, Qt::ControlModifier);
        // Clicking the info dialog's OK would close it, so its still being visible afterwards
        // shows that the click was refused too.
        QTest::mouseClick(info->Okbut, Qt::LeftButton);
        TypeThroughInputMethod(form->Prefix, QStringLiteral("typed"));
        DropText(form->Suffix, QStringLiteral("dropped"));
        menuDuringRun = OpensContextMenu(form->Maske);
        // Released last, so every attempt above happens while the run is still active.
        clicked.set_value();
    });
    {
        MessageBoxAnswers answers;
        form->ExecbutClick();
        EXPECT_TRUE(sawRunning);
        // After ExecbutClick returns the run has ended. None of the blocked inputs changed a field
        // or the list, and the one summary box reports the runner's counts.
        EXPECT_FALSE(form->Running());
        EXPECT_FALSE(menuDuringRun);
        EXPECT_EQ(form->Maske->text(), QStringLiteral("*.jpg;*.avi"));
        EXPECT_EQ(form->Prefix->text(), QString());
        EXPECT_EQ(form->Suffix->text(), QString());
        EXPECT_EQ(form->Dirliste->count(), 1);
        EXPECT_TRUE(info->isVisible());
        ASSERT_EQ(answers.Requests().size(), 1U);
        EXPECT_EQ(answers.Requests()[0].Text, QStringLiteral("1 of 1 files copied"));
        EXPECT_EQ(m_messages.Lines(), QStringList{QStringLiteral("line")});
    }
    // Input is back after the run, every kind of it.
    QTest::keyClick(form->Maske, Qt::Key_X);
    EXPECT_EQ(form->Maske->text(), QStringLiteral("*.jpg;*.avix"));
    TypeThroughInputMethod(form->Prefix, QStringLiteral("typed"));
    EXPECT_EQ(form->Prefix->text(), QStringLiteral("typed"));
    DropText(form->Suffix, QStringLiteral("dropped"));
    EXPECT_EQ(form->Suffix->text(), QStringLiteral("dropped"));
    EXPECT_TRUE(OpensContextMenu(form->Maske));
    {
        // Answers the save dialog with no file. The single recorded request proves Ctrl+S in the
        // messages window works again once the run is over.
        SaveFileAnswers save(std::nullopt);
        m_messages.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_messages));
        QTest::keyClick(&m_messages, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(save.Requests().size(), 1U);
    }
    m_messages.hide();
}

// Escape, the close button and Ctrl+Q during a run, the last two asked
// about once: the real run stops after the file it is at, says so, and the
// window closes as any close does when the answer was "Yes".
TEST_F(QuenbyformTest, EscapeCloseAndQuitStopARunAfterTheFileItIsAt) {
    // Which of the three ways to stop a row uses; the loop below sends the matching key or close.
    enum class Request : std::uint8_t { Escape, Close, Quit };
    const struct {
        const char* Name;
        Request Asked;
        QMessageBox::StandardButton Answer;
        // Whether the run is expected to stop after its first file; false means all three files
        // are copied.
        bool Stops;
        // The boxes shown and clicked through their windows, as a user
        // does, not answered by the test's hook.
        bool Clicked = false;
    } rows[] = {
        {"Escape", Request::Escape, QMessageBox::Ok, true},
        {"CloseAnsweredYes", Request::Close, QMessageBox::Yes, true},
        {"CloseAnsweredNo", Request::Close, QMessageBox::No, false},
        {"CtrlQAnsweredYes", Request::Quit, QMessageBox::Yes, true},
        {"CloseClickedYes", Request::Close, QMessageBox::Yes, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row gets a fresh folder holding three files. A run that stops after the first file
        // then leaves exactly one copy, and a full run leaves three.
        const TempFolder tmp;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            WriteFile(tmp / (std::string("Card/") + name), name);
            SetLocalMtime(tmp / (std::string("Card/") + name), 2014, 5, 3, 14, 0);
        }
        MakeFolders(tmp / "Photos");
        auto form = MakeSortingForm(tmp);
        form->show();
        // The run waits after its first file until it is asked to stop, or
        // for a while when it is not.
        std::atomic<bool> first{false};
        // Wraps the real SortRun. After the first file it raises `first` and waits up to 100 × 10
        // ms = 1 s for the stop request. The callback runs on the run's thread, so the flag is
        // atomic.
        form->SetSortRunner([&](const SortOptions& options, MessageList& messages,
                                const ProgressCallback& progress, const ProblemCallback& problems,
                                const StopRequest* stop) {
            return SortRun(
                options, messages,
                [&](const SortProgress& step) {
                    progress(step);
                    if (step.RecordsDone == 1) {
                        first.store(true);
                        for (int wait = 0; wait < 100 && !stop->Requested(); ++wait) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        }
                    }
                },
                problems, stop);
        });
        // Spins the event loop until the first file is done, so the request always lands between
        // the first file and the second.
        QTimer::singleShot(0, form.get(), [&] {
            while (!first.load()) {
                QApplication::processEvents();
            }
            if (row.Asked == Request::Escape) {
                QTest::keyClick(form->Maske, Qt::Key_Escape);
            } else if (row.Asked == Request::Close) {
                form->close();
            } else {
                QTest::keyClick(form->Maske, Qt::Key_Q, Qt::ControlModifier);
            }
        });
        // For the Clicked row it looks for the active modal message box every 10 ms. It clicks the
        // row's answer, or OK when the box has no such button, as the summary box has not. The
        // click goes to the box's window at the button's mapped centre, as a real click does.
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, form.get(), [&row] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QAbstractButton* button = box != nullptr ? box->button(row.Answer) : nullptr;
            if (button == nullptr) {
                button = box != nullptr ? box->button(QMessageBox::Ok) : nullptr;
            }
            if (button != nullptr && box->windowHandle() != nullptr) {
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                  button->mapTo(box, button->rect().center()));
            }
        });
        std::optional<MessageBoxAnswers> answers;
        if (row.Clicked) {
            // An empty hook lets real boxes appear, so the clicker has something to press.
            gui::SetMessageBoxHook({});
            clicker.start(10);
        } else {
            // Every box in this row is answered with the row's button and recorded.
            answers.emplace(row.Answer);
        }
        form->ExecbutClick();
        InstallRefusingHooks();
        // A row that stops leaves the first of three files copied; "No" lets the run finish with
        // all three.
        const int copied = row.Stops ? 1 : 3;
        EXPECT_EQ(ListFolder(tmp / "Photos/2014-05-03").size(), static_cast<std::size_t>(copied));
        EXPECT_EQ(m_messages.Lines().back() == QStringLiteral("The run was stopped."), row.Stops);
        if (answers) {
            // Escape gives only the summary box. Close and Ctrl+Q first ask, then the summary
            // follows, which makes two boxes.
            ASSERT_EQ(answers->Requests().size(), row.Asked == Request::Escape ? 1U : 2U);
            EXPECT_EQ(answers->Requests().back().Text,
                      Q(std::to_string(copied) + " of 3 files copied"));
        }
        // Only a close or quit answered "Yes" closes the window. That close then writes the
        // settings file, which the rootdir line proves, and std::remove makes the next row start
        // without one.
        const bool closed = row.Asked != Request::Escape && row.Answer == QMessageBox::Yes;
        EXPECT_EQ(form->isVisible(), !closed);
        // Closed as any close: the settings file holds the window's state.
        EXPECT_EQ(
            ReadFile(SettingsFilePath()).find("rootdir=" + tmp / "Photos") != std::string::npos,
            closed);
        std::remove(SettingsFilePath().c_str());
    }
}

// A failure's reason follows its line in the messages, indented, and the
// summary becomes a warning that counts the troubles.
TEST_F(QuenbyformTest, AFailuresReasonFollowsItsLineAndTheSummaryWarns) {
    // A folder blocks a.jpg's target, so a.jpg fails while b.jpg is copied. With delete-source on,
    // only b's source goes, so the warning counts one trouble and one deleted source.
    WriteFile(m_work / "Card/a.jpg", "a");
    WriteFile(m_work / "Card/b.jpg", "b");
    for (const char* name : {"Card/a.jpg", "Card/b.jpg"}) {
        SetLocalMtime(m_work / name, 2014, 5, 3, 14, 0);
    }
    // A folder stands where a.jpg's copy should go.
    MakeFolders(m_work / "Photos/2014-05-03/a.jpg");
    auto form = MakeSortingForm(m_work);
    form->Deletesource->setChecked(true);
    MessageBoxAnswers answers;
    form->ExecbutClick();
    const std::string target = m_work / "Photos/2014-05-03/a.jpg";
    const QStringList lines = m_messages.Lines();
    // indexOf gives -1 when the line is missing. The ASSERT below stops before lines[failed + 1]
    // could read out of range.
    const qsizetype failed =
        lines.indexOf(Q("File " + (m_work / "Card/a.jpg") + " could not copied to " + target));
    ASSERT_GE(failed, 0) << lines.join(QLatin1Char('\n')).toStdString();
    // The system's own words follow ("Is a directory" here).
    EXPECT_TRUE(lines[failed + 1].startsWith(
        Q("    cannot copy " + (m_work / "Card/a.jpg") + " to " + target + ": ")))
        << lines[failed + 1].toStdString();
    ASSERT_EQ(answers.Requests().size(), 1U);
    EXPECT_EQ(answers.Requests()[0].Kind, gui::MessageKind::Warning);
    EXPECT_EQ(answers.Requests()[0].Text,
              QStringLiteral("1 of 2 files copied\nNot copied, not deleted or kept for safety: "
                             "1; see Messages for the reasons.\nSources deleted: 1."));
}

// The options dialog's choices on real files: a name taken by another photo
// is skipped with its reason or kept as both, copies are read back, and a
// preview changes nothing until "Copy now?" is answered "Yes".
TEST_F(QuenbyformTest, OptionsPreviewVerifyAndKeepBothThroughTheWindow) {
    // In each row the target day folder already holds a b.jpg with other content. By default the
    // clash is skipped with a reason, Keep both copies it as b-2.jpg, and a preview answered "No"
    // copies nothing.
    const struct {
        const char* Name;
        bool Preview, Verify, KeepBoth;
        QMessageBox::StandardButton Answer;
        // What the target's day folder holds after it all, and the boxes.
        std::vector<std::pair<const char*, const char*>> Files;
        // The text of each box in the order shown, the preview's question included.
        QStringList Boxes;
    } rows[] = {
        {"Defaults",
         false,
         false,
         false,
         QMessageBox::Ok,
         {{"a.jpg", "a"}, {"b.jpg", "other"}},
         {QStringLiteral("1 of 2 files copied\nNot copied, not deleted or kept for safety: 1; "
                         "see Messages for the reasons.")}},
        {"VerifyAndKeepBoth",
         false,
         true,
         true,
         QMessageBox::Ok,
         {{"a.jpg", "a"}, {"b.jpg", "other"}, {"b-2.jpg", "b"}},
         {QStringLiteral("2 of 2 files copied")}},
        {"PreviewAnsweredNo",
         true,
         false,
         true,
         QMessageBox::No,
         {{"b.jpg", "other"}},
         {QStringLiteral("Copy now?")}},
        {"PreviewAnsweredYes",
         true,
         true,
         true,
         QMessageBox::Yes,
         {{"a.jpg", "a"}, {"b.jpg", "other"}, {"b-2.jpg", "b"}},
         {QStringLiteral("Copy now?"), QStringLiteral("2 of 2 files copied")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TempFolder tmp;
        for (const char* name : {"a.jpg", "b.jpg"}) {
            // The one-character content ("a" or "b") always differs from the "other" already
            // stored as b.jpg, so b is a clash with a different file.
            WriteFile(tmp / (std::string("Card/") + name), std::string(name, 1));
            SetLocalMtime(tmp / (std::string("Card/") + name), 2014, 5, 3, 14, 0);
        }
        WriteFile(tmp / "Photos/2014-05-03/b.jpg", "other");
        auto form = MakeSortingForm(tmp);
        form->show();
        // Chosen as a user does: the button, a click on each box, Close.
        QTest::mouseClick(form->Optionsbut, Qt::LeftButton);
        ASSERT_TRUE(form->Options->isVisible());
        const std::pair<QCheckBox*, bool> choices[] = {{form->Options->Preview, row.Preview},
                                                       {form->Options->VerifyCopies, row.Verify},
                                                       {form->Options->KeepBoth, row.KeepBoth}};
        for (const auto& [box, wanted] : choices) {
            if (wanted) {
                // Only the wanted boxes are clicked, because each row's window starts from the
                // default, unchecked options. The click lands 8 pixels from the left at
                // mid-height, toggling the box as a user's click would.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            }
            EXPECT_EQ(box->isChecked(), wanted) << box->objectName().toStdString();
        }
        QTest::mouseClick(form->Options->CloseButton, Qt::LeftButton);
        EXPECT_FALSE(form->Options->isVisible());

        MessageBoxAnswers answers(row.Answer);
        form->ExecbutClick();
        QStringList boxes;
        for (const gui::MessageBoxRequest& request : answers.Requests()) {
            boxes << request.Text;
        }
        EXPECT_EQ(boxes, row.Boxes);
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& [name, content] : row.Files) {
            files.emplace_back(name, content);
        }
        std::vector<std::pair<std::string, std::string>> found;
        for (const std::string& name : ListFolder(tmp / "Photos/2014-05-03")) {
            found.emplace_back(name, ReadFile(tmp / ("Photos/2014-05-03/" + name)));
        }
        // Both lists are sorted, so nothing here depends on the order in which ListFolder returns
        // names.
        std::sort(files.begin(), files.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, files);

        const QStringList lines = m_messages.Lines();
        const QString clash = Q("File " + (tmp / "Photos/2014-05-03/b.jpg") + " exists");
        // Only without Keep both does the clash produce an "exists" line followed by its indented
        // reason.
        if (!row.KeepBoth) {
            // "exists" as ever, and why it is no copy made before.
            const qsizetype at = lines.indexOf(clash);
            ASSERT_GE(at, 0) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(lines.value(at + 1), Q("    not copied " + (tmp / "Card/b.jpg") +
                                             ": a different file has this name; Keep both "
                                             "keeps both"));
            // The saved messages carry the reason too.
            SaveFileAnswers save(Q(tmp / "messages.rtf"));
            m_messages.Speichernunter1Click();
            // RTF writes a backslash of a Windows path twice.
            std::string source;
            // Doubles each backslash to match the RTF text. On POSIX paths the string stays as it
            // was.
            for (const char c : tmp / "Card/b.jpg") {
                source += c == '\\' ? std::string(2, c) : std::string(1, c);
            }
            const std::string rtfLine =
                "    not copied " + source +
                ": a different file has this name; Keep both keeps both\\par";
            EXPECT_NE(ReadFile(tmp / "messages.rtf").find(rtfLine), std::string::npos);
        }
        // The preview's lines stay in view when the answer is "No".
        EXPECT_EQ(lines.value(lines.size() - 1) == QStringLiteral("2 of 2 files would be copied"),
                  row.Answer == QMessageBox::No);
        // The messages window is shown exactly in the rows that use the preview.
        EXPECT_EQ(m_messages.isVisible(), row.Preview);
        m_messages.hide();
    }
}

// The clock edits, reached with Tab after the last check box as a user does,
// choose the day folder of a real run; a value that does not read stops the
// run with an error box before anything is made.
TEST_F(QuenbyformTest, TheCameraClockAndTheDayStartThroughTheWindow) {
    // The file's time is 2024-07-31 23:30. A +1:00 shift makes it 00:30 on 1 August. With the day
    // starting at 01:00, 00:30 still belongs to 31 July; without a day start it is 1 August.
    const struct {
        const char* Shift;
        const char* DayStart;
        std::vector<std::string> Folders;
        QString Box;
    } rows[] = {
        {"+1:00", "01:00", {"2024-07-31"}, QStringLiteral("1 of 1 files copied")},
        {"+1:00", "", {"2024-08-01"}, QStringLiteral("1 of 1 files copied")},
        // The edit takes no letters, and what is left does not read.
        {"1h",
         "",
         {},
         QStringLiteral("The time shift \"1\" is not of the form [+|-][D:]HH:MM[:SS].")},
        {"", "24:00", {}, QStringLiteral("The day start \"24:00\" is not of the form HH:MM.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Box.toStdString());
        const TempFolder tmp;
        WriteFile(tmp / "Card/a.jpg", "a");
        SetLocalMtime(tmp / "Card/a.jpg", 2024, 7, 31, 23, 30);
        MakeFolders(tmp / "Photos");
        auto form = MakeSortingForm(tmp);
        form->show();
        QTest::mouseClick(form->Optionsbut, Qt::LeftButton);
        // The dialog has to be the active window, or the key clicks below would not reach its
        // focused widget.
        QApplication::setActiveWindow(form->Options);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Options));
        // From KeepTogether, Tab reaches the time shift, then the day start, then the backup
        // folder's edit, as the check after the loop confirms.
        form->Options->KeepTogether->setFocus(Qt::OtherFocusReason);
        for (const char* text : {row.Shift, row.DayStart}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), form->Options->BackupFolder->Edit());
        QTest::mouseClick(form->Options->CloseButton, Qt::LeftButton);

        MessageBoxAnswers answers;
        form->ExecbutClick();
        ASSERT_EQ(answers.Requests().size(), 1U);
        EXPECT_EQ(answers.Requests()[0].Text, row.Box);
        // A refused value makes nothing, so the Photos folder stays empty in those rows.
        EXPECT_EQ(ListFolder(tmp / "Photos"), row.Folders);
    }
}

#ifndef _WIN32
// Only new photos through the window: what was imported stays away after its
// copy is deleted, and a memory that cannot be used is an error box before
// anything is touched. (On Windows the memory lies in the user's own local
// application data, which a test cannot move.)
TEST_F(QuenbyformTest, OnlyNewPhotosRemembersAndRefusesAnUnusableMemory) {
    // Redirects the user data folder into the temporary folder, so the memory of imported photos
    // is made, and later damaged, there.
    const EnvGuard data("XDG_DATA_HOME", m_work / "data");
    WriteFile(m_work / "Card/a.jpg", "a");
    SetLocalMtime(m_work / "Card/a.jpg", 2014, 5, 3, 14, 0);
    MakeFolders(m_work / "Photos");
    auto form = MakeSortingForm(m_work);
    form->Options->OnlyNew->setChecked(true);
    const std::string copy = m_work / "Photos/2014-05-03/a.jpg";
    const std::string memory = m_work / "data/Vexmoor/quenby/imported.sqlite";
    const struct {
        const char* Name;
        bool Damaged;
        gui::MessageKind Box;
        QString Text;
    } rows[] = {
        {"First", false, gui::MessageKind::Information, QStringLiteral("1 of 1 files copied")},
        {"Again", false, gui::MessageKind::Information, QStringLiteral("0 of 1 files copied")},
        {"Damaged", true, gui::MessageKind::Error, Q("the memory of imported photos " + memory)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The copy is removed before each row, so a skip can only come from the memory and not
        // from an existing copy.
        std::remove(copy.c_str());
        if (row.Damaged) {
            // 4096 bytes of 'x' overwrite the memory file, leaving it unusable, so the run is
            // refused with an error box and the message lines stay as they were.
            WriteFile(memory, std::string(4096, 'x'));
        }
        const QStringList before = m_messages.Lines();
        MessageBoxAnswers answers;
        form->ExecbutClick();
        ASSERT_EQ(answers.Requests().size(), 1U);
        EXPECT_EQ(answers.Requests()[0].Kind, row.Box);
        EXPECT_TRUE(answers.Requests()[0].Text.startsWith(row.Text))
            << answers.Requests()[0].Text.toStdString();
        EXPECT_EQ(Exists(copy), std::string_view(row.Name) == "First");
        if (row.Damaged) {
            EXPECT_EQ(m_messages.Lines(), before);
        }
    }
    // The "Again" row left this line: the source was skipped because the memory already held it.
    EXPECT_TRUE(
        m_messages.Lines().contains(Q("File " + (m_work / "Card/a.jpg") + " was imported before")));
}
#endif

// The second copy chosen in the options dialog: made by Execute, counted
// in the box; a backup folder inside the target is refused before anything
// is touched.
TEST_F(QuenbyformTest, SecondCopyToTheBackupFolderFromTheOptionsDialog) {
    // The rows run in order, and it matters. The refused row comes first, so no copy from the
    // successful row can be mistaken for its result.
    WriteFile(m_work / "Card/a.jpg", "a");
    SetLocalMtime(m_work / "Card/a.jpg", 2014, 5, 3, 14, 0);
    MakeFolders(m_work / "Photos/inside");
    MakeFolders(m_work / "Backup");
    auto form = MakeSortingForm(m_work);
    const struct {
        const char* Backup;
        gui::MessageKind Box;
        std::string Text;
    } rows[] = {
        {"Photos/inside", gui::MessageKind::Error,
         "the backup folder " + (m_work / "Photos/inside") + " lies inside the target folder"},
        {"Backup", gui::MessageKind::Information,
         "1 of 1 files copied\n1 of 1 files copied to the backup"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Backup);
        form->Options->BackupFolder->SetPath(Q(m_work / row.Backup));
        MessageBoxAnswers answers;
        form->ExecbutClick();
        ASSERT_EQ(answers.Requests().size(), 1U);
        EXPECT_EQ(answers.Requests()[0].Kind, row.Box);
        EXPECT_TRUE(answers.Requests()[0].Text.startsWith(Q(row.Text)))
            << answers.Requests()[0].Text.toStdString();
        const bool made = row.Box == gui::MessageKind::Information;
        EXPECT_EQ(Exists(m_work / "Photos/2014-05-03/a.jpg"), made);
        EXPECT_EQ(Exists(m_work / "Backup/2014-05-03/a.jpg"), made);
    }
}

// 20,000 progress calls, with a 1 ms sleep every 100 files, so the run lasts long enough for
// several caption ticks.
TEST_F(QuenbyformTest, CaptionFollowsARunAtScreenRateAndShowsTheFinalCount) {
    auto form = MakeForm();
    form->Trennzeichen->SetItemIndex(0);
    static constexpr int kFiles = 20000;
    form->SetSortRunner([](const SortOptions&, MessageList& messages,
                           const ProgressCallback& progress, const ProblemCallback&,
                           const StopRequest*) {
        for (int i = 1; i <= kFiles; ++i) {
            messages.Add("line " + std::to_string(i));
            const std::string text = FormatText(LoadStr(kStrFilesCopied), {i, kFiles});
            progress({text, SortCounts{i, kFiles, 0}, i});
            if (i % 100 == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return SortCounts{kFiles, kFiles, 0};
    });
    QStringList captions;
    QObject::connect(form.get(), &QWidget::windowTitleChanged, form.get(),
                     [&captions](const QString& title) { captions << title; });
    QString captionAtBox;
    gui::SetMessageBoxHook([&](const gui::MessageBoxRequest&) {
        captionAtBox = form->windowTitle();
        return QMessageBox::Ok;
    });
    QElapsedTimer clock;
    clock.start();
    form->ExecbutClick();
    const qint64 elapsed = clock.elapsed();
    InstallRefusingHooks();

    // The box still sees the final count, even though the caption only follows progress at
    // intervals.
    EXPECT_EQ(captionAtBox, QStringLiteral("Quenby : 20000 of 20000 files copied"));
    ASSERT_GE(captions.size(), 2);
    // Timers may fire a little early; one caption a file would be 20,000.
    EXPECT_LE(captions.size(), elapsed / 25 + 3) << elapsed << " ms";
    EXPECT_EQ(captions.back(), QStringLiteral("Quenby"));
    const QStringList lines = m_messages.Lines();
    // Every line arrives and in order, even though the caption skipped most progress steps.
    ASSERT_EQ(lines.size(), kFiles);
    EXPECT_EQ(lines.front(), QStringLiteral("line 1"));
    EXPECT_EQ(lines.back(), QStringLiteral("line 20000"));
}

TEST_F(QuenbyformTest, OpenMessagesWindowShowsTheNewLinesHiddenStaysHidden) {
    auto form = MakeForm();
    form->Trennzeichen->SetItemIndex(0);
    form->SetSortRunner([](const SortOptions&, MessageList& messages, const ProgressCallback&,
                           const ProblemCallback&, const StopRequest*) {
        messages.Add("new");
        return SortCounts{};
    });
    MessageBoxAnswers answers;
    form->ExecbutClick();
    EXPECT_FALSE(m_messages.isVisible());
    form->ShowMessagesButClick();
    EXPECT_TRUE(m_messages.isVisible());
    // Each run replaces the message lines instead of adding to them, so two runs still leave the
    // single line "new".
    form->ExecbutClick();
    EXPECT_TRUE(m_messages.isVisible());
    EXPECT_EQ(m_messages.Lines(), QStringList{QStringLiteral("new")});
    m_messages.hide();
}

TEST_F(QuenbyformTest, FirstCloseWritesTheWholeSettingsFile) {
    MakeFolders(m_work / "DCIM");
    MakeFolders(m_work / "Kamera");
    MakeFolders(m_work / "Bilder");
    {
        auto form = MakeForm();
        form->Trennzeichen->SetItemIndex(0);
        form->Rootdir->SetPath(Q(m_work / "Bilder"));
        form->Dirs->SetSelectedFolder(Q(m_work / "DCIM"));
        form->AnfuegenbutClick();
        form->Dirliste->addItem(Q(m_work / "Kamera"));
        EXPECT_TRUE(form->close());
    }
    // The file is written with CRLF line ends and in this exact order. dirliste=-1 records that no
    // list entry was selected, Quellpfad the tree's selected folder, and Anzahl the count of the
    // Nr entries.
    const std::string expected =
        "[Quenbyform]\r\n"
        "SektionVorhanden=1\r\n"
        "optionen=0\r\n"
        "trennzeichen=-\r\n"
        "trennzeichenI=0\r\n"
        "dirliste=-1\r\n"
        "maske=*.jpg;*.avi\r\n"
        "rootdir=" +
        m_work / "Bilder" +
        "\r\n"
        "Prefix=\r\n"
        "Suffix=\r\n"
        "deletesource=0\r\n"
        "useprefix=0\r\n"
        "usecapturedate=0\r\n"
        "preview=0\r\n"
        "verifycopies=0\r\n"
        "keepboth=0\r\n"
        "onlynew=0\r\n"
        "keeptogether=0\r\n"
        "timeshift=\r\n"
        "daystarts=\r\n"
        "backupdir=\r\n"
        "\r\n"
        "[Check]\r\n"
        "WroteSuccesful=1\r\n"
        "\r\n"
        "[Verzeichnisse]\r\n"
        "Quellpfad=" +
        m_work / "DCIM" +
        "\r\n"
        "\r\n"
        "[Quellverzeichnisse]\r\n"
        "Anzahl=2\r\n"
        "Nr1=" +
        m_work / "DCIM" +
        "\r\n"
        "Nr2=" +
        m_work / "Kamera" +
        "\r\n"
        "\r\n";
    EXPECT_EQ(ReadFile(SettingsFilePath()), expected);

    // And back: the next start shows what was stored.
    auto form = MakeForm();
    EXPECT_EQ(form->Trennzeichen->currentIndex(), 0);
    EXPECT_EQ(form->Rootdir->Path(), Q(m_work / "Bilder"));
    EXPECT_EQ(Items(form->Dirliste), (QStringList{Q(m_work / "DCIM"), Q(m_work / "Kamera")}));
    // The preview is computed at start from the stored separator and layout.
    EXPECT_EQ(form->Demo->text(), QStringLiteral("Demo: 2014-05-03"));
}

TEST_F(QuenbyformTest, CloseWritesTheSourceFolders) {
    MakeFolders(m_work / "one");
    MakeFolders(m_work / "two");
    MakeFolders(m_work / "three");
    {
        auto form = MakeForm();
        form->Dirliste->addItems({Q(m_work / "one"), Q(m_work / "two"), Q(m_work / "three")});
        form->Dirs->SetSelectedFolder(Q(m_work / "one"));
        EXPECT_TRUE(form->close());
    }
    const SourceFolderSettings stored = ReadSourceFolderSettings(SettingsFilePath());
    EXPECT_EQ(stored.SourceFolders,
              (std::vector<std::string>{m_work / "one", m_work / "two", m_work / "three"}));
    EXPECT_EQ(stored.SelectedFolder, m_work / "one");

    // The middle folder goes; the list shows two and the next close keeps two.
    ::rmdir((m_work / "two").c_str());
    {
        auto form = MakeForm();
        EXPECT_EQ(Items(form->Dirliste), (QStringList{Q(m_work / "one"), Q(m_work / "three")}));
        EXPECT_EQ(form->Dirs->SelectedFolder(), Q(m_work / "one"));
        EXPECT_TRUE(form->close());
    }
    const std::string text = ReadFile(SettingsFilePath());
    EXPECT_NE(text.find("Anzahl=2\r\nNr1=" + m_work / "one" + "\r\nNr2=" + m_work / "three"),
              std::string::npos)
        << text;
}

TEST_F(QuenbyformTest, CloseWithUnwritableSettingsFolderKeepsTheWindow) {
    // A file where the settings folder should be: no one, root included,
    // can write below it.
    WriteFile(m_work / "blocked", "");
    SetSettingsFilePath(m_work / "blocked/quenby.ini");
    auto form = MakeForm();
    form->Dirliste->addItem(Q(m_work.Path()));
    EXPECT_FALSE(CloseIsRefused(*form).isEmpty());
    ASSERT_EQ(::unlink((m_work / "blocked").c_str()), 0);
    MakeFolders(m_work / "blocked");
    QTest::mouseClick(form->Closebutton, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadSourceFolderSettings(SettingsFilePath()).SourceFolders,
              std::vector<std::string>{m_work.Path()});
}

TEST_F(QuenbyformTest, ReadOnlySettingsFileIsRefusedAtCloseAndTheWindowStays) {
    EXPECT_TRUE(MakeForm()->close());
    const std::string before = ReadFile(SettingsFilePath());
    // The first close made the file. Read-only mode makes this window's close fail with the box
    // text quoted below, and the file stays byte for byte the same.
    ASSERT_EQ(::chmod(SettingsFilePath().c_str(), 0444), 0);
    auto form = MakeForm();
    form->Dirliste->addItem(Q(m_work.Path()));
    EXPECT_EQ(CloseIsRefused(*form), Q("Datei \"" + SettingsFilePath() +
                                       "\" kann nicht erstellt werden. Permission denied"));
    EXPECT_EQ(ReadFile(SettingsFilePath()), before);
    // Write access comes back, so the final close can write and the window goes.
    ASSERT_EQ(::chmod(SettingsFilePath().c_str(), 0644), 0);
    EXPECT_TRUE(form->close());
}

TEST_F(QuenbyformTest, DesktopIconButtonWritesALauncherOrSaysWhyNot) {
    EnvGuard config("XDG_CONFIG_HOME", m_work / "xdg");
    // user-dirs.dirs points the desktop at a folder that does not exist yet, so the first press
    // reports "No such file or directory". Once the folder exists, the launcher is written, named
    // after the executable with .desktop added.
    WriteFile(m_work / "xdg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + m_work / "Desktop" + "\"\n");
    auto form = MakeForm();
    const std::string executable = QCoreApplication::applicationFilePath().toStdString();
    const std::string link =
        m_work /
        ("Desktop/" +
         QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1).toStdString() +
         ".desktop");
    {
        MessageBoxAnswers answers;
        QTest::mouseClick(form->Addtodesktop, Qt::LeftButton);
        ASSERT_EQ(answers.Requests().size(), 1U);
        EXPECT_EQ(answers.Requests()[0].Kind, gui::MessageKind::Error);
        EXPECT_EQ(answers.Requests()[0].Text,
                  Q("Cannot create file \"" + link + "\". No such file or directory"));
    }
    MakeFolders(m_work / "Desktop");
    QTest::mouseClick(form->Addtodesktop, Qt::LeftButton);
    ASSERT_TRUE(Exists(link));
    const std::string entry = ReadFile(link);
    EXPECT_NE(entry.find("Name=Quenby"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Exec=" + executable), std::string::npos) << entry;
}

TEST_F(QuenbyformTest, EveryInfoPressOpensAnOwnedDialogThatGoesOnClose) {
    auto form = MakeForm();
    QTest::mouseClick(form->ShowInfosBut, Qt::LeftButton);
    QTest::mouseClick(form->ShowInfosBut, Qt::LeftButton);
    // Each press makes a new dialog owned by the window, so two presses give two children.
    const QList<gui::Tinfodialog*> dialogs = form->findChildren<gui::Tinfodialog*>();
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_FALSE(dialogs[0]->isModal());
    EXPECT_EQ(dialogs[0]->Zipname, QStringLiteral("quenby.zip"));
    dialogs[0]->close();
    // The dialog only goes once the deferred deletes are delivered, so closing it schedules its
    // deletion and does not destroy it at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->findChildren<gui::Tinfodialog*>().size(), 1);
}

// Tab from the first widget of `design` reaches each in turn and comes back
// to it; Shift+Tab goes the other way round.
void ExpectTabOrder(const QList<QWidget*>& design) {
    // With design A, B, C, Tab must reach A, B, C, A and Shift+Tab A, C, B, A. Each direction
    // presses the key as many times as the list has entries and records the focus after each
    // press.
    for (const bool forward : {true, false}) {
        design.front()->setFocus(Qt::OtherFocusReason);
        QList<QWidget*> reached = {QApplication::focusWidget()};
        for (qsizetype i = 0; i < design.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            forward ? Qt::NoModifier : Qt::ShiftModifier);
            reached << QApplication::focusWidget();
        }
        QList<QWidget*> expected = design;
        if (!forward) {
            std::reverse(expected.begin() + 1, expected.end());
        }
        expected << design.front();
        QStringList names;
        for (const QWidget* widget : reached) {
            // Object name and class are printed for each reached widget, and "none" for null, so a
            // failure shows where the focus went.
            names << (widget != nullptr ? widget->objectName() + QLatin1Char(':') +
                                              QString::fromLatin1(widget->metaObject()->className())
                                        : QStringLiteral("none"));
        }
        EXPECT_EQ(reached, expected) << (forward ? "Tab: " : "Shift+Tab: ")
                                     << names.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(QuenbyformTest, TabAndShiftTabFollowTheDesignOrder) {
    auto form = MakeForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The date layouts are one stop: Tab enters at the chosen one.
    QWidget* layout = form->Optionen->findChildren<QRadioButton*>()[form->Optionen->ItemIndex()];
    ExpectTabOrder({form->Dirs,
                    layout,
                    form->ShowMessagesBut,
                    form->ShowInfosBut,
                    form->Trennzeichen,
                    form->Maske,
                    form->Dirliste,
                    form->Delbut,
                    form->Anfuegenbut,
                    form->Execbut,
                    form->Rootdir->Edit(),
                    form->Rootdir->BrowseButton(),
                    form->Prefix,
                    form->Suffix,
                    form->Addtodesktop,
                    form->Closebutton,
                    form->Deletesource,
                    form->Usecapturedate,
                    form->Useprefix,
                    form->Optionsbut});
    TOptionsDialog* options = form->Options;
    options->show();
    QApplication::setActiveWindow(options);
    ASSERT_TRUE(QTest::qWaitForWindowActive(options));
    ExpectTabOrder({options->Preview, options->VerifyCopies, options->KeepBoth, options->OnlyNew,
                    options->KeepTogether, options->TimeShift, options->DayStart,
                    options->BackupFolder->Edit(), options->BackupFolder->BrowseButton(),
                    options->CloseButton});
}

TEST(ApplicationIconTest, TheWindowsCarryQuenbysIcon) {
    // The application icon is global, so it is cleared again afterwards for the tests that follow.
    QApplication::setWindowIcon(ApplicationIcon());
    // Drawn as SVG: without Qt's SVG plugin there is no picture to show.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
    QApplication::setWindowIcon(QIcon());
}

TEST_F(QuenbyformTest, ButtonsCarryImagesAndAccelerators) {
    auto form = MakeForm();
    for (QPushButton* button :
         {form->Delbut, form->Execbut, form->Anfuegenbut, form->ShowMessagesBut, form->ShowInfosBut,
          form->Addtodesktop, form->Closebutton}) {
        // Each of the seven buttons needs an icon and an '&' mnemonic in its text.
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        EXPECT_TRUE(button->text().contains(QLatin1Char('&')));
    }
    EXPECT_TRUE(form->Execbut->isDefault());
    // The append button's tooltip is rich text with a bold title and an image from the resources,
    // while the close button has no tooltip.
    EXPECT_TRUE(form->Anfuegenbut->toolTip().contains(QStringLiteral("<b>Append</b>")));
    EXPECT_TRUE(form->Anfuegenbut->toolTip().contains(QStringLiteral(":/images/append.png")));
    EXPECT_TRUE(form->Closebutton->toolTip().isEmpty());
}

}  // namespace
}  // namespace quenby::test
