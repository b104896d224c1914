// The read-all dump on the simulated board: the file of one model of each
// family byte for byte, what the dump writes to the chip, the link check,
// the copy of the dump and the "Enable ReadAll" switch.
//
// The golden files are the dumps of the simulated board's scalers. After a
// deliberate change of the board or of the format, rewrite them with
// BENCHDESK_WRITE_GOLDEN=1 and review the difference.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ReadingMessageWindow.h"
#include "board/I2cDevice.h"
#include "device/ReadAllDump.h"
#include "link/AccessPortTable.h"
#include "link/LinkKind.h"
#include "link/ScalerModels.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScriptedI2cDevice.h"
#include "ui/Dialogs.h"

namespace {

using testing_support::Contents;
using testing_support::WriteBytes;

using testing_support::MainWindowBench;

constexpr const char* kNoAnswer = "Communication Problem,please check connection";

struct ReadAllBench : MainWindowBench {
    explicit ReadAllBench(int model, int link = vex::kCommIic) : MainWindowBench(model) {
        app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(app.link, link);
        AttachScalerBlocks();
        // Models chosen from the list only are locked, as the user would.
        if (vex::ScalerModelRowOf(model)->ids.empty()) {
            Page().ComboBox1->SetItemIndex(model);
            Page().ScalarTypeLock->click();
        }
        Page().CheckBoxDisableReadAll->click();
        ClearLogs();
    }

    vex::ControlRegisterPage& Page() { return *Main().controlRegister; }
    std::filesystem::path DumpPath() const { return app.services.systemFolder / "ReadAllRegister.txt"; }

    // "ReadAll", with the box's timer ticking once it is up; a good dump
    // offers the copy, which the user cancels.
    void ReadAll(bool offersCopy = true) {
        dialogs.AnswerModal(ui::mrNone, [](ui::Form& box) {
            static_cast<vex::TWaittingMessageBox&>(box).TimerWaittingMessage.Fire();
        });
        if (offersCopy) dialogs.AnswerSaveFile(std::nullopt);
        Page().ReadAll->click();
    }

    // Every page's registers as the scaler holds them.
    std::vector<std::array<uint8_t, 256>> Pages() {
        std::vector<std::array<uint8_t, 256>> pages;
        for (int p = 0; p < board.scaler.Model().pageCount; ++p) pages.push_back(board.scaler.Page(p));
        return pages;
    }
};

struct GoldenCase {
    const char* name;
    int model;
    int link;
};

std::string CaseName(const testing::TestParamInfo<GoldenCase>& info) {
    return std::string(info.param.name) + (info.param.link == vex::kCommUsb ? "OverUsb" : "");
}

class ReadAllGolden : public testing::TestWithParam<GoldenCase> {};

INSTANTIATE_TEST_SUITE_P(
    Families, ReadAllGolden,
    testing::Values(GoldenCase{"OnePage6650K", 4, vex::kCommIic},     // banked 0xE6/0xE7 in the single run
                    GoldenCase{"EightPages6670W", 6, vex::kCommIic},  // "_Glo)" and the page-7 ports
                    GoldenCase{"EightPages6680F", 7, vex::kCommIic},  // a port of length 0
                    GoldenCase{"SeventeenPages6695HF", 9, vex::kCommIic},  // banked 0xCA, the 0xC2 gate
                    GoldenCase{"SeventeenPages6695HF", 9, vex::kCommUsb}),
    CaseName);

TEST_P(ReadAllGolden, TheDumpIsTheGoldenFileByteForByte) {
    const GoldenCase& c = GetParam();
    ReadAllBench f(c.model, c.link);
    f.ReadAll();
    const std::string dump = Contents(f.DumpPath());
    const std::filesystem::path golden = std::filesystem::path(BENCHDESK_DUMP_FIXTURES) / (std::string(c.name) + ".txt");
    if (std::getenv("BENCHDESK_WRITE_GOLDEN") != nullptr && c.link == vex::kCommIic) WriteBytes(golden, dump);
    EXPECT_TRUE(dump == Contents(golden)) << "the dump differs from " << golden;
    EXPECT_TRUE(f.dialogs.Messages().empty());
    EXPECT_EQ(f.Page().CurrentDumpPath, f.DumpPath().string());
    EXPECT_EQ(f.Page().ProgressBarReadAll->Position(), 100);
    EXPECT_EQ(f.Page().LabelReadStaus->Caption(), "100%");
    EXPECT_EQ(f.Page().bbRead->Caption(), "Read (&F6)");
    EXPECT_TRUE(f.Page().ReadAll->isEnabled());
}

// The file's shape, whatever the registers hold.
TEST(ReadAllDump, EveryLineEndsInCrLfAndTheSectionsFollowTheFamily) {
    ReadAllBench f(6);
    f.ReadAll();
    const std::string dump = Contents(f.DumpPath());
    ASSERT_GE(dump.size(), 2u);
    EXPECT_EQ(dump.substr(dump.size() - 2), "\r\n");
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r') << line;
        line.pop_back();
        lines.push_back(line);
    }
    EXPECT_EQ(lines.front(), "_ScalerType 0x00#");
    std::vector<std::string> sections;
    for (const std::string& line : lines) {
        if (line.rfind("_Page", 0) == 0 || line == "_Glo)") sections.push_back(line);
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"_Page0)", "_Page1)", "_Page2)", "_Page3)", "_Page4)", "_Page5)",
                                                  "_Page6)", "_Page7)", "_Glo)"}));
    // The page-7 port at 0xF0 is read in the global section (start 0x80, 34
    // values), the banked port there in four banks.
    const auto glo = std::find(lines.begin(), lines.end(), "_Glo)");
    const auto f1 = std::find_if(glo, lines.end(), [](const std::string& l) { return l.rfind("_0xf1:", 0) == 0; });
    ASSERT_NE(f1, lines.end());
    EXPECT_EQ(std::count(f1->begin(), f1->end(), ','), 33);
    const auto e7 = std::find_if(glo, lines.end(), [](const std::string& l) { return l.rfind("_0xe7:", 0) == 0; });
    ASSERT_NE(e7, lines.end());
    EXPECT_EQ(std::count(e7->begin(), e7->end(), ','), 190);
}

TEST(ReadAllDump, APortOfLengthZeroEndsAtTheColon) {
    ReadAllBench f(7);  // 6680F/6681W: 0x60 has length 0
    f.ReadAll();
    const std::string dump = Contents(f.DumpPath());
    EXPECT_NE(dump.find("\r\n_0x61:\r\n"), std::string::npos);
}

// The dump writes only the page register and the index, bank and gate
// registers of the ports, and gives back all but the page register.
class ReadAllWrites : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Families, ReadAllWrites, testing::Values(3, 4, 6, 8, 9, 10));

TEST_P(ReadAllWrites, OnlyPortAndPageRegistersAreWrittenAndRestored) {
    const int model = GetParam();
    ReadAllBench f(model);
    const int32_t slot = vex::ModelSlotFor(static_cast<uint8_t>(model));
    const uint8_t pageRegister = vex::PageSelectRegisterFor(static_cast<uint8_t>(model));
    std::set<int> allowed{0xE4, 0xC7, 0xC2};
    for (const vex::AccessPortEntry& entry : vex::AccessPortsOf(slot)) allowed.insert(entry.indexRegister);

    // What the registers the dump may write read over the bus, page by page
    // (an index register reads as its port's index).
    const auto busView = [&] {
        std::map<std::pair<int, int>, uint8_t> view;
        for (int page = 0; page < f.board.scaler.Model().pageCount; ++page) {
            if (pageRegister != 0) f.app.link.RegWrite(pageRegister, static_cast<uint8_t>(page));
            for (int reg : allowed) {
                std::array<uint8_t, 1> value{};
                f.app.link.RegReadLong(static_cast<uint8_t>(reg), 1, false, value);
                view[{page, reg}] = value[0];
            }
        }
        return view;
    };
    const auto before = busView();
    const uint8_t plainA0 = f.board.scaler.Page(0)[0xA0];
    const size_t logged = f.board.scaler.WriteLog().size();
    f.ReadAll();
    const auto& log = f.board.scaler.WriteLog();
    ASSERT_GT(log.size(), logged);
    std::set<std::pair<int, int>> written;  // (selected page, register)
    for (size_t i = logged; i < log.size(); ++i) {
        const board::ScalerWrite& w = log[i];
        if (pageRegister != 0 && w.reg == pageRegister) continue;
        EXPECT_TRUE(allowed.count(w.reg)) << "register 0x" << std::hex << int(w.reg) << " on page " << w.selected;
        written.insert({w.selected, w.reg});
    }
    if (pageRegister == 0) {
        EXPECT_EQ(f.board.scaler.Page(0)[0xA0], plainA0) << "0xA0 is a plain register here";
    }
    const auto after = busView();
    for (const auto& at : written) {
        EXPECT_EQ(after.at(at), before.at(at)) << "register 0x" << std::hex << at.second << " on page " << at.first;
    }
}

TEST(ReadAllDump, TheGateOfThePage2PortIsOpenedAroundItsRead) {
    ReadAllBench f(9);
    const size_t logged = f.board.scaler.WriteLog().size();
    f.ReadAll();
    const auto& log = f.board.scaler.WriteLog();
    std::vector<std::pair<int, int>> gate;  // value written to 0xC2, index written to 0xC3
    for (size_t i = logged; i < log.size(); ++i) {
        if (log[i].reg == 0xC2) gate.push_back({0xC2, log[i].value});
        if (log[i].reg == 0xC3 && log[i].selected == 2) gate.push_back({0xC3, log[i].value});
    }
    const uint8_t closed = f.board.scaler.Page(2)[0xC2];
    ASSERT_EQ(closed & 0x01, 1);
    ASSERT_EQ(gate.size(), 4u);
    EXPECT_EQ(gate[0], (std::pair<int, int>{0xC2, closed & 0xFE}));
    EXPECT_EQ(gate[1].first, 0xC3) << "the port's start";
    EXPECT_EQ(gate[2], (std::pair<int, int>{0xC2, closed})) << "the gate closed again after the port";
    EXPECT_EQ(gate[3].first, 0xC3) << "the index given back";
}

struct LinkCheckCase {
    const char* name;
    std::array<uint8_t, 16> registers;
    bool answers;
};

TEST(ReadAllDump, TheLinkCheckRefusesWhatADeadBusReads) {
    const LinkCheckCase cases[] = {
        {"a chip", {0x03, 0x10, 0x4A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, true},
        {"1 to 8 the same", {0x03, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}, false},
        {"1 to 7 the same, 8 not", {0x03, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}, true},
        {"0 to 7 counting up", {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x40}, false},
        {"counting stops at 7", {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x20}, true},
        {"0xFF is never followed", {0xFE, 0xFF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, true},
        {"all 0xFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         false},
    };
    for (const LinkCheckCase& c : cases) EXPECT_EQ(vex::ReadAllLinkAnswers(c.registers), c.answers) << c.name;
}

TEST(ReadAllDump, ALinkThatFailsTwiceWritesNoFileAndKeepsTheOldOne) {
    ReadAllBench f(9);
    WriteBytes(f.DumpPath(), "an earlier dump\r\n");
    for (int reg = 1; reg <= 8; ++reg) f.board.scaler.Page(0)[reg] = 0x55;
    const size_t logged = f.board.scaler.WriteLog().size();
    f.ReadAll(false);
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{kNoAnswer});
    EXPECT_EQ(Contents(f.DumpPath()), "an earlier dump\r\n");
    EXPECT_TRUE(f.Page().CurrentDumpPath.empty());
    EXPECT_TRUE(f.Page().ReadAll->isEnabled());
    EXPECT_EQ(f.Page().bbRead->Caption(), "Read (&F6)");
    EXPECT_EQ(f.board.scaler.WriteLog().size(), logged) << "nothing was written to the chip";
}

struct MidRunFault {
    const char* name;
    int link;
    // What goes wrong; `stranger` may take the debug slave's address.
    std::function<void(board::SimBoard&, testing_support::ScriptedI2cDevice& stranger)> strike;
    // The access the message names: a port whose reads fail already loses
    // the page select's acknowledge, so that write is the one that failed.
    const char* failed = "Read";
};

class ReadAllMidRun : public testing::TestWithParam<MidRunFault> {};

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadAllMidRun,
    testing::Values(
        // The port's device goes away.
        MidRunFault{"PrinterPortReadsFail", vex::kCommIic,
                    [](board::SimBoard& b, auto&) { b.printerPort.SetReadsFailAfter(0); }, "Write"},
        MidRunFault{"DebugSlaveSilent", vex::kCommIic,
                    [](board::SimBoard& b, auto&) { b.pcBus.SetAbsent(b.DebugSlaveAddress(), true); }},
        // Garbage on the printer port: a slave at the debug slave's address
        // that takes its address but none of the commands.
        MidRunFault{"DebugSlaveAnswersGarbage", vex::kCommIic,
                    [](board::SimBoard& b, testing_support::ScriptedI2cDevice& stranger) {
                        stranger.dataAcks = {false};
                        b.pcBus.Detach(b.DebugSlaveAddress());
                        b.pcBus.Attach(b.DebugSlaveAddress(), &stranger);
                    }},
        MidRunFault{"BridgeUnplugged", vex::kCommUsb,
                    [](board::SimBoard& b, auto&) { b.SetLinkConnected(board::SimBoard::Link::Usb, false); }},
        // Garbage over the bridge: replies whose echo never matches.
        MidRunFault{"BridgeAnswersGarbage", vex::kCommUsb,
                    [](board::SimBoard& b, auto&) { b.usbBridge.SetWrongEchoTries(1 << 20); }},
        MidRunFault{"BridgeRepliesLost", vex::kCommUsb,
                    [](board::SimBoard& b, auto&) { b.usbBridge.SetLostReplies(1 << 20); }}),
    [](const testing::TestParamInfo<MidRunFault>& info) { return std::string(info.param.name); });

TEST_P(ReadAllMidRun, TheDumpStopsNamingTheRegisterAndKeepsTheEarlierFile) {
    const MidRunFault& c = GetParam();
    ReadAllBench f(9, c.link);
    const std::string earlier = Contents(std::filesystem::path(BENCHDESK_DUMP_FIXTURES) / "SeventeenPages6695HF.txt");
    WriteBytes(f.DumpPath(), earlier);
    testing_support::ScriptedI2cDevice stranger;
    // The fault strikes as the dump selects page 5, so the read of the page's
    // first register (its page register) is the first to fail.
    testing_support::FaultOnWrite fault(f.board, 0x9F, 5, [&] { c.strike(f.board, stranger); });

    f.ReadAll(false);  // no copy may be offered: an unscripted dialog fails the test

    const std::vector<std::string> messages = f.dialogs.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(),
              std::string(c.failed) + " failed at register 0x9F on page 5: the dump stopped there and wrote no file.");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Save OK"), 0);
    EXPECT_TRUE(Contents(f.DumpPath()) == earlier) << "the earlier dump is kept byte for byte";
    EXPECT_TRUE(f.Page().CurrentDumpPath.empty());
    EXPECT_LT(f.Page().ProgressBarReadAll->Position(), 100);
    EXPECT_TRUE(f.Page().ReadAll->isEnabled());
    EXPECT_EQ(f.Page().bbRead->Caption(), "Read (&F6)");
}

// The debug slave as it is, except that it takes no register write's index
// or value any more (sub-addresses 0x01 and 0x00): reads still come through.
struct WritesRefused final : board::I2cDevice {
    explicit WritesRefused(board::I2cDevice& slave) : slave(slave) {}
    bool Begin(bool read) override {
        bytes = 0;
        return slave.Begin(read);
    }
    bool Write(uint8_t byte) override {
        if (bytes++ == 0) sub = byte;
        return (sub != 0x00 && sub != 0x01) && slave.Write(byte);
    }
    uint8_t Read() override { return slave.Read(); }
    board::I2cDevice& slave;
    int bytes = 0;
    uint8_t sub = 0;
};

// A port that stops acknowledging writes while its reads still come through,
// from page 5 on: page 5 reads whole (it has no ports), and the dump stops
// at page 6's select, saying it was a write.
TEST(ReadAllDump, AWriteTheSlaveRefusesIsToldAsAWriteFailure) {
    ReadAllBench f(9);
    WritesRefused refusing(f.board.debugSlave);
    testing_support::FaultOnWrite fault(f.board, 0x9F, 5, [&] {
        f.board.pcBus.Detach(f.board.DebugSlaveAddress());
        f.board.pcBus.Attach(f.board.DebugSlaveAddress(), &refusing);
    });

    f.ReadAll(false);

    const std::vector<std::string> messages = f.dialogs.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Write failed at register 0x9F on page 6: the dump stopped there and wrote no file.");
    EXPECT_FALSE(std::filesystem::exists(f.DumpPath()));
}

TEST(ReadAllDump, ADumpThatCannotBeWrittenSaysSoAndOffersNoCopy) {
    ReadAllBench f(4);
    std::filesystem::create_directories(f.DumpPath());  // a folder in the way
    f.ReadAll(false);
    const std::vector<std::string> messages = f.dialogs.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("The register dump could not be written.", 0), 0u) << messages[0];
    EXPECT_TRUE(f.Page().CurrentDumpPath.empty());
    EXPECT_TRUE(std::filesystem::is_directory(f.DumpPath()));
}

// The copy after a good dump, on a dump file already there.
struct CopyCase {
    const char* name;
    const char* chosen;      // relative to the test's folder; "" cancels; "=" the dump itself
    const char* existing;    // "" : no file there before
    int overwriteAnswer;     // 0: not asked
    const char* copiedTo;    // "" : no copy
    std::vector<std::string> messages;
};

class ReadAllCopy : public testing::TestWithParam<CopyCase> {};

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadAllCopy,
    testing::Values(CopyCase{"Cancel", "", "", 0, "", {}},
                    CopyCase{"NewName", "copy", "", 0, "copy.txt", {"Save OK"}},
                    CopyCase{"NameWithTxt", "a.txt.bak", "", 0, "a.txt.bak", {"Save OK"}},
                    CopyCase{"UpperCaseTxt", "copy.TXT", "", 0, "copy.TXT.txt", {"Save OK"}},
                    CopyCase{"OverwriteYes", "old.txt", "old", ui::IDYES, "old.txt",
                             {"Same file is exited,recover it ?"}},
                    CopyCase{"OverwriteNo", "old.txt", "old", ui::IDNO, "", {"Same file is exited,recover it ?"}},
                    CopyCase{"MissingFolder", "no/such/folder/copy.txt", "", 0, "", {"Save Fail\nCannot write "}},
                    CopyCase{"TheDumpItself", "=", "", 0, "",
                             {"This is the register dump itself; nothing was copied."}}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST_P(ReadAllCopy, CopiesAsAskedAndGivesTheSaveButtonBack) {
    const CopyCase& c = GetParam();
    ReadAllBench f(1);
    const std::string dump = "_ScalerType 0x07#\r\n_0x00:0x25\r\n";
    WriteBytes(f.DumpPath(), dump);
    const std::filesystem::path folder = f.systemFolder.path();
    if (std::string(c.existing).size() > 0) WriteBytes(folder / c.chosen, c.existing);
    const std::string chosen = std::string(c.chosen) == "=" ? f.DumpPath().string() : (folder / c.chosen).string();
    f.dialogs.AnswerSaveFile(std::string(c.chosen).empty() ? std::nullopt : std::optional<std::string>(chosen));
    if (c.overwriteAnswer != 0) f.dialogs.AnswerMessageBox(c.overwriteAnswer);

    f.Page().SaveReadAllCopy();

    // A failed copy's message goes on with the file and why.
    std::vector<std::string> messages = f.dialogs.Messages();
    if (messages.size() == 1 && c.messages.size() == 1 && c.messages[0].ends_with("Cannot write ")) {
        EXPECT_EQ(messages[0].rfind(c.messages[0] + chosen + ": ", 0), 0u) << messages[0];
        messages = c.messages;
    }
    EXPECT_EQ(messages, c.messages);
    ASSERT_FALSE(f.dialogs.Calls().empty());
    EXPECT_EQ(f.dialogs.Calls().front().file.filter, "Text files (*.txt)|*.txt");
    if (std::string(c.copiedTo).size() > 0) {
        EXPECT_EQ(Contents(folder / c.copiedTo), dump);
    }
    if (std::string(c.existing).size() > 0 && c.overwriteAnswer == ui::IDNO) {
        EXPECT_EQ(Contents(folder / c.chosen), c.existing);
    }
    EXPECT_EQ(Contents(f.DumpPath()), dump);
    EXPECT_TRUE(f.Main().gamma->Btn_GTSave->isEnabled());
}

TEST(ReadAllDump, WithoutADumpTheCopyAsksForOneFirst) {
    ReadAllBench f(1);
    f.Page().SaveReadAllCopy();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"You should read all registers first"});
}

TEST(ReadAllDump, EnableReadAllSwitchesTheGroupAndSizesTheWindow) {
    ReadAllBench f(1);
    vex::ControlRegisterPage& page = f.Page();
    EXPECT_TRUE(page.ReadAll->isEnabled());
    EXPECT_TRUE(page.CompareAll->isEnabled());
    EXPECT_TRUE(page.LoadCompareFile->isEnabled());
    EXPECT_EQ(f.Main().ClientHeight(), 592);

    page.CheckBoxDisableReadAll->click();
    EXPECT_FALSE(page.ReadAll->isEnabled());
    EXPECT_FALSE(page.CompareAll->isEnabled());
    EXPECT_FALSE(page.LoadCompareFile->isEnabled());
    EXPECT_EQ(f.Main().ClientWidth(), 844);
    EXPECT_EQ(f.Main().ClientHeight(), 565);

    // On another tab the window keeps its size when the group is enabled.
    f.PickTab(vex::TfMainForm::kTabGamma);
    const int height = f.Main().ClientHeight();
    page.CheckBoxDisableReadAll->click();
    EXPECT_TRUE(page.ReadAll->isEnabled());
    EXPECT_EQ(f.Main().ClientHeight(), height);
}

}  // namespace
