/*
 * Builds the "Compare Difference" form, which holds a list of difference lines that each carry a
 * tick box. SetLines fills the list and leaves every line unticked. Attach hands this form to the
 * main window's grid compare, together with the main window's files page. Closing the form calls
 * that compare's Button4Click, but only once a compare has been stored in `compare`.
 */
#include "bench/CompareDifferenceWindow.h"

#include "bench/ControlRegisterPage.h"
#include "bench/GridCompare.h"
#include "bench/MainWindow.h"
#include "ui/Text.h"

namespace vex {

namespace {

constexpr int kItemHeight = 13;

}  // namespace

TCompResult::TCompResult(ui::Dialogs& dialogs) : ui::Form(dialogs) {
    SetCaption("Compare Difference");
    SetClientSize(363, 359);
    clbCompare = new ui::ListBox(this);
    clbCompare->setAccessibleName("Differences");
    clbCompare->setGeometry(8, 8, 273, 260);
    clbCompare->setUniformItemSizes(true);
    // The style sheet pins each row at kItemHeight (13 px), which matches the uniform item sizes
    // set just above.
    clbCompare->setStyleSheet(QString("QListWidget::item { height: %1px; }").arg(kItemHeight));
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
}

void TCompResult::Attach(TfMainForm& mainWindow) {
    mainWindow.controlRegister->compare->Attach(*this, *mainWindow.pageFiles);
}

void TCompResult::SetLines(const std::vector<std::string>& lines) {
    clbCompare->SetItems(lines);
    // Every item that SetItems leaves in the list becomes user-checkable and starts unchecked, so
    // the ticks are left entirely to the user.
    for (int i = 0; i < clbCompare->count(); ++i) {
        QListWidgetItem& item = *clbCompare->item(i);
        item.setFlags(item.flags() | Qt::ItemIsUserCheckable);
        item.setCheckState(Qt::Unchecked);
    }
}

void TCompResult::FormClose(ui::CloseAction& /*action*/) {
    // Until a compare has set `compare`, closing the form calls nothing.
    if (compare != nullptr) compare->Button4Click();
}

}  // namespace vex
