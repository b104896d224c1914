/*
 * Drives SerialFlashIsp against a simulated board over both the IIC and USB links and checks the
 * exact bus traffic, flash contents, log lines and notices. IspRig wires one programmer to a
 * fixture, a log, a transfer and a page table built from a patterned bank. Ops and TakeOps turn
 * the bus log into short strings that are compared with the expected sequences. The tests cover
 * entering and leaving ISP mode per brand, programming a bank and reading its CRC, the progress
 * text, a programmer that never gets ready and one that never answers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/SerialFlashProgrammer.h"
#include "isp/image/BankImage.h"
#include "isp/protocol/IspLog.h"
#include "isp/protocol/IspTransfer.h"
#include "isp/protocol/SerialFlashIsp.h"
#include "link/LinkKind.h"
#include "tests/support/LinkFixture.h"

namespace {

using testing_support::LinkFixture;
using Lines = std::vector<std::string>;

// The bus transactions in short: "W94 6F 80" for a write, "R94 6F" for a
// read, a page's 256 data bytes as "[256]".
Lines Ops(const Lines& transactions) {
    // In each transaction, "Sr" marks a read. Addresses before it are kept; the address after it
    // and every token starting with S, P or r are dropped. Every other token counts as a data
    // byte, taken from its first two characters.
    Lines ops;
    for (const std::string& t : transactions) {
        std::istringstream in(t);
        std::string token;
        std::vector<std::string> bytes;
        bool read = false;
        while (in >> token) {
            if (token == "Sr") read = true;
            if (token[0] == '@' && !read) bytes.push_back(token.substr(1, 2));
            if (token[0] != '@' && token[0] != 'S' && token[0] != 'P' && token[0] != 'r') bytes.push_back(token.substr(0, 2));
        }
        // A transaction with no kept bytes, such as a lone start or stop, adds no entry.
        if (bytes.empty()) continue;
        std::string op = (read ? "R" : "W") + bytes[0];
        // More than six bytes is shortened to the address, the first byte and a count of the rest;
        // shorter ones such as "W96 72 05 12 33" are shown whole.
        if (bytes.size() > 6) {
            op += " " + bytes[1] + " [" + std::to_string(bytes.size() - 2) + "]";
        } else {
            for (size_t i = 1; i < bytes.size(); ++i) op += " " + bytes[i];
        }
        ops.push_back(op);
    }
    return ops;
}

struct IspRig {
    // Members are built in declaration order before this body runs, so transfer and isp already
    // hold the fixture's link, clock and log; pages is filled last, after its address has gone to
    // isp.
    IspRig(int link, int brand) {
        log.ListenForNotices([this](const vex::IspNotice& notice) { hints.push_back(notice.text); });
        f.board.SetIspTarget(board::SimBoard::IspTarget::Ksx6690, brand);
        vex::SetCommType(f.link, link);
        isp.brand = brand;
        isp.pages = &pages;
        firmware::BankImage image;
        // The i*7+1 pattern makes neighbouring bytes differ, so a page written at the wrong offset
        // fails the flash comparison.
        for (uint32_t i = 0; i < firmware::kBankSize; ++i) image.Data[i] = static_cast<uint8_t>(i * 7 + 1);
        firmware::BuildPages(image, 0, 0x94, 0x70, pages);
    }
    board::SerialFlashProgrammer& chip() { return *f.board.SerialFlashIsp(); }
    // Clearing the bus log after reading means each call returns only the traffic since the
    // previous call.
    Lines TakeOps() {
        Lines ops = Ops(f.board.pcBus.Transactions());
        f.board.pcBus.ClearLog();
        return ops;
    }

    LinkFixture f;
    vex::IspLog log{265};
    vex::IspTransfer transfer{f.link};
    Lines hints;
    vex::SerialFlashIsp isp{transfer, f.clock, log};
    firmware::PageRecordTable pages;
};

// Tests that loop over this list expect the same bus traffic and results from both links.
const int kLinks[] = {vex::kCommIic, vex::kCommUsb};

TEST(SerialFlashIsp, EnterUnprotectsAndLeaveProtectsByteForBytePerBrand) {
    struct Case {
        int brand;
        Lines enter, leave;
        uint8_t protectedStatus;
    };
    const Case cases[] = {
        {0,
         {"R94 6F", "W94 6F 80", "W94 EA 00", "W94 60 68", "W94 61 01", "W94 64 02", "W94 60 69", "R94 60", "R94 6F"},
         {"W94 60 68", "W94 61 01", "W94 64 1E", "W94 60 69", "R94 60", "W94 6D 02", "R94 6F", "W94 6F 10",
          "W94 EE 06"},
         0x1E},
        {1,
         {"R94 6F", "W94 6F 80", "W94 EA 00", "W94 60 88", "W94 61 01", "W94 64 00", "W94 60 89", "R94 60", "R94 6F"},
         {"W94 6D AF", "W94 60 88", "W94 61 01", "W94 64 1C", "W94 60 89", "R94 60", "R94 6F", "W94 6F 10",
          "W94 EE 06"},
         0x1C},
    };
    for (const int link : kLinks) {
        for (const Case& c : cases) {
            SCOPED_TRACE("link " + std::to_string(link) + " brand " + std::to_string(c.brand));
            IspRig rig(link, c.brand);
            ASSERT_TRUE(rig.isp.IspEnter6690());
            EXPECT_EQ(rig.TakeOps(), c.enter);
            EXPECT_TRUE(rig.chip().InIspMode());
            EXPECT_FALSE(rig.chip().Protected());
            rig.isp.IspLeave6690();
            EXPECT_EQ(rig.TakeOps(), c.leave);
            EXPECT_FALSE(rig.chip().InIspMode());
            // The final status equals the value written to 64 in the leave sequence: 0x1E for
            // brand 0 and 0x1C for brand 1.
            EXPECT_EQ(rig.chip().Status(), c.protectedStatus);
            // A clean enter and leave raises no notices.
            EXPECT_TRUE(rig.hints.empty());
        }
    }
}

TEST(SerialFlashIsp, ProgramSendsTheCoveredPagesAndTheCrcCoversTheSameRange) {
    struct Case {
        uint32_t length;
        int pages;
        std::string endAddress;
    };
    // 0x1234 bytes need 19 pages of 256 (18 full plus 0x34 bytes), and the CRC end address is the
    // length minus one, 0x1233. Length 0 means the whole bank: 256 pages ending at 0xFFFF.
    const Case cases[] = {{0x1234, 19, "W96 72 05 12 33"}, {0, 256, "W96 72 05 FF FF"}};
    for (const int link : kLinks) {
        for (const Case& c : cases) {
            SCOPED_TRACE("link " + std::to_string(link) + " length " + std::to_string(c.length));
            IspRig rig(link, 0);
            rig.isp.length = c.length;
            ASSERT_TRUE(rig.isp.IspEnter6690());
            // Cleared here so the USB check sees only the bridge blocks sent while programming.
            rig.f.usbBridge.ClearLog();
            rig.isp.IspProgramBank6690(5);
            EXPECT_EQ(rig.chip().PagesProgrammed(), c.pages);
            const uint32_t covered = c.length == 0 ? firmware::kBankSize : c.length;
            // The flash holds the records' bytes over the covered length.
            const auto flash = rig.chip().Flash().Read(5 * 65536u, covered);
            bool same = true;
            // Each record holds two bytes before its 256 data bytes, so bank byte i sits in record
            // i/256 at index 2 + i%256.
            for (uint32_t i = 0; i < covered && same; ++i) same = flash[i] == rig.pages.Records[i / 256][2 + i % 256];
            EXPECT_TRUE(same);
            if (link == vex::kCommUsb) {
                // One bridge request per page: [96, 92, page, 00, 00, 08, record].
                std::vector<std::vector<uint8_t>> pageBlocks;
                for (const auto& block : rig.f.usbBridge.OutBlocks())
                    if (block.bytes.size() > 5 && block.bytes[5] == 0x08) pageBlocks.push_back(block.bytes);
                ASSERT_EQ(static_cast<int>(pageBlocks.size()), c.pages);
                const auto& last = pageBlocks.back();
                const std::vector<uint8_t> header(last.begin(), last.begin() + 6);
                // The last block carries page index pages-1, which is 18 for the 0x1234 length.
                EXPECT_EQ(header, (std::vector<uint8_t>{0x96, 0x92, static_cast<uint8_t>(c.pages - 1), 0, 0, 0x08}));
                EXPECT_TRUE(std::equal(rig.pages.Records[c.pages - 1].begin(), rig.pages.Records[c.pages - 1].end(),
                                       last.begin() + 6));
            }
            EXPECT_EQ(rig.log.Lines()[rig.log.Line() - 1], "Program BANK 5 100 %");
            rig.TakeOps();
            const int crc = rig.isp.IspReadCrc6690(5);
            const Lines ops = rig.TakeOps();
            ASSERT_GE(ops.size(), 2u);
            // The CRC range starts at bank 5, offset 0, the same place the flash comparison
            // starts.
            EXPECT_EQ(ops[0], "W96 64 05 00 00");
            EXPECT_EQ(ops[1], c.endAddress);
            // The returned CRC must be what the chip gives for control read 0x75.
            EXPECT_EQ(crc, rig.f.board.SerialFlashIsp()->ControlRead(0x75, false));
            char line[40];
            std::snprintf(line, sizeof line, "Read CRC         0x%02X", crc);
            EXPECT_EQ(rig.log.Lines()[rig.log.Line() - 1], line);
        }
    }
}

TEST(SerialFlashIsp, ProgressNamesTheBankInHexFromTen) {
    // A bank below 10 prints as its single digit; from 10 on it prints as two upper-case hex
    // digits.
    EXPECT_EQ(vex::SerialFlashIsp::ProgressText(10, 1), "Program BANK 0A 1 %");
    EXPECT_EQ(vex::SerialFlashIsp::ProgressText(7, 100), "Program BANK 7 100 %");
    EXPECT_EQ(vex::SerialFlashIsp::ProgressText(255, 50), "Program BANK FF 50 %");
}

TEST(SerialFlashIsp, AProgrammerNeverReadyGivesOneWriteErrorAfterTheBoundedWaitAndTheLineStillEnds) {
    for (const int link : kLinks) {
        SCOPED_TRACE(link);
        IspRig rig(link, 0);
        ASSERT_TRUE(rig.isp.IspEnter6690());
        // The chip now answers busy to every status read, so the wait has to end on its own bound.
        rig.chip().notReady.SetReads(-1);
        rig.chip().notReady.Start();
        rig.TakeOps();
        rig.isp.IspProgramBank6690(10);
        // The failure yields one notice for the whole bank and no page is written, yet the
        // progress line still reaches 100 %.
        EXPECT_EQ(rig.hints, Lines{"MCU Write link error1"});
        const Lines ops = rig.TakeOps();
        // The set-mode read, then the wait: its first read and 202 re-reads.
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "R94 6F"), 1 + 1 + 202);
        EXPECT_EQ(rig.chip().PagesProgrammed(), 0);
        EXPECT_EQ(rig.log.Lines()[0], "Program BANK 0A 100 %");
    }
}

TEST(SerialFlashIsp, ANonAnsweringProgrammerNeverCountsAsEnteredAndItsCrcIsMinusOne) {
    struct Case {
        int link;
        bool noBridge;
    };
    // On the printer port the chip stays silent; a bridge that is not there
    // gives no answer either.
    for (const Case& c : {Case{vex::kCommIic, false}, Case{vex::kCommUsb, true}}) {
        SCOPED_TRACE(c.link);
        IspRig rig(c.link, 0);
        // On IIC the chip itself is made absent; on USB the chip is present but the bridge is
        // missing.
        rig.f.board.SetIspAbsent(!c.noBridge);
        rig.f.usbBridge.SetNoBridge(c.noBridge);
        rig.f.link.DisarmNotice();
        EXPECT_FALSE(rig.isp.IspEnter6690());
        rig.isp.length = 0x100;
        // Erase is still called after the failed entry and must report the link error as a single
        // notice.
        rig.isp.IspEraseBlock6690(3);
        EXPECT_EQ(rig.hints, Lines{"MCU Erase link error ..."});
        // A failed CRC read returns -1, and the wait on 0x6F bits 0x20 reports false instead of
        // success.
        EXPECT_EQ(rig.isp.IspReadCrc6690(3), -1);
        EXPECT_FALSE(rig.isp.IspWaitBitsClear6690(0x6F, 0x20));
    }
}

}  // namespace
