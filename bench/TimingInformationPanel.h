#pragma once
// The "Timing Information" panel of the Control Register tab: the input
// timing the scaler measured, decoded from the page read, and "Measure".
// This is its frame: its work comes with its later work.

#include "ui/PageControl.h"

namespace vex {

class VexContext;
class ControlRegisterPage;

class TimingInformationPanel {
public:
    TimingInformationPanel(VexContext& app, ControlRegisterPage& page, ui::TabSheet& sheet);

    // Refreshes the fields from the page just read.
    void ShowTimingInfo();
    // Empties every field.
    void Clear();

private:
    VexContext& app_;
    ControlRegisterPage& page_;
};

}  // namespace vex
