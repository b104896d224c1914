#include <gtest/gtest.h>

#include "board/SimBoard.h"

namespace board {
namespace {

// The two key EEPROMs answer the MCU's device access on its own bus, each
// with all 256 offsets, and nothing of them shows on the PC's bus.
TEST(HdcpKeyEepromsTest, BothAnswerOnTheMcuBusOnly) {
    SimBoard sim;
    const auto lock = sim.Lock();
    const struct {
        uint8_t address;
        Eeprom24c& part;
    } parts[] = {{0xAC, sim.hdcpKeyEeprom}, {0xAE, sim.hdcpRestEeprom}};
    for (const auto& p : parts) {
        EXPECT_EQ(p.part.Data().size(), 256u);
        sim.mcu.WriteDevice(p.address, 0x00, 0x11);
        sim.mcu.WriteDevice(p.address, 0xFF, static_cast<uint8_t>(p.address));
        EXPECT_EQ(p.part.Data()[0x00], 0x11) << int(p.address);
        EXPECT_EQ(sim.mcu.ReadDevice(p.address, 0xFF), p.address) << int(p.address);
        sim.pcBus.ClearLog();
        sim.pcBus.Start();
        EXPECT_FALSE(sim.pcBus.Address(p.address)) << int(p.address);
        sim.pcBus.Stop();
    }
}

}  // namespace
}  // namespace board
