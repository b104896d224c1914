#include "isp/protocol/Ksx7310Runs.h"

#include <algorithm>

#include "isp/protocol/Ksx7310Unit.h"
#include "link/BoardLink.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"

namespace vex {

namespace {

constexpr uint32_t kCompareSettleMs = 2000;
constexpr uint32_t kWriterBankSpan = 65535;

// What both runs set up before they may end early: the chip's pair, the
// run's choices, the log cleared. Nothing reaches the board.
void PrepareRun(Ksx7310Unit& unit, const Ksx7310Plan& plan) {
    unit.Slaves = unit.Chip().slaves;
    unit.SetChoices(plan.choices);
    unit.RunLog().Begin();
}

// The edition's start steps.
void TakeStartSteps(const IspBoard& board, const Ksx7310Unit& unit) {
    if (unit.Edition().standard) {
        StartIspRun(board);
    } else {
        // The v6.0 edition leaves the USB rate alone and does not repaint; a
        // reflashed MCU is still checked anew.
        board.link.ClearLinkCheck();
        board.host.StopMonitorForIspRun();
    }
}

std::string MissingBankText(const Ksx7310Unit& unit, int bank) {
    return "Please load code in Buffer " + std::to_string(bank + unit.Edition().firstBufferNumber);
}

}  // namespace

// ---- The bank run ----

IspRunResult Ksx7310BankRun::Run(const Ksx7310Plan& plan) {
    plan_ = &plan;
    result_ = {};
    fileTime_ = plan.fileTime;
    PrepareRun(unit_, plan);
    const bool standard = unit_.Edition().standard;
    const bool program = !plan.eraseOnly;
    // A bank the run takes but nobody loaded ends it before any start step:
    // nothing reaches either bus and the monitor keeps running.
    if (const auto unloaded = program ? UnloadedBank() : std::nullopt) {
        unit_.RunLog().Hint(MissingBankText(unit_, *unloaded));
        return result_;
    }
    TakeStartSteps(board_, unit_);
    McuIspUnit::RunFiles files(unit_);
    if (program && !ReadRunBanks()) {
        // A file ended the run before the chip was touched: "NG", and the
        // rate and the monitor as after a completed run.
        result_.verdict = RunVerdict::Ng;
        if (standard) board_.host.RecoverFromIspRun();
        return result_;
    }
    if (!unit_.IspCheckLink7310() && !unit_.IspCheckLink7310()) {
        unit_.RunLog().Hint(McuIspUnit::kLinkError);
        return result_;
    }
    bool failed = !unit_.IspEraseMcu7310();
    if (!program) {
        // "Erase ": erases once more and programs nothing.
        if (!failed) failed = !unit_.IspEraseMcu7310();
        return End(failed);
    }
    if (failed) return End(true);
    for (int bank = 0; bank < 2; ++bank) {
        if (!Takes(bank)) continue;
        if (bank == 0) {
            if (const auto time = board_.host.FileTimeText(unit_.BankPath(0))) result_.fileTime = fileTime_ = *time;
        }
        // As the run read it before the erase: the kept read loads again.
        unit_.SetBankLength(bank, 0);
        unit_.LoadBank(bank);
        unit_.IspBuildPages7310(unit_.TrueSize());
        const bool programmed = unit_.IspProgramBank7310(bank);
        if (!(standard ? VerifyBank(bank, programmed) : VerifyBankV6(bank, programmed))) {
            failed = true;
            // The v6.0 edition goes on with the second bank.
            if (standard) break;
        }
    }
    return End(failed);
}

bool Ksx7310BankRun::Takes(int bank) const {
    return !(bank == 0 && plan_->target == Ksx7310Target::Bank1) &&
           !(bank == 1 && plan_->target == Ksx7310Target::Bank0);
}

std::optional<int> Ksx7310BankRun::UnloadedBank() const {
    for (int bank = 0; bank < 2; ++bank)
        if (Takes(bank) && !unit_.BankLoaded(bank)) return bank;
    return std::nullopt;
}

bool Ksx7310BankRun::ReadRunBanks() {
    // Only the files are read here, before the link check: the chip is
    // touched by the load after the erase, which clears its latched sums.
    unit_.HoldSumClear(true);
    bool read = true;
    for (int bank = 0; bank < 2 && read; ++bank)
        if (Takes(bank)) read = unit_.ReadRunBank(bank);
    unit_.HoldSumClear(false);
    return read;
}

bool Ksx7310BankRun::VerifyBank(int bank, bool programmed) {
    IspLog& log = unit_.RunLog();
    const std::string name = "Bank" + std::to_string(bank);
    bool equal = false;
    std::string method;
    if (!plan_->verifyBySum) {
        const uint8_t pc = unit_.IspCalcCrc7310(bank);
        const int32_t chip = unit_.IspReadCrc7310(bank);
        equal = chip == pc;
        method = " CRC ";
    } else {
        // The sum the bank's box shows: the run's own load of the bank.
        const int32_t chip = unit_.IspReadChecksum7310(bank);
        equal = chip == unit_.BankSum(bank);
        method = " CheckSum ";
    }
    // A page that never finished programming is never a pass.
    equal = equal && programmed;
    if (!equal) log.SetTone(IspLog::Tone::Failed);
    log.Rewrite(name + method + (equal ? "OK." : "FAIL."));
    const bool advance = equal || (bank == 1 && method == " CRC ");
    if (advance) log.Advance();
    return equal;
}

bool Ksx7310BankRun::VerifyBankV6(int bank, bool programmed) {
    IspLog& log = unit_.RunLog();
    const int32_t pc = unit_.IspCalcCrcOrSumVek(bank);
    const int32_t chip = unit_.IspReadCrcOrSumVek(bank);
    board_.clock.Sleep(kCompareSettleMs);
    // A page that never finished programming is never a pass.
    const bool equal = programmed && chip >= 0 && chip == pc;
    if (!equal) log.SetTone(IspLog::Tone::Failed);
    const bool sumText = board_.host.IspChoice() == 1 && plan_->choices.pageErase;
    log.Put(std::string(sumText ? "CheckSum " : "CRC ") + (equal ? "OK." : "FAIL."));
    return equal;
}

IspRunResult Ksx7310BankRun::End(bool failed) {
    const bool leave = !failed || (plan_->target == Ksx7310Target::Bank0 && plan_->choices.pageErase);
    if (leave && !unit_.IspLeave7310() && !failed) {
        // The chip still in ISP mode is no pass; a run that failed already
        // told the user.
        unit_.RunLog().Hint(McuIspUnit::kLinkError);
        unit_.RunLog().SetTone(IspLog::Tone::Failed);
        failed = true;
    }
    result_.verdict = failed ? RunVerdict::Ng : RunVerdict::Pass;
    if (!unit_.Edition().standard) return result_;
    IspLog& log = unit_.RunLog();
    log.Advance();
    log.Rewrite("File Time is " + fileTime_);
    log.Advance();
    board_.host.RecoverFromIspRun();
    return result_;
}

// ---- The 1-to-4 writer run ----

IspRunResult Ksx7310WriterRun::Run(const Ksx7310Plan& plan) {
    PrepareRun(unit_, plan);
    if (!Chosen(plan)) return {};
    TakeStartSteps(board_, unit_);
    McuIspUnit::RunFiles files(unit_);
    unit_.SetWriterPath(WriterFile::M1File1, plan.writerPaths[0]);
    unit_.SetWriterPath(WriterFile::M1File2, plan.writerPaths[1]);
    // Everything the writer gets is checked before the chip is touched.
    if (!Ready()) return {};
    if (unit_.EntersWriterByHandshake()) {
        if (!board_.link.DirectLineFree()) {
            unit_.RunLog().Hint("MCU link error 1");
            return {};
        }
        if (!unit_.IspSendEntryKey()) {
            unit_.RunLog().Hint("MCU link error 2");
            return {};
        }
    }
    if (Program()) return {};
    unit_.RunLog().SetTone(IspLog::Tone::Failed);
    return {RunVerdict::Ng, std::nullopt};
}

bool Ksx7310WriterRun::Chosen(const Ksx7310Plan& plan) {
    if (!plan.writerChosen[0] || !plan.writerChosen[1]) {
        unit_.RunLog().Hint("Can not open file");
        return false;
    }
    if (!unit_.BankLoaded(0)) {
        unit_.RunLog().Hint(MissingBankText(unit_, 0));
        return false;
    }
    return true;
}

bool Ksx7310WriterRun::Ready() {
    // A writer file the images cannot take is refused before the writer is erased.
    for (const WriterFile file : {WriterFile::M1File1, WriterFile::M1File2})
        if (!unit_.ReadRunWriterFile(file)) return false;
    return unit_.ReadRunBank(0) && (!unit_.BankLoaded(1) || unit_.ReadRunBank(1));
}

uint8_t Ksx7310WriterRun::WriterBankCrc(int bank) {
    return static_cast<uint8_t>(unit_.Edition().standard ? unit_.IspCalcCrc7310(bank)
                                                          : unit_.IspCalcCrcOrSumVek(bank));
}

bool Ksx7310WriterRun::Program() {
    Ksx7310Unit& unit = unit_;
    IspLog& log = unit.RunLog();
    const firmware::WriterRunWaits& waits = unit.Chip().writerWaits;
    log.Put("Into 583 ISP Mode");
    unit.IspBusyWait(waits.afterEntry);
    if (!unit.IspEraseWriter7310()) {
        log.Put("Erase 583 FAIL.");
        return false;
    }
    log.Put("Erase 583 ");
    unit.IspBusyWait(waits.afterErase);
    if (!FillImages()) return false;

    // A writer bank that failed has its FAIL line.
    if (!unit.IspProgramWriterBank7310(WriterBank::A, unit.WriterImageA, kWriterBankSpan)) return false;
    for (int pause = 0; pause < 3; ++pause) unit.IspBusyWait(waits.betweenImages);
    if (!unit.IspProgramWriterBank7310(WriterBank::B, unit.WriterImageB, kWriterBankSpan)) return false;
    for (int pause = 0; pause < 2; ++pause) unit.IspBusyWait(waits.betweenImages);
    if (!unit.IspFinishWriter7310()) {
        log.Put("Finish 583 FAIL.");
        return false;
    }
    return true;
}

bool Ksx7310WriterRun::FillImages() {
    Ksx7310Unit& unit = unit_;
    unit.ClearWriterImages();
    // The files load again as the run read them before the writer was touched.
    if (unit.LoadWriter(WriterFile::M1File1) == 0 ||
        !unit.IspFillWriterImage7310(WriterFill::File1, unit.WriterLength(WriterFile::M1File1)) ||
        unit.LoadBank(0) == 0)
        return false;
    unit.WriterBankSize[0] = unit.BankLength(0);
    unit.IspBuildPages7310(unit.TrueSize());
    unit.WriterCrc[0] = WriterBankCrc(0);
    if (!unit.IspFillWriterImage7310(WriterFill::TargetBank, unit.BankLength(0))) return false;
    unit.IspBusyWait(unit.Chip().writerWaits.afterBankFill);

    unit.SetBankLength(1, 0);
    if (unit.LoadWriter(WriterFile::M1File2) == 0 ||
        !unit.IspFillWriterImage7310(WriterFill::File2, unit.WriterLength(WriterFile::M1File2)))
        return false;
    if (!unit.BankLoaded(1)) unit.UseEmptyExtendBank();
    else if (unit.LoadBank(1) == 0) return false;
    unit.WriterBankSize[1] = unit.TrueSize();
    unit.IspBuildPages7310(unit.TrueSize());
    unit.WriterCrc[1] = WriterBankCrc(1);
    if (!unit.IspFillWriterImage7310(WriterFill::ExtendBank, unit.BankLength(1))) return false;
    return unit.Edition().standard ? unit.IspFillWriterParams7310() : unit.IspFillWriterParamsVek();
}

// ---- "Verify Checksum" ----

bool Ksx7310ReadBack::Run(Ksx7310Target target, const std::array<std::string, 2>& shownSums) {
    board_.host.StopMonitorForIspRun();
    unit_.Slaves = unit_.Chip().slaves;
    if (!unit_.IspCheckLink7310() && !unit_.IspCheckLink7310()) {
        unit_.RunLog().Hint(McuIspUnit::kLinkError);
        return false;
    }
    IspLog& log = unit_.RunLog();
    log.SetLine(0);
    unit_.IspClearMemo7310();
    unit_.IspSleepSeconds(1);
    bool failed = false;
    if (target == Ksx7310Target::Bank0 || target == Ksx7310Target::Both)
        failed = !ReadBackSum(0, shownSums[0]) || failed;
    if (target == Ksx7310Target::Bank1 || target == Ksx7310Target::Both)
        failed = !ReadBackSum(1, shownSums[1]) || failed;
    log.SetTone(failed ? IspLog::Tone::Failed : IspLog::Tone::Confirmed);
    return !failed;
}

bool Ksx7310ReadBack::ReadBackSum(int bank, const std::string& shown) {
    IspLog& log = unit_.RunLog();
    bool matched = false;
    if (const auto sum = unit_.ReadLatchedSum(bank)) {
        const std::string text = platform::HexText(*sum, 4);
        log.Put((bank == 0 ? "Read 64K CheckSum = 0x" : "Read 32K CheckSum = 0x") + text);
        // Compared as text, as the user reads them.
        matched = text == shown;
    }
    if (matched) {
        log.Rewrite("Verify CheckSum OK");
    } else {
        if (shown.empty())
            log.Message(bank == 0 ? "File: 64K was not loaded" : "File: 64K~96K was not loaded");
        log.Rewrite("Verify CheckSum Fail");
    }
    log.Advance();
    return matched;
}

}  // namespace vex
