#pragma once
// The vexbench program object: it owns every window, each made once and
// alive until the program ends, answers the windows' calls into windows of
// other folders, and stands above the board link as its host. main() builds
// one on the real or the simulated board; each test builds its own.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/VexContext.h"
#include "link/LinkHost.h"
#include "platform/HotKey.h"
#include "ui/LazyForm.h"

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

    // Makes the connection and advanced settings windows, which start-up
    // shows and fills, and arms the other 21 to be made on first use (each
    // with the windows it is wired to): `->`, `*` or `.get()` on a window
    // makes it. See ui/LazyForm.h.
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
    ui::LazyForm<TfConfigForm> fConfigForm;
    ui::LazyForm<TfISP_Form> fISP_Form;
    ui::LazyForm<TfISP2_Form> fISP2_Form;
    ui::LazyForm<TfMainForm> fMainForm;
    ui::LazyForm<TfInfoForm> fInfoForm;
    ui::LazyForm<THintForm1> HintForm1;
    ui::LazyForm<TForm_LD> Form_LD;
    ui::LazyForm<TForm_AccressPort> Form_AccressPort;
    ui::LazyForm<TfEDID> fEDID;
    ui::LazyForm<TForm1> Form1;
    ui::LazyForm<TForm2> Form2;
    ui::LazyForm<TSflash> Sflash;
    ui::LazyForm<TTFormSearch> TFormSearch;
    ui::LazyForm<TSflashVEK> SflashVEK;
    ui::LazyForm<TTestForm> TestForm;
    ui::LazyForm<TCompResult> CompResult;
    ui::LazyForm<TAdvancedSetting> fAdvancedSettingForm;
    ui::LazyForm<TMeasureResult> MeasureResult;
    ui::LazyForm<TAdjustWindow> AdjustWindow;
    ui::LazyForm<TCompareAllForm> CompareAllForm;
    ui::LazyForm<TLoadCompareFiles> LoadCompareFiles;
    ui::LazyForm<TForm3> Form3;
    ui::LazyForm<TWaittingMessageBox> WaittingMessageBox;

    // Every window, in start-up order, each made now if it was not yet: the
    // one way to have every window's widgets exist (for tests and checks).
    std::vector<ui::Form*> Windows();
    // The 23 window slots in start-up order, made or not (for changes that
    // every window takes, such as the version in the captions).
    std::vector<ui::LazyFormBase*> WindowSlots();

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
    // The makers of the windows that are wired to each other.
    void MakeBenchWindows();
    void MakeEdidWindows();
    void MakeKsx7310Windows();
    bool benchWindowsMade_ = false;
    bool edidWindowsMade_ = false;
    bool ksx7310WindowsMade_ = false;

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
