#pragma once
// The EDID window's result window for the EEPROM transfers.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TForm1 : public ui::Form {
public:
    explicit TForm1(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
