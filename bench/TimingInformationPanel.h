#pragma once
// The timing panel of the Control Register tab (GroupBox7): the input timing
// the scaler measured and its display timing, decoded after every page read
// while "Timing Information" is checked; "Measure", which runs the sync
// processor's measurement and shows its result; the measure source button
// and the input list ComboBox4 ("Measure Source:"). A read or write of these
// three that the link reports as failed ends it with the page's failure
// status, showing and writing back nothing it read.

#include <array>
#include <cstdint>
#include <string>

#include "bench/TimingDecoding.h"
#include "device/TimingRegisters.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/PageControl.h"
#include "ui/ScrollBar.h"

namespace vex {

class BoardAccess;
struct BenchState;
class ControlRegisterPage;

class TimingInformationPanel {
public:
    // Polls of register 0x52 before a measurement counts as timed out.
    static constexpr int kMeasurePolls = timing_registers::kMeasurePolls;

    TimingInformationPanel(BoardAccess& board, BenchState& bench, ControlRegisterPage& page, ui::TabSheet& sheet);

    ui::GroupBox* GroupBox7;
    ui::Edit* edIHCS;
    ui::Edit* edIHCW;
    ui::Edit* edIVCS;
    ui::Edit* edIVCL;
    ui::Edit* edDHTP;
    ui::Edit* edDHAS;
    ui::Edit* edDHAE;
    ui::Edit* edDHBS;
    ui::Edit* edDHBE;
    ui::Edit* edDVTL;
    ui::Edit* edDVAS;
    ui::Edit* edDVAE;
    ui::Edit* edDVBS;
    ui::Edit* edDVBE;
    ui::Edit* edDCLK;
    ui::Edit* Edit17;
    ui::Edit* Edit18;
    ui::Edit* Edit19;
    ui::Edit* Edit20;
    ui::Edit* Edit21;
    ui::Edit* Edit22;
    ui::Edit* Edit23;
    ui::Edit* Edit24;
    ui::Edit* Edit25;
    ui::Edit* Edit26;
    ui::Edit* Edit27;
    ui::Edit* Edit28;
    ui::Edit* Edit29;
    ui::Edit* edHF;
    ui::Edit* edVF;
    ui::Edit* Edit31;
    ui::Edit* Edit30;
    ui::Button* Measure;
    ui::Button* source;
    // Hidden: "Phase Adjust" and its scroll bar.
    ui::CheckBox* PhaseAdjust;
    ui::ScrollBar* slPhase;

    // The field of a TimingField.
    ui::Edit* Field(int field) const { return fields_.at(static_cast<size_t>(field)); }
    // The field's text is shown in red.
    bool FieldIsRed(int field) const;

    // Refreshes the fields from the page just read (the page reader holds
    // the bus); the larger models read the display-timing port, the sync
    // high periods and page 1's clock registers. False when one of those
    // reads failed: the fields are then empty.
    bool ShowTimingInfo();
    // Empties every field.
    void Clear();

    // Handlers.
    void TiminginfoClick();
    void MeasureClick();
    void sourceClick();
    void ComboBox4Select();
    void PhaseAdjustClick();

private:
    void Show(const TimingTexts& texts);
    void SetField(int field, const std::string& text);
    void SetFieldRed(int field, bool red);
    void ShowGridCell(uint8_t reg, uint8_t value);
    // Empties the fields a measurement fills, Edit22 included or not.
    void EmptyMeasureFields(bool withResult);
    float Crystal() const;

    BoardAccess& board_;
    BenchState& bench_;
    ControlRegisterPage& page_;
    std::array<ui::Edit*, kTimingFieldCount> fields_{};
};

}  // namespace vex
