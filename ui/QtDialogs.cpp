/*
 * Carries out the program's dialog requests with Qt's standard dialogs, each parented to the
 * active window. MessageBox maps the button set and icon bits in flags to QMessageBox buttons, and
 * maps the pressed button back to the ID it returns. The file dialogs turn FileDialogOptions,
 * including its one-based filter index, into QFileDialog settings and report which filter was
 * chosen. The colour and text queries give no value when cancelled.
 */
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <utility>

#include "ui/FileFilter.h"
#include "ui/Form.h"
#include "ui/Text.h"

namespace ui {

namespace {

// Any ID other than these seven maps to NoButton.
QMessageBox::StandardButton QtButton(int id) {
    switch (id) {
        case IDOK: return QMessageBox::Ok;
        case IDCANCEL: return QMessageBox::Cancel;
        case IDABORT: return QMessageBox::Abort;
        case IDRETRY: return QMessageBox::Retry;
        case IDIGNORE: return QMessageBox::Ignore;
        case IDYES: return QMessageBox::Yes;
        case IDNO: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(unsigned flags) {
    // Only the icon bits count; any other value shows no icon.
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONWARNING: return QMessageBox::Warning;
        case MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

}  // namespace

QtDialogs::QtDialogs(std::string applicationTitle) : applicationTitle_(std::move(applicationTitle)) {}

int QtDialogs::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    // Buttons are added in the order MessageBoxAnswers gives, and the index in the default bits
    // refers to that order.
    const std::vector<int> answers = MessageBoxAnswers(flags);
    QMessageBox box(QtIcon(flags), ToQString(caption), ToQString(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    for (int id : answers) box.addButton(QtButton(id));
    // The default bits shifted down give a zero-based index: 0x100 >> 8 = 1 selects the second
    // answer. An index past the answers leaves Qt's own default.
    const size_t defaultButton = (flags & MB_DEFMASK) >> 8;
    if (defaultButton < answers.size()) box.setDefaultButton(QtButton(answers[defaultButton]));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // The Qt button is mapped back to the first answer whose Qt button matches it.
    const QMessageBox::StandardButton chosen = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    for (int id : answers) {
        if (chosen == QtButton(id)) return id;
    }
    // Closed without a button: the box's escape answer.
    for (int id : {IDCANCEL, IDNO, IDOK}) {
        for (int answer : answers) {
            if (answer == id) return id;
        }
    }
    return answers.front();
}

void QtDialogs::ShowMessage(const std::string& text) { MessageBox(text, applicationTitle_, MB_OK); }

void QtDialogs::Beep() { QApplication::beep(); }

int QtDialogs::ShowModal(Form& form) { return form.ExecModal(); }

std::optional<std::string> QtDialogs::OpenFile(const FileDialogOptions& options) {
    return RunFileDialog(options, false);
}

std::optional<std::string> QtDialogs::SaveFile(const FileDialogOptions& options) {
    return RunFileDialog(options, true);
}

std::optional<std::string> QtDialogs::RunFileDialog(const FileDialogOptions& options, bool save) {
    QFileDialog dialog(QApplication::activeWindow(), ToQString(options.title), ToQString(options.initialDir));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Overwrite confirmation is on by default; it is turned off only for a save that asks for no
    // prompt.
    if (save && !options.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = ToQStringList(QtNameFilters(options.filter));
    if (!filters.isEmpty()) {
        // The descriptions only: the either-case patterns are no reading.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilters(filters);
        // filterIndex counts from one; any index outside the list selects the first filter.
        const int index = options.filterIndex - 1;
        dialog.selectNameFilter(filters[index >= 0 && index < filters.size() ? index : 0]);
    }
    if (!options.defaultExt.empty()) dialog.setDefaultSuffix(ToQString(options.defaultExt));
    if (!options.fileName.empty()) dialog.selectFile(ToQString(options.fileName));
    // A cancel, or an accept with no file, gives no value and leaves chosenFilterIndex untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    // chosenFilterIndex is written only when a pointer is given. A filter that NameFilterIndex
    // cannot place (0 or less) keeps the requested filterIndex.
    if (options.chosenFilterIndex != nullptr) {
        // With the patterns hidden Qt hands back the description alone.
        const int chosen = NameFilterIndex(options.filter, ToStdString(dialog.selectedNameFilter()));
        *options.chosenFilterIndex = chosen > 0 ? chosen : options.filterIndex;
    }
    // Only the first selected file is returned.
    return ToStdString(dialog.selectedFiles().first());
}

std::optional<BgrColor> QtDialogs::ChooseColor(BgrColor initial) {
    const QColor chosen = QColorDialog::getColor(ToQColor(initial), QApplication::activeWindow());
    // QColorDialog gives an invalid colour when the dialog is cancelled.
    if (!chosen.isValid()) return std::nullopt;
    return ToBgr(chosen);
}

std::optional<std::string> QtDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                                 const std::string& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), ToQString(caption), ToQString(prompt),
                                               QLineEdit::Normal, ToQString(value), &ok);
    // ok is false on cancel; accepting with empty text still returns an empty string.
    if (!ok) return std::nullopt;
    return ToStdString(text);
}

}  // namespace ui
