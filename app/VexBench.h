#pragma once
// The vexbench program object: it owns every window, created once in a fixed
// order and alive until the program ends, answers the windows' calls into
// windows of other folders, and stands above the board link as its host.
// main() builds one on the real or the simulated board; each test builds its
// own.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/VexContext.h"
#include "link/LinkHost.h"
#include "platform/HotKey.h"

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

class VexBench : public LinkHost, public VexContext {
public:
    static constexpr const char* kDriverSetupProgram = "drvprep";

    explicit VexBench(VexServices services);
    ~VexBench() override;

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

    // VexContext: calls into the windows.
    int LinkChoice() override;
    int IspChoice() override;
    void ShowConnectionWindow() override;
    void ShowIspWindowOfChoice() override;
    void RunIspWindow(int choice) override;
    void ShowAboutWindow() override;
    void SetUsbRatePosition(int position) override;
    std::string HelpFilePathSetting() override;
    int IicSpeedPosition() override;
    void ShowHint(const std::string& message) override;
    void StopDebugMonitor() override;
    void StartDebugMonitor() override;
    bool DebugMonitorRunning() override;
    void SendUsbRate(uint8_t rate) override;
    void RestoreUsbRate() override;
    bool AutoStartAfterIsp() override;
    void ShowMainWindow() override;
    bool AutoSearchExtendFiles() override;
    bool IspHotKeyEnabled() override;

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
