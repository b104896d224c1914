// BENCHDESK_SIM_ISP chooses the ISP target of the simulated board.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/BoardConnections.h"
#include "board/SimBoard.h"

namespace {

// Sets or removes BENCHDESK_SIM_ISP for its own lifetime and puts back whatever was there before
// once it is destroyed.
class SimIspVariable {
public:
    explicit SimIspVariable(const char* value) {
        // The earlier value is saved before any change so the destructor can restore it; a null
        // value removes the variable instead of setting it.
        if (const char* old = std::getenv("BENCHDESK_SIM_ISP")) old_ = old;
        if (value) ::setenv("BENCHDESK_SIM_ISP", value, 1);
        else ::unsetenv("BENCHDESK_SIM_ISP");
    }
    ~SimIspVariable() {
        if (old_) ::setenv("BENCHDESK_SIM_ISP", old_->c_str(), 1);
        else ::unsetenv("BENCHDESK_SIM_ISP");
    }

private:
    // Left empty when the variable was unset at construction, so the destructor unsets it again.
    std::optional<std::string> old_;
};

TEST(SimulatedIspChoice, TheVariableNamesTheChip) {
    struct Case {
        const char* value;
        bool serialFlash;
        std::optional<board::McuIspEngine::Flavour> mcu;
        bool second;
        bool problem;
    };
    using Flavour = board::McuIspEngine::Flavour;
    // Unset and "6690" both give the serial-flash target; "7320" adds a second MCU engine; "7330"
    // is refused with one problem and falls back to serial flash.
    const Case cases[] = {
        {nullptr, true, std::nullopt, false, false},
        {"6690", true, std::nullopt, false, false},
        {"7310", false, Flavour::Ksx7310, false, false},
        {"7320", false, Flavour::Ksx7320, true, false},
        {"7330", true, std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        // Scoped to one iteration, so each board opens with only its own case's value set.
        SimIspVariable variable(c.value);
        platform::ManualClock clock;
        const vex::BoardConnections connections = vex::OpenSimulatedBoard(clock);
        auto& board = *connections.simulated;
        EXPECT_EQ(board.SerialFlashIsp() != nullptr, c.serialFlash);
        if (c.mcu) {
            ASSERT_NE(board.McuIsp(), nullptr);
            EXPECT_EQ(board.McuIsp()->Kind(), *c.mcu);
        }
        EXPECT_EQ(board.SecondMcuIsp() != nullptr, c.second);
        // An ASSERT, so the read of problems[0] below never goes past the end.
        ASSERT_EQ(connections.problems.size(), c.problem ? 1u : 0u);
        if (c.problem) {
            EXPECT_EQ(connections.problems[0],
                      "BENCHDESK_SIM_ISP=7330 is not 6690, 7310 or 7320: the simulated board carries the KSX6690");
        }
    }
}

}  // namespace
