/*
 * Runs one ISP pass on the serial flash from a SerialFlashPlan. Each call builds a fresh Sequence,
 * which holds a transfer on the app's link and a SerialFlashIsp that reports its errors as hints.
 * Run checks that every ticked bank is loaded, enters ISP mode, and then either erases the whole
 * chip or erases, programs and verifies each ticked bank. It always leaves ISP mode once entered.
 * The result is Pass or Ng. An early return before entering gives back the default result.
 */
#include "isp/SerialFlashRun.h"

#include "context/VexContext.h"
#include "isp/FileDate.h"
#include "isp/IspLog.h"
#include "isp/IspRunSteps.h"
#include "isp/IspTransfer.h"
#include "isp/SerialFlashIsp.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {

using Banks = SerialFlashBanks;

// One run: its plan, the programmer's protocol on the board link's kept
// link, and what it gives back.
class Sequence {
public:
    Sequence(VexContext& app, SerialFlashBanks& banks, IspLog& log, const SerialFlashPlan& plan)
        : app_(app),
          banks_(banks),
          log_(log),
          plan_(plan),
          transfer_(app.link),
          isp_(transfer_, app.services.clock, log, [&app](const std::string& message) { app.ShowHint(message); }),
          fileTime_(plan.fileTime) {
        // The ISP reads page data from the bank set's pages. BuildPages refills them before each
        // bank is programmed.
        isp_.pages = &banks.Pages();
    }

    IspRunResult Run() {
        IspRunStart(app_);
        app_.ProcessMessages();
        log_.Begin();
        // Any brand other than 1 is run with the P-flash codes.
        isp_.brand = plan_.brand == 1 ? 1 : 0;
        const bool autoMode = !plan_.eraseOnly;
        if (autoMode) {
            // Every ticked bank must hold its file before anything is sent: a
            // run that stopped half-way would leave the flash unprotected.
            if (plan_.extraTicked && !banks_.ExtraLoaded()) {
                app_.ShowHint("Please load code in Buffer 8_255");
                return result_;
            }
            // The check runs from bank 7 down, so the hint names the highest ticked bank that is
            // not loaded.
            for (int bank = Banks::kFixedBanks - 1; bank >= 0; --bank) {
                if (plan_.ticked[static_cast<size_t>(bank)] && !banks_.Loaded(bank)) {
                    app_.ShowHint("Please load code in Buffer " + std::to_string(bank));
                    return result_;
                }
            }
        }
        // The second attempt is made only if the first fails.
        if (!isp_.IspEnter6690() && !isp_.IspEnter6690()) {
            app_.ShowHint("MCU link error ...");
            return result_;
        }
        bool passed = true;
        if (autoMode) {
            // The restart it writes leaves ISP mode, but each bank's erase and program set the ISP
            // bit again. Its result is not checked.
            isp_.IspStartAuto6690();
            passed = RunBanks();
        } else {
            passed = isp_.IspEraseChip6690();
            if (!passed) log_.SetTone(IspLog::Tone::Failed);
        }
        result_.verdict = passed ? RunVerdict::Pass : RunVerdict::Ng;
        // Leaving runs for both verdicts, so the flash gets its protection status write back.
        isp_.IspLeave6690();
        log_.Advance(1);
        log_.Put("File Time is " + fileTime_);
        IspRunEnd(app_);
        return result_;
    }

private:
    // Banks of an "Auto" run; false at the first that failed.
    bool RunBanks() {
        if (plan_.extraTicked) {
            // Extra banks go in rising order and skip those with no loaded length. They come
            // before fixed banks 7 down to 0.
            for (int bank = Banks::kFirstExtraBank; bank < Banks::kBankCount; ++bank) {
                if (banks_.ExtraLength(bank) != 0 && !BankSequence(bank)) return false;
            }
        }
        for (int bank = Banks::kFixedBanks - 1; bank >= 0; --bank) {
            if (!plan_.ticked[static_cast<size_t>(bank)]) continue;
            if (bank == 0) {
                // The file time shown in the log comes from bank 0's file, and only when bank 0 is
                // ticked.
                if (const auto time = FileDateText(banks_.Path(0))) result_.fileTime = fileTime_ = *time;
            }
            if (!BankSequence(bank)) return false;
        }
        return true;
    }

    // One bank: reload, erase, program, verify. False on a mismatch or a
    // file that no longer loads.
    bool BankSequence(int bank) {
        bool matched = false;
        // Each bank's file is loaded again from disk, so an edit since loading is what gets
        // programmed. A failed load gives a CRC FAIL.
        if (banks_.IspLoadFile6690(bank)) {
            banks_.BuildPages();
            isp_.length = banks_.CurrentLength();
            // The erase and program results are not checked here. The bank's verdict rests only on
            // the CRC comparison.
            isp_.IspEraseBlock6690(bank);
            isp_.IspProgramBank6690(bank);
            const int pcCrc = banks_.IspCalcCrc6690();
            const int chipCrc = isp_.IspReadCrc6690(bank);
            matched = pcCrc == chipCrc;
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

    VexContext& app_;
    SerialFlashBanks& banks_;
    IspLog& log_;
    const SerialFlashPlan& plan_;
    IspTransfer transfer_;
    SerialFlashIsp isp_;
    std::string fileTime_;
    IspRunResult result_;
};

}  // namespace

IspRunResult SerialFlashRun::Run(const SerialFlashPlan& plan) { return Sequence(app_, banks_, log_, plan).Run(); }

}  // namespace vex
