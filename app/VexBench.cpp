#include "app/VexBench.h"

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "app/AboutWindow.h"
#include "app/AdvancedSettingsWindow.h"
#include "app/ConnectionWindow.h"
#include "app/HintWindow.h"
#include "app/MeasureResultWindow.h"
#include "bench/AccessPortWindow.h"
#include "bench/BitEditorWindow.h"
#include "bench/CompareAllWindow.h"
#include "bench/CompareDifferenceWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/LoadCompareFilesWindow.h"
#include "bench/MainWindow.h"
#include "bench/McuResetWindow.h"
#include "bench/ReadingMessageWindow.h"
#include "context/SettingNames.h"
#include "edid/EdidFileErrorWindow.h"
#include "edid/EdidResultWindow.h"
#include "edid/EdidWindow.h"
#include "isp/Ksx7310IspV6Window.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashWindow.h"
#include "isp/WriterFileChooserWindow.h"
#include "link/LinkKind.h"
#include "tools/DebugMessagePage.h"
#include "tools/ManualPhaseWindow.h"
#include "tools/PhaseSearchPage.h"
#include "tools/SearchItemWindow.h"
#include "ui/Dialogs.h"
#include "ui/SignalClose.h"

namespace vex {

namespace {

bool IsUserInterfaceThread() {
    return QCoreApplication::instance() == nullptr ||
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

void VexBench::OnUserInterfaceThread(std::function<void(VexBench&)> call) {
    if (IsUserInterfaceThread()) {
        call(*this);
        return;
    }
    // A worker (the debug-message monitor) never waits for the window: the
    // call is queued, and reaches this object only while it exists.
    std::weak_ptr<VexBench* const> program = selfHandle_;
    QMetaObject::invokeMethod(
        qApp,
        [program, call = std::move(call)] {
            if (const auto self = program.lock()) call(**self);
        },
        Qt::QueuedConnection);
}

void VexBench::TellSettingsProblem(const std::string& text) {
    link.BusMutex().AfterRelease([this, text] { ShowMessage(text); });
}

OwnedBoardLink::OwnedBoardLink(LinkHost& host, const VexServices& services)
    : link(host, services.clock, services.pacer, services.port, services.usbLibrary, services.deviceForCom) {}

VexBench::VexBench(VexServices s)
    : OwnedBoardLink(*this, s),
      BoardAccess(OwnedBoardLink::link, s.clock, s.pacer),
      Notices(s.dialogs),
      services(std::move(s)),
      registry(services.systemFolder / "registry.txt"),
      settings(registry, services.systemFolder, services.programFolder),
      ispHotKey(services.hotKeyDisplay, kIspHotKey, services.systemFolder, "vexbench-isp-hotkey-2000") {
    // A settings file that cannot be read or written is told once.
    settings.TellProblemsTo([this](const std::string& text) { TellSettingsProblem(text); });
    // So is a printer port that could not be opened, when something first
    // needs it (a bench on the bridge alone is not told of it).
    if (!services.portUnopened.empty()) link.SetPortUnopened(services.portUnopened);
    // Bridge arrivals and departures come from the USB layer's own thread;
    // the connection window handles them on the user-interface thread. The
    // queued call may outlive this object, so it reaches it only through
    // the weak handle, which the user-interface thread checks when it runs.
    std::weak_ptr<VexBench* const> program = selfHandle_;
    services.usbLibrary.SetDeviceChangeHandler([program] {
        QMetaObject::invokeMethod(
            qApp,
            [program] {
                const auto self = program.lock();
                if (self && (*self)->fConfigForm)
                    (*self)->fConfigForm->OnDeviceChange(TfConfigForm::kDeviceNodesChanged);
            },
            Qt::QueuedConnection);
    });
}

VexBench::~VexBench() {
    services.usbLibrary.SetDeviceChangeHandler({});
    selfHandle_.reset();
    // Windows parented into other windows are released by their owners here;
    // destroy them child-first so no window deletes another one twice.
    if (TAdjustWindow* bits = AdjustWindow.IfMade()) bits->SetParentWidget(nullptr);
}

IspServices VexBench::ForIsp() {
    return {*this, *this, settings, *this, *this, *this, *this, IspBoard{link, clock, pacer, *this}};
}

namespace {

// Arms a window that is wired to no other: made alone on first use, by
// make, which builds it with the services it uses.
template <class F, class Make>
void ArmAlone(ui::LazyForm<F>& slot, Make make) {
    slot.Arm([&slot, make] {
        slot.Adopt(make());
        slot.RunWaitingSteps();
    });
}

}  // namespace

void VexBench::CreateWindows() {
    // Start-up shows the connection window and fills the advanced settings
    // window; every other window is made when first used, in its group.
    fConfigForm.Adopt(ui::CreateForm<TfConfigForm>(*this));
    ArmAlone(fISP_Form, [this] { return ui::CreateForm<TfISP_Form>(ForIsp()); });
    ArmAlone(fISP2_Form, [this] { return ui::CreateForm<TfISP2_Form>(ForIsp()); });
    const auto bench = [this] { MakeBenchWindows(); };
    fMainForm.Arm(bench);
    ArmAlone(fInfoForm, [this] { return ui::CreateForm<TfInfoForm>(*this); });
    ArmAlone(HintForm1, [this] { return ui::CreateForm<THintForm1>(*this); });
    const auto ksx7310 = [this] { MakeKsx7310Windows(); };
    Form_LD.Arm(ksx7310);
    Form_AccressPort.Arm(bench);
    const auto edid = [this] { MakeEdidWindows(); };
    fEDID.Arm(edid);
    Form1.Arm(edid);
    ArmAlone(Form2, [this] { return ui::CreateForm<TForm2>(services.dialogs); });
    Sflash.Arm(ksx7310);
    TFormSearch.Arm(bench);
    SflashVEK.Arm(ksx7310);
    TestForm.Arm(bench);
    CompResult.Arm(bench);
    fAdvancedSettingForm.Adopt(ui::CreateForm<TAdvancedSetting>(*this));
    ArmAlone(MeasureResult, [this] { return ui::CreateForm<TMeasureResult>(*this); });
    AdjustWindow.Arm(bench);
    CompareAllForm.Arm(bench);
    LoadCompareFiles.Arm(bench);
    Form3.Arm(bench);
    WaittingMessageBox.Arm(bench);

    // The KSX 7320 window finds the writer files through the chooser, which
    // is made when the window first asks.
    fISP2_Form.Apply([this](TfISP2_Form& window) {
        window.AttachWriterFiles({[this](int row) { return Form_LD->WriterFileOpenedPath[row]; },
                                  [this](int row) { return Form_LD->WriterFileLoaded[row] != 0; },
                                  [this] {
                                      Form_LD->SetLayout(TForm_LD::kTwoWriterLayout);
                                      Form_LD->ShowModal();
                                  }});
    });
}

void VexBench::MakeBenchWindows() {
    if (benchWindowsMade_) return;
    benchWindowsMade_ = true;
    // Each window is built with the services it uses.
    BoardAccess& board = *this;
    Notices& notices = *this;
    AdvancedSettings& advanced = *this;
    IspCoordinator& isp = *this;
    ProgramWindows& windows = *this;
    fMainForm.Adopt(ui::CreateForm<TfMainForm>(board, notices, settings, advanced, isp, windows, cellRecord));
    Form_AccressPort.Adopt(ui::CreateForm<TForm_AccressPort>(board, notices));
    TFormSearch.Adopt(ui::CreateForm<TTFormSearch>(services.dialogs));
    TestForm.Adopt(ui::CreateForm<TTestForm>(board, notices));
    CompResult.Adopt(ui::CreateForm<TCompResult>(services.dialogs));
    AdjustWindow.Adopt(ui::CreateForm<TAdjustWindow>(board, services.dialogs, fMainForm->bench));
    CompareAllForm.Adopt(ui::CreateForm<TCompareAllForm>(board, notices));
    LoadCompareFiles.Adopt(ui::CreateForm<TLoadCompareFiles>(notices, settings));
    Form3.Adopt(ui::CreateForm<TForm3>(services.dialogs, board.clock));
    WaittingMessageBox.Adopt(ui::CreateForm<TWaittingMessageBox>(services.dialogs, board.clock));

    // The Control Register page works the bit editor and the access-port
    // window, the IIC Device page the "MCU Reset" window, all made after the
    // main window.
    fMainForm->iicDevice->mcuResetWindow = Form3.get();
    ControlRegisterPage& registers = *fMainForm->controlRegister;
    registers.bitEditor = AdjustWindow.get();
    registers.accessPortWindow = Form_AccressPort.get();
    registers.readingBox = WaittingMessageBox.get();
    registers.compareWindow = CompareAllForm.get();
    registers.loadCompareWindow = LoadCompareFiles.get();
    Form_AccressPort->Attach(*fMainForm);
    CompResult->Attach(*fMainForm);
    CompareAllForm->Attach(*fMainForm);
    LoadCompareFiles->Attach(*fMainForm, *CompareAllForm);
    AdjustWindow->Attach(registers);
    fMainForm->debugMessage->searchWindow = TFormSearch.get();
    TFormSearch->Attach(*fMainForm->debugMessage);
    fMainForm->phaseSearch->manualWindow = TestForm.get();

    for (ui::LazyFormBase* slot : std::initializer_list<ui::LazyFormBase*>{
             &fMainForm, &Form_AccressPort, &TFormSearch, &TestForm, &CompResult, &AdjustWindow, &CompareAllForm,
             &LoadCompareFiles, &Form3, &WaittingMessageBox})
        slot->RunWaitingSteps();
}

void VexBench::MakeEdidWindows() {
    if (edidWindowsMade_) return;
    edidWindowsMade_ = true;
    fEDID.Adopt(ui::CreateForm<TfEDID>(*this, *this, cellRecord));
    Form1.Adopt(ui::CreateForm<TForm1>(services.dialogs));
    // The EDID window reports its EEPROM transfers in Form1.
    fEDID->Form1 = Form1.get();
    fEDID.RunWaitingSteps();
    Form1.RunWaitingSteps();
}

void VexBench::MakeKsx7310Windows() {
    if (ksx7310WindowsMade_) return;
    ksx7310WindowsMade_ = true;
    Form_LD.Adopt(ui::CreateForm<TForm_LD>(services.dialogs));
    Sflash.Adopt(ui::CreateForm<TSflash>(ForIsp()));
    SflashVEK.Adopt(ui::CreateForm<TSflashVEK>(ForIsp()));
    Sflash->AttachWriterFileChooser(*Form_LD);
    SflashVEK->AttachWriterFileChooser(*Form_LD);
    Form_LD.RunWaitingSteps();
    Sflash.RunWaitingSteps();
    SflashVEK.RunWaitingSteps();
}

std::vector<ui::LazyFormBase*> VexBench::WindowSlots() {
    return {&fConfigForm,      &fISP_Form,          &fISP2_Form,     &fMainForm,      &fInfoForm,
            &HintForm1,        &Form_LD,            &Form_AccressPort, &fEDID,        &Form1,
            &Form2,            &Sflash,             &TFormSearch,    &SflashVEK,      &TestForm,
            &CompResult,       &fAdvancedSettingForm, &MeasureResult, &AdjustWindow,  &CompareAllForm,
            &LoadCompareFiles, &Form3,              &WaittingMessageBox};
}

std::vector<ui::Form*> VexBench::Windows() {
    std::vector<ui::Form*> windows;
    for (ui::LazyFormBase* slot : WindowSlots()) windows.push_back(slot->MakeForm());
    return windows;
}

int VexBench::Run(ui::SignalClose& signalClose) {
    fConfigForm->Show();
    signalClose.Exec([this] { fConfigForm->Close(); });
    Shutdown();
    return 0;
}

void VexBench::Shutdown() {
    if (!fConfigForm) return;
    fConfigForm->FinishCloseAfterRun();
    fConfigForm->FormDestroy();
}

std::string VexBench::HelpLockPassword() const {
    // Four decimal digits; anything else (an empty entry included) would
    // weaken or break the lock, so it falls back to the default.
    constexpr const char* kDefault = "8591";
    std::string password = platform::IniFile(settings.DefaultIniFilePath())
                               .ReadString(setting::kHelpLockSection, setting::kHelpLockPasswordKey, kDefault);
    const bool fourDigits = password.size() == 4 && std::all_of(password.begin(), password.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    return fourDigits ? password : kDefault;
}

LinkKind VexBench::LinkChoice() { return fConfigForm ? LinkOf(fConfigForm->rgCom->ItemIndex()) : link.StoredLink(); }

// The tab is on the main window: before the main window is made, it is not
// in use.
bool VexBench::DebugPageActive() {
    const TfMainForm* main = fMainForm.IfMade();
    return main != nullptr && main->DebugPageActive != 0;
}

int VexBench::IspChoice() { return fConfigForm ? fConfigForm->rgISP->ItemIndex() : -1; }

void VexBench::ShowConnectionWindow() { fConfigForm->Show(); }

void VexBench::ShowIspWindowOfChoice() { fConfigForm->ButtonIspClick(); }

void VexBench::RunIspWindow(int choice) {
    switch (choice) {
        case 0: Sflash->bbTCONClick(); break;
        case 1: fISP2_Form->bbTCONClick(); break;
        case 2: fISP_Form->bbTCONClick(); break;
        default: break;
    }
}

void VexBench::ShowAboutWindow() { fInfoForm->Show(); }

void VexBench::SetUsbRatePosition(int position) { fAdvancedSettingForm->TrackBar2->SetPosition(position); }

std::string VexBench::HelpFilePathSetting() { return fAdvancedSettingForm ? fAdvancedSettingForm->Edit1->Text() : ""; }

int VexBench::IicSpeedPosition() { return fAdvancedSettingForm ? fAdvancedSettingForm->TrackBar1->Position() : 0; }

// The monitor runs on the main window's Debug Message tab: before the main
// window is made, nothing runs.
void VexBench::StopDebugMonitor() {
    if (TfMainForm* main = fMainForm.IfMade()) main->debugMessage->StopMonitorIfRunning();
}

void VexBench::StartDebugMonitor() { fMainForm->debugMessage->MonitorStartClick(); }

bool VexBench::DebugMonitorRunning() {
    const TfMainForm* main = fMainForm.IfMade();
    return main != nullptr && main->debugMessage->MonitorStop->Enabled();
}

void VexBench::SendUsbRate(uint8_t rate) { fConfigForm->SendUsbRate(rate); }

void VexBench::RestoreUsbRate() { fAdvancedSettingForm->TrackBar2Change(); }

bool VexBench::AutoStartAfterIsp() {
    // Asked at the end of every ISP run: a main window not made yet has not
    // been asked to start the monitor, so it is not made for the question.
    const TfMainForm* main = fMainForm.IfMade();
    return main != nullptr && main->debugMessage->chkbAutoStart->Checked();
}

void VexBench::ShowMainWindow() { fMainForm->Show(); }

bool VexBench::AutoSearchExtendFiles() { return fAdvancedSettingForm->CheckBoxAutoSearch->Checked(); }

bool VexBench::IspHotKeyEnabled() { return fAdvancedSettingForm->UseHotKey->Checked(); }

void VexBench::ShowHint(const std::string& message) {
    HintMessage = message;
    services.dialogs.ShowModal(*HintForm1);
}

// Off the user-interface thread (a worker's McuRun on the serial link) the
// choices are the ones the user-interface thread read last.
int VexBench::ComPortIndex() {
    if (!IsUserInterfaceThread()) return lastComPortIndex_.load();
    lastComPortIndex_ = fAdvancedSettingForm ? fAdvancedSettingForm->cbCom_Port->ItemIndex() : -1;
    return lastComPortIndex_.load();
}

int VexBench::BaudIndex() {
    if (!IsUserInterfaceThread()) return lastBaudIndex_.load();
    lastBaudIndex_ = fAdvancedSettingForm ? fAdvancedSettingForm->cbBaud->ItemIndex() : -1;
    return lastBaudIndex_.load();
}

void VexBench::MessageBox(const std::string& text, const std::string& caption) {
    OnUserInterfaceThread([text, caption](VexBench& self) { self.services.dialogs.MessageBox(text, caption, ui::MB_OK); });
}

void VexBench::ShowMessage(const std::string& text) {
    OnUserInterfaceThread([text](VexBench& self) { self.services.dialogs.ShowMessage(text); });
}

void VexBench::Log(const std::string& line) { std::fprintf(stderr, "vexbench: %s\n", line.c_str()); }

}  // namespace vex
