#pragma once
// What the ISP protocols are built with: the board link, the clock and the
// pacer every wait goes through, and the program around a run (IspHost).
// app/ wires it from the program object; each test builds its own.

#include <cstdint>
#include <optional>
#include <string>

#include "link/LinkChoice.h"

namespace platform {
class Clock;
}  // namespace platform

namespace vex {

class BoardLink;
class Pacer;

// What a run asks of the program around it. The program object implements
// it from its windows and settings.
class IspHost {
public:
    virtual ~IspHost() = default;

    // The connection window's "Communication" item: the link the MCU units'
    // transfers take (the Serial Flash run takes the link's own).
    virtual LinkKind LinkChoice() = 0;
    // The connection window's "ISP Type" item.
    virtual int IspChoice() = 0;
    // Before a bank run's first transfer: the debug-message monitor stopped
    // (the board given time to settle when it was running) and the USB
    // bridge at rate byte 0.
    virtual void PrepareForIspRun() = 0;
    // Taken only by a run that reached its verdict: the bridge at the
    // user's rate again, and the monitor restarted when "Auto Start After
    // ISP" is checked and the "Debug Message" page was showing.
    virtual void RecoverFromIspRun() = 0;
    // The monitor stopped alone (the v6.0 edition's start, the read-back).
    virtual void StopMonitorForIspRun() = 0;
    // Lets the windows repaint and take input in the middle of a run.
    virtual void RepaintDuringIspRun() = 0;
    // The 1-to-4 writer's entry key as the settings hold it now.
    virtual uint16_t WriterEntryKey() = 0;
    // A firmware file's date as "File Time" shows it; nothing when it cannot
    // be read.
    virtual std::optional<std::string> FileTimeText(const std::string& path) = 0;
};

struct IspBoard {
    BoardLink& link;
    platform::Clock& clock;
    Pacer& pacer;
    IspHost& host;
};

// The start every bank run takes: the register bench's link check ended (a
// reflashed MCU is checked anew), then the program's preparation and a
// repaint.
void StartIspRun(const IspBoard& board);

}  // namespace vex
