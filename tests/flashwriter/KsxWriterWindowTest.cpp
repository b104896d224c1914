// The KSX7310 writer window on the simulated KSX7310's ISP engine through
// the pins: loads, the run's status lines, bank choices and the window's
// life.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <numeric>
#include <optional>

#include "board/McuControlSlave.h"
#include "board/McuIspEngine.h"
#include "platform/SharedPort.h"
#include "tests/flashwriter/FlashPenProgramFixture.h"
#include "tests/support/ActionTime.h"
#include "tests/support/PortHolder.h"
#include "tests/support/IntelHexText.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/MenuBar.h"
#include "ui/RadioButton.h"

namespace {

using board::McuIspEngine;
using flashwriter_test::FlashPenProgramFixture;

std::string Bytes(size_t n, int seed) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 11 + seed);
    return bytes;
}

// The program with the KSX7310 writer open, on the simulated KSX7310.
struct KsxWriterRig {
    KsxWriterRig() {
        control.SetIspChip(&engine);
        f.bus.Attach(0x94, &control);
        f.bus.Attach(0x96, &engine.AddressSlave());
        f.Start();
        window = &f.OpenKsx();
    }
    ~KsxWriterRig() {
        f.bus.Detach(0x94);
        f.bus.Detach(0x96);
    }
    void Load(flashpen::KSX7310Write& w, int bank, const std::string& name, const std::string& bytes) {
        testing_support::WriteBytes(f.folder / name, bytes);
        f.dialogs.AnswerOpenFile((f.folder / name).string());
        (bank == 0 ? w.Com64K : w.Com64_96K)->Click();
    }
    int Writes(uint8_t reg, uint8_t value) const {
        const std::string write = "S @94+ " + platform::HexByte(reg) + "+ " + platform::HexByte(value) + "+ P";
        const auto log = f.Transactions();
        return static_cast<int>(std::count(log.begin(), log.end(), write));
    }
    std::vector<uint8_t> Flash(uint32_t at, uint32_t n) { return engine.Flash().Read(at, n); }

    FlashPenProgramFixture f;
    board::I2cBus mcuBus;
    board::McuControlSlave control{f.bus, mcuBus};
    McuIspEngine engine{McuIspEngine::Flavour::Ksx7310};
    flashpen::KSX7310Write* window = nullptr;
};

struct KsxWriterWindowTest : ::testing::Test, KsxWriterRig {};

TEST_F(KsxWriterWindowTest, MainWritesBankOneWithTheStatusLines) {
    const std::string image = Bytes(64, 3);
    Load(*window, 0, "bank1.bin", image);
    EXPECT_EQ(window->Bank1MaxAddr->Text(), "63");
    unsigned sum = 65472u * 0xFF;
    for (char c : image) sum += static_cast<uint8_t>(c);
    EXPECT_EQ(window->Bank1CheckSum->Text(), testing_support::UpperHex(sum % 65536, 1));

    window->Run->Click();
    const std::string status = window->StatusText();
    EXPECT_EQ(status.rfind("Erase MCU OK.\r\nProgram BANK 1   100 %\r\nCalculate CRC   0x", 0), 0u) << status;
    EXPECT_NE(status.find("\r\nRead CRC         0x"), std::string::npos);
    EXPECT_EQ(status.substr(status.size() - 9), "CRC OK.\r\n");
    EXPECT_FALSE(window->StatusRed());
    EXPECT_EQ(Flash(0, 64), std::vector<uint8_t>(image.begin(), image.end()));
}

TEST_F(KsxWriterWindowTest, UnloadedBanksAreAskedForAndBothWithOnlyBankTwoErasesNothing) {
    window->Run->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Please load code in Buffer 1"});
    EXPECT_EQ(window->StatusText(), "");

    f.dialogs.ClearCalls();
    Load(*window, 1, "bank2.hex", testing_support::IntelHexOf(std::vector<uint8_t>(300, 0x5A)));
    window->BothBank->SetChecked(true);
    f.bus.ClearLog();
    window->Run->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Please load code in Buffer 1"});
    EXPECT_EQ(Writes(0x90, 0xC0), 0) << "no mass erase";
    EXPECT_EQ(window->StatusText().rfind("Program BANK 2   100 %\r\n", 0), 0u) << window->StatusText();
    EXPECT_EQ(window->StatusText().substr(window->StatusText().size() - 9), "CRC OK.\r\n");
}

TEST_F(KsxWriterWindowTest, EraseOnlyShowsOneLineAndACorruptedByteTurnsTheBoxRed) {
    window->EraseOp->SetChecked(true);
    window->Run->Click();
    EXPECT_EQ(window->StatusText(), "Erase MCU OK.\r\n");

    window->AutoOp->SetChecked(true);
    window->SecondBank->SetChecked(true);
    Load(*window, 1, "bank2.bin", Bytes(256, 1));
    engine.Flash().Program(engine.BankBase(1) + 5, 0x00);  // bank 2 is written without erase
    window->Run->Click();
    EXPECT_EQ(window->StatusText().substr(window->StatusText().size() - 11), "CRC FAIL.\r\n");
    EXPECT_TRUE(window->StatusRed());
    window->Run->Click();
    EXPECT_TRUE(window->StatusRed()) << "still failing";
    window->EraseOp->SetChecked(true);
    window->Run->Click();
    EXPECT_FALSE(window->StatusRed()) << "the next run starts black";
}

// A port whose reads fail never gives an acknowledge or a good poll: the
// run never ends in "CRC OK.", whether the reads fail from the start or in
// the pages.
TEST_F(KsxWriterWindowTest, APortWhoseReadsFailNeverEndsInCrcOk) {
    Load(*window, 0, "bank1.bin", Bytes(4096, 7));
    for (const int accesses : {0, 20000}) {
        SCOPED_TRACE(accesses);
        f.dialogs.ClearCalls();
        f.wiring.SetReadsFailAfter(accesses);
        window->Run->Click();
        f.wiring.SetReadsFailAfter(std::nullopt);
        const std::string status = window->StatusText();
        EXPECT_EQ(status.find("CRC OK."), std::string::npos) << status;
        EXPECT_NE(status.find("MCU link error"), std::string::npos) << status;
        EXPECT_TRUE(window->StatusRed());
    }
}

// A step the MCU does not carry out ends the run there, told: nothing is
// sent after it (no page over flash not erased, no CRC read or verdict, no
// other bank, no leave of ISP mode), so "CRC OK." never follows "MCU link
// error"; the MCU stays in ISP mode with what the step left, and the status
// box says where the run stopped and that.
TEST_F(KsxWriterWindowTest, AStepThatFailsEndsTheRunThereWithTheMcuInIspMode) {
    const std::string image = Bytes(0x300, 5);
    Load(*window, 0, "bank1.bin", image);
    Load(*window, 1, "bank2.bin", Bytes(0x100, 6));
    window->BothBank->SetChecked(true);
    const std::vector<uint8_t> old(0x400, 0x3C);
    struct Step {
        const char* name;
        std::function<void(bool)> fault;
        const char* shown;  // the status box from its last line break before the stop on
    };
    const Step steps[] = {
        {"the select taken, another value read back",
         [&](bool on) { engine.SetSelectReadBack(on ? std::optional<uint8_t>(0x60) : std::nullopt); },
         "MCU link error\r\nRun stopped at the link check; the MCU stays in ISP mode.\r\n"},
        {"erase refused", [&](bool on) { engine.RefuseMassErase(on); },
         "MCU link error\r\nRun stopped at the erase: nothing programmed; the MCU stays in ISP mode.\r\n"},
        {"a page never ends",
         [&](bool on) {
             engine.pageBusy.SetStuckOnceStarted(on);
             if (!on) engine.pageBusy.Start();  // no longer stuck
         },
         "MCU link error\r\nRun stopped at programming BANK 1: no CRC check; the MCU stays in ISP mode.\r\n"},
        {"the CRC engine never ends", [&](bool on) { engine.engineBusy.SetReads(on ? -1 : 0); },
         "MCU link error\r\nRun stopped at the CRC read: no CRC check; the MCU stays in ISP mode.\r\n"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        engine.Flash().Fill(0, old);
        step.fault(true);
        f.bus.ClearLog();
        window->Run->Click();
        step.fault(false);
        const std::string status = window->StatusText();
        const std::string ending = status.substr(status.rfind("MCU link error"));
        EXPECT_EQ(ending, step.shown) << status;
        EXPECT_EQ(status.find("CRC OK."), std::string::npos);
        EXPECT_EQ(status.find("CRC FAIL."), std::string::npos);
        EXPECT_TRUE(window->StatusRed());
        EXPECT_EQ(Writes(0x90, 0x60), 0) << "bank 2 after the failed step";
        EXPECT_EQ(Writes(0x90, 0x00), 0) << "a leave of ISP mode after the failed step";
        EXPECT_TRUE(engine.InIspMode());
        if (std::string(step.name) == "erase refused") {
            EXPECT_EQ(status.find("Program BANK"), std::string::npos);
            EXPECT_EQ(Flash(0, 0x400), old) << "no page programmed";
        }
    }

    // Erase only: refused, told the same way.
    window->EraseOp->SetChecked(true);
    engine.RefuseMassErase(true);
    window->Run->Click();
    EXPECT_EQ(window->StatusText(), "MCU link error\r\nRun stopped at the erase; the MCU stays in ISP mode.\r\n");
    engine.RefuseMassErase(false);

    // A whole run leaves ISP mode: "CRC OK." for both banks.
    window->AutoOp->SetChecked(true);
    window->Run->Click();
    EXPECT_EQ(window->StatusText().find("MCU link error"), std::string::npos) << window->StatusText();
    EXPECT_FALSE(engine.InIspMode());
    EXPECT_EQ(Flash(0, 0x300), std::vector<uint8_t>(image.begin(), image.end()));
}

// Every way the KSX7310 writer or the program ends while the MCU is in ISP
// mode (after an erase-only run, which by design does not leave it, or a
// run stopped at a failed step) shows a box naming the mode and how to
// leave it; after a run that left ISP mode it ends silently. No end sends
// anything.
TEST(KsxWriterWindowEnds, AnMcuLeftInIspModeIsToldAtEveryEnd) {
    const std::string told =
        "The chip stays in ISP mode, and the monitor's firmware does not run until it leaves it. To leave ISP mode, "
        "power the monitor off and on, or open the KSX7310Write window again (\"KSX7310\" in the chooser) and run "
        "\"Auto\" to its end.";
    const std::pair<const char*, std::function<void(FlashPenProgramFixture&)>> ends[] = {
        {"Help > Exit", [](FlashPenProgramFixture& f) { f.program.LoadedKsxWindow()->ExitItem->Click(); }},
        {"closed", [](FlashPenProgramFixture& f) { f.program.LoadedKsxWindow()->Close(); }},
        {"the chooser opens the PLQ window", [](FlashPenProgramFixture& f) { f.OpenPlq(0); }},
        {"the chooser's EXIT", [](FlashPenProgramFixture& f) { f.program.StartWindow()->Command4->Click(); }},
    };
    for (const auto& [name, end] : ends) {
        for (const bool eraseOnly : {true, false}) {
            SCOPED_TRACE(std::string(name) + (eraseOnly ? ", after Erase" : ", after Auto"));
            KsxWriterRig rig;
            FlashPenProgramFixture& f = rig.f;
            const McuIspEngine& engine = rig.engine;
            flashpen::KSX7310Write& window = *rig.window;
            (eraseOnly ? window.EraseOp : window.AutoOp)->SetChecked(true);
            window.Run->Click();  // Auto with no bank loaded: asked for, then ISP mode left
            ASSERT_EQ(engine.InIspMode(), eraseOnly);
            f.dialogs.ClearCalls();
            f.bus.ClearLog();
            end(f);
            EXPECT_EQ(f.dialogs.Messages(), eraseOnly ? std::vector<std::string>{told} : std::vector<std::string>{});
            EXPECT_TRUE(f.Transactions().empty());
            EXPECT_TRUE(f.program.LoadedKsxWindow() == nullptr || f.program.Ended());
        }
    }
}

// A select or leave whose acknowledge could not be read (the port's reads
// failing, its writes still reaching the board) may have been taken: the
// MCU may be in ISP mode after it. The run says so where it stops, and
// closing the window tells it, as for a step the MCU refused.
TEST_F(KsxWriterWindowTest, AnIspModeSwitchWhoseAcknowledgeIsLostIsToldAsMaybe) {
    Load(*window, 0, "bank1.bin", Bytes(0x100, 5));
    window->Run->Click();
    ASSERT_FALSE(engine.InIspMode());
    const size_t leave = f.Transactions().size() - 1;  // the run's last write leaves ISP mode
    ASSERT_EQ(f.Transactions()[leave], "S @94+ 90+ 00+ P");
    const std::string told =
        "The chip may still be in ISP mode, and the monitor's firmware does not run until it leaves it. To leave ISP "
        "mode, power the monitor off and on, or open the KSX7310Write window again (\"KSX7310\" in the chooser) and run "
        "\"Auto\" to its end.";
    struct Lost {
        const char* step;
        std::optional<size_t> atTransaction;  // none: from the first access on
        const char* stopped;
    };
    const Lost cases[] = {
        {"the link check's select", std::nullopt, "Run stopped at the link check; the MCU may still be in ISP mode.\r\n"},
        {"the leave", leave, "Run stopped at leaving ISP mode; the MCU may still be in ISP mode.\r\n"},
    };
    for (const Lost& lost : cases) {
        SCOPED_TRACE(lost.step);
        KsxWriterRig rig;
        FlashPenProgramFixture& g = rig.f;
        flashpen::KSX7310Write& w = *rig.window;
        rig.Load(w, 0, "bank1.bin", Bytes(0x100, 5));
        if (lost.atTransaction) {
            g.bus.AtTransaction(static_cast<int>(*lost.atTransaction), [&g] { g.wiring.SetReadsFailAfter(0); });
        } else {
            g.wiring.SetReadsFailAfter(0);
        }
        w.Run->Click();
        g.wiring.SetReadsFailAfter(std::nullopt);
        const std::string status = w.StatusText();
        EXPECT_EQ(status.substr(status.rfind("MCU link error")), std::string("MCU link error\r\n") + lost.stopped);
        EXPECT_EQ(rig.engine.InIspMode(), lost.atTransaction == std::nullopt);
        g.dialogs.ClearCalls();
        w.Close();
        EXPECT_EQ(g.dialogs.Messages(), std::vector<std::string>{told});
    }
}

// Run beside a program that holds the printer port (vexbench in the middle
// of a run), and on an adapter pulled out after the run before (every claim
// ENXIO): the port's box is the one box, within a second of the claim's
// bound for a held port, and nothing is sent. The status says only that the
// run was not done and why, in red: nothing of the run before stands (its
// "OK" lines were of a board that may be gone), and that the MCU stays in
// ISP mode only where a run before left it so (an erase-only run, a run
// stopped at a refused erase). The close tells the mode only there too.
TEST(KsxWriterBesideAHolder, ARunIsToldOnceSaysWhyItWasNotDoneAndSendsNothing) {
    const std::string stays =
        "The chip stays in ISP mode, and the monitor's firmware does not run until it leaves it. To leave ISP mode, "
        "power the monitor off and on, or open the KSX7310Write window again (\"KSX7310\" in the chooser) and run "
        "\"Auto\" to its end.";
    enum class Before { Nothing, Finished, EraseOnly, StoppedInIsp };
    for (const Before before : {Before::Nothing, Before::Finished, Before::EraseOnly, Before::StoppedInIsp}) {
        SCOPED_TRACE(static_cast<int>(before));
        KsxWriterRig rig;
        FlashPenProgramFixture& f = rig.f;
        flashpen::KSX7310Write& window = *rig.window;
        const std::filesystem::path lock = f.folder / "simulated-printer-port.lock";
        f.wiring.ShareClaimsThrough(lock);
        rig.Load(window, 0, "bank1.bin", Bytes(0x300, 5));
        if (before != Before::Nothing) {
            (before == Before::EraseOnly ? window.EraseOp : window.AutoOp)->SetChecked(true);
            rig.engine.RefuseMassErase(before == Before::StoppedInIsp);
            window.Run->Click();
            rig.engine.RefuseMassErase(false);
        }
        if (before == Before::Finished) {
            ASSERT_NE(window.StatusText().find("CRC OK."), std::string::npos);
        }
        const bool inIsp = before == Before::EraseOnly || before == Before::StoppedInIsp;
        ASSERT_EQ(rig.engine.InIspMode(), inIsp);
        const std::string ispLine = inIsp ? "The MCU stays in ISP mode.\r\n" : "";
        const std::vector<uint8_t> flash = rig.Flash(0, 0x300);
        struct Refusal {
            const char* name;
            std::string box;
            std::string status;
        };
        const Refusal refusals[] = {
            {"held by another program", platform::PrinterPortBusy("of the simulated board"),
             "Run not done: the printer port is in use by another program; nothing was sent.\r\n" + ispLine},
            {"adapter pulled out",
             platform::PrinterPortRefusal({platform::PortClaimResult::Outcome::Refused,
                                           "Cannot claim parallel port /dev/parport0: No such device or address",
                                           true}),
             "Run not done: the printer port could not be claimed; nothing was sent.\r\n" + ispLine},
        };
        for (const Refusal& refusal : refusals) {
            SCOPED_TRACE(refusal.name);
            std::optional<testing_support::PortHolder> other;
            if (&refusal == &refusals[0]) {
                other.emplace(lock);
                ASSERT_TRUE(other->Holding());
            } else {
                f.ports.PortAt(0x378)->SetPort(f.unpluggedPpdev.port.get());
            }
            for (ui::RadioButton* operation : {window.AutoOp, window.EraseOp}) {
                SCOPED_TRACE(operation->Caption());
                operation->SetChecked(true);
                f.dialogs.ClearCalls();
                f.bus.ClearLog();
                f.trace.clear();
                testing_support::ActionTime time(f.clock);
                window.Run->Click();
                EXPECT_LT(time.Elapsed(), testing_support::kRefusalToldWithin);
                EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{refusal.box});
                EXPECT_TRUE(f.trace.empty()) << "nothing sent";
                EXPECT_TRUE(f.Transactions().empty());
                EXPECT_EQ(window.StatusText(), refusal.status);
                EXPECT_TRUE(window.StatusRed());
                EXPECT_EQ(f.Pen().KsxIspActive, inIsp);
                EXPECT_FALSE(f.Pen().KsxIspUnknown);
                EXPECT_EQ(rig.engine.InIspMode(), inIsp);
                EXPECT_EQ(rig.Flash(0, 0x300), flash);
            }
        }
        f.dialogs.ClearCalls();
        window.Close();
        EXPECT_EQ(f.dialogs.Messages(), inIsp ? std::vector<std::string>{stays} : std::vector<std::string>{});
    }
}

TEST_F(KsxWriterWindowTest, LoadsReplaceTheirBankOnlyAndRefusalsChangeNothing) {
    // Addresses 0000-00FF and 0200-02FF: max 767, the gap 0xFF whatever came before.
    Load(*window, 0, "full.bin", Bytes(1024, 7));
    std::vector<uint8_t> gapped(0x300, 0x11);
    std::string hex = testing_support::IntelHexOf(std::vector<uint8_t>(gapped.begin(), gapped.begin() + 0x100));
    hex = hex.substr(0, hex.rfind(":00000001FF"));
    const std::string upper = testing_support::IntelHexOf(std::vector<uint8_t>(0x100, 0x22));
    // Shift the second block to 0x0200 by writing its records by hand.
    std::string moved;
    for (size_t at = 0; at < 0x100; at += 16) {
        unsigned sum = 16 + ((0x200 + at) >> 8) + ((0x200 + at) & 0xFF);
        moved += ":10" + testing_support::UpperHex(static_cast<unsigned>(0x200 + at), 4) + "00";
        for (int i = 0; i < 16; ++i) {
            moved += "22";
            sum += 0x22;
        }
        moved += testing_support::UpperHex((0x100 - (sum & 0xFF)) & 0xFF, 2) + "\r\n";
    }
    Load(*window, 0, "gapped.hex", hex + moved + ":00000001FF\r\n");
    EXPECT_EQ(window->Bank1MaxAddr->Text(), "767");
    EXPECT_EQ(f.Pen().KsxBank1Buf.Data[0x150], 0xFF);
    EXPECT_EQ(f.Pen().KsxBank1Buf.Data[0x250], 0x22);
    EXPECT_EQ(f.Pen().KsxBank1Buf.Data[0x350], 0xFF);
    (void)upper;

    Load(*window, 1, "second.bin", Bytes(16, 2));
    const std::string boxes = window->Bank1File->Text() + window->Bank1MaxAddr->Text() + window->Bank1CheckSum->Text();
    f.dialogs.AnswerOpenFile(std::nullopt);
    window->Com64K->Click();
    Load(*window, 0, "missing.hex", "");
    EXPECT_EQ(window->Bank1File->Text() + window->Bank1MaxAddr->Text() + window->Bank1CheckSum->Text(), boxes);
    EXPECT_EQ(f.Pen().KsxBank1Max, 767);
    EXPECT_EQ(window->Bank2MaxAddr->Text(), "15");

    Load(*window, 1, "large.bin", Bytes(0x8001, 4));
    EXPECT_EQ(f.dialogs.Messages().back(), "The 64~96K bank holds 32 KB; this image is larger.");
    EXPECT_EQ(window->Bank2MaxAddr->Text(), "15");
    EXPECT_EQ(f.Pen().KsxBank2Max, 15);
}

TEST_F(KsxWriterWindowTest, AnEmptyBankIsNotWritten) {
    Load(*window, 0, "empty.bin", "");
    EXPECT_EQ(window->Bank1MaxAddr->Text(), "-1");
    f.bus.ClearLog();
    window->Run->Click();
    EXPECT_EQ(f.dialogs.Messages().back(), "Please load code in Buffer 1");
    EXPECT_EQ(Writes(0x90, 0xC0), 0);
}

TEST_F(KsxWriterWindowTest, ReopenedWindowIsEmptyYetWritesTheBankLoadedBefore) {
    const std::string image = Bytes(300, 9);
    Load(*window, 0, "bank1.bin", image);
    window->SecondBank->SetChecked(true);
    window->exit_Click();
    EXPECT_EQ(f.program.WriterMode, flashpen::kNoWriterOpen);

    flashpen::KSX7310Write& again = f.OpenKsx();
    EXPECT_EQ(again.Bank1File->Text(), "");
    EXPECT_TRUE(again.MainBank->Checked());
    EXPECT_EQ(f.program.KsxBankChoice, 0);
    again.Run->Click();
    EXPECT_EQ(again.StatusText().substr(again.StatusText().size() - 9), "CRC OK.\r\n");
    EXPECT_EQ(Flash(0, 300), std::vector<uint8_t>(image.begin(), image.end()));
}

}  // namespace
