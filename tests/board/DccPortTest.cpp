// The scaler's dynamic contrast port, reached through the MCU's debug slave:
// 0xE4 picks one of four banks of 64 bytes, 0xE6 is the index and every
// access of 0xE7 moves it on.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/AccessPorts.h"
#include "board/SimBoard.h"
#include "tests/support/DebugSlaveRegisters.h"

namespace board {
namespace {

using testing_support::ReadScalerRegister;
using testing_support::WriteScalerRegister;

TEST(DccPort, FourBanksOf64BytesBehindTheLowBitsOf0xE4WithAnAdvancingIndex) {
    SimBoard board(ScalerModelOf(0xD2, 8, 0xA0));
    ScalerPorts ports(board.scaler, std::vector<AccessPortLayout>{kDccPortLayout});
    AccessPort& port = *ports.Port(0xE6);

    // Writes land in the bank of 0xE4's low two bits, whatever its high bits.
    for (uint8_t bank = 0; bank < 4; ++bank) {
        WriteScalerRegister(board, 0xE4, static_cast<uint8_t>(0xF0 | bank));
        WriteScalerRegister(board, 0xE6, 0x00);
        WriteScalerRegister(board, 0xE7, static_cast<uint8_t>(0x10 + bank));
        WriteScalerRegister(board, 0xE7, static_cast<uint8_t>(0x20 + bank));
        EXPECT_EQ(ReadScalerRegister(board, 0xE6), 2) << "each write moves the index on";
    }
    for (int bank = 0; bank < 4; ++bank) {
        const auto subs = port.SubRegisters(0, bank);
        ASSERT_EQ(subs.size(), 64u);
        EXPECT_EQ(subs[0], 0x10 + bank);
        EXPECT_EQ(subs[1], 0x20 + bank);
    }

    // Reads move it on as well, and it wraps over the bank's 64 bytes.
    WriteScalerRegister(board, 0xE4, 0x01);
    WriteScalerRegister(board, 0xE6, 63);
    const uint8_t last = ReadScalerRegister(board, 0xE7);
    EXPECT_EQ(last, port.SubRegisters(0, 1)[63]);
    EXPECT_EQ(ReadScalerRegister(board, 0xE7), 0x11) << "index 64 is byte 0 again";
    EXPECT_EQ(board.scaler.Get(0xE4), 0x01) << "the bank register is a plain register";
}

}  // namespace
}  // namespace board
