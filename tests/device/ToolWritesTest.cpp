// The tool tabs' register writes without the tabs, on a scaler of plain
// registers: the gamma tables and switch, the dither tables by model
// family, a DCC page through the banked port, and the debug firmware's
// command exchange; each checked by the registers written in order and
// ended at the access that failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/DebugFirmware.h"
#include "device/DccPort.h"
#include "device/DebugCommands.h"
#include "device/DitherWrites.h"
#include "device/GammaWrites.h"
#include "device/RegisterRun.h"
#include "device/TimingRegisters.h"
#include "tests/device/DeviceBench.h"
#include "tests/support/LinkFailures.h"

namespace {

using testing_support::DeviceBench;
using testing_support::DebugSlaveGoesSilent;
using testing_support::FaultOnWrite;
using ToolRegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

struct ToolBench : DeviceBench {
    explicit ToolBench(int scalerType = 1) : DeviceBench(vex::kCommIic, scalerType) {}
    void Set(uint8_t reg, uint8_t value) {
        const auto lock = board.Lock();
        board.scaler.Set(reg, value);
        mark = board.scaler.Writes().size();
    }
    ToolRegisterWrites Written() const { return {board.scaler.Writes().begin() + static_cast<long>(mark), board.scaler.Writes().end()}; }
    size_t mark = 0;
    vex::RegisterRun run{link};
};

TEST(GammaWrites, EachChannelIsSelectedAndFilledThenTheGammaSwitchedOn) {
    ToolBench f;
    const std::array<uint8_t, 2> red{0x11, 0x12};
    const std::array<uint8_t, 2> blue{0x31, 0x32};
    const std::array<vex::GammaChannelBytes, 2> tables{{{0, red}, {2, blue}}};
    int written = 0;
    EXPECT_TRUE(vex::WriteGammaTables(f.run, tables, [&written] { ++written; }));
    EXPECT_EQ(written, 4);
    EXPECT_EQ(f.Written(), (ToolRegisterWrites{{0x67, 0x81}, {0x66, 0x11}, {0x66, 0x12}, {0x67, 0xA1}, {0x66, 0x31},
                                   {0x66, 0x32}, {0x67, 0x40}}));

    ToolBench g;
    FaultOnWrite fault(g.board, 0x66, std::nullopt, DebugSlaveGoesSilent(g.board));
    EXPECT_FALSE(vex::WriteGammaTables(g.run, tables, {}));
    EXPECT_EQ(g.run.FailureText(), "writing register 0x66 failed");
    EXPECT_EQ(g.Written(), (ToolRegisterWrites{{0x67, 0x81}, {0x66, 0x11}})) << "no switch-on after the failure";
}

TEST(GammaWrites, TheSwitchWritesOnlyABitThatDiffersAndNeverAnUnreadByte) {
    ToolBench f;
    f.Set(0x67, 0x05);
    vex::SetGammaEnabled(f.run, true);
    vex::SetGammaEnabled(f.run, true);
    vex::SetGammaEnabled(f.run, false);
    EXPECT_EQ(f.Written(), (ToolRegisterWrites{{0x67, 0x45}, {0x67, 0x05}}));

    f.board.pcBus.SetAbsent(f.board.DebugSlaveAddress(), true);
    vex::RegisterRun run(f.link);
    vex::SetGammaEnabled(run, true);
    EXPECT_EQ(run.FailureText(), "reading register 0x67 failed");
    EXPECT_EQ(f.Written().size(), 2u);
}

// Over the bridge a register's read-modify-write reads with the plain
// register request: a reply that does not echo its sequence byte is garbage,
// and nothing made from it is written back.
TEST(BridgeReadModifyWrites, AGarbageReplyIsNeverWrittenBack) {
    const struct {
        const char* name;
        uint8_t reg;
        void (*change)(vex::RegisterRun& run);
    } cases[] = {
        {"gamma switch", 0x67, [](vex::RegisterRun& run) { vex::SetGammaEnabled(run, true); }},
        {"measure source", vex::timing_registers::kSource,
         [](vex::RegisterRun& run) { vex::ToggleMeasureSource(run.bus); }},
        {"measure input", vex::timing_registers::kInput,
         [](vex::RegisterRun& run) { vex::SelectMeasureInput(run.bus, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench f(vex::kCommUsb);
        f.board.scaler.Set(c.reg, 0x05);  // the gamma off: switching it on writes
        const auto writesOf = [&f, &c] {
            const auto& writes = f.board.scaler.Writes();
            return std::count_if(writes.begin(), writes.end(), [&c](const auto& w) { return w.first == c.reg; });
        };
        const auto before = writesOf();
        f.board.usbBridge.SetGarbageReplies(1);
        vex::RegisterRun run(f.link);
        c.change(run);
        EXPECT_EQ(writesOf(), before) << "nothing written back";
        // With a whole reply the change goes through.
        vex::RegisterRun again(f.link);
        c.change(again);
        EXPECT_EQ(writesOf(), before + 1);
    }
}

// One layout selects in 0x6B and takes the dither table at 0x6A, the other
// selects in 0x6A and takes both at 0x69; the select's other bits are kept.
TEST(DitherWrites, TheLayoutPicksTheSelectAndTheTablePort) {
    using vex::DitherLayout;
    struct Case {
        DitherLayout layout;
        ToolRegisterWrites writes;
    };
    const std::array<uint8_t, 2> sequence{0xA1, 0xA2};
    const std::array<uint8_t, 2> table{0xB1, 0xB2};
    for (const Case& c : {Case{DitherLayout::SelectIn6B, {{0x6B, 0x95}, {0x69, 0xA1}, {0x69, 0xA2}, {0x6B, 0x55},
                                                           {0x6A, 0xB1}, {0x6A, 0xB2}, {0x6B, 0x28}}},
                          Case{DitherLayout::SelectIn6A, {{0x6A, 0x55}, {0x69, 0xA1}, {0x69, 0xA2}, {0x6A, 0x95},
                                                           {0x69, 0xB1}, {0x69, 0xB2}, {0x6A, 0x38}}}}) {
        const bool in6B = c.layout == DitherLayout::SelectIn6B;
        SCOPED_TRACE(in6B ? "0x6B" : "0x6A");
        ToolBench f;
        f.Set(in6B ? 0x6B : 0x6A, 0x15);
        int written = 0;
        vex::DitherWrite write;
        write.layout = c.layout;
        write.sequence = sequence;
        write.table = table;
        write.eightBits = true;
        EXPECT_TRUE(vex::WriteDitherTables(f.run, write, [&written] { ++written; }));
        EXPECT_EQ(written, 4);
        EXPECT_EQ(f.Written(), c.writes);
    }
}

TEST(DccPort, APageIsABankOfTheBankedPortReadAndWrittenThroughItsDataRegister) {
    ToolBench f;
    f.Set(0xE7, 0x3C);
    f.Set(0xE4, 0xF0);
    std::array<uint8_t, 64> bytes{};
    EXPECT_TRUE(vex::ReadDccPage(f.run, 0x03, 3, bytes));
    EXPECT_EQ((std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}),
              (std::array<uint8_t, 4>{0x3C, 0x3C, 0x3C, 0x00}));
    EXPECT_TRUE(vex::WriteDccPage(f.run, 0x01, std::array<uint8_t, 2>{0x07, 0x08}));
    EXPECT_EQ(f.Written(), (ToolRegisterWrites{{0xE4, 0xF3}, {0xE6, 0x00}, {0xE4, 0xF1}, {0xE6, 0x00}, {0xE7, 0x07}, {0xE7, 0x08}}));

    ToolBench g;
    FaultOnWrite fault(g.board, 0xE4, std::nullopt, DebugSlaveGoesSilent(g.board));
    EXPECT_FALSE(vex::WriteDccPage(g.run, 0x01, std::array<uint8_t, 2>{0x07, 0x08}));
    EXPECT_EQ(g.run.FailureText(), "writing register 0xE6 failed");
    EXPECT_EQ(g.Written().size(), 1u) << "no data byte after the failed index";
}

TEST(DebugCommands, ACommandIsLeftOpenAndItsAnswerReadAtSubAddressZero) {
    ToolBench f;
    {
        const auto lock = f.board.Lock();
        f.board.debugSlave.SetDebugFirmware(true);
        f.board.debugSlave.Firmware().SetIdleAnswer(0xF7);
    }
    f.ClearLogs();
    EXPECT_EQ(vex::DebugCommandExchange(f.link, f.clock, 0x55, true, 2), 0xF7);
    EXPECT_EQ(f.clock.SleptMs(), 2u);
    EXPECT_EQ(vex::ReadDebugAnswer(f.link), 0xF7);
    EXPECT_EQ(f.Transactions(),
              (std::vector<std::string>{"S @6A+ 55+ 00+ Sr @6A+ 00+ Sr @6B+ rF7- P", "S @6A+ 00+ Sr @6B+ rF7- P"}));
}

// The firmware's "go on" is left open; the next command is a START of its
// own at the debug slave, so the firmware sees it as a command.
TEST(DebugCommands, ACommandAfterOneLeftOpenReachesTheFirmwareAsACommand) {
    ToolBench f;
    {
        const auto lock = f.board.Lock();
        f.board.debugSlave.SetDebugFirmware(true);
        f.board.debugSlave.Firmware().QueueMessage(board::DebugFirmware::TextFrame("Hi", 7));
    }
    f.ClearLogs();
    vex::DebugCommandExchange(f.link, f.clock, board::DebugFirmware::kGoOn, false, 0);
    EXPECT_EQ(vex::DebugCommandExchange(f.link, f.clock, board::DebugFirmware::kFetch, true, 2), 0xFA);
    EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @6A+ 00+ 00+ Sr @6A+ 25+ 00+ Sr @6A+ 00+ Sr @6B+ rFA- P"}));
    const auto lock = f.board.Lock();
    EXPECT_EQ(f.board.debugSlave.Firmware().Count(board::DebugFirmware::kFetch), 1);
}

}  // namespace
