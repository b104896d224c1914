#pragma once
// "EDID": one EDID image in a hex grid, its fields, its files and the
// monitor's EDID EEPROM.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TfEDID : public ui::Form {
public:
    explicit TfEDID(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
