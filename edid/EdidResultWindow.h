#pragma once
// "Error": the EDID window's result window for the EEPROM transfers.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TForm1 : public ui::Form {
public:
    explicit TForm1(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
