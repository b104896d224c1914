#pragma once
// The runs of the "KSX 7320 ISP" window, without widgets: the bank run (link
// check, erase, banks 2, 1 and 0 programmed and verified by the chip's CRC-16
// and word sum, "PASS" or "NG") and the two-chip 1-to-4 writer run. Each
// takes the window's choices as one plan, works on the window's unit (its
// bank files, images and log) and gives back its verdict.

#include <array>
#include <optional>
#include <string>

#include "isp/chips/IspChips.h"
#include "isp/protocol/IspBoard.h"
#include "isp/protocol/IspRunResult.h"
#include "isp/protocol/McuIspPlan.h"

namespace vex {

class Ksx7320Unit;

// The download types, as RadioGroup2 lists them.
enum class Ksx7320Download { Writer = 0, All = 1, Select = 2 };

struct Ksx7320Plan {
    static constexpr int kWriterRows = 4;
    Ksx7320Download download = Ksx7320Download::All;
    // "Bank 0" to "Bank 2" under "Select".
    std::array<bool, 3> bankTicked{};
    // "Erase " instead of "Auto": the run erases and programs nothing.
    bool eraseOnly = false;
    // The pair "ISP Address" chose.
    firmware::IspSlavePair slaves;
    McuIspChoices choices;
    // What "File Time" shows when the run starts.
    std::string fileTime;
    // The writer file chooser's rows LD_0, LD_1, LD_M2_0, LD_M2_1: whether a
    // chosen file opened, and its path.
    std::array<bool, kWriterRows> writerChosen{};
    std::array<std::string, kWriterRows> writerPaths{};
};

class Ksx7320BankRun {
public:
    Ksx7320BankRun(const IspBoard& board, Ksx7320Unit& unit) : board_(board), unit_(unit) {}
    IspRunResult Run(const Ksx7320Plan& plan);

private:
    bool BankTaken(int bank) const;
    // The first bank the run takes (in its order 2, 1, 0) that is not
    // loaded, if any.
    std::optional<int> UnloadedBank() const;
    // Every bank the run will program is read before the chip is touched.
    bool ReadRunBanks();
    // One bank: program it as the run read it and verify it; false at the
    // first check that failed.
    bool BankSequence(int bank);
    void Fail();
    void EndSteps(bool passed);

    IspBoard board_;
    Ksx7320Unit& unit_;
    const Ksx7320Plan* plan_ = nullptr;
    IspRunResult result_;
    std::string fileTime_;
    bool failed_ = false;
};

class Ksx7320WriterRun {
public:
    Ksx7320WriterRun(const IspBoard& board, Ksx7320Unit& unit) : board_(board), unit_(unit) {}
    // A writer run that went through has no verdict; one that a step ended
    // is "NG", its log red. A link check that fails ends it with its error
    // window only.
    IspRunResult Run(const Ksx7320Plan& plan);

private:
    enum class Outcome { Done, Failed, Stopped };
    // The writer runs on the link, every writer file chosen, bank 0 loaded:
    // before any start step.
    bool Chosen(const Ksx7320Plan& plan);
    // Every writer file readable and within the writer's images, every bank
    // the writer takes read, before anything goes on the bus.
    bool Ready();
    // Failed at the first step that failed (its FAIL line written), with
    // nothing sent after it; Stopped at chip M2's failed link check.
    Outcome Program();
    // Writer chip M1's or M2's images filled from the run's reads and
    // programmed; false at the first step that failed.
    bool WriteChip(WriterChip chip);
    // A target bank into the writer images, loaded again: its writer size
    // (the extend bank's true size, else its file's length), page records
    // with the chip's header, "BankN: " and the PC CRC line, the fill.
    // False when the reload or the fill did not take.
    bool FillBank(int bank, WriterChip chip, WriterFill fill);

    IspBoard board_;
    Ksx7320Unit& unit_;
};

}  // namespace vex
