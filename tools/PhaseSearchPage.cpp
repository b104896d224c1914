/*
 * Builds the phase-search tab and runs its searches, applies and tools through a PhaseSearchEngine
 * and register runs on the board's bus. Set checks the CAS range, memory clock and log name,
 * stores the range, and locks those inputs while enabling the four search buttons. A search sweeps
 * through the engine, whose records ResultOf turns into per-method results kept in errorResults
 * and crcResults, along with the best method of each kind. These results fill the result fields
 * and feed the Apply buttons and the Save all file. Each bus action starts through BoardAccess and
 * runs the preamble before registers are touched, and failures are reported through ShowStopped or
 * ShowNotApplied.
 */
#include "tools/PhaseSearchPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "context/SettingNames.h"
#include "context/SettingsStore.h"
#include "device/PhaseSearchEngine.h"
#include "device/RegisterRun.h"
#include "device/SdramCommands.h"
#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "tools/ManualPhaseWindow.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GeneralNumber.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/RadioButton.h"

namespace vex {

namespace {

// Shown when a CRC sweep, check or verify reports a failed SDRAM access.
constexpr const char* kAccessFailed = "Warning!!SDRAM access failed";
// Shown by Apply when the chosen method has no stored result.
constexpr const char* kNoResultToApply = "There is no search result to apply: run the search first.";

std::string Hex2(uint32_t value) { return platform::HexText(value, 2); }

// Hex digits without a set width, for the message boxes.
std::string Hex(int64_t value) { return platform::HexText(static_cast<uint64_t>(value)); }

ui::Edit* NewField(QWidget* parent, const std::string& name, const std::string& text, int left, int top,
                   int width = 40) {
    auto* edit = new ui::Edit(parent);
    edit->setObjectName(QString::fromStdString(name));
    edit->SetText(text);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

ui::RadioButton* NewRadio(QWidget* parent, const std::string& caption, int left, int top, int width) {
    auto* radio = new ui::RadioButton(parent);
    radio->SetCaption(caption);
    radio->SetBounds(left, top, width, 20);
    return radio;
}

// Record file lines take the C library's "%2X" form, as the logs do.
std::string Line(const char* format, uint32_t value) {
    char text[96];
    // "%2X" pads to two places with a space, so 5 prints as "0x 5"; the text is cut at 95
    // characters.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void EmptyFields(std::initializer_list<ui::Edit*> fields) {
    for (ui::Edit* field : fields) field->SetText("");
}

// A method's result from the latest sweep of its record set: its best
// window, none when that sweep did not measure the method.
std::optional<PhaseSearchPage::Result> ResultOf(const PhaseRecords& records, int set, int method) {
    // A window's fields map onto Result in the order cas, clockInvert, clockDelay, dataDelay,
    // width, index.
    const std::optional<PhaseWindow> window = PhaseBestWindow(records, set, method);
    if (!window) return std::nullopt;
    return PhaseSearchPage::Result{window->cas,       window->clockInvert, window->clockDelay,
                                   window->dataDelay, window->width,       window->index};
}

}  // namespace

PhaseSearchPage::PhaseSearchPage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet)
    : board_(board),
      notices_(notices),
      settings_(settings),
      engine_(std::make_unique<PhaseSearchEngine>(board.bus, board.clock)) {
    // The scroll bar ranges from 0 to 63, stays hidden and disabled, and its scroll handler does
    // nothing.
    slPhase = new ui::ScrollBar(&sheet);
    slPhase->SetMax(63);
    slPhase->SetBounds(8, 8, 300, 17);
    slPhase->SetVisible(false);
    slPhase->SetEnabled(false);
    slPhase->OnScroll = [this](int) { slPhaseScroll(); };
    BuildSearchGroups(sheet);
    BuildToolGroups(sheet);
}

PhaseSearchPage::~PhaseSearchPage() = default;

void PhaseSearchPage::slPhaseScroll() {}

void PhaseSearchPage::BuildSearchGroups(ui::TabSheet& sheet) {
    auto* errors = ui::NewGroupBox(&sheet, "Phase search by latching error times", 8, 8, 520, 330);
    // The range's two fields clear their label; the row moves with them.
    ui::Label* casLabel = ui::NewLabel(errors, "Range of controller CAS latency setting", 8, 22);
    R_SDR_CAS_LATN_S = NewField(errors, "R_SDR_CAS_LATN_S", "3", 230, 20, 30);
    ui::PutAfterLabel(*casLabel, *R_SDR_CAS_LATN_S);
    // How far PutAfterLabel moved the start field from 230; the end field, Fast mode and its times
    // move by the same amount.
    const int shift = R_SDR_CAS_LATN_S->x() - 230;
    R_SDR_CAS_LATN_E = NewField(errors, "R_SDR_CAS_LATN_E", "4", 266 + shift, 20, 30);
    R_SDR_CAS_LATN_S->setAccessibleName("Range of controller CAS latency setting from");
    R_SDR_CAS_LATN_E->setAccessibleName("Range of controller CAS latency setting to");
    R_MCLK = NewField(errors, "R_MCLK", "100", 230, 46, 66);
    ui::PutAfterLabel(*ui::NewLabel(errors, "MEMORY CLOCK(MHz)", 8, 48), *R_MCLK);
    Check_Fastmode = ui::NewCheckBox(errors, "Fast mode", 310 + shift, 20, 90);
    Check_Fastmode->SetChecked(true);
    fast_mode_times = NewField(errors, "fast_mode_times", "10", 404 + shift, 20, 40);
    fast_mode_times->setAccessibleName("Fast mode times");
    R_Logname = NewField(errors, "R_Logname", "", 370, 46, 140);
    ui::PutAfterLabel(*ui::NewLabel(errors, "Log name", 310, 48), *R_Logname);
    Button14 = ui::NewButton(errors, "Set", 8, 74, 75);
    Button15 = ui::NewButton(errors, "Cancel", 90, 74, 75);
    Button15->SetEnabled(false);
    Button17 = ui::NewButton(errors, "Save all", 430, 74, 80);

    Phase_search_1st = ui::NewButton(errors, "Preliminary search", 8, 108, 130);
    Phase_search_1st->SetEnabled(false);
    ui::NewLabel(errors, "Good Phase", 150, 112);
    T_SDR_CAS_LATN = NewField(errors, "T_SDR_CAS_LATN", "", 230, 108, 30);
    for (int lane = 0; lane < 4; ++lane) {
        T_SDR_DLY[lane] = NewField(errors, "T_SDR_D" + std::to_string(lane) + "_DLY", "", 266 + 36 * lane, 108, 30);
        T_Phase_Width[lane] =
            NewField(errors, "T_D" + std::to_string(lane) + "_Phase_Width", "", 266 + 36 * lane, 134, 30);
    }
    Button36 = ui::NewButton(errors, "Apply", 430, 108, 80);
    Phase_search_1st->setAccessibleName("Preliminary search by latching error times");
    Button36->setAccessibleName("Apply Good Phase");

    Search = ui::NewButton(errors, "Fine tune", 8, 170, 130);
    Search->SetEnabled(false);
    Select_Method = ui::NewComboBox(errors, {"Method0", "Method1", "Method2", "Method3", "Method4", "Method5",
                                             "Method6", "Method7"},
                                    8, 200, 130);
    Select_Method->setPlaceholderText("Select_Method");
    Select_Method->SetItemIndex(-1);
    Select_Method->setAccessibleName("Select_Method");
    ui::NewLabel(errors, "Best Phase", 150, 174);
    B_SDR_CAS_LATN = NewField(errors, "B_SDR_CAS_LATN", "", 230, 170, 30);
    B_SDR_CLK_DLY = NewField(errors, "B_SDR_CLK_DLY", "", 230, 196, 30);
    B_SDR_CLK_INV = NewField(errors, "B_SDR_CLK_INV", "", 230, 222, 30);
    for (int lane = 0; lane < 4; ++lane) {
        B_SDR_DLY[lane] = NewField(errors, "B_SDR_D" + std::to_string(lane) + "_DLY", "", 266 + 36 * lane, 170, 30);
        B_Phase_Width[lane] =
            NewField(errors, "B_D" + std::to_string(lane) + "_Phase_Width", "", 266 + 36 * lane, 196, 30);
    }
    Button33 = ui::NewButton(errors, "Apply", 430, 170, 80);
    Search->setAccessibleName("Fine tune by latching error times");
    Button33->setAccessibleName("Apply Best Phase");

    auto* crc = ui::NewGroupBox(&sheet, "Phase search by checking CRC", 8, 344, 520, 120);
    Button12 = ui::NewButton(crc, "Preliminary search", 8, 22, 130);
    Button12->SetEnabled(false);
    C_SDR_CAS_LATN = NewField(crc, "C_SDR_CAS_LATN", "", 150, 22, 30);
    C_SDR_D_DLY = NewField(crc, "C_SDR_D_DLY", "", 186, 22, 30);
    C_CRC_Phase_Width = NewField(crc, "C_CRC_Phase_Width", "", 222, 22, 30);
    Button37 = ui::NewButton(crc, "Apply", 430, 22, 80);
    Button13 = ui::NewButton(crc, "Fine tune", 8, 60, 130);
    Button13->SetEnabled(false);
    CB_SDR_CAS_LATN = NewField(crc, "CB_SDR_CAS_LATN", "", 150, 60, 30);
    CB_SDR_D_DLY = NewField(crc, "CB_SDR_D_DLY", "", 186, 60, 30);
    CB_SDR_CLK_DLY = NewField(crc, "CB_SDR_CLK_DLY", "", 222, 60, 30);
    CB_SDR_CLK_INV = NewField(crc, "CB_SDR_CLK_INV", "", 258, 60, 30);
    CB_CRC_Phase_Width = NewField(crc, "CB_CRC_Phase_Width", "", 294, 60, 30);
    Button35 = ui::NewButton(crc, "Apply", 430, 60, 80);
    Button12->setAccessibleName("Preliminary search by checking CRC");
    Button37->setAccessibleName("Apply CRC Good Phase");
    Button13->setAccessibleName("Fine tune by checking CRC");
    Button35->setAccessibleName("Apply CRC Best Phase");
    // The result fields show two hex digits; each is named by its result.
    const std::pair<ui::Edit*, const char*> results[] = {
        {T_SDR_CAS_LATN, "Good Phase CAS latency"},     {B_SDR_CAS_LATN, "Best Phase CAS latency"},
        {B_SDR_CLK_DLY, "Best Phase clock delay"},      {B_SDR_CLK_INV, "Best Phase clock invert"},
        {C_SDR_CAS_LATN, "CRC Good Phase CAS latency"}, {C_SDR_D_DLY, "CRC Good Phase delay"},
        {C_CRC_Phase_Width, "CRC Good Phase width"},    {CB_SDR_CAS_LATN, "CRC Best Phase CAS latency"},
        {CB_SDR_D_DLY, "CRC Best Phase delay"},         {CB_SDR_CLK_DLY, "CRC Best Phase clock delay"},
        {CB_SDR_CLK_INV, "CRC Best Phase clock invert"}, {CB_CRC_Phase_Width, "CRC Best Phase width"},
    };
    for (const auto& [field, name] : results) field->setAccessibleName(name);
    for (int lane = 0; lane < 4; ++lane) {
        const QString d = QString(" D%1").arg(lane);
        T_SDR_DLY[lane]->setAccessibleName("Good Phase" + d + " delay");
        T_Phase_Width[lane]->setAccessibleName("Good Phase" + d + " width");
        B_SDR_DLY[lane]->setAccessibleName("Best Phase" + d + " delay");
        B_Phase_Width[lane]->setAccessibleName("Best Phase" + d + " width");
    }
    // Sizes every result field for the widest hex byte; the R_ inputs and fast_mode_times keep
    // their set widths.
    for (ui::Edit* field : errors->findChildren<ui::Edit*>() + crc->findChildren<ui::Edit*>()) {
        if (field->objectName().startsWith("R_") || field == fast_mode_times) continue;
        ui::SetLongestTexts(*field, ui::HexByteTexts());
    }

    auto* type = ui::NewGroupBox(&sheet, "SDRAM Type", 536, 8, 170, 150);
    Type1pcs1Mx16 = NewRadio(type, "1pcs. 1Mx16bits", 8, 20, 150);
    Type2pcs1Mx16 = NewRadio(type, "2pcs. 1Mx16bits", 8, 44, 150);
    Type1pcs2Mx32 = NewRadio(type, "1pcs. 2Mx32bits", 8, 68, 150);
    Type2pcs2Mx32 = NewRadio(type, "2pcs. 2Mx32bits", 8, 92, 150);
    Type1M32MCM = NewRadio(type, "1M32MCM", 8, 116, 150);
    // 1pcs. 2Mx32bits is the type checked at start.
    Type1pcs2Mx32->SetChecked(true);

    Button14->OnClick = [this] { Button14Click(); };
    Button15->OnClick = [this] { Button15Click(); };
    Phase_search_1st->OnClick = [this] { Phase_search_1stClick(); };
    Search->OnClick = [this] { SearchClick(); };
    Button12->OnClick = [this] { Button12Click(); };
    Button13->OnClick = [this] { Button13Click(); };
    Select_Method->OnChange = [this] { Select_MethodChange(); };
    Button36->OnClick = [this] { Button36Click(); };
    Button33->OnClick = [this] { Button33Click(); };
    Button37->OnClick = [this] { Button37Click(); };
    Button35->OnClick = [this] { Button35Click(); };
    Button17->OnClick = [this] { Button17Click(); };
}

void PhaseSearchPage::BuildToolGroups(ui::TabSheet& sheet) {
    auto* crcTest = ui::NewGroupBox(&sheet, "CRC Test", 536, 166, 236, 140);
    Button32 = ui::NewButton(crcTest, "CRC test", 8, 20, 150);
    RandomPattern = NewRadio(crcTest, "Random pattern", 8, 50, 150);
    InputPattern = NewRadio(crcTest, "Input pattern", 8, 72, 150);
    RandomPattern->SetChecked(true);
    Button21 = ui::NewButton(crcTest, "freeze on", 8, 100, 72);
    Button22 = ui::NewButton(crcTest, "test on", 82, 100, 72);
    Button23 = ui::NewButton(crcTest, "freeze off", 156, 100, 72);

    auto* viva = ui::NewGroupBox(&sheet, "Vivaflow", 536, 312, 236, 230);
    Button19 = ui::NewButton(viva, "Vivaflow para", 8, 20, 150);
    Image_W = NewField(viva, "Image_W", "1280", 8, 50, 60);
    Image_H = NewField(viva, "Image_H", "1024", 90, 50, 60);
    Image_W->setAccessibleName("Image width");
    Image_H->setAccessibleName("Image height");
    auto* buffer = ui::NewGroupBox(viva, "Image buffer", 8, 76, 216, 50);
    Bits4 = NewRadio(buffer, "4bits", 4, 22, 66);
    Bits5 = NewRadio(buffer, "5bits", 74, 22, 66);
    Bits6 = NewRadio(buffer, "6bits", 144, 22, 66);
    Bits4->SetChecked(true);
    Length = NewField(viva, "Length", "64", 90, 134, 60);
    ui::PutAfterLabel(*ui::NewLabel(viva, "Length", 8, 136), *Length);
    Number = NewField(viva, "Number", "64", 90, 160, 60);
    ui::PutAfterLabel(*ui::NewLabel(viva, "Number", 8, 162), *Number);
    Remain = NewField(viva, "Remain", "64", 90, 186, 60);
    ui::PutAfterLabel(*ui::NewLabel(viva, "Remain", 8, 188), *Remain);

    Button34 = ui::NewButton(&sheet, "Phase verify", 8, 474, 100);
    V_Phase_L = NewField(&sheet, "V_Phase_L", "0", 146, 474, 30);
    ui::PutAfterLabel(*ui::NewLabel(&sheet, "Left", 116, 478), *V_Phase_L);
    V_Phase_R = NewField(&sheet, "V_Phase_R", "0", 218, 474, 30);
    ui::PutAfterLabel(*ui::NewLabel(&sheet, "Right", 184, 478), *V_Phase_R);
    V_Phase_Width = NewField(&sheet, "V_Phase_Width", "0", 294, 474, 30);
    ui::PutAfterLabel(*ui::NewLabel(&sheet, "Width", 256, 478), *V_Phase_Width);
    for (ui::Edit* field : {V_Phase_L, V_Phase_R, V_Phase_Width}) ui::SetLongestTexts(*field, ui::HexByteTexts());
    MCLK_Set = NewField(&sheet, "MCLK_Set", "166", 8, 506, 120);
    MCLK_Set->setAccessibleName("MCLK");
    Button31 = ui::NewButton(&sheet, "MCLK Set", 136, 504, 80);
    Button28 = ui::NewButton(&sheet, "Manual Phase", 230, 504, 100);
    OD_bank_s = NewField(&sheet, "OD_bank_s", "0", 8, 540, 40);
    OD_row_s = NewField(&sheet, "OD_row_s", "0", 54, 540, 40);
    OD_col_s = NewField(&sheet, "OD_col_s", "0", 100, 540, 40);
    OD_bank_s->setAccessibleName("OD start bank");
    OD_row_s->setAccessibleName("OD start row");
    OD_col_s->setAccessibleName("OD start col");
    Button26 = ui::NewButton(&sheet, "OD start addr", 150, 538, 100);

    Button32->OnClick = [this] { Button32Click(); };
    Button21->OnClick = [this] { Button21Click(); };
    Button22->OnClick = [this] { Button22Click(); };
    Button23->OnClick = [this] { Button23Click(); };
    Button19->OnClick = [this] { Button19Click(); };
    Button34->OnClick = [this] { Button34Click(); };
    Button31->OnClick = [this] { Button31Click(); };
    Button28->OnClick = [this] { Button28Click(); };
    Button26->OnClick = [this] { Button26Click(); };
}

std::filesystem::path PhaseSearchPage::LogFolder() const {
    const platform::IniFile ini(settings_.DefaultIniFilePath());
    const std::string folder =
        ini.ReadString(setting::kPhaseSearchSection, setting::kPhaseLogFolderKey, settings_.SystemFolder().string());
    // A missing key reads as the system folder, and a value that is empty also falls back to it.
    return folder.empty() ? settings_.SystemFolder() : std::filesystem::path(folder);
}

void PhaseSearchPage::ShowMessage(const std::string& text) { notices_.dialogs.ShowMessage(text); }

namespace {

// The logs a stopped search left: those of the methods it finished.
std::string LogsWrittenText(const std::vector<int>& methods) {
    // With methods 0, 1 and 2 this gives "Only the logs of methods 0, 1 and 2 were written."; with
    // just 3 it gives "Only the logs of method 3 were written."
    if (methods.empty()) return "No log was written.";
    std::string list;
    for (size_t i = 0; i < methods.size(); ++i) {
        if (i > 0) list += i + 1 == methods.size() ? " and " : ", ";
        list += std::to_string(methods[i]);
    }
    return std::string("Only the logs of method") + (methods.size() > 1 ? "s " : " ") + list + " were written.";
}

}  // namespace

bool PhaseSearchPage::SweepEnded(int kind, const PhaseSweepResult& result) {
    // The user must know which logs are missing, whether or not the search
    // measured to its end.
    if (!result.logFailure.empty()) ShowMessage("Not every log of the search could be written:\n" + result.logFailure);
    // A link failure outranks the engine's message; an empty stop means the sweep ended normally,
    // and only then is true returned.
    const std::string stop = !result.linkFailure.empty()
                                 ? StoppedText(kind == 0 ? "Preliminary search" : "Fine tune", result.linkFailure)
                                 : result.message;
    if (stop.empty()) return true;
    // A printer port another program holds was told in its own box.
    if (!result.linkFailure.empty() && board_.bus.PortRefusedInAction()) return false;
    // A refusal before the bus was touched wrote nothing to speak of.
    ShowMessage(result.started ? stop + " " + LogsWrittenText(result.methodsLogged) : stop);
    return false;
}

void PhaseSearchPage::ShowStopped(const std::string& action, const std::string& failure) {
    // A printer port another program holds was told in its own box.
    if (board_.bus.PortRefusedInAction()) return;
    ShowMessage(StoppedText(action, failure));
}

void PhaseSearchPage::ShowNotApplied(const std::string& action, const RegisterRun& run) {
    // A run with no bus failure that still did not apply means the scaler refused the timing.
    if (run.Ok()) {
        ShowMessage(kTimingNotApplied);
    } else {
        ShowStopped(action, run.FailureText());
    }
}

bool PhaseSearchPage::LogNameAccepted(const std::string& name) {
    // Rejects '/', bytes below 0x20 and 0x7F; a backslash and an empty name both pass.
    const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || (static_cast<unsigned char>(c) < 0x20) || c == 0x7F;
    });
    if (!plain) ShowMessage("The log name may not hold \"/\" or control characters: it is part of the file names.");
    return plain;
}

bool PhaseSearchPage::Preamble(bool wait) {
    // Always reports success, and the callers here ignore the result.
    PhasePreamble(board_.bus, board_.clock, wait);
    return true;
}

void PhaseSearchPage::SetSettingsLocked(bool locked) {
    // Locking disables these and enables Cancel and the four searches; unlocking does the reverse.
    // fast_mode_times is in neither list.
    for (QWidget* control : std::initializer_list<QWidget*>{R_SDR_CAS_LATN_S, R_SDR_CAS_LATN_E, R_MCLK,
                                                            Check_Fastmode, R_Logname, Button14}) {
        control->setEnabled(!locked);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{Button15, Phase_search_1st, Search, Button12, Button13}) {
        control->setEnabled(locked);
    }
}

void PhaseSearchPage::Button14Click() {
    board_.bus.ArmNotice();
    // Either range field being empty stops Set before any parsing.
    if (R_SDR_CAS_LATN_S->Text().empty() || R_SDR_CAS_LATN_E->Text().empty()) {
        ShowMessage("Input controller Cas latency setting");
        return;
    }
    uint8_t start = 0;
    uint8_t end = 0;
    float mclk = 0;
    try {
        // The cast keeps the low byte, so "300" becomes 44.
        start = static_cast<uint8_t>(ui::StrToInt(R_SDR_CAS_LATN_S->Text()));
        end = static_cast<uint8_t>(ui::StrToInt(R_SDR_CAS_LATN_E->Text()));
        // The clock is parsed only for an ordered range, so a bad range is reported before a bad
        // clock. An empty clock leaves 0, which is refused below.
        if (start < end && !R_MCLK->Text().empty()) mclk = static_cast<float>(ui::StrToFloat(R_MCLK->Text()));
    } catch (const ui::ConversionError& error) {
        ShowMessage(error.what());
        return;
    }
    // Stored before the order check: a refused pair still replaces casStart and casEnd, while the
    // inputs stay unlocked.
    casStart = start;
    casEnd = end;
    if (!(start < end)) {
        ShowMessage("SDR_CAS_LATN setting error!");
        return;
    }
    // !(mclk > 0) refuses zero, negatives and NaN alike.
    if (!(mclk > 0)) {
        ShowMessage("Input MCLK value");
        return;
    }
    if (!LogNameAccepted(R_Logname->Text())) return;
    SetSettingsLocked(true);
}

void PhaseSearchPage::Button15Click() { SetSettingsLocked(false); }

PhaseInputs PhaseSearchPage::RadioInputs() const {
    PhaseInputs inputs;
    // Checked from the last radio upward; with none checked the type is OnePcs1Mx16.
    inputs.type = Type1M32MCM->Checked()     ? SdramType::Mcm1M32
                  : Type2pcs2Mx32->Checked() ? SdramType::TwoPcs2Mx32
                  : Type1pcs2Mx32->Checked() ? SdramType::OnePcs2Mx32
                  : Type2pcs1Mx16->Checked() ? SdramType::TwoPcs1Mx16
                                             : SdramType::OnePcs1Mx16;
    inputs.randomPattern = RandomPattern->Checked();
    // With no buffer radio checked, bufferBits is 0.
    inputs.bufferBits = Bits4->Checked() ? 4 : Bits5->Checked() ? 5 : Bits6->Checked() ? 6 : 0;
    return inputs;
}

std::optional<PhaseInputs> PhaseSearchPage::ReadInputs() {
    PhaseInputs inputs = RadioInputs();
    inputs.fastMode = Check_Fastmode->Checked();
    inputs.logName = R_Logname->Text();
    try {
        inputs.mclk = static_cast<float>(ui::StrToFloat(R_MCLK->Text()));
        // The times text is read only while Fast mode is checked, and is ignored otherwise.
        if (inputs.fastMode) inputs.fastModeTimes = ui::StrToInt(fast_mode_times->Text());
    } catch (const ui::ConversionError& error) {
        ShowMessage(error.what());
        return std::nullopt;
    }
    if (!LogNameAccepted(inputs.logName)) return std::nullopt;
    if (!(inputs.mclk > 0)) {
        ShowMessage("Input MCLK value");
        return std::nullopt;
    }
    // casStart and casEnd come from the last Set; a range whose points per method exceed
    // kPhaseRecordsPerMethod is refused before any bus access.
    if (PhasePointsPerMethod(casStart, casEnd, inputs.mclk) > kPhaseRecordsPerMethod) {
        ShowMessage("The CAS latency range and MEMORY CLOCK give more than 128 points per method; "
                    "narrow the range or raise the clock.");
        return std::nullopt;
    }
    return inputs;
}

void PhaseSearchPage::StoreErrorResults(int method) {
    LaneResults lanes;
    for (int lane = 0; lane < 4; ++lane) {
        const std::optional<Result> result = ResultOf(engine_->records, lane, method);
        // A method counts only when all four lanes found a window; one lane without a window
        // resets the method's result.
        if (!result) {
            errorResults[method].reset();
            return;
        }
        lanes[lane] = *result;
    }
    errorResults[method] = lanes;
}

void PhaseSearchPage::EmptyFieldsWithoutResult() {
    // The Good Phase fields show method 0 and are cleared once it has no result.
    if (!errorResults[0]) {
        EmptyFields({T_SDR_CAS_LATN});
        for (int lane = 0; lane < 4; ++lane) EmptyFields({T_SDR_DLY[lane], T_Phase_Width[lane]});
    }
    // The Best Phase fields show the selected method.
    const int selected = Select_Method->ItemIndex();
    // A selected method that lost its result is deselected, and ShowErrorResult then clears the
    // Best Phase fields.
    if (selected >= 0 && selected < kPhaseMethods && !errorResults[selected]) {
        Select_Method->SetItemIndex(-1);
        ShowErrorResult(selected);
    }
    // A best method whose result is gone is forgotten, so Save all and Apply no longer use it.
    if (bestErrorMethod && !errorResults[*bestErrorMethod]) bestErrorMethod.reset();
    if (!crcResults[0]) EmptyFields({C_SDR_CAS_LATN, C_SDR_D_DLY, C_CRC_Phase_Width});
    if (bestCrcMethod && !crcResults[*bestCrcMethod]) bestCrcMethod.reset();
    if (!bestCrcMethod) {
        EmptyFields({CB_SDR_CAS_LATN, CB_SDR_D_DLY, CB_SDR_CLK_DLY, CB_SDR_CLK_INV, CB_CRC_Phase_Width});
    }
}

void PhaseSearchPage::ShowErrorResult(int method) {
    if (!errorResults[method]) {
        EmptyFields({B_SDR_CAS_LATN, B_SDR_CLK_DLY, B_SDR_CLK_INV});
        for (int lane = 0; lane < 4; ++lane) EmptyFields({B_SDR_DLY[lane], B_Phase_Width[lane]});
        return;
    }
    const LaneResults& lanes = *errorResults[method];
    // CAS latency and clock come from lane 0; delay and width are shown per lane.
    B_SDR_CAS_LATN->SetText(Hex2(lanes[0].cas));
    B_SDR_CLK_DLY->SetText(Hex2(lanes[0].clockDelay));
    B_SDR_CLK_INV->SetText(Hex2(lanes[0].clockInvert));
    for (int lane = 0; lane < 4; ++lane) {
        B_SDR_DLY[lane]->SetText(Hex2(lanes[lane].dataDelay));
        B_Phase_Width[lane]->SetText(Hex2(static_cast<uint32_t>(lanes[lane].width)));
    }
}

void PhaseSearchPage::WarnCas(int method) {
    if (!errorResults[method]) return;
    const LaneResults& lanes = *errorResults[method];
    bool same = true;
    // 2pcs. 1Mx16 and 1pcs. 2Mx32 compare lanes 0 and 1, 2pcs. 2Mx32 compares all four, and the
    // other types never warn.
    if (Type2pcs1Mx16->Checked() || Type1pcs2Mx32->Checked()) {
        same = lanes[0].cas == lanes[1].cas;
    } else if (Type2pcs2Mx32->Checked()) {
        same = std::all_of(lanes.begin(), lanes.end(), [&](const Result& r) { return r.cas == lanes[0].cas; });
    }
    if (!same) ShowMessage("Warning!!Data bus CAS latency settings are different!!");
}

void PhaseSearchPage::RunErrorSearch(int kind) {
    if (!board_.StartBusAction()) return;
    const std::optional<PhaseInputs> inputs = ReadInputs();
    if (!inputs) return;
    Preamble();
    const PhaseSweepResult result = engine_->SweepErrors(*inputs, casStart, casEnd, kind, LogFolder());
    const bool ended = SweepEnded(kind, result);
    // A sweep that began replaces the results of every method it sweeps:
    // with what it measured once it ended, with none once the link or the
    // scaler stopped it, never keeping an earlier search's.
    if (result.started) {
        // A preliminary search (kind 0) touches only method 0; a fine tune touches all
        // kPhaseMethods.
        for (int m = 0; m < (kind == 0 ? 1 : kPhaseMethods); ++m) {
            if (ended) {
                StoreErrorResults(m);
            } else {
                errorResults[m].reset();
            }
        }
        EmptyFieldsWithoutResult();
    }
    // Test OK and the result fields need method 0 to have a result, for fine tunes too.
    if (!ended || !errorResults[0]) return;
    ShowMessage("Test OK");
    if (kind == 0) {
        const LaneResults& lanes = *errorResults[0];
        T_SDR_CAS_LATN->SetText(Hex2(lanes[0].cas));
        for (int lane = 0; lane < 4; ++lane) {
            T_SDR_DLY[lane]->SetText(Hex2(lanes[lane].dataDelay));
            T_Phase_Width[lane]->SetText(Hex2(static_cast<uint32_t>(lanes[lane].width)));
        }
        WarnCas(0);
        return;
    }
    std::array<std::array<int, 4>, kPhaseMethods> widths{};
    for (int m = 0; m < kPhaseMethods; ++m) {
        // A method without a result keeps width 0 in every lane.
        for (int lane = 0; lane < 4 && errorResults[m]; ++lane) widths[m][lane] = (*errorResults[m])[lane].width;
    }
    const int best = PhaseBestMethod(widths, inputs->type);
    const int lanes = PhaseLanesCompared(inputs->type);
    // The narrowest width among the lanes this type compares, e.g. lanes 0 and 1 when
    // PhaseLanesCompared gives 2.
    const int narrowest = *std::min_element(widths[best].begin(), widths[best].begin() + lanes);
    ShowErrorResult(best);
    WarnCas(best);
    ShowMessage("Best Phase Width is 0x" + Hex(narrowest));
    ShowMessage("Best Method is 0x" + Hex(best));
    // bestErrorMethod picks the block Save all writes first.
    bestErrorMethod = best;
    Select_Method->SetItemIndex(best);
}

void PhaseSearchPage::RunCrcSearch(int kind) {
    if (!board_.StartBusAction()) return;
    const std::optional<PhaseInputs> inputs = ReadInputs();
    if (!inputs) return;
    Preamble();
    const PhaseSweepResult result = engine_->SweepCrc(*inputs, casStart, casEnd, kind, LogFolder());
    const bool ended = SweepEnded(kind, result);
    // As the error-count search: each method of a sweep that began takes
    // what the sweep measured of it (nothing for a method it did not reach),
    // or none once the link or the scaler stopped it.
    const int methods = kind == 0 ? 1 : kPhaseMethods;
    if (result.started) {
        for (int m = 0; m < methods; ++m) {
            // A method the sweep did not reach gets nullopt from ResultOf, clearing any earlier
            // result.
            crcResults[m] = ended ? ResultOf(engine_->records, kPhaseCrcSet, m) : std::nullopt;
        }
        EmptyFieldsWithoutResult();
    }
    if (!ended) return;
    // A sweep the SDRAM access stopped did not go OK, whatever it measured.
    ShowMessage(result.accessFailed ? kAccessFailed : "Test OK");
    std::optional<int> measuredBest;
    for (int m = 0; m < methods; ++m) {
        // Only a strictly wider window wins, so a tie keeps the lower method.
        if (crcResults[m] && (!measuredBest || crcResults[m]->width > crcResults[*measuredBest]->width)) {
            measuredBest = m;
        }
    }
    // A sweep stopped at its first point measured nothing: the warning is all.
    if (!measuredBest) return;
    const int best = *measuredBest;
    // A preliminary sweep has only method 0, so best is 0 here and crcResults[0] holds a value.
    if (kind == 0) {
        const Result& good = *crcResults[0];
        C_SDR_CAS_LATN->SetText(Hex2(good.cas));
        C_SDR_D_DLY->SetText(Hex2(good.dataDelay));
        C_CRC_Phase_Width->SetText(Hex2(static_cast<uint32_t>(good.width)));
        ShowMessage("CRC Good Phase is 0x" + Hex(good.index));
        ShowMessage("CRC Phase Width is 0x" + Hex(good.width));
        return;
    }
    const Result& chosen = *crcResults[best];
    CB_SDR_CAS_LATN->SetText(Hex2(chosen.cas));
    CB_SDR_D_DLY->SetText(Hex2(chosen.dataDelay));
    CB_SDR_CLK_DLY->SetText(Hex2(chosen.clockDelay));
    CB_SDR_CLK_INV->SetText(Hex2(chosen.clockInvert));
    CB_CRC_Phase_Width->SetText(Hex2(static_cast<uint32_t>(chosen.width)));
    ShowMessage("Best Phase Width is 0x" + Hex(chosen.width));
    ShowMessage("Best Method is 0x" + Hex(best));
    // Button35 applies this method.
    bestCrcMethod = best;
}

void PhaseSearchPage::Phase_search_1stClick() { RunErrorSearch(0); }
void PhaseSearchPage::SearchClick() { RunErrorSearch(1); }
void PhaseSearchPage::Button12Click() { RunCrcSearch(0); }
void PhaseSearchPage::Button13Click() { RunCrcSearch(1); }

void PhaseSearchPage::Select_MethodChange() {
    const int method = Select_Method->ItemIndex();
    // An index of -1, meaning nothing chosen, changes nothing.
    if (method < 0 || method >= kPhaseMethods) return;
    ShowErrorResult(method);
    WarnCas(method);
}

void PhaseSearchPage::WriteTiming(uint8_t cas, uint8_t invert, uint8_t clockDelay,
                                  const std::array<uint8_t, 4>& delays) {
    RegisterRun run(board_.bus);
    // The SDRAM type is read from the radios at apply time, not taken from the search.
    if (!ApplySdramTiming(run, RadioInputs().type, {cas, invert, clockDelay, delays})) ShowNotApplied("Apply", run);
}

void PhaseSearchPage::ApplyError(int method, bool fromBestFields) {
    if (!board_.StartBusAction()) return;
    // The bus action has already started, even when the method or its result is then refused.
    if (method < 0 || method >= kPhaseMethods) return;
    if (!errorResults[method]) {
        ShowMessage(kNoResultToApply);
        return;
    }
    Preamble();
    const LaneResults& lanes = *errorResults[method];
    std::array<uint8_t, 4> delays{};
    for (int lane = 0; lane < 4; ++lane) delays[lane] = lanes[lane].dataDelay;
    // On one-lane boards, the Best Phase apply sends lane 0's delay as lane 1's as well.
    if (fromBestFields && Type1pcs1Mx16->Checked()) delays[1] = delays[0];
    WriteTiming(lanes[0].cas, lanes[0].clockInvert, lanes[0].clockDelay, delays);
}

void PhaseSearchPage::ApplyCrc(std::optional<int32_t> method) {
    if (!board_.StartBusAction()) return;
    // An empty bestCrcMethod, an index out of range or a method without a result sends nothing.
    if (!method || *method < 0 || *method >= kPhaseMethods || !crcResults[*method]) {
        ShowMessage(kNoResultToApply);
        return;
    }
    Preamble();
    const Result& result = *crcResults[*method];
    // A CRC result has one data delay, which all four lanes receive.
    WriteTiming(result.cas, result.clockInvert, result.clockDelay,
                {result.dataDelay, result.dataDelay, result.dataDelay, result.dataDelay});
}

void PhaseSearchPage::Button36Click() { ApplyError(0, false); }
// Best Phase applies the selected method; with nothing chosen, ApplyError refuses the index -1.
void PhaseSearchPage::Button33Click() { ApplyError(Select_Method->ItemIndex(), true); }
void PhaseSearchPage::Button37Click() { ApplyCrc(0); }
void PhaseSearchPage::Button35Click() { ApplyCrc(bestCrcMethod); }

void PhaseSearchPage::Button17Click() {
    if (!board_.StartBusAction()) return;
    const std::string logName = R_Logname->Text();
    if (!LogNameAccepted(logName)) return;
    // A log name "ab" gives "Phase Result-MCU-ab.csv" in the log folder.
    const std::filesystem::path path = LogFolder() / ("Phase Result-MCU-" + logName + ".csv");
    // The file must be writable before the bus is touched; the check creates
    // nothing, so a run that stops leaves the folder as it was.
    std::string error;
    if (!platform::CanWriteFileAtomically(path, &error)) {
        ShowMessage(error);
        return;
    }
    Preamble();
    RegisterRun run(board_.bus);
    const bool oneLane = Type1pcs1Mx16->Checked();
    // Added to the CAS latency to give the SDR_MEM_TYPE value in each block.
    const uint8_t code = PhaseSdramTypeCode(RadioInputs().type);
    // A method no search measured keeps its cells empty; the register read
    // from the scaler is still its own.
    const auto block = [&](std::optional<int32_t> method) {
        // A method is known only when present and in range; an unknown one writes empty cells.
        const bool known = method && *method >= 0 && *method < kPhaseMethods;
        const std::optional<LaneResults> result = known ? errorResults[static_cast<size_t>(*method)] : std::nullopt;
        const auto cell = [&](uint32_t value) { return result ? Line("0x%2X", value) : std::string(); };
        const LaneResults lanes = result.value_or(LaneResults{});
        std::array<uint8_t, 4> delays{};
        for (int lane = 0; lane < 4; ++lane) delays[lane] = lanes[lane].dataDelay;
        // One-lane boards save lane 0's delay as lane 1's, as the Best Phase apply sends it.
        if (oneLane) delays[1] = delays[0];
        std::string text = "SDR_CAS_LATN," + cell(lanes[0].cas) + ",\n";
        for (int lane = 0; lane < 4; ++lane) {
            text += "SDR_CAS_LATN_D" + std::to_string(lane) + "," + cell(lanes[lane].cas) + ",\n";
        }
        text += "SDR_CLK_DLY," + cell(lanes[0].clockDelay) + ",\n";
        text += "SDR_CLK_INV," + cell(lanes[0].clockInvert) + ",\n";
        for (int lane = 0; lane < 4; ++lane) {
            const std::string n = std::to_string(lane);
            text += "SDR_D" + n + "_DLY," + cell(delays[lane]) + ",";
            text += "D" + n + "_Phase_Width," + cell(static_cast<uint32_t>(lanes[lane].width)) + ",\n";
        }
        text += "\nRegister Settings,\nPage 4,\nAddress,Register name,Value(Hex),\n";
        // Read from the scaler in every block, whether or not the method has a result.
        text += Line("0xA2,SDR_CTRL1,0x%2X,\n", ReadSdramControl1(run));
        text += "0xA5,SDR_MEM_TYPE," + cell(static_cast<uint8_t>(code + lanes[0].cas)) + ",\n";
        // Clock invert 1 with delay 3 saves as "0x B", in the "%2X" form.
        text += "0xC0,SDR_CLK_DELAY," + cell(static_cast<uint8_t>(lanes[0].clockInvert * 8 + lanes[0].clockDelay)) +
                ",\n";
        for (int lane = 0; lane < 4; ++lane) {
            text += "0xC" + std::to_string(lane + 1) + ",SDR_DATA_DELAY_" + std::to_string(lane) + "," +
                    cell(delays[lane]) + ",\n";
        }
        return text + "\n";
    };
    std::string text = "Test name," + logName + ",\n";
    text += bestErrorMethod ? Line("Best Phase Result,Method %d,\n", static_cast<uint32_t>(*bestErrorMethod))
                            : std::string("Best Phase Result,,\n");
    text += "Phase fine tune parameter,,Phase_Width,\n" + block(bestErrorMethod);
    text += "Phase Performance,\n";
    // The loop stops after the first failed register read, and the file is then not written.
    for (int m = 0; m < kPhaseMethods && run.Ok(); ++m) {
        text += Line("Phase Result,Method %d,\n", static_cast<uint32_t>(m));
        text += "Phase fine tune parameter,,Phase_Width,\n" + block(m);
    }
    // A register that was not read is not saved as the scaler's.
    if (!run.Ok()) {
        ShowStopped("Save all", run.FailureText());
        return;
    }
    // Written in one atomic step, so a failed write leaves no partial file.
    if (!platform::WriteFileAtomically(path, text, &error)) ShowMessage(error);
}

void PhaseSearchPage::Button34Click() {
    if (!board_.StartBusAction()) return;
    const PhaseInputs inputs = RadioInputs();
    Preamble();
    const PhaseVerifyResult result = engine_->VerifyPhase(inputs);
    const auto showWindow = [this](const std::string& text) {
        for (ui::Edit* field : {V_Phase_L, V_Phase_R, V_Phase_Width}) field->SetText(text);
    };
    const auto zeroFields = [&showWindow] { showWindow("0"); };
    // A link failure empties the three fields and reports through ShowStopped.
    if (!result.linkFailure.empty()) {
        // A verify the link stopped found no window, not one of width 0.
        showWindow("");
        ShowStopped("Phase verify", result.linkFailure);
        return;
    }
    // A verify the scaler stopped (a timing it did not take over) found no
    // window either: none of an earlier verify stays.
    if (!result.checked) {
        showWindow("");
        ShowMessage(kTimingNotApplied);
        return;
    }
    // Instability and a failed access each report and zero the fields, so both messages show when
    // both hold.
    if (!result.check.stable) {
        ShowMessage("Phase verification failed");
        zeroFields();
    }
    if (result.check.AccessFailed()) {
        ShowMessage(kAccessFailed);
        zeroFields();
    }
    if (!result.check.stable || result.check.AccessFailed()) return;
    // No scan after a stable check means the scaler did not take the timing over, so the fields
    // are emptied.
    if (!result.scanned) {
        showWindow("");
        ShowMessage(kTimingNotApplied);
        return;
    }
    // Left, right and width show in hex without padding.
    V_Phase_L->SetText(Hex(result.left));
    V_Phase_R->SetText(Hex(result.right));
    V_Phase_Width->SetText(Hex(result.Width()));
    ShowMessage("Verification complete!!");
}

void PhaseSearchPage::Button32Click() {
    if (!board_.StartBusAction()) return;
    const PhaseInputs inputs = RadioInputs();
    Preamble();
    const CrcCheck check = engine_->CheckCrcStability(inputs);
    // A link failure is reported first; an access failure comes before the pass or fail verdict.
    if (!check.linkFailure.empty()) {
        ShowStopped("CRC test", check.linkFailure);
    } else if (check.AccessFailed()) {
        ShowMessage(kAccessFailed);
    } else {
        ShowMessage(check.stable ? "CRC check Pass!!" : "CRC check failed!!");
    }
}

void PhaseSearchPage::Freeze(FreezeCommand command, const char* caption) {
    if (!board_.StartBusAction()) return;
    Preamble();
    RegisterRun run(board_.bus);
    SendFreezeCommand(run, board_.clock, command);
    // A run that failed on the bus is reported; the command itself reports nothing on success.
    if (!run.Ok()) ShowStopped(caption, run.FailureText());
}

void PhaseSearchPage::Button21Click() { Freeze(FreezeCommand::FreezeOn, "freeze on"); }
void PhaseSearchPage::Button22Click() { Freeze(FreezeCommand::TestOn, "test on"); }
void PhaseSearchPage::Button23Click() { Freeze(FreezeCommand::FreezeOff, "freeze off"); }

void PhaseSearchPage::Button19Click() {
    if (!board_.StartBusAction()) return;
    VivaflowSetting setting;
    try {
        setting.width = ui::StrToInt(Image_W->Text());
        setting.height = ui::StrToInt(Image_H->Text());
        setting.length = ui::StrToInt(Length->Text());
    } catch (const ui::ConversionError& error) {
        ShowMessage(error.what());
        return;
    }
    // A length of 0 is refused before the preamble and before any planning.
    if (setting.length == 0) {
        ShowMessage("Vivaflow Length may not be 0.");
        return;
    }
    setting.bufferBits = RadioInputs().bufferBits;
    Preamble();
    const VivaflowPlan plan = PlanVivaflow(setting);
    // Number and Remain show the plan before anything is sent, even when the run then fails.
    Number->SetText(std::to_string(plan.number));
    Remain->SetText(std::to_string(plan.remain));
    // The warning does not stop the run.
    if (plan.RemainTooLarge()) ShowMessage("Vivaflow remain is too large,\n try another Vivaflow length setting!");
    RegisterRun run(board_.bus);
    const VivaflowStatus status = RunVivaflow(run, board_.clock, setting, plan);
    // A run not applied or failed is reported through ShowNotApplied; the overflow flags are then
    // not shown.
    if (!status.applied || !run.Ok()) {
        ShowNotApplied("Vivaflow para", run);
        return;
    }
    if (status.bufferWriteOverflow) ShowMessage("BUF_W is overflow,\n try another Vivaflow Setting!");
    if (status.bufferReadUnderflow) ShowMessage("BUF_R is underflow,\n try another Vivaflow Setting!");
    if (status.fifoOverflow) ShowMessage("FIFO is overflow,\n try another Vivaflow Setting!");
    if (status.fifoUnderflow) ShowMessage("FIFO is underflow,\n try another Vivaflow Setting!");
}

void PhaseSearchPage::Button26Click() {
    if (!board_.StartBusAction()) return;
    int32_t bank = 0;
    int32_t row = 0;
    int32_t column = 0;
    try {
        bank = ui::StrToInt(OD_bank_s->Text());
        row = ui::StrToInt(OD_row_s->Text());
        column = ui::StrToInt(OD_col_s->Text());
    } catch (const ui::ConversionError& error) {
        ShowMessage(error.what());
        return;
    }
    Preamble();
    RegisterRun run(board_.bus);
    // SetOdStartAddress gets the three numbers exactly as typed, with no range check here.
    if (!SetOdStartAddress(run, bank, row, column)) ShowNotApplied("OD start addr", run);
}

void PhaseSearchPage::Button31Click() {
    if (!board_.StartBusAction()) return;
    double mclk = 0;
    try {
        mclk = ui::StrToFloat(MCLK_Set->Text());
    } catch (const ui::ConversionError& error) {
        ShowMessage(error.what());
        return;
    }
    Preamble();
    const MemoryClockPlan plan = PlanMemoryClock(mclk);
    // The field is rewritten with the clock the plan arrived at, in '.' decimal form.
    MCLK_Set->SetText(ui::GeneralNumber(static_cast<long double>(plan.megahertz), '.'));
    // An out-of-range clock is reported but is still passed to SetMemoryClock.
    if (!plan.InRange()) ShowMessage("MCLK is out of range, try another setting!");
    RegisterRun run(board_.bus);
    if (!SetMemoryClock(run, board_.clock, plan)) ShowNotApplied("MCLK Set", run);
}

void PhaseSearchPage::Button28Click() {
    if (!board_.StartBusAction()) return;
    // Runs the preamble with wait set to false; the bus action starts even when no window is set.
    Preamble(false);
    if (manualWindow == nullptr) return;
    manualWindow->Show();
    // The window is shown before LoadTiming fills it.
    manualWindow->LoadTiming();
}

}  // namespace vex
