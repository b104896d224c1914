/*
 * Drives the two runs of the KSX7320 window on top of Ksx7320Unit, which does every bus step. The
 * bank run checks that each taken bank is loaded and readable, checks the link, erases, then
 * programs and verifies banks 2, 1 and 0 in turn, stopping at the first failure. Once the erase
 * has been tried, the run ends with the leave and the file-time line. The writer run checks its
 * choices and files, erases writer chips M1 and M2, fills and programs each chip's two images,
 * then writes M1's parameter page and the finish command.
 */
#include "isp/protocol/Ksx7320Runs.h"

#include "isp/protocol/Ksx7320Unit.h"
#include "link/BoardLink.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {

// Banks 0 to 2; every loop below walks them from 2 down to 0.
constexpr int kBanks = 3;
// Entry i of these two tables belongs together: its name goes into the "Please load the ..." hint,
// and its file is the one that writer path i is set on.
constexpr const char* kWriterRowNames[Ksx7320Plan::kWriterRows] = {"LD_0", "LD_1", "LD_M2_0", "LD_M2_1"};
constexpr WriterFile kWriterRowFiles[Ksx7320Plan::kWriterRows] = {WriterFile::M1File1, WriterFile::M1File2,
                                                                  WriterFile::M2File1, WriterFile::M2File2};

// What both runs set up before they may end early: the run's pair and
// choices, the log cleared. Nothing reaches the board.
void PrepareRun(Ksx7320Unit& unit, const Ksx7320Plan& plan) {
    unit.Slaves = plan.slaves;
    unit.SetChoices(plan.choices);
    unit.RunLog().Begin();
}

}  // namespace

// ---- The bank run ----

IspRunResult Ksx7320BankRun::Run(const Ksx7320Plan& plan) {
    // The plan is held by pointer only for BankTaken, so it is valid only while Run is running.
    plan_ = &plan;
    result_ = {};
    fileTime_ = plan.fileTime;
    failed_ = false;
    PrepareRun(unit_, plan);
    // An erase-only run skips the loaded check, the reads and the programming, and goes from the
    // link check and erase straight to the end steps.
    const bool program = !plan.eraseOnly;
    // A bank the run takes but nobody loaded ends it before any start step:
    // nothing reaches either bus and the monitor keeps running.
    if (const auto unloaded = program ? UnloadedBank() : std::nullopt) {
        unit_.RunLog().Hint("Please load code in Buffer " + std::to_string(*unloaded));
        return result_;
    }
    StartIspRun(board_);
    McuIspUnit::RunFiles files(unit_);
    if (program && !ReadRunBanks()) {
        // A file ended the run before the chip was touched: "NG", and the
        // rate and the monitor as after a completed run.
        result_.verdict = RunVerdict::Ng;
        board_.host.RecoverFromIspRun();
        return result_;
    }
    // The second check runs only when the first failed, so there is one retry; this return skips
    // EndSteps, so there is no leave, no verdict and no RecoverFromIspRun.
    if (!unit_.IspCheckLink7320() && !unit_.IspCheckLink7320()) {
        unit_.RunLog().Hint(McuIspUnit::kLinkError);
        return result_;
    }
    // An erase that never finished leaves nothing to program.
    if (!unit_.IspEraseMcu7320()) Fail();
    // BankSequence has already set the failed tone, so the break only stops the banks after it.
    if (!failed_ && program) {
        for (int bank = kBanks - 1; bank >= 0; --bank)
            if (BankTaken(bank) && !BankSequence(bank)) break;
    }
    EndSteps(!failed_);
    return result_;
}

bool Ksx7320BankRun::BankTaken(int bank) const {
    // Under "All" every bank is taken and the ticks are ignored; under any other download type
    // only the ticked banks are taken.
    return plan_->download == Ksx7320Download::All || plan_->bankTicked[static_cast<size_t>(bank)];
}

// Uses the same 2, 1, 0 order as the programming, so the hint names the first bank the run would
// reach.
std::optional<int> Ksx7320BankRun::UnloadedBank() const {
    for (int bank = kBanks - 1; bank >= 0; --bank)
        if (BankTaken(bank) && !unit_.BankLoaded(bank)) return bank;
    return std::nullopt;
}

bool Ksx7320BankRun::ReadRunBanks() {
    for (int bank = kBanks - 1; bank >= 0; --bank)
        if (BankTaken(bank) && !unit_.ReadRunBank(bank)) return false;
    return true;
}

void Ksx7320BankRun::Fail() {
    failed_ = true;
    unit_.RunLog().SetTone(IspLog::Tone::Failed);
}

bool Ksx7320BankRun::BankSequence(int bank) {
    IspLog& log = unit_.RunLog();
    const std::string name = "Bank" + std::to_string(bank);
    if (bank == 0) {
        // Only bank 0 refreshes the file time, and only when the host gives its file's time;
        // otherwise the plan's text stays.
        if (const auto time = board_.host.FileTimeText(unit_.BankPath(0))) result_.fileTime = fileTime_ = *time;
    }
    // As the run read it before the erase: the kept read loads again.
    unit_.SetBankLength(bank, 0);
    unit_.IspLoadFile7320(bank);
    unit_.IspBuildPages7320(unit_.TrueSize());
    // A page that never finished programming is never a pass.
    const bool programmed = unit_.IspProgramBank7320(bank);
    const uint16_t pc = unit_.IspCalcCrc7320();
    const int32_t chip = unit_.IspReadCrc7320(bank);
    // The CRC is read even after a failed program, so the chip's value still gets its log line; -1
    // (no answer) fails before the 16-bit cast.
    if (!programmed || chip < 0 || static_cast<uint16_t>(chip) != pc) {
        log.Rewrite(name + " CRC FAIL.");
        log.Advance();
        Fail();
        return false;
    }
    log.Rewrite(name + " CRC OK.");
    log.Advance();
    // The kept sum is the word sum that the reload above took over TrueSize.
    log.Rewrite("Calculate CkSum   0x" + platform::HexText(unit_.BankSum(bank), 4));
    log.Advance();
    const int32_t sum = unit_.IspReadChecksum7320(bank);
    if (sum < 0 || static_cast<uint16_t>(sum) != unit_.BankSum(bank)) {
        log.Rewrite(name + " ChkSum FAIL.");
        log.Advance();
        Fail();
        return false;
    }
    // Bank 0's OK line is spelled "CkSum", the other banks' "ChkSum".
    log.Rewrite(bank == 0 ? "Bank0 CkSum OK." : name + " ChkSum OK.");
    log.Advance(2);
    return true;
}

void Ksx7320BankRun::EndSteps(bool passed) {
    IspLog& log = unit_.RunLog();
    // The leave is sent whether or not the run passed; only a run that had passed turns a failed
    // leave into NG.
    if (!unit_.IspLeave7320() && passed) {
        // The chip still in ISP mode is no pass; a run that failed already
        // told the user.
        unit_.RunLog().Hint(McuIspUnit::kLinkError);
        Fail();
        passed = false;
    }
    result_.verdict = passed ? RunVerdict::Pass : RunVerdict::Ng;
    log.Advance();
    log.Rewrite("File Time is " + fileTime_);
    log.Advance();
    board_.host.RecoverFromIspRun();
}

// ---- The 1-to-4 writer run ----

IspRunResult Ksx7320WriterRun::Run(const Ksx7320Plan& plan) {
    PrepareRun(unit_, plan);
    // Chosen runs before StartIspRun, so a missing choice ends the run with its hint only.
    if (!Chosen(plan)) return {};
    StartIspRun(board_);
    McuIspUnit::RunFiles files(unit_);
    // The plan's four paths are set on the unit before Ready reads them.
    for (int row = 0; row < Ksx7320Plan::kWriterRows; ++row)
        unit_.SetWriterPath(kWriterRowFiles[row], plan.writerPaths[static_cast<size_t>(row)]);
    if (!Ready()) return {};
    // A busy direct line ends the run before any chip access, with no verdict.
    if (!board_.link.DirectLineFree()) {
        unit_.RunLog().Hint("MCU link error 1");
        return {};
    }
    if (!unit_.IspCheckLink7320()) {
        unit_.RunLog().Hint("MCU link error 2");
        return {};
    }
    // Done and Stopped both give an empty result: a finished writer run has no verdict, and
    // Stopped has already shown its hint.
    switch (Program()) {
        case Outcome::Done:
        case Outcome::Stopped: return {};
        case Outcome::Failed: break;
    }
    unit_.RunLog().SetTone(IspLog::Tone::Failed);
    return {RunVerdict::Ng, std::nullopt};
}

bool Ksx7320WriterRun::Chosen(const Ksx7320Plan& plan) {
    if (!unit_.IspWriterLink7320()) return false;
    for (int row = 0; row < Ksx7320Plan::kWriterRows; ++row) {
        if (!plan.writerChosen[static_cast<size_t>(row)]) {
            unit_.RunLog().Hint(std::string("Please load the ") + kWriterRowNames[row] + " file");
            return false;
        }
    }
    if (!unit_.BankLoaded(0)) {
        unit_.RunLog().Hint("Please load code in Buffer 0");
        return false;
    }
    return true;
}

bool Ksx7320WriterRun::Ready() {
    for (const WriterFile file : kWriterRowFiles)
        if (!unit_.ReadRunWriterFile(file)) return false;
    for (int bank = 0; bank < kBanks; ++bank)
        if (unit_.BankLoaded(bank) && !unit_.ReadRunBank(bank)) return false;
    return true;
}

Ksx7320WriterRun::Outcome Ksx7320WriterRun::Program() {
    Ksx7320Unit& unit = unit_;
    IspLog& log = unit.RunLog();
    const firmware::WriterRunWaits& waits = unit.Chip().writerWaits;
    log.Put("Into K7320_M1 ISP Mode");
    unit.IspBusyWait(waits.afterEntry);
    if (!unit.IspEraseWriter7320M1()) {
        log.Put("Erase KSX7320_M1 FAIL.");
        return Outcome::Failed;
    }
    // Both chips are erased before either is programmed.
    log.Put("Erase KSX7320_M1 ");
    unit.IspBusyWait(waits.afterErase);
    if (!unit.IspCheckLink7320M2()) {
        unit_.RunLog().Hint("MCU_M2 link error 2");
        return Outcome::Stopped;
    }
    log.Put("Into K7320_M2 ISP Mode");
    unit.IspBusyWait(waits.afterEntry);
    if (!unit.IspEraseWriter7320M2()) {
        log.Put("Erase KSX7320_M2 FAIL.");
        return Outcome::Failed;
    }
    log.Put("Erase KSX7320_M2 ");
    unit.IspBusyWait(waits.afterErase);
    log.Advance();

    if (!WriteChip(WriterChip::M1)) return Outcome::Failed;
    // The parameter page goes on M1's own page 63, as M1's image A holds it.
    const firmware::WriterImage m1ImageA = unit.WriterImageA;
    if (!WriteChip(WriterChip::M2)) return Outcome::Failed;
    if (!unit.IspWriteWriterParams7320(m1ImageA)) {
        log.Put("Parameter page FAIL.");
        return Outcome::Failed;
    }
    if (!unit.IspFinishWriter7320()) {
        log.Put("Finish KSX7320 FAIL.");
        return Outcome::Failed;
    }
    return Outcome::Done;
}

bool Ksx7320WriterRun::WriteChip(WriterChip chip) {
    Ksx7320Unit& unit = unit_;
    const firmware::WriterRunWaits& waits = unit.Chip().writerWaits;
    const bool m1 = chip == WriterChip::M1;
    // The files load again as the run read them before the chips were touched.
    auto fillWriterFile = [&unit](WriterFile file, WriterFill fill) {
        const uint32_t length = unit.IspLoadFile7320(file);
        return length != 0 && unit.IspFillWriterImage7320(fill, length);
    };
    unit.ClearWriterImages();
    // M1 takes bank 0 and the extend bank, M2 bank 1.
    const int targetBank = m1 ? 0 : 1;
    // Fill order: file 1 into image A, the target bank, then file 2 into image B and, for M1 only,
    // the extend bank. A bank that is not loaded is skipped rather than failed.
    if (!fillWriterFile(m1 ? WriterFile::M1File1 : WriterFile::M2File1, WriterFill::File1)) return false;
    if (unit.BankLoaded(targetBank) && !FillBank(targetBank, chip, WriterFill::TargetBank)) return false;
    unit.IspBusyWait(waits.afterBankFill);
    if (!fillWriterFile(m1 ? WriterFile::M1File2 : WriterFile::M2File2, WriterFill::File2)) return false;
    if (m1 && unit.BankLoaded(2) && !FillBank(2, chip, WriterFill::ExtendBank)) return false;
    // An image that failed has its FAIL line.
    if (!unit.IspProgramWriterBank7320(chip, WriterBank::A, unit.WriterImageA, 0xFFFF)) return false;
    // M1 waits three pauses between its images, M2 two; both chips wait two more after image B.
    for (int i = 0; i < (m1 ? 3 : 2); ++i) unit.IspBusyWait(waits.betweenImages);
    if (!unit.IspProgramWriterBank7320(chip, WriterBank::B, unit.WriterImageB, 0xFFFF)) return false;
    for (int i = 0; i < 2; ++i) unit.IspBusyWait(waits.betweenImages);
    return true;
}

bool Ksx7320WriterRun::FillBank(int bank, WriterChip chip, WriterFill fill) {
    if (unit_.IspLoadFile7320(bank) == 0) return false;
    // The extend bank's writer size is its true size; banks 0 and 1 use their file length.
    unit_.WriterBankSize[static_cast<size_t>(bank)] =
        fill == WriterFill::ExtendBank ? unit_.TrueSize() : unit_.BankLength(bank);
    // M2's page records carry M2's control address; M1's carry the run's own slave.
    if (chip == WriterChip::M2) unit_.IspBuildPages7320M2(unit_.TrueSize());
    else unit_.IspBuildPages7320(unit_.TrueSize());
    unit_.RunLog().Put("Bank" + std::to_string(bank) + ": ");
    // Called only for its log line; the returned CRC is dropped.
    unit_.IspCalcCrc7320();
    // The fill takes the file length, not TrueSize.
    return unit_.IspFillWriterImage7320(fill, unit_.BankLength(bank));
}

}  // namespace vex
