#pragma once
// The "Serial Flash" run, without widgets: with "Auto" it reloads the ticked
// banks' files, erases, programs and verifies each bank by the chip's CRC;
// with "Erase " it erases the whole chip; either way it ends with the flash
// protected again and "PASS" or "NG". It takes the window's choices as one
// plan, works on the window's bank files and log, and gives back its verdict.

#include <array>
#include <string>

#include "isp/protocol/IspBoard.h"
#include "isp/protocol/IspRunResult.h"
#include "isp/protocol/SerialFlashBanks.h"

namespace vex {

class IspLog;

struct SerialFlashPlan {
    // "Erase " instead of "Auto".
    bool eraseOnly = false;
    // "Brand": 0 "P-flash", 1 "SST".
    int brand = 0;
    // The ticked banks 0-7, and ">7" for the extra banks.
    std::array<bool, SerialFlashBanks::kFixedBanks> ticked{};
    bool extraTicked = false;
    // What "File Time" shows when the run starts.
    std::string fileTime;
};

class SerialFlashRun {
public:
    SerialFlashRun(const IspBoard& board, SerialFlashBanks& banks, IspLog& log)
        : board_(board), banks_(banks), log_(log) {}
    IspRunResult Run(const SerialFlashPlan& plan);

private:
    IspBoard board_;
    SerialFlashBanks& banks_;
    IspLog& log_;
};

}  // namespace vex
