#pragma once
// What the ISP windows share with the rest of the program: the connection
// window's "ISP Type", the one-run-at-a-time flag, the readiness the main
// window's "ISP" panel asks for, and the USB bridge's rate around a run. The
// program object implements it.

#include <cstdint>

namespace vex {

class IspCoordinator {
public:
    virtual ~IspCoordinator() = default;

    // The connection window's "ISP Type" item.
    virtual int IspChoice() = 0;
    // The connection window's "ISP": shows the ISP window chosen there.
    virtual void ShowIspWindowOfChoice() = 0;
    // Runs the ISP window of an "ISP Type" item, as its run button does.
    virtual void RunIspWindow(int choice) = 0;
    // The bridge's rate byte, sent through the connection window, and the
    // user's "USB Speed" sent again.
    virtual void SendUsbRate(uint8_t rate) = 0;
    virtual void RestoreUsbRate() = 0;

    // Set while an ISP run of any window is in progress (see IspRunGuard).
    bool IspRunActive = false;
    // 1 when the ISP window shown last can run (its run button is enabled).
    uint8_t IspRunReady = 0;
};

}  // namespace vex
