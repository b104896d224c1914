#pragma once
// "TestForm": the manual phase window of the Phase Search tab, which steps the
// SDRAM interface timing by hand, fills SDRAM words through the memory access
// port, and holds a few overdrive test switches.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/Form.h"

namespace ui {
class Button;
class Edit;
}  // namespace ui

namespace vex {

class BoardAccess;
class Notices;
class RegisterRun;

class TTestForm : public ui::Form {
public:
    explicit TTestForm(BoardAccess& board, Notices& notices);

    ui::Edit* M_SDR_CAS_LATN;
    ui::Edit* M_SDR_CLK_DLY;
    std::array<ui::Edit*, 4> M_SDR_DLY;  // M_SDR_D0_DLY .. M_SDR_D3_DLY
    ui::Button* Button1;  // "+" CAS
    ui::Button* Button2;  // "-" CAS
    ui::Button* Button5;  // "+" clock
    ui::Button* Button7;  // "-" clock
    ui::Button* Button4;  // "+" data
    ui::Button* Button6;  // "-" data
    ui::Button* Button8;  // "RTC_WR enable"
    ui::Button* Button3;  // "RTC_WR disable"
    ui::Button* Button9;  // "MCU access"
    ui::Edit* R_FIFO_Value;
    ui::Edit* R_FIFO_count;
    ui::Edit* R_SDRAM_bank;
    ui::Edit* R_SDRAM_row;
    ui::Edit* R_SDRAM_col;
    ui::Button* Button10;  // "OD + compression"
    ui::Button* Button11;  // "OD without cpr  (6bits)"
    ui::Button* Button12;  // "OD without cpr  (4bits)"
    ui::Button* Button13;  // "OD/Compression para"
    ui::Button* Button14;  // "OD table"
    ui::Button* Button15;  // "OD off"
    ui::Button* Button16;  // "CMP comparison"

    // Fills the six timing fields from page 4 of the scaler.
    void LoadTiming();

    void Button1Click();
    void Button2Click();
    void Button5Click();
    void Button7Click();
    void Button4Click();
    void Button6Click();
    void Button8Click();
    void Button3Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button15Click();
    void Button16Click();

private:
    // The six timing fields in the order of kManualTimingRegisters.
    std::array<ui::Edit*, 6> TimingFields() const;
    // Steps count timing registers from field first by delta on page 4 and
    // shows each, then one apply.
    void Step(const char* name, size_t first, size_t count, int delta);
    void WriteRtc(const char* caption, uint8_t value);
    // One command on its own run; a failed one is told.
    void RunCommand(const char* caption, const std::function<void(RegisterRun&)>& command);
    void SetOdMode(const char* caption, uint8_t mode);
    void ShowStopped(const std::string& action, const RegisterRun& run);
    // What stopped a step or its apply, or that the timing was not applied.
    void ShowApplied(const std::string& action, const RegisterRun& run, bool applied);

    BoardAccess& board_;
    Notices& notices_;
};

}  // namespace vex
