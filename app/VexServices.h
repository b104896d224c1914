#pragma once
// What vexbench runs on: the real machine or the simulated board, and the
// services a test replaces. The program object takes one and hands each part
// to the service that uses it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/BoardLink.h"
#include "link/Pacer.h"
#include "platform/Clock.h"

namespace ui {
class Dialogs;
}  // namespace ui

namespace vex {

struct VexServices {
    platform::Clock& clock;
    Pacer& pacer;
    ui::Dialogs& dialogs;
    std::filesystem::path systemFolder;
    std::filesystem::path programFolder;
    platform::PortIo& port;
    platform::UsbBridgeLibrary& usbLibrary;
    DeviceForCom deviceForCom;
    // Starts another program without a shell; false with a message.
    std::function<bool(const std::filesystem::path&, const std::vector<std::string>&, std::string*)> startProgram;
    // The X display the ISP hot key is grabbed on ("" for $DISPLAY); none:
    // no X server, the key works only inside the program.
    std::optional<std::string> hotKeyDisplay = std::nullopt;
    // Why the printer port could not be opened ("" when it was): told at
    // its first use in the run.
    std::string portUnopened = {};
};

}  // namespace vex
