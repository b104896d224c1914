// The simulated scaler's access ports, reached as the bench reaches them:
// through the MCU's debug slave on the PC's bus.

#include "board/AccessPorts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/BusMaster.h"
#include "board/ScalerTiming.h"
#include "board/SimBoard.h"
#include "tests/support/DebugSlaveRegisters.h"

namespace board {
namespace {


struct PortBoard {
    explicit PortBoard(const ScalerModel& model, std::vector<AccessPortLayout> layouts)
        : board(model), ports(board.scaler, layouts) {}

    // The debug slave's register write and fetch, as the printer-port link sends them.
    void Write(uint8_t reg, uint8_t value) { testing_support::WriteScalerRegister(board, reg, value); }
    uint8_t Read(uint8_t reg) { return testing_support::ReadScalerRegister(board, reg); }
    std::vector<uint8_t> ReadMany(uint8_t reg, int count) {
        std::vector<uint8_t> values;
        for (int i = 0; i < count; ++i) values.push_back(Read(reg));
        return values;
    }
    std::vector<uint8_t> Subs(uint8_t indexRegister, int page, int bank, int first, int count) {
        const auto subs = ports.Port(indexRegister, page)->SubRegisters(page, bank);
        return {subs.begin() + first, subs.begin() + first + count};
    }

    SimBoard board;
    ScalerPorts ports;
};

const ScalerModel kOnePage = ScalerModelOf(0x45, 1, 0);
const ScalerModel kEightPages = ScalerModelOf(0xD2, 8, 0xA0);
const ScalerModel kSeventeenPages = ScalerModelOf(0x03, 17, 0x9F);

TEST(AccessPorts, TheIndexSelectsASubRegisterAndEveryDataAccessAdvancesIt) {
    PortBoard b(kOnePage, {{.indexRegister = 0x24}});
    b.Write(0x24, 0x80);
    EXPECT_EQ(b.ReadMany(0x25, 3), b.Subs(0x24, 0, 0, 0x80, 3));
    EXPECT_EQ(b.Read(0x24), 0x83) << "the index register reads the index";
    EXPECT_EQ(b.board.scaler.Page(0)[0x24], 0x83);

    b.Write(0x25, 0x5A);
    b.Write(0x25, 0x5B);
    EXPECT_EQ(b.Subs(0x24, 0, 0, 0x83, 2), (std::vector<uint8_t>{0x5A, 0x5B}));
    EXPECT_NE(b.board.scaler.Page(0)[0x25], 0x5B) << "data bytes go to the port only";
    EXPECT_EQ(b.Read(0x24), 0x85);

    // The contents differ from the plain registers' and from port to port.
    PortBoard other(kOnePage, {{.indexRegister = 0x24}, {.indexRegister = 0x60}});
    EXPECT_NE(other.Subs(0x24, 0, 0, 0, 8), other.Subs(0x60, 0, 0, 0, 8));
    EXPECT_NE(other.Read(0x25), other.board.scaler.Page(0)[0x25]);
}

TEST(AccessPorts, APortThatDoesNotAdvanceKeepsItsIndex) {
    PortBoard b(kOnePage, {{.indexRegister = 0x8D, .advance = false}});
    b.Write(0x8D, 0x02);
    const std::vector<uint8_t> got = b.ReadMany(0x8E, 3);
    EXPECT_EQ(got, std::vector<uint8_t>(3, b.Subs(0x8D, 0, 0, 2, 1)[0]));
    EXPECT_EQ(b.Read(0x8D), 0x02);
}

// Bits 0-1 of the bank register pick the set of sub-registers; the index is
// the port's own.
TEST(AccessPorts, ABankedPortReadsTheBankItsBankRegisterNames) {
    PortBoard b(kEightPages, {{.indexRegister = 0xE6, .bankRegister = 0xE4}});
    b.Write(0xE4, 0xA4);
    std::vector<std::vector<uint8_t>> banks;
    for (uint8_t bank = 0; bank < 4; ++bank) {
        b.Write(0xE4, static_cast<uint8_t>(0xA4 | bank));
        b.Write(0xE6, 0x00);
        banks.push_back(b.ReadMany(0xE7, 4));
        EXPECT_EQ(banks.back(), b.Subs(0xE6, 0, bank, 0, 4)) << "bank " << int(bank);
    }
    for (int bank = 1; bank < 4; ++bank) EXPECT_NE(banks[0], banks[static_cast<size_t>(bank)]);
    EXPECT_EQ(b.board.scaler.Get(0xE4), 0xA7) << "the bank register is a plain register";
}

// While bit 0 of the gate register is set, the data register is a plain
// register and the index stays where it is.
TEST(AccessPorts, TheGateBitClosesThePort) {
    PortBoard b(kSeventeenPages, {{.indexRegister = 0xC3, .pageMask = 1u << 2, .gateRegister = 0xC2}});
    Scaler& scaler = b.board.scaler;
    b.Write(0x9F, 2);
    b.Write(0xC2, 0x41);
    b.Write(0xC3, 0x10);
    EXPECT_EQ(b.Read(0xC4), scaler.Page(2)[0xC4]) << "closed: a plain register";
    b.Write(0xC4, 0x99);
    EXPECT_EQ(scaler.Page(2)[0xC4], 0x99);
    EXPECT_EQ(b.Read(0xC3), 0x10);

    b.Write(0xC2, 0x40);
    EXPECT_EQ(b.ReadMany(0xC4, 2), b.Subs(0xC3, 2, 0, 0x10, 2));
    EXPECT_EQ(b.Read(0xC3), 0x12);
}

// A port in the paged range exists on the pages of its mask, with its own
// index and contents on each; a port outside it is the same on every page.
TEST(AccessPorts, PortsFollowThePagesOfTheirMask) {
    const struct {
        const char* family;
        ScalerModel model;
        uint8_t pagedPort;  // in the paged range, on pages 2 and 7
        uint8_t commonPort; // outside it
    } cases[] = {
        {"page register 0xA0", kEightPages, 0xC9, 0xE2},
        {"page register 0x9F", kSeventeenPages, 0xC9, 0x9A},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        const uint8_t pageRegister = c.model.pageSelectRegister;
        PortBoard b(c.model, {{.indexRegister = c.pagedPort, .pageMask = 0x84},
                              {.indexRegister = c.commonPort, .pageMask = 1u << 7}});
        const uint8_t pagedData = static_cast<uint8_t>(c.pagedPort + 1);
        b.Write(pageRegister, 2);
        b.Write(c.pagedPort, 0x05);
        EXPECT_EQ(b.Read(pagedData), b.Subs(c.pagedPort, 2, 0, 0x05, 1)[0]);
        b.Write(pageRegister, 7);
        b.Write(c.pagedPort, 0x05);
        EXPECT_EQ(b.Read(pagedData), b.Subs(c.pagedPort, 7, 0, 0x05, 1)[0]);
        EXPECT_NE(b.Subs(c.pagedPort, 2, 0, 0, 8), b.Subs(c.pagedPort, 7, 0, 0, 8));
        b.Write(pageRegister, 2);
        EXPECT_EQ(b.Read(c.pagedPort), 0x06) << "page 2 kept its own index";
        b.Write(pageRegister, 3);
        EXPECT_EQ(b.Read(pagedData), b.board.scaler.Page(3)[pagedData]) << "no port on page 3";

        b.Write(c.commonPort, 0x01);
        b.Write(pageRegister, 0);
        EXPECT_EQ(b.Read(static_cast<uint8_t>(c.commonPort + 1)), b.Subs(c.commonPort, 0, 0, 0x01, 1)[0]);
    }

    // One page: 0xA0 is a plain register and selects nothing.
    PortBoard single(kOnePage, {{.indexRegister = 0xC9, .pageMask = 0x84}});
    single.Write(0xA0, 7);
    EXPECT_EQ(single.Read(0xA0), 7);
    single.Write(0xC9, 0x00);
    EXPECT_EQ(single.Read(0xCA), single.Subs(0xC9, 0, 0, 0, 1)[0]);
}

TEST(AccessPorts, TheWriteLogHoldsThePageOfEachWrite) {
    PortBoard b(kSeventeenPages, {{.indexRegister = 0xC9, .pageMask = 1u << 7}});
    b.Write(0x9F, 7);
    b.Write(0xC9, 0x00);
    b.Write(0xCA, 0x11);
    b.Write(0x24, 0x22);
    const std::vector<ScalerWrite> expected = {
        {0, 0, 0x9F, 7}, {7, 7, 0xC9, 0x00}, {7, 7, 0xCA, 0x11}, {0, 7, 0x24, 0x22}};
    EXPECT_EQ(b.board.scaler.WriteLog(), expected);
    EXPECT_EQ(b.board.scaler.Writes().size(), expected.size());
}

// Several blocks at once: each sees every write, and a fetch goes to the
// block that answers it.
TEST(AccessPorts, SeveralBlocksShareTheScaler) {
    PortBoard b(kEightPages, {{.indexRegister = 0x24, .pageMask = 0xFF}});
    ScalerTiming timing(b.board.scaler);
    timing.Tcon()[0x03] = 0x77;
    b.Write(0x8B, 0x03);
    b.Write(0x24, 0x00);
    EXPECT_EQ(b.Read(0x8C), 0x77);
    EXPECT_EQ(b.Read(0x25), b.Subs(0x24, 0, 0, 0, 1)[0]);
    b.Write(0x52, 0x20);
    EXPECT_TRUE(timing.Measuring());
    EXPECT_TRUE(b.board.scaler.IsAttached(&b.ports));
    EXPECT_TRUE(b.board.scaler.IsAttached(&timing));
}

}  // namespace
}  // namespace board
