// The "KSX 7310 ISP" run against a chip that fails mid-run (stuck polls, a
// chip that stops answering), and its exact traffic: the bridge's request
// blocks and rate byte, the sum reads' leave and re-entry, and the writer's
// parameter block and finish.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "app/ConnectionWindow.h"
#include "board/FlashCheckCodes.h"
#include "board/McuIspEngine.h"
#include "context/SettingNames.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/WriterEntryKey.h"
#include "isp/WriterFileChooserWindow.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/LinkNames.h"
#include "tests/support/VexFixture.h"
#include "tests/isp/BusStep.h"
#include "tests/isp/Ksx7310Rig.h"
#include "ui/CheckBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"
#include "ui/TrackBar.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;
using Busy = board::BusyCounter board::McuIspEngine::*;

using testing_support::kPort;
using testing_support::kUsb;
constexpr int kMass = 0;
constexpr int kPage = 1;

// The window shown on a KSX7310 with a 40,000-byte bank 0 and a 5,000-byte
// extend bank loaded, download type "Both", the erase type given; the
// extend bank's true size is "30" (KB) under "Page Erase".
struct RunRig : ksx7310_rig::Rig {
    RunRig(int link, int erase) {
        f.app.fConfigForm->rgCom->SetItemIndex(link);
        f.Seed(vex::setting::kKsx7310Erase, static_cast<uint32_t>(erase));
        w.Show();
        LoadBoth();
        // The chip sums the extend bank over the size the run erased.
        chip().SetExtendSumLength(erase == kPage ? 30 * 1024 : 32 * 1024);
    }
    std::string File(const std::string& name, const Bytes& bytes) { return Rig::File(name, bytes, true); }
    void ExpectHints(const std::string& text, int times) {
        for (int i = 0; i < times; ++i) ExpectHint(text);
    }
    // Both writer files chosen, "1 To 4 Writer" selected, the writer's key
    // the program's.
    void ChooseWriter() {
        vex::TForm_LD& ld = *f.app.Form_LD;
        f.dialogs.AnswerOpenFile(File("w.h00", ksx7310_rig::Pattern(3000, 21)));
        ld.Button1Click();
        f.dialogs.AnswerOpenFile(File("w.h01", ksx7310_rig::Pattern(2000, 22)));
        ld.Button2Click();
        f.dialogs.AnswerModal(ui::mrOk);
        w.TargetBankSelect->SetItemIndex(vex::TSflash::kWriter);
        chip().SetWriterKey(static_cast<uint8_t>(vex::kDefaultWriterEntryKey >> 8),
                            static_cast<uint8_t>(vex::kDefaultWriterEntryKey & 0xFF));
    }
    // The run's bus transactions, from the start.
    Lines Run() {
        f.board.pcBus.ClearLog();
        w.bbTCONClick();
        return f.board.pcBus.Transactions();
    }
};

// ---- A chip that fails mid-run ----

TEST(Ksx7310IspRunFault, AStuckEraseOrPageBusyPollEndsInNg) {
    struct Case {
        const char* name;
        int link;
        int erase;
        Busy busy;
        int pagesProgrammed;  // the page poll gives up after the first page
    };
    const Case cases[] = {
        {"mass erase, port", kPort, kMass, &board::McuIspEngine::massEraseBusy, 0},
        {"mass erase, bridge", kUsb, kMass, &board::McuIspEngine::massEraseBusy, 0},
        {"page erase, port", kPort, kPage, &board::McuIspEngine::pageEraseBusy, 0},
        {"page erase, bridge", kUsb, kPage, &board::McuIspEngine::pageEraseBusy, 0},
        {"page program, port", kPort, kMass, &board::McuIspEngine::pageBusy, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig rig(c.link, c.erase);
        // Idle for the link check, stuck once the run starts the operation.
        (rig.chip().*c.busy).SetStuckOnceStarted(true);
        rig.ExpectHints("MCU link error", 1);
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
        EXPECT_EQ(rig.chip().PagesProgrammed(), c.pagesProgrammed);
    }
}

TEST(Ksx7310IspRunFault, AChipThatStopsAnsweringMidBankIsNeverAPass) {
    struct Case {
        const char* name;
        int link;
        int erase;
        int hints;  // polls that gave up: the port's page poll, the range poll
    };
    // The bridge reads 0xFF from a slave that does not answer: the range
    // poll never ends, the sums read 0xFFFF.
    const Case cases[] = {
        {"port, CRC", kPort, kMass, 2},
        {"bridge, CRC", kUsb, kMass, 1},
        {"bridge, checksum", kUsb, kPage, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig rig(c.link, c.erase);
        rig.chip().SetPageHook([&rig](int pages) {
            if (pages == 40) rig.f.board.SetIspAbsent(true);
        });
        rig.ExpectHints("MCU link error", c.hints);
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
        EXPECT_EQ(rig.chip().PagesProgrammed(), 40);
        rig.f.board.SetIspAbsent(false);
    }
}

// ---- Traffic over the bridge ----

// A request block of the bridge: six header bytes, then the data.
Bytes Block(std::initializer_list<uint8_t> header, const Bytes& data = {}) {
    Bytes block(header);
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

std::vector<Bytes> OutBlocks(board::UsbBridgeSim& bridge, uint8_t opcode = 0) {
    std::vector<Bytes> blocks;
    for (const auto& out : bridge.OutBlocks())
        if (opcode == 0 || (out.bytes.size() > 5 && out.bytes[5] == opcode)) blocks.push_back(out.bytes);
    return blocks;
}

TEST(Ksx7310IspRunFault, BridgeRunSendsExactBlocksAtRateZeroAndRestoresTheRate) {
    RunRig rig(kUsb, kMass);
    rig.f.app.fAdvancedSettingForm->TrackBar2->SetPosition(7);
    board::UsbBridgeSim& bridge = rig.f.board.usbBridge;
    bridge.ClearLog();
    Bytes rateWhileProgramming;
    rig.chip().SetPageHook([&](int pages) {
        if (pages == 1) rateWhileProgramming = bridge.RateBytes();
    });
    const uint8_t sequence = rig.f.app.link.BridgeSequence();

    rig.w.bbTCONClick();
    ASSERT_EQ(rig.w.PassNg->Caption(), "PASS");
    EXPECT_EQ(rateWhileProgramming, Bytes{0x00});
    EXPECT_EQ(bridge.RateBytes(), Bytes{70});

    const auto blocks = OutBlocks(bridge);
    ASSERT_GE(blocks.size(), 3u);
    // The rate goes to 0 first and back last; the chip leaves ISP mode
    // (flag 0x80) before it.
    EXPECT_EQ(blocks.front(), Block({1, 0, 0, 0, 0, 0x15}, {0x00}));
    EXPECT_EQ(blocks[blocks.size() - 2], Block({0x94, 0x90, 0x00, 0x01, 0x80, 0x11}, {0x00}));
    EXPECT_EQ(blocks.back(), Block({1, 0, 0, 0, 0, 0x15}, {70}));

    // The link check: the extend bank selected (flag 0x81), then the first
    // register read of the run: 16 bytes of C:0x90, auto-increment, the next
    // sequence byte at 16.
    EXPECT_EQ(blocks[1], Block({0x94, 0x90, 0x00, 0x01, 0x81, 0x11}, {0x60}));
    Bytes read = Block({0x94, 0x90, 0x90, 0xFF, 0x10, 0x04}, Bytes(10, 0x00));
    read.push_back(static_cast<uint8_t>(sequence + 1));
    EXPECT_EQ(OutBlocks(bridge, 0x04).front(), read);

    // Page 0x12 of bank 0: the address slave, its page register, the page's
    // address high and low, then the 258-byte record [C, data port, data].
    const auto pages = OutBlocks(bridge, 0x08);
    ASSERT_EQ(pages.size(), 256u + 128u);
    Bytes record = {0x94, 0x94};
    const Bytes chipBank0 = ksx7310_rig::Expected(rig.bank0, 65536);
    record.insert(record.end(), chipBank0.begin() + 0x1200, chipBank0.begin() + 0x1300);
    EXPECT_EQ(pages[0x12], Block({0x96, 0x92, 0x12, 0x00, 0x00, 0x08}, record));
}

// The control slave seen through the injected clock: every transfer with the
// time it started and the bytes written in it.
class TimedControlSlave : public board::I2cDevice {
public:
    TimedControlSlave(board::SimBoard& board, platform::Clock& clock) : board_(board), clock_(clock) {
        const auto lock = board_.Lock();
        board_.pcBus.Detach(board::McuControlSlave::kAddress);
        board_.pcBus.Attach(board::McuControlSlave::kAddress, this);
    }
    ~TimedControlSlave() override {
        const auto lock = board_.Lock();
        board_.pcBus.Detach(board::McuControlSlave::kAddress);
        board_.pcBus.Attach(board::McuControlSlave::kAddress, &board_.controlSlave);
    }

    bool Begin(bool read) override {
        const uint32_t now = clock_.TickCount();
        // "+ms " when time passed since the transfer before, then "R" or
        // "W" and the first three bytes written.
        std::string line = now != last_ ? "+" + std::to_string(now - last_) + " " : "";
        transfers.push_back(line + (read ? "R" : "W"));
        last_ = now;
        written_ = 0;
        return board_.controlSlave.Begin(read);
    }
    bool Write(uint8_t byte) override {
        if (written_++ < 3) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", byte);
            transfers.back() += hex;
        }
        return board_.controlSlave.Write(byte);
    }
    uint8_t Read() override { return board_.controlSlave.Read(); }
    void MasterAck(bool ack) override { board_.controlSlave.MasterAck(ack); }
    void Stop() override { board_.controlSlave.Stop(); }
    void RepeatedStart() override { board_.controlSlave.RepeatedStart(); }

    Lines transfers;

private:
    board::SimBoard& board_;
    platform::Clock& clock_;
    uint32_t last_ = 0;
    int written_ = 0;
};

TEST(Ksx7310IspRunFault, BridgeSumReadsLeaveWaitTwoSecondsAndEnterBeforeEachRead) {
    RunRig rig(kUsb, kPage);
    TimedControlSlave control(rig.f.board, rig.f.clock);
    rig.w.bbTCONClick();
    ASSERT_EQ(rig.w.PassNg->Caption(), "PASS");

    // 100 ms, the leave, 2 s, bank 0 selected, then the sum's two registers.
    const Lines bank0 = {"+100 W 90 00", "+2000 W 90 40", "W A0", "R", "W A1", "R"};
    const Lines bank1 = {"+100 W 90 00", "+2000 W 90 40", "W 92", "R", "W 93", "R"};
    const Lines& t = control.transfers;
    const auto at0 = std::search(t.begin(), t.end(), bank0.begin(), bank0.end());
    const auto at1 = std::search(t.begin(), t.end(), bank1.begin(), bank1.end());
    ASSERT_NE(at0, t.end());
    ASSERT_NE(at1, t.end());
    EXPECT_LT(at0, at1);
    // No other leave before the run's own at its end.
    EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.ends_with("W 90 00"); }), 3);
}

// ---- The 1-to-4 writer ----

TEST(Ksx7310IspRunFault, WriterRunProgramsTheParameterBlockAndEndsWithTheFinish) {
    struct Case {
        const char* name;
        int erase;
        uint32_t extendSize;  // the extend bank's true size
        uint8_t pageErase;
        uint8_t kilobytes;
    };
    const Case cases[] = {
        {"mass erase", kMass, 32768, 0, 0},
        {"page erase", kPage, 30 * 1024, 1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRig rig(kPort, c.erase);
        rig.ChooseWriter();
        rig.w.bbTCONClick();
        const Bytes target = ksx7310_rig::Expected(rig.bank0, 65536);
        const Bytes extend = ksx7310_rig::Expected(rig.bank1, c.extendSize);
        const uint16_t sum0 = board::FlashByteSum(target.data(), target.size());
        const uint16_t sum1 = board::FlashByteSum(extend.data(), extend.size());
        const uint32_t last0 = 40000 - 1;
        const uint32_t last1 = c.extendSize - 1;
        const Bytes expected = {static_cast<uint8_t>(last0 >> 8),
                                static_cast<uint8_t>(last0),
                                static_cast<uint8_t>(last1 >> 8),
                                static_cast<uint8_t>(last1),
                                board::FlashCrc8(target.data(), target.size()),
                                board::FlashCrc8(extend.data(), extend.size()),
                                c.pageErase,
                                c.kilobytes,
                                static_cast<uint8_t>(sum0 >> 8),
                                static_cast<uint8_t>(sum0),
                                static_cast<uint8_t>(sum1 >> 8),
                                static_cast<uint8_t>(sum1)};
        const Bytes a = rig.chip().WriterBank(0);
        EXPECT_EQ(Bytes(a.begin() + 0x3FAC, a.begin() + 0x3FB8), expected);
        // The last transfer: A:0x48 <- 0x00.
        EXPECT_EQ(rig.f.board.pcBus.Transactions().back(), "S @96+ 48+ 00+ P");
        EXPECT_FALSE(rig.chip().InWriterMode());
    }
}

TEST(Ksx7310IspRunFault, AWriterStepTheBoardStopsAcknowledgingEndsTheRunInNg) {
    Lines healthy;
    {
        RunRig rig(kPort, kMass);
        rig.ChooseWriter();
        healthy = rig.Run();
        ASSERT_EQ(rig.w.PassNg->Caption(), "");
        const Lines log = rig.Log();
        ASSERT_NE(std::find(log.begin(), log.end(), "Bank 1 : 1 to 4  OK."), log.end());
    }
    struct Case {
        const char* step;
        // The step's first transaction in a healthy run: the first that
        // starts so, or the one after as many.
        const char* starts;
        int occurrence;
        const char* failLine;
    };
    const Case cases[] = {
        {"writer erase, address slave", "S @96+ 68+", 1, "Erase 583 FAIL."},
        {"writer erase, control slave", "S @94+ 00+", 1, "Erase 583 FAIL."},
        {"writer bank 0, a page address", "S @96+ A0+ 80+", 1, "Bank 0 : 1 to 4  FAIL."},
        {"writer bank 0, its first page", "S @94+ 00+", 2, "Bank 0 : 1 to 4  FAIL."},
        {"writer bank 1, its first page address", "S @96+ A1+", 1, "Bank 1 : 1 to 4  FAIL."},
        {"finish", "S @96+ 48+", 1, "Finish 583 FAIL."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const size_t at = testing_support::BusStepAt(healthy, c.starts, c.occurrence);
        ASSERT_LT(at, healthy.size());
        RunRig rig(kPort, kMass);
        rig.ChooseWriter();
        rig.f.board.pcBus.FallSilentAfter(static_cast<int>(at));
        const Lines t = rig.Run();
        // The healthy run up to the step, whose first transaction the board
        // refused, and nothing after it.
        ASSERT_EQ(t.size(), at + 1);
        EXPECT_TRUE(std::equal(t.begin(), t.end() - 1, healthy.begin()));
        EXPECT_TRUE(t.back().starts_with("S @" + std::string(c.starts).substr(3, 2) + "- ")) << t.back();
        EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
        EXPECT_EQ(rig.w.PassNg->FontColor(), ui::color::Red);
        EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Red);
        // The step's FAIL line ends the log: no "OK" line after it.
        Lines log = rig.Log();
        while (!log.empty() && log.back().empty()) log.pop_back();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.failLine);
    }
}

TEST(Ksx7310IspRunFault, ABoardThatStopsAcknowledgingAtTheLeaveIsNoPass) {
    Lines healthy;
    {
        RunRig rig(kPort, kMass);
        healthy = rig.Run();
        ASSERT_EQ(rig.w.PassNg->Caption(), "PASS");
        ASSERT_EQ(healthy.back(), "S @94+ 90+ 00+ P");
    }
    RunRig rig(kPort, kMass);
    rig.f.board.pcBus.FallSilentAfter(static_cast<int>(healthy.size() - 1));
    rig.ExpectHint("MCU link error");
    rig.Run();
    EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
    EXPECT_TRUE(rig.chip().InIspMode());
}

}  // namespace
