/*
 * A manual test form for the scaler's SDRAM timing registers and its overdrive and compression
 * commands. Every bus button first asks board_.StartBusAction, then runs one RegisterRun over
 * board_.bus and hands it to a command from the sdram set; a failed run is reported through
 * ShowStopped, and timing writes also through ShowApplied. The six timing fields are kept in the
 * order of kManualTimingRegisters by TimingFields, so LoadTiming and Step can match field k to
 * register k.
 */
#include "tools/ManualPhaseWindow.h"

#include <functional>
#include <span>
#include <string>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/ManualPhaseCommands.h"
#include "device/PhaseSearchEngine.h"
#include "device/RegisterRun.h"
#include "device/SdramInterface.h"
#include "platform/AsciiText.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/Text.h"

namespace vex {

namespace {

using namespace sdram;

// Two-digit hex text for a register value, as the timing fields show it.
std::string Hex2(uint8_t value) { return platform::HexByte(value); }

// The timing fields' places in kManualTimingRegisters.
constexpr size_t kCasField = 0;
// The data delay lanes take places 2 to 5, after CAS latency (0) and clock delay (1), matching
// TimingFields.
constexpr size_t kClockField = 1;
constexpr size_t kFirstDataField = 2;
// The value "OD table" writes to every cell.
constexpr uint8_t kOdTableTestValue = 0x3F;

// The object name is the field's name, and the height is fixed at 21 pixels.
ui::Edit* NewManualField(QWidget* parent, const std::string& name, const std::string& text, int left, int top, int width) {
    auto* edit = new ui::Edit(parent);
    edit->setObjectName(QString::fromStdString(name));
    edit->SetText(text);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

}  // namespace

TTestForm::TTestForm(BoardAccess& board, Notices& notices)
    : ui::Form(notices.dialogs), board_(board), notices_(notices) {
    SetCaption("TestForm");
    SetClientSize(500, 330);
    // The register fields in a column right of their longest label.
    constexpr int kFields = 146;
    ui::Label* casLabel = ui::NewLabel(this, "0xA5:SDR_CAS_LATN", 8, 12);
    M_SDR_CAS_LATN = NewManualField(this, "M_SDR_CAS_LATN", "", kFields, 10, 30);
    casLabel->setBuddy(M_SDR_CAS_LATN);
    // The steppers sit right of the 30-pixel field, at offsets 36 and 64.
    Button1 = ui::NewButton(this, "+", kFields + 36, 8, 25);
    Button2 = ui::NewButton(this, "-", kFields + 64, 8, 25);
    ui::Label* clockLabel = ui::NewLabel(this, "0xC0:SDR_CLK_DLY", 8, 42);
    M_SDR_CLK_DLY = NewManualField(this, "M_SDR_CLK_DLY", "", kFields, 40, 30);
    clockLabel->setBuddy(M_SDR_CLK_DLY);
    Button5 = ui::NewButton(this, "+", kFields + 36, 38, 25);
    Button7 = ui::NewButton(this, "-", kFields + 64, 38, 25);
    ui::NewLabel(this, "0xC1~C4:SDR_D_DLY", 8, 72);
    for (int lane = 0; lane < 4; ++lane) {
        // Lane labels sit above their fields, 36 pixels apart; a field's accessible name adds the
        // caption, for example "SDR_D_DLY D2".
        ui::Label* laneLabel = ui::NewLabel(this, "D" + std::to_string(lane), kFields + 36 * lane, 72);
        M_SDR_DLY[lane] = NewManualField(this, "M_SDR_D" + std::to_string(lane) + "_DLY", "", kFields + 36 * lane, 90, 30);
        M_SDR_DLY[lane]->setAccessibleName(ui::ToQString("SDR_D_DLY " + laneLabel->Caption()));
    }
    // These steppers step all four lanes and sit past the fourth field, which spans offsets 108 to
    // 138.
    Button4 = ui::NewButton(this, "+", kFields + 146, 88, 25);
    Button6 = ui::NewButton(this, "-", kFields + 174, 88, 25);
    // The steppers are named by the registers they step.
    for (auto [button, name] : {std::pair{Button1, "SDR_CAS_LATN +"}, std::pair{Button2, "SDR_CAS_LATN -"},
                                std::pair{Button5, "SDR_CLK_DLY +"}, std::pair{Button7, "SDR_CLK_DLY -"},
                                std::pair{Button4, "SDR_D_DLY +"}, std::pair{Button6, "SDR_D_DLY -"}})
        button->setAccessibleName(name);
    // Every timing field is sized to fit any hex byte text.
    for (ui::Edit* field : {M_SDR_CAS_LATN, M_SDR_CLK_DLY, M_SDR_DLY[0], M_SDR_DLY[1], M_SDR_DLY[2], M_SDR_DLY[3]})
        ui::SetLongestTexts(*field, ui::HexByteTexts());
    Button8 = ui::NewButton(this, "RTC_WR enable", 8, 124, 110);
    Button3 = ui::NewButton(this, "RTC_WR disable", 124, 124, 110);

    Button9 = ui::NewButton(this, "MCU access", 8, 160, 110);
    ui::Label* valueLabel = ui::NewLabel(this, "Value", 124, 164);
    // Starting values for the fill: value 255, count 64, bank, row and column 0.
    R_FIFO_Value = NewManualField(this, "R_FIFO_Value", "255", 170, 160, 40);
    valueLabel->setBuddy(R_FIFO_Value);
    ui::Label* countLabel = ui::NewLabel(this, "FIFO count", 216, 164);
    R_FIFO_count = NewManualField(this, "R_FIFO_count", "64", 290, 160, 40);
    countLabel->setBuddy(R_FIFO_count);
    ui::Label* bankLabel = ui::NewLabel(this, "bank", 8, 194);
    R_SDRAM_bank = NewManualField(this, "R_SDRAM_bank", "0", 40, 190, 40);
    bankLabel->setBuddy(R_SDRAM_bank);
    ui::Label* rowLabel = ui::NewLabel(this, "row", 90, 194);
    R_SDRAM_row = NewManualField(this, "R_SDRAM_row", "0", 120, 190, 40);
    rowLabel->setBuddy(R_SDRAM_row);
    ui::Label* colLabel = ui::NewLabel(this, "col", 170, 194);
    R_SDRAM_col = NewManualField(this, "R_SDRAM_col", "0", 196, 190, 40);
    colLabel->setBuddy(R_SDRAM_col);

    // The OD buttons are placed relative to this group box, not the form.
    auto* od = ui::NewGroupBox(this, "OD test", 8, 222, 484, 100);
    Button10 = ui::NewButton(od, "OD + compression", 8, 20, 150);
    Button11 = ui::NewButton(od, "OD without cpr  (6bits)", 164, 20, 150);
    Button12 = ui::NewButton(od, "OD without cpr  (4bits)", 320, 20, 150);
    Button13 = ui::NewButton(od, "OD/Compression para", 8, 50, 150);
    Button14 = ui::NewButton(od, "OD table", 164, 50, 90);
    Button15 = ui::NewButton(od, "OD off", 260, 50, 90);
    Button16 = ui::NewButton(od, "CMP comparison", 356, 50, 120);

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button5->OnClick = [this] { Button5Click(); };
    Button7->OnClick = [this] { Button7Click(); };
    Button4->OnClick = [this] { Button4Click(); };
    Button6->OnClick = [this] { Button6Click(); };
    Button8->OnClick = [this] { Button8Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button9->OnClick = [this] { Button9Click(); };
    Button10->OnClick = [this] { Button10Click(); };
    Button11->OnClick = [this] { Button11Click(); };
    Button12->OnClick = [this] { Button12Click(); };
    Button13->OnClick = [this] { Button13Click(); };
    Button14->OnClick = [this] { Button14Click(); };
    Button15->OnClick = [this] { Button15Click(); };
    Button16->OnClick = [this] { Button16Click(); };
}

void TTestForm::ShowStopped(const std::string& action, const RegisterRun& run) {
    // A printer port another program holds was told in its own box.
    if (board_.bus.PortRefusedInAction()) return;
    notices_.dialogs.ShowMessage(StoppedText(action, run.FailureText()));
}

void TTestForm::ShowApplied(const std::string& action, const RegisterRun& run, bool applied) {
    // A failed run shows the stopped message; a run that succeeded without the change taking
    // effect shows kTimingNotApplied; otherwise nothing is shown.
    if (!run.Ok()) {
        ShowStopped(action, run);
    } else if (!applied) {
        notices_.dialogs.ShowMessage(kTimingNotApplied);
    }
}

std::array<ui::Edit*, 6> TTestForm::TimingFields() const {
    // Same order as kManualTimingRegisters, so index k of a read or step maps to field k.
    return {M_SDR_CAS_LATN, M_SDR_CLK_DLY, M_SDR_DLY[0], M_SDR_DLY[1], M_SDR_DLY[2], M_SDR_DLY[3]};
}

void TTestForm::LoadTiming() {
    // While the board is yielding, nothing is read and the fields keep what they show.
    if (board_.Yielding()) return;
    RegisterRun run(board_.bus);
    const std::array<uint8_t, 6> values = ReadManualTiming(run);
    // The fields show the scaler's timing or nothing, never an earlier one.
    const std::array<ui::Edit*, 6> fields = TimingFields();
    // On a failed run all six fields are blanked instead of showing stale values.
    for (size_t k = 0; k < values.size(); ++k) fields[k]->SetText(run.Ok() ? Hex2(values[k]) : "");
    if (!run.Ok()) ShowStopped("Manual Phase", run);
}

void TTestForm::Step(const char* name, size_t first, size_t count, int delta) {
    if (!board_.StartBusAction()) return;
    RegisterRun run(board_.bus);
    const TimingStep step =
        StepSdramTiming(run, std::span<const uint8_t>(kManualTimingRegisters).subspan(first, count), delta);
    // Each field shows the value its register was stepped to.
    const std::array<ui::Edit*, 6> fields = TimingFields();
    for (size_t k = 0; k < step.values.size(); ++k) fields[first + k]->SetText(Hex2(step.values[k]));
    // The message names the register and direction, for example "SDR_D_DLY +".
    ShowApplied(std::string(name) + (delta > 0 ? " +" : " -"), run, step.applied);
}

void TTestForm::Button1Click() { Step("SDR_CAS_LATN", kCasField, 1, +1); }
void TTestForm::Button2Click() { Step("SDR_CAS_LATN", kCasField, 1, -1); }
void TTestForm::Button5Click() { Step("SDR_CLK_DLY", kClockField, 1, +1); }
void TTestForm::Button7Click() { Step("SDR_CLK_DLY", kClockField, 1, -1); }
void TTestForm::Button4Click() { Step("SDR_D_DLY", kFirstDataField, 4, +1); }
void TTestForm::Button6Click() { Step("SDR_D_DLY", kFirstDataField, 4, -1); }

void TTestForm::WriteRtc(const char* caption, uint8_t value) {
    if (!board_.StartBusAction()) return;
    RegisterRun run(board_.bus);
    const bool applied = SetRtcWrite(run, value);
    ShowApplied(caption, run, applied);
}

// Enable and disable differ only in the byte written through SetRtcWrite.
void TTestForm::Button8Click() { WriteRtc("RTC_WR enable", 0x88); }
void TTestForm::Button3Click() { WriteRtc("RTC_WR disable", 0x00); }

void TTestForm::Button9Click() {
    if (!board_.StartBusAction()) return;
    int32_t count = 0;
    int32_t value = 0;
    SdramAddress start;
    // All five fields are parsed before any register traffic; the first ConversionError shows its
    // text and nothing is sent.
    try {
        count = ui::StrToInt(R_FIFO_count->Text());
        value = ui::StrToInt(R_FIFO_Value->Text());
        start.row = ui::StrToInt(R_SDRAM_row->Text());
        start.bank = ui::StrToInt(R_SDRAM_bank->Text());
        start.column = ui::StrToInt(R_SDRAM_col->Text());
    } catch (const ui::ConversionError& error) {
        notices_.dialogs.ShowMessage(error.what());
        return;
    }
    RegisterRun run(board_.bus);
    // Only the low byte of value is sent, so 255 stays 255 and 256 becomes 0.
    FillSdramWords(run, static_cast<uint8_t>(value), count, start);
    if (!run.Ok()) ShowStopped("MCU access", run);
}

// Shared wrapper: start the bus action, run the command on one RegisterRun, and report a failure
// under the caption.
void TTestForm::RunCommand(const char* caption, const std::function<void(RegisterRun&)>& command) {
    if (!board_.StartBusAction()) return;
    RegisterRun run(board_.bus);
    command(run);
    if (!run.Ok()) ShowStopped(caption, run);
}

void TTestForm::SetOdMode(const char* caption, uint8_t mode) {
    // mode is captured by value, since the lambda runs inside RunCommand.
    RunCommand(caption, [mode](RegisterRun& run) { SetBufferMode(run, mode); });
}

void TTestForm::Button10Click() { SetOdMode("OD + compression", kOdWithCompression); }
void TTestForm::Button11Click() { SetOdMode("OD without cpr  (6bits)", kOdSixBits); }
void TTestForm::Button12Click() { SetOdMode("OD without cpr  (4bits)", kOdFourBits); }
void TTestForm::Button15Click() { SetOdMode("OD off", kOdOff); }
// A plain function converts to the std::function argument directly, with no lambda needed.
void TTestForm::Button13Click() { RunCommand("OD/Compression para", SetOdCompressionParameters); }
void TTestForm::Button14Click() {
    // Every table cell gets kOdTableTestValue.
    RunCommand("OD table", [](RegisterRun& run) { FillOdTable(run, kOdTableTestValue); });
}
void TTestForm::Button16Click() { RunCommand("CMP comparison", StartCompressionCompare); }

}  // namespace vex
