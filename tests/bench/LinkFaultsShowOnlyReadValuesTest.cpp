// The register bench over a link that goes silent, answers garbage or is
// gone, per link (printer port, USB bridge, RS-232): after a page read, a
// page change, an IIC Device read, Enter in the grid, a step of the bit
// editor and a Read under a grid compare, no cell, image or panel holds a
// value the board did not give; on the healthy link the same actions read
// and write exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/BitEditorWindow.h"
#include "bench/CompareDifferenceWindow.h"
#include "bench/GridCompare.h"
#include "bench/PageFiles.h"
#include "bench/RegisterTables.h"
#include "bench/TimingDecoding.h"
#include "bench/TimingInformationPanel.h"
#include "device/TimingRegisters.h"
#include "link/HexText.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/LinkNames.h"

namespace link_faults {

using testing_support::CommName;
using testing_support::MainWindowBench;
using Cells = std::array<std::string, 256>;

using testing_support::LinkFault;

// A link and how it fails; no fault: healthy.
struct FaultCase {
    int link;
    std::optional<LinkFault> fault;
};

std::string FaultName(std::optional<LinkFault> fault) {
    if (!fault) return "Healthy";
    std::string name = testing_support::LinkFaultName(*fault);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

constexpr int kModel = 9;  // pages behind 0x9F, the timing panel's own reads
constexpr uint8_t kReg = 0x31;
// How long a frame reply that is not coming is waited for.
constexpr int kGivenUpMs = 20;

// The started program on a model-9 board over one link, the timing panel
// on, the device EEPROM filled, and the page read once while the link works.
struct FaultBench : MainWindowBench {
    explicit FaultBench(const FaultCase& c) : MainWindowBench(kModel), fault(c) {
        app.fConfigForm->rgCom->SetItemIndex(c.link);
        vex::SetCommType(app.link, c.link);
        auto& eeprom = board.deviceEeprom.Data();
        for (size_t i = 0; i < eeprom.size(); ++i) eeprom[i] = static_cast<uint8_t>(0xC0 ^ (i * 7));
        board.scaler.Set(kReg, 0x91);
        // The timing panel's port reads start by writing 0 to its index.
        board.scaler.Set(vex::timing_registers::kDisplayIndex, 0);
        Page().Timinginfo->SetChecked(true);
        Page().bbRead->Click();
        ClearLogs();
    }

    vex::ControlRegisterPage& Page() { return *Main().controlRegister; }
    vex::IicDevicePage& Device() { return *Main().iicDevice; }
    vex::TAdjustWindow& Editor() { return *app.AdjustWindow; }
    const std::array<uint8_t, 256>& Image() { return Main().bench.PageImage; }
    bool Failing() const { return fault.fault.has_value(); }

    // The link goes wrong now (StrikeLinkFault); a serial port that is
    // pulled out goes at a halt sent first, so it is gone before the action.
    // Only from then on is a frame reply given up on soon: one that is on
    // its way comes however late a loaded machine lets it.
    void Break() {
        if (!Failing()) return;
        app.link.SetFrameReplyTimeout(kGivenUpMs);
        testing_support::StrikeLinkFault(board, fault.link, *fault.fault);
        if (fault.link == vex::kCommRs232 && fault.fault == LinkFault::Gone) {
            Page().bbStop->Click();
            ASSERT_TRUE(board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
        }
    }

    // Over RS-232 a write of kReg gets no reply: the MCU has its frame once
    // the peer lists it. A port that is gone takes none.
    void WriteFrameArrived(uint8_t value) {
        if (fault.link != vex::kCommRs232 || fault.fault == LinkFault::Gone) return;
        const board::McuSerialPeer::Frame write = {0x5D, vex::BoardLink::kScalerFrameAddress, kReg, value, 0x00};
        for (;;) {
            const auto frames = board.serialPeer.ReceivedFrames();
            if (std::find(frames.begin(), frames.end(), write) != frames.end()) return;
            ASSERT_TRUE(board.serialPeer.WaitForFrames(frames.size() + 1, std::chrono::seconds(5)));
        }
    }

    Cells Grid(const ui::StringGrid& grid) {
        Cells cells;
        for (int offset = 0; offset < 256; ++offset) cells[offset] = grid.Cells(offset % 16 + 1, offset / 16 + 1);
        return cells;
    }

    std::array<std::string, vex::kTimingFieldCount> Panel() {
        std::array<std::string, vex::kTimingFieldCount> texts;
        for (int field = 0; field < vex::kTimingFieldCount; ++field) {
            texts[field] = Page().timingPanel->Field(field)->Text();
        }
        return texts;
    }

    // What the bench must show for kReg after a write of value: what the
    // chip holds (the value when the link reported the write done, else
    // the value before, 0x91). Two faults cannot be told on a write, and the
    // bench then shows what the link reported written: noise on the printer
    // port's status line that gives every acknowledge of a write looks like
    // a board that took it, and a serial write frame gets no answer, so one
    // a silent MCU never carried out looks like one it did.
    uint8_t ShownAfterWrite(bool written, uint8_t value) {
        const uint8_t chip = board.scaler.Get(kReg);
        const bool noiseLooksTaken = fault.link == vex::kCommIic && fault.fault == LinkFault::Garbage && written;
        const bool silentSerial = fault.link == vex::kCommRs232 && fault.fault == LinkFault::Silent;
        if (noiseLooksTaken || silentSerial) return value;
        EXPECT_EQ(chip, written ? value : 0x91);
        return chip;
    }

    void Type(ui::StringGrid& grid, int offset, const std::string& text) {
        grid.ClickCell(offset % 16 + 1, offset / 16 + 1);
        grid.TypeText(text);
    }

    FaultCase fault;
};

// A failed page read shows no value anywhere in the grid; the image stays.
void ExpectNothingShown(FaultBench& f, const std::array<uint8_t, 256>& imageBefore) {
    EXPECT_EQ(f.Image(), imageBefore) << "the image keeps the page read before";
    EXPECT_EQ(f.Grid(*f.Page().sgCR), Cells{}) << "no cell shows a value";
    EXPECT_NE(f.Page().lbStatus->Caption(), "  O.K.");
}

class LinkFaults : public ::testing::TestWithParam<FaultCase> {};

std::vector<FaultCase> AllCases() {
    std::vector<FaultCase> cases;
    for (const int link : {vex::kCommIic, vex::kCommUsb, vex::kCommRs232}) {
        cases.push_back({link, std::nullopt});
        for (const LinkFault fault : {LinkFault::Silent, LinkFault::Garbage, LinkFault::Gone}) {
            cases.push_back({link, fault});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Links, LinkFaults, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return CommName(info.param.link) + "_" + FaultName(info.param.fault);
                         });

TEST_P(LinkFaults, APageChangeShowsOnlyTheBoardsPageAndEmptiesTheTimingPanel) {
    FaultBench f(GetParam());
    const auto before = f.Image();
    const bool panelFilled = f.fault.link != vex::kCommRs232;  // serial page reads never fill it
    EXPECT_EQ(f.Panel()[vex::kFieldDCLK].empty(), !panelFilled);
    f.Break();
    MainWindowBench::Pick(*f.Page().PageSelect, 2);
    if (f.Failing()) {
        ExpectNothingShown(f, before);
        EXPECT_EQ(f.Panel(), (std::array<std::string, vex::kTimingFieldCount>{}))
            << "no timing of the page shown before";
        return;
    }
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  O.K.");
    EXPECT_EQ(f.board.scaler.SelectedPage(), 2);
    EXPECT_EQ(f.Image(), f.ScalerView());
    EXPECT_EQ(f.Grid(*f.Page().sgCR), MainWindowBench::HexCells(f.ScalerView()));
    EXPECT_EQ(f.Panel()[vex::kFieldDCLK].empty(), !panelFilled);
}

TEST_P(LinkFaults, AnIicDeviceReadShowsOnlyTheDevicesBytesAndSaveFileKeepsTheImage) {
    FaultBench f(GetParam());
    f.PickTab(vex::TfMainForm::kTabIicDevice);
    f.Device().bbIICReadClick();
    const auto& eeprom = f.board.deviceEeprom.Data();
    ASSERT_EQ(f.Device().lbEE->Caption(), "  O.K.");
    ASSERT_EQ(f.Image()[0x13], eeprom[0x13]);
    const auto before = f.Image();
    f.Break();
    f.Device().bbIICReadClick();
    if (f.Failing()) {
        EXPECT_EQ(f.Device().lbEE->Caption(), "  Read failed");
        EXPECT_EQ(f.Image(), before);
        EXPECT_EQ(f.Grid(*f.Device().sgIIC), Cells{});
    } else {
        EXPECT_EQ(f.Device().lbEE->Caption(), "  O.K.");
        for (int offset = 0; offset < 256; ++offset) {
            ASSERT_EQ(f.Image()[offset], eeprom[offset]) << offset;
            ASSERT_EQ(f.Grid(*f.Device().sgIIC)[offset], vex::HexByte(eeprom[offset])) << offset;
        }
    }
    // "Save File" writes the image: the device's bytes as last read.
    const std::filesystem::path file = f.systemFolder / "device.ksx";
    f.dialogs.AnswerSaveFile(file.string());
    f.Main().tlSave->Click();
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(saved, std::string(eeprom.begin(), eeprom.end()));
}

TEST_P(LinkFaults, EnterShowsWhatTheChipHolds) {
    FaultBench f(GetParam());
    f.Break();
    f.Type(*f.Page().sgCR, kReg, "5A\r");
    f.WriteFrameArrived(0x5A);
    const bool written = f.Page().lbStatus->Caption() == "  O.K.";
    const uint8_t shown = f.ShownAfterWrite(written, 0x5A);
    EXPECT_EQ(f.Page().sgCR->Cells(kReg % 16 + 1, kReg / 16 + 1), vex::HexByte(shown));
    EXPECT_EQ(f.Image()[kReg], shown);
    // A write fails where the link can tell: no acknowledge on the printer
    // port, a bridge or serial port that is gone. Replies that are lost or
    // garbage do not touch a write.
    if (f.fault.fault != LinkFault::Garbage || f.fault.link != vex::kCommIic) {
        const bool told = f.fault.link == vex::kCommIic || f.fault.fault == LinkFault::Gone;
        EXPECT_EQ(written, !f.Failing() || !told);
    }
}

// A step of the bit editor whose write fails goes back to what the chip
// holds; once a Read on the failing link has emptied the register's cell,
// the register has no value, and a step is refused without a write.
TEST_P(LinkFaults, ABitEditorStepThatFailsGoesBackToWhatTheChipHolds) {
    FaultBench f(GetParam());
    f.Editor().QuickAdjust->click();
    f.Page().sgCR->ClickCell(kReg % 16 + 1, kReg / 16 + 1);
    ASSERT_EQ(f.Editor().state.AdjustValue, 0x91);
    f.Break();
    f.ClearLogs();
    f.Editor().slCR->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    f.WriteFrameArrived(0x92);
    const bool written = f.Page().lbStatus->Caption() == "  O.K.";
    const uint8_t shown = f.ShownAfterWrite(written, 0x92);
    EXPECT_EQ(f.Editor().state.AdjustValue, shown);
    EXPECT_EQ(f.Editor().AWhexdata->Caption(), vex::HexByte(shown));
    EXPECT_EQ(f.Editor().slCR->Position(), shown);
    EXPECT_EQ(f.Image()[kReg], shown);
    EXPECT_EQ(f.Page().sgCR->Cells(kReg % 16 + 1, kReg / 16 + 1), vex::HexByte(shown));

    f.Page().bbRead->Click();
    const std::string cell = f.Page().sgCR->Cells(kReg % 16 + 1, kReg / 16 + 1);
    EXPECT_EQ(cell.empty(), f.Failing());
    EXPECT_EQ(f.Editor().AWhexdata->Caption(), cell) << "the editor shows what the cell shows";
    const size_t writes = f.board.scaler.Writes().size();
    const size_t frames = f.board.serialPeer.ReceivedFrames().size();
    const int position = f.Editor().slCR->Position();
    f.Editor().slCR->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (!f.Failing()) {
        if (f.fault.link == vex::kCommRs232) f.board.serialPeer.WaitForFrames(frames + 1, std::chrono::seconds(2));
        EXPECT_EQ(f.board.scaler.Get(kReg), 0x93);
        return;
    }
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  Not sent: no value");
    EXPECT_EQ(f.Editor().slCR->Position(), position) << "the bar stays";
    EXPECT_EQ(f.board.scaler.Writes().size(), writes);
    EXPECT_EQ(f.board.serialPeer.ReceivedFrames().size(), frames) << "no frame goes out";
    EXPECT_EQ(f.Page().sgCR->Cells(kReg % 16 + 1, kReg / 16 + 1), "");
}

// A grid compare shown against a file that differs from the page in one
// register (the lines listed go to shown), whose value the chip then takes:
// a Read that compares the page again lists nothing. The register is
// returned.
uint8_t CompareWithAFileTheChipThenHolds(FaultBench& f, std::vector<std::string>& shown) {
    // A register the compare lists: neither a port pair nor volatile.
    uint8_t reg = 0x20;
    while (vex::IsPortPairReg(reg, 1, f.Page().ModelSlot) || vex::IsVolatileReg(reg, 1, f.Page().ModelSlot)) ++reg;
    const uint8_t value = f.Image()[reg];
    std::array<uint8_t, 256> file = f.Image();
    file[reg] = static_cast<uint8_t>(value ^ 0x77);
    const std::filesystem::path path = f.systemFolder / "compare.ksx";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), 256);
    f.dialogs.AnswerOpenFile(path.string(), vex::PageFiles::kPageFileFilter);
    f.Page().compare->Button3->Click();
    shown = f.app.CompResult->Lines();
    EXPECT_EQ(shown, std::vector<std::string>{vex::GridCompare::DifferenceLine(reg, value, file[reg])});
    f.dialogs.ClearCalls();
    f.board.scaler.Set(reg, file[reg]);
    return reg;
}

// Read while a grid compare is shown: a page read whole is shown and
// compared again; a failed one shows no value, keeps the image and the
// timing panel empty, and compares nothing (the list stays the last one).
TEST_P(LinkFaults, AReadShowsOnlyTheBoardsPageAndComparesOnlyWhatItRead) {
    FaultBench f(GetParam());
    std::vector<std::string> shown;
    const uint8_t reg = CompareWithAFileTheChipThenHolds(f, shown);
    ASSERT_EQ(shown.size(), 1u);
    const uint8_t fileValue = f.board.scaler.Get(reg);
    const auto before = f.Image();
    f.Break();
    f.Page().bbRead->Click();
    if (f.Failing()) {
        ExpectNothingShown(f, before);
        EXPECT_EQ(f.Panel(), (std::array<std::string, vex::kTimingFieldCount>{})) << "the timing panel is empty";
        EXPECT_EQ(f.app.CompResult->Lines(), shown) << "nothing new is listed";
        EXPECT_EQ(f.Main().bench.DiffCount, 1);
        for (const std::string& message : f.dialogs.Messages()) {
            EXPECT_EQ(message.find("different"), std::string::npos) << message;
            EXPECT_EQ(message.find("page"), std::string::npos) << message;
        }
        return;
    }
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  O.K.");
    EXPECT_EQ(f.Image(), f.ScalerView());
    EXPECT_EQ(f.Image()[reg], fileValue);
    EXPECT_EQ(f.Grid(*f.Page().sgCR), MainWindowBench::HexCells(f.ScalerView()));
    EXPECT_EQ(f.app.CompResult->Lines(), std::vector<std::string>{}) << "the page now equals the file";
    EXPECT_EQ(f.Main().bench.DiffCount, 0);
}


// Over the bridge, register 0x52's read is answered with garbage: nothing
// made from it is written back. The bridge's request log shows the page
// register selected right after that read; the only write of 0x52 puts
// back the value the page read gave (the chip's own).
TEST(LinkFaultsOverTheBridge, AGarbageReplyToRegister52IsNeverWrittenBack) {
    FaultBench f({vex::kCommUsb, std::nullopt});
    f.board.scaler.Set(0x52, 0x12);
    f.board.usbBridge.ClearLog();
    f.board.usbBridge.SetGarbageReplies(1);
    const auto writesBefore = f.board.scaler.Writes().size();

    EXPECT_FALSE(f.Page().RegReadPage(2));
    EXPECT_EQ(f.Page().lbStatus->Caption(), "  Read failed");

    const auto requests = f.board.usbBridge.OutBlocks();
    ASSERT_GE(requests.size(), 3u);
    const std::vector<uint8_t>& read52 = requests[0].bytes;
    EXPECT_EQ(read52.at(5), 0x07);
    EXPECT_EQ(read52.at(2), 0x52);
    const std::vector<uint8_t>& next = requests[1].bytes;
    EXPECT_EQ(next.at(5), 0x11) << "a write request";
    EXPECT_EQ(next.at(1), 0x01) << "of a register's number";
    EXPECT_EQ(next.at(6), 0x9F) << "the page register's, not 0x52's";
    const auto& writes = f.board.scaler.Writes();
    for (size_t i = writesBefore; i < writes.size(); ++i) {
        if (writes[i].first == 0x52) {
            EXPECT_EQ(writes[i].second, 0x12) << "0x52 only ever gets its own value";
        }
    }
}

// The serial port vanishes after the first row's reply: no row is copied
// from the stale reply buffer, and the page shows no value.
TEST(LinkFaultsOverSerial, APortThatVanishesDuringAPageReadLeavesNoRow) {
    FaultBench f({vex::kCommRs232, std::nullopt});
    const auto before = f.Image();
    f.board.scaler.Set(kReg, 0x3C);
    f.board.serialPeer.SetGoneAfterFrames(2);  // the halt and row 0's read
    // Row 0's reply is waited for long enough for a busy machine: the read
    // goes on to row 1, at which the port goes.
    f.app.link.SetFrameReplyTimeout(300);
    EXPECT_FALSE(f.Page().RegReadPage(0));
    ExpectNothingShown(f, before);
    ASSERT_TRUE(f.board.serialPeer.WaitForFrames(3, std::chrono::seconds(2)));
    EXPECT_EQ(f.board.serialPeer.ReceivedFrames().size(), 3u) << "nothing reached the port after it went";
}


// The page comes whole, then the link fails in a later step of the Read:
// the timing panel's reads, or the page register put back. The grid shows
// the page, the status the failure, and the compare shown follows the page
// it shows: the register whose value the chip took from the file is no
// longer listed.
TEST(LinkFaultsAfterThePage, AReadWhosePageCameWholeComparesThePageItShows) {
    struct Case {
        const char* name;
        uint8_t reg;  // the store in whose transfer the link fails
        int count;
        const char* status;
    };
    const Case cases[] = {
        {"timing read", vex::timing_registers::kDisplayIndex, 1, "  Read failed"},
        {"page register put back", vex::timing_registers::kMeasureControl, 2, "  Write failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultBench f({vex::kCommIic, std::nullopt});
        std::vector<std::string> shown;
        const uint8_t reg = CompareWithAFileTheChipThenHolds(f, shown);
        ASSERT_EQ(shown.size(), 1u);
        const testing_support::FaultOnWrite fault(f.board, c.reg, std::nullopt,
                                                  testing_support::DebugSlaveGoesSilent(f.board), c.count);
        f.Page().bbRead->Click();
        EXPECT_EQ(f.Page().lbStatus->Caption(), c.status);
        EXPECT_EQ(f.Image()[reg], f.board.scaler.Get(reg)) << "the page was read";
        EXPECT_EQ(f.Grid(*f.Page().sgCR), MainWindowBench::HexCells(f.Image()));
        EXPECT_EQ(f.app.CompResult->Lines(), std::vector<std::string>{}) << "the page shown equals the file";
        EXPECT_EQ(f.Main().bench.DiffCount, 0);
    }
}


// A page change whose page the timing panel is not refreshed from empties
// the panel, as Read does, instead of keeping the timing of the page shown
// before: a page that looks like a dead bus (a slave holding SDA low gives
// 00 everywhere, with every acknowledge), or a page read over RS-232, whose
// reads never fill the panel (the panel filled by a printer-port read).
TEST(LinkFaultsPageChange, APageTheTimingPanelIsNotRefreshedFromEmptiesIt) {
    struct Case {
        const char* name;
        void (*change)(FaultBench& f);
    };
    const Case cases[] = {
        {"dead bus", [](FaultBench& f) { f.board.printerPort.SetSdaHeldLow(true); }},
        {"RS-232",
         [](FaultBench& f) {
             f.app.fConfigForm->rgCom->SetItemIndex(vex::kCommRs232);
             vex::SetCommType(f.app.link, vex::kCommRs232);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultBench f({vex::kCommIic, std::nullopt});
        ASSERT_FALSE(f.Panel()[vex::kFieldDCLK].empty());
        c.change(f);
        MainWindowBench::Pick(*f.Page().PageSelect, 2);
        EXPECT_EQ(f.Panel(), (std::array<std::string, vex::kTimingFieldCount>{}))
            << "no timing of the page shown before";
    }
}

}  // namespace link_faults
