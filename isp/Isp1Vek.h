#pragma once
// The customer edition of the "KSX 7310 ISP" window. It is created with the
// others and never shown.
// This is its frame: its controls and work come with its later work.

#include "ui/Button.h"
#include "ui/Form.h"

namespace vex {

class VexBench;

class TSflashVEK : public ui::Form {
public:
    explicit TSflashVEK(VexBench& app);

    // The run button; off until the window can program.
    ui::Button* bbTCON;

    // Runs the window's programming sequence. The frame has none, so it does
    // nothing.
    void bbTCONClick();

private:
    VexBench& app_;
};

}  // namespace vex
