#pragma once
// "Serial Flash": programs the scaler's serial flash bank by bank.
// This is its frame: its controls and work come with its later work.

#include "ui/Button.h"
#include "ui/Form.h"

namespace vex {

class VexContext;

class TfISP_Form : public ui::Form {
public:
    explicit TfISP_Form(VexContext& app);

    // The run button; off until the window can program.
    ui::Button* bbTCON;

    // Runs the window's programming sequence. The frame has none, so it does
    // nothing.
    void bbTCONClick();
    // Hide handler: stores the window's bank selection. The frame has none
    // to store.
    void FormHide();

private:
    VexContext& app_;
};

}  // namespace vex
