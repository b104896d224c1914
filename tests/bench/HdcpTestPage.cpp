// The HDCP tab on the simulated board: writes end to end over each path,
// the traffic of one block, the verify's failures, the key record, the
// consumed key file and the next one, Read, Clear and Test Write. All keys
// here are made up.

#include <gtest/gtest.h>

#include <QTabBar>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "bench/MainWindow.h"
#include "link/LinkKind.h"
#include "tests/bench/HdcpTestSupport.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/HdcpKeys.h"
#include "tools/HdcpPage.h"
#include "ui/UserInput.h"

namespace {

using namespace testing_support;
using vex::HdcpPage;

constexpr const char* kFirst = "hdcpkey_00000009.txt";
constexpr const char* kSecond = "hdcpkey_00000010.txt";

struct HdcpBench : MainWindowBench {
    explicit HdcpBench(int link = vex::kCommIic) {
        UseLink(link);
        Page().keyFolder = keys.path();
    }

    HdcpPage& Page() { return *Main().hdcp; }

    // The link as the connection window leaves it (its own click would
    // close the main window).
    void UseLink(int link) { vex::SetCommType(app.link, link); }

    // Key files numbered 9 and 10, then the tab is shown.
    // lastBlock: the first file's key bytes 328 to 335 are not zero.
    void ShowWithTwoFiles(bool lastBlock = false) {
        if (lastBlock) first = MadeUpKey(7, true);
        WriteBytes(keys / kFirst, first.Text(first.values));
        const MadeUpKey second(8);
        WriteBytes(keys / kSecond, second.Text(second.values));
        PickTab(vex::TfMainForm::kTabHdcp);
        ClearLogs();
    }

    void PickSubPage(int index) {
        QTabBar& bar = *Page().pgcSubHDCP->tabBar();
        ui::ClickAt(bar, bar.tabRect(index).center());
    }

    void Select(int device) { Page().rgHDCPDeviceSelect->SetItemIndex(device); }
    // Parts that take their time, as real ones do: the key EEPROMs busy for
    // 5 ms after each write and answering nothing meanwhile, a bridge that
    // does not poll (a read nobody answers comes back as FF), an MCU that
    // hands back the byte it fetched before for 10 ms after writing its
    // EEPROM.
    void SlowParts() {
        const auto lock = board.Lock();
        for (board::Eeprom24c* part :
             {&board.edidEeprom, &board.keyEeprom, &board.hdcpKeyEeprom, &board.hdcpRestEeprom}) {
            part->SetTimedWriteCycle(&clock, board::Eeprom24c::kTypicalWriteCycleUs);
        }
        board.usbBridge.SetAckPolling(false);
        board.mcu.SetEepromWriteTime(&clock, 10);
    }

    std::string Record() { return Contents(keys / "KeyRecord.txt"); }

    // The progress bar's every position while the action runs.
    std::vector<int> Progress(const std::function<void()>& action) {
        std::vector<int> seen;
        auto connection = QObject::connect(Page().prbHDCPProgress, &QProgressBar::valueChanged,
                                           [&seen](int value) { seen.push_back(value); });
        action();
        QObject::disconnect(connection);
        return seen;
    }

    TempFolder keys;
    MadeUpKey first{7};
};

std::vector<uint8_t> Bytes(const std::vector<uint8_t>& from, size_t at, size_t n) {
    return {from.begin() + static_cast<long>(at), from.begin() + static_cast<long>(at + n)};
}

std::vector<uint8_t> Bytes(const std::array<uint8_t, 336>& from, size_t at, size_t n) {
    return {from.begin() + static_cast<long>(at), from.begin() + static_cast<long>(at + n)};
}

std::vector<uint8_t> ValueBytes(const std::string& values) { return {values.begin(), values.end()}; }

// ---- Write end to end ----

struct WritePath {
    const char* name;
    int device;
    int link;
    bool slowParts = false;  // HdcpBench::SlowParts
};

class HdcpWriteTest : public ::testing::TestWithParam<WritePath> {};

TEST_P(HdcpWriteTest, WritesVerifiesRecordsAndLoadsTheNextFile) {
    const WritePath path = GetParam();
    HdcpBench f(path.link);
    if (path.slowParts) f.SlowParts();
    f.ShowWithTwoFiles();
    HdcpPage& page = f.Page();
    ASSERT_EQ(page.edtSubHDCPWriteFilePath->Text(), kFirst);
    ASSERT_TRUE(page.btnSubHDCPWriteWrite->Enabled());
    f.Select(path.device);
    const uint32_t sum = f.first.Sum();

    page.btnSubHDCPWriteWrite->click();

    EXPECT_EQ(page.lblsubHDCPWriteResult->Caption(), "Writing Success");
    EXPECT_EQ(page.lblsubHDCPWriteResult->FontColor(), ui::color::Green);
    const auto lock = f.board.Lock();
    const bool direct = path.device == HdcpPage::kDirectConnect;
    const auto& low = direct ? f.board.edidEeprom.Data() : f.board.hdcpKeyEeprom.Data();
    const auto& rest = direct ? f.board.keyEeprom.Data() : f.board.hdcpRestEeprom.Data();
    EXPECT_EQ(Bytes(low, 0, 256), Bytes(f.first.bytes, 0, 256));
    EXPECT_EQ(Bytes(rest, 0, 0x48), Bytes(f.first.bytes, 256, 0x48));
    // The checksum place: six zeros before the sum on the PC's EEPROM, the
    // sum over key bytes 334 and 335 behind the MCU.
    const std::vector<uint8_t> place = {0, 0, 0, 0, 0, 0, static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)};
    EXPECT_EQ(Bytes(rest, 0x48, 8), place);
    EXPECT_EQ(Bytes(rest, 0x50, 40), ValueBytes(f.first.values));

    EXPECT_TRUE(std::regex_match(f.Record(), std::regex(std::string(kFirst) + "\t" + vex::HdcpChecksumText(sum) +
                                                        "\t[^\t\n]+\t[^\t\n]+\tOK\n")))
        << f.Record();
    EXPECT_FALSE(std::filesystem::exists(f.keys / kFirst));
    EXPECT_EQ(page.edtSubHDCPWriteFilePath->Text(), kSecond);
    EXPECT_EQ(page.sgHDCPWrite->Cells(1, 1), vex::HexByte(MadeUpKey(8).bytes[0]));
    EXPECT_EQ(page.lblHDCPWriteChecksum->Caption(), vex::HdcpChecksumText(MadeUpKey(8).Sum()));
    EXPECT_TRUE(page.btnSubHDCPWriteWrite->Enabled());
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, HdcpWriteTest,
                         ::testing::Values(WritePath{"DirectIic", HdcpPage::kDirectConnect, vex::kCommIic},
                                           WritePath{"DirectUsb", HdcpPage::kDirectConnect, vex::kCommUsb},
                                           WritePath{"McuIic", HdcpPage::kThroughMcu, vex::kCommIic},
                                           WritePath{"McuUsb", HdcpPage::kThroughMcu, vex::kCommUsb},
                                           WritePath{"DirectIicSlowParts", HdcpPage::kDirectConnect, vex::kCommIic,
                                                     true},
                                           WritePath{"DirectUsbSlowParts", HdcpPage::kDirectConnect, vex::kCommUsb,
                                                     true},
                                           WritePath{"McuIicSlowParts", HdcpPage::kThroughMcu, vex::kCommIic, true},
                                           WritePath{"McuUsbSlowParts", HdcpPage::kThroughMcu, vex::kCommUsb, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 24C02-class parts take up to 5 ms to store each block, far longer than
// the default speed's wait: each block is waited out by polling the part,
// and the next goes only once it answers again.
TEST(HdcpPageTest, DirectConnectWaitsOutTheWriteCycleOfEachBlock) {
    HdcpBench f;
    f.ShowWithTwoFiles();
    f.Select(HdcpPage::kDirectConnect);
    {
        const auto lock = f.board.Lock();
        for (board::Eeprom24c* part : {&f.board.edidEeprom, &f.board.keyEeprom})
            part->SetTimedWriteCycle(&f.clock, board::Eeprom24c::kTypicalWriteCycleUs);
    }
    const uint64_t slept = f.clock.SleptMs();
    f.Page().btnSubHDCPWriteWrite->click();
    EXPECT_EQ(f.Page().lblsubHDCPWriteResult->Caption(), "Writing Success");
    const auto lock = f.board.Lock();
    EXPECT_EQ(Bytes(f.board.edidEeprom.Data(), 0, 256), Bytes(f.first.bytes, 0, 256));
    EXPECT_EQ(Bytes(f.board.keyEeprom.Data(), 0, 0x48), Bytes(f.first.bytes, 256, 0x48));
    EXPECT_EQ(Bytes(f.board.keyEeprom.Data(), 0x50, 40), ValueBytes(f.first.values));
    const uint32_t sum = f.first.Sum();
    EXPECT_EQ(Bytes(f.board.keyEeprom.Data(), 0x4E, 2),
              (std::vector<uint8_t>{static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)}));
    // 46 blocks and the checksum place, 5 ms each, on the clock.
    EXPECT_GE(f.clock.SleptMs() - slept, 47u * 5u);
    EXPECT_FALSE(f.board.keyEeprom.Busy()) << "the checksum place's cycle waited out too";
}

// ---- Verify failures ----

// Key bytes 328 to 335 are written only through the MCU.
TEST(HdcpPageTest, ANonZeroLastBlockPassesThroughMcuAndFailsDirectConnect) {
    HdcpBench f;
    f.ShowWithTwoFiles(true);
    f.Page().edtSubHDCPTestFilePath->SetText(kFirst);
    f.PickSubPage(HdcpPage::kSubTest);
    ASSERT_TRUE(f.Page().btnSubHDCPTestTestWrite->Enabled());
    ASSERT_EQ(f.Page().lblHDCPTestChecksum->Caption(), vex::HdcpChecksumText(f.first.Sum()));
    for (const auto& [device, result] : {std::pair{HdcpPage::kThroughMcu, "Writing Success"},
                                         std::pair{HdcpPage::kDirectConnect, "Writing Failed !"}}) {
        f.Select(device);
        f.Page().btnSubHDCPTestTestWrite->click();
        EXPECT_EQ(f.Page().lblsubHDCPTestResult->Caption(), result) << device;
        EXPECT_TRUE(f.Page().btnSubHDCPTestTestWrite->Enabled());
    }
    // Test Write keeps the file and writes no record.
    EXPECT_TRUE(std::filesystem::exists(f.keys / kFirst));
    EXPECT_FALSE(std::filesystem::exists(f.keys / "KeyRecord.txt"));
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

// A link that carries no key never verifies, not even a key whose sum is 0.
TEST(HdcpPageTest, Rs232AndDdcciSendNoKeyAndFail) {
    for (int link : {vex::kCommRs232, vex::kCommDdcci}) {
        for (int device : {HdcpPage::kThroughMcu, HdcpPage::kDirectConnect}) {
            SCOPED_TRACE(std::to_string(link) + "/" + std::to_string(device));
            HdcpBench f(link);
            f.first.bytes.fill(0);
            f.first.values.clear();
            f.ShowWithTwoFiles();
            f.Select(device);
            f.Page().btnSubHDCPWriteWrite->click();
            for (const std::string& t : f.Transactions()) EXPECT_EQ(t, "S @6A+ 80+ 01+ P");
            EXPECT_TRUE(f.board.usbBridge.OutBlocks().empty());
            EXPECT_EQ(f.Page().lblsubHDCPWriteResult->Caption(), "Writing Failed !");
            EXPECT_EQ(f.Page().lblsubHDCPWriteResult->FontColor(), ui::color::Red);
            EXPECT_TRUE(std::regex_match(f.Record(), std::regex(std::string(kFirst) + "\t0000\t.*\tNG\n"))) << f.Record();
            EXPECT_TRUE(std::filesystem::exists(f.keys / kFirst));
            EXPECT_TRUE(f.Page().btnSubHDCPWriteWrite->Enabled());
        }
    }
}

// A missing EEPROM fails the verify even for a key whose sum is 0: no sum
// is built from bytes the transfer did not deliver.
TEST(HdcpPageTest, AnAbsentEepromFailsEvenAZeroSumKey) {
    const struct {
        const char* name;
        int device;
        int link;
        bool mcuBus;
        uint8_t address;
    } cases[] = {
        {"Direct Connect over IIC", HdcpPage::kDirectConnect, vex::kCommIic, false, 0xA0},
        {"Direct Connect over USB", HdcpPage::kDirectConnect, vex::kCommUsb, false, 0xA2},
        {"Through MCU over IIC", HdcpPage::kThroughMcu, vex::kCommIic, true, 0xAC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HdcpBench f(c.link);
        f.first.bytes.fill(0);
        f.first.values.clear();
        f.ShowWithTwoFiles();
        {
            const auto lock = f.board.Lock();
            (c.mcuBus ? f.board.mcuBus : f.board.pcBus).SetAbsent(c.address, true);
        }
        f.Select(c.device);
        f.Page().btnSubHDCPWriteWrite->click();
        EXPECT_EQ(f.Page().lblsubHDCPWriteResult->Caption(), "Writing Failed !");
        EXPECT_TRUE(std::filesystem::exists(f.keys / kFirst));
    }
}

// A transfer the link reports as failed ends a Write there: no verify after
// it, "Writing Failed !", an NG line and the key file kept. That holds for
// the checksum place too, which is part of the written key.
TEST(HdcpPageTest, AFailedTransferEndsTheWriteAsFailed) {
    using Link = board::SimBoard::Link;
    struct Case {
        const char* name;
        int device;
        int link;
        std::function<void(HdcpBench&)> fail;
        bool stopsBeforeVerify = false;
    };
    const Case cases[] = {
        {"Direct Connect over IIC, key EEPROM silent after five blocks", HdcpPage::kDirectConnect, vex::kCommIic,
         [](HdcpBench& f) { f.board.edidEeprom.SetSilentAfterWrites(5); }, true},
        {"Direct Connect over IIC, checksum place not acknowledged", HdcpPage::kDirectConnect, vex::kCommIic,
         [](HdcpBench& f) { f.board.keyEeprom.SetNackDataAt(0x4F); }},
        {"Through MCU over USB, bridge unplugged", HdcpPage::kThroughMcu, vex::kCommUsb,
         [](HdcpBench& f) { f.board.SetLinkConnected(Link::Usb, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HdcpBench f(c.link);
        f.ShowWithTwoFiles();
        f.Select(c.device);
        {
            const auto lock = f.board.Lock();
            c.fail(f);
        }
        f.Page().btnSubHDCPWriteWrite->click();
        EXPECT_EQ(f.Page().lblsubHDCPWriteResult->Caption(), "Writing Failed !");
        EXPECT_TRUE(std::regex_match(f.Record(), std::regex(std::string(kFirst) + "\t.*\tNG\n"))) << f.Record();
        EXPECT_TRUE(std::filesystem::exists(f.keys / kFirst));
        EXPECT_EQ(f.Page().edtSubHDCPWriteFilePath->Text(), kFirst);
        EXPECT_TRUE(f.Page().btnSubHDCPWriteWrite->Enabled());
        if (c.stopsBeforeVerify) {
            EXPECT_EQ(f.board.edidEeprom.WritesStored(), 5);
            for (const std::string& t : f.Transactions()) EXPECT_EQ(t.find("@A1"), std::string::npos) << "no verify: " << t;
        }
    }
}

// Read and Clear stop at a failed transfer and say so; a failed Read shows
// no key bytes and leaves the loaded key as it was.
TEST(HdcpPageTest, AFailedReadOrClearIsToldAndReadShowsNoBytes) {
    using Link = board::SimBoard::Link;
    struct Case {
        const char* name;
        int device;
        int link;
        bool read;
        std::string message;
    };
    const Case cases[] = {
        {"Read, Direct Connect, board off the printer port", HdcpPage::kDirectConnect, vex::kCommIic, true,
         "Read stopped: reading key block 0 failed."},
        {"Read over RS-232", HdcpPage::kThroughMcu, vex::kCommRs232, true,
         "Read stopped: this link carries no key transfer (only IIC and USB do)."},
        {"Clear, Through MCU, bridge unplugged", HdcpPage::kThroughMcu, vex::kCommUsb, false,
         "Clear stopped: clearing block 0 failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HdcpBench f(c.link);
        f.ShowWithTwoFiles();
        f.Select(c.device);
        f.board.SetLinkConnected(c.link == vex::kCommUsb ? Link::Usb : Link::PrinterPort, false);
        if (c.read) {
            f.PickSubPage(HdcpPage::kSubRead);
            f.Page().sgHDCPRead->SetCells(1, 1, "5A");
            f.Page().btnSubHDCPReadRead->click();
        } else {
            f.Page().btnSubHDCPWriteClear->click();
        }
        ASSERT_FALSE(f.dialogs.Messages().empty());
        EXPECT_EQ(f.dialogs.Messages().back(), c.message);
        if (c.read) {
            EXPECT_EQ(f.Page().sgHDCPRead->Cells(1, 1), "");
            EXPECT_EQ(f.Page().sgHDCPRead->Cells(1, 22), "");
        }
        EXPECT_TRUE(f.Page().btnSubHDCPWriteClear->Enabled());
    }
}

// ---- The consumed key's record and delete ----

// A record that is no regular file is refused at once with a message (a
// FIFO is never waited on: the test would hang) and stays as it is; the key
// file is kept and "Write" stays off.
TEST(HdcpPageTest, ARecordThatIsNoRegularFileIsToldAtOnceAndKeepsTheKeyFile) {
    const struct {
        const char* kind;
        const char* reason;
    } cases[] = {
        {"folder", "Is a directory"},
        {"FIFO", "not a regular file"},
        {"link to a FIFO", "not a regular file"},
        {"socket", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        HdcpBench f;
        f.ShowWithTwoFiles();
        const std::filesystem::path record = f.keys / "KeyRecord.txt";
        const std::string kind = c.kind;
        if (kind == "folder") std::filesystem::create_directory(record);
        if (kind == "FIFO") testing_support::MakeFifo(record);
        if (kind == "link to a FIFO") {
            testing_support::MakeFifo(f.keys / "pipe");
            std::filesystem::create_symlink("pipe", record);
        }
        if (kind == "socket") testing_support::MakeSocket(record);
        const auto before = std::filesystem::symlink_status(record).type();
        f.Page().btnSubHDCPWriteWrite->click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Cannot append to the key record " + record.string() +
                                                                 ": " + c.reason +
                                                                 "; the record is as it was. The key file " + kFirst +
                                                                 " is kept."});
        EXPECT_EQ(std::filesystem::symlink_status(record).type(), before);
        EXPECT_TRUE(std::filesystem::exists(f.keys / kFirst));
        EXPECT_FALSE(f.Page().btnSubHDCPWriteWrite->Enabled());
        EXPECT_EQ(f.Page().edtSubHDCPWriteFilePath->Text(), kFirst);
    }
}

// A full disk takes part of the record's line: the record stays byte for
// byte as it was, the message says so, and the key file is kept.
TEST(HdcpPageTest, ARecordAppendOnAFullDiskLeavesTheRecordAsItWasAndKeepsTheKeyFile) {
    HdcpBench f;
    f.ShowWithTwoFiles();
    const std::string before = "hdcpkey_00000008.txt\t0F0F\td\tt\tOK\n";
    WriteBytes(f.keys / "KeyRecord.txt", before);
    {
        FileSizeLimit disk(before.size() + 12);
        f.Page().btnSubHDCPWriteWrite->click();
    }
    EXPECT_EQ(f.Record(), before);
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_EQ(f.dialogs.Messages()[0], "Cannot append to the key record " + (f.keys / "KeyRecord.txt").string() +
                                           ": File too large; the record is as it was. The key file " + kFirst +
                                           " is kept.");
    EXPECT_TRUE(std::filesystem::exists(f.keys / kFirst));
    EXPECT_FALSE(f.Page().btnSubHDCPWriteWrite->Enabled());
}

// A key file that cannot be deleted (here: a folder now stands in its
// place) is named, and "Write" stays off so the key cannot go twice.
TEST(HdcpPageTest, ADeleteThatFailsIsReportedAndWriteStaysOff) {
    HdcpBench f;
    f.ShowWithTwoFiles();
    std::filesystem::remove(f.keys / kFirst);
    std::filesystem::create_directory(f.keys / kFirst);
    WriteBytes(f.keys / kFirst / "inside", "x");
    f.Page().btnSubHDCPWriteWrite->click();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_NE(f.dialogs.Messages()[0].find(kFirst), std::string::npos);
    EXPECT_FALSE(f.Page().btnSubHDCPWriteWrite->Enabled());
    EXPECT_NE(f.Record().find("\tOK\n"), std::string::npos);
}

TEST(HdcpPageTest, NoNextFileAfterTheLastOne) {
    HdcpBench f;
    f.ShowWithTwoFiles();
    std::filesystem::remove(f.keys / kSecond);
    f.Page().btnSubHDCPWriteWrite->click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"No HDCP KEY File Available!"});
    EXPECT_FALSE(f.Page().btnSubHDCPWriteWrite->Enabled());
}

// ---- Load File ----

TEST(HdcpPageTest, LoadFileTable) {
    const std::string full = MadeUpKey(2).Text("");
    const std::string short335 = full.substr(0, full.rfind('\n', full.size() - 2) + 1);
    const struct {
        const char* name;
        std::string file;
        std::string text;
        std::vector<std::string> messages;
        bool writeEnabled;
    } cases[] = {
        {"an upper-case name in another folder", "HDCPKEY_00000042.TXT", MadeUpKey(2).Text(""), {}, true},
        {"a name without the word", "key42.txt", MadeUpKey(2).Text(""), {"Illegal File !"}, false},
        {"335 records", "hdcpkey_00000042.txt", short335, {"File data not correct"}, false},
        {"a 1 GB file, refused unread: why", "hdcpkey_00000042.txt", "", {"Illegal File !"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HdcpBench f;
        f.ShowWithTwoFiles();
        TempFolder other;
        std::vector<std::string> messages = c.messages;
        if (std::string(c.name).starts_with("a 1 GB file")) {
            testing_support::MakeSparseFile(other / c.file);
            messages[0] += "\nCannot read " + (other / c.file).string() + ": larger than 1048576 bytes";
        } else {
            WriteBytes(other / c.file, c.text);
        }
        f.dialogs.AnswerOpenFile((other / c.file).string());
        f.Page().btnSubHDCPWriteLoadFile->click();
        EXPECT_EQ(f.dialogs.Messages(), messages);
        EXPECT_EQ(f.Page().btnSubHDCPWriteWrite->Enabled(), c.writeEnabled);
        EXPECT_EQ(f.Page().keyFolder, other.path());
        EXPECT_EQ(f.Page().lblsubHDCPWriteResult->Caption(), "");
        if (c.writeEnabled) {
            EXPECT_EQ(f.Page().edtSubHDCPWriteFilePath->Text(), "hdcpkey_00000042.txt");
            EXPECT_EQ(f.Page().lblHDCPWriteChecksum->Caption(), vex::HdcpChecksumText(MadeUpKey(2).KeySum()));
        }
    }
}

// ---- Read, Clear and Test Write ----

TEST(HdcpPageTest, ReadClearAndTestWriteRunToTheEndWithoutMessages) {
    for (int device : {HdcpPage::kThroughMcu, HdcpPage::kDirectConnect}) {
        SCOPED_TRACE(device);
        HdcpBench f;
        f.ShowWithTwoFiles();
        f.Select(device);
        f.Page().edtSubHDCPTestFilePath->SetText(kFirst);
        f.PickSubPage(HdcpPage::kSubTest);
        EXPECT_EQ(f.Progress([&] { f.Page().btnSubHDCPTestTestWrite->click(); }).back(), 100);
        EXPECT_EQ(f.Page().lblsubHDCPTestResult->Caption(), "Writing Success");

        f.PickSubPage(HdcpPage::kSubRead);
        EXPECT_EQ(f.Progress([&] { f.Page().btnSubHDCPReadRead->click(); }).back(), 100);
        for (int i : {0, 17, 255, 256, 327}) {
            EXPECT_EQ(f.Page().sgHDCPRead->Cells(i % 16 + 1, i / 16 + 1), vex::HexByte(f.first.bytes[static_cast<size_t>(i)]))
                << i;
        }
        EXPECT_EQ(f.Page().sgHDCPRead->Cells(1, 22), std::to_string(static_cast<int>(f.first.values[0])));

        f.PickSubPage(HdcpPage::kSubWrite);
        const auto clear = f.Progress([&] { f.Page().btnSubHDCPWriteClear->click(); });
        EXPECT_NE(std::find(clear.begin(), clear.end(), 100), clear.end());
        EXPECT_EQ(clear.back(), 0);
        EXPECT_TRUE(f.Page().btnSubHDCPWriteClear->Enabled());
        EXPECT_TRUE(f.Page().btnSubHDCPWriteWrite->Enabled());
        const auto lock = f.board.Lock();
        const bool direct = device == HdcpPage::kDirectConnect;
        const auto& low = direct ? f.board.edidEeprom.Data() : f.board.hdcpKeyEeprom.Data();
        const auto& rest = direct ? f.board.keyEeprom.Data() : f.board.hdcpRestEeprom.Data();
        EXPECT_TRUE(std::all_of(low.begin(), low.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::all_of(rest.begin(), rest.begin() + 0x78, [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(f.dialogs.Messages().empty());
    }
}

// "Clear" zeroes the loaded keys and loads the key file again: when it is
// gone meanwhile, "Write" is disabled, so no zeros go to a board as its key.
TEST(HdcpPageTest, AfterAClearWhoseKeyFileIsGoneWriteSendsNothing) {
    HdcpBench f;
    f.ShowWithTwoFiles();
    ASSERT_TRUE(f.Page().btnSubHDCPWriteWrite->Enabled());
    std::filesystem::remove(f.keys / kFirst);
    f.Page().btnSubHDCPWriteClear->click();
    EXPECT_FALSE(f.Page().btnSubHDCPWriteWrite->Enabled());
    f.ClearLogs();
    f.Page().btnSubHDCPWriteWrite->click();
    EXPECT_TRUE(f.Transactions().empty());
    EXPECT_FALSE(std::filesystem::exists(f.keys / "KeyRecord.txt"));
}

// Showing the tab labels the grids, resets the choices and finds a file.
TEST(HdcpPageTest, ShowingThePageResetsItsChoices) {
    HdcpBench f;
    f.Page().edtHDCPKeyAddress->SetText("B0");
    f.Select(HdcpPage::kDirectConnect);
    f.ShowWithTwoFiles();
    EXPECT_EQ(f.Page().rgHDCPDeviceSelect->ItemIndex(), HdcpPage::kThroughMcu);
    EXPECT_EQ(f.Page().edtHDCPKeyAddress->Text(), "AC");
    EXPECT_EQ(f.Page().sgHDCPWrite->Cells(0, 24), "17");
    EXPECT_EQ(f.Page().sgHDCPTest->Cells(16, 0), "0F");
    EXPECT_EQ(f.Page().sgHDCPWrite->Cells(16, 21), vex::HexByte(f.first.bytes[335]));
    EXPECT_EQ(f.Page().sgHDCPWrite->Cells(8, 24), std::to_string(static_cast<int>(f.first.values[39])));
}

// Through the MCU the key address names the key device: an address edit
// that shows no hex byte (emptied, spaces, a letter O for a zero, a G) would send
// the keys to another device (00 is the general call), so no action sends
// anything, the message names the edit with its text, and the loaded keys
// stay. Typed as a user types it (lower case) the address is the device's.
TEST(HdcpPageTest, AKeyAddressThatIsNoHexByteSendsNothingThroughTheMcu) {
    struct Case {
        const char* action;
        const char* text;
        std::function<void(HdcpPage&)> click;
    };
    const Case cases[] = {
        {"Write", "", [](HdcpPage& p) { p.btnSubHDCPWriteWrite->click(); }},
        {"Test Write", "  ", [](HdcpPage& p) { p.btnSubHDCPTestTestWriteClick(); }},
        {"Read", "G", [](HdcpPage& p) { p.btnSubHDCPReadReadClick(); }},
        {"Clear", "AO", [](HdcpPage& p) { p.btnSubHDCPWriteClear->click(); }},
    };
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.action) + " over " + (link == vex::kCommUsb ? "USB" : "IIC"));
            HdcpBench f(link);
            f.ShowWithTwoFiles();
            const std::string shownKey = f.Page().sgHDCPWrite->Cells(16, 21);
            f.Page().edtHDCPKeyAddress->SetText(c.text);
            c.click(f.Page());
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{std::string(c.action) +
                                                                     " not sent: HDCPKey Address holds \"" + c.text +
                                                                     "\", not a hex byte."});
            EXPECT_TRUE(f.Transactions().empty());
            EXPECT_TRUE(f.board.usbBridge.OutBlocks().empty());
            EXPECT_TRUE(f.Page().btnSubHDCPWriteWrite->Enabled()) << "the keys stay loaded";
            EXPECT_EQ(f.Page().sgHDCPWrite->Cells(16, 21), shownKey);
            EXPECT_FALSE(std::filesystem::exists(f.keys / "KeyRecord.txt"));
        }
    }
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        HdcpBench f(link);
        f.ShowWithTwoFiles();
        f.Page().edtHDCPKeyAddress->SetText("ac");
        f.Page().btnSubHDCPWriteWrite->click();
        EXPECT_EQ(f.Page().lblsubHDCPWriteResult->Caption(), "Writing Success");
        const auto lock = f.board.Lock();
        EXPECT_EQ(Bytes(f.board.hdcpKeyEeprom.Data(), 0, 256), Bytes(f.first.bytes, 0, 256));
    }
}

}  // namespace
