#pragma once
// The program's services an ISP window uses: the board, the notices, the
// stored and the advanced settings, the ISP coordination, the debug-message
// monitor and the program's windows (a run brings up the main window when
// it restarts the monitor), and what the window's unit and runs are built
// with (isp: the board link, the waits and the program around a run).

#include "isp/protocol/IspBoard.h"

namespace vex {

class AdvancedSettings;
class BoardAccess;
class IspCoordinator;
class MonitorControl;
class Notices;
class ProgramWindows;
class SettingsStore;

struct IspServices {
    BoardAccess& board;
    Notices& notices;
    SettingsStore& settings;
    AdvancedSettings& advanced;
    IspCoordinator& coordinator;
    MonitorControl& monitor;
    ProgramWindows& windows;
    IspBoard isp;
};

}  // namespace vex
