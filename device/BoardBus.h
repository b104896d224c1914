#pragma once
// The board as the windows hold it: a handle of the board link that app/
// owns. Its calls send nothing on the bus; they answer what a window shows
// or decides from the link's state (the scaler type, the device address and
// end, the link's named questions), begin a user action and arm the link's
// one-time notice for it, and give the bus lock to code that must know
// whether it is held. Every bus sequence a window starts is a function of device/ that
// takes this handle; only device/'s own files reach the link behind it
// (LinkBehind in device/BoardBusLink.h). The link itself stays out of the
// windows' headers, so a window cannot call it.

#include <cstdint>
#include <string>

#include "link/BusLock.h"

namespace vex {

class BoardLink;

class BoardBus {
public:
    // Any board link converts: app/ hands in the one it owns, a test its own.
    BoardBus(BoardLink& link) : link_(&link) {}

    BusLock& BusMutex() const;

    // The link's state the windows show or follow.
    uint8_t ScalerType() const;
    int32_t DeviceAddress() const;
    int32_t DeviceEnd() const;
    // The IIC Device tab's address and end, as its edits show them.
    void SetDeviceAddress(uint8_t address) const;
    void SetDeviceEnd(uint8_t end) const;

    // The link's named questions (see BoardLink).
    bool SpeaksFrames() const;

    // Arms the link's one-time notice for the user action that starts now.
    void ArmNotice() const;
    // A user action starts now: what the link tells of a serial port that
    // does not open, it tells once in it.
    void BeginUserAction() const;
    // The last step of this user action on this thread that needed the
    // printer port was refused (another program holds it), and a box of
    // this action told it: what just failed sent nothing, and its window says
    // nothing more of it.
    bool PortRefusedInAction() const;

private:
    friend BoardLink& LinkBehind(BoardBus bus);

    BoardLink* link_;
};

}  // namespace vex
