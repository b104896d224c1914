// The access ports the simulated scaler of each bench model carries, and
// the program's simulated board with them.

#include "app/SimulatedScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/BoardConnections.h"
#include "board/BusMaster.h"
#include "board/OdMemory.h"
#include "board/SimBoard.h"
#include "link/ScalerModels.h"

namespace {

const board::AccessPortLayout* Find(const std::vector<board::AccessPortLayout>& layouts, uint8_t reg, int page) {
    for (const auto& layout : layouts) {
        if (layout.indexRegister == reg && (layout.pageMask >> page & 1u) != 0) return &layout;
    }
    return nullptr;
}

TEST(SimulatedScaler, BankedAndGatedPortsOfTheModelFamilies) {
    const struct {
        const char* model;
        uint8_t scalerType;
        uint8_t reg;
        int page;
        bool present;
        uint8_t bankRegister;
        uint8_t gateRegister;
    } cases[] = {
        {"6650K", 4, 0xE6, 0, true, 0xE4, 0},
        {"6640K", 3, 0xE6, 0, true, 0, 0},
        {"6630P", 2, 0xE6, 0, true, 0, 0},
        {"6670W", 6, 0xE6, 7, true, 0xE4, 0},
        {"6670W", 6, 0xC3, 2, true, 0, 0},
        {"6690F", 8, 0xC9, 2, true, 0, 0},
        {"6690F", 8, 0xC9, 7, true, 0xC7, 0},
        {"6695HF", 9, 0xC3, 2, true, 0, 0xC2},
        {"6650KR", 10, 0xC9, 7, true, 0xC7, 0},
        {"6650KR", 10, 0x9A, 0, false, 0, 0},
        {"6695HF", 9, 0x8B, 0, false, 0, 0},  // the timing blocks keep these two
        {"6695HF", 9, 0x2A, 0, false, 0, 0},
        {"none chosen", vex::kNoScalerType, 0xC9, 7, true, 0xC7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " 0x" << std::hex << int(c.reg) << " page " << c.page);
        const auto layouts = vex::SimulatedAccessPorts(c.scalerType);
        const board::AccessPortLayout* layout = Find(layouts, c.reg, c.page);
        ASSERT_EQ(layout != nullptr, c.present);
        if (layout == nullptr) continue;
        EXPECT_EQ(layout->bankRegister, c.bankRegister);
        EXPECT_EQ(layout->gateRegister, c.gateRegister);
        EXPECT_TRUE(layout->advance);
    }
}

// The program's board: the fallback model with its timing blocks and ports,
// the gate of the port at 0xC3 closed, and page 7's 0xC9 port read bank by
// bank from the MCU's side of the bus.
TEST(SimulatedScaler, TheProgramsSimulatedBoardCarriesTheBlocks) {
    platform::ManualClock clock;
    const vex::BoardConnections connections = vex::OpenSimulatedBoard(clock);
    board::SimBoard& sim = *connections.simulated;
    board::Scaler& scaler = sim.scaler;
    ASSERT_NE(connections.simulatedBlocks.ports, nullptr);
    EXPECT_TRUE(scaler.IsAttached(connections.simulatedBlocks.ports.get()));
    EXPECT_TRUE(scaler.IsAttached(connections.simulatedBlocks.timing.get()));
    EXPECT_EQ(scaler.Page(2)[0xC2] & 0x01, 0x01);
    const auto tcon = connections.simulatedBlocks.timing->Tcon();
    EXPECT_FALSE(std::all_of(tcon.begin(), tcon.end(), [&](uint8_t v) { return v == tcon[0]; }));

    const auto lock = sim.Lock();
    sim.mcu.WriteDevice(board::Scaler::kAddress, 0x9F, 7);
    std::vector<uint8_t> firsts;
    for (uint8_t bank = 0; bank < 4; ++bank) {
        sim.mcu.WriteDevice(board::Scaler::kAddress, 0xC7, bank);
        sim.mcu.WriteDevice(board::Scaler::kAddress, 0xC9, 0x00);
        firsts.push_back(sim.mcu.ReadDevice(board::Scaler::kAddress, 0xCA));
    }
    std::vector<uint8_t> sorted = firsts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "each bank has its own contents";

    // The overdrive memory takes values at (row, column) while page 3 is selected.
    ASSERT_NE(connections.simulatedOd, nullptr);
    sim.mcu.WriteDevice(board::Scaler::kAddress, 0x9F, 3);
    sim.mcu.WriteDevice(board::Scaler::kAddress, 0xAE, 2);
    sim.mcu.WriteDevice(board::Scaler::kAddress, 0xAF, 5);
    sim.mcu.WriteDevice(board::Scaler::kAddress, 0xB0, 0x42);
    EXPECT_EQ(connections.simulatedOd->Memory()[2 * 33 + 5], 0x42);
}

}  // namespace
