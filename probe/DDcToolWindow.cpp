/*
 * Runs the DDC write window: a 16-by-8 hex grid over the image held in the program's Ddc object,
 * read-only boxes that show fields decoded from it, and commands that open, save, read and write
 * that image. Opening a file or reading the monitor fills Ddc's buffers, then Load_Ddc_Data or
 * Load_HDMI_Data and the Show functions refresh the window from them. Edits in the grid, the
 * scroll bars or the scan-code box write back into the image, and each redraw recomputes its
 * checksum. A write arms a chain of one-shot timers: with Quillmark Process fully checked, Timer2,
 * Timer3 and Timer1 cycle the supply switch port before CheckWrite reads back and verifies;
 * otherwise Timer4 leads straight to CheckWrite. ShowTransfer and ShowLamp turn each transfer into
 * status-bar text and a lamp colour.
 */
#include "probe/DDcToolWindow.h"

#include <QCheckBox>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "platform/AsciiText.h"
#include "platform/FieldStream.h"
#include "probe/DdcFiles.h"
#include "probe/HDMIDDCReadWindow.h"
#include "probe/KeyUpEdit.h"
#include "probe/ProbeProgram.h"
#include "probe/SupplySwitchPort.h"
#include "probe/ValueTransfer.h"
#include "probe/Version.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/Lamp.h"
#include "ui/LongestTexts.h"
#include "ui/MenuBar.h"
#include "ui/RadioButton.h"
#include "ui/StatusBar.h"
#include "ui/Text.h"
#include "ui/Timer.h"
#include "ui/VerticalScrollBar.h"
#include "ui/WaitCursor.h"

namespace probe {

namespace {

// Put in status panel 1 before each transfer, so the panel reads it until the result replaces it.
constexpr char kWaiting[] = "Please Waiting ...";
// Shown by Text8_KeyUp when a grid key is neither a hex digit nor Backspace.
constexpr char kBadKey[] = "please input number(0---9 or a-f or A-F)";
// VScroll1_Change keeps weeks 0 to 53 and resets anything else to week 1.
constexpr int kWeekMax = 53;
// The EDID year byte counts from 1990, so its 256 values span 1990 to 1990 + 255 = 2245;
// VScroll2_Change resets any position outside that to 1990.
constexpr int kYearMin = 1990;
constexpr int kYearMax = 1990 + 255;

// Makes a 22-pixel-high text box that starts disabled, so the user only reads it; a maxLength of 0
// leaves the box's own limit in place.
ui::Edit* NewBox(QWidget* parent, int left, int top, int width, int maxLength = 0) {
    auto* box = new ui::Edit(parent);
    box->SetBounds(left, top, width, 22);
    if (maxLength > 0) box->SetMaxLength(maxLength);
    box->SetEnabled(false);
    return box;
}

// Gives the extension with its dot, lower-cased: "UNIT.BIN" gives ".bin", and a name without one
// gives an empty string. smSave_Click picks the save format from it.
std::string LowerExtension(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

// The order matters: Form_Load at the end reads the settings into the controls, the timers and the
// port, so all of them must exist first.
DDcTool::DDcTool(ProbeProgram& program) : WorkingFrame(program, "Ddc Write Tool") {
    // Ddc reports its messages through this window's dialogs; the destructor clears the callback
    // so Ddc cannot call into a destroyed window.
    program.Ddc.ShowMessage = [this](const std::string& text) {
        FormDialogs().MessageBox(text, kProgramTitle, ui::MB_OK);
    };
    btAbout->SetVisible(false);
    btExit->SetVisible(false);
    MSComm1 = MakeSupplySwitchPort();
    BuildMenus();
    BuildControls();
    // Each timer starts disabled; Form_Load sets its interval from the settings, and each handler
    // disables its own timer first, so each step fires once.
    Timer1 = std::make_unique<ui::Timer>(0, false);
    Timer2 = std::make_unique<ui::Timer>(0, false);
    Timer3 = std::make_unique<ui::Timer>(0, false);
    Timer4 = std::make_unique<ui::Timer>(0, false);
    Timer1->OnTimer = [this] { Timer1_Timer(); };
    Timer2->OnTimer = [this] { Timer2_Timer(); };
    Timer3->OnTimer = [this] { Timer3_Timer(); };
    Timer4->OnTimer = [this] { Timer4_Timer(); };
    // Closing stops the sequence and leaves the monitor's supply on.
    OnClose = [this](ui::CloseAction&) {
        // Stops any step of the write sequence still pending, so no timer fires after the port is
        // closed.
        for (auto* timer : {Timer1.get(), Timer2.get(), Timer3.get(), Timer4.get()}) timer->SetEnabled(false);
        if (MSComm1->IsOpen()) MSComm1->Close();
        program_.EndProgram();
    };
    Form_Load();
}

// Does what OnClose does, except ending the program, for a window destroyed without closing, and
// unhooks Ddc's message callback, which captures this window.
DDcTool::~DDcTool() {
    for (auto* timer : {Timer1.get(), Timer2.get(), Timer3.get(), Timer4.get()}) timer->SetEnabled(false);
    if (MSComm1 && MSComm1->IsOpen()) MSComm1->Close();
    program_.Ddc.ShowMessage = nullptr;
}

void DDcTool::BuildMenus() {
    menuBar = new ui::MenuBar(this);
    auto* file = menuBar->AddMenu("File");
    using Entry = std::pair<const char*, void (DDcTool::*)()>;
    // Each entry pairs a caption with a member handler; the handler is copied into the click
    // lambda, because the initializer_list ends when addItems returns.
    auto addItems = [this](ui::Menu* menu, std::initializer_list<Entry> entries) {
        for (const auto& [caption, handler] : entries)
            menu->AddItem(caption)->OnClick = [this, handler = handler] { (this->*handler)(); };
    };
    addItems(file->AddSubmenu("Open"), {
                                           {"Open Bin/HOB ddc File", &DDcTool::smOLumoFile_Click},
                                           {"Open Dat File", &DDcTool::smOVrnFile_Click},
                                           {"Open Quillmark Ddc .txt File", &DDcTool::smOQMDF_Click},
                                           {"Open Quillmark Ddc .DDC File", &DDcTool::smOQDDC_Click},
                                           {"Open HDMI Ddc .bin File", &DDcTool::OHDBF_Click},
                                           {"Open HDMI Ddc .txt File", &DDcTool::OHDTF_Click},
                                       });
    addItems(file, {{"Save", &DDcTool::smSave_Click}});
    addItems(file->AddSubmenu("Save As"), {
                                              {"Save Bin File", &DDcTool::smSLumoFile_Click},
                                              {"Save Dat File", &DDcTool::smSVrnFile_Click},
                                          });
    // Exit does what OnClose does: stops the timers, closes the supply port, which leaves the
    // supply on, and ends the program.
    file->AddItem("Exit")->OnClick = [this] {
        for (auto* timer : {Timer1.get(), Timer2.get(), Timer3.get(), Timer4.get()}) timer->SetEnabled(false);
        if (MSComm1->IsOpen()) MSComm1->Close();
        program_.EndProgram();
    };
    auto* operate = menuBar->AddMenu("Operate");
    operate->AddItem("Read Ddc\tF11")->OnClick = [this] { smReadDdc_Click(); };
    operate->AddItem("Read HDMI Ddc\tF12")->OnClick = [this] { smReadHDMIDdc_Click(); };
    operate->AddItem("Write Ddc\tF1")->OnClick = [this] { Command1_Click(); };
    menuBar->AddMenu("Help")->AddItem("About")->OnClick = [this] { program_.ShowAbout(); };
    // Key preview lets the window see F1, F11 and F12 before the focused control; a handled key is
    // set to 0 so the control does not also act on it.
    SetKeyPreview(true);
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        // F1 + 10 is F11 and F1 + 11 is F12, matching the hints after the tabs in the menu
        // captions; any other key returns before it is cleared.
        if (key == ui::vk::F1) Command1_Click();
        else if (key == ui::vk::F1 + 10) smReadDdc_Click();
        else if (key == ui::vk::F1 + 11) smReadHDMIDdc_Click();
        else return;
        key = 0;
    };
}

// Matches a caption exactly or as the part before a tab, so "Read Ddc" finds "Read Ddc\tF11" while
// "Read" finds neither; returns null when no menu holds it.
ui::MenuItem* DDcTool::Item(const std::string& caption) const {
    for (const auto& menu : menuBar->Menus()) {
        for (const auto& item : menu->Items()) {
            const std::string text = item->Caption();
            if (text == caption || text.rfind(caption + "\t", 0) == 0) return item.get();
        }
    }
    return nullptr;
}

void DDcTool::BuildControls() {
    // Everything is placed 4 pixels below the menu bar.
    const int top = menuBar->BarHeight() + 4;
    // The grid: 8 rows of 16 cells, each as wide as two hex digits need.
    for (int i = 0; i < 128; ++i) {
        // Cells are made at 17 by 25, widened by SetLongestTexts, and only then placed, because
        // the spacing comes from the first cell's final width.
        auto* cell = new KeyUpEdit(this);
        cell->SetBounds(0, 0, 17, 25);
        cell->SetMaxLength(2);
        cell->setAlignment(Qt::AlignCenter);
        cell->SetEnabled(false);
        ui::SetLongestTexts(*cell, ui::HexByteTexts());
        cell->setAccessibleName(ui::ToQString("Cell " + platform::HexByte(i)));
        // i is captured by value so each cell's key handler knows which image byte it edits.
        cell->OnKeyUp = [this, i](int key) { Text8_KeyUp(i, key); };
        Text8[static_cast<size_t>(i)] = cell;
    }
    const int cellWidth = Text8[0]->width();
    // Two pixels between neighbouring cells.
    const int step = cellWidth + 2;
    constexpr int kGridLeft = 26;
    // Cell i goes to column i % 16 and row i / 16: cell 35 (0x23) sits in column 3 of row 2, at
    // kGridLeft + 3 * step and top + 22 + 52. Row r therefore holds image bytes 16r to 16r + 15.
    for (int i = 0; i < 128; ++i) Text8[static_cast<size_t>(i)]->move(kGridLeft + step * (i % 16), top + 22 + 26 * (i / 16));
    for (int c = 0; c < 16; ++c) {
        ui::Label* heading = ui::NewLabel(this, platform::HexByte(c), 0, top + 4);
        // Centres each column heading over its cell, using the label's width after it was made.
        heading->move(kGridLeft + step * c + (cellWidth - heading->width()) / 2, top + 4);
    }
    // Row headings 00 to 07 count rows, not byte offsets.
    for (int r = 0; r < 8; ++r) ui::NewLabel(this, platform::HexByte(r), 6, top + 26 + 26 * r);
    // The info box starts 8 pixels right of the grid's last column.
    const int infoLeft = kGridLeft + 16 * step + 8;

    // 236 by 300 is a floor; the box is widened below to fit its widest child.
    auto* info = ui::NewGroupBox(this, "DDC Basic Info", infoLeft, top, 236, 300);
    int y = 20;
    ui::Label* label = nullptr;
    // row places a label at the current y, keeps it in label for the next box to take as buddy,
    // advances y by 26 and returns the row's top. So row must run before box for each line, as it
    // does when its result is box's first argument.
    auto row = [&](const char* caption) {
        label = ui::NewLabel(info, caption, 8, y + 3);
        const int at = y;
        y += 26;
        return at;
    };
    // Each box holds the longest text the window shows in it.
    auto box = [&](int at, int width, int maxLength, const std::vector<std::string>& longest) {
        // Every info box sits 100 pixels in and starts disabled.
        ui::Edit* edit = NewBox(info, 100, at, width, maxLength);
        ui::SetLongestTexts(*edit, longest);
        label->setBuddy(edit);
        return edit;
    };
    int at = row("Mfg Week");
    Text2 = box(at, 40, 2, {"53"});
    Text2->SetText("1");
    VScroll1 = new ui::VerticalScrollBar(info);
    VScroll1->SetBounds(142, at, 14, 22);
    VScroll1->setAccessibleName("Mfg Week up down");
    at = row("Mfg Year");
    Text4 = box(at, 40, 4, {std::to_string(kYearMax)});
    Text4->SetText("2004");
    VScroll2 = new ui::VerticalScrollBar(info);
    VScroll2->SetBounds(142, at, 14, 22);
    VScroll2->setAccessibleName("Mfg Year up down");
    // The change handlers, not the bars' limits, keep week and year in range, so the maximum is
    // left high at 32767.
    for (auto* bar : {VScroll1, VScroll2}) {
        bar->SetMax(32767);
        bar->SetEnabled(false);
    }
    VScroll1->OnChange = [this] { VScroll1_Change(); };
    VScroll2->OnChange = [this] { VScroll2_Change(); };
    Manufacturer_name = box(row("Mfg Name"), 128, 0, {"WWW"});
    Text7 = box(row("Mfg SN"), 128, 9, {"999999999"});
    at = row("Auto increase by degrees");
    // Auto increase has an empty caption; the row label is bound to it as buddy instead.
    Check1 = ui::NewCheckBox(info, "", 200, at, 20);
    Check1->SetEnabled(false);
    label->setBuddy(Check1);
    // A descriptor's text has 13 characters at most.
    const std::string descriptor(13, 'W');
    // The descriptor boxes take 13 W's as their longest text, the widest 13-character string.
    Input_Tpye = box(row("Input Type"), 128, 0, {"Analog Signal", "Digit Signal"});
    Timing_Detail = box(row("Detail Timing"), 128, 0, {"4095x4095@240Hz  655.35MHz"});
    Serial_Number = box(row("Serial number"), 128, 0, {descriptor});
    Monitor_Name = box(row("Monitor Name"), 128, 0, {descriptor});
    DDCTYPE = box(row("DDC Type"), 128, 0, {kKind128, kKind256});
    // The text boxes in one column as wide as the widest of them.
    const std::initializer_list<ui::Edit*> column = {Manufacturer_name, Text7,         Input_Tpye, Timing_Detail,
                                                     Serial_Number,     Monitor_Name, DDCTYPE};
    int columnWidth = 0;
    for (ui::Edit* edit : column) columnWidth = std::max(columnWidth, edit->width());
    // Boxes are only widened: each ends as wide as the widest in the column.
    for (ui::Edit* edit : column) edit->resize(columnWidth, edit->height());
    // The group box grows to reach 9 pixels past the right edge of its rightmost direct child, and
    // never below 236.
    int infoWidth = 236;
    for (const QWidget* child : info->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        infoWidth = std::max(infoWidth, child->geometry().right() + 9);
    info->resize(infoWidth, info->height());
    // The client width follows the info box's right edge; the height leaves room for the lower
    // controls and the 24-pixel status bar placed at top + 520.
    SetClientSize(info->geometry().right() + 8, top + 544);

    // The lower controls start under the 8 grid rows, which end at top + 22 + 8 * 26 = top + 230.
    const int low = top + 240;
    Frame1 = ui::NewGroupBox(this, "Memory Type", 6, low, 150, 50);
    Option1 = new ui::RadioButton(Frame1);
    Option1->SetCaption("MCU");
    Option1->SetBounds(8, 20, 60, 22);
    Option2 = new ui::RadioButton(Frame1);
    Option2->SetCaption("EEPROM");
    Option2->SetBounds(70, 20, 76, 22);
    // MCU is the default memory type; Form_Load sets the one from the settings.
    Option1->SetChecked(true);
    // Either button writes the choice into Params.MemoryType: MCU is 0, EEPROM 1.
    Option1->OnClick = [this] { Memory_Value_Change(); };
    Option2->OnClick = [this] { Memory_Value_Change(); };

    Frame2 = ui::NewGroupBox(this, "Edit Mode", 166, low, 150, 50);
    Option3 = new ui::RadioButton(Frame2);
    Option3->SetCaption("Normal");
    Option3->SetBounds(6, 20, 72, 22);
    Option4 = new ui::RadioButton(Frame2);
    Option4->SetCaption("Special");
    Option4->SetBounds(78, 20, 70, 22);
    // Special cannot be clicked and the frame is disabled, so only an EditMode from the settings
    // selects it, through Form_Load.
    Option4->SetEnabled(false);
    Option3->SetChecked(true);
    Frame2->SetEnabled(false);
    Option3->OnClick = [this] { Edit_Mode_Change(); };
    Option4->OnClick = [this] { Edit_Mode_Change(); };

    int yy = low + 58;
    // Shows the descriptor chosen by Params.DdcTypeIndex; it cannot be changed here.
    Combo1 = ui::NewComboBox(this, {"Description#1", "Description#2", "Description#3", "Description#4"}, 6, yy, 150);
    Combo1->SetEnabled(false);
    Combo1->setAccessibleName("Scan Code descriptor");
    ui::Label* scanCode = ui::NewLabel(this, "Scan Code", 166, yy + 3);
    Text1 = NewBox(this, 236, yy, 140);
    ui::SetLongestTexts(*Text1, {std::string(15, 'W')});  // a scanned code of 15 characters
    scanCode->setBuddy(Text1);
    yy += 28;
    ui::Label* inputScanCode = ui::NewLabel(this, "Input ScanCode", 6, yy + 3);
    // The scan-code input is the one enabled text box in this area: Return takes its code, F5
    // writes.
    ZPRID = new KeyUpEdit(this);
    ZPRID->SetBounds(110, yy, 150, 22);
    inputScanCode->setBuddy(ZPRID);
    ZPRID->SetMaxLength(15);
    ZPRID->OnKeyUp = [this](int key) { ZPRID_KeyUp(key); };
    // Tristate: Form_Load shows a CustomerProcess other than 0 or 1 as partly checked, and
    // Command1_Click runs the power cycle only when it is fully checked.
    Check2 = ui::NewCheckBox(this, "Quillmark Process", 270, yy, 140);
    Check2->SetEnabled(false);
    Check2->setTristate(true);
    yy += 28;

    auto* frame4 = ui::NewGroupBox(this, "Quillmark Process", 6, yy, 330, 96);
    const char* captions4[] = {"Write Finish To PowerDown Delay", "PowerDown To Powerup Delay",
                               "Powerup To Check EDID Delay"};
    // The three delay boxes in the order of the power cycle's steps; Form_Load pairs them with
    // Timer2, Timer3 and Timer1.
    ui::Edit** boxes4[] = {&Text5, &Text6, &Text3};
    for (int k = 0; k < 3; ++k) {
        ui::Label* caption = ui::NewLabel(frame4, captions4[k], 8, 20 + 24 * k);
        *boxes4[k] = NewBox(frame4, 220, 18 + 24 * k, 60);
        caption->setBuddy(*boxes4[k]);
        ui::NewLabel(frame4, "(ms)", 286, 20 + 24 * k);
    }
    auto* frame5 = ui::NewGroupBox(this, "Not Quillmark Process", 6, yy + 100, 330, 48);
    ui::Label* caption5 = ui::NewLabel(frame5, "Write Finish To Check EDID Delay", 8, 20);
    Text9 = NewBox(frame5, 220, 18, 60);
    caption5->setBuddy(Text9);
    ui::NewLabel(frame5, "(ms)", 286, 20);
    // -32768 is the widest text an int16_t delay can show.
    for (ui::Edit* delay : {Text5, Text6, Text3, Text9}) ui::SetLongestTexts(*delay, {"-32768"});

    // Under the basic information: the lamp and the write button.
    const int operate = info->geometry().bottom() + 12;
    ui::NewLabel(this, "Operate Status", infoLeft + 8, operate);
    Shape1 = new ui::Lamp(this);
    Shape1->SetBounds(infoLeft + 8, operate + 20, 73, 73);
    // The window opens with the idle lamp.
    ShowLamp(LampState::Idle);
    Command1 = ui::NewButton(this, "Write Ddc", infoLeft + 100, operate + 40, 96, 32);
    Command1->OnClick = [this] { Command1_Click(); };

    StatusBar1 = new ui::StatusBar(this);
    // Panel 0 holds the EDID version from Show_EDID_VER, panel 1 the transfer and verify results.
    StatusBar1->SetPanels({120, 0});
    StatusBar1->setGeometry(0, top + 520, width(), 24);
}

void DDcTool::Form_Load() {
    auto& ddc = program_.Ddc;
    // Reads the saved parameters into ddc.Params; every control below is set from them.
    Open_DdcPar_File(ddc, program_.SettingsFile("Ddc.par"), program_.Saves);
    // The supply port starts closed, the state OnClose and Exit also leave it in.
    if (MSComm1->IsOpen()) MSComm1->Close();
    const auto& p = ddc.Params;
    Combo1->SetItemIndex(p.DdcTypeIndex);
    // Each delay goes to its timer's interval and to its read-only box: Text5 and Timer2 wait from
    // write to power down, Text6 and Timer3 from power down to power up, Text3 and Timer1 from
    // power up to the check, Text9 and Timer4 from write to check without a power cycle.
    const std::pair<ui::Timer*, ui::Edit*> delays[] = {
        {Timer2.get(), Text5}, {Timer3.get(), Text6}, {Timer1.get(), Text3}, {Timer4.get(), Text9}};
    const int16_t values[] = {p.WriteToPowerDownMs, p.PowerDownToPowerUpMs, p.PowerUpToCheckMs, p.WriteToCheckMs};
    for (int k = 0; k < 4; ++k) {
        delays[k].first->SetInterval(values[k]);
        delays[k].second->SetText(std::to_string(values[k]));
    }
    // CustomerProcess 0 unchecks, 1 checks, and any other value shows partly checked, which
    // Command1_Click treats like unchecked.
    Check2->setCheckState(p.CustomerProcess == 0 ? Qt::Unchecked
                          : p.CustomerProcess == 1 ? Qt::Checked
                                                   : Qt::PartiallyChecked);
    if (p.MemoryType != 0) {
        Option1->SetChecked(false);
        Option2->SetChecked(true);
    } else {
        Option2->SetChecked(false);
        Option1->SetChecked(true);
    }
    // Writes the memory choice back into Params, the same value it was set from.
    Memory_Value_Change();
    if (p.EditMode != 0) {
        Option3->SetChecked(false);
        Option4->SetChecked(true);
    } else {
        Option4->SetChecked(false);
        Option3->SetChecked(true);
    }
    // Enables the grid cells only in Special mode.
    Edit_Mode_Change();
    // The start image is of the 128-byte kind until a 256-byte file or read replaces it.
    DdcDataKind = kKind128;
    LoadStartImage();
    VScroll1->SetPosition(ddc.DdcWeek);
    VScroll2->SetPosition(ddc.DdcYear);
    EDID_Read_Data_Show();
    Show_Ddc_Info();
}

// Loads new.dat from the settings folder as the start image; only a file that was opened is
// parsed.
void DDcTool::LoadStartImage() {
    auto& ddc = program_.Ddc;
    const std::filesystem::path file = program_.SettingsFile("new.dat");
    std::string error;
    if (Open_Dat_File(ddc, file, error)) {
        ddc.Load_Ddc_Data();
        return;
    }
    // Without the file the image stays empty, as for a new install; a file
    // that is there and cannot be taken is the user's to mend.
    std::error_code ec;
    // The error_code overload does not throw; an error in the test counts as a missing file and is
    // only logged.
    if (!std::filesystem::exists(file, ec)) {
        program_.Warnings() << error << " (the start image is empty)\n";
        return;
    }
    ShowFileError(error);
}

void DDcTool::ShowFileError(const std::string& error) {
    FormDialogs().MessageBox(platform::VisibleText(error), kProgramTitle, ui::MB_OK | ui::MB_ICONWARNING);
}

void DDcTool::SetCell(int index, int value) { Text8[static_cast<size_t>(index)]->SetText(platform::HexByte(value)); }

// Recomputes the checksum with Check_Sum_128 before drawing, so the grid shows it for the bytes as
// they now stand.
void DDcTool::EDID_Read_Data_Show() {
    program_.Ddc.Check_Sum_128();
    for (int i = 0; i < 128; ++i) SetCell(i, program_.Ddc.DdcImage[static_cast<size_t>(i)]);
}

// Recomputes the checksums of the 256-byte image but shows only its first 128 bytes in the grid;
// the callers also hand the bytes to the HDMI window.
void DDcTool::HDMIEDID_Read_Data_Show() {
    program_.Ddc.Check_Sum_256();
    for (int i = 0; i < 128; ++i) SetCell(i, program_.Ddc.DdcImage[static_cast<size_t>(i)]);
}

// Refreshes every info box from ddc after a load, read or edit; DDCTYPE shows the kind the window
// tracks, not a value taken from the image.
void DDcTool::Show_Ddc_Info() {
    auto& ddc = program_.Ddc;
    DDCTYPE->SetText(DdcDataKind);
    Show_Check_Inc();
    Show_EDID_VER();
    Show_Year_Data();
    Show_Week_Data();
    Show_Serial_ID();
    Manufacturer_name->SetText(ddc.Get_Mfg_Name());
    Input_Tpye->SetText(ddc.Get_Input_Type());
    Serial_Number->SetText(ddc.Get_Serial_Number());
    Monitor_Name->SetText(ddc.Get_Monitor_Name());
    Timing_Detail->SetText(ddc.Get_Timing_Detail());
}

void DDcTool::Show_Week_Data() { Text2->SetText(std::to_string(program_.Ddc.DdcWeek)); }
void DDcTool::Show_Year_Data() { Text4->SetText(std::to_string(program_.Ddc.DdcYear)); }
// Blanks around the stored serial text are dropped before it is shown.
void DDcTool::Show_Serial_ID() { Text7->SetText(std::string(platform::TrimBlanks(program_.Ddc.DdcSerialText))); }
void DDcTool::Show_Check_Inc() { Check1->SetChecked(program_.Ddc.Params.AutoIncrease != 0); }

void DDcTool::Show_EDID_VER() {
    const auto& image = program_.Ddc.DdcImage;
    // EDID keeps version and revision in bytes 18 and 19: values 1 and 3 show as V1.3.
    StatusBar1->SetPanelText(0, "V" + std::to_string(image[18] & 0xFF) + "." + std::to_string(image[19] & 0xFF));
}

void DDcTool::Memory_Value_Change() { program_.Ddc.Params.MemoryType = Option1->Checked() ? 0 : 1; }

// Option3 is Normal; any other choice counts as Special (EditMode 1) and unlocks all 128 cells for
// typing.
void DDcTool::Edit_Mode_Change() {
    const bool special = !Option3->Checked();
    program_.Ddc.Params.EditMode = special ? 1 : 0;
    for (auto* cell : Text8) cell->SetEnabled(special);
}

// Stores the serial box's text in the image and redraws the grid, which also recomputes the
// checksum.
void DDcTool::text7_serial_ID_PROCESS() {
    program_.Ddc.Set_Serial_ID(Text7->Text());
    EDID_Read_Data_Show();
}

// Runs after each key released in the cell at index.
void DDcTool::Text8_KeyUp(int index, int key) {
    auto& image = program_.Ddc.DdcImage;
    // Compares key codes, so for letters only the upper-case range 'A' to 'F' is tested.
    const bool accepted = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') || key == ui::vk::Back;
    if (!accepted) {
        // A rejected key puts the image's byte back in the cell, dropping whatever was typed.
        Text8[static_cast<size_t>(index)]->SetText(PlainHex(image[static_cast<size_t>(index)] & 0xFF));
        program_.Ddc.ShowMessage(kBadKey);
        return;
    }
    // Parses the cell's leading hex digits and keeps the low byte: a cell reading 7 stores 0x07,
    // one reading 3F stores 0x3F.
    image[static_cast<size_t>(index)] =
        static_cast<int32_t>(platform::LeadingHex(platform::TrimBlanks(Text8[static_cast<size_t>(index)]->Text())) & 0xFF);
    // The redraw recomputes the checksum, and the version panel follows a change to byte 18 or 19.
    EDID_Read_Data_Show();
    Show_EDID_VER();
}

void DDcTool::VScroll1_Change() {
    const int value = VScroll1->Position();
    // Week 0 is kept; out of range, e.g. position 60, the bar is put back to 1 and the box shows
    // the bar's new position.
    if (value >= 0 && value <= kWeekMax) {
        Text2->SetText(std::to_string(value));
    } else {
        VScroll1->SetPosition(1);
        Text2->SetText(std::to_string(VScroll1->Position()));
    }
    // The box's text, not the bar position, is what goes into the image.
    program_.Ddc.Set_Week_Data(Text2->Text());
    EDID_Read_Data_Show();
}

void DDcTool::VScroll2_Change() {
    const int value = VScroll2->Position();
    // Position 2300, for example, is above 2245, so the bar goes back to 1990.
    if (value >= kYearMin && value <= kYearMax) {
        Text4->SetText(std::to_string(value));
    } else {
        VScroll2->SetPosition(kYearMin);
        Text4->SetText(std::to_string(VScroll2->Position()));
    }
    program_.Ddc.Set_Year_Data(Text4->Text());
    EDID_Read_Data_Show();
}

// Returns false only when the port's operation was refused, then shows notDone with the refusal;
// otherwise it shows the result text and returns true even for a failed transfer, so callers test
// result.ok as well.
bool DDcTool::ShowTransfer(const DdcTransferResult& result, const char* notDone) {
    if (program_.Port.OperationRefused()) {
        // At a production station the lamp is the verdict: a blue one left
        // from the unit before would pass a unit never written.
        StatusBar1->SetPanelText(1, std::string(notDone) + ": " + program_.Port.OperationRefusalText());
        ShowLamp(LampState::Fail);
        return false;
    }
    StatusBar1->SetPanelText(1, result.text);
    // A write is red until its check passes: written is no verdict yet.
    ShowLamp(!result.ok ? LampState::Fail : result.write ? LampState::Unchecked : LampState::Pass);
    return true;
}

// kLooks is indexed by the LampState value, so its rows must stay in the order Idle, Pass, Fail,
// Unchecked. The accessible name gives the state the colour alone does not: idle and pass are both
// blue, fail and unchecked both red.
void DDcTool::ShowLamp(LampState state) {
    struct Look {
        int32_t colour;
        const char* name;
    };
    static constexpr Look kLooks[] = {
        {DdcReadWrite::kLampBlue, "idle"},
        {DdcReadWrite::kLampBlue, "pass"},
        {DdcReadWrite::kLampRed, "fail"},
        {DdcReadWrite::kLampRed, "written, not checked yet"},
    };
    const Look& look = kLooks[static_cast<int>(state)];
    Shape1->SetFillColor(look.colour);
    Shape1->setAccessibleName(QString("Operate Status: ") + look.name);
}

// Writes the image in the window's current kind, then arms the first timer of the check.
void DDcTool::Command1_Click() {
    auto& ddc = program_.Ddc;
    auto& transfer = program_.DdcTransfer;
    StatusBar1->SetPanelText(1, kWaiting);
    DdcTransferResult written;
    // A 128-byte image goes as a block to MCU memory (MemoryType 0) or byte by byte to EEPROM; a
    // 256-byte image goes through Write_HDMI_Ddc whatever the memory type.
    if (DdcDataKind != kKind256) {
        ddc.Check_Sum_128();
        written = ddc.Params.MemoryType == 0 ? transfer.Write_Ddc_Block() : transfer.Write_Ddc_Bytes();
    } else {
        ddc.Check_Sum_256();
        written = transfer.Write_HDMI_Ddc();
    }
    // Another program kept the port, which was told: nothing was written,
    // and the power cycle would switch the monitor off under that program.
    if (!ShowTransfer(written, "Not written")) return;
    // Fully checked Quillmark Process goes through Timer2, Timer3 and Timer1 before the check;
    // unchecked or partly checked waits Timer4's delay and then checks.
    if (Check2->checkState() == Qt::Checked) Timer2->SetEnabled(true);
    else Timer4->SetEnabled(true);
}

void DDcTool::ZPRID_KeyUp(int key) {
    if (key == ui::vk::Return) {
        // Scan_Code_To_Serial gives no value for a code it rejects; the input is cleared either
        // way so the next scan starts empty.
        const auto code = program_.Ddc.Scan_Code_To_Serial(ZPRID->Text());
        ZPRID->SetText("");
        // A rejected code writes nothing: the image still holds the
        // previous unit's identity.
        if (!code) return;
        // An accepted code is shown, the serial, week, year and version refreshed from the image,
        // and the write starts at once, so one scan takes one unit through write and check.
        Text1->SetText(*code);
        EDID_Read_Data_Show();
        Show_Serial_ID();
        Show_Week_Data();
        Show_Year_Data();
        Show_EDID_VER();
        Command1_Click();
    } else if (key == ui::vk::F1 + 4) {
        Command1_Click();
    }
}

// The path without a power cycle: after Write Finish To Check EDID Delay, the check.
void DDcTool::Timer4_Timer() {
    Timer4->SetEnabled(false);
    CheckWrite();
}

// Reads back the way the write went: all 256 bytes for that kind, otherwise slow reads for EEPROM
// and block reads for MCU.
void DDcTool::CheckWrite() {
    auto& transfer = program_.DdcTransfer;
    // The check belongs to the write before it: a port another program
    // takes in between is told with the write already sent.
    program_.Port.ContinueAction();
    const bool whole = DdcDataKind == kKind256;
    const DdcTransferResult read = whole ? transfer.Read_HDMI_Ddc()
                                   : program_.Ddc.Params.MemoryType != 0 ? transfer.Read_Ddc_Slow()
                                                                          : transfer.Read_Ddc();
    // A read another program's hold refused checked nothing: the unit is not
    // verified. A read that failed left earlier bytes in the read-back,
    // which may well match the image: the check stays failed ("Read Data is
    // Fail", red).
    if (!ShowTransfer(read, "Not verified") || !read.ok) return;
    // The compare's verdict sets the lamp and, on a pass, may advance the serial.
    ShowResult(whole ? transfer.Verify_HDMI_Ddc() : transfer.Verify_Ddc());
}

// Timer3 calls this with no reason; once supplyPortTold_ is set, later errors only change the
// status text and the lamp.
void DDcTool::SupplyPortError(const std::string& why) {
    constexpr const char* kSupplyPortError = "Power Switch Port Error";
    StatusBar1->SetPanelText(1, kSupplyPortError);
    ShowLamp(LampState::Fail);
    // Every timer of the sequence is off by now: the box holds no step.
    if (why.empty() || supplyPortTold_) return;
    supplyPortTold_ = true;
    FormDialogs().MessageBox(std::string(kSupplyPortError) + "\n\n" + why, kProgramTitle,
                             ui::MB_OK | ui::MB_ICONWARNING);
}

// First step of the power cycle, after Write Finish To PowerDown Delay: opens the supply switch
// port, then arms Timer3. A failed open ends the chain with no check.
void DDcTool::Timer2_Timer() {
    Timer2->SetEnabled(false);
    std::string why;
    if (!MSComm1->IsOpen() && !MSComm1->Open(&why)) return SupplyPortError(why);
    Timer3->SetEnabled(true);
}

// After PowerDown To Powerup Delay, closes the port, the state that leaves the supply on, then
// arms Timer1; a failed close ends the chain.
void DDcTool::Timer3_Timer() {
    Timer3->SetEnabled(false);
    if (MSComm1->IsOpen() && !MSComm1->Close()) return SupplyPortError();
    Timer1->SetEnabled(true);
}

// Last step, after Powerup To Check EDID Delay.
void DDcTool::Timer1_Timer() {
    Timer1->SetEnabled(false);
    // After the power cycle the whole image is checked: 256-byte data too.
    CheckWrite();
}

void DDcTool::ShowResult(bool pass) {
    if (!pass) {
        ShowLamp(LampState::Fail);
        StatusBar1->SetPanelText(1, "Verify Data is Error");
        return;
    }
    ShowLamp(LampState::Pass);
    StatusBar1->SetPanelText(1, "Verify Data is Ok");
    if (!Check1->Checked()) return;
    // Auto increase: the serial box's leading number goes up by one, 41 to 42; at 999999999, the
    // most nine digits hold, it wraps to 1.
    int64_t n = platform::LeadingDecimal(platform::TrimBlanks(Text7->Text()));
    if (n == 999999999) n = 0;
    ++n;
    Text7->SetText(std::to_string(n));
    // Writes the new serial into the image, ready for the next unit.
    text7_serial_ID_PROCESS();
}

// Parses the 128-byte buffer a file left, points the scroll bars at its week and year, then
// refreshes grid and boxes.
void DDcTool::LoadAndShow128() {
    auto& ddc = program_.Ddc;
    ddc.Load_Ddc_Data();
    VScroll1->SetPosition(ddc.DdcWeek);
    VScroll2->SetPosition(ddc.DdcYear);
    EDID_Read_Data_Show();
    Show_Ddc_Info();
}

// Creates the HDMI window on first use and reuses it afterwards.
void DDcTool::ShowHdmiWindow() {
    if (!HdmiWindow) HdmiWindow = std::make_unique<HDMIDDCRead>(FormDialogs());
    HdmiWindow->Show();
}

// As LoadAndShow128 for 256-byte data, which also goes to the HDMI window.
void DDcTool::LoadAndShow256() {
    auto& ddc = program_.Ddc;
    ddc.Load_HDMI_Data();
    VScroll1->SetPosition(ddc.DdcWeek);
    VScroll2->SetPosition(ddc.DdcYear);
    ShowHdmiWindow();
    HdmiWindow->ShowBytes(ddc.DdcImage);
    HDMIEDID_Read_Data_Show();
    HDMIShow_Ddc_Info();
}

template <class Reader>
void DDcTool::OpenCommand(const char* kind, const char* filter, const char* ext, Reader reader) {
    ui::FileDialogOptions options;
    options.filter = filter;
    options.defaultExt = ext;
    // Opens in the folder above the settings folder: SettingsFile("x") names a file in it, the
    // first parent_path is the settings folder, the second its parent.
    options.initialDir = program_.SettingsFile("x").parent_path().parent_path().string();
    const auto file = FormDialogs().OpenFile(options);
    // A cancelled dialog or an empty name does nothing.
    if (!file || file->empty()) return;
    std::string error;
    bool read = false;
    {
        // The wait cursor ends with the block, before any error box.
        ui::WaitCursor wait;
        read = reader(program_.Ddc, std::filesystem::path(*file), error);
    }
    // A refused file changes nothing, and "Save" does not adopt its name:
    // it would write the image over a file that was never loaded.
    if (!read) return ShowFileError(error);
    // Only a loaded file becomes the name Save writes to; kind then picks the 128- or 256-byte
    // display.
    LastFileName = *file;
    DdcDataKind = kind;
    if (DdcDataKind == kKind256) LoadAndShow256();
    else LoadAndShow128();
}

void DDcTool::smOLumoFile_Click() {
    // Bin and HOB .ddc files share one reader, Open_Bin_File.
    OpenCommand(kKind128, "Data file (*.bin) |*.bin|HOB Data file (*.ddc) |*.ddc", "bin", Open_Bin_File);
}
void DDcTool::smOVrnFile_Click() { OpenCommand(kKind128, "Data file (*.dat) |*.dat", "dat", Open_Dat_File); }
void DDcTool::smOQMDF_Click() {
    OpenCommand(kKind128, "Data file (*.txt) |*.txt|Data file (*.ddc) |*.ddc", "txt", Open_Quillmark_Txt_File);
}
void DDcTool::smOQDDC_Click() {
    OpenCommand(kKind128, "Data file (*.ddc) |*.ddc", "ddc", Open_Quillmark_Ddc_File);
}
void DDcTool::OHDBF_Click() { OpenCommand(kKind256, "Data file (*.bin) |*.bin", "bin", Open_HDMI_Bin_File); }
void DDcTool::OHDTF_Click() { OpenCommand(kKind256, "Data file (*.txt) |*.txt", "txt", Open_HDMI_Txt_File); }

// The chosen name becomes LastFileName as soon as the dialog returns, before the save is tried, so
// a later Save targets it.
std::optional<std::string> DDcTool::SaveDialog(const char* filter, const char* ext) {
    ui::FileDialogOptions options;
    options.filter = filter;
    options.defaultExt = ext;
    options.overwritePrompt = true;
    auto file = FormDialogs().SaveFile(options);
    if (file) LastFileName = *file;
    return file;
}

void DDcTool::SaveAsCaption(const std::string& file) { SetCaption("Tool - [" + file + "]"); }

// Make_Hex_Text runs before either format is written; a .bin keeps 256 bytes when the image is of
// that kind, a .dat holds 128.
bool DDcTool::SaveAs(const std::string& file, bool binary) {
    std::string error;
    bool saved = false;
    {
        ui::WaitCursor wait;
        Make_Hex_Text(program_.Ddc);
        saved = binary ? Save_Bin_File(program_.Ddc, file, DdcDataKind == kKind256, &error)
                       : Save_Dat_File(program_.Ddc, file, &error);
    }
    if (!saved) {
        ShowFileError(error);
    } else if (!binary && DdcDataKind == kKind256) {
        // The edit format holds 128 bytes: the file is not the image shown.
        FormDialogs().MessageBox("Saved block 1 only (bytes 0-127) to " + platform::VisibleText(file) +
                                     ": a .dat file holds 128 bytes, so block 2 (bytes 128-255) is not in the "
                                     "file. Save Bin File keeps both blocks.",
                                 kProgramTitle, ui::MB_OK | ui::MB_ICONWARNING);
    }
    return saved;
}

// Save reuses the last opened or chosen file: .dat and .bin are written in place in their own
// format, while any other extension, e.g. a Quillmark .txt, asks for a .dat name instead. With no
// file yet it does nothing.
void DDcTool::smSave_Click() {
    if (LastFileName.empty()) return;
    const std::string ext = LowerExtension(LastFileName);
    if (ext == ".dat" || ext == ".bin") {
        SaveAs(LastFileName, ext == ".bin");
    } else {
        smSVrnFile_Click();
    }
}

void DDcTool::smSLumoFile_Click() {
    const auto file = SaveDialog("Data file (*.bin) |*.bin", "bin");
    if (!file || file->empty()) return;
    if (SaveAs(*file, true)) SaveAsCaption(*file);
}

void DDcTool::smSVrnFile_Click() {
    const auto file = SaveDialog("Data file (*.dat) |*.dat", "dat");
    if (!file || file->empty()) return;
    if (SaveAs(*file, false)) SaveAsCaption(*file);
}

void DDcTool::smReadDdc_Click() {
    auto& ddc = program_.Ddc;
    StatusBar1->SetPanelText(1, kWaiting);
    // Reads the way a write would go: slow reads for EEPROM, block reads for MCU.
    const DdcTransferResult read =
        ddc.Params.MemoryType != 0 ? program_.DdcTransfer.Read_Ddc_Slow() : program_.DdcTransfer.Read_Ddc();
    // The bytes of a failed read are partly the read-back's earlier ones:
    // the image, its kind and the grid stay as they were.
    if (!ShowTransfer(read, "Not read") || !read.ok) return;
    // Only a good read sets the kind to 128, fills the grid and copies the read-back into the file
    // buffer that Load_Ddc_Data parses.
    DdcDataKind = kKind128;
    for (int i = 0; i < 128; ++i) SetCell(i, ddc.DdcReadBack[static_cast<size_t>(i)]);
    std::copy_n(ddc.DdcReadBack.begin(), 128, ddc.DdcFileBuffer.begin());
    ddc.Load_Ddc_Data();
    VScroll1->SetPosition(ddc.DdcWeek);
    VScroll2->SetPosition(ddc.DdcYear);
    // The scan code no longer describes the image, so it is cleared.
    Text1->SetText("");
    Show_Ddc_Info();
}

// As smReadDdc_Click, for all 256 bytes, which also go to the HDMI window.
void DDcTool::smReadHDMIDdc_Click() {
    auto& ddc = program_.Ddc;
    StatusBar1->SetPanelText(1, kWaiting);
    const DdcTransferResult read = program_.DdcTransfer.Read_HDMI_Ddc();
    if (!ShowTransfer(read, "Not read") || !read.ok) return;  // as for Read Ddc
    DdcDataKind = kKind256;
    ShowHdmiWindow();
    HdmiWindow->ShowBytes(ddc.DdcReadBack);
    std::copy_n(ddc.DdcReadBack.begin(), 256, ddc.DdcFileBuffer.begin());
    ddc.Load_HDMI_Data();
    VScroll1->SetPosition(ddc.DdcWeek);
    VScroll2->SetPosition(ddc.DdcYear);
    HDMIEDID_Read_Data_Show();
    Text1->SetText("");
    HDMIShow_Ddc_Info();
}

}  // namespace probe
