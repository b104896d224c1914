#pragma once
// The Phase Search tab on the simulated board with the scaler's SDRAM
// interface attached, the link chosen, and the tab's fields at hand.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/SdramInterface.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tools/PhaseSearchPage.h"
#include "ui/Edit.h"

namespace testing_support {

// Register writes one after the other.
using SdramWrites = std::vector<board::SdramInterface::Write>;
inline SdramWrites operator+(SdramWrites a, const SdramWrites& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The writes of one timing apply: page 4, then 0x93 and 0x83 to 0xA4.
inline const SdramWrites kApplyWrites = {{0, 0xA0, 4}, {4, 0xA4, 0x93}, {4, 0xA4, 0x83}};

struct PhaseSearchBench : MainWindowBench {
    explicit PhaseSearchBench(int link = vex::kCommIic) {
        {
            const auto lock = board.Lock();
            sdram = std::make_unique<board::SdramInterface>(board.scaler);
        }
        vex::SetCommType(app.link, link);
        ClearLogs();
    }
    ~PhaseSearchBench() {
        const auto lock = board.Lock();
        sdram.reset();
    }

    vex::PhaseSearchPage& Page() { return *Main().phaseSearch; }
    std::filesystem::path LogFolder() { return Page().LogFolder(); }

    // Fills the settings and locks them with "Set".
    void SetUp(const std::string& casStart, const std::string& casEnd, const std::string& mclk,
               const std::string& logName, const std::string& fastTimes = "1") {
        Page().R_SDR_CAS_LATN_S->SetText(casStart);
        Page().R_SDR_CAS_LATN_E->SetText(casEnd);
        Page().R_MCLK->SetText(mclk);
        Page().R_Logname->SetText(logName);
        Page().fast_mode_times->SetText(fastTimes);
        Page().Button14Click();
    }

    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<board::SdramInterface> sdram;
};

}  // namespace testing_support
