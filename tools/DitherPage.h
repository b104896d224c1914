#pragma once
// The "Dither Tool" tab: edits the scaler's dither table and dither sequence
// table, converts them from and to the firmware's array text, fills them with
// random permutations, and writes them into the chip through its dither
// ports.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/DitherCodec.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Edit.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/ProgressBar.h"
#include "ui/RadioGroup.h"

namespace vex {

class BoardAccess;
class Notices;
class RegisterRun;

class DitherPage {
public:
    DitherPage(BoardAccess& board, Notices& notices, ui::TabSheet& sheet);

    // Entry (c, r, k) at c * 16 + r * 4 + k; the fields are named
    // ed_Dither_Table_c_r_k.
    std::array<ui::Edit*, kDitherTableEntries> ed_Dither_Table{};
    // Entry (c, i) at c * 32 + i; named ed_Dither_Sequence_c_i.
    std::array<ui::Edit*, kDitherSequenceEntries> ed_Dither_Sequence{};

    ui::Memo* tM_Dither_Table;
    ui::Memo* tM_Dither_Sequence_Table;
    ui::Memo* tM_Dither_Table_Output;
    ui::Memo* tM_Dither_Sequence_Table_Output;
    ui::Button* Check_Dither_Table;
    ui::Button* Get_Dither_Table;
    ui::Button* Btn_ToIC;
    ui::ProgressBar* ProgBar_Dither;
    ui::RadioGroup* RadioGroupBits;
    ui::CheckBox* CheckBoxR;
    ui::CheckBox* CheckBoxG;
    ui::CheckBox* CheckBoxB;
    ui::CheckBox* CheckBoxSeq;
    ui::CheckBox* CheckBoxTable;
    ui::Button* BtnRandom;

    // The random generator "Random" seeds with the time in seconds; tests
    // replace either.
    std::function<DitherNext(uint32_t seedSeconds)> makeGenerator = SeededDitherGenerator;
    std::function<uint32_t()> secondsNow;

    // Handlers.
    void Check_Dither_TableClick();
    void Get_Dither_TableClick();
    void BtnRandomClick();
    void RadioGroupBitsClick();
    void Btn_ToICClick();

    // The arrays into the edit fields, as decimal text.
    void ShowDitherTableForTool();
    void ShowDitherSequenceTableForTool();

private:
    void BuildControls(ui::TabSheet& sheet);
    // Reads all 144 fields; a field that is not a number, or is out of its
    // range, is reported and gives false.
    bool ReadFields(DitherTable& table, DitherSequence& sequence);
    // Format from fields already read.
    void ShowOutput(const DitherTable& table, const DitherSequence& sequence);
    // The chip write of the packed bytes by ScalerType; it stops at the
    // first access the link reports as failed, which run then names.
    void WriteTables(RegisterRun& run, const DitherBytes& sequenceBytes, const DitherBytes& tableBytes);

    BoardAccess& board_;
    Notices& notices_;
    DitherTable table_{};
    DitherSequence sequence_{};
};

}  // namespace vex
