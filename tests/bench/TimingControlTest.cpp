// The Timing Control tab on the simulated board: window panels, control
// bytes and swap switches over each link, down to the timing controller's
// bytes and the frames on the serial line.

#include <gtest/gtest.h>

#include <QRadioButton>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <memory>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/IicDevicePage.h"
#include "bench/TimingControlPage.h"
#include "board/ScalerTiming.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/LinkNames.h"
#include "ui/UserInput.h"

namespace {

using testing_support::MainWindowBench;
using Frame = board::McuSerialPeer::Frame;

struct TconBench : MainWindowBench {
    explicit TconBench(int link = vex::kCommIic, uint8_t scalerType = 1) : timing(board.scaler) {
        app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(app.link, link);
        app.link.SetScalerType(scalerType);
        if (scalerType == vex::kNoScalerType) timing.SetTconPorts(0x95, 0x96);
        ClearLogs();
        writesMark = board.scaler.Writes().size();
    }
    vex::TimingControlPage& Tab() { return *Main().timingControl; }
    vex::TimingControlPage::WindowPanel& Panel(int p) { return Tab().panels[static_cast<size_t>(p)]; }
    void Fill(int p, const std::string& window, std::vector<std::string> texts) {
        Panel(p).cbTCON->SetText(window);
        Panel(p).edTCVS->SetText(texts[0]);
        Panel(p).edTCVE->SetText(texts[1]);
        Panel(p).edTCHS->SetText(texts[2]);
        Panel(p).edTCHE->SetText(texts[3]);
        Panel(p).edTCCR->SetText(texts[4]);
    }
    std::vector<std::string> Shown(int p) {
        auto& panel = Panel(p);
        return {panel.edTCVS->Text(), panel.edTCVE->Text(), panel.edTCHS->Text(), panel.edTCHE->Text(),
                panel.edTCCR->Text()};
    }
    std::vector<uint8_t> Tcon(int first, int count) {
        const auto lock = board.Lock();
        return {timing.Tcon().begin() + first, timing.Tcon().begin() + first + count};
    }
    // The frames after the halts, once `count` of them have come.
    std::vector<Frame> FramesBesideHalts(size_t count) {
        std::vector<Frame> frames;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            frames.clear();
            for (const Frame& frame : board.serialPeer.ReceivedFrames()) {
                if (frame[0] != 0x5A) frames.push_back(frame);
            }
            if (frames.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return frames;
    }

    board::ScalerTiming timing;
    size_t writesMark = 0;
};

const std::vector<uint8_t> kWindow13Bytes = {0x23, 0x41, 0x56, 0x89, 0xA7, 0xBC, 0x5A};
const std::vector<std::string> kWindow13Texts = {"123", "456", "789", "ABC", "5A"};

class TimingControlPerLink : public ::testing::TestWithParam<int> {};

using testing_support::LinkName;

INSTANTIATE_TEST_SUITE_P(Links, TimingControlPerLink,
                         ::testing::Values(vex::kCommIic, vex::kCommRs232, vex::kCommDdcci, vex::kCommUsb), LinkName);

TEST_P(TimingControlPerLink, AWindowIsPackedIntoItsSevenBytesAndReadsBack) {
    TconBench f(GetParam());
    f.Fill(2, "13", kWindow13Texts);
    f.Panel(2).bTCONWirte->Click();
    if (GetParam() == vex::kCommRs232) {
        std::vector<Frame> expected;
        for (int i = 0; i < 7; ++i) {
            expected.push_back({0x5D, 0x74, 0x8B, static_cast<uint8_t>(0x70 + i), 0x00});
            expected.push_back({0x5D, 0x74, 0x8C, kWindow13Bytes[static_cast<size_t>(i)], 0x00});
        }
        EXPECT_EQ(f.FramesBesideHalts(14), expected);
    }
    EXPECT_EQ(f.Tcon(0x70, 7), kWindow13Bytes);
    EXPECT_EQ(f.Tcon(0x68, 8), std::vector<uint8_t>(8, 0)) << "nothing else written";

    // Read takes the window from the list's selected item.
    f.Fill(4, "", {"", "", "", "", ""});
    f.Panel(4).cbTCON->SetItemIndex(13);
    f.Panel(4).bTCONRead->Click();
    EXPECT_EQ(f.Shown(4), kWindow13Texts);
}

TEST(TimingControl, ReadShowsAtLeastTwoHexDigitsAndTheParallelPortFetchesAtSubAddress00) {
    TconBench f;
    {
        const auto lock = f.board.Lock();
        f.timing.Tcon()[0x08] = 0x0F;  // window 0: V start 0x00F, V end 0x100
        f.timing.Tcon()[0x09] = 0x10;
        f.timing.Tcon()[0x0A] = 0x00;
    }
    f.Panel(0).bTCONRead->Click();
    EXPECT_EQ(f.Shown(0), (std::vector<std::string>{"0F", "100", "00", "00", "00"}));
    const auto transactions = f.Transactions();
    EXPECT_NE(std::find(transactions.begin(), transactions.end(), "S @6A+ 41+ 8C+ P"), transactions.end());
    EXPECT_NE(std::find(transactions.begin(), transactions.end(), "S @6A+ 00+ Sr @6B+ r0F- P"), transactions.end());
}

TEST(TimingControl, ABadWindowNumberIsRefusedWithAMessageAndNothingReachesTheBus) {
    for (const char* text : {"14", "-1", "x", "", "3a", "256"}) {
        SCOPED_TRACE(std::string("window \"") + text + "\"");
        TconBench f;
        f.Fill(0, text, kWindow13Texts);
        f.Panel(0).bTCONWirte->Click();
        ASSERT_EQ(f.dialogs.Messages().size(), 1u);
        EXPECT_NE(f.dialogs.Messages()[0].find("0 to 13"), std::string::npos);
        EXPECT_TRUE(f.Transactions().empty());
        EXPECT_EQ(f.board.scaler.Writes().size(), f.writesMark);
    }
}

TEST(TimingControl, ControlBytesOverTheSerialLinkWriteTwelveFramesAndReadFromTheReplies) {
    TconBench f(vex::kCommRs232);
    const char* const texts[] = {"11", "22", "33", "44", "55", "66"};
    for (int k = 0; k < 6; ++k) f.Tab().edCR(k)->SetText(texts[k]);
    f.Tab().BitBtn1->Click();
    std::vector<Frame> expected;
    for (int k = 0; k < 6; ++k) {
        expected.push_back({0x5D, 0x74, 0x8B, static_cast<uint8_t>(k), 0x01});
        expected.push_back({0x5D, 0x74, 0x8C, static_cast<uint8_t>(0x11 * (k + 1)), 0x01});
    }
    EXPECT_EQ(f.FramesBesideHalts(12), expected) << "twelve write frames, no read";
    EXPECT_EQ(f.Tcon(0, 6), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));

    for (int k = 0; k < 6; ++k) f.Tab().edCR(k)->SetText("");
    {
        const auto lock = f.board.Lock();
        for (int k = 0; k < 6; ++k) f.timing.Tcon()[static_cast<size_t>(k)] = static_cast<uint8_t>(0xA0 + k);
    }
    f.Tab().bbTCON->Click();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f.Tab().edCR(k)->Text(), std::string("A").append(std::to_string(k)));
}

TEST(TimingControl, ControlBytesOverTheParallelPortAndEnterWritesOne) {
    TconBench f;
    {
        const auto lock = f.board.Lock();
        for (int k = 0; k < 6; ++k) f.timing.Tcon()[static_cast<size_t>(k)] = static_cast<uint8_t>(0x0A + k);
    }
    f.Tab().bbTCON->Click();
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f.Tab().edCR(k)->Text(), std::string("0") + char(0x41 + k));

    f.Tab().edCR03->SetText("7");
    ui::SendKey(*f.Tab().edCR03, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(f.Tcon(3, 1), std::vector<uint8_t>{0x0D}) << "only Enter writes";
    f.Tab().edCR03->SetText("7");
    ui::SendKey(*f.Tab().edCR03, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(f.Tcon(3, 1), std::vector<uint8_t>{0x07});

    for (int k = 0; k < 6; ++k) f.Tab().edCR(k)->SetText(std::string("F").append(std::to_string(k)));
    f.Tab().BitBtn1->Click();
    EXPECT_EQ(f.Tcon(0, 6), (std::vector<uint8_t>{0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5}));
}

// A transfer the link reports as failed ends the action with a message
// naming it; a read then leaves its edits empty, never showing invented or
// earlier bytes.
TEST(TimingControl, AFailedTransferStopsTheActionAndShowsNoBytes) {
    using Link = board::SimBoard::Link;
    using testing_support::LinkFailure;
    using testing_support::MidRunFault;
    struct Case {
        const char* name;
        int link;
        LinkFailure failure;
        std::function<void(TconBench&)> act;
        std::string message;  // empty: the link went mid-run, at a place the test does not pin
        std::vector<std::string> window;        // panel 2's edits afterwards
        std::vector<std::string> controlBytes;  // the six control edits afterwards
    };
    const LinkFailure slaveGoneAtThirdIndex = LinkFailure::At(MidRunFault::DebugSlaveGone, 0x8B, 3);
    const std::vector<std::string> typed(6, "77");
    const std::vector<std::string> emptyWindow(5, "");
    const Case cases[] = {
        {"window read, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](TconBench& f) { f.Panel(2).bTCONRead->Click(); },
         "Reading window 2 stopped: writing register 0x8B failed.", emptyWindow, typed},
        {"window read, debug slave gone mid-run", vex::kCommIic, slaveGoneAtThirdIndex,
         [](TconBench& f) { f.Panel(2).bTCONRead->Click(); }, "", emptyWindow, typed},
        {"window read, bridge replies lost mid-run", vex::kCommUsb,
         LinkFailure::At(MidRunFault::BridgeRepliesLost, 0x8B, 3), [](TconBench& f) { f.Panel(2).bTCONRead->Click(); },
         "", emptyWindow, typed},
        {"window write, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb),
         [](TconBench& f) { f.Panel(2).bTCONWirte->Click(); },
         "Writing window 2 stopped: writing register 0x8B failed.", kWindow13Texts, typed},
        {"control bytes read, debug slave gone mid-run", vex::kCommIic, slaveGoneAtThirdIndex,
         [](TconBench& f) { f.Tab().bbTCON->Click(); }, "", kWindow13Texts, {"0A", "0B", "", "", "", ""}},
        {"control bytes write, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](TconBench& f) { f.Tab().BitBtn1->Click(); },
         "Writing the TCON control bytes stopped: writing register 0x8B failed.", kWindow13Texts, typed},
        {"Enter in TC_CTRL3, bridge unplugged", vex::kCommUsb, LinkFailure::Cut(Link::Usb),
         [](TconBench& f) { ui::SendKey(*f.Tab().edCR03, Qt::Key_Return, Qt::NoModifier, "\r"); },
         "Writing TC_CTRL3 stopped: writing register 0x8B failed.", kWindow13Texts, typed},
        {"swap switch, board off the printer port", vex::kCommIic, LinkFailure::Cut(Link::PrinterPort),
         [](TconBench& f) { f.Tab().swaps[3]->SetItemIndex(1); },
         "Setting Green/Clock Swap stopped: writing register 0x8B failed.", kWindow13Texts, typed},
    };
    const auto check = [](TconBench& f, const std::string& message, const std::vector<std::string>& window,
                          const std::vector<std::string>& controlBytes) {
        testing_support::ExpectStoppedMessage(f.dialogs.Messages(), message);
        EXPECT_EQ(f.Shown(2), window);
        std::vector<std::string> shownBytes;
        for (int k = 0; k < 6; ++k) shownBytes.push_back(f.Tab().edCR(k)->Text());
        EXPECT_EQ(shownBytes, controlBytes);
    };
    const auto prepare = [](TconBench& f) {
        {
            const auto lock = f.board.Lock();
            for (int k = 0; k < 6; ++k) f.timing.Tcon()[static_cast<size_t>(k)] = static_cast<uint8_t>(0x0A + k);
        }
        f.Fill(2, "2", kWindow13Texts);
        for (int k = 0; k < 6; ++k) f.Tab().edCR(k)->SetText("77");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TconBench f(c.link);
        prepare(f);
        const auto fault = c.failure.Start(f.board);
        c.act(f);
        check(f, c.message, c.window, c.controlBytes);
    }

    // Over RS-232 the control bytes come as frame replies: none came.
    TconBench f(vex::kCommRs232);
    prepare(f);
    f.board.serialPeer.SetSilent(true);
    f.app.link.SetFrameReplyTimeout(20);
    f.Tab().bbTCON->Click();
    check(f, "Reading the TCON control bytes stopped: reading register 0x8C failed: no reply from the MCU.",
          kWindow13Texts, std::vector<std::string>(6, ""));

    // A serial port that does not open: after the port's own box each action
    // says it stopped, and no frame reaches the MCU.
    const std::pair<const char*, std::function<void(TconBench&)>> closedPort[] = {
        {"Writing window 2", [](TconBench& g) { g.Panel(2).bTCONWirte->Click(); }},
        {"Writing the TCON control bytes", [](TconBench& g) { g.Tab().BitBtn1->Click(); }},
        {"Writing TC_CTRL3", [](TconBench& g) { ui::SendKey(*g.Tab().edCR03, Qt::Key_Return, Qt::NoModifier, "\r"); }},
        {"Setting Green/Clock Swap", [](TconBench& g) { g.Tab().swaps[3]->SetItemIndex(1); }},
        {"Reading the TCON control bytes", [](TconBench& g) { g.Tab().bbTCON->Click(); }},
    };
    for (const auto& [action, act] : closedPort) {
        SCOPED_TRACE(action);
        TconBench g(vex::kCommRs232);
        prepare(g);
        g.app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(1);
        act(g);
        ASSERT_FALSE(g.dialogs.Calls().empty());
        EXPECT_EQ(g.dialogs.Calls().front().caption, "Comm Error");
        EXPECT_EQ(g.dialogs.Messages().back(), std::string(action) + " stopped: the serial port could not be opened.");
        EXPECT_TRUE(g.board.serialPeer.ReceivedFrames().empty());
    }
}

// An edit a failed read emptied holds no value: Write and Enter send
// nothing from it (over RS-232 no frame at all) and name the edits; an
// edit typed into since is written, and a read that comes whole gives the
// edits values again.
TEST(TimingControl, AWriteAfterAReadThatFailedSendsNothingFromItsEmptiedEdits) {
    TconBench f(vex::kCommRs232);
    f.app.link.SetFrameReplyTimeout(20);
    f.board.serialPeer.SetSilent(true);
    f.Tab().bbTCON->Click();
    f.board.serialPeer.SetSilent(false);
    f.ClearLogs();
    const auto refused = [&f](const std::function<void()>& act, const std::string& message) {
        act();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{message});
        EXPECT_TRUE(f.board.serialPeer.ReceivedFrames().empty()) << "no frame";
        f.ClearLogs();
    };
    const auto enter = [&f] { ui::SendKey(*f.Tab().edCR03, Qt::Key_Return, Qt::NoModifier, "\r"); };
    refused([&f] { f.Tab().BitBtn1->Click(); },
            "Write not sent: TC_CTRL0[0x00], TC_CTRL1[0x01], TC_CTRL2[0x02], TC_CTRL3[0x03], TC_CTRL4[0x04], "
            "TC_CTRL5[0x05] hold no value since a Read failed.");
    refused(enter, "Write not sent: TC_CTRL3[0x03] holds no value since a Read failed.");

    f.Tab().edCR03->SetText("7");
    enter();
    EXPECT_EQ(f.FramesBesideHalts(2), (std::vector<Frame>{{0x5D, 0x74, 0x8B, 0x03, 0x01}, {0x5D, 0x74, 0x8C, 0x07, 0x01}}));
    f.ClearLogs();
    refused([&f] { f.Tab().BitBtn1->Click(); },
            "Write not sent: TC_CTRL0[0x00], TC_CTRL1[0x01], TC_CTRL2[0x02], TC_CTRL4[0x04], TC_CTRL5[0x05] hold no "
            "value since a Read failed.");

    f.Tab().bbTCON->Click();
    f.ClearLogs();
    f.Tab().BitBtn1->Click();
    EXPECT_EQ(f.FramesBesideHalts(12).size(), 12u) << "the bytes read are written";
    EXPECT_TRUE(f.dialogs.Messages().empty());

    // A window panel's edits, read on the printer port.
    TconBench g;
    g.Fill(2, "2", kWindow13Texts);
    g.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
    g.Panel(2).bTCONRead->Click();
    g.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, true);
    g.Panel(2).edTCHS->SetText("789");
    g.ClearLogs();
    g.Panel(2).bTCONWirte->Click();
    EXPECT_EQ(g.dialogs.Messages(),
              std::vector<std::string>{"Write not sent: VS, VE, HE, CR hold no value since a Read failed."});
    EXPECT_TRUE(g.Transactions().empty());
}

// The swap switches on each link, healthy and failing, as the user clicks
// them: a switch shows only a state the board took. Healthy, the bit is set
// and the switch shows Enable; on a link that is silent, answers garbage or
// is gone the register keeps its value, a message names the failure, and
// the switch is back where it was before the click: at no choice at all
// ("Red/Blue Swap", register 0x29), or at Disable, which the board took
// before the fault ("Green/Clock Swap", control byte 2). The serial port
// that is gone is a COM port without a device.
TEST(TimingControl, ASwapSwitchShowsOnlyWhatTheBoardTook) {
    using testing_support::LinkFault;
    const std::optional<LinkFault> faults[] = {std::nullopt, LinkFault::Silent, LinkFault::Garbage, LinkFault::Gone};
    for (const int link : {vex::kCommIic, vex::kCommUsb, vex::kCommRs232}) {
        for (const std::optional<LinkFault> fault : faults) {
            SCOPED_TRACE(testing_support::CommName(link) + " " +
                         (fault ? testing_support::LinkFaultName(*fault) : "healthy"));
            TconBench f(link);
            ui::RadioGroup& redBlue = *f.Tab().swaps[0];
            ui::RadioGroup& greenClock = *f.Tab().swaps[3];
            const auto values = [&] {
                const auto lock = f.board.Lock();
                return std::make_pair(f.board.scaler.Get(0x29), f.timing.Tcon()[2]);
            };
            // The frames of a click on the serial line, the halts aside, once
            // the MCU carried them out. A failed click's frames are there by
            // the time it ends: the read that went unanswered was the last.
            bool healthy = true;
            const auto settle = [&](size_t frames) {
                if (link == vex::kCommRs232 && healthy) f.FramesBesideHalts(frames);
            };
            {
                const auto lock = f.board.Lock();
                f.board.scaler.Set(0x29, 0x5A);
                f.timing.Tcon()[2] = 0x5A;
            }
            greenClock.Button(0)->click();
            settle(4);
            ASSERT_EQ(values(), std::make_pair(uint8_t{0x5A}, uint8_t{0x5A & ~0x20}));
            const auto before = values();

            healthy = !fault;
            if (fault) {
                // Only a reply that is not coming is given up on soon.
                f.app.link.SetFrameReplyTimeout(20);
                testing_support::StrikeLinkFault(f.board, link, *fault);
            }
            if (fault == LinkFault::Gone && link == vex::kCommRs232) {
                f.app.fAdvancedSettingForm->cbCom_Port->SetItemIndex(1);
            }
            f.dialogs.ClearCalls();
            f.board.serialPeer.ClearReceivedFrames();
            redBlue.Button(1)->click();
            settle(2);
            greenClock.Button(1)->click();
            settle(6);

            if (!fault) {
                EXPECT_EQ(values(), std::make_pair(uint8_t{0x7A}, uint8_t{0x7A}));
                EXPECT_EQ(redBlue.ItemIndex(), 1);
                EXPECT_EQ(greenClock.ItemIndex(), 1);
                EXPECT_TRUE(f.dialogs.Messages().empty());
                continue;
            }
            EXPECT_EQ(values(), before);
            EXPECT_EQ(redBlue.ItemIndex(), -1);
            EXPECT_FALSE(redBlue.Button(0)->isChecked() || redBlue.Button(1)->isChecked());
            EXPECT_EQ(greenClock.ItemIndex(), 0);
            EXPECT_TRUE(greenClock.Button(0)->isChecked());
            const std::vector<std::string> messages = f.dialogs.Messages();
            for (const char* swap : {"Setting Red/Blue Swap stopped: ", "Setting Green/Clock Swap stopped: "}) {
                EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                        [swap](const std::string& m) { return m.rfind(swap, 0) == 0; }),
                          1)
                    << swap;
            }
            for (const Frame& frame : f.board.serialPeer.ReceivedFrames()) {
                EXPECT_FALSE(frame[0] == 0x5D && (frame[2] == 0x29 || frame[2] == 0x8C))
                    << "no write frame after a read that did not come";
            }
        }
    }
}

// Healthy traffic of a switch on the printer port, byte for byte: the halt,
// the register's read, its write. The page read before takes the byte read.
TEST(TimingControl, ASwapSwitchOnThePrinterPortReadsAndWritesItsRegisterOnce) {
    TconBench f;
    f.board.scaler.Set(0x29, 0x5A);
    f.Main().controlRegister->bbRead->Click();
    f.ClearLogs();
    f.Tab().swaps[0]->Button(1)->click();
    EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @6A+ 80+ 01+ P", "S @6A+ 41+ 29+ P",
                                                          "S @6A+ 08+ Sr @6B+ r5A- P", "S @6A+ 01+ 29+ P",
                                                          "S @6A+ 00+ 7A+ P"}));
    EXPECT_EQ(f.board.scaler.Get(0x29), 0x7A);
    EXPECT_EQ(f.Main().bench.PageImage[0x29], 0x5A) << "the image takes the byte read";
}

// The byte a switch reads goes into the page image only while that holds
// the chip's page: after a read on the IIC Device tab the image holds the
// device's bytes, which Save File then writes unchanged.
TEST(TimingControl, ASwapSwitchLeavesTheDevicesBytesInTheImageAlone) {
    TconBench f;
    f.PickTab(vex::TfMainForm::kTabIicDevice);
    vex::IicDevicePage& device = *f.Main().iicDevice;
    device.edLength->SetText("FF");
    device.bbIICReadClick();
    ASSERT_EQ(device.lbEE->Caption(), "  O.K.");
    f.board.deviceEeprom.Data()[0x29] = 0x11;
    f.board.scaler.Set(0x29, 0x5A);
    device.bbIICReadClick();
    f.Tab().swaps[0]->Button(1)->click();
    ASSERT_EQ(f.board.scaler.Get(0x29), 0x7A);

    f.PickTab(vex::TfMainForm::kTabIicDevice);
    const std::filesystem::path file = f.systemFolder / "device.ksx";
    f.dialogs.AnswerSaveFile(file.string());
    f.Main().tlSave->Click();
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<uint8_t>& eeprom = f.board.deviceEeprom.Data();
    EXPECT_EQ(saved, std::string(eeprom.begin(), eeprom.begin() + 256));
}

TEST(TimingControl, EachSwapSwitchFlipsExactlyItsBitOnBothPortSets) {
    struct Target {
        uint8_t scalerType;
        int link;
    };
    // Register (0: the control byte) and bit per switch: no model, then the others.
    struct Bit {
        uint8_t reg;
        int bit;
    };
    const Bit noModel[6] = {{0x21, 6}, {0x21, 7}, {0x21, 5}, {0, 5}, {0, 1}, {0, 0}};
    const Bit other[6] = {{0x29, 5}, {0x29, 6}, {0x29, 4}, {0, 5}, {0, 1}, {0, 0}};
    for (const Target target : {Target{1, vex::kCommIic}, Target{vex::kNoScalerType, vex::kCommIic},
                                Target{1, vex::kCommRs232}, Target{vex::kNoScalerType, vex::kCommUsb}}) {
        for (int s = 0; s < 6; ++s) {
            const bool none = target.scalerType == vex::kNoScalerType;
            const Bit bit = none ? noModel[s] : other[s];
            const size_t controlByte = none ? 3 : 2;
            SCOPED_TRACE("type " + std::to_string(target.scalerType) + " link " + std::to_string(target.link) +
                         " switch " + std::to_string(s + 1));
            TconBench f(target.link, target.scalerType);
            const auto value = [&] {
                const auto lock = f.board.Lock();
                return bit.reg != 0 ? f.board.scaler.Get(bit.reg) : f.timing.Tcon()[controlByte];
            };
            const auto set = [&](uint8_t v) {
                const auto lock = f.board.Lock();
                if (bit.reg != 0) {
                    f.board.scaler.Set(bit.reg, v);
                } else {
                    f.timing.Tcon()[controlByte] = v;
                }
            };
            // The serial link's frames are carried out by the board's own thread.
            const size_t framesPerSwitch = bit.reg != 0 ? 2 : 4;
            const auto settle = [&](size_t switches) {
                if (target.link == vex::kCommRs232) f.FramesBesideHalts(framesPerSwitch * switches);
            };
            set(0x00);
            f.Tab().swaps[static_cast<size_t>(s)]->SetItemIndex(1);
            settle(1);
            EXPECT_EQ(value(), 1 << bit.bit) << "Enable";
            set(0xFF);
            f.Tab().swaps[static_cast<size_t>(s)]->SetItemIndex(0);
            settle(2);
            EXPECT_EQ(value(), 0xFF & ~(1 << bit.bit)) << "Disable";
        }
    }
}

}  // namespace
