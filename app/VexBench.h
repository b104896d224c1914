#pragma once
// The vexbench program object: it owns every window, created once in a fixed
// order and alive until the program ends, and the services the windows are
// built with (context/): it is their board access, notices, advanced
// settings, monitor control, ISP coordinator and program windows, answering
// each call from the window that holds the answer, and it holds the settings
// store and the grids' cell record. It stands above the board link as its
// host. main() builds one on the real or the simulated board; each test
// builds its own, so no state is shared between runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "context/CellRecord.h"
#include "context/IspCoordinator.h"
#include "context/MonitorControl.h"
#include "context/Notices.h"
#include "context/ProgramWindows.h"
#include "context/SettingsStore.h"
#include "context/VexServices.h"
#include "isp/IspServices.h"
#include "link/LinkHost.h"
#include "platform/HotKey.h"
#include "platform/Registry.h"

namespace vex {

class TfConfigForm;
class TfISP_Form;
class TfISP2_Form;
class TfMainForm;
class TfInfoForm;
class THintForm1;
class TForm_LD;
class TForm_AccressPort;
class TfEDID;
class TForm1;
class TForm2;
class TSflash;
class TTFormSearch;
class TSflashVEK;
class TTestForm;
class TCompResult;
class TAdvancedSetting;
class TMeasureResult;
class TAdjustWindow;
class TCompareAllForm;
class TLoadCompareFiles;
class TForm3;
class TWaittingMessageBox;

class VexBench : public LinkHost,
                 public BoardAccess,
                 public Notices,
                 public AdvancedSettings,
                 public MonitorControl,
                 public IspCoordinator,
                 public ProgramWindows {
public:
    static constexpr const char* kDriverSetupProgram = "drvprep";
    static constexpr const char* kVersionSuffix = " v6.4";

    explicit VexBench(VexServices services);
    ~VexBench() override;
    VexBench(const VexBench&) = delete;
    VexBench& operator=(const VexBench&) = delete;

    VexServices services;
    platform::Registry registry;
    SettingsStore settings;
    CellRecord cellRecord;

    // The program-wide values of the start-up windows: the "Err message"
    // window's text, and the debug slave's address choice as loaded (the
    // connection window loads it, the advanced window shows and changes it).
    std::string HintMessage;
    uint32_t SlaveSelectionLoaded = kMissingSetting;
    uint32_t SlaveCustomLoaded = kMissingSetting;
    std::string SlaveCustomText;

    // The services an ISP window, its unit and its runs are built with.
    IspServices ForIsp();

    // Creates the 23 windows in start-up order.
    void CreateWindows();
    // Shows the connection window and runs the event loop until it closes;
    // then the end-of-program handling runs. Returns the exit code.
    int Run();
    // The end of the program: the connection window's destruction handling.
    void Shutdown();

    platform::HotKeyRegistration ispHotKey;

    // The full-document help password; a setting, never shown or logged.
    std::string HelpLockPassword() const;

    // The windows, in creation order.
    std::unique_ptr<TfConfigForm> fConfigForm;
    std::unique_ptr<TfISP_Form> fISP_Form;
    std::unique_ptr<TfISP2_Form> fISP2_Form;
    std::unique_ptr<TfMainForm> fMainForm;
    std::unique_ptr<TfInfoForm> fInfoForm;
    std::unique_ptr<THintForm1> HintForm1;
    std::unique_ptr<TForm_LD> Form_LD;
    std::unique_ptr<TForm_AccressPort> Form_AccressPort;
    std::unique_ptr<TfEDID> fEDID;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<TForm2> Form2;
    std::unique_ptr<TSflash> Sflash;
    std::unique_ptr<TTFormSearch> TFormSearch;
    std::unique_ptr<TSflashVEK> SflashVEK;
    std::unique_ptr<TTestForm> TestForm;
    std::unique_ptr<TCompResult> CompResult;
    std::unique_ptr<TAdvancedSetting> fAdvancedSettingForm;
    std::unique_ptr<TMeasureResult> MeasureResult;
    std::unique_ptr<TAdjustWindow> AdjustWindow;
    std::unique_ptr<TCompareAllForm> CompareAllForm;
    std::unique_ptr<TLoadCompareFiles> LoadCompareFiles;
    std::unique_ptr<TForm3> Form3;
    std::unique_ptr<TWaittingMessageBox> WaittingMessageBox;

    // Every window, in creation order (for captions and tests).
    std::vector<ui::Form*> Windows() const;

    // BoardAccess: the connection window's link choice.
    int LinkChoice() override;
    // Notices: the "Err message" window.
    void ShowHint(const std::string& message) override;
    // AdvancedSettings: the advanced settings window.
    std::string HelpFilePathSetting() override;
    int IicSpeedPosition() override;
    void SetUsbRatePosition(int position) override;
    bool AutoSearchExtendFiles() override;
    bool IspHotKeyEnabled() override;
    // MonitorControl: the main window's Debug Message tab.
    void StopDebugMonitor() override;
    void StartDebugMonitor() override;
    bool DebugMonitorRunning() override;
    bool AutoStartAfterIsp() override;
    bool DebugPageActive() override;
    // IspCoordinator: the connection window and the ISP windows.
    int IspChoice() override;
    void ShowIspWindowOfChoice() override;
    void RunIspWindow(int choice) override;
    void SendUsbRate(uint8_t rate) override;
    void RestoreUsbRate() override;
    // ProgramWindows.
    void ShowConnectionWindow() override;
    void ShowAboutWindow() override;
    void ShowMainWindow() override;

    // LinkHost: the advanced window's serial choices, message boxes, stderr.
    int ComPortIndex() override;
    int BaudIndex() override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    void ShowMessage(const std::string& text) override;
    void Log(const std::string& line) override;

private:
    // Runs call here on the user-interface thread, or queues it to that
    // thread (without waiting) when another thread asks.
    void OnUserInterfaceThread(std::function<void(VexBench&)> call);

    std::atomic<int> lastComPortIndex_{-1};
    std::atomic<int> lastBaudIndex_{-1};

    // Lives exactly as long as this object: device-change calls queued from
    // the USB layer's thread reach the program only while it exists.
    std::shared_ptr<VexBench* const> selfHandle_ = std::make_shared<VexBench* const>(this);
};

}  // namespace vex
