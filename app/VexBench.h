#pragma once
// The vexbench program object: it owns every window, each made once and
// alive until the program ends, and the services the windows are built with
// (context/): it is their board access, notices, advanced settings, monitor
// control, ISP coordinator and program windows, and the host of the ISP
// runs (IspHost), answering each call from the window that holds the
// answer, and it holds the settings store and the
// grids' cell record. It stands above the board link as its host. main()
// builds one on the real or the simulated board; each test builds its own,
// so no state is shared between runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
#include "app/VexServices.h"
#include "isp/IspServices.h"
#include "link/BoardLink.h"
#include "link/LinkHost.h"
#include "platform/HardwareSettings.h"
#include "platform/Registry.h"
#include "ui/LazyForm.h"
#include "ui/SystemHotKey.h"

namespace ui {
class SignalClose;
}  // namespace ui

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

// The board link vexbench owns, built before the board access that the
// windows see it through.
struct OwnedBoardLink {
    OwnedBoardLink(LinkHost& host, const VexServices& services);
    BoardLink link;
};

class VexBench : public LinkHost,
                 public OwnedBoardLink,
                 public BoardAccess,
                 public Notices,
                 public AdvancedSettings,
                 public MonitorControl,
                 public IspCoordinator,
                 public ProgramWindows,
                 public IspHost {
public:
    static constexpr const char* kDriverSetupProgram = "drvprep";
    static constexpr const char* kVersionSuffix = " v6.4";

    explicit VexBench(VexServices services);
    ~VexBench() override;
    VexBench(const VexBench&) = delete;
    VexBench& operator=(const VexBench&) = delete;

    // The program's own link (app/ and the tests use it directly).
    using OwnedBoardLink::link;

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

    // The services an ISP window, its unit and its runs are built with; the
    // unit and the runs take its isp part (the board link, the clock, the
    // pacer and this program as their host).
    IspServices ForIsp();

    // Makes the connection and advanced settings windows, which start-up
    // shows and fills, and arms the other 21 to be made on first use (each
    // with the windows it is wired to): `->`, `*` or `.get()` on a window
    // makes it. See ui/LazyForm.h.
    void CreateWindows();
    // Shows the connection window and runs the event loop until it closes
    // (a signal to end closes it, see ui/SignalClose.h); then the
    // end-of-program handling runs. Returns the exit code.
    int Run(ui::SignalClose& signalClose);
    // The end of the program: what the connection window's close left to
    // the end of a run it came in, then its destruction handling.
    void Shutdown();

    // Ctrl+Alt+Space: the connection window runs the shown ISP windows.
    static constexpr platform::HotKeyChord kIspHotKey{.control = true, .alt = true, .keysym = platform::keysym::kSpace};
    ui::SystemHotKey ispHotKey;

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

    // BoardAccess: the connection window's link choice.
    LinkKind LinkChoice() override;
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
    // IspHost (VexBenchIsp.cpp; LinkChoice and IspChoice above): the steps
    // around a run, repaints, the writer key setting and the file dates.
    void PrepareForIspRun() override;
    void RecoverFromIspRun() override;
    void StopMonitorForIspRun() override;
    void RepaintDuringIspRun() override;
    uint16_t WriterEntryKey() override;
    std::optional<std::string> FileTimeText(const std::string& path) override;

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
    // A settings file that cannot be read or written (the store's files,
    // hardware.ini): a box, never while the bus is held.
    void TellSettingsProblem(const std::string& text);

    std::atomic<int> lastComPortIndex_{-1};
    std::atomic<int> lastBaudIndex_{-1};

    // Lives exactly as long as this object: device-change calls queued from
    // the USB layer's thread reach the program only while it exists.
    std::shared_ptr<VexBench* const> selfHandle_ = std::make_shared<VexBench* const>(this);
    platform::HardwareSettingsTeller hardwareSettingsTold_{[this](const std::string& line) { TellSettingsProblem(line); }};
};

}  // namespace vex
