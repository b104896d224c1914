// The EDID window's EEPROM transfers on the simulated board: Read, Write with
// its read-back, and the Enter write, on each link, seen on the PC's bus,
// in the bridge's request blocks and on the serial port.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "board/Eeprom24c.h"
#include "link/LinkKind.h"
#include "tests/edid/EdidBench.h"
#include "tests/support/LinkNames.h"

namespace {

using testing_support::EdidBench;
using testing_support::LoadEdidFixture;
using Frame = board::McuSerialPeer::Frame;

constexpr const char* kNotice = "Sorry,The device has not installed yet";

// The bench with the board's EDID part replaced by one of the given page size.
struct PartBench {
    explicit PartBench(int pageSize, int link = vex::kCommIic) : part(256, pageSize), f(link) {
        const auto lock = f.board.Lock();
        f.board.pcBus.Detach(0xA0);
        f.board.pcBus.Attach(0xA0, &part);
    }
    board::Eeprom24c part;
    EdidBench f;
};

std::string ReadTransaction(const std::vector<uint8_t>& bytes, int n) {
    std::string t = "S @A0+ 00+ Sr @A1+";
    for (int i = 0; i < n; ++i) t += " r" + vex::HexByte(bytes[i]) + (i + 1 < n ? "+" : "-");
    return t + " P";
}

std::string PageTransaction(const std::array<uint8_t, 256>& image, int address, int n) {
    std::string t = "S @A0+ " + vex::HexByte(static_cast<uint8_t>(address)) + "+";
    for (int i = 0; i < n; ++i) t.append(" ").append(vex::HexByte(image[address + i])).append("+");
    return t + " P";
}

bool PartHolds(const std::vector<uint8_t>& part, const std::array<uint8_t, 256>& image, int n) {
    return std::equal(image.begin(), image.begin() + n, part.begin());
}

// Write EEPROM refused: it tells `told` alone, its result line stays
// empty and nothing reaches the bus.
void ExpectWriteNotSent(EdidBench& f, const std::string& told) {
    f.ClearLogs();
    f.dialogs.ClearCalls();
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{told});
    EXPECT_EQ(f.Result(), "");
    EXPECT_TRUE(f.Transactions().empty());
}

TEST(EdidOverIic, ReadIsOneRandomReadOfTheLengthStraightIntoTheImage) {
    const auto fixture = LoadEdidFixture("digital256.hex");
    for (const int length : {128, 256}) {
        EdidBench f;
        f.Use256(length == 256);
        std::copy(fixture.begin(), fixture.end(), f.board.edidEeprom.Data().begin());
        f.Image().fill(0x55);
        f.Edid().ReadEEClick();
        EXPECT_EQ(f.Transactions(), std::vector<std::string>{ReadTransaction(fixture, length)});
        for (int i = 0; i < 256; ++i) {
            EXPECT_EQ(f.Image()[i], i < length ? fixture[i] : 0x55) << length << " byte " << i;
            EXPECT_EQ(f.Cell(i), i < length ? vex::HexByte(fixture[i]) : "");
        }
        std::array<uint8_t, 256> before;
        before.fill(0x55);
        EXPECT_EQ(f.Edid().EdidImage.Backup, before) << "the image as it was before the read";
        EXPECT_EQ(f.Result(), "") << "a good read reports nothing";
    }
}

TEST(EdidOverIic, WritePagesGoToEveryPageSizeStepAndTheReadBackConfirmsThem) {
    const auto fixture = LoadEdidFixture("digital256.hex");
    for (const int pageSize : {8, 16}) {
        for (const int length : {128, 256}) {
            PartBench b(16);
            EdidBench& f = b.f;
            f.Use256(length == 256);
            f.UsePage(pageSize);
            f.LoadImage(fixture);
            f.Edid().WriteEEClick();

            std::vector<std::string> expected;
            for (int address = 0; address < length; address += pageSize)
                expected.push_back(PageTransaction(f.Image(), address, pageSize));
            expected.push_back(ReadTransaction(fixture, length));
            EXPECT_EQ(f.Transactions(), expected) << "P " << pageSize << ", " << length << " bytes";
            EXPECT_EQ(f.Result(), "Write EDID OK!");
            EXPECT_TRUE(PartHolds(b.part.Data(), f.Image(), length));
        }
    }
}

TEST(EdidOverIic, APartInItsWriteCycleIsWaitedFor) {
    EdidBench f;
    f.Use256(true);
    f.board.edidEeprom.SetWriteCycleAttempts(3);
    f.LoadImage(LoadEdidFixture("digital256.hex"));
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.Result(), "Write EDID OK!");
    EXPECT_TRUE(PartHolds(f.board.edidEeprom.Data(), f.Image(), 256));
    const auto log = f.board.pcBus.Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "@A0-"), 32 * 3)
        << "three refusals after each of the 32 pages, the last one's before the read-back";
}

// A 24C02 busy for 5 ms after each byte it stores: each Enter write waits
// the part's write cycle out, so the next Enter and a Read right after find
// it ready; Write EEPROM retries its pages while the part is busy.
TEST(EdidOverIic, EnterWritesWaitOutTheWriteCycleSoTheNextAccessFindsThePartReady) {
    const auto fixture = LoadEdidFixture("digital128.hex");
    for (const int link : {vex::kCommIic, vex::kCommDdcci}) {
        SCOPED_TRACE(testing_support::CommName(link));
        EdidBench f(link);
        f.board.edidEeprom.SetTimedWriteCycle(&f.clock, board::Eeprom24c::kTypicalWriteCycleUs);
        std::copy(fixture.begin(), fixture.end(), f.board.edidEeprom.Data().begin());
        f.TypeAt(0x10, "11\r");
        f.TypeAt(0x11, "22\r");
        f.TypeAt(0x12, "33\r");
        EXPECT_EQ(f.Result(), "");
        EXPECT_EQ(f.app.cellRecord.LastWrittenValue, 0x33);
        EXPECT_EQ(std::vector<uint8_t>(f.board.edidEeprom.Data().begin() + 0x10, f.board.edidEeprom.Data().begin() + 0x13),
                  (std::vector<uint8_t>{0x11, 0x22, 0x33}));
        EXPECT_FALSE(f.board.edidEeprom.Busy());
        if (link != vex::kCommIic) continue;

        f.Image().fill(0x55);
        f.Edid().ReadEEClick();
        EXPECT_EQ(f.Result(), "");
        EXPECT_EQ(f.Cell(0x12), "33");
        EXPECT_EQ(f.Image()[0x11], 0x22);

        f.LoadImage(fixture);
        f.Edid().WriteEEClick();
        EXPECT_EQ(f.Result(), "Write EDID OK!");
    }
}

TEST(EdidOverIic, ASilentPartFailsTheFirstPageAfterFiftyAttemptsAndIsNotReadBack) {
    EdidBench f;
    f.LoadImage(LoadEdidFixture("analog128.hex"));
    f.board.pcBus.SetAbsent(0xA0, true);
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.Result(), "Write EDID Fail!");
    const auto all = f.Transactions();
    ASSERT_EQ(all.size(), 50u);
    for (const auto& t : all) EXPECT_EQ(t.rfind("S @A0- 00-", 0), 0u) << t;
    EXPECT_GE(f.clock.SleptMs(), 10u) << "on a real port the attempts outlast a write cycle";
}

TEST(EdidOverIic, APartThatDoesNotStoreWhatItAcknowledgesFailsTheChecksum) {
    {
        EdidBench f;
        f.board.edidEeprom.SetWriteProtect(true);
        f.LoadImage(LoadEdidFixture("analog128.hex"));
        f.Edid().WriteEEClick();
        EXPECT_EQ(f.Result(), "Checksum Fail!") << "write-protected";
    }
    {
        EdidBench f;  // the board's part has 8-byte pages
        f.UsePage(16);
        f.LoadImage(LoadEdidFixture("analog128.hex"));
        f.Edid().WriteEEClick();
        EXPECT_EQ(f.Result(), "Checksum Fail!") << "16-byte pages roll over on an 8-byte-page part";
    }
}

TEST(EdidOverIic, TheSlaveAddressIsTheWriteDirectionByteOfTheEdit) {
    EdidBench f;
    for (const auto& [text, address] : {std::pair{"a1", "A0"}, {"A", "0A"}}) {
        f.Edid().slv_addr->SetText(text);
        f.ClearLogs();
        f.Edid().ReadEEClick();
        EXPECT_EQ(f.Transactions().at(0).substr(0, 5), std::string("S @") + address) << text;
        f.CloseResult();
    }
}

TEST(EdidOverUsb, ReadIsSixteenByteDeviceReads) {
    EdidBench f(vex::kCommUsb);
    f.Use256(true);
    const auto fixture = LoadEdidFixture("digital256.hex");
    std::copy(fixture.begin(), fixture.end(), f.board.edidEeprom.Data().begin());
    f.Edid().ReadEEClick();
    std::vector<std::vector<uint8_t>> expected;
    for (int k = 0; k < 16; ++k) expected.push_back({0xA0, static_cast<uint8_t>(16 * k), 0x10, 0x81, 0x10, 0x09});
    EXPECT_EQ(f.UsbBlocks(6), expected);
    EXPECT_TRUE(std::equal(fixture.begin(), fixture.end(), f.Image().begin()));
}

TEST(EdidOverUsb, PagesAndTheEnterWriteGoOutAsI2cWriteBlocks) {
    for (const int pageSize : {8, 16}) {
        PartBench b(16, vex::kCommUsb);
        EdidBench& f = b.f;
        f.UsePage(pageSize);
        f.LoadImage(LoadEdidFixture("digital128.hex"));
        f.Edid().WriteEEClick();
        EXPECT_EQ(f.Result(), "Write EDID OK!");
        // Each page, then its read-back, before the next page goes (the
        // bridge reports no acknowledge to poll); then the image read back.
        std::vector<std::vector<uint8_t>> expected;
        for (int address = 0; address < 128; address += pageSize) {
            std::vector<uint8_t> block{0xA0, static_cast<uint8_t>(address), 0x00, static_cast<uint8_t>(pageSize), 0x01, 0x11};
            block.insert(block.end(), f.Image().begin() + address, f.Image().begin() + address + pageSize);
            expected.push_back(block);
            expected.push_back({0xA0, static_cast<uint8_t>(address), 0x10, 0x81, 0x10, 0x09});
        }
        for (int k = 0; k < 8; ++k) expected.push_back({0xA0, static_cast<uint8_t>(16 * k), 0x10, 0x81, 0x10, 0x09});
        auto blocks = f.UsbBlocks(6 + pageSize);
        for (auto& block : blocks) {
            if (block[5] != 0x11) block.resize(6);
        }
        EXPECT_EQ(blocks, expected) << "P " << pageSize;
    }
    EdidBench f(vex::kCommUsb);
    f.TypeAt(0x3C, "9e\r");
    EXPECT_EQ(f.UsbBlocks(7), (std::vector<std::vector<uint8_t>>{{0xA0, 0x3C, 0x00, 0x01, 0x81, 0x11, 0x9E},
                                                                  {0xA0, 0x3C, 0x10, 0x81, 0x10, 0x09, 0x00}}))
        << "the byte, then its read-back";
    EXPECT_EQ(f.board.edidEeprom.Data()[0x3C], 0x9E);
}

// The page size stays the user's choice: 16-byte pages roll over on an
// 8-byte-page part, and the first page that does not read back as written
// ends the write as differing, as on the printer port.
TEST(EdidOverUsb, SixteenBytePagesOnAnEightBytePagePartFailTheChecksum) {
    EdidBench f(vex::kCommUsb);  // the board's part has 8-byte pages
    f.UsePage(16);
    f.LoadImage(LoadEdidFixture("analog128.hex"));
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.Result(), "Checksum Fail!");
}

TEST(EdidOverUsb, WithoutABridgeWritesFailReadsChangeNothingAndTheNoticeComesOnce) {
    EdidBench f(vex::kCommUsb);
    f.board.usbBridge.SetNoBridge(true);
    f.app.link.CloseBridge();
    f.app.link.ArmNotice();
    f.LoadImage(LoadEdidFixture("digital128.hex"));
    const auto before = f.Image();

    f.Edid().WriteEEClick();
    EXPECT_EQ(f.Result(), "Write EDID Fail!");
    f.Edid().ReadEEClick();
    EXPECT_EQ(f.Result(), "Read EDID Fail!");
    EXPECT_EQ(f.Image(), before);
    EXPECT_EQ(f.Cell(0), vex::HexByte(before[0])) << "the file's byte, nothing read";
    EXPECT_TRUE(f.Edid().EdidImage.FirstDisplay);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{kNotice});
}

// Write EEPROM sends only bytes the window was given and shows. In a fresh
// window (the image zero, the grid blank) and after a Read that failed
// nothing goes to the part: the message names the bytes without a value,
// the part keeps its EDID and no result is shown.
TEST(EdidWriteEeprom, AnImageNobodyGaveIsNotSent) {
    const auto fixture = LoadEdidFixture("digital128.hex");
    const std::string told =
        "Write not sent: the EDID holds no value at 0x00-0x7F; read it, open a file or type it first";
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        const auto end = link == vex::kCommUsb ? board::SimBoard::Link::Usb : board::SimBoard::Link::PrinterPort;
        for (const bool failedRead : {false, true}) {
            SCOPED_TRACE(testing_support::CommName(link) + (failedRead ? ", after a failed Read" : ", fresh"));
            EdidBench f(link);
            std::copy(fixture.begin(), fixture.end(), f.board.edidEeprom.Data().begin());
            if (failedRead) {
                f.board.SetLinkConnected(end, false);
                f.Edid().ReadEEClick();
                ASSERT_EQ(f.Result(), "Read EDID Fail!");
                f.CloseResult();
                f.board.SetLinkConnected(end, true);
            }
            const std::vector<uint8_t> held = f.board.edidEeprom.Data();
            ExpectWriteNotSent(f, told);
            EXPECT_TRUE(f.board.usbBridge.OutBlocks().empty());
            EXPECT_EQ(f.board.edidEeprom.Data(), held);
        }
    }
}

// A Read, an Open and GUI to BIN give the window the length's bytes, and
// Write EEPROM writes them as ever. A typed byte (Enter) and UpdateCheckSum
// give only their own: a 256-byte write after a 128-byte read names the
// extension's bytes that still hold none.
TEST(EdidWriteEeprom, AReadAnOpenOrGuiToBinGivesTheBytesToWrite) {
    const auto onPart = LoadEdidFixture("digital128.hex");
    enum class Source { Read, Open, GuiToBin };
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        for (const Source source : {Source::Read, Source::Open, Source::GuiToBin}) {
            SCOPED_TRACE(testing_support::CommName(link) + " " + std::to_string(static_cast<int>(source)));
            EdidBench f(link);
            std::copy(onPart.begin(), onPart.end(), f.board.edidEeprom.Data().begin());
            switch (source) {
                case Source::Read: f.Edid().ReadEEClick(); break;
                case Source::Open: f.LoadImage(LoadEdidFixture("analog128.hex")); break;
                case Source::GuiToBin: f.Edid().GtoBClick(); break;
            }
            ASSERT_EQ(f.Result(), "");
            f.Edid().WriteEEClick();
            EXPECT_EQ(f.Result(), "Write EDID OK!");
            EXPECT_TRUE(f.dialogs.Messages().empty());
            EXPECT_TRUE(PartHolds(f.board.edidEeprom.Data(), f.Image(), 128));
        }
    }

    EdidBench f;
    f.Edid().ReadEEClick();
    f.Use256(true);
    f.TypeAt(0x90, "5A\r");
    f.Edid().UpdateCheckSumClick();
    const std::vector<uint8_t> held = f.board.edidEeprom.Data();
    f.ClearLogs();
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Write not sent: the EDID holds no value at 0x80-0x8F, "
                                                             "0x91-0xFE; read it, open a file or type it first"});
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_EQ(f.board.edidEeprom.Data(), held);
}

// Text typed into a cell and left without Enter is what the cell shows:
// Write EEPROM takes it as Enter would (the image keeps it) and sends it.
// A cell typed blank holds no value: Write EEPROM, and Enter in it, send
// nothing and name it; after Enter the cell shows the image's byte again.
TEST(EdidWriteEeprom, TypedTextIsSentAsEnterWouldTakeItAndABlankIsNot) {
    EdidBench f;
    f.Edid().ReadEEClick();
    ASSERT_EQ(f.Result(), "");
    f.TypeAt(0x13, "5A");
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.Result(), "Write EDID OK!");
    EXPECT_EQ(f.board.edidEeprom.Data()[0x13], 0x5A);
    EXPECT_EQ(f.Image()[0x13], 0x5A);
    f.CloseResult();

    const std::vector<uint8_t> held = f.board.edidEeprom.Data();
    const std::string told = "Write not sent: the EDID holds no value at 0x20; read it, open a file or type it first";
    f.TypeAt(0x20, " ");
    ExpectWriteNotSent(f, told);

    f.TypeAt(0x20, " \r");
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{told, told}));
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_EQ(f.Cell(0x20), vex::HexByte(held[0x20]));
    EXPECT_EQ(f.board.edidEeprom.Data(), held);
}

// Text typed that is no hex byte ("5G", "0x5A") holds no value either:
// Write EEPROM sends nothing, names it with its text and leaves it as typed;
// Enter in it sends nothing and the cell shows the image's byte again.
TEST(EdidWriteEeprom, TextThatIsNoHexByteIsNotSent) {
    EdidBench f;
    f.Edid().ReadEEClick();
    ASSERT_EQ(f.Result(), "");
    const std::vector<uint8_t> held = f.board.edidEeprom.Data();
    f.TypeAt(0x20, "5G");
    f.TypeAt(0x21, "0x5A");
    ExpectWriteNotSent(f, "Write not sent: offsets 0x20-0x21 hold \"5G\", \"0x5A\", not hex bytes.");
    EXPECT_EQ(f.Cell(0x20), "5G");

    f.dialogs.ClearCalls();
    f.TypeAt(0x20, "zz\r");
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Write not sent: offset 0x20 holds \"zz\", not a hex byte."});
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_EQ(f.Cell(0x20), vex::HexByte(held[0x20]));
    EXPECT_EQ(f.board.edidEeprom.Data(), held);
}

// An Enter write that failed shows the window's write failure: one the
// link reports as failed, and on the links that read the part one it does
// not read back (a silent part behind the bridge, which reports no
// acknowledge; a write-protected part, which acknowledges and keeps its
// byte). The image keeps the edit.
TEST(EdidEnterWrite, AWriteThatFailedOrDoesNotReadBackIsTold) {
    enum class Fault { PartSilent, LinkGone, WriteProtected };
    struct Case {
        const char* name;
        int link;
        Fault fault;
    };
    const Case cases[] = {
        {"printer port, part silent", vex::kCommIic, Fault::PartSilent},
        {"printer port, board off the cable", vex::kCommIic, Fault::LinkGone},
        {"printer port, write-protected part", vex::kCommIic, Fault::WriteProtected},
        {"bridge unplugged", vex::kCommUsb, Fault::LinkGone},
        {"bridge, part silent", vex::kCommUsb, Fault::PartSilent},
        {"bridge, write-protected part", vex::kCommUsb, Fault::WriteProtected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdidBench f(c.link);
        {
            const auto lock = f.board.Lock();
            f.board.edidEeprom.Data()[0x3C] = 0x10;
            switch (c.fault) {
                case Fault::PartSilent: f.board.pcBus.SetAbsent(0xA0, true); break;
                case Fault::LinkGone:
                    f.board.SetLinkConnected(c.link == vex::kCommUsb ? board::SimBoard::Link::Usb
                                                                     : board::SimBoard::Link::PrinterPort,
                                             false);
                    break;
                case Fault::WriteProtected: f.board.edidEeprom.SetWriteProtect(true); break;
            }
        }
        f.TypeAt(0x3C, "9e\r");
        EXPECT_EQ(f.Result(), "Write EDID Fail!");
        EXPECT_EQ(f.Image()[0x3C], 0x9E) << "the image keeps the edit";
        EXPECT_EQ(f.app.cellRecord.LastWrittenValue, 0x00) << "only a byte the part took is the last written value";
        const auto lock = f.board.Lock();
        EXPECT_EQ(f.board.edidEeprom.Data()[0x3C], 0x10);
    }
}

// A part busy for a few addressings after each page: each page is read
// back until it comes as written before the next goes, whether or not the
// bridge polls for the acknowledge itself.
TEST(EdidOverUsb, APartBusyAfterEachPageGetsEveryPageWhetherOrNotTheBridgePolls) {
    for (const bool polling : {true, false}) {
        SCOPED_TRACE(polling ? "the bridge polls" : "the bridge does not poll");
        EdidBench f(vex::kCommUsb);
        f.board.usbBridge.SetAckPolling(polling);
        f.board.edidEeprom.SetWriteCycleAttempts(3);
        f.LoadImage(LoadEdidFixture("digital128.hex"));
        f.Edid().WriteEEClick();
        EXPECT_EQ(f.Result(), "Write EDID OK!");
        EXPECT_TRUE(PartHolds(f.board.edidEeprom.Data(), f.Image(), 128));
    }
}

// A 24C02 busy for 5 ms after each write, behind a bridge whose polling
// takes time as a real one's does, or behind one that does not poll (a read
// of the busy part comes back as FF): Write EEPROM's pages, an Enter and
// the Read right after all reach the part. A write-protected part is told.
TEST(EdidOverUsb, ATimedWriteCycleIsWaitedOutWhetherOrNotTheBridgePolls) {
    for (const bool polling : {true, false}) {
        SCOPED_TRACE(polling ? "the bridge polls" : "the bridge does not poll");
        EdidBench f(vex::kCommUsb);
        f.board.edidEeprom.SetTimedWriteCycle(&f.clock, board::Eeprom24c::kTypicalWriteCycleUs);
        f.board.usbBridge.SetPollClock(&f.clock);
        f.board.usbBridge.SetAckPolling(polling);
        f.TypeAt(0x12, "33\r");
        EXPECT_EQ(f.Result(), "");
        EXPECT_EQ(f.app.cellRecord.LastWrittenValue, 0x33);
        f.Image().fill(0x55);
        f.Edid().ReadEEClick();
        EXPECT_EQ(f.Result(), "");
        EXPECT_EQ(f.Cell(0x12), "33");
        EXPECT_EQ(f.board.edidEeprom.Data()[0x12], 0x33);

        f.LoadImage(LoadEdidFixture("digital128.hex"));
        const uint64_t slept = f.clock.SleptMs();
        f.Edid().WriteEEClick();
        EXPECT_EQ(f.Result(), "Write EDID OK!");
        EXPECT_TRUE(PartHolds(f.board.edidEeprom.Data(), f.Image(), 128));
        EXPECT_GE(f.clock.SleptMs() - slept, 16u * 5u) << "each page's write cycle waited for";

        f.CloseResult();
        f.board.edidEeprom.SetWriteProtect(true);
        f.TypeAt(0x13, "44\r");
        EXPECT_EQ(f.Result(), "Write EDID Fail!");
    }
}

TEST(EdidOverRs232, EnterSendsTheWriteFrameToThePartBehindTheMcuAndReadAndWriteSendNothing) {
    EdidBench f(vex::kCommRs232);
    const auto fixture = LoadEdidFixture("digital128.hex");
    f.LoadImage(fixture);
    f.Edid().ReadEEClick();
    EXPECT_EQ(f.Result(), "Read EDID Fail!");
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.Result(), "Checksum Fail!");
    EXPECT_EQ(f.Cell(0), vex::HexByte(fixture[0])) << "the file's byte: nothing was read";

    f.TypeAt(0x21, "C3\r");
    ASSERT_TRUE(f.board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
    EXPECT_EQ(f.board.serialPeer.ReceivedFrames(), (std::vector<Frame>{{0x5D, 0xA0, 0x21, 0xC3, 0x00}}));
    {
        const auto lock = f.board.Lock();
        EXPECT_EQ(f.board.deviceEeprom.Data()[0x21], 0xC3);
    }
    EXPECT_EQ(f.Image()[0x21], 0xC3) << "a later save keeps what the part holds";
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_TRUE(f.board.usbBridge.OutBlocks().empty());
}

TEST(EdidOverDdcci, ReadAndWriteTransferNothingAndEnterGoesOverThePrinterPort) {
    EdidBench f(vex::kCommDdcci);
    f.LoadImage(LoadEdidFixture("digital128.hex"));
    f.Edid().ReadEEClick();
    EXPECT_EQ(f.Result(), "Read EDID Fail!");
    f.Edid().WriteEEClick();
    EXPECT_EQ(f.Result(), "Checksum Fail!");
    EXPECT_TRUE(f.Transactions().empty());
    f.TypeAt(0x05, "11\r");
    EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @A0+ 05+ 11+ P", "S @A0+ P"}))
        << "the byte, then the part polled until its write cycle is over";
}

class EnterWithoutAnEdit : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Links, EnterWithoutAnEdit,
                         ::testing::Values(vex::kCommIic, vex::kCommRs232, vex::kCommUsb), testing_support::LinkName);

TEST_P(EnterWithoutAnEdit, PutsNothingOnTheLink) {
    EdidBench f(GetParam());
    auto enter = [&] {
        f.Edid().sgCR->ClickCell(4, 4);
        char key = ui::kEnterChar;
        f.Edid().sgCRKeyPress(key);
    };
    enter();  // nothing edited anywhere yet

    // A value typed into the Control Register grid (at its current cell) is
    // not this grid's.
    f.Main().controlRegister->sgCR->TypeText("12");
    ASSERT_EQ(f.app.cellRecord.EditGrid, f.Main().controlRegister->sgCR);
    enter();

    // Only now an edit of the EDID grid: the one frame or transfer seen is its.
    f.TypeAt(0x10, "01\r");
    switch (GetParam()) {
        case vex::kCommRs232:
            ASSERT_TRUE(f.board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
            EXPECT_EQ(f.board.serialPeer.ReceivedFrames(), (std::vector<Frame>{{0x5D, 0xA0, 0x10, 0x01, 0x00}}));
            break;
        case vex::kCommUsb:
            EXPECT_EQ(f.UsbBlocks(7), (std::vector<std::vector<uint8_t>>{{0xA0, 0x10, 0x00, 0x01, 0x81, 0x11, 0x01},
                                                                          {0xA0, 0x10, 0x10, 0x81, 0x10, 0x09, 0x00}}))
                << "the byte, then its read-back";
            break;
        default:
            EXPECT_EQ(f.Transactions(),
                      (std::vector<std::string>{"S @A0+ 10+ 01+ P", "S @A0+ P", "S @A0+ 10+ Sr @A1+ r01- P"}));
            break;
    }
    EXPECT_EQ(f.Image()[0x33], 0x00);
}

TEST(EdidOverIic, ReadOrWriteClickedDuringAReadsRefreshIsIgnored) {
    EdidBench f;
    f.Use256(true);
    int queued = 0;
    QTimer::singleShot(0, [&] {
        ++queued;
        f.Edid().WriteEEClick();
        f.Edid().ReadEEClick();
    });
    f.Edid().ReadEEClick();
    EXPECT_EQ(queued, 1) << "the clicks came during the refresh";
    EXPECT_EQ(f.Transactions().size(), 1u) << "only the first read reached the bus";
    EXPECT_EQ(f.Result(), "");
}

}  // namespace
