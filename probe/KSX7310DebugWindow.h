#pragma once
// "Debug KSX7310": the KSX7310 register debug window, speaking the MCU's
// command frames at 0xA0.

#include "probe/RegisterDebugWindow.h"

namespace probe {

class Ksx7310DebugCommands;

class KSX7310Debug : public RegisterDebugWindow {
public:
    explicit KSX7310Debug(ProbeProgram& program);
    Ksx7310DebugCommands& Commands();
};

}  // namespace probe
