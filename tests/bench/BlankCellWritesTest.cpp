// A write from the main window's tabs sends only bytes the tab shows: a cell
// or field that is blank (never read, never typed, or typed blank) holds no
// value, so the write sends nothing and names it, whatever the links.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/TimingControlPage.h"
#include "tests/bench/MainWindowBench.h"
#include "tools/OdPage.h"
#include "tools/OsdPage.h"
#include "ui/Keys.h"

namespace {

using testing_support::MainWindowBench;
using vex::TfMainForm;

struct BlankBench : MainWindowBench {
    BlankBench() {
        auto& eeprom = board.deviceEeprom.Data();
        for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<uint8_t>(0xC0 ^ (i * 7));
    }
    vex::IicDevicePage& Iic() { return *Main().iicDevice; }
    vex::TimingControlPage& Tcon() { return *Main().timingControl; }
};

// On a fresh tab, each write whose cells or fields are not all filled:
// nothing reaches the scaler or the device, and the message names the
// blanks.
TEST(BlankCells, AWriteFromAFreshTabSendsNothingAndNamesTheBlanks) {
    struct Case {
        const char* name;
        int tab;
        std::function<void(BlankBench&)> fill;
        std::function<void(BlankBench&)> write;
        std::string message;
    };
    const Case cases[] = {
        {"IIC Device, Write", TfMainForm::kTabIicDevice,
         [](BlankBench& f) {
             f.Iic().edLength->SetText("03");
             for (int offset = 0; offset < 2; ++offset) f.Iic().sgIIC->SetCells(offset + 1, 1, "11");
         },
         [](BlankBench& f) { f.Iic().bbIICWriteClick(); },
         "Write not sent: offsets 0x02-0x03 hold no value; Read or type them first."},
        {"Timing Control, a window's Write", TfMainForm::kTabTimingControl,
         [](BlankBench& f) {
             const auto& p = f.Tcon().panels[0];
             for (ui::Edit* edit : {p.edTCVS, p.edTCVE, p.edTCHS, p.edTCCR}) edit->SetText("12");
         },
         [](BlankBench& f) { f.Tcon().bTCONWirteClick(0); },
         "Write not sent: HE holds no value; Read or type it first."},
        {"Timing Control, the control bytes' Write", TfMainForm::kTabTimingControl,
         [](BlankBench& f) {
             for (int k = 0; k < 5; ++k) f.Tcon().edCR(k)->SetText("01");
         },
         [](BlankBench& f) { f.Tcon().BitBtn1Click(); },
         "Write not sent: TC_CTRL5[0x05] holds no value; Read or type it first."},
        {"Timing Control, Enter in a control byte", TfMainForm::kTabTimingControl, [](BlankBench&) {},
         [](BlankBench& f) {
             char enter = ui::kEnterChar;
             f.Tcon().edCRKeyPress(2, enter);
         },
         "Write not sent: TC_CTRL2[0x02] holds no value; Read or type it first."},
        {"OD, Write All To IC", TfMainForm::kTabOd, [](BlankBench&) {},
         [](BlankBench& f) { f.Main().od->WriteToIC->Click(); },
         "Write All To IC not sent: 1088 cells (the first at Previous 0, Current 0) hold no value; load a table or "
         "type them first."},
        {"OSD, the raw write", TfMainForm::kTabOsd,
         [](BlankBench& f) {
             f.Main().osd->edRow->SetText("01");
             f.Main().osd->edCol->SetText("02");
         },
         [](BlankBench& f) { f.Main().osd->bbWrite->Click(); },
         "Write not sent: OSD_Data_92 holds no value; type it first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlankBench f;
        f.PickTab(c.tab);
        c.fill(f);
        const std::vector<uint8_t> eeprom = f.board.deviceEeprom.Data();
        const size_t scalerWrites = f.board.scaler.Writes().size();
        f.ClearLogs();
        c.write(f);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(f.board.scaler.Writes().size(), scalerWrites);
        EXPECT_EQ(f.board.deviceEeprom.Data(), eeprom);
    }
}

// Enter in a register or device cell typed blank writes nothing: the status
// says so and the cell shows again what it showed before the edit.
TEST(BlankCells, EnterInACellTypedBlankWritesNothing) {
    struct Case {
        const char* name;
        int tab;
        std::function<ui::StringGrid&(BlankBench&)> grid;
        std::function<std::string(BlankBench&)> status;
    };
    const Case cases[] = {
        {"Control Register", TfMainForm::kTabControlRegister,
         [](BlankBench& f) -> ui::StringGrid& { return *f.Main().controlRegister->sgCR; },
         [](BlankBench& f) { return f.Main().controlRegister->lbStatus->Caption(); }},
        {"IIC Device", TfMainForm::kTabIicDevice, [](BlankBench& f) -> ui::StringGrid& { return *f.Iic().sgIIC; },
         [](BlankBench& f) { return f.Iic().lbEE->Caption(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlankBench f;
        f.PickTab(c.tab);
        ui::StringGrid& grid = c.grid(f);
        grid.SetCells(4, 2, "3C");
        const std::vector<uint8_t> eeprom = f.board.deviceEeprom.Data();
        const size_t scalerWrites = f.board.scaler.Writes().size();
        grid.setFocus();
        grid.ClickCell(4, 2);
        f.ClearLogs();
        grid.TypeText(" \r");
        EXPECT_EQ(grid.Cells(4, 2), "3C");
        EXPECT_EQ(c.status(f), "  Not sent: no value");
        EXPECT_EQ(f.board.scaler.Writes().size(), scalerWrites);
        EXPECT_EQ(f.board.deviceEeprom.Data(), eeprom);
        EXPECT_TRUE(f.Transactions().empty());
    }
}

}  // namespace
