#pragma once
// The vexbench program object: the link state, the settings, the bench
// record and every window, created once in a fixed order and alive until the
// program ends. main() builds one on the real or the simulated board; each
// test builds its own, so no state is shared between runs.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchState.h"
#include "link/Ksxscaler.h"
#include "link/LinkHost.h"
#include "link/SettingsStore.h"
#include "platform/Clock.h"
#include "platform/HotKey.h"
#include "platform/PortIo.h"
#include "platform/Registry.h"
#include "platform/UsbBridge.h"
#include "ui/Dialogs.h"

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

// What the program runs on: the real machine or the simulated board, and
// the services a test replaces.
struct VexServices {
    platform::Clock& clock;
    ui::Dialogs& dialogs;
    std::filesystem::path systemFolder;
    std::filesystem::path programFolder;
    platform::PortIo& port;
    platform::UsbBridgeLibrary& usbLibrary;
    Rs232Link::DeviceForCom deviceForCom;
    // Starts another program without a shell; false with a message.
    std::function<bool(const std::filesystem::path&, const std::vector<std::string>&, std::string*)> startProgram;
};

// The remembered addresses and end offsets of the IIC Device tab's three
// "Device Select" items, and the direct-mode command mirror.
struct IicDeviceDefaults {
    std::array<uint8_t, 3> address{};
    std::array<uint8_t, 3> end{};
};

class VexBench : public LinkHost {
public:
    static constexpr const char* kVersionSuffix = " v6.4";
    static constexpr const char* kDriverMarkerFile = "brivanepatch.dll";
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

    VexServices services;
    platform::Registry registry;
    SettingsStore settings;
    BoardLink link;
    BenchState bench;
    platform::HotKeyRegistration ispHotKey;

    // Process-wide values of the program.
    std::string HintMessage;
    ui::Form* HelpOwnerWindow = nullptr;
    uint32_t SlaveSelectionLoaded = kMissingSetting;
    uint32_t SlaveCustomLoaded = kMissingSetting;
    std::string SlaveCustomText;
    IicDeviceDefaults iicDeviceDefaults;
    std::array<uint8_t, 2> DirectModeMirror{};
    int32_t ModelSlot = 0;
    // Register-bench values; the main window's constructor sets them.
    uint32_t PageMask = 0;
    uint8_t ColorMarkEnabled = 0;
    uint8_t IspRunReady = 0;
    std::array<uint8_t, 11> CrystalIndexByType{};
    uint8_t DirectDeviceAddress = 0;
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

    // Reports a problem in one line: HintMessage, then the modal hint window.
    void ShowHint(const std::string& message);

    // LinkHost: the windows the board link reads and fills.
    int ComPortIndex() override;
    int BaudIndex() override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    void ShowMessage(const std::string& text) override;
    void SetCrCell(int col, int row, const std::string& text) override;
    void SetIicCell(int col, int row, const std::string& text) override;
    void SetTconEdit(int k, const std::string& text) override;
    uint8_t* PageImage() override;
    void StartDebugStopTimer() override;

private:
    // Lives exactly as long as this object: device-change calls queued from
    // the USB layer's thread reach the program only while it exists.
    std::shared_ptr<VexBench* const> selfHandle_ = std::make_shared<VexBench* const>(this);
};

}  // namespace vex
