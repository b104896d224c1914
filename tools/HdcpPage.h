#pragma once
// The "HDCP" tab: writes and verifies HDCP keys in the key EEPROM.
// This is its frame: its work comes with its later work.

#include <cstdint>

#include "ui/PageControl.h"

namespace vex {

class VexContext;

class HdcpPage {
public:
    HdcpPage(VexContext& app, ui::TabSheet& sheet);

    // The HDCP key EEPROM's address.
    uint8_t HdcpKeyAddress = 0xAC;

private:
    VexContext& app_;
};

}  // namespace vex
