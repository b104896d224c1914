#pragma once
// What every window of vexbench shares, below the windows themselves: the
// services the program runs on, the settings, the board link, the register
// bench's record, the program-wide values, and the calls a window makes into
// windows of other folders (the program object, which owns every window,
// answers those). Windows take a VexContext&; main() builds one program
// object, each test its own, so no state is shared between runs.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "context/BenchState.h"
#include "context/SettingsStore.h"
#include "device/ModelDetection.h"
#include "link/BoardLink.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/Registry.h"

namespace ui {
class Dialogs;
class Form;
}  // namespace ui

namespace vex {

// What the program runs on: the real machine or the simulated board, and
// the services a test replaces.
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
};

// The remembered addresses and end offsets of the IIC Device tab's three
// "Device Select" items.
struct IicDeviceDefaults {
    std::array<uint8_t, 3> address{};
    std::array<uint8_t, 3> end{};
};

class VexContext {
public:
    static constexpr const char* kVersionSuffix = " v6.4";

    VexContext(VexServices services, LinkHost& linkHost);
    virtual ~VexContext();
    VexContext(const VexContext&) = delete;
    VexContext& operator=(const VexContext&) = delete;

    VexServices services;
    platform::Registry registry;
    SettingsStore settings;
    BoardLink link;
    BenchState bench;
    // The model detection every window calls; the main window shows its
    // result and holds its lock.
    ModelDetection models;

    // Program-wide values.
    std::string HintMessage;
    ui::Form* HelpOwnerWindow = nullptr;
    uint32_t SlaveSelectionLoaded = kMissingSetting;
    uint32_t SlaveCustomLoaded = kMissingSetting;
    std::string SlaveCustomText;
    IicDeviceDefaults iicDeviceDefaults;
    // The direct-mode commands of the IIC Device tab.
    std::array<uint8_t, 2> DirectModeMirror{};
    int32_t ModelSlot = 0;
    // Register-bench values; the main window's constructor sets them.
    uint32_t PageMask = 0;
    uint8_t ColorMarkEnabled = 0;
    uint8_t IspRunReady = 0;
    std::array<uint8_t, 11> CrystalIndexByType{};
    uint8_t DirectDeviceAddress = 0;

    // ModelSlot from the link's ScalerType.
    void SelectModelSlot();

    // Lets the user-interface thread repaint and take input in the middle of
    // a long handler. Never called while the bus is held.
    void ProcessMessages();
    // True while ProcessMessages runs: a handler reached from there (a queued
    // key or click) must not start a bus operation inside the one that
    // yielded, so it returns at once.
    bool Yielding() const { return yielding_ > 0; }
    // The first call of a handler that starts bus work: arms the link's
    // one-time notice for this user action, and tells whether the work may
    // start (not while another handler yields).
    bool StartBusAction();

    // Calls into windows of other folders.
    // The connection window's "Communication" and "ISP Type" items.
    virtual int LinkChoice() = 0;
    virtual int IspChoice() = 0;
    virtual void ShowConnectionWindow() = 0;
    // The connection window's "ISP": shows the ISP window chosen there.
    virtual void ShowIspWindowOfChoice() = 0;
    // Runs the ISP window of an "ISP Type" item, as its run button does.
    virtual void RunIspWindow(int choice) = 0;
    virtual void ShowAboutWindow() = 0;
    // Sets the advanced window's "USB Speed" position (its change handler
    // runs when the position changes).
    virtual void SetUsbRatePosition(int position) = 0;
    // The register-help file the advanced settings name.
    virtual std::string HelpFilePathSetting() = 0;
    // The advanced settings' "IIC Speed" track bar position (0 to 10).
    virtual int IicSpeedPosition() = 0;
    // Reports a problem in one line in the modal "Err message" window.
    virtual void ShowHint(const std::string& message) = 0;
    // The Debug Message tab's "Stop" and start: an ISP run or an EDID update
    // stops the debug-message monitor first and may start it again after.
    virtual void StopDebugMonitor() = 0;
    virtual void StartDebugMonitor() = 0;
    // What an ISP run uses of the other windows: whether the monitor runs
    // ("Stop" enabled), the bridge's rate byte through the connection window,
    // the user's "USB Speed" sent again, "Auto Start After ISP", and the main
    // window brought up.
    virtual bool DebugMonitorRunning() = 0;
    virtual void SendUsbRate(uint8_t rate) = 0;
    virtual void RestoreUsbRate() = 0;
    virtual bool AutoStartAfterIsp() = 0;
    virtual void ShowMainWindow() = 0;
    // The advanced settings' "Auto Search Extend Files" and "Enable ISP Hot
    // Key", in their current state.
    virtual bool AutoSearchExtendFiles() = 0;
    virtual bool IspHotKeyEnabled() = 0;
    // Set while an ISP run of any window is in progress (see IspRunGuard).
    bool IspRunActive = false;

private:
    int yielding_ = 0;
};

}  // namespace vex
