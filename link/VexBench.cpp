/*
 * Builds the program object from its services, creates its windows, runs the event loop and
 * implements the LinkHost callbacks the board link uses to reach those windows. USB device-change
 * events arrive on the USB layer's thread and are re-posted to the user-interface thread, where
 * they reach the connection window only while the object and that window exist. Run needs
 * CreateWindows to have run first, since it shows the connection window without a null check. The
 * LinkHost callbacks check that their window exists and otherwise do nothing or return -1, so the
 * link can call them before the windows are created.
 */
#include "link/VexBench.h"

#include <QApplication>

#include <algorithm>

#include "bench/Accressprot.h"
#include "bench/Ajust.h"
#include "bench/CompResult.h"
#include "bench/Compareall.h"
#include "bench/Loadfiles.h"
#include "bench/Mainform.h"
#include "bench/McuReset.h"
#include "bench/WaittingMessage.h"
#include "edid/Edid.h"
#include "edid/Form1.h"
#include "edid/Form2.h"
#include "isp/Fld.h"
#include "isp/Isp1.h"
#include "isp/Isp1Vek.h"
#include "isp/Isp2.h"
#include "isp/Sf.h"
#include "link/Advanced.h"
#include "link/Config.h"
#include "link/HintForm.h"
#include "link/InfoForm.h"
#include "link/MeasureResult.h"
#include "tools/Find.h"
#include "tools/Testformdata.h"

namespace vex {

// Members are initialized in declaration order, so later initializers read the member services
// (already moved in), never s; settings takes registry, which must be declared before it.
VexBench::VexBench(VexServices s)
    : services(std::move(s)),
      registry(services.systemFolder / "registry.txt"),
      settings(registry, services.systemFolder),
      link(*this, services.clock, services.port, services.usbLibrary, services.deviceForCom),
      ispHotKey(services.systemFolder, "vexbench-isp-hotkey-2000") {
    // Bridge arrivals and departures come from the USB layer's own thread;
    // the connection window handles them on the user-interface thread. The
    // queued call may outlive this object, so it reaches it only through
    // the weak handle, which the user-interface thread checks when it runs.
    std::weak_ptr<VexBench* const> program = selfHandle_;
    services.usbLibrary.SetDeviceChangeHandler([program] {
        QMetaObject::invokeMethod(
            qApp,
            [program] {
                // lock() is empty once the destructor has reset selfHandle_, so a call still
                // queued after destruction does nothing.
                const auto self = program.lock();
                // fConfigForm is null before CreateWindows has run; an event arriving that early
                // is dropped.
                if (self && (*self)->fConfigForm)
                    (*self)->fConfigForm->OnDeviceChange(TfConfigForm::kDeviceNodesChanged);
            },
            Qt::QueuedConnection);
    });
}

VexBench::~VexBench() {
    // The handler is cleared before the handle is reset, so no new call can be queued. Any call
    // already queued finds the handle empty.
    services.usbLibrary.SetDeviceChangeHandler({});
    selfHandle_.reset();
    // Windows parented into other windows are released by their owners here;
    // destroy them child-first so no window deletes another one twice.
    if (AdjustWindow) AdjustWindow->SetParentWidget(nullptr);
}

// Windows() lists these in the same order; keep both in step when adding a window.
void VexBench::CreateWindows() {
    fConfigForm = ui::CreateForm<TfConfigForm>(*this);
    fISP_Form = ui::CreateForm<TfISP_Form>(*this);
    fISP2_Form = ui::CreateForm<TfISP2_Form>(*this);
    fMainForm = ui::CreateForm<TfMainForm>(*this);
    fInfoForm = ui::CreateForm<TfInfoForm>(*this);
    HintForm1 = ui::CreateForm<THintForm1>(*this);
    Form_LD = ui::CreateForm<TForm_LD>(*this);
    Form_AccressPort = ui::CreateForm<TForm_AccressPort>(*this);
    fEDID = ui::CreateForm<TfEDID>(*this);
    Form1 = ui::CreateForm<TForm1>(*this);
    Form2 = ui::CreateForm<TForm2>(*this);
    Sflash = ui::CreateForm<TSflash>(*this);
    TFormSearch = ui::CreateForm<TTFormSearch>(*this);
    SflashVEK = ui::CreateForm<TSflashVEK>(*this);
    TestForm = ui::CreateForm<TTestForm>(*this);
    CompResult = ui::CreateForm<TCompResult>(*this);
    fAdvancedSettingForm = ui::CreateForm<TAdvancedSetting>(*this);
    MeasureResult = ui::CreateForm<TMeasureResult>(*this);
    AdjustWindow = ui::CreateForm<TAdjustWindow>(*this);
    CompareAllForm = ui::CreateForm<TCompareAllForm>(*this);
    LoadCompareFiles = ui::CreateForm<TLoadCompareFiles>(*this);
    Form3 = ui::CreateForm<TForm3>(*this);
    WaittingMessageBox = ui::CreateForm<TWaittingMessageBox>(*this);
}

std::vector<ui::Form*> VexBench::Windows() const {
    return {fConfigForm.get(),      fISP_Form.get(),          fISP2_Form.get(),     fMainForm.get(),
            fInfoForm.get(),        HintForm1.get(),          Form_LD.get(),        Form_AccressPort.get(),
            fEDID.get(),            Form1.get(),              Form2.get(),          Sflash.get(),
            TFormSearch.get(),      SflashVEK.get(),          TestForm.get(),       CompResult.get(),
            fAdvancedSettingForm.get(), MeasureResult.get(),  AdjustWindow.get(),   CompareAllForm.get(),
            LoadCompareFiles.get(), Form3.get(),              WaittingMessageBox.get()};
}

int VexBench::Run() {
    // Dereferenced unchecked: CreateWindows must have run.
    fConfigForm->Show();
    QApplication::exec();
    // Runs once exec returns, i.e. after the event loop stops.
    Shutdown();
    return 0;
}

void VexBench::Shutdown() {
    // Safe to call when no windows exist: the connection window is checked first.
    if (fConfigForm) fConfigForm->FormDestroy();
}

std::string VexBench::HelpLockPassword() const {
    // Four decimal digits; anything else (an empty entry included) would
    // weaken or break the lock, so it falls back to the default.
    constexpr const char* kDefault = "8591";
    // The value comes from the "Password" key of the "Help Lock" section in the default ini file,
    // with kDefault when the key is missing.
    std::string password = platform::IniFile(settings.DefaultIniFilePath()).ReadString("Help Lock", "Password", kDefault);
    const bool fourDigits = password.size() == 4 && std::all_of(password.begin(), password.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // Example: "0042" is kept, while "12a4", "123" and "" all give "8591".
    return fourDigits ? password : kDefault;
}

void VexBench::ShowHint(const std::string& message) {
    HintMessage = message;
    // HintMessage is set before ShowModal, which blocks until the hint window closes.
    services.dialogs.ShowModal(*HintForm1);
}

// Returns -1 while the advanced-settings window does not exist; BaudIndex does the same.
int VexBench::ComPortIndex() { return fAdvancedSettingForm ? fAdvancedSettingForm->cbCom_Port->ItemIndex() : -1; }

int VexBench::BaudIndex() { return fAdvancedSettingForm ? fAdvancedSettingForm->cbBaud->ItemIndex() : -1; }

void VexBench::MessageBox(const std::string& text, const std::string& caption) {
    services.dialogs.MessageBox(text, caption, ui::MB_OK);
}

void VexBench::ShowMessage(const std::string& text) { services.dialogs.ShowMessage(text); }

// Without the main window the text is discarded. The same holds for the IIC cells, the TCON edits
// and the debug timer.
void VexBench::SetCrCell(int col, int row, const std::string& text) {
    if (fMainForm) fMainForm->sgCR->SetCells(col, row, text);
}

void VexBench::SetIicCell(int col, int row, const std::string& text) {
    if (fMainForm) fMainForm->sgIIC->SetCells(col, row, text);
}

void VexBench::SetTconEdit(int k, const std::string& text) {
    if (fMainForm) fMainForm->edCR(k)->SetText(text);
}

// Points into bench.PageImage, so it stays valid for as long as this object lives.
uint8_t* VexBench::PageImage() { return bench.PageImage.data(); }

void VexBench::StartDebugStopTimer() {
    if (fMainForm) fMainForm->DebugStopTimer.SetEnabled(true);
}

}  // namespace vex
