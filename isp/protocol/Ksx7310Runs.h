#pragma once
// The runs of the "KSX 7310 ISP" window and its v6.0 edition, without
// widgets: the bank run (link check, erase, banks programmed and verified by
// CRC-8 or byte sum, "PASS" or "NG"), the 1-to-4 writer run and the "Verify
// Checksum" read-back. Each takes the window's choices as one plan, works on
// the window's unit (its edition, bank files, images and log) and gives back
// its verdict.

#include <array>
#include <optional>
#include <string>

#include "isp/protocol/IspBoard.h"
#include "isp/protocol/IspRunResult.h"
#include "isp/protocol/McuIspPlan.h"

namespace vex {

class Ksx7310Unit;

// The download types, as TargetBankSelect lists them.
enum class Ksx7310Target { Bank0 = 0, Bank1 = 1, Both = 2, Writer = 3 };

struct Ksx7310Plan {
    Ksx7310Target target = Ksx7310Target::Both;
    // "Erase " instead of "Auto": the run erases twice and programs nothing.
    bool eraseOnly = false;
    // The verify radio's "Checksum", else "CRC" (the standard edition).
    bool verifyBySum = false;
    McuIspChoices choices;
    // What "File Time" shows when the run starts.
    std::string fileTime;
    // The writer file chooser's rows LD_0 and LD_1: whether a chosen file
    // opened, and its path.
    std::array<bool, 2> writerChosen{};
    std::array<std::string, 2> writerPaths{};
};

class Ksx7310BankRun {
public:
    Ksx7310BankRun(const IspBoard& board, Ksx7310Unit& unit) : board_(board), unit_(unit) {}
    IspRunResult Run(const Ksx7310Plan& plan);

private:
    bool Takes(int bank) const;
    // The first bank the run takes that is not loaded, if any.
    std::optional<int> UnloadedBank() const;
    // The banks the run will program, read before the chip is touched.
    bool ReadRunBanks();
    // The bank's verify line; false on a mismatch or when it was not fully
    // programmed.
    bool VerifyBank(int bank, bool programmed);
    bool VerifyBankV6(int bank, bool programmed);
    IspRunResult End(bool failed);

    IspBoard board_;
    Ksx7310Unit& unit_;
    const Ksx7310Plan* plan_ = nullptr;
    IspRunResult result_;
    std::string fileTime_;
};

class Ksx7310WriterRun {
public:
    Ksx7310WriterRun(const IspBoard& board, Ksx7310Unit& unit) : board_(board), unit_(unit) {}
    // A writer run that went through has no verdict; one that a step ended
    // is "NG", its log red with the step's FAIL line last.
    IspRunResult Run(const Ksx7310Plan& plan);

private:
    // The writer rows chosen and bank 0 loaded: before any start step.
    bool Chosen(const Ksx7310Plan& plan);
    // The writer files readable and within the writer's images, the target
    // banks read: before the chip is touched.
    bool Ready();
    // The writer's PC CRC of the bank just loaded, by the edition.
    uint8_t WriterBankCrc(int bank);
    // False at the first step that failed, with nothing sent after it.
    bool Program();
    // The images filled from the run's reads; false when a fill or a
    // reload did not take.
    bool FillImages();

    IspBoard board_;
    Ksx7310Unit& unit_;
};

// "Verify Checksum": the sums the chip latched at its last entry, read back
// and compared with the sum boxes' texts as the user reads them.
class Ksx7310ReadBack {
public:
    Ksx7310ReadBack(const IspBoard& board, Ksx7310Unit& unit) : board_(board), unit_(unit) {}
    // shownSums: the texts of the two sum boxes. False on a mismatch (the
    // log then red, else blue); nothing is logged when the link check failed.
    bool Run(Ksx7310Target target, const std::array<std::string, 2>& shownSums);

private:
    bool ReadBackSum(int bank, const std::string& shown);

    IspBoard board_;
    Ksx7310Unit& unit_;
};

}  // namespace vex
