#pragma once
// A user in front of the real file dialogs (ui::QtDialogs, the non-native
// Qt dialog on the offscreen platform): each file dialog that opens gets the
// next queued answer, given as a user gives it: the file type picked in the
// dialog's type list with the keyboard, the file name pasted into its name
// box, then Enter. A dialog without an answer is cancelled and fails the
// test, so nothing ever waits for a person.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "ui/UserInput.h"

namespace testing_support {

class RealFileDialogUser {
public:
    RealFileDialogUser() {
        // Qt's file dialog keeps its last folder, history and view in the
        // user's settings, which every test run (and every build tree) would
        // share; this user's dialogs keep them in a folder of their own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settings_.path().string()));
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    ~RealFileDialogUser() { EXPECT_TRUE(answers_.empty()) << answers_.size() << " file dialog answers never used"; }
    RealFileDialogUser(const RealFileDialogUser&) = delete;
    RealFileDialogUser& operator=(const RealFileDialogUser&) = delete;

    // The next dialog: the file type at filterIndex (counted from 1) and the
    // file name, then Enter.
    void Answer(int filterIndex, const std::string& path) { answers_.push_back({filterIndex, path}); }

    // The type lists of the dialogs answered, as each showed them.
    const std::vector<QStringList>& TypeLists() const { return typeLists_; }

private:
    struct Reply {
        int filterIndex;
        std::string path;
    };

    // The file dialog on the screen, if one is.
    static QFileDialog* ShownDialog() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (dialog != nullptr && dialog->isVisible()) return dialog;
        }
        return nullptr;
    }

    void Look() {
        QFileDialog* dialog = ShownDialog();
        if (dialog == nullptr || dialog == answered_) return;
        answered_ = dialog;
        if (answers_.empty()) {
            ADD_FAILURE() << "a file dialog without an answer";
            dialog->reject();
            return;
        }
        const Reply answer = answers_.front();
        answers_.pop_front();
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (types == nullptr || name == nullptr) {
            ADD_FAILURE() << "not the non-native file dialog";
            dialog->reject();
            return;
        }
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
        typeLists_.push_back(shown);
        if (answer.filterIndex < 1 || answer.filterIndex > types->count()) {
            ADD_FAILURE() << "no file type " << answer.filterIndex << " in a list of " << types->count();
            dialog->reject();
            return;
        }
        // Arrow keys in the type list, as from the keyboard.
        types->setFocus();
        while (types->currentIndex() < answer.filterIndex - 1) ui::SendKey(*types, Qt::Key_Down);
        while (types->currentIndex() > answer.filterIndex - 1) ui::SendKey(*types, Qt::Key_Up);
        // The name pasted whole (typed, it would open the completer's list),
        // then Enter.
        name->setFocus();
        name->setText(QString::fromStdString(answer.path));
        ui::SendKey(*name, Qt::Key_Return);
    }

    TempFolder settings_;
    QTimer timer_;
    std::deque<Reply> answers_;
    QPointer<QFileDialog> answered_;
    std::vector<QStringList> typeLists_;
};

}  // namespace testing_support
