// The "DCC" tab on the simulated board: the page list the connection
// window's "Configuration" fills, READ and WRITE through the banked port at
// 0xE4/0xE6/0xE7 over the printer port and USB, and the grid's Enter.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/AccessPorts.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tools/DccPage.h"

namespace {

using testing_support::LinkFailure;
using testing_support::MidRunFault;
using testing_support::MainWindowBench;
using vex::kCommIic;
using vex::kCommUsb;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

// Model number that both the page-list test and the bench treat as having DCC pages; the
// constructor sets the link's scaler type to it before "Configuration" is clicked.
constexpr int kModelWithDcc = 6;

// The bench on a model with DCC pages, the port attached, and the page list
// filled by "Configuration" for the model found.
struct DccBench : MainWindowBench {
    // Order matters: the port and the page register are set while the board is locked, the scaler
    // type is set before "Configuration" so the list fills for this model, and the logs and write
    // count are taken last so set-up traffic never shows in Writes().
    explicit DccBench(int link = kCommIic) : MainWindowBench(kModelWithDcc) {
        {
            const auto lock = board.Lock();
            // Attaches the banked port layout to the scaler; Port() later finds its 0xE6 entry,
            // whose banks the tests fill and read through SubRegisters.
            ports = std::make_unique<board::ScalerPorts>(board.scaler, std::vector{board::kDccPortLayout});
            // Page register starts at 0xA4; the tests expect page 1 as 0xA5 and page 3 as 0xA7, so
            // only its low bits change with the page.
            board.scaler.Set(0xE4, 0xA4);
        }
        app.link.SetScalerType(kModelWithDcc);
        app.fConfigForm->ButtonConfigurationClick();
        vex::SetCommType(app.link, link);
        ClearLogs();
        writesBefore = board.scaler.Writes().size();
    }

    vex::DccPage& Dcc() { return *Main().dcc; }
    ui::StringGrid& Grid() { return *Dcc().Grid_6605H_Page0; }
    board::AccessPort& Port() { return *ports->Port(0xE6); }
    // Maps byte k of the page to its grid cell, sixteen bytes to a row past the header row and
    // column: byte 19 is column 4, row 2, and byte 0x12 (18) is column 3, row 2.
    std::string Cell(int k) { return Grid().Cells(1 + k % 16, 1 + k / 16); }
    // The scaler's register writes since the set-up.
    RegisterWrites Writes() const {
        const auto& all = board.scaler.Writes();
        return {all.begin() + static_cast<long>(writesBefore), all.end()};
    }
    // Writes the same text into all 64 byte cells, so any cell a READ or WRITE leaves untouched
    // still shows it.
    void FillGrid(const std::string& text) {
        for (int k = 0; k < 64; ++k) Grid().SetCells(1 + k % 16, 1 + k / 16, text);
    }

    std::unique_ptr<board::ScalerPorts> ports;
    // Index into the scaler's write log where this test's traffic begins.
    size_t writesBefore = 0;
};

TEST(DccPage, ConfigurationFillsThePageListForTheModelsWithDccPages) {
    DccBench f;
    ui::ComboBox& list = *f.Dcc().DCC_PAGE_SELECT;
    EXPECT_EQ(list.Items(), (std::vector<std::string>{
                                "Page 0 (for Histogram / Ymin-max / Soft-Clamping / Scene-Change)",
                                "Page 1 (for Y-Curve / WBL Expansion)", "Page 3 (for Testing and Debug)"}));
    EXPECT_EQ(list.ItemIndex(), 0);

    // Clicking "Configuration" again for each model must replace the list, not add to it: models
    // 2, 3, 5, 6 and 7 give the three pages, every other model 0 to 10 gives an empty list.
    for (int model = 0; model <= 10; ++model) {
        f.app.link.SetScalerType(static_cast<uint8_t>(model));
        f.app.fConfigForm->ButtonConfigurationClick();
        const bool pages = model == 2 || model == 3 || model == 5 || model == 6 || model == 7;
        EXPECT_EQ(list.ItemCount(), pages ? 3 : 0) << "model " << model << ": emptied, then filled once";
    }
}

TEST(DccPage, ReadFillsThePagesBytesAndBlanksTheRest) {
    for (const int link : {kCommIic, kCommUsb}) {
        SCOPED_TRACE(link == kCommIic ? "IIC" : "USB");
        DccBench f(link);
        // Bank 1 is preloaded with 0x40 + k, so READ of page 1 (20 bytes) shows "40" to "53" and
        // blanks bytes 20 to 63 that FillGrid set to "ZZ".
        auto bank1 = f.Port().SubRegisters(0, 1);
        for (int k = 0; k < 64; ++k) bank1[k] = static_cast<uint8_t>(0x40 + k);
        f.FillGrid("ZZ");
        MainWindowBench::Pick(*f.Dcc().DCC_PAGE_SELECT, 1);
        f.Dcc().Button1->Click();
        for (int k = 0; k < 64; ++k) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", 0x40 + k);
            EXPECT_EQ(f.Cell(k), k < 20 ? std::string(hex) : " ") << "byte " << k;
        }
        // READ selects the page in 0xE4 and zeroes the index in 0xE6; the data bytes themselves
        // come only through reads, so no 0xE7 write appears.
        EXPECT_EQ(f.Writes(), (RegisterWrites{{0xE4, 0xA5}, {0xE6, 0x00}})) << "page 1, the other bits of 0xE4 kept";
    }
}

TEST(DccPage, WithNoPageChosenNothingIsReadOrWrittenThroughTheDataPort) {
    DccBench f;
    // Index -1 leaves no page chosen.
    f.Dcc().DCC_PAGE_SELECT->SetItemIndex(-1);
    f.FillGrid("11");
    f.Dcc().Button1->Click();
    // READ fetches nothing from the data port yet still blanks the whole grid, from byte 0 to byte
    // 63.
    EXPECT_EQ(f.Port().DataFetches(), 0);
    EXPECT_EQ(f.Cell(0), " ");
    EXPECT_EQ(f.Cell(63), " ");
    f.FillGrid("11");
    f.Dcc().Button2->Click();
    // With no page chosen, READ and WRITE each still write 0xA4 and index 0, but neither touches
    // 0xE7.
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0xE4, 0xA4}, {0xE6, 0x00}, {0xE4, 0xA4}, {0xE6, 0x00}}));
}

TEST(DccPage, WriteSendsThePagesBytesInGridOrder) {
    // Each case gives the list item, the page register value it must produce, the bank its bytes
    // land in and how many bytes WRITE sends.
    const struct {
        int item;
        uint8_t page;
        int bank;
        int bytes;
    } cases[] = {{0, 0xA4, 0, 20}, {1, 0xA5, 1, 20}, {2, 0xA7, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        DccBench f;
        f.FillGrid("FF");
        // A single digit "7" and the lowercase "a5" both parse as hex bytes, 0x07 and 0xA5.
        f.Grid().SetCells(1, 1, "7");
        f.Grid().SetCells(2, 1, "a5");
        f.Grid().SetCells(4, 2, "3c");  // byte 19
        f.Dcc().DCC_PAGE_SELECT->SetItemIndex(c.item);
        f.Dcc().Button2->Click();
        RegisterWrites expected = {{0xE4, c.page}, {0xE6, 0x00}};
        for (int k = 0; k < c.bytes; ++k) {
            // Expected data in grid order: byte 0 is 0x07, byte 1 is 0xA5, byte 19 is 0x3C and the
            // rest 0xFF; page 3's one byte stops after byte 0.
            const uint8_t value = k == 0 ? 0x07 : k == 1 ? 0xA5 : k == 19 ? 0x3C : 0xFF;
            expected.push_back({0xE7, value});
        }
        EXPECT_EQ(f.Writes(), expected);
        const auto bank = f.Port().SubRegisters(0, c.bank);
        EXPECT_EQ(bank[0], 0x07) << "\"7\" writes 0x07";
        // Index register ends equal to the byte count: 20 for pages 0 and 1, 1 for page 3, since
        // it advances once per data byte.
        EXPECT_EQ(f.board.scaler.Get(0xE6), c.bytes) << "the index moved on with each byte";
    }
}

TEST(DccPage, EnterInTheDccGridWritesNoRegister) {
    DccBench f;
    f.Grid().ClickCell(2, 2);
    // Typing and Enter change only the cell's text; Writes() must stay empty.
    f.Grid().TypeText("77\r");
    EXPECT_TRUE(f.Writes().empty());
    EXPECT_EQ(f.Grid().Cells(2, 2), "77");
}

// A transfer the link reports as failed stops READ and WRITE there and is
// told; READ then shows no byte of the page, neither read nor left over.
TEST(DccPage, AFailedTransferStopsReadAndWriteAndIsTold) {
    using Link = board::SimBoard::Link;
    // Each case names the link, the fault to start, whether READ or WRITE is clicked, the message
    // expected and how many 0xE7 writes the scaler still logged.
    struct Case {
        const char* name;
        int link;
        LinkFailure failure;
        bool read;
        std::string message;
        size_t dataWrites;
    };
    // The USB WRITE case stops at reading 0xE4: WRITE reads the page register before writing it,
    // since it keeps the register's other bits.
    const Case cases[] = {
        {"READ, board off the printer port", kCommIic, LinkFailure::Cut(Link::PrinterPort), true,
         "READ stopped: reading register 0xE4 failed.", 0},
        {"READ, bridge replies lost after the index", kCommUsb, LinkFailure::At(MidRunFault::BridgeRepliesLost, 0xE6, 1),
         true, "READ stopped: reading register 0xE7 failed.", 0},
        {"WRITE, debug slave gone at the fourth byte", kCommIic, LinkFailure::At(MidRunFault::DebugSlaveGone, 0xE7, 4),
         false, "WRITE stopped: writing register 0xE7 failed.", 4},
        {"WRITE, bridge unplugged", kCommUsb, LinkFailure::Cut(Link::Usb), false,
         "WRITE stopped: reading register 0xE4 failed.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DccBench f(c.link);
        f.FillGrid("5A");
        // Fault is held in a local for the rest of the iteration, across the click below.
        const auto fault = c.failure.Start(f.board);
        (c.read ? f.Dcc().Button1 : f.Dcc().Button2)->Click();
        testing_support::ExpectStoppedMessage(f.dialogs.Messages(), c.message);
        size_t data = 0;
        // Counts only data writes to 0xE7; the page and index writes are not part of c.dataWrites.
        for (const auto& write : f.Writes()) data += write.first == 0xE7 ? 1 : 0;
        EXPECT_EQ(data, c.dataWrites);
        // After a failed READ no cell keeps the "5A" FillGrid put there, not even those past the
        // failure.
        if (c.read) {
            for (int k = 0; k < 64; ++k) EXPECT_EQ(f.Cell(k), " ") << "byte " << k;
        }
    }
}

// A cell whose text is no hex byte holds no value either: WRITE sends
// nothing, names it with its text and leaves it as typed.
TEST(DccPage, AWriteOfTextThatIsNoHexByteSendsNothing) {
    DccBench f;
    f.FillGrid("5A");
    // "5AA" is three digits, so byte 0x12 (column 3, row 2) holds no hex byte and the whole WRITE
    // is refused before any register is written.
    f.Grid().SetCells(3, 2, "5AA");
    f.Dcc().Button2->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"WRITE not sent: byte 0x12 holds \"5AA\", not a hex byte."});
    EXPECT_TRUE(f.Writes().empty());
    EXPECT_EQ(f.Cell(0x12), "5AA");
}

// A cell a failed READ emptied holds no value: WRITE sends nothing and
// names the page's bytes without one; typed into, a cell is written. The
// blanks a READ leaves past its page's length hold no value either.
TEST(DccPage, AWriteAfterAReadThatFailedSendsNothingFromItsEmptiedCells) {
    DccBench f;
    // READ over a cut printer port fails and empties the cells; the port is reconnected before
    // WRITE.
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
    f.Dcc().Button1->Click();
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, true);
    f.Grid().SetCells(1, 1, "7");
    // Re-snapshot so the failed READ's writes are not counted against WRITE.
    f.writesBefore = f.board.scaler.Writes().size();
    f.ClearLogs();
    f.Dcc().Button2->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"WRITE not sent: bytes 0x01-0x13 hold no value since a READ failed."});
    EXPECT_TRUE(f.Writes().empty());

    // Reading page 3 fills byte 0 and blanks bytes 1 to 63; switching back to page 0 then leaves
    // bytes 1 to 19 blank, which the refusal names with a different reason.
    f.Dcc().DCC_PAGE_SELECT->SetItemIndex(2);  // one byte
    f.Dcc().Button1->Click();
    f.Dcc().DCC_PAGE_SELECT->SetItemIndex(0);
    f.writesBefore = f.board.scaler.Writes().size();
    f.ClearLogs();
    f.Dcc().Button2->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"WRITE not sent: bytes 0x01-0x13 hold no value; READ or type them first."});
    EXPECT_TRUE(f.Writes().empty());

    // Typing "5" into bytes 1 to 19 gives every byte of page 0 a value, so WRITE now sends the
    // page and index writes plus 20 data bytes, the last 0x05.
    for (int k = 1; k < 20; ++k) f.Grid().SetCells(1 + k % 16, 1 + k / 16, "5");
    f.Dcc().Button2->Click();
    ASSERT_EQ(f.Writes().size(), 2u + 20u);
    EXPECT_EQ(f.Writes().back(), (std::pair<uint8_t, uint8_t>{0xE7, 0x05}));
}

}  // namespace
