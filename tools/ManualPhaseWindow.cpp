#include "tools/ManualPhaseWindow.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "context/VexContext.h"
#include "tools/PhaseSearchEngine.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"

namespace vex {

namespace {

using sdram::kPageSelect;

std::string Hex2(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

ui::Edit* NewManualField(QWidget* parent, const std::string& name, const std::string& text, int left, int top, int width) {
    auto* edit = new ui::Edit(parent);
    edit->setObjectName(QString::fromStdString(name));
    edit->SetText(text);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

}  // namespace

TTestForm::TTestForm(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("TestForm");
    SetClientSize(500, 330);
    ui::NewLabel(this, "0xA5:SDR_CAS_LATN", 8, 12);
    M_SDR_CAS_LATN = NewManualField(this, "M_SDR_CAS_LATN", "", 130, 10, 30);
    Button1 = ui::NewButton(this, "+", 166, 8, 25);
    Button2 = ui::NewButton(this, "-", 194, 8, 25);
    ui::NewLabel(this, "0xC0:SDR_CLK_DLY", 8, 42);
    M_SDR_CLK_DLY = NewManualField(this, "M_SDR_CLK_DLY", "", 130, 40, 30);
    Button5 = ui::NewButton(this, "+", 166, 38, 25);
    Button7 = ui::NewButton(this, "-", 194, 38, 25);
    ui::NewLabel(this, "0xC1~C4:SDR_D_DLY", 8, 72);
    for (int lane = 0; lane < 4; ++lane) {
        ui::NewLabel(this, "D" + std::to_string(lane), 130 + 36 * lane, 72);
        M_SDR_DLY[lane] = NewManualField(this, "M_SDR_D" + std::to_string(lane) + "_DLY", "", 130 + 36 * lane, 90, 30);
    }
    Button4 = ui::NewButton(this, "+", 276, 88, 25);
    Button6 = ui::NewButton(this, "-", 304, 88, 25);
    Button8 = ui::NewButton(this, "RTC_WR enable", 8, 124, 110);
    Button3 = ui::NewButton(this, "RTC_WR disable", 124, 124, 110);

    Button9 = ui::NewButton(this, "MCU access", 8, 160, 110);
    ui::NewLabel(this, "Value", 124, 164);
    R_FIFO_Value = NewManualField(this, "R_FIFO_Value", "255", 170, 160, 40);
    ui::NewLabel(this, "FIFO count", 216, 164);
    R_FIFO_count = NewManualField(this, "R_FIFO_count", "64", 290, 160, 40);
    ui::NewLabel(this, "bank", 8, 194);
    R_SDRAM_bank = NewManualField(this, "R_SDRAM_bank", "0", 40, 190, 40);
    ui::NewLabel(this, "row", 90, 194);
    R_SDRAM_row = NewManualField(this, "R_SDRAM_row", "0", 120, 190, 40);
    ui::NewLabel(this, "col", 170, 194);
    R_SDRAM_col = NewManualField(this, "R_SDRAM_col", "0", 196, 190, 40);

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

void TTestForm::Write(uint8_t reg, uint8_t value) { app_.link.RegWrite(reg, value); }

uint8_t TTestForm::Read(uint8_t reg) {
    std::array<uint8_t, 16> value{};
    app_.link.RegRead(reg, 1, false, value);
    return value[0];
}

void TTestForm::ApplyTiming() {
    if (!SdramApplyTiming(app_.link)) app_.services.dialogs.ShowMessage(kTimingNotApplied);
}

void TTestForm::LoadTiming() {
    if (app_.Yielding()) return;
    std::lock_guard lock(app_.link.BusMutex());
    Write(kPageSelect, 4);
    M_SDR_CAS_LATN->SetText(Hex2(Read(0xA5)));
    M_SDR_CLK_DLY->SetText(Hex2(Read(0xC0)));
    for (int lane = 0; lane < 4; ++lane) M_SDR_DLY[lane]->SetText(Hex2(Read(static_cast<uint8_t>(0xC1 + lane))));
}

void TTestForm::Step(std::initializer_list<std::pair<uint8_t, ui::Edit*>> registers, int delta) {
    if (app_.Yielding()) return;
    {
        std::lock_guard lock(app_.link.BusMutex());
        Write(kPageSelect, 4);
        for (const auto& [reg, field] : registers) {
            const auto value = static_cast<uint8_t>(Read(reg) + delta);
            Write(reg, value);
            field->SetText(Hex2(value));
        }
    }
    ApplyTiming();
}

void TTestForm::Button1Click() { Step({{0xA5, M_SDR_CAS_LATN}}, +1); }
void TTestForm::Button2Click() { Step({{0xA5, M_SDR_CAS_LATN}}, -1); }
void TTestForm::Button5Click() { Step({{0xC0, M_SDR_CLK_DLY}}, +1); }
void TTestForm::Button7Click() { Step({{0xC0, M_SDR_CLK_DLY}}, -1); }
void TTestForm::Button4Click() {
    Step({{0xC1, M_SDR_DLY[0]}, {0xC2, M_SDR_DLY[1]}, {0xC3, M_SDR_DLY[2]}, {0xC4, M_SDR_DLY[3]}}, +1);
}
void TTestForm::Button6Click() {
    Step({{0xC1, M_SDR_DLY[0]}, {0xC2, M_SDR_DLY[1]}, {0xC3, M_SDR_DLY[2]}, {0xC4, M_SDR_DLY[3]}}, -1);
}

void TTestForm::WriteRtc(uint8_t value) {
    if (app_.Yielding()) return;
    {
        std::lock_guard lock(app_.link.BusMutex());
        Write(kPageSelect, 4);
        Write(0xB1, value);
    }
    ApplyTiming();
}

void TTestForm::Button8Click() { WriteRtc(0x88); }
void TTestForm::Button3Click() { WriteRtc(0x00); }

void TTestForm::Button9Click() {
    if (app_.Yielding()) return;
    int32_t count = 0;
    int32_t value = 0;
    int32_t row = 0;
    int32_t bank = 0;
    int32_t column = 0;
    try {
        count = ui::StrToInt(R_FIFO_count->Text());
        value = ui::StrToInt(R_FIFO_Value->Text());
        row = ui::StrToInt(R_SDRAM_row->Text());
        bank = ui::StrToInt(R_SDRAM_bank->Text());
        column = ui::StrToInt(R_SDRAM_col->Text());
    } catch (const ui::ConversionError& error) {
        app_.services.dialogs.ShowMessage(error.what());
        return;
    }
    std::lock_guard lock(app_.link.BusMutex());
    Write(kPageSelect, 4);
    for (int b = 0; b < 32; ++b) {
        Write(0xBB, static_cast<uint8_t>(b));
        Write(0xBC, static_cast<uint8_t>(value));
        Write(0xBB, 0x00);
    }
    // Columns step by 4; a bank's end carries the column's place within a
    // group of four into the next bank, bank 1's end into the next row.
    for (int written = 0; written < count && row < 2048; ++written) {
        Write(0xB8, static_cast<uint8_t>(row >> 6));
        Write(0xB9, static_cast<uint8_t>(row * 4 + bank));
        Write(0xBA, static_cast<uint8_t>(column));
        Write(0xBB, 0x00);
        Write(0xBB, 0x80);
        Write(0xBB, 0x00);
        column += 4;
        if (column >= 256) {
            column -= 256;
            if (++bank > 1) {
                bank = 0;
                ++row;
            }
        }
    }
}

void TTestForm::SetPage3Mode(uint8_t value) {
    if (app_.Yielding()) return;
    std::lock_guard lock(app_.link.BusMutex());
    Write(kPageSelect, 3);
    Write(0xA1, value);
}

void TTestForm::Button10Click() { SetPage3Mode(0xD8); }
void TTestForm::Button11Click() { SetPage3Mode(0xC8); }
void TTestForm::Button12Click() { SetPage3Mode(0xCA); }
void TTestForm::Button15Click() { SetPage3Mode(0x00); }

void TTestForm::Button13Click() {
    if (app_.Yielding()) return;
    std::lock_guard lock(app_.link.BusMutex());
    Write(kPageSelect, 3);
    Write(0xA4, 0x80);
    Write(0xA7, 0x03);
    Write(0xA8, 0x48);
    Write(0xA5, 0x00);
    Write(0xA6, 0x9E);
    Write(0xB1, 0x3F);
}

void TTestForm::Button14Click() {
    if (app_.Yielding()) return;
    std::lock_guard lock(app_.link.BusMutex());
    for (int i = 0; i <= 32; ++i) {
        for (int j = 0; j <= 32; ++j) {
            if (i == 32 && j == 32) break;
            Write(kPageSelect, 3);
            Write(0xAE, static_cast<uint8_t>(i + 0x80));
            Write(0xAF, static_cast<uint8_t>(j + 0xC0));
            Write(0xB0, 0x3F);
        }
    }
}

void TTestForm::Button16Click() {
    if (app_.Yielding()) return;
    std::lock_guard lock(app_.link.BusMutex());
    Write(kPageSelect, 3);
    const uint8_t mode = Read(0xA1);
    const uint8_t control = Read(0xA2);
    Write(0xA1, static_cast<uint8_t>(mode | 0x20));
    Write(0xA2, static_cast<uint8_t>(control | 0x10));
}

}  // namespace vex
