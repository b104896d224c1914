#pragma once
// "KSX 7320 ISP": programs the KSX7320 MCU's flash in system.
// This is its frame: its controls and work come with its later work.

#include "ui/Button.h"
#include "ui/Form.h"

namespace vex {

class VexContext;

class TfISP2_Form : public ui::Form {
public:
    explicit TfISP2_Form(VexContext& app);

    // The run button; off until the window can program.
    ui::Button* bbTCON;

    // Runs the window's programming sequence. The frame has none, so it does
    // nothing.
    void bbTCONClick();

private:
    VexContext& app_;
};

}  // namespace vex
