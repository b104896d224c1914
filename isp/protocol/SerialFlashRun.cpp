#include "isp/protocol/SerialFlashRun.h"

#include "isp/protocol/IspLog.h"
#include "isp/protocol/IspTransfer.h"
#include "isp/protocol/SerialFlashIsp.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {

using Banks = SerialFlashBanks;

// One run: its plan, the programmer's protocol on the board link's kept
// link, and what it gives back.
class Sequence {
public:
    Sequence(const IspBoard& board, SerialFlashBanks& banks, IspLog& log, const SerialFlashPlan& plan)
        : board_(board),
          banks_(banks),
          log_(log),
          plan_(plan),
          transfer_(board.link),
          isp_(transfer_, board.clock, log),
          fileTime_(plan.fileTime) {
        isp_.pages = &banks.Pages();
    }

    IspRunResult Run() {
        log_.Begin();
        isp_.brand = plan_.brand == 1 ? 1 : 0;
        const bool autoMode = !plan_.eraseOnly;
        if (autoMode) {
            // Every ticked bank must hold its file before any start step: a
            // run that stopped half-way would leave the flash unprotected,
            // and one that never starts leaves the bridge's rate and the
            // monitor as they were.
            if (plan_.extraTicked && !banks_.ExtraLoaded()) {
                log_.Hint("Please load code in Buffer 8_255");
                return result_;
            }
            for (int bank = Banks::kFixedBanks - 1; bank >= 0; --bank) {
                if (plan_.ticked[static_cast<size_t>(bank)] && !banks_.Loaded(bank)) {
                    log_.Hint("Please load code in Buffer " + std::to_string(bank));
                    return result_;
                }
            }
        }
        StartIspRun(board_);
        if (!isp_.IspEnter6690() && !isp_.IspEnter6690()) {
            log_.Hint(kLinkError);
            // An entry that got part-way may have lifted the protection.
            if (isp_.Reached()) Protect();
            return result_;
        }
        bool passed = true;
        if (autoMode) {
            passed = isp_.IspStartAuto6690() ? RunBanks() : LinkFailed();
        } else {
            passed = isp_.IspEraseChip6690();
            if (!passed) log_.SetTone(IspLog::Tone::Failed);
        }
        log_.Advance(1);
        // Whichever step ended the run, the protection goes back on. A
        // flash left unprotected is no pass; a run that failed already told
        // the user why, and the log now tells that too.
        if (!Protect() && passed) {
            log_.Hint(kLinkError);
            passed = false;
        }
        result_.verdict = passed ? RunVerdict::Pass : RunVerdict::Ng;
        log_.Put("File Time is " + fileTime_);
        board_.host.RecoverFromIspRun();
        return result_;
    }

private:
    static constexpr const char* kLinkError = "MCU link error ...";

    // The flash protected again and ISP mode left; false, with its line in
    // the log (red), when that did not go through.
    bool Protect() {
        if (isp_.IspLeave6690()) return true;
        log_.Put("Flash Protect FAIL.");
        log_.SetTone(IspLog::Tone::Failed);
        return false;
    }

    // A write the link reported failed outside the banks: the error window,
    // the log red; false.
    bool LinkFailed() {
        log_.Hint(kLinkError);
        log_.SetTone(IspLog::Tone::Failed);
        return false;
    }

    // Banks of an "Auto" run; false at the first that failed.
    bool RunBanks() {
        if (plan_.extraTicked) {
            for (int bank = Banks::kFirstExtraBank; bank < Banks::kBankCount; ++bank) {
                if (banks_.ExtraLength(bank) != 0 && !BankSequence(bank)) return false;
            }
        }
        for (int bank = Banks::kFixedBanks - 1; bank >= 0; --bank) {
            if (!plan_.ticked[static_cast<size_t>(bank)]) continue;
            if (bank == 0) {
                if (const auto time = board_.host.FileTimeText(banks_.Path(0))) result_.fileTime = fileTime_ = *time;
            }
            if (!BankSequence(bank)) return false;
        }
        return true;
    }

    // One bank: reload, erase, program, verify. False on a mismatch, a
    // file that no longer loads, or an erase or program that failed.
    bool BankSequence(int bank) {
        bool matched = false;
        if (banks_.IspLoadFile6690(bank)) {
            banks_.BuildPages();
            isp_.length = banks_.CurrentLength();
            if (isp_.IspEraseBlock6690(bank) && isp_.IspProgramBank6690(bank)) {
                const int pcCrc = banks_.IspCalcCrc6690();
                const int chipCrc = isp_.IspReadCrc6690(bank);
                matched = pcCrc == chipCrc;
            }
        }
        const std::string name =
            "BANK" + (bank >= Banks::kFirstExtraBank ? platform::HexText(static_cast<uint32_t>(bank), 2)
                                                     : std::to_string(bank));
        if (matched) {
            log_.Put(name + " CRC OK.");
            log_.Advance(1);
            return true;
        }
        log_.Rewrite(name + " CRC FAIL.");
        log_.SetTone(IspLog::Tone::Failed);
        return false;
    }

    IspBoard board_;
    SerialFlashBanks& banks_;
    IspLog& log_;
    const SerialFlashPlan& plan_;
    IspTransfer transfer_;
    SerialFlashIsp isp_;
    std::string fileTime_;
    IspRunResult result_;
};

}  // namespace

IspRunResult SerialFlashRun::Run(const SerialFlashPlan& plan) { return Sequence(board_, banks_, log_, plan).Run(); }

}  // namespace vex
