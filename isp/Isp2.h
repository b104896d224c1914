#pragma once
// The "KSX 7320 ISP" window, which programs the KSX7320 MCU's flash in
// system.
// This is its frame: its controls and work come with its later work.

#include "ui/Button.h"
#include "ui/Form.h"

namespace vex {

class VexBench;

class TfISP2_Form : public ui::Form {
public:
    explicit TfISP2_Form(VexBench& app);

    // The run button; off until the window can program.
    ui::Button* bbTCON;

    // Runs the window's programming sequence. The frame has none, so it does
    // nothing.
    void bbTCONClick();

private:
    VexBench& app_;
};

}  // namespace vex
