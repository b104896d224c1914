// The ISP runs without their windows, on the simulated board: each run object
// given a plan and its unit's (or bank set's) files, as a window hands them
// over; its verdict, its log, the chip's flash and what reached the bus.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board/FlashCheckCodes.h"
#include "board/McuIspEngine.h"
#include "board/SerialFlashProgrammer.h"
#include "isp/WriterEntryKey.h"
#include "isp/protocol/IspLog.h"
#include "isp/protocol/Ksx7310Runs.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "isp/protocol/Ksx7320Runs.h"
#include "isp/protocol/Ksx7320Unit.h"
#include "isp/protocol/SerialFlashBanks.h"
#include "isp/protocol/SerialFlashRun.h"
#include "link/LinkKind.h"
#include "tests/isp/BusStep.h"
#include "tests/isp/FirmwareFolder.h"
#include "tests/isp/McuIspFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;
using Target = board::SimBoard::IspTarget;
using testing_support::LinesOf;
using testing_support::SeededBytes;
using vex::RunVerdict;
// Called as Hex(value, digits) to build the hex text the expected log lines carry; every use here
// asks for four digits.
const auto Hex = testing_support::UpperHex;

// Widens a file's data to a bank's full length with 0xFF, the value the expected flash and checks
// assume past the data; for example, 0x2000 bytes padded to 0x8000 gain 0x6000 bytes of 0xFF. A
// vector longer than n is cut to n.
Bytes Padded(Bytes bytes, size_t n) {
    bytes.resize(n, 0xFF);
    return bytes;
}

// Each test gets the fixture's simulated board, app services, dialogs and clock, plus a folder of
// its own for firmware files.
class IspRunsTest : public ::testing::Test, public testing_support::McuIspFixture {
protected:
    // The first n bytes of the chip's flash, counted from the bank's base address.
    Bytes Flash(board::McuIspEngine& chip, int bank, uint32_t n) { return chip.Flash().Read(chip.BankBase(bank), n); }

    testing_support::FirmwareFolder files;
};

TEST_F(IspRunsTest, Ksx7320AllRunProgramsVerifiesAndPasses) {
    board.SetIspTarget(Target::Ksx7320);
    vex::Ksx7320Unit unit(app.Services());
    app.Shown(unit.RunLog());
    // Banks 0 and 1 fill their 0x10000 bytes exactly, while bank 2 holds only 0x2000 bytes, so the
    // rest of its 0x8000-byte region must read as padding.
    const Bytes banks[] = {SeededBytes(0, 0x10000), SeededBytes(1, 0x10000), SeededBytes(2, 0x2000)};
    for (int bank = 0; bank < 3; ++bank) {
        unit.SetBankPath(bank, files.Hex("Fw" + std::to_string(bank) + ".hex", banks[bank]));
        ASSERT_TRUE(unit.AcceptBank(bank));
    }
    vex::Ksx7320Plan plan;
    plan.download = vex::Ksx7320Download::All;
    plan.fileTime = "then";

    const vex::IspRunResult result = vex::Ksx7320BankRun(app.Services(), unit).Run(plan);
    EXPECT_EQ(result.verdict, RunVerdict::Pass);
    // The result carries the file time that the log's last compared line repeats.
    ASSERT_TRUE(result.fileTime);
    board::McuIspEngine& chip = *board.McuIsp();
    // Bank 2's region is 0x8000 bytes and the other two are 0x10000, which is why bank 2's check
    // covers padding as well as data.
    for (int bank = 0; bank < 3; ++bank)
        EXPECT_EQ(Flash(chip, bank, bank == 2 ? 0x8000 : 0x10000), Padded(banks[bank], bank == 2 ? 0x8000 : 0x10000));
    // The chip's checks, computed here from the data it now holds, are the lines.
    const auto crc = [](const Bytes& bytes, uint32_t n) {
        const Bytes data = Padded(bytes, n);
        return Hex(board::FlashCrc16(data.data(), n), 4);
    };
    const auto sum = [](const Bytes& bytes, uint32_t n) {
        const Bytes data = Padded(bytes, n);
        return Hex(board::FlashWordSum(data.data(), n), 4);
    };
    Lines expected = {"Mass Erase MCU OK."};
    // The run works the banks from 2 down to 0, and each bank gives eight lines ending in a blank
    // one. Bank 0's checksum line says "CkSum" where the others say "ChkSum".
    for (const int bank : {2, 1, 0}) {
        const uint32_t n = bank == 2 ? 0x8000 : 0x10000;
        const std::string name = "Bank" + std::to_string(bank);
        for (const std::string& line :
             {"Program " + name + " 100 %", "Calculate CRC   0x" + crc(banks[bank], n), "Read CRC         0x" + crc(banks[bank], n),
              name + " CRC OK.", "Calculate CkSum   0x" + sum(banks[bank], n), "Read CkSum         0x" + sum(banks[bank], n),
              bank == 0 ? std::string("Bank0 CkSum OK.") : name + " ChkSum OK.", std::string()})
            expected.push_back(line);
    }
    // The last bank's blank line, then the one before the end line.
    expected.push_back("");
    expected.push_back("File Time is " + *result.fileTime);
    // Only the first expected.size() lines are compared, so the log's closing line stays out of
    // the check.
    EXPECT_EQ(Lines(unit.RunLog().Lines().begin(), unit.RunLog().Lines().begin() + expected.size()), expected);
    // The tone after a pass is still Running; only failures and confirmed read-backs change it in
    // these tests.
    EXPECT_EQ(unit.RunLog().CurrentTone(), vex::IspLog::Tone::Running);
    EXPECT_FALSE(chip.InIspMode());
    EXPECT_TRUE(app.hints.empty());
}

// A page whose busy bit never clears ends its bank in NG even when the chip's
// CRC of the data it took matches.
TEST_F(IspRunsTest, Ksx7320PageThatNeverFinishesIsNeverAPass) {
    board.SetIspTarget(Target::Ksx7320);
    vex::Ksx7320Unit unit(app.Services());
    app.Shown(unit.RunLog());
    vex::Ksx7320Plan plan;
    plan.download = vex::Ksx7320Download::Select;
    // Only bank 2 is ticked, so the one bank loaded below is the whole run.
    plan.bankTicked = {false, false, true};
    plan.choices.pageErase = true;
    plan.choices.extendSizeIndex = 0;
    // The unit gets the same choices the plan carries before its bank is accepted.
    unit.SetChoices(plan.choices);
    unit.SetBankPath(2, files.Hex("Fw_e.hex", SeededBytes(2, 256)));
    ASSERT_TRUE(unit.AcceptBank(2));
    ASSERT_EQ(unit.TrueSize(), 256u);  // one page
    // Once a page write starts, the simulated chip keeps its busy bit set.
    board.McuIsp()->pageBusy.SetStuckOnceStarted(true);

    const vex::IspRunResult result = vex::Ksx7320BankRun(app.Services(), unit).Run(plan);
    EXPECT_EQ(result.verdict, RunVerdict::Ng);
    // The data still reached the flash, so the NG comes from the stuck page alone and not from
    // lost bytes.
    EXPECT_EQ(Flash(*board.McuIsp(), 2, 256), SeededBytes(2, 256));
    const Lines log = LinesOf(unit);
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[3], "Program Bank2 100 %");
    EXPECT_EQ(log[4].substr(0, 18), "Calculate CRC   0x");
    EXPECT_EQ(log[5], "Read CRC         0x" + log[4].substr(18));
    EXPECT_EQ(log[6], "Bank2 CRC FAIL.");
    EXPECT_EQ(unit.RunLog().CurrentTone(), vex::IspLog::Tone::Failed);
    EXPECT_EQ(app.hints, Lines{"MCU link error"});
}

TEST_F(IspRunsTest, Ksx7320WriterRunOverUsbIsRefusedWithoutTraffic) {
    board.SetIspTarget(Target::Ksx7320);
    app.linkChoice = vex::kCommUsb;
    vex::Ksx7320Unit unit(app.Services());
    app.Shown(unit.RunLog());
    vex::Ksx7320Plan plan;
    plan.download = vex::Ksx7320Download::Writer;
    // The logs are cleared so that any traffic found afterwards belongs to this run alone.
    board.pcBus.ClearLog();
    board.usbBridge.ClearLog();
    const vex::IspRunResult result = vex::Ksx7320WriterRun(app.Services(), unit).Run(plan);
    // A refused run gives RunVerdict::None rather than Ng, and it reports through a message box,
    // not a hint.
    EXPECT_EQ(result.verdict, RunVerdict::None);
    EXPECT_EQ(dialogs.Messages(), Lines{vex::Ksx7320Unit::kWriterNeedsIic});
    EXPECT_TRUE(board.usbBridge.Log().empty());
    EXPECT_TRUE(board.pcBus.Transactions().empty());
}

TEST_F(IspRunsTest, AWriterRunThatCannotStartTakesNoStartStep) {
    struct Case {
        const char* name;
        bool ksx7320;
        int link;
        // A null hint means the case expects the message box instead of a hint.
        const char* hint;  // else the message box's kWriterNeedsIic
    };
    const Case cases[] = {
        {"KSX7310, bank 0 not loaded", false, vex::kCommIic, "Please load code in Buffer 0"},
        {"KSX7310 over the bridge, bank 0 not loaded", false, vex::kCommUsb, "Please load code in Buffer 0"},
        {"KSX7320, bank 0 not loaded", true, vex::kCommIic, "Please load code in Buffer 0"},
        {"KSX7320 over the bridge", true, vex::kCommUsb, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.SetIspTarget(c.ksx7320 ? Target::Ksx7320 : Target::Ksx7310);
        app.linkChoice = c.link;
        // startSteps is reset so it counts only this case's run; the run must refuse before it
        // takes a single start step.
        app.startSteps = 0;
        app.hints.clear();
        dialogs.ClearCalls();
        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();
        // The same file is written again in every case; the writer files exist, and what is
        // missing is bank 0.
        const std::string path = files.Hex("w.h00", SeededBytes(1, 16));
        if (c.ksx7320) {
            // Each case builds a fresh unit, so no bank is loaded. For the KSX7320 the link check
            // comes first: over the bridge it shows kWriterNeedsIic even though bank 0 is missing.
            // The KSX7310 over the bridge still stops on the missing bank.
            vex::Ksx7320Unit unit(app.Services());
            app.Shown(unit.RunLog());
            vex::Ksx7320Plan plan;
            plan.download = vex::Ksx7320Download::Writer;
            plan.writerChosen = {true, true, true, true};
            plan.writerPaths = {path, path, path, path};
            EXPECT_EQ(vex::Ksx7320WriterRun(app.Services(), unit).Run(plan).verdict, RunVerdict::None);
        } else {
            vex::Ksx7310Unit unit(app.Services());
            app.Shown(unit.RunLog());
            vex::Ksx7310Plan plan;
            plan.target = vex::Ksx7310Target::Writer;
            plan.choices.writerDownload = true;
            plan.writerChosen = {true, true};
            plan.writerPaths = {path, path};
            EXPECT_EQ(vex::Ksx7310WriterRun(app.Services(), unit).Run(plan).verdict, RunVerdict::None);
        }
        if (c.hint) {
            EXPECT_EQ(app.hints, Lines{c.hint});
        } else {
            EXPECT_EQ(dialogs.Messages(), Lines{vex::Ksx7320Unit::kWriterNeedsIic});
        }
        EXPECT_EQ(app.startSteps, 0);
        EXPECT_TRUE(board.pcBus.Transactions().empty());
        EXPECT_TRUE(board.usbBridge.Log().empty());
    }
}

TEST_F(IspRunsTest, Ksx7310BothBanksByChecksumPassAndAFileGoneEndsTheRunBeforeTraffic) {
    board.SetIspTarget(Target::Ksx7310);
    vex::Ksx7310Unit unit(app.Services());
    app.Shown(unit.RunLog());
    vex::Ksx7310Plan plan;
    plan.target = vex::Ksx7310Target::Both;
    plan.verifyBySum = true;
    plan.choices.pageErase = true;
    // Extend size "5" makes bank 1 span 5 * 1024 bytes, the length its flash is compared over
    // below.
    plan.choices.extendSizeIndex = 4;
    plan.choices.extendSizeText = "5";
    unit.SetChoices(plan.choices);
    const Bytes bank0 = SeededBytes(3, 40000), bank1 = SeededBytes(4, 5000);
    unit.SetBankPath(0, files.Hex("Mon_Series.hex", bank0));
    unit.SetBankPath(1, files.Hex("Mon_Extend.hex", bank1));
    ASSERT_TRUE(unit.AcceptLoad(0));
    ASSERT_TRUE(unit.AcceptLoad(1));
    // The simulated chip sums bank 1 over 5000 bytes, the file's own length, so its sum matches
    // the unit's BankSum(1).
    board.McuIsp()->SetExtendSumLength(5000);

    vex::IspRunResult result = vex::Ksx7310BankRun(app.Services(), unit).Run(plan);
    EXPECT_EQ(result.verdict, RunVerdict::Pass);
    EXPECT_EQ(Flash(*board.McuIsp(), 0, 0x10000), Padded(bank0, 0x10000));
    EXPECT_EQ(Flash(*board.McuIsp(), 1, 5 * 1024), Padded(bank1, 5 * 1024));
    // The read-back lines number the banks from 1 ("Bank1" for bank 0), while the other lines
    // number them from 0; the expected sums are the unit's own.
    EXPECT_EQ(LinesOf(unit), (Lines{"Page Erase MCU OK.", "Program BANK 0  100 %",
                                    "Read Checksum Bank1 0x" + Hex(unit.BankSum(0), 4), "Bank0 CheckSum OK.",
                                    "Program BANK 1 100 %", "Read Checksum Bank2 0x" + Hex(unit.BankSum(1), 4),
                                    "Bank1 CheckSum OK."}));

    // The file of a loaded bank vanishes; the next run opens the files again, so it fails on the
    // open with the system's reason before any bus traffic, and the bank still counts as loaded.
    std::filesystem::remove(unit.BankPath(1));
    board.pcBus.ClearLog();
    result = vex::Ksx7310BankRun(app.Services(), unit).Run(plan);
    EXPECT_EQ(result.verdict, RunVerdict::Ng);
    EXPECT_EQ(dialogs.Messages().back(), "Can not open file\nCannot read " + unit.BankPath(1) + ": No such file or directory");
    EXPECT_TRUE(board.pcBus.Transactions().empty());
    EXPECT_TRUE(unit.BankLoaded(1));
}

TEST_F(IspRunsTest, Ksx7310WriterRunProgramsBothWriterBanksAndTheReadBackComparesTheShownSums) {
    board.SetIspTarget(Target::Ksx7310);
    // The simulated chip accepts the default writer entry key, high byte first.
    board.McuIsp()->SetWriterKey(static_cast<uint8_t>(vex::kDefaultWriterEntryKey >> 8),
                                 static_cast<uint8_t>(vex::kDefaultWriterEntryKey));
    vex::Ksx7310Unit unit(app.Services());
    app.Shown(unit.RunLog());
    const Bytes writer0 = SeededBytes(21, 3000), writer1 = SeededBytes(22, 2000);
    vex::Ksx7310Plan plan;
    plan.target = vex::Ksx7310Target::Writer;
    plan.choices.writerDownload = true;
    plan.writerChosen = {true, true};
    plan.writerPaths = {files.Hex("w.h00", writer0), files.Hex("w.h01", writer1)};
    unit.SetChoices(plan.choices);
    unit.SetBankPath(0, files.Hex("Mon_Series.hex", SeededBytes(3, 40000)));
    // Bank 0 is loaded because a writer run with bank 0 missing stops at "Please load code in
    // Buffer 0" (see the test above).
    ASSERT_TRUE(unit.AcceptLoad(0));

    // A writer run gives RunVerdict::None even when it succeeds; success shows in the writer banks
    // and in the bus log.
    EXPECT_EQ(vex::Ksx7310WriterRun(app.Services(), unit).Run(plan).verdict, RunVerdict::None);
    const Bytes a = board.McuIsp()->WriterBank(0), b = board.McuIsp()->WriterBank(1);
    // Only the file's length is compared; the writer bank may be longer.
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 3000), writer0);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 2000), writer1);
    EXPECT_EQ(board.pcBus.Transactions().back(), "S @96+ 48+ 00+ P");
    const Lines log = LinesOf(unit);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(Lines(log.begin(), log.begin() + 2), (Lines{"Into 583 ISP Mode", "Erase 583 "}));

    // "Verify Checksum" of bank 0 after a chip entry that latched its sum.
    board.SetIspTarget(Target::Ksx7310);
    const Bytes flash = SeededBytes(9, 0x10000);
    board.McuIsp()->Flash().Fill(0, flash);
    // The expected 64K sum is the byte sum of the whole bank, computed here from the same data the
    // flash was filled with.
    const std::string sum = Hex(board::FlashByteSum(flash.data(), flash.size()), 4);
    EXPECT_TRUE(vex::Ksx7310ReadBack(app.Services(), unit).Run(vex::Ksx7310Target::Bank0, {sum, ""}));
    EXPECT_EQ(LinesOf(unit), (Lines{"Read 64K CheckSum = 0x" + sum, "Verify CheckSum OK"}));
    EXPECT_EQ(unit.RunLog().CurrentTone(), vex::IspLog::Tone::Confirmed);
    // "XXXX" can never match a hex sum, so the read-back must fail and set the Failed tone.
    EXPECT_FALSE(vex::Ksx7310ReadBack(app.Services(), unit).Run(vex::Ksx7310Target::Bank0, {"XXXX", ""}));
    EXPECT_EQ(unit.RunLog().CurrentTone(), vex::IspLog::Tone::Failed);
}

TEST_F(IspRunsTest, SerialFlashAutoRunReloadsProgramsAndVerifiesTheTickedBanks) {
    board.SetIspTarget(Target::Ksx6690, 0);
    vex::SetCommType(app.link, vex::kCommIic);
    vex::IspLog log(265);
    vex::SerialFlashBanks banks(log);
    app.Shown(log);
    const Bytes bank0 = SeededBytes(5, 0x250), bank1 = SeededBytes(6, 0x180);
    // Raw files land in the flash byte for byte; SetLoaded marks the banks loaded without reading
    // them, so the run itself must read the files.
    banks.SetFile(0, files.Raw("b0.bin", bank0), vex::SerialFlashBanks::kRawFile);
    banks.SetFile(1, files.Raw("b1.bin", bank1), vex::SerialFlashBanks::kRawFile);
    banks.SetLoaded(0, true);
    banks.SetLoaded(1, true);
    vex::SerialFlashPlan plan;
    plan.ticked[0] = plan.ticked[1] = true;

    const vex::IspRunResult result = vex::SerialFlashRun(app.Services(), banks, log).Run(plan);
    EXPECT_EQ(result.verdict, RunVerdict::Pass);
    board::SerialFlashProgrammer& chip = *board.SerialFlashIsp();
    EXPECT_EQ(chip.Flash().Read(0, 0x250), bank0);
    // Bank 1 starts 0x10000 bytes into the serial flash.
    EXPECT_EQ(chip.Flash().Read(0x10000, 0x180), bank1);
    EXPECT_TRUE(chip.Protected());
    const Lines& lines = log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BANK1 CRC OK."), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BANK0 CRC OK."), 1);
    // Banks that were not loaded stop the run before anything is sent.
    banks.SetLoaded(1, false);
    board.pcBus.ClearLog();
    EXPECT_EQ(vex::SerialFlashRun(app.Services(), banks, log).Run(plan).verdict, RunVerdict::None);
    EXPECT_EQ(app.hints.back(), "Please load code in Buffer 1");
    EXPECT_TRUE(board.pcBus.Transactions().empty());
}

// A serial-flash "Auto" run of bank 0 over the printer port, as the window
// hands it over; each Run() starts with the bus log and the hints cleared.
struct BankZeroRun {
    BankZeroRun(testing_support::McuIspFixture& f, testing_support::FirmwareFolder& files, int brand) : f_(f) {
        f.board.SetIspTarget(Target::Ksx6690, brand);
        vex::SetCommType(f.app.link, vex::kCommIic);
        f.app.Shown(log);
        // The file is read from disk by the run, so the same name can be written again for each
        // brand.
        banks.SetFile(0, files.Raw("b0.bin", SeededBytes(5, 0x250)), vex::SerialFlashBanks::kRawFile);
        banks.SetLoaded(0, true);
        plan.brand = brand;
        plan.ticked[0] = true;
    }
    // A fresh SerialFlashRun is made on every call, but it shares the same banks and log, so the
    // log always reflects only the last run.
    RunVerdict Run() {
        f_.board.pcBus.ClearLog();
        f_.app.hints.clear();
        return vex::SerialFlashRun(f_.app.Services(), banks, log).Run(plan).verdict;
    }

    // log must be declared before banks, because banks is built holding it.
    vex::IspLog log{265};
    vex::SerialFlashBanks banks{log};
    vex::SerialFlashPlan plan;

private:
    testing_support::McuIspFixture& f_;
};

TEST_F(IspRunsTest, ASerialFlashRunWhoseBoardStopsAcknowledgingAtAStepIsNg) {
    BankZeroRun bankZero(*this, files, 0);
    const vex::IspLog& log = bankZero.log;
    auto run = [&] { return bankZero.Run(); };
    ASSERT_EQ(run(), RunVerdict::Pass);
    // A healthy run's transactions are the map of where each step starts; the runs that fall
    // silent are measured against it.
    const Lines healthy = board.pcBus.Transactions();

    // An entry that fails after its writes reached the programmer may have
    // lifted the protection: it is put back (here it cannot be, and is
    // told); one that reached nothing leaves the flash alone.
    const size_t lastEntryRead = testing_support::BusStepAt(healthy, "S @94+ 6F+ Sr @95+", 2);
    ASSERT_LT(lastEntryRead, healthy.size());
    // From this transaction on the board stops acknowledging; -1 ends the silence again.
    board.pcBus.FallSilentAfter(static_cast<int>(lastEntryRead));
    EXPECT_EQ(run(), RunVerdict::None);
    board.pcBus.FallSilentAfter(-1);
    EXPECT_EQ(app.hints, Lines{"MCU link error ..."});
    EXPECT_EQ(log.Lines()[0], "Flash Protect FAIL.");
    // With no ISP device at all nothing was reached, so the first log line stays empty.
    board.SetIspAbsent(true);
    EXPECT_EQ(run(), RunVerdict::None);
    board.SetIspAbsent(false);
    EXPECT_EQ(log.Lines()[0], "") << "no protection tried";
    // A passing run here shows the bus has recovered before the step cases begin.
    ASSERT_EQ(run(), RunVerdict::Pass);  // the bus idle again

    struct Case {
        const char* step;
        // The step's first transaction in the healthy run: the occurrence-th
        // that starts so.
        const char* starts;
        int occurrence;
        Lines hints;
        bool bankPassed;
    };
    const Case cases[] = {
        {"the scaler's restart", "S @94+ EE+ 06+", 1, {"MCU link error ..."}, false},
        {"the block erase", "S @94+ 60+ B8+", 1, {"MCU Erase link error ..."}, false},
        {"the second page", "S @94+ 70+", 2, {}, false},
        // The flash protected again: the bank passed, the run did not.
        {"the leave", "S @94+ 64+ 1E+", 1, {"MCU link error ..."}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const size_t at = testing_support::BusStepAt(healthy, c.starts, c.occurrence);
        ASSERT_LT(at, healthy.size());
        board.pcBus.FallSilentAfter(static_cast<int>(at));
        EXPECT_EQ(run(), RunVerdict::Ng);
        board.pcBus.FallSilentAfter(-1);
        EXPECT_EQ(app.hints, c.hints);
        EXPECT_EQ(log.CurrentTone(), vex::IspLog::Tone::Failed);
        const Lines& lines = log.Lines();
        // Only the leave case falls silent after bank 0's CRC check has passed.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "BANK0 CRC OK."), c.bankPassed ? 1 : 0);
        // The board never answers again: the protection could not go back,
        // and the log says so right above the file time.
        const auto protect = std::find(lines.begin(), lines.end(), "Flash Protect FAIL.");
        ASSERT_NE(protect, lines.end());
        // rfind(prefix, 0) == 0 means the line starts with "File Time is ".
        EXPECT_EQ((protect + 1)->rfind("File Time is ", 0), 0u);
    }


    // The address slave alone refuses: no erase goes out for an address the
    // programmer did not take.
    board.pcBus.SetAbsent(0x96, true);
    EXPECT_EQ(run(), RunVerdict::Ng);
    board.pcBus.SetAbsent(0x96, false);
    EXPECT_EQ(app.hints, Lines{"MCU Erase link error ..."});
    // No transaction may start with the block erase's prefix.
    for (const std::string& t : board.pcBus.Transactions()) EXPECT_NE(t.rfind("S @94+ 60+ B8+", 0), 0u) << t;
}

// The scaler takes its time to come back after the restart of an "Auto"
// run: the block erase finds nobody and ends the run, and the protection
// still goes back on once the programmer answers again, as a finished run
// leaves it.
TEST_F(IspRunsTest, ASerialFlashRunStoppedWhileTheScalerRestartsEndsWithTheFlashProtected) {
    for (const int brand : {0, 1}) {
        SCOPED_TRACE(brand);
        // A fresh BankZeroRun for each brand sets the board's target to that brand.
        BankZeroRun bankZero(*this, files, brand);
        const vex::IspLog& log = bankZero.log;
        auto run = [&] { return bankZero.Run(); };
        board::SerialFlashProgrammer& chip = *board.SerialFlashIsp();
        // The status the chip reports after a passing run of that brand; the stopped run must
        // leave the same value.
        const uint8_t protectedStatus = brand == 0 ? 0x1E : 0x1C;
        ASSERT_EQ(run(), RunVerdict::Pass);
        EXPECT_EQ(chip.Status(), protectedStatus);

        // After its restart, the chip stays silent for 1500 ms of the fixture's clock.
        chip.SetRestartTime(&clock, 1500);
        const uint64_t sleptBefore = clock.SleptMs();
        EXPECT_EQ(run(), RunVerdict::Ng);
        EXPECT_EQ(chip.Status(), protectedStatus) << "the flash ends protected, as a finished run leaves it";
        EXPECT_FALSE(chip.InIspMode());
        // The run sleeps through the whole restart, so at least 1500 ms pass on the clock.
        EXPECT_GE(clock.SleptMs() - sleptBefore, 1500u) << "the restart was waited out";
        EXPECT_EQ(app.hints, Lines{"MCU Erase link error ..."});
        const Lines& lines = log.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), brand == 0 ? "Block Erase FAIL." : "SST Block Erase FAIL."), 1);
        // The protection goes back once the chip answers again, so no protect failure is logged;
        // the erase failure line is named by brand.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Flash Protect FAIL."), 0);
        EXPECT_EQ(log.CurrentTone(), vex::IspLog::Tone::Failed);

        // With the delay removed, the same setup passes again.
        chip.SetRestartTime(nullptr, 0);
        EXPECT_EQ(run(), RunVerdict::Pass);
    }
}

}  // namespace
