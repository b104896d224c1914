// The windows' layout in the font in use: every window and tab passes the
// layout and name checks, the tab row fits the narrowest window, the model
// selector's controls keep apart, the page list's drop-down shows every page
// name whole, and the bit editor's numbers stand over their boxes.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabBar>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AboutWindow.h"
#include "app/AdvancedSettingsWindow.h"
#include "bench/BitEditorWindow.h"
#include "isp/Ksx7310IspV6Window.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashWindow.h"
#include "isp/WriterFileChooserWindow.h"
#include "edid/EdidWindow.h"
#include "app/ConnectionWindow.h"
#include "board/SampleEdid.h"
#include "link/ScalerModels.h"
#include "ui/Panel.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/isp/FirmwareFolder.h"
#include "tests/support/WindowCheck.h"

namespace {

using testing_support::MainWindowBench;

TEST(WindowLayout, EveryTabShowsWholeInTheNarrowestWindow) {
    MainWindowBench f;
    f.Main().SetClientSize(812, 566);
    const QTabBar& bar = *f.Main().sgTC->tabBar();
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.isTabVisible(i)) continue;
        SCOPED_TRACE(bar.tabText(i).toStdString());
        EXPECT_LE(bar.tabRect(i).right(), f.Main().width() - 1);
        EXPECT_GE(bar.tabRect(i).width(), bar.fontMetrics().size(Qt::TextShowMnemonic, bar.tabText(i)).width());
    }
}

TEST(WindowLayout, ModelSelectorKeepsItsControlsApartAndThePageListShowsEveryName) {
    MainWindowBench f;
    vex::ControlRegisterPage& page = *f.Main().controlRegister;
    const std::vector<QWidget*> row = {page.ScalarTypeLock,   page.ComboBox1, page.gettype,
                                       page.BoxScalerCrystal, page.Label102,  page.PageSelect,
                                       f.Main().bISP};
    for (size_t i = 1; i < row.size(); ++i) EXPECT_LT(row[i - 1]->geometry().right(), row[i]->x()) << i;
    for (QWidget* control : {row[1], row[3]}) EXPECT_GE(control->width(), control->sizeHint().width());

    const QAbstractItemView& list = *page.PageSelect->view();
    for (const vex::ScalerModelRow& model : vex::ScalerModelTable()) {
        for (const char* name : model.pageNames) {
            EXPECT_GE(list.minimumWidth(), list.fontMetrics().horizontalAdvance(QString::fromUtf8(name))) << name;
        }
    }
}

TEST(WindowLayout, BitNumbersStandOverTheirBoxes) {
    MainWindowBench f;
    vex::TAdjustWindow& bits = *f.app.AdjustWindow;
    std::vector<QLabel*> digits;
    for (QLabel* label : bits.findChildren<QLabel*>()) {
        if (label->text().size() == 1 && label->text()[0].isDigit()) digits.push_back(label);
    }
    ASSERT_EQ(digits.size(), static_cast<size_t>(vex::TAdjustWindow::kBitCount));
    for (QLabel* digit : digits) {
        const int bit = digit->text().toInt();
        SCOPED_TRACE(bit);
        const QCheckBox& box = *bits.CBit(bit);
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        const int boxCentre = box.mapTo(&bits, indicator.center()).x();
        const int digitCentre = digit->x() + digit->width() / 2;
        EXPECT_LE(std::abs(digitCentre - boxCentre), 1);
        EXPECT_LT(digit->geometry().bottom(), box.mapTo(&bits, QPoint(0, 0)).y());
        EXPECT_EQ(digit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
}

// Every window of the program and each of its tabs in the font a user sees,
// every window made, with data: a page read, the EDID read from the board's EEPROM and shown in
// its fields, a bank file in each ISP window.
TEST(WindowLayout, EveryWindowFitsAndNamesItsControls) {
    MainWindowBench f;
    f.Main().controlRegister->bbReadClick();
    const auto& edid = board::SampleEdid();
    std::copy(edid.begin(), edid.end(), f.board.edidEeprom.Data().begin());
    f.app.fConfigForm->ButtonEDIDClick();
    f.app.fEDID->ReadEEClick();
    f.app.fEDID->BtoGClick();
    f.app.fEDID->Hide();
    testing_support::FirmwareFolder files("benchdesk-firmware");
    const std::string bank = files.Raw("Fw.H00", testing_support::SeededBytes(1, 0x10000));
    f.app.fISP_Form->chkBk[0]->SetChecked(true);
    f.dialogs.AnswerOpenFile(bank, vex::TfISP_Form::kRawFile);
    f.app.fISP_Form->BankButtonClick(0);
    f.dialogs.AnswerOpenFile(bank, 1);
    f.app.fISP2_Form->Button1Click();
    f.dialogs.AnswerOpenFile(bank);
    f.app.Sflash->Button1Click();
    // Windows are made on first use: the walk reaches the ones no step above
    // opened once the program's list has made them all.
    f.app.Windows();
    // The hint window shows the message of the last report when it opens.
    f.app.HintMessage = "No USB Device";
    testing_support::WindowCheck check("vexbench");
    check.CheckOpenWindows();
}

}  // namespace
