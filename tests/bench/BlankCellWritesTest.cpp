// A write from the main window's tabs sends only bytes the tab shows: a cell
// or field that is blank (never read, never typed, or typed blank), or whose
// text is no number of the tab's ("5G" where a hex byte goes), holds no
// value, so the write sends nothing and names it, whatever the links.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bench/AccessPortWindow.h"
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
        // The pattern makes each EEPROM byte depend on its index, so any stray write shows up in
        // the before/after comparison. For example, i = 1 gives 0xC0 ^ 7 = 0xC7, and i = 40 gives
        // 0xC0 ^ 280 = 0x1D8, which the cast cuts to 0xD8.
        for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<uint8_t>(0xC0 ^ (i * 7));
    }
    // Both accessors dereference the page pointers held by Main() without a null check, so the tab
    // pages must already exist.
    vex::IicDevicePage& Iic() { return *Main().iicDevice; }
    vex::TimingControlPage& Tcon() { return *Main().timingControl; }
};

// On a fresh tab, each write whose cells or fields are not all filled:
// nothing reaches the scaler or the device, and the message names the
// blanks.
TEST(BlankCells, AWriteFromAFreshTabSendsNothingAndNamesTheBlanks) {
    // In each case, fill leaves at least one cell or field blank and write triggers the send. The
    // dialog text must match message exactly and must be the only dialog shown.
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
             // Column offset + 1 holds that offset in row 1, so only offsets 0x00 and 0x01 are
             // filled and the expected message names 0x02-0x03 as blank.
             for (int offset = 0; offset < 2; ++offset) f.Iic().sgIIC->SetCells(offset + 1, 1, "11");
         },
         [](BlankBench& f) { f.Iic().bbIICWriteClick(); },
         "Write not sent: offsets 0x02-0x03 hold no value; Read or type them first."},
        {"Timing Control, a window's Write", TfMainForm::kTabTimingControl,
         [](BlankBench& f) {
             const auto& p = f.Tcon().panels[0];
             // VS, VE, HS and CR are filled but HE is not, so HE is the only blank the message may
             // name.
             for (ui::Edit* edit : {p.edTCVS, p.edTCVE, p.edTCHS, p.edTCCR}) edit->SetText("12");
         },
         [](BlankBench& f) { f.Tcon().bTCONWirteClick(0); },
         "Write not sent: HE holds no value; Read or type it first."},
        {"Timing Control, the control bytes' Write", TfMainForm::kTabTimingControl,
         [](BlankBench& f) {
             // Only control bytes 0 to 4 are filled, so TC_CTRL5 at index 5 is the single blank.
             for (int k = 0; k < 5; ++k) f.Tcon().edCR(k)->SetText("01");
         },
         [](BlankBench& f) { f.Tcon().BitBtn1Click(); },
         "Write not sent: TC_CTRL5[0x05] holds no value; Read or type it first."},
        {"Timing Control, Enter in a control byte", TfMainForm::kTabTimingControl, [](BlankBench&) {},
         [](BlankBench& f) {
             char enter = ui::kEnterChar;
             // Nothing is filled in this case, yet pressing Enter in control byte 2 names only
             // that byte, not the other blank ones.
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
             // Row and column are filled but the data field is left empty, so only OSD_Data_92 is
             // named.
             f.Main().osd->edCol->SetText("02");
         },
         [](BlankBench& f) { f.Main().osd->bbWrite->Click(); },
         "Write not sent: OSD_Data_92 holds no value; type it first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bench for each case keeps the typed cells and logs of one case from reaching the
        // next.
        BlankBench f;
        f.PickTab(c.tab);
        c.fill(f);
        // The snapshots are taken after fill, so only the write's own effects are compared.
        const std::vector<uint8_t> eeprom = f.board.deviceEeprom.Data();
        const size_t scalerWrites = f.board.scaler.Writes().size();
        // Logs are cleared after picking the tab and filling, so the message check sees only what
        // the write produced.
        f.ClearLogs();
        c.write(f);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(f.board.scaler.Writes().size(), scalerWrites);
        EXPECT_EQ(f.board.deviceEeprom.Data(), eeprom);
    }
}

// Enter in a register or device cell typed blank, or typed with text that
// is no hex byte, writes nothing: the status says so, the cell shows again
// what it showed before the edit, and text that was no byte is named.
TEST(BlankCells, EnterInACellTypedBlankOrNotHexWritesNothing) {
    // In each case, grid gives the tab's register or device grid and status reads that tab's
    // status line.
    struct Case {
        const char* name;
        int tab;
        std::function<ui::StringGrid&(BlankBench&)> grid;
        std::function<std::string(BlankBench&)> status;
        // Row r, column c names offset (r - 1) * 16 + (c - 1); for column 4, row 2 that is 0x10 +
        // 3 = 0x13.
        std::string cell;  // the cell at column 4, row 2 in the tab's words
    };
    const Case cases[] = {
        {"Control Register", TfMainForm::kTabControlRegister,
         [](BlankBench& f) -> ui::StringGrid& { return *f.Main().controlRegister->sgCR; },
         [](BlankBench& f) { return f.Main().controlRegister->lbStatus->Caption(); }, "register 0x13"},
        {"IIC Device", TfMainForm::kTabIicDevice, [](BlankBench& f) -> ui::StringGrid& { return *f.Iic().sgIIC; },
         [](BlankBench& f) { return f.Iic().lbEE->Caption(); }, "offset 0x13"},
    };
    struct Typed {
        const char* text;
        // An empty told means no dialog is expected and only the status line reports the refusal.
        std::string told;  // after "Write not sent: CELL holds "
    };
    // A single space counts as blank. "0x5A" is refused even with its prefix, and "1 2" is refused
    // for its inner space.
    const Typed typed[] = {{" ", ""},
                           {"5G", "\"5G\", not a hex byte."},
                           {"0x5A", "\"0x5A\", not a hex byte."},
                           {"zz", "\"zz\", not a hex byte."},
                           {"1 2", "\"1 2\", not a hex byte."}};
    for (const Case& c : cases) {
        for (const Typed& t : typed) {
            SCOPED_TRACE(std::string(c.name) + ", typed \"" + t.text + "\"");
            BlankBench f;
            f.PickTab(c.tab);
            ui::StringGrid& grid = c.grid(f);
            // Seeding "3C" gives a known earlier value, which the test uses to see the cell
            // restored after the refused edit.
            grid.SetCells(4, 2, "3C");
            const std::vector<uint8_t> eeprom = f.board.deviceEeprom.Data();
            const size_t scalerWrites = f.board.scaler.Writes().size();
            grid.setFocus();
            // Focusing the grid and clicking the cell makes it the target of the typed text.
            grid.ClickCell(4, 2);
            f.ClearLogs();
            // The trailing carriage return acts as Enter, and Enter is what triggers the write.
            grid.TypeText(std::string(t.text) + "\r");
            EXPECT_EQ(grid.Cells(4, 2), "3C");
            // The status text is compared exactly, two leading spaces included.
            EXPECT_EQ(c.status(f), "  Not sent: no value");
            const std::vector<std::string> told =
                t.told.empty() ? std::vector<std::string>{}
                               : std::vector<std::string>{"Write not sent: " + c.cell + " holds " + t.told};
            EXPECT_EQ(f.dialogs.Messages(), told);
            EXPECT_EQ(f.board.scaler.Writes().size(), scalerWrites);
            EXPECT_EQ(f.board.deviceEeprom.Data(), eeprom);
            // There must be no bus transactions of any kind, not even a read.
            EXPECT_TRUE(f.Transactions().empty());
        }
    }
}

// A write whose cells or fields are all filled, one of them with text that
// is no number of the tab's (hex bytes, the Timing Control window's
// three-digit fields, OD's decimal cells): nothing reaches the scaler or the
// device, the cell is left as typed, and the message names it with its text.
TEST(BlankCells, AWriteOfTextThatIsNoNumberSendsNothingAndNamesIt) {
    // When statusOf is nullptr, the status line is not checked; see the if at the end of the loop.
    struct Case {
        const char* name;
        int tab;
        std::function<void(BlankBench&)> fill;  // every cell filled, one not a number
        std::function<void(BlankBench&)> write;
        std::string message;
        std::function<std::string(BlankBench&)> typed;  // the cell that is no number, after the write
        std::string status;                            // the status line, where the write has one
        std::function<std::string(BlankBench&)> statusOf;
    };
    // Length "07" goes with eight filled cells, which are offsets 0 to 7. Column 4 is offset 0x03
    // and column 6 is offset 0x05, so two bad texts give one message that lists both offsets and
    // both texts in order.
    const auto iicFill = [](BlankBench& f, const char* at3, const char* at5) {
        f.Iic().edLength->SetText("07");
        for (int offset = 0; offset < 8; ++offset) f.Iic().sgIIC->SetCells(offset + 1, 1, "11");
        f.Iic().sgIIC->SetCells(4, 1, at3);
        f.Iic().sgIIC->SetCells(6, 1, at5);
    };
    // VS is checked as a three-digit hex number and CR as a hex byte. That is why "1G2" is
    // reported as not a hex number and "zz" as not a hex byte.
    const auto fillPanel = [](BlankBench& f, const char* vs, const char* cr) {
        const auto& p = f.Tcon().panels[0];
        for (ui::Edit* edit : {p.edTCVE, p.edTCHS, p.edTCHE}) edit->SetText("123");
        p.edTCVS->SetText(vs);
        p.edTCCR->SetText(cr);
    };
    // All six control bytes are filled, so byte 2's "5G" is the only fault either write path can
    // name.
    const auto fillControl = [](BlankBench& f) {
        for (int k = 0; k < 6; ++k) f.Tcon().edCR(k)->SetText("01");
        f.Tcon().edCR(2)->SetText("5G");
    };
    // Every cell gets "-3". Since the expected message names only the "5G" cell, a signed decimal
    // is accepted here.
    const auto odFill = [](BlankBench& f) {
        ui::StringGrid& grid = *f.Main().od->ODGrid;
        for (int column = 1; column <= 33; ++column) {
            for (int row = 1; row <= 33; ++row) grid.SetCells(column, row, "-3");
        }
        grid.SetCells(3, 2, "5G");
    };
    // The window is opened through the Control Register page's PortWindow button and then reached
    // as the app's form. The write and typed lambdas call this again.
    const auto accessPort = [](BlankBench& f) -> vex::TForm_AccressPort& {
        f.Main().controlRegister->PortWindow->click();
        return *f.app.Form_AccressPort;
    };
    const Case cases[] = {
        {"IIC Device, Write", TfMainForm::kTabIicDevice, [&](BlankBench& f) { iicFill(f, "5G", "11"); },
         [](BlankBench& f) { f.Iic().bbIICWriteClick(); }, "Write not sent: offset 0x03 holds \"5G\", not a hex byte.",
         [](BlankBench& f) { return f.Iic().sgIIC->Cells(4, 1); }, "  Not sent: no value",
         [](BlankBench& f) { return f.Iic().lbEE->Caption(); }},
        {"IIC Device, Write of two", TfMainForm::kTabIicDevice, [&](BlankBench& f) { iicFill(f, "0x5A", "1G"); },
         [](BlankBench& f) { f.Iic().bbIICWriteClick(); },
         "Write not sent: offsets 0x03, 0x05 hold \"0x5A\", \"1G\", not hex bytes.",
         [](BlankBench& f) { return f.Iic().sgIIC->Cells(4, 1); }, "", nullptr},
        {"Timing Control, a window's Write", TfMainForm::kTabTimingControl,
         [&](BlankBench& f) { fillPanel(f, "1G2", "12"); }, [](BlankBench& f) { f.Tcon().bTCONWirteClick(0); },
         "Write not sent: VS holds \"1G2\", not a hex number.",
         [](BlankBench& f) { return f.Tcon().panels[0].edTCVS->Text(); }, "", nullptr},
        {"Timing Control, a window's CR", TfMainForm::kTabTimingControl,
         [&](BlankBench& f) { fillPanel(f, "123", "zz"); }, [](BlankBench& f) { f.Tcon().bTCONWirteClick(0); },
         "Write not sent: CR holds \"zz\", not a hex byte.",
         [](BlankBench& f) { return f.Tcon().panels[0].edTCCR->Text(); }, "", nullptr},
        {"Timing Control, the control bytes' Write", TfMainForm::kTabTimingControl, fillControl,
         [](BlankBench& f) { f.Tcon().BitBtn1Click(); },
         "Write not sent: TC_CTRL2[0x02] holds \"5G\", not a hex byte.",
         [](BlankBench& f) { return f.Tcon().edCR(2)->Text(); }, "", nullptr},
        {"Timing Control, Enter in a control byte", TfMainForm::kTabTimingControl, fillControl,
         [](BlankBench& f) {
             char enter = ui::kEnterChar;
             f.Tcon().edCRKeyPress(2, enter);
         },
         "Write not sent: TC_CTRL2[0x02] holds \"5G\", not a hex byte.",
         [](BlankBench& f) { return f.Tcon().edCR(2)->Text(); }, "", nullptr},
        {"OD, Write All To IC", TfMainForm::kTabOd, odFill, [](BlankBench& f) { f.Main().od->WriteToIC->Click(); },
         "Write All To IC not sent: the cell at Previous 8, Current 16 holds \"5G\", not a decimal number.",
         [](BlankBench& f) { return f.Main().od->ODGrid->Cells(3, 2); }, "", nullptr},
        {"OSD, the raw write", TfMainForm::kTabOsd,
         [](BlankBench& f) {
             f.Main().osd->edRow->SetText("01");
             // "0x" alone is no hex byte, so the column field is named too, under OSD_Addr_LSB_91,
             // next to the data field.
             f.Main().osd->edCol->SetText("0x");
             f.Main().osd->edData->SetText("5G");
         },
         [](BlankBench& f) { f.Main().osd->bbWrite->Click(); },
         "Write not sent: OSD_Addr_LSB_91, OSD_Data_92 hold \"0x\", \"5G\", not hex bytes.",
         [](BlankBench& f) { return f.Main().osd->edData->Text(); }, "", nullptr},
        {"Access port, WRITE", TfMainForm::kTabControlRegister,
         [&](BlankBench& f) {
             vex::TForm_AccressPort& w = accessPort(f);
             w.AccressPortReg->SetText("60");
             w.AccressPortVal->SetText("80");
             w.AccressPortPort->SetText("61");
             w.AccressPortLength->SetText("4");
             for (int k = 0; k < 4; ++k) w.AccressPortGrid->SetCells(k + 1, 1, "10");
             // Grid column k + 1 holds value k, so the "G" in column 2 is reported as value 0x01.
             w.AccressPortGrid->SetCells(2, 1, "G");
         },
         [&](BlankBench& f) { accessPort(f).Button2->click(); },
         "WRITE not sent: value 0x01 holds \"G\", not a hex byte.",
         [&](BlankBench& f) { return accessPort(f).AccressPortGrid->Cells(2, 1); }, "  Not sent: no value",
         [&](BlankBench& f) { return accessPort(f).lbStatus->Caption(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlankBench f;
        f.PickTab(c.tab);
        c.fill(f);
        // The bad cell's text is captured before the write so the test can check that the refusal
        // leaves it as typed. This differs from Enter in a grid cell, which puts back the earlier
        // value.
        const std::string typed = c.typed(f);
        const std::vector<uint8_t> eeprom = f.board.deviceEeprom.Data();
        const size_t scalerWrites = f.board.scaler.Writes().size();
        f.ClearLogs();
        c.write(f);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(c.typed(f), typed);
        // The status is checked only for cases that give a statusOf.
        if (c.statusOf) {
            EXPECT_EQ(c.statusOf(f), c.status);
        }
        EXPECT_EQ(f.board.scaler.Writes().size(), scalerWrites);
        EXPECT_EQ(f.board.deviceEeprom.Data(), eeprom);
    }
}

}  // namespace
