#include "app/ConnectionWindow.h"

#include <QLayout>
#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>

#include "app/AdvancedSettingsWindow.h"
#include "app/VexBench.h"
#include "bench/BitEditorWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/McuResetWindow.h"
#include "bench/ReadingMessageWindow.h"
#include "bench/MainWindow.h"
#include "context/SettingNames.h"
#include "edid/EdidWindow.h"
#include "isp/Ksx7310IspV6Window.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashWindow.h"
#include "link/IicSpeed.h"
#include "link/LinkKind.h"
#include "link/ScalerModels.h"
#include "link/SlaveAddress.h"
#include "platform/RegularFile.h"
#include "tools/DccPage.h"
#include "tools/DebugMessagePage.h"
#include "tools/DefaultPaths.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/ScrollBar.h"

namespace vex {

TfConfigForm::TfConfigForm(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Configuration");
    SetClientSize(255, 317);
    SetMainForm(true);

    rgCom = new ui::RadioGroup(this);
    rgCom->SetCaption("Communication");
    rgCom->SetItems({"IIC ", "RS232", "DDCCI", "USB"});
    rgCom->SetItemIndex(0);
    rgCom->SetBounds(12, 8, 231, 105);
    rgISP = new ui::RadioGroup(this);
    rgISP->SetCaption("ISP Type");
    rgISP->SetItems({"KSX 7310", "KSX 7320", "Serial Flash"});
    rgISP->SetItemIndex(0);
    rgISP->SetBounds(12, 118, 231, 85);
    // The designed group heights leave no room for the style's spacing
    // between the items: without it each item gets the height it needs.
    for (ui::RadioGroup* group : {rgCom, rgISP}) {
        QLayout& items = *group->layout();
        const QMargins margins = items.contentsMargins();
        items.setContentsMargins(margins.left(), 0, margins.right(), 0);
        items.setSpacing(0);
    }
    ButtonConfiguration = new ui::Button(this);
    ButtonConfiguration->SetCaption("Configuration");
    ButtonConfiguration->SetBounds(12, 212, 110, 28);
    ButtonIsp = new ui::Button(this);
    ButtonIsp->SetCaption("ISP");
    ButtonIsp->SetBounds(133, 212, 110, 28);
    ButtonEDID = new ui::Button(this);
    ButtonEDID->SetCaption("EDID Update");
    ButtonEDID->SetBounds(12, 246, 231, 28);
    Advanced = new ui::Panel(this);
    Advanced->SetCaption("Advanced Settings");
    Advanced->SetColor(ui::Bgr(0x00, 0xFF, 0xFF));  // aqua
    Advanced->SetBevelWidth(2);
    Advanced->SetBounds(12, 280, 231, 28);
    Advanced->ActAsButton();

    FirstIspClick = 1;

    LoadParam(&app_.SlaveSelectionLoaded, setting::kSlaveSelection);
    LoadParam(&app_.SlaveCustomLoaded, setting::kSlaveCustom);
    if (app_.SlaveCustomLoaded == kMissingSetting) {
        app_.SlaveCustomLoaded = kDefaultSlaveAddress;
        app_.link.SetSlaveAddress(kDefaultSlaveAddress);
        app_.settings.Store(setting::kSlaveCustom, app_.SlaveCustomLoaded);
    }
    if (app_.SlaveSelectionLoaded == kMissingSetting) {
        app_.SlaveSelectionLoaded = 0;
        app_.settings.Store(setting::kSlaveSelection, 0);
    }
    app_.link.SetSlaveAddress(SlaveAddressForSelection(app_.SlaveSelectionLoaded, app_.SlaveCustomLoaded));

    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
    rgCom->OnClick = [this] { rgComClick(); };
    rgISP->OnClick = [this] { rgISPClick(); };
    ButtonConfiguration->OnClick = [this] { ButtonConfigurationClick(); };
    ButtonIsp->OnClick = [this] { ButtonIspClick(); };
    ButtonEDID->OnClick = [this] { ButtonEDIDClick(); };
    Advanced->OnClick = [this] { AdvancedClick(); };
    Advanced->OnMouseDown = [this](Qt::MouseButton, int, int) { AdvancedMouseDown(); };
    Advanced->OnMouseUp = [this](Qt::MouseButton, int, int) { AdvancedMouseUp(); };
}

TfConfigForm::~TfConfigForm() = default;

void TfConfigForm::SetParam(const int32_t* value, const std::string& name) { app_.settings.SetParam(value, name); }

void TfConfigForm::LoadParam(uint32_t* value, const std::string& name) { app_.settings.LoadParam(value, name); }

void TfConfigForm::FormCreate() {
    // Fails when another instance holds the key.
    if (app_.ispHotKey.Register(*this, [this] { OnHotKey(); })) return;
    uint32_t useHotKey = kMissingSetting;
    LoadParam(&useHotKey, setting::kUseHotKey);
    app_.services.dialogs.ShowMessage("Caution: you have opened this tool!!");
    if (useHotKey == 1) app_.services.dialogs.ShowMessage("ISP Hot Key is failed, you have opened this tool!!");
}

void TfConfigForm::FormShow() {
    TAdvancedSetting& advanced = *app_.fAdvancedSettingForm;

    // The bit editor sits in the main window's Control Register page; both
    // are made together, the first time either is needed.
    app_.AdjustWindow.Apply([this](TAdjustWindow& bits) {
        bits.SetParentWidget(app_.fMainForm->controlRegister->Panel16);
        bits.Show();
        bits.update();
    });

    ShowVersion();

    uint32_t comm = kMissingSetting, isp = kMissingSetting, comPort = kMissingSetting, baud = kMissingSetting;
    uint32_t autoSearch = kMissingSetting, useHotKey = kMissingSetting;
    LoadParam(&comm, setting::kCommunicationType);
    LoadParam(&isp, setting::kIspType);
    LoadParam(&comPort, setting::kComPort);
    LoadParam(&baud, setting::kBaudRate);
    LoadParam(&autoSearch, setting::kAutoSearch);
    LoadParam(&useHotKey, setting::kUseHotKey);

    // Each value out of range falls back to its default, which is stored.
    auto inRangeOrDefault = [this](uint32_t value, uint32_t max, uint32_t fallback, const char* name) {
        if (value <= max) return value;
        app_.settings.Store(name, fallback);
        return fallback;
    };
    rgCom->SetItemIndex(static_cast<int>(inRangeOrDefault(comm, 3, 0, setting::kCommunicationType)));
    rgISP->SetItemIndex(static_cast<int>(inRangeOrDefault(isp, 2, 0, setting::kIspType)));
    advanced.cbCom_Port->SetItemIndex(static_cast<int>(inRangeOrDefault(comPort, 12, 0, setting::kComPort)));
    advanced.cbBaud->SetItemIndex(static_cast<int>(inRangeOrDefault(baud, 4, 0, setting::kBaudRate)));
    if (autoSearch == kMissingSetting) autoSearch = inRangeOrDefault(autoSearch, 0, 1, setting::kAutoSearch);
    advanced.CheckBoxAutoSearch->SetChecked(autoSearch != 0);
    if (useHotKey == kMissingSetting) useHotKey = inRangeOrDefault(useHotKey, 0, 1, setting::kUseHotKey);
    advanced.UseHotKey->SetChecked(useHotKey != 0);

    uint32_t iicRate = kMissingSetting;
    LoadParam(&iicRate, setting::kIicRate);
    advanced.TrackBar1->SetPosition(static_cast<int>(inRangeOrDefault(iicRate, 10, 2, setting::kIicRate)));
    app_.link.SetEdgeDelay(IicDelayFactorForPosition(advanced.TrackBar1->Position()));

    uint32_t usbRate = kMissingSetting;
    LoadParam(&usbRate, setting::kUsbRate);
    const bool usbRateValid = usbRate <= 10;
    advanced.TrackBar2->SetPosition(static_cast<int>(inRangeOrDefault(usbRate, 10, 2, setting::kUsbRate)));
    advanced.Label10->SetCaption(std::to_string(advanced.TrackBar2->Position()));

    if (BoardLink::OverBridge(LinkOf(rgCom->ItemIndex())) && BridgeProbe().found) {
        uint8_t rateByte = usbRateValid ? static_cast<uint8_t>(usbRate * 10) : 20;
        advanced.TrackBar2->SetPosition(rateByte / 10);
        advanced.Label10->SetCaption(std::to_string(advanced.TrackBar2->Position()));
        app_.link.SendBridgeRate(rateByte);
        app_.link.pacer().BusyWait(2);
    }

    app_.HelpOwnerWindow = this;
    app_.settings.IniFilePath = app_.settings.DefaultIniFilePath();

    SettingsIni ini = app_.settings.Ini();
    if (ini.ReadString(setting::kHelpSection, setting::kHelpFileKey, "").empty()) {
        advanced.Edit1->SetText(GetDefaultFilePath("chm", app_.services.programFolder));
    }
    advanced.Edit1->SetText(ini.ReadString(setting::kHelpSection, setting::kHelpFileKey, ""));
    app_.settings.FullSpecHelp = ini.ReadString(setting::kHelpSection, setting::kFullSpecKey, "") == "1" ? 1 : 0;
}

TfConfigForm::BridgeProbeResult TfConfigForm::BridgeProbe() {
    auto device = app_.services.usbLibrary.CreateDevice();
    if (!device) return {};
    const int count = device->DeviceCount();
    // On Linux only one device object can claim the bridge: while the kept
    // connection holds it, a present bridge counts as found. A bridge held
    // by the kept connection or by another program is never reset: that
    // would abort the transfers of whoever holds it.
    const bool keptOpen = count > 0 && app_.link.BridgeOpen();
    if (count > 0 && !device->Open(0) && !device->InUse()) {
        device->Reset();
        device->Open(0);
    }
    if (device->IsOpen() || keptOpen) return {.found = true, .inUse = {}};
    return {.found = false, .inUse = device->InUse() ? device->OpenError() : std::string()};
}

void TfConfigForm::rgComClick() {
    // A main window not made yet has never been open: nothing to close.
    if (TfMainForm* main = app_.fMainForm.IfMade()) main->Close();
    app_.settings.Store(setting::kCommunicationType, static_cast<uint32_t>(rgCom->ItemIndex()));
    TAdvancedSetting& advanced = *app_.fAdvancedSettingForm;
    const int index = rgCom->ItemIndex();
    if (index == kCommRs232) {
        advanced.cbCom_Port->SetEnabled(true);
        advanced.cbBaud->SetEnabled(true);
        SetCommType(app_.link, kCommRs232);
    } else if (index == kCommIic || index == kCommDdcci) {
        advanced.cbCom_Port->SetEnabled(false);
        advanced.cbBaud->SetEnabled(false);
        SetCommType(app_.link, index);
    } else if (index == kCommUsb) {
        SetCommType(app_.link, kCommUsb);
        advanced.cbCom_Port->SetEnabled(false);
        advanced.cbBaud->SetEnabled(false);
        // A bridge another program holds is there: told as in use, never as
        // missing.
        const BridgeProbeResult probe = BridgeProbe();
        if (!probe.inUse.empty())
            app_.ShowMessage(probe.inUse);
        else if (!probe.found)
            app_.ShowHint("No USB Device");
    }
}

void TfConfigForm::rgISPClick() {
    // A window not made yet is hidden.
    if (auto* window = app_.Sflash.IfMade()) window->Hide();
    if (auto* window = app_.fISP2_Form.IfMade()) window->Hide();
    if (auto* window = app_.fISP_Form.IfMade()) window->Hide();
    app_.settings.Store(setting::kIspType, static_cast<uint32_t>(rgISP->ItemIndex()));
    if (FirstIspClick) {
        FirstIspClick = 0;
        return;
    }
    ButtonIspClick();
}

void TfConfigForm::StopDebugMonitor() { app_.StopDebugMonitor(); }

void TfConfigForm::ButtonIspClick() {
    // Its show reloads the window: never in the middle of an ISP run.
    if (app_.IspRunActive) return;
    StopDebugMonitor();
    if (auto* window = app_.Sflash.IfMade()) window->Hide();
    if (auto* window = app_.SflashVEK.IfMade()) window->Hide();
    if (auto* window = app_.fISP2_Form.IfMade()) window->Hide();
    if (auto* window = app_.fISP_Form.IfMade()) window->Hide();
    switch (rgISP->ItemIndex()) {
        case 0: app_.Sflash->Show(); break;
        case 1: app_.fISP2_Form->Show(); break;
        case 2: app_.fISP_Form->Show(); break;
        default: break;
    }
}

void TfConfigForm::ButtonEDIDClick() {
    StopDebugMonitor();
    app_.fEDID->Show();
}

void TfConfigForm::AdvancedClick() { app_.fAdvancedSettingForm->Show(); }

void TfConfigForm::AdvancedMouseDown() {
    Advanced->ShowPressed(true);
}

void TfConfigForm::AdvancedMouseUp() {
    Advanced->ShowPressed(false);
}

void TfConfigForm::ButtonConfigurationClick() {
    TfMainForm& main = *app_.fMainForm;
    ControlRegisterPage& page = *main.controlRegister;
    main.SetVisible(false);
    main.SetVisible(true);
    SetVisible(true);

    SetCommType(app_.link, rgCom->ItemIndex());
    app_.models.TypeLock = {0, 0};
    page.PageIndex = 0;

    if (page.ApplyReadAllSwitch()) {
        main.SetClientSizeHoldingPage(844, 592);
    } else {
        main.SetClientSizeHoldingPage(844, 565);
        main.DebugPageActive = 1;
        uint32_t autoStart = kMissingSetting;
        LoadParam(&autoStart, setting::kAutoStartAfterIsp);
        main.debugMessage->chkbAutoStart->SetChecked(autoStart != 0);
    }

    page.ScalarTypeLock->SetChecked(false);
    page.ComboBox1->SetEnabled(false);

    // The DCC pages of the model found so far, before the start model.
    main.dcc->FillPageList(app_.link.ScalerType());

    // The register bench starts on the 6695HF with its crystal.
    constexpr uint8_t kStartModel = kFallbackScalerType;
    app_.link.SetScalerType(kStartModel);
    page.BoxScalerCrystal->SetItemIndex(ScalerModelRowOf(kStartModel)->crystal);
    page.BoxScalerCrystal->SetEnabled(true);

    app_.models.TypeLock[1] = 0;
    page.SelectModelSlot();

    page.PageSelect->SetEnabled(true);
    page.PageSelect->Clear();
    page.ComboBox1->SetItemIndex(kStartModel);
    page.BuildPageSelectList(kStartModel);

    main.dcc->WriteGridHeaders();

    TAdjustWindow& bits = *app_.AdjustWindow;
    const bool quick = bits.QuickAdjust->Checked();
    bits.slCR->SetEnabled(quick);
    if (quick) {
        bits.slCR->SetPosition(bits.state.AdjustValue);
        for (int bit = 0; bit < 8; ++bit) bits.CBit(bit)->SetEnabled(true);
    } else {
        for (int bit = 0; bit < 8; ++bit) {
            bits.CBit(bit)->SetEnabled(false);
            bits.CBit(bit)->SetChecked(false);
        }
    }
}

void TfConfigForm::OnHotKey() {
    if (!app_.fAdvancedSettingForm->UseHotKey->Checked()) return;
    raise();
    activateWindow();
    // Every visible ISP window runs, whatever its run button shows; a run
    // already in progress keeps a second one out by itself.
    auto run = [](auto* window) {
        if (window != nullptr && window->Visible()) window->bbTCONClick();
    };
    run(app_.Sflash.IfMade());
    run(app_.SflashVEK.IfMade());
    run(app_.fISP2_Form.IfMade());
    run(app_.fISP_Form.IfMade());
}

void TfConfigForm::OnDeviceChange(uint32_t eventCode) {
    if (eventCode == kDeviceNodesChanged) app_.link.OpenBridge();
}

void TfConfigForm::SendUsbRate(uint8_t rate) {
    if (!BoardLink::OverBridge(LinkOf(rgCom->ItemIndex())) || !BridgeProbe().found) return;
    app_.link.SendBridgeRate(rate);
    app_.link.pacer().BusyWait(2);
}

void TfConfigForm::ShowVersion() {
    // Every window but the never-shown customer ISP edition and the two
    // message boxes carries the version, once however often this window is
    // shown. A window not made yet takes it when it is made.
    const ui::LazyFormBase* keepCaption[] = {&app_.SflashVEK, &app_.Form3, &app_.WaittingMessageBox};
    const std::string_view suffix = VexBench::kVersionSuffix;
    for (ui::LazyFormBase* window : app_.WindowSlots()) {
        if (std::find(std::begin(keepCaption), std::end(keepCaption), window) != std::end(keepCaption)) continue;
        window->ApplyToForm([suffix](ui::Form& form) {
            const std::string caption = form.Caption();
            if (!caption.ends_with(suffix)) form.SetCaption(caption + std::string(suffix));
        });
    }
}

void TfConfigForm::FormClose() {
    StopDebugMonitor();
    // A close that comes in the middle of a run or any other handler (a
    // signal's, at its repaint or while it waits in a message box or a modal
    // window such as "MCU Reset") leaves the board to it: a direct mode left,
    // the bridge's rate or the bridge closed under it would stop it half-way
    // (an ISP run with the part unprotected or in ISP mode), and a handler
    // that goes on after its box could enter a mode again that nobody leaves
    // then. That part of the close waits until the handler has returned
    // (VexBench::Shutdown).
    if (app_.Yielding() || app_.IspRunActive || ui::ModalRunning()) {
        boardLeftToRun_ = true;
        return;
    }
    LetGoOfTheBoard();
}

void TfConfigForm::FinishCloseAfterRun() {
    if (!boardLeftToRun_) return;
    boardLeftToRun_ = false;
    // The run's end may have started the monitor again.
    StopDebugMonitor();
    LetGoOfTheBoard();
}

void TfConfigForm::LetGoOfTheBoard() {
    // Direct mode is entered on the main window's IIC Device tab.
    TfMainForm* main = app_.fMainForm.IfMade();
    if (main != nullptr && main->TabIndex == TfMainForm::kTabIicDevice && main->iicDevice->InDirectModeAt94()) {
        IicDevicePage& device = *main->iicDevice;
        device.NoResetPrompt = 1;
        device.LeaveDirectModeOnLeaving();
        device.NoResetPrompt = 0;
    }
    if (TfISP_Form* isp = app_.fISP_Form.IfMade(); isp != nullptr && isp->Visible()) isp->FormHide();
    SendUsbRate(20);
    app_.link.CloseBridge();
    app_.ispHotKey.Unregister();
}

void TfConfigForm::FormDestroy() {
    const std::filesystem::path dump = app_.services.systemFolder / "ReadAllRegister.txt";
    std::error_code ec;
    // Only the program's own dump goes: a regular file it can open, tested
    // without ever waiting on a FIFO put in its place.
    if (platform::RegularFile::Open(dump, O_RDONLY).IsOpen()) std::filesystem::remove(dump, ec);
}

}  // namespace vex
