/*
 * Builds the "Advanced Setting " form, binds each control event to a member handler, and keeps the
 * app's settings store, link and INI file in step with the controls. FormCreate restores the IIC
 * rate and its edge delay. FormShow reloads the port, baud rate, ISP check boxes and slave
 * address, replacing stored values that no control can show with defaults and writing those
 * defaults back. Every change handler stores its value at once, and the slave-address handlers
 * also set the link's address. The full-spec help lock depends on PasswordFailures and
 * settings.FullSpecHelp, and once unlocked its area is hidden and the window shrinks.
 */
#include "app/AdvancedSettingsWindow.h"

#include <QFont>
#include <QLayout>
#include <QRadioButton>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "app/ConnectionWindow.h"
#include "bench/MainWindow.h"
#include "link/Pacer.h"
#include "context/SettingNames.h"
#include "link/HexText.h"
#include "link/IicSpeed.h"
#include "link/SlaveAddress.h"
#include "platform/AsciiText.h"
#include "platform/DriverMarker.h"
#include "app/VexBench.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/LongestTexts.h"
#include "ui/NoValueCells.h"

namespace vex {

namespace {

// A wrong password increments PasswordFailures. At this count, the edit and OK button are hidden
// and no further tries are offered.
constexpr int kPasswordTriesAllowed = 3;
// ShowHelpLock shrinks the window only while its client height is at least this. The designed 668
// passes, and the shrunk 602 does not, so repeated calls shrink it only once.
constexpr int kShrinkFromHeight = 660;

ui::Label* NewNumberLabel(QWidget* parent, int left, int top) {
    // The caption "2" matches the bar's starting position 2 set in NewSpeedGroup until a change
    // handler rewrites it. The label is bold, red, and forced to 24 pixels wide.
    ui::Label* label = ui::NewLabel(parent, "2", left, top);
    label->SetFontColor(ui::color::Red);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->resize(24, label->height());
    return label;
}

// A speed group: caption, red position number, track bar 0..10 at
// position 2, "HIGH" under its left end and "LOW" under its right end.
ui::TrackBar* NewSpeedGroup(QWidget* parent, const std::string& caption, int top, ui::GroupBox*& group,
                            ui::Label*& number) {
    // The group and number label are handed back through the reference parameters so the caller
    // can keep them as members. Only the track bar is the return value.
    group = ui::NewGroupBox(parent, "", 8, top, 287, 78);
    ui::Label* name = ui::NewLabel(group, caption, 16, 12);
    number = NewNumberLabel(group, 100, 12);
    // The text "10" is the longest caption a 0..10 bar position can produce.
    ui::SetLongestTexts(*number, {"10"});
    auto* bar = new ui::TrackBar(group);
    name->setBuddy(bar);
    bar->SetBounds(10, 30, 267, 28);
    bar->SetMin(0);
    bar->SetMax(10);
    bar->SetFrequency(1);
    bar->SetPosition(2);
    ui::NewLabel(group, "HIGH", 12, 58);
    ui::Label* low = ui::NewLabel(group, "LOW", 0, 58);
    // The label is right-aligned 12 pixels in from the group's right edge, mirroring HIGH's
    // 12-pixel left inset. For example, in the 287-wide group a 30-wide label lands at x = 245.
    low->move(group->width() - 12 - low->width(), 58);
    return bar;
}

}  // namespace

// Controls must exist before ConnectHandlers binds lambdas to them, so CreateControls comes first.
// SlaveCustomText starts empty. It is what Edit2Change restores on bad input, and only
// RestoreSlaveAddress (when no custom address is stored) and Edit2Change itself fill it.
TAdvancedSetting::TAdvancedSetting(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Advanced Setting ");
    SetClientSize(kDesignedWidth, kDesignedHeight);
    CreateControls();
    ConnectHandlers();
    app_.SlaveCustomText.clear();
}

void TAdvancedSetting::CreateControls() {
    GroupBoxRs232 = ui::NewGroupBox(this, "RS232 Settings", 8, 8, 287, 80);
    ui::Label* portLabel = ui::NewLabel(GroupBoxRs232, "RS232 Port", 16, 26);
    cbCom_Port = new ui::ComboBox(GroupBoxRs232);
    portLabel->setBuddy(cbCom_Port);
    cbCom_Port->SetBounds(120, 22, 145, 22);
    std::vector<std::string> ports;
    // This gives thirteen fixed entries, "Com 1" to "Com 13". FormShow's range check uses this
    // count, so a stored index of 13 or more falls back to 0.
    for (int n = 1; n <= 13; ++n) ports.push_back("Com " + std::to_string(n));
    cbCom_Port->SetItems(ports);
    cbCom_Port->SetItemIndex(0);
    cbCom_Port->SetEnabled(false);
    ui::Label* baudLabel = ui::NewLabel(GroupBoxRs232, "Baud Rate", 16, 52);
    cbBaud = new ui::ComboBox(GroupBoxRs232);
    baudLabel->setBuddy(cbBaud);
    cbBaud->SetBounds(120, 48, 145, 22);
    cbBaud->SetItems({"2400", "4800", "9600", "14400", "19200"});
    cbBaud->SetItemIndex(0);
    cbBaud->SetEnabled(false);

    RadioGroup1 = new ui::RadioGroup(this);
    RadioGroup1->SetCaption("DDC Slave Address");
    RadioGroup1->SetBounds(8, 96, 287, 92);
    RadioGroup1->SetItems({"0x6A", "0x6E", "0x"});
    // The designed height leaves no room for the style's spacing between the
    // items: without it each item gets the height it needs.
    QLayout& slaveItems = *RadioGroup1->layout();
    // The group's left and right margins are kept, and only the top and bottom margins and the
    // spacing are zeroed. activate() applies the layout now, because the next statement reads a
    // radio button's geometry, which would otherwise not yet reflect these margins.
    const QMargins margins = slaveItems.contentsMargins();
    slaveItems.setContentsMargins(margins.left(), 0, margins.right(), 0);
    slaveItems.setSpacing(0);
    slaveItems.activate();
    // The custom address edit stands beside the "0x" item.
    const int customItemMiddle = RadioGroup1->y() + RadioGroup1->Button(kCustomSlaveItem)->geometry().center().y();
    Edit2 = new ui::Edit(this);
    // With a height of 22, a top of middle − 11 centres the edit on the custom item's row. raise()
    // keeps it stacked above the radio group it overlaps. MaxLength 2 allows at most one hex byte.
    Edit2->SetBounds(70, customItemMiddle - 11, 40, 22);
    Edit2->SetMaxLength(2);
    Edit2->raise();
    Edit2->setAccessibleName("DDC Slave Address 0x");
    ui::SetLongestTexts(*Edit2, ui::HexByteTexts());

    GroupBoxIsp = ui::NewGroupBox(this, "ISP Options", 8, 196, 287, 64);
    CheckBoxAutoSearch = new ui::CheckBox(GroupBoxIsp);
    CheckBoxAutoSearch->SetCaption("Auto Search Extend Files");
    CheckBoxAutoSearch->SetBounds(16, 18, 250, 20);
    CheckBoxAutoSearch->SetChecked(true);
    UseHotKey = new ui::CheckBox(GroupBoxIsp);
    UseHotKey->SetCaption("Enable ISP Hot Key");
    UseHotKey->SetBounds(16, 38, 250, 20);
    UseHotKey->SetChecked(true);

    // The number label starts at "2" and the bar at position 2. FormCreate then moves TrackBar1 to
    // the stored rate.
    TrackBar1 = NewSpeedGroup(this, "IIC Speed", 266, GroupBoxIicSpeed, Label3);
    TrackBar2 = NewSpeedGroup(this, "USB Speed", 350, GroupBoxUsbSpeed, Label10);

    GroupBoxHelpPath = ui::NewGroupBox(this, "Spec Help Document Directory", 8, 434, 287, 60);
    Edit1 = new ui::Edit(GroupBoxHelpPath);
    Edit1->SetBounds(10, 24, 190, 24);
    Edit1->setAccessibleName(GroupBoxHelpPath->title());
    Button1 = new ui::Button(GroupBoxHelpPath);
    Button1->SetCaption("Browse");
    Button1->SetBounds(206, 22, 72, 28);

    GroupBoxFullSpec = ui::NewGroupBox(this, "", 8, 500, 287, 92);
    LabelPassWord = ui::NewLabel(GroupBoxFullSpec, "Enter PassWord:", 12, 14);
    LabelPassWord->resize(260, LabelPassWord->height());
    CheckBoxCheckFullspec = new ui::CheckBox(GroupBoxFullSpec);
    CheckBoxCheckFullspec->SetCaption("Use Full Spec Help Document");
    CheckBoxCheckFullspec->SetBounds(12, 34, 260, 20);
    EditPassWord = new ui::Edit(GroupBoxFullSpec);
    EditPassWord->SetBounds(12, 58, 170, 21);
    EditPassWord->setEchoMode(QLineEdit::Password);
    EditPassWord->setToolTip("Enter Password");
    EditPassWord->setAccessibleName("Enter Password");
    PasswordOK = new ui::Button(GroupBoxFullSpec);
    PasswordOK->SetCaption("OK");
    PasswordOK->SetBounds(196, 56, 72, 28);

    Button2 = new ui::Button(this);
    Button2->SetCaption("Reinstall USB Drivers");
    Button2->SetBounds(8, 610, 287, 36);
}

void TAdvancedSetting::ConnectHandlers() {
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    CheckBoxAutoSearch->OnClick = [this] { CheckBoxAutoSearchClick(); };
    UseHotKey->OnClick = [this] { UseHotKeyClick(); };
    cbCom_Port->OnChange = [this] { cbCom_PortChange(); };
    cbBaud->OnChange = [this] { cbBaudChange(); };
    TrackBar1->OnChange = [this] { TrackBar1Change(); };
    TrackBar2->OnChange = [this] { TrackBar2Change(); };
    Button1->OnClick = [this] { Button1Click(); };
    Edit1->OnChange = [this] { Edit1Change(); };
    Button2->OnClick = [this] { Button2Click(); };
    RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
    Edit2->OnChange = [this] { Edit2Change(); };
    // The key is passed by reference, so the handler sees the same char the edit received.
    // CheckHelpPassword acts only on Enter.
    EditPassWord->OnKeyPress = [this](char& key) { EditPassWordKeyPress(key); };
    EditPassWord->OnChange = [this] { EditPassWordChange(); };
    CheckBoxCheckFullspec->OnMouseUp = [this](Qt::MouseButton button, int x, int y) {
        CheckBoxCheckFullspecMouseUp(button, x, y);
    };
    PasswordOK->OnClick = [this] { PasswordOKClick(); };
}

void TAdvancedSetting::SetIicDelayFactor(int position) {
    // IicDelayFactorForPosition turns the 0..10 bar position into the edge delay the link uses for
    // printer-port I2C.
    app_.link.SetEdgeDelay(IicDelayFactorForPosition(position));
}

void TAdvancedSetting::FormCreate() {
    uint32_t rate = app_.settings.Load(setting::kIicRate);
    // Any stored rate above the bar's maximum of 10 is replaced by the default position 2 and
    // written back, so the next start reads a valid value.
    if (rate > 10) {
        rate = 2;
        app_.settings.Store(setting::kIicRate, rate);
    }
    TrackBar1->SetPosition(static_cast<int>(rate));
    // The position is read back from the bar rather than using rate, so the delay matches exactly
    // what the bar shows.
    SetIicDelayFactor(TrackBar1->Position());
}

void TAdvancedSetting::FormShow() {
    SettingsStore& settings = app_.settings;
    const uint32_t comPort = settings.Load(setting::kComPort);
    const uint32_t baud = settings.Load(setting::kBaudRate);
    const uint32_t autoSearch = settings.Load(setting::kAutoSearch);
    const uint32_t useHotKey = settings.Load(setting::kUseHotKey);
    // These go into app-wide fields, not locals, because RestoreSlaveAddress reads them from
    // there.
    app_.SlaveSelectionLoaded = settings.Load(setting::kSlaveSelection);
    app_.SlaveCustomLoaded = settings.Load(setting::kSlaveCustom);

    const auto restoreIndex = [&settings](ui::ComboBox& list, uint32_t value, const char* name) {
        // An index is kept only if it names an existing item. For example, cbBaud has 5 items, so
        // a stored 7 selects index 0 and stores 0.
        if (value < static_cast<uint32_t>(list.ItemCount())) {
            list.SetItemIndex(static_cast<int>(value));
        } else {
            list.SetItemIndex(0);
            settings.Store(name, 0);
        }
    };
    restoreIndex(*cbCom_Port, comPort, setting::kComPort);
    restoreIndex(*cbBaud, baud, setting::kBaudRate);

    const auto restoreCheck = [&settings](ui::CheckBox& box, uint32_t value, const char* name) {
        // A missing setting defaults to checked and stores 1. Any other value counts as checked
        // when non-zero.
        if (value == kMissingSetting) {
            box.SetChecked(true);
            settings.Store(name, 1);
        } else {
            box.SetChecked(value != 0);
        }
    };
    restoreCheck(*CheckBoxAutoSearch, autoSearch, setting::kAutoSearch);
    restoreCheck(*UseHotKey, useHotKey, setting::kUseHotKey);

    RestoreSlaveAddress();

    EditPassWord->resize(EditPassWord->width(), 24);
    // ArrangeLockArea runs first so the lock area reflects the failures so far. If the full
    // document is already unlocked, ShowHelpLock then hides that area and shrinks the window.
    ArrangeLockArea();
    if (settings.FullSpecHelp) ShowHelpLock();
}

void TAdvancedSetting::RestoreSlaveAddress() {
    // With no custom address stored, the default is used for the loaded value and the link, "6A"
    // becomes the fallback text for the edit, and the default is stored.
    if (app_.SlaveCustomLoaded == kMissingSetting) {
        app_.SlaveCustomLoaded = kDefaultSlaveAddress;
        app_.link.SetSlaveAddress(kDefaultSlaveAddress);
        app_.SlaveCustomText = "6A";
        app_.settings.Store(setting::kSlaveCustom, app_.SlaveCustomLoaded);
    }
    // The edit shows the address as hex and starts disabled. It is enabled again below only when
    // the custom item ends up selected.
    Edit2->SetText(HexByte(static_cast<uint8_t>(app_.SlaveCustomLoaded)));
    Edit2->SetEnabled(false);

    if (app_.SlaveSelectionLoaded == kMissingSetting) {
        RadioGroup1->SetItemIndex(0);
        app_.settings.Store(setting::kSlaveSelection, 0);
    } else {
        // A stored selection past the last item is clamped to it. With three items, a stored 5
        // selects index 2.
        const uint32_t last = static_cast<uint32_t>(RadioGroup1->ItemCount() - 1);
        RadioGroup1->SetItemIndex(static_cast<int>(app_.SlaveSelectionLoaded > last ? last : app_.SlaveSelectionLoaded));
    }
    if (RadioGroup1->ItemIndex() == kCustomSlaveItem) Edit2->SetEnabled(true);
}

void TAdvancedSetting::ArrangeLockArea() {
    // PasswordFailures decides what the area shows. With 0, only the check box is visible. With 1
    // or 2, the check box and OK are visible, the check box is unchecked, and the label's caption
    // is reset. With 3 or more, only the unchecked check box remains.
    if (PasswordFailures == 0) {
        CheckBoxCheckFullspec->SetVisible(true);
        LabelPassWord->SetVisible(false);
        EditPassWord->SetVisible(false);
        PasswordOK->SetVisible(false);
    } else if (PasswordFailures < kPasswordTriesAllowed) {
        LabelPassWord->SetCaption("Enter Password:");
        CheckBoxCheckFullspec->SetChecked(false);
        CheckBoxCheckFullspec->SetVisible(true);
        EditPassWord->SetVisible(false);
        PasswordOK->SetVisible(true);
    } else {
        CheckBoxCheckFullspec->SetChecked(false);
        CheckBoxCheckFullspec->SetVisible(true);
        LabelPassWord->SetVisible(false);
        EditPassWord->SetVisible(false);
        PasswordOK->SetVisible(false);
    }
}

void TAdvancedSetting::StoreChecked(const char* name, const ui::CheckBox& box) {
    app_.settings.Store(name, box.Checked() ? 1 : 0);
}

void TAdvancedSetting::CheckBoxAutoSearchClick() { StoreChecked(setting::kAutoSearch, *CheckBoxAutoSearch); }

void TAdvancedSetting::UseHotKeyClick() { StoreChecked(setting::kUseHotKey, *UseHotKey); }

void TAdvancedSetting::cbCom_PortChange() {
    // The combo's item index is stored, not the port text. FormShow restores by that index.
    app_.settings.Store(setting::kComPort, static_cast<uint32_t>(cbCom_Port->ItemIndex()));
}

void TAdvancedSetting::cbBaudChange() { app_.settings.Store(setting::kBaudRate, static_cast<uint32_t>(cbBaud->ItemIndex())); }

void TAdvancedSetting::TrackBar1Change() {
    const int position = TrackBar1->Position();
    // The red label shows the raw bar position. The edge delay follows immediately, before the
    // position is stored.
    Label3->SetCaption(std::to_string(position));
    SetIicDelayFactor(position);
    app_.settings.Store(setting::kIicRate, static_cast<uint32_t>(position));
}

void TAdvancedSetting::TrackBar2Change() {
    const int position = TrackBar2->Position();
    Label10->SetCaption(std::to_string(position));
    // The IIC Device tab keeps its own rate; a main window not made yet has
    // entered no tab.
    const TfMainForm* main = app_.fMainForm.IfMade();
    // If the main window has not been made yet, IfMade returns null and the general USB rate key
    // is used.
    const bool deviceTab = main != nullptr && main->TabIndex == TfMainForm::kTabIicDevice;
    app_.settings.Store(deviceTab ? setting::kUsbIicPageRate : setting::kUsbRate, static_cast<uint32_t>(position));
    // The bridge receives ten times the bar position, 0..100. For example, position 2 sends 20.
    app_.fConfigForm->SendUsbRate(static_cast<uint8_t>(position * 10));
}

void TAdvancedSetting::Button1Click() {
    ui::FileDialogOptions options;
    options.filter = "help(*.chm)|*.chm";
    options.defaultExt = "chm";
    // The edit is filled only when the dialog returns a path. Cancelling leaves it unchanged.
    if (auto path = FormDialogs().OpenFile(options)) Edit1->SetText(*path);
}

void TAdvancedSetting::Edit1Change() {
    // The INI file keeps its name and attributes: a Linux file has no hidden
    // attribute to set.
    app_.settings.Ini().WriteString(setting::kHelpSection, setting::kHelpFileKey, Edit1->Text());
}

void TAdvancedSetting::Button2Click() {
    // Anything but Yes leaves the marker and drivers untouched.
    if (FormDialogs().MessageBox("Do you want to reinstall USB driver?", "Confirm", ui::MB_YESNO) != ui::IDYES) return;

    // The driver-setup program reinstalls the drivers when the marker is
    // gone; one that stays (a folder in its place, a folder the user may not
    // write) is told, since drvprep would then only start vexbench again.
    const std::filesystem::path marker = app_.services.systemFolder / platform::kDriverMarkerFile;
    std::error_code removal;
    // The error_code overload reports failure through removal instead of throwing. An absent
    // marker is not a failure.
    std::filesystem::remove(marker, removal);  // nothing there: no failure
    if (removal) {
        FormDialogs().MessageBox("Cannot delete " + marker.string() + ": " + removal.message() +
                                     "\nThe USB drivers are reinstalled only once it is gone.",
                                 "Reinstall USB Drivers", ui::MB_OK | ui::MB_ICONERROR);
    }

    const std::filesystem::path setup = app_.services.programFolder / VexBench::kDriverSetupProgram;
    std::string reason;
    // startProgram is tested before it is called, so an unset launcher counts as not started.
    // reason is shown only if the launcher filled it.
    const bool started = app_.services.startProgram && app_.services.startProgram(setup, {"ReInstall"}, &reason);
    if (!started) {
        std::string text = std::string(VexBench::kDriverSetupProgram) + " could not be started.";
        if (!reason.empty()) text += "\n" + reason;
        FormDialogs().MessageBox(text, "Reinstall USB Drivers", ui::MB_OK | ui::MB_ICONERROR);
    }
    // The configuration form is closed whether or not the marker was removed or the setup program
    // started.
    app_.fConfigForm->Close();
}

void TAdvancedSetting::RadioGroup1Click() {
    const int item = RadioGroup1->ItemIndex();
    // The link's address changes only for items 0 through the custom item. The selection is stored
    // whatever index was reported.
    if (item >= 0 && item <= kCustomSlaveItem) {
        Edit2->SetEnabled(item == kCustomSlaveItem);
        // An edit emptied to type anew holds no address: the custom one last
        // stored stands, never 0x00 (the general call).
        const std::optional<uint32_t> typed = ui::HexValueOf(Edit2->Text());
        const uint32_t stored = app_.settings.Load(setting::kSlaveCustom);
        // The custom address comes from the edit if it parses. Otherwise the stored one is used,
        // or the default when none is stored. SlaveAddressForSelection then picks the fixed
        // address for the other items.
        const uint32_t custom = typed ? *typed : stored == kMissingSetting ? kDefaultSlaveAddress : stored;
        app_.link.SetSlaveAddress(SlaveAddressForSelection(static_cast<uint32_t>(item), custom));
    }
    app_.settings.Store(setting::kSlaveSelection, static_cast<uint32_t>(item));
}

void TAdvancedSetting::Edit2Change() {
    const std::string text = Edit2->Text();
    for (char c : text) {
        // The first character that is not a hex digit shows the error box, puts back the last
        // accepted text, and ignores the rest of the input.
        if (platform::HexDigitOf(c) >= 0) continue;
        FormDialogs().MessageBox("Incorrect Input!", "Error", ui::MB_OK);
        Edit2->SetText(app_.SlaveCustomText);
        return;
    }
    // Emptied (to type anew) it holds no address: nothing is stored and the
    // address last typed stands, so no transfer goes to 0x00 meanwhile.
    const std::optional<uint32_t> typed = ui::HexValueOf(text);
    if (!typed) return;
    const uint32_t custom = *typed;
    // Only the custom item follows the edit: the show handler rewrites the
    // edit while another item may be selected, and that item's address stands.
    if (RadioGroup1->ItemIndex() == kCustomSlaveItem) app_.link.SetSlaveAddress(custom);
    // The value and its text are stored even when another item is selected, so choosing the custom
    // item later picks it up.
    app_.settings.Store(setting::kSlaveCustom, custom);
    app_.SlaveCustomText = text;
}

void TAdvancedSetting::CheckBoxCheckFullspecMouseUp(Qt::MouseButton, int, int) {
    // The check box is swapped for the password edit, label and OK button. FullSpecHelp is cleared
    // until a correct password sets it again.
    EditPassWord->SetText("");
    EditPassWord->SetVisible(true);
    LabelPassWord->SetCaption("Enter Password:");
    LabelPassWord->SetVisible(true);
    CheckBoxCheckFullspec->SetChecked(false);
    CheckBoxCheckFullspec->SetVisible(false);
    app_.settings.FullSpecHelp = 0;
    EditPassWord->setFocus();
    PasswordOK->SetVisible(true);
}

void TAdvancedSetting::EditPassWordKeyPress(char& key) { CheckHelpPassword(key); }

// OK behaves exactly like pressing Enter in the password edit.
void TAdvancedSetting::PasswordOKClick() { CheckHelpPassword(ui::kEnterChar); }

void TAdvancedSetting::CheckHelpPassword(char key) {
    if (key != ui::kEnterChar) return;
    SettingsIni ini = app_.settings.Ini();
    // On a correct password, the failure count resets, the flag is set, the lock area is hidden,
    // and "1" is written to the INI file so the unlock persists.
    if (EditPassWord->Text() == app_.HelpLockPassword()) {
        PasswordFailures = 0;
        app_.settings.FullSpecHelp = 1;
        ShowHelpLock();
        ini.WriteString(setting::kHelpSection, setting::kFullSpecKey, "1");
        return;
    }
    LabelPassWord->SetCaption("Password Error");
    LabelPassWord->SetFontColor(ui::color::Red);
    EditPassWord->setFocus();
    ++PasswordFailures;
    // For example, a third wrong entry makes PasswordFailures 3, which reaches
    // kPasswordTriesAllowed, so the edit and OK are hidden.
    if (PasswordFailures >= kPasswordTriesAllowed) {
        LabelPassWord->SetCaption("Error more than three times");
        EditPassWord->SetVisible(false);
        PasswordOK->SetVisible(false);
    }
    CheckBoxCheckFullspec->SetChecked(false);
    app_.settings.FullSpecHelp = 0;
    // Every failure writes "0" and clears the flag, so a wrong try also cancels an earlier unlock
    // held in the settings.
    ini.WriteString(setting::kHelpSection, setting::kFullSpecKey, "0");
}

void TAdvancedSetting::EditPassWordChange() {
    // The caption changes to the retry prompt only after at least one failure, so typing before
    // the first check leaves the label as it is.
    if (PasswordFailures != 0) LabelPassWord->SetCaption(" Try again  ");
}

void TAdvancedSetting::ShowHelpLock() {
    LabelPassWord->SetVisible(false);
    EditPassWord->SetVisible(false);
    CheckBoxCheckFullspec->SetChecked(true);
    CheckBoxCheckFullspec->SetVisible(false);
    GroupBoxFullSpec->SetVisible(false);
    PasswordOK->SetVisible(false);
    if (ClientHeight() >= kShrinkFromHeight) {
        // Button2 moves up by the lock area's height before the window shrinks by that height, so
        // the button stays inside. For example, it moves from y 610 to 544 as the height goes from
        // 668 to 602.
        Button2->move(Button2->x(), Button2->y() - kLockAreaHeight);
        SetClientSize(ClientWidth(), ClientHeight() - kLockAreaHeight);
    }
}

}  // namespace vex
