// The windows' layout in the font in use: every caption fits its control,
// the tab row fits the narrowest window, the model selector's controls keep
// apart, the page list's drop-down shows every page name whole, and the bit
// editor's numbers stand over their boxes.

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
#include "link/ScalerModels.h"
#include "ui/Panel.h"
#include "tests/bench/MainWindowBench.h"

namespace {

using testing_support::MainWindowBench;

// The width a control's text needs, 0 for controls without one.
int NeededWidth(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QRadioButton*>(&widget)) return button->sizeHint().width();
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) return box->sizeHint().width();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text().isEmpty() ? 0 : label->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        if (button->text().isEmpty()) return 0;
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 2 * margin;
    }
    if (const auto* panel = dynamic_cast<const ui::Panel*>(&widget)) {
        if (panel->Caption().empty()) return 0;
        return panel->fontMetrics().size(Qt::TextShowMnemonic, QString::fromStdString(panel->Caption())).width() +
               2 * panel->BevelWidth() + 4;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        return group->title().isEmpty() ? 0 : group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width();
    }
    return 0;
}

TEST(WindowLayout, EveryCaptionFitsItsControl) {
    MainWindowBench f;
    f.Main().controlRegister->bbReadClick();  // the status label shows its text
    const std::vector<std::pair<const char*, QWidget*>> windows = {
        {"Configuration", f.app.fConfigForm.get()},
        {"main window", &f.Main()},
        {"Advanced Setting", f.app.fAdvancedSettingForm.get()},
        {"About", f.app.fInfoForm.get()},
        {"KSX 7310 ISP", f.app.Sflash.get()},
        {"KSX 7310 ISP v6.0", f.app.SflashVEK.get()},
        {"KSX 7320 ISP", f.app.fISP2_Form.get()},
        {"Serial Flash", f.app.fISP_Form.get()},
        {"writer file chooser", f.app.Form_LD.get()},
    };
    // The ISP windows lay out their radio items when shown.
    for (ui::Form* form : std::initializer_list<ui::Form*>{f.app.Sflash.get(), f.app.SflashVEK.get(),
                                                          f.app.fISP2_Form.get(), f.app.fISP_Form.get()})
        form->Show();
    std::vector<std::pair<std::string, QWidget*>> all(windows.begin(), windows.end());
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (std::none_of(windows.begin(), windows.end(), [top](const auto& w) { return w.second == top; }) &&
            dynamic_cast<ui::Form*>(top) != nullptr)
            all.emplace_back(top->windowTitle().toStdString(), top);
    }
    for (const auto& [name, window] : all) {
        // Controls on pages not shown yet are laid out when shown.
        for (QLayout* layout : window->findChildren<QLayout*>()) layout->activate();
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            widget->ensurePolished();
            const int needed = NeededWidth(*widget);
            if (needed == 0 || widget->isHidden()) continue;
            SCOPED_TRACE(std::string(name) + ": " + widget->metaObject()->className() + " " +
                         widget->property("text").toString().toStdString());
            EXPECT_GE(widget->width(), needed);
            // Radio items squeezed below their circle or their text clip them.
            if (qobject_cast<QRadioButton*>(widget)) {
                const int circle = widget->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, widget);
                EXPECT_GE(widget->height(), std::max(circle, widget->fontMetrics().height()));
            }
        }
    }
}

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

}  // namespace
