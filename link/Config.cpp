/*
 * Builds the configuration window: communication and ISP-type radio groups, buttons and the
 * advanced-settings panel. It also loads the stored slave-address choice into the link. When
 * shown, it restores saved settings into its own controls and the advanced-settings window,
 * storing defaults for values out of range. It applies the IIC delay factor and, for USB, sends
 * the bridge rate. Click handlers store choices, set the link's communication type and show the
 * ISP, EDID, advanced or main windows, stopping the debug monitor first for ISP and EDID. On close
 * it may leave direct mode, sends a rate to the bridge, and closes the USB link and hot key.
 */
#include "link/Config.h"

#include <QKeySequence>
#include <QShortcut>

#include <filesystem>
#include <fstream>

#include "bench/Accressprot.h"
#include "bench/Ajust.h"
#include "bench/CompResult.h"
#include "bench/Compareall.h"
#include "bench/Loadfiles.h"
#include "bench/Mainform.h"
#include "bench/PageSelectLists.h"
#include "edid/Edid.h"
#include "edid/Form1.h"
#include "edid/Form2.h"
#include "isp/Fld.h"
#include "isp/Isp1.h"
#include "isp/Isp1Vek.h"
#include "isp/Isp2.h"
#include "isp/Sf.h"
#include "link/Advanced.h"
#include "link/HintForm.h"
#include "link/InfoForm.h"
#include "link/MeasureResult.h"
#include "link/Delay.h"
#include "link/IicSpeed.h"
#include "link/ModelDetect.h"
#include "link/VexBench.h"
#include "tools/DefaultPaths.h"
#include "tools/Find.h"
#include "tools/Testformdata.h"

namespace vex {

namespace {
// INI section holding the help file's path and the full-spec flag.
constexpr const char* kHelpSection = "Help File Path";

// Selection 0 gives 0x6A and 1 gives 0x6E. Selection 2 takes the low byte of custom (0x16A gives
// 0x6A), and any other selection falls back to 0x6A.
uint8_t SlaveAddressForSelection(uint32_t selection, uint32_t custom) {
    switch (selection) {
        case 0: return 0x6A;
        case 1: return 0x6E;
        case 2: return static_cast<uint8_t>(custom);
        default: return 0x6A;
    }
}
}  // namespace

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

    // The first rgISPClick only stores the type and clears this flag. Later clicks also open the
    // ISP window.
    FirstIspClick = 1;

    app_.iicDeviceDefaults.address = {0xA0, 0x94, 0x94};
    app_.iicDeviceDefaults.end = {0xFF, 0xFF, 0xFF};
    app_.DirectModeMirror = {0x40, 0x80};

    app_.bench.TabIndex = 0;
    app_.bench.PrevTabIndex = 0;
    app_.bench.NoResetPrompt = 0;

    // A missing custom value becomes 106 and a missing selection becomes 0, and both are stored. A
    // fresh setup therefore ends with slave 0x6A.
    LoadParam(&app_.SlaveSelectionLoaded, "DDC Slave Address Selection");
    LoadParam(&app_.SlaveCustomLoaded, "DDC Slave Address Custom");
    if (app_.SlaveCustomLoaded == kMissingSetting) {
        app_.SlaveCustomLoaded = 106;
        app_.link.SlaveAddress = 0x6A;
        app_.settings.Store("DDC Slave Address Custom", app_.SlaveCustomLoaded);
    }
    if (app_.SlaveSelectionLoaded == kMissingSetting) {
        app_.SlaveSelectionLoaded = 0;
        app_.settings.Store("DDC Slave Address Selection", 0);
    }
    app_.link.SlaveAddress = SlaveAddressForSelection(app_.SlaveSelectionLoaded, app_.SlaveCustomLoaded);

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
    if (app_.ispHotKey.Register()) {
        // Ctrl+Alt+Space anywhere in the program; the lock file keeps a
        // second instance from taking the key as well.
        hotKeyShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space), this);
        hotKeyShortcut_->setContext(Qt::ApplicationShortcut);
        QObject::connect(hotKeyShortcut_, &QShortcut::activated, this, [this] { OnHotKey(); });
        return;
    }
    // If the setting is not stored, useHotKey keeps the marker, and only the first caution is
    // shown.
    uint32_t useHotKey = kMissingSetting;
    LoadParam(&useHotKey, "Use Hot Key");
    app_.services.dialogs.ShowMessage("Caution: you have opened this tool!!");
    if (useHotKey == 1) app_.services.dialogs.ShowMessage("ISP Hot Key is failed, you have opened this tool!!");
}

void TfConfigForm::FormShow() {
    TfMainForm& main = *app_.fMainForm;
    TAdvancedSetting& advanced = *app_.fAdvancedSettingForm;

    // Places the adjust window inside the main window's panel before the settings are read.
    app_.AdjustWindow->SetParentWidget(main.Panel16);
    app_.AdjustWindow->Show();
    app_.AdjustWindow->update();

    // Appends the version suffix to the caption of each listed window.
    ShowVersion();

    uint32_t comm = kMissingSetting, isp = kMissingSetting, comPort = kMissingSetting, baud = kMissingSetting;
    uint32_t autoSearch = kMissingSetting, useHotKey = kMissingSetting;
    LoadParam(&comm, "Communication Type");
    LoadParam(&isp, "Isp Type");
    LoadParam(&comPort, "Com Port");
    LoadParam(&baud, "Baud Rate");
    LoadParam(&autoSearch, "Auto Search Extend Part");
    LoadParam(&useHotKey, "Use Hot Key");

    // Each value out of range falls back to its default, which is stored.
    auto inRangeOrDefault = [this](uint32_t value, uint32_t max, uint32_t fallback, const char* name) {
        if (value <= max) return value;
        app_.settings.Store(name, fallback);
        return fallback;
    };
    // The ranges are communication 0–3, ISP type 0–2, COM port 0–12 and baud 0–4. A stored
    // communication value of 7 shows item 0 and writes 0 back.
    rgCom->SetItemIndex(static_cast<int>(inRangeOrDefault(comm, 3, 0, "Communication Type")));
    rgISP->SetItemIndex(static_cast<int>(inRangeOrDefault(isp, 2, 0, "Isp Type")));
    advanced.cbCom_Port->SetItemIndex(static_cast<int>(inRangeOrDefault(comPort, 12, 0, "Com Port")));
    advanced.cbBaud->SetItemIndex(static_cast<int>(inRangeOrDefault(baud, 4, 0, "Baud Rate")));
    // Only a missing value goes through the range check. Any stored value is kept, and a nonzero
    // one checks the box.
    if (autoSearch == kMissingSetting) autoSearch = inRangeOrDefault(autoSearch, 0, 1, "Auto Search Extend Part");
    advanced.CheckBoxAutoSearch->SetChecked(autoSearch != 0);
    if (useHotKey == kMissingSetting) useHotKey = inRangeOrDefault(useHotKey, 0, 1, "Use Hot Key");
    advanced.UseHotKey->SetChecked(useHotKey != 0);

    uint32_t iicRate = kMissingSetting;
    LoadParam(&iicRate, "IIC Rate");
    // The IIC rate slider accepts 0–10 with default 2. Its position becomes the LPT delay factor
    // below.
    advanced.TrackBar1->SetPosition(static_cast<int>(inRangeOrDefault(iicRate, 10, 2, "IIC Rate")));
    {
        // The monitor's worker thread may be in a transfer that reads it.
        std::lock_guard lock(app_.link.BusMutex());
        app_.link.lpt.IicDelayFactor = IicDelayFactorForPosition(advanced.TrackBar1->Position());
    }

    uint32_t usbRate = kMissingSetting;
    LoadParam(&usbRate, "USB Rate");
    // Validity is taken from the raw value before the fallback, because that raw value sets the
    // bridge rate below.
    const bool usbRateValid = usbRate <= 10;
    advanced.TrackBar2->SetPosition(static_cast<int>(inRangeOrDefault(usbRate, 10, 2, "USB Rate")));
    advanced.Label10->SetCaption(std::to_string(advanced.TrackBar2->Position()));

    if (rgCom->ItemIndex() == 3 && BridgeProbe()) {
        // The bridge gets ten times the stored rate. A stored 3 sends 30 and sets the slider to 3.
        // An invalid stored rate sends 20, so the slider shows 2.
        uint8_t rateByte = usbRateValid ? static_cast<uint8_t>(usbRate * 10) : 20;
        advanced.TrackBar2->SetPosition(rateByte / 10);
        advanced.Label10->SetCaption(std::to_string(advanced.TrackBar2->Position()));
        app_.link.usb.UsbSetRate(1, &rateByte);
        BusyWait(2);
    }

    app_.HelpOwnerWindow = this;
    // The INI path is reset to the default before the help settings are read from it.
    app_.settings.IniFilePath = app_.settings.DefaultIniFilePath();

    platform::IniFile ini = app_.settings.Ini();
    if (ini.ReadString(kHelpSection, "FilePathName", "").empty()) {
        advanced.Edit1->SetText(GetDefaultFilePath("chm", app_.services.programFolder));
    }
    advanced.Edit1->SetText(ini.ReadString(kHelpSection, "FilePathName", ""));
    // Full-spec help is on only when UseFullSpecFlag reads exactly "1". Empty or any other text
    // turns it off.
    app_.settings.FullSpecHelp = ini.ReadString(kHelpSection, "UseFullSpecFlag", "") == "1" ? 1 : 0;
}

bool TfConfigForm::BridgeProbe() {
    // The probe uses a fresh device object from the USB library. No device object means no bridge.
    auto device = app_.services.usbLibrary.CreateDevice();
    if (!device) return false;
    const int count = device->DeviceCount();
    // If a device is present but fails to open, one reset and a second open are tried.
    if (count > 0 && !device->Open(0)) {
        device->Reset();
        device->Open(0);
    }
    // On Linux only one device object can claim the bridge: while the kept
    // connection holds it, a present bridge counts as found.
    return device->IsOpen() || (count > 0 && app_.link.usb.Connected());
}

void TfConfigForm::rgComClick() {
    app_.fMainForm->Close();
    // The main window is closed and the choice stored before the mode is applied.
    app_.settings.Store("Communication Type", static_cast<uint32_t>(rgCom->ItemIndex()));
    TAdvancedSetting& advanced = *app_.fAdvancedSettingForm;
    const int index = rgCom->ItemIndex();
    // Only RS232 enables the COM port and baud boxes. IIC and DDCCI keep their index as the type.
    // USB also probes and shows a hint when no bridge is found. An index matching none of these
    // leaves CommType unchanged.
    if (index == kCommRs232) {
        advanced.cbCom_Port->SetEnabled(true);
        advanced.cbBaud->SetEnabled(true);
        app_.link.CommType = kCommRs232;
    } else if (index == kCommIic || index == kCommDdcci) {
        advanced.cbCom_Port->SetEnabled(false);
        advanced.cbBaud->SetEnabled(false);
        app_.link.CommType = index;
    } else if (index == kCommUsb) {
        app_.link.CommType = kCommUsb;
        advanced.cbCom_Port->SetEnabled(false);
        advanced.cbBaud->SetEnabled(false);
        if (!BridgeProbe()) app_.ShowHint("No USB Device");
    }
}

void TfConfigForm::rgISPClick() {
    // Sflash, fISP2_Form and fISP_Form are hidden, and the type is stored on every click.
    app_.Sflash->Hide();
    app_.fISP2_Form->Hide();
    app_.fISP_Form->Hide();
    app_.settings.Store("Isp Type", static_cast<uint32_t>(rgISP->ItemIndex()));
    if (FirstIspClick) {
        FirstIspClick = 0;
        return;
    }
    ButtonIspClick();
}

void TfConfigForm::StopDebugMonitor() {
    // Goes through the main window's own stop handler, and only when its stop button is enabled.
    if (app_.fMainForm->MonitorStop->Enabled()) app_.fMainForm->MonitorStopClick();
}

void TfConfigForm::ButtonIspClick() {
    StopDebugMonitor();
    app_.Sflash->Hide();
    app_.SflashVEK->Hide();
    app_.fISP2_Form->Hide();
    app_.fISP_Form->Hide();
    // Item 0 shows Sflash, item 1 shows fISP2_Form and item 2 shows fISP_Form.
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
    // Width 1 and a lowered inner bevel make the panel look pressed. Mouse-up restores width 2 and
    // no inner bevel.
    Advanced->SetBevelWidth(1);
    Advanced->SetBevelInner(ui::Bevel::Lowered);
}

void TfConfigForm::AdvancedMouseUp() {
    Advanced->SetBevelWidth(2);
    Advanced->SetBevelInner(ui::Bevel::None);
}

void TfConfigForm::ButtonConfigurationClick() {
    TfMainForm& main = *app_.fMainForm;
    main.SetVisible(false);
    main.SetVisible(true);
    SetVisible(true);

    // The link's type follows the radio group without being stored, and the type lock and page
    // index are reset.
    app_.link.CommType = rgCom->ItemIndex();
    app_.bench.TypeLock = {0, 0};
    app_.bench.PageIndex = 0;

    // With read-all disabled, the load, read and compare controls are enabled and the window is
    // 592 high. Otherwise it is 565 high, the debug page is marked active, and a nonzero stored
    // auto-start value checks the box.
    if (main.CheckBoxDisableReadAll->Checked()) {
        main.LoadCompareFile->SetEnabled(true);
        main.ReadAll->SetEnabled(true);
        main.CompareAll->SetEnabled(true);
        main.SetClientSize(844, 592);
    } else {
        main.SetClientSize(844, 565);
        app_.bench.DebugPageActive = 1;
        uint32_t autoStart = kMissingSetting;
        LoadParam(&autoStart, "Auto Start After ISP");
        main.chkbAutoStart->SetChecked(autoStart != 0);
    }

    main.ScalarTypeLock->SetChecked(false);
    main.ComboBox1->SetEnabled(false);

    // Scaler type 9, ComboBox1 item 9 and the page list built for 9 are set together.
    app_.link.ScalerType = 9;
    main.BoxScalerCrystal->SetItemIndex(2);
    main.BoxScalerCrystal->SetEnabled(true);

    app_.bench.TypeLock[1] = 0;
    SelectModelSlot(app_);

    main.PageSelect->SetEnabled(true);
    main.PageSelect->Clear();
    main.ComboBox1->SetItemIndex(9);
    BuildPageSelectList(main, 9);

    // The grid's header row and column get the hex digits 0–F in cells 1 to 16.
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                         "8", "9", "A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 16; ++i) {
        main.Grid_6605H_Page0->SetCells(i + 1, 0, digits[i]);
        main.Grid_6605H_Page0->SetCells(0, i + 1, digits[i]);
    }

    TAdjustWindow& bits = *app_.AdjustWindow;
    // With quick adjust on, slCR takes the bench's adjust value and the eight bit boxes are
    // enabled. With it off, they are disabled and cleared.
    const bool quick = bits.QuickAdjust->Checked();
    bits.slCR->SetEnabled(quick);
    if (quick) {
        bits.slCR->SetPosition(app_.bench.AdjustValue);
        for (int bit = 0; bit < 8; ++bit) bits.CBit(bit)->SetEnabled(true);
    } else {
        for (int bit = 0; bit < 8; ++bit) {
            bits.CBit(bit)->SetEnabled(false);
            bits.CBit(bit)->SetChecked(false);
        }
    }
}

void TfConfigForm::OnHotKey() {
    // Does nothing unless the advanced form's hot-key box is checked. Otherwise this window is
    // raised and activated before any run.
    if (!app_.fAdvancedSettingForm->UseHotKey->Checked()) return;
    raise();
    activateWindow();
    // A window whose run button is disabled is in the middle of a run: the
    // key does not start a second run inside it.
    auto run = [](auto& window) {
        if (window.Visible() && window.bbTCON->Enabled()) window.bbTCONClick();
    };
    // Each of these four windows that is visible with its run button enabled starts a run, in this
    // order.
    run(*app_.Sflash);
    run(*app_.SflashVEK);
    run(*app_.fISP2_Form);
    run(*app_.fISP_Form);
}

void TfConfigForm::OnDeviceChange(uint32_t eventCode) {
    // Only the device-nodes-changed event reopens the USB link.
    if (eventCode == kDeviceNodesChanged) app_.link.usb.UsbOpen();
}

void TfConfigForm::SendUsbRate(uint8_t rate) {
    // Sends nothing unless the communication type is USB and the probe finds the bridge.
    if (rgCom->ItemIndex() != kCommUsb) return;
    if (!BridgeProbe()) return;
    app_.link.usb.UsbSetRate(1, &rate);
    BusyWait(2);
}

void TfConfigForm::ShowVersion() {
    ui::Form* windows[] = {app_.AdjustWindow.get(), app_.fAdvancedSettingForm.get(), app_.CompResult.get(),
                           app_.fEDID.get(), app_.fInfoForm.get(), app_.fISP_Form.get(), app_.fISP2_Form.get(),
                           app_.fMainForm.get(), app_.Form_AccressPort.get(), app_.Form_LD.get(),
                           app_.Form1.get(), app_.Form2.get(), app_.HintForm1.get(), app_.MeasureResult.get(),
                           app_.Sflash.get(), app_.TestForm.get(), app_.TFormSearch.get(), this,
                           app_.CompareAllForm.get(), app_.LoadCompareFiles.get()};
    for (ui::Form* window : windows) window->SetCaption(window->Caption() + VexBench::kVersionSuffix);
}

void TfConfigForm::FormClose() {
    TfMainForm& main = *app_.fMainForm;
    StopDebugMonitor();
    // Direct mode is left only on tab 1, with a device other than item 0 and address text "94".
    // NoResetPrompt is 1 just for that call.
    if (app_.bench.TabIndex == 1 && main.rgDevice->ItemIndex() != 0 && main.edAdress->Text() == "94") {
        app_.bench.NoResetPrompt = 1;
        main.LeaveDirectMode();
        app_.bench.NoResetPrompt = 0;
    }
    if (app_.fISP_Form->Visible()) app_.fISP_Form->FormHide();
    // Rate 20 goes to the bridge before the USB link is closed, and then the hot key is released.
    SendUsbRate(20);
    app_.link.usb.UsbClose();
    app_.ispHotKey.Unregister();
}

void TfConfigForm::FormDestroy() {
    const std::filesystem::path dump = app_.services.systemFolder / "ReadAllRegister.txt";
    std::error_code ec;
    // The file is removed only when it exists and opens for reading. Errors go to ec instead of
    // throwing.
    if (std::filesystem::exists(dump, ec) && std::ifstream(dump).good()) std::filesystem::remove(dump, ec);
}

}  // namespace vex
