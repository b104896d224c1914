#pragma once
// "Debug PLQ830 PLQ840": the PLQ830 and PLQ840 register debug window,
// speaking the MCU's one-byte debug port at 0x74/0x75.

#include "probe/RegisterDebugWindow.h"

namespace probe {

class PlqDebugCommands;

class Debug830 : public RegisterDebugWindow {
public:
    explicit Debug830(ProbeProgram& program);
    PlqDebugCommands& Commands();
};

}  // namespace probe
