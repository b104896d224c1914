// The typed fields that name a device, a register or a byte sent to a part
// (the IIC Device tab's address, end and Send Data edits, the access-port
// window's Reg, Val and Port): one that shows no hex byte (emptied, spaces,
// a letter O for a zero) sends nothing on either link and is named with its
// text; typed as a user types them (one or two digits, either case) they
// send as ever.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <functional>
#include <string>
#include <vector>

#include "bench/AccessPortWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkNames.h"
#include "tests/support/ScrollBarArrow.h"
#include "ui/CheckBox.h"
#include "ui/ScrollBar.h"

namespace typed_address_fields {

using testing_support::MainWindowBench;
using vex::TfMainForm;

struct FieldBench : MainWindowBench {
    explicit FieldBench(int link) {
        app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(app.link, link);
        auto& eeprom = board.deviceEeprom.Data();
        for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<uint8_t>(0xC0 ^ (i * 7));
        for (int k = 0; k < 16; ++k) board.edidEeprom.Data()[static_cast<size_t>(k)] = static_cast<uint8_t>(0x30 + k);
    }
    vex::IicDevicePage& Iic() { return *Main().iicDevice; }
    vex::TForm_AccressPort& Port() { return *app.Form_AccressPort; }

    // The IIC Device tab with the Send Data edits holding `bytes`.
    void SendDataFields(const std::vector<std::string>& bytes) {
        PickTab(TfMainForm::kTabIicDevice);
        for (size_t k = 0; k < bytes.size(); ++k) Iic().Edits[k]->SetText(bytes[k]);
    }
    // The access-port window open with its fields and four values.
    void PortFields(const char* reg, const char* val, const char* port) {
        Main().controlRegister->PortWindow->click();
        Port().AccressPortReg->SetText(reg);
        Port().AccressPortVal->SetText(val);
        Port().AccressPortPort->SetText(port);
        Port().AccressPortLength->SetText("4");
        for (int k = 0; k < 4; ++k) Port().AccressPortGrid->SetCells(k + 1, 1, std::to_string(10 + k));
    }
    // The quick-adjust bar on, the value of the grid's third cell chosen.
    void QuickAdjust(const char* reg, const char* val, const char* port) {
        PortFields(reg, val, port);
        Port().CheckBox1->click();
        Port().AccressPortGrid->ClickCell(3, 1);
    }
    void Step() { Port().ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd); }

    // The scaler's register writes since `from`.
    std::vector<std::pair<uint8_t, uint8_t>> WritesSince(size_t from) {
        const auto& all = board.scaler.Writes();
        return {all.begin() + static_cast<long>(from), all.end()};
    }
};

struct Case {
    const char* name;
    std::function<void(FieldBench&)> fill;    // the fields, the field under test as typed
    std::function<void(FieldBench&)> action;  // what the user does then
    std::string message;
};

const Case kRefused[] = {
    {"Send Data, a letter O in the sub-address", [](FieldBench& f) { f.SendDataFields({"A0", "1O", "5A"}); },
     [](FieldBench& f) { f.Iic().SendDataClick(); },
     "SendData not sent: DDCCI send byte 2 holds \"1O\", not a hex byte."},
    {"Send Data, a device of spaces", [](FieldBench& f) { f.SendDataFields({"  ", "10", "5A"}); },
     [](FieldBench& f) { f.Iic().SendDataClick(); },
     "SendData not sent: DDCCI send byte 1 holds \"  \", not a hex byte."},
    {"IIC Device Read, a letter O in the address",
     [](FieldBench& f) {
         f.PickTab(TfMainForm::kTabIicDevice);
         f.Iic().edAdress->SetText("1O");
     },
     [](FieldBench& f) { f.Iic().bbIICReadClick(); },
     "Read not sent: Device Address holds \"1O\", not a hex byte."},
    {"IIC Device Write, an end of spaces",
     [](FieldBench& f) {
         f.PickTab(TfMainForm::kTabIicDevice);
         f.Iic().edLength->SetText("  ");
     },
     [](FieldBench& f) { f.Iic().bbIICWriteClick(); },
     "Write not sent: R/W End Address holds \"  \", not a hex byte."},
    {"IIC Device Enter, the address emptied",
     [](FieldBench& f) {
         f.PickTab(TfMainForm::kTabIicDevice);
         f.Iic().edAdress->SetText("");
         f.Iic().sgIIC->ClickCell(4, 2);
     },
     [](FieldBench& f) { f.Iic().sgIIC->TypeText("5A\r"); },
     "Write not sent: Device Address holds \"\", not a hex byte."},
    {"access port READ, Reg emptied", [](FieldBench& f) { f.PortFields("", "80", "61"); },
     [](FieldBench& f) { f.Port().Button1->click(); }, "READ not sent: Reg holds \"\", not a hex byte."},
    {"access port READ, a letter O in Reg", [](FieldBench& f) { f.PortFields("6O", "80", "61"); },
     [](FieldBench& f) { f.Port().Button1->click(); }, "READ not sent: Reg holds \"6O\", not a hex byte."},
    {"access port WRITE, Port emptied", [](FieldBench& f) { f.PortFields("60", "80", ""); },
     [](FieldBench& f) { f.Port().Button2->click(); }, "WRITE not sent: Port holds \"\", not a hex byte."},
    {"access port WRITE, Val of spaces", [](FieldBench& f) { f.PortFields("60", "  ", "61"); },
     [](FieldBench& f) { f.Port().Button2->click(); }, "WRITE not sent: Val holds \"  \", not a hex byte."},
    {"quick adjust, a letter O in Reg", [](FieldBench& f) { f.QuickAdjust("6O", "80", "61"); },
     [](FieldBench& f) { f.Step(); }, "Quick Adjust not sent: Reg holds \"6O\", not a hex byte."},
    {"quick adjust, Val emptied", [](FieldBench& f) { f.QuickAdjust("60", "", "61"); },
     [](FieldBench& f) { f.Step(); }, "Quick Adjust not sent: Val holds \"\", not a hex byte."},
};

TEST(TypedAddressFields, AFieldThatShowsNoHexByteSendsNothingAndIsNamed) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        for (const Case& c : kRefused) {
            SCOPED_TRACE(std::string(c.name) + " over " + testing_support::CommName(link));
            FieldBench f(link);
            c.fill(f);
            const std::vector<uint8_t> eeprom = f.board.deviceEeprom.Data();
            const std::vector<uint8_t> edid = f.board.edidEeprom.Data();
            const size_t scalerWrites = f.board.scaler.Writes().size();
            f.ClearLogs();
            c.action(f);
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
            EXPECT_TRUE(f.Transactions().empty());
            EXPECT_TRUE(f.board.usbBridge.OutBlocks().empty());
            EXPECT_EQ(f.board.scaler.Writes().size(), scalerWrites);
            EXPECT_EQ(f.board.deviceEeprom.Data(), eeprom);
            EXPECT_EQ(f.board.edidEeprom.Data(), edid);
        }
    }
}

// One click on the quick-adjust arrow with a mistyped field: the box it
// opens takes the mouse's release, and while the user reads it the arrow's
// repeat ticks (a few at most here). The click is one press: one box, no
// write, the bar where it was.
TEST(TypedAddressFields, OneQuickAdjustClickWithAMistypedFieldGivesOneBox) {
    FieldBench f(vex::kCommIic);
    f.QuickAdjust("6O", "80", "61");
    ui::ScrollBar& bar = *f.Port().ScrollBar1;
    const int position = bar.Position();
    int ticks = 0;
    f.dialogs.WhileShown = [&](const ui::DialogCall&) {
        while (ticks < 3 && bar.RepeatingStep() != QAbstractSlider::SliderNoAction) {
            ++ticks;
            bar.triggerAction(bar.RepeatingStep());
        }
    };
    const size_t scalerWrites = f.board.scaler.Writes().size();
    f.ClearLogs();
    testing_support::MouseOnForwardArrow(bar, true);
    testing_support::MouseOnForwardArrow(bar, false);
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Quick Adjust not sent: Reg holds \"6O\", not a hex byte."});
    EXPECT_EQ(ticks, 1) << "the first repeated tick ends the repeat";
    EXPECT_EQ(bar.Position(), position);
    EXPECT_EQ(f.board.scaler.Writes().size(), scalerWrites);
    EXPECT_TRUE(f.Transactions().empty());
}

// The same fields typed as users type them: one digit, lower case.
TEST(TypedAddressFields, FieldsTypedAsUsersTypeThemSendAsEver) {
    struct Sent {
        const char* name;
        std::function<void(FieldBench&)> fill;
        std::function<void(FieldBench&)> action;
        std::function<void(FieldBench&, size_t scalerWrites)> check;
    };
    const Sent cases[] = {
        {"Send Data", [](FieldBench& f) { f.SendDataFields({"a0", "3", "5a"}); },
         [](FieldBench& f) { f.Iic().SendDataClick(); },
         [](FieldBench& f, size_t) {
             // The EDID part at a0 read back from sub-address 3 (the bridge
             // ends the write with a STOP, so the part has stored 5a there).
             const auto& part = f.board.edidEeprom.Data();
             for (size_t k = 0; k < 8; ++k) EXPECT_EQ(f.Iic().Edits[8 + k]->Text(), vex::HexByte(part[3 + k]));
             EXPECT_EQ(part[4], 0x34);
         }},
        {"IIC Device Read",
         [](FieldBench& f) {
             f.PickTab(TfMainForm::kTabIicDevice);
             f.Iic().edAdress->SetText("a0");
             f.Iic().edLength->SetText("f");
         },
         [](FieldBench& f) { f.Iic().bbIICReadClick(); },
         [](FieldBench& f, size_t) {
             EXPECT_EQ(f.Iic().lbEE->Caption(), "  O.K.");
             for (int k = 0; k < 16; ++k) EXPECT_EQ(f.Iic().sgIIC->Cells(k + 1, 1), vex::HexByte(f.board.deviceEeprom.Data()[k]));
         }},
        {"IIC Device Enter",
         [](FieldBench& f) {
             f.PickTab(TfMainForm::kTabIicDevice);
             f.Iic().edAdress->SetText("a0");
             f.Iic().sgIIC->ClickCell(4, 2);
         },
         [](FieldBench& f) { f.Iic().sgIIC->TypeText("5a\r"); },
         [](FieldBench& f, size_t) { EXPECT_EQ(f.board.deviceEeprom.Data()[0x13], 0x5A); }},
        {"access port READ", [](FieldBench& f) { f.PortFields("6", "8a", "61"); },
         [](FieldBench& f) { f.Port().Button1->click(); },
         [](FieldBench& f, size_t from) {
             EXPECT_EQ(f.WritesSince(from).at(0), (std::pair<uint8_t, uint8_t>{0x06, 0x8A}));
         }},
        {"access port WRITE", [](FieldBench& f) { f.PortFields("6", "8A", "6b"); },
         [](FieldBench& f) { f.Port().Button2->click(); },
         [](FieldBench& f, size_t from) {
             const std::vector<std::pair<uint8_t, uint8_t>> writes{{0x06, 0x8A}, {0x6B, 0x10}, {0x6B, 0x11}, {0x6B, 0x12}, {0x6B, 0x13}};
             EXPECT_EQ(f.WritesSince(from), writes);
         }},
        {"quick adjust", [](FieldBench& f) { f.QuickAdjust("6", "8a", "6B"); }, [](FieldBench& f) { f.Step(); },
         [](FieldBench& f, size_t from) {
             const std::vector<std::pair<uint8_t, uint8_t>> writes{{0x06, 0x8C}, {0x6B, 0x01}};
             EXPECT_EQ(f.WritesSince(from), writes);
         }},
    };
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        for (const Sent& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " over " + testing_support::CommName(link));
            FieldBench f(link);
            c.fill(f);
            const size_t scalerWrites = f.board.scaler.Writes().size();
            f.ClearLogs();
            c.action(f);
            EXPECT_TRUE(f.dialogs.Messages().empty());
            c.check(f, scalerWrites);
        }
    }
}

}  // namespace typed_address_fields
