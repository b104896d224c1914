/*
 * Builds the Dither Tool tab and links its controls to handlers. The handlers move the dither
 * tables between the input memos, the 144 number fields, the output memos and the chip. table_ and
 * sequence_ hold what "Check" parses and what "Random" fills, and the two Show methods copy them
 * into the fields. "Get" and "Write To IC" read the fields again, leave those arrays untouched,
 * and pack and format what they read. "Write To IC" also halts the MCU, detects the board's model
 * and writes the checked tables while a progress bar counts the writes.
 */
#include "tools/DitherPage.h"

#include <ctime>
#include <span>
#include <stdexcept>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/DitherWrites.h"
#include "device/McuHalt.h"
#include "device/RegisterRun.h"
#include "link/ScalerModels.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Dialogs.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {


// The text the input memos start with, one line per colour. DitherTextBytes only looks from each
// "x" onward, so the leading blank of the sequence lines does not matter.
constexpr const char* kTableStart[] = {
    "0x07,0xf8,0x69,0x1e,0xad,0x52,0xc3,0xb4,",
    "0xad,0x52,0xc3,0xb4,0x07,0xf8,0x69,0x1e,",
    "0xad,0x52,0x69,0x1e,0xc3,0xb4,0x07,0xf8,",
};
constexpr const char* kSequenceStart[] = {
    " 0xe4,0xa2,0x05,0x37,0xf6,0x31,0x69,0xcb,",
    " 0x1f,0xd2,0xb0,0xe6,0x45,0x1b,0x87,0xc6,",
    " 0x9e,0xb4,0xc6,0x38,0xd4,0xdb,0x12,0x1b,",
};

ui::Memo* NewMemo(QWidget* parent, const std::string& caption, int left, int top) {
    ui::Label* label = ui::NewLabel(parent, caption, left, top);
    auto* memo = new ui::Memo(parent);
    label->setBuddy(memo);
    memo->SetWordWrap(false);
    // The memo sits 18 pixels below its caption.
    memo->SetBounds(left, top + 18, 330, 66);
    return memo;
}

ui::Edit* NewEntry(QWidget* parent, const std::string& name, int left, int top, int width) {
    auto* edit = new ui::Edit(parent);
    // The object name is the field name that ReadEntry puts in its range error.
    edit->setObjectName(QString::fromStdString(name));
    edit->SetText("0");
    edit->SetBounds(left, top, width, 21);
    return edit;
}

std::string Name(const ui::Edit& edit) { return edit.objectName().toStdString(); }

// A field's value in 0..highest; ConversionError for a text that is no number,
// std::out_of_range naming the field for a number outside the range.
uint8_t ReadEntry(const ui::Edit& edit, int highest) {
    const int32_t value = ui::StrToInt(edit.Text());
    // Example: "16" in the first table field reports "ed_Dither_Table_0_0_0: 16 is not in the
    // range 0 to 15".
    if (value < 0 || value > highest) {
        throw std::out_of_range(Name(edit) + ": " + std::to_string(value) + " is not in the range 0 to " +
                                std::to_string(highest));
    }
    return static_cast<uint8_t>(value);
}

}  // namespace

DitherPage::DitherPage(BoardAccess& board, Notices& notices, ui::TabSheet& sheet) : board_(board), notices_(notices) {
    // secondsNow gets its default here, while makeGenerator gets its default where it is declared.
    // Tests may replace either one after construction.
    secondsNow = [] { return static_cast<uint32_t>(std::time(nullptr)); };
    BuildControls(sheet);
    // The handlers are linked only after BuildControls, because the buttons must exist first.
    Check_Dither_Table->OnClick = [this] { Check_Dither_TableClick(); };
    Get_Dither_Table->OnClick = [this] { Get_Dither_TableClick(); };
    Btn_ToIC->OnClick = [this] { Btn_ToICClick(); };
    BtnRandom->OnClick = [this] { BtnRandomClick(); };
    RadioGroupBits->OnClick = [this] { RadioGroupBitsClick(); };
}

void DitherPage::BuildControls(ui::TabSheet& sheet) {
    tM_Dither_Table = NewMemo(&sheet, "Dither Table Input ( 3* 4* 8 )", 8, 4);
    tM_Dither_Sequence_Table = NewMemo(&sheet, "Dither Sequence Table Input ( 3* 32 )", 348, 4);
    tM_Dither_Table_Output = NewMemo(&sheet, "Dither Table Output ( 3* 4* 8 )", 8, 92);
    tM_Dither_Sequence_Table_Output = NewMemo(&sheet, "Dither Sequence Table  Output  ( 3* 32 )", 348, 92);
    tM_Dither_Table->SetLines({kTableStart[0], kTableStart[1], kTableStart[2]});
    tM_Dither_Sequence_Table->SetLines({kSequenceStart[0], kSequenceStart[1], kSequenceStart[2]});

    const int right = 692;
    Check_Dither_Table = ui::NewButton(&sheet, "Check_Dither_Table", right, 22, 220);
    Get_Dither_Table = ui::NewButton(&sheet, "Get_Dither_Table_For_Firmware", right, 52, 220);
    Btn_ToIC = ui::NewButton(&sheet, "Write To IC", right, 82, 220);
    BtnRandom = ui::NewButton(&sheet, "Random", right, 112, 220);
    RadioGroupBits = new ui::RadioGroup(&sheet);
    RadioGroupBits->SetItems({"6 bits", "8 bits"});
    RadioGroupBits->SetColumns(2);
    RadioGroupBits->SetItemIndex(kDitherSixBits);
    RadioGroupBits->SetBounds(right, 142, 220, 56);
    CheckBoxR = ui::NewCheckBox(&sheet, "R", right, 204, 50);
    CheckBoxG = ui::NewCheckBox(&sheet, "G", right + 56, 204, 50);
    CheckBoxB = ui::NewCheckBox(&sheet, "B", right + 112, 204, 50);
    CheckBoxSeq = ui::NewCheckBox(&sheet, "Sequence", right, 228, 110);
    CheckBoxTable = ui::NewCheckBox(&sheet, "Table", right + 116, 228, 90);
    // Every box starts checked, so "Random" fills all three colours of both tables and "Write To
    // IC" writes both tables.
    for (ui::CheckBox* box : {CheckBoxR, CheckBoxG, CheckBoxB, CheckBoxSeq, CheckBoxTable}) box->SetChecked(true);

    static constexpr const char* kColours[] = {"R", "G", "B"};
    // Dither table: one 4 x 4 block per colour, side by side.
    for (int c = 0; c < kDitherColours; ++c) {
        const int left = 8 + c * 160;
        ui::NewLabel(&sheet, kColours[c], left, 184);
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                const std::string name =
                    "ed_Dither_Table_" + std::to_string(c) + "_" + std::to_string(r) + "_" + std::to_string(k);
                ui::Edit* entry = NewEntry(&sheet, name, left + 16 + k * 34, 184 + r * 24, 30);
                entry->setAccessibleName(QString("Dither Table %1 row %2 column %3").arg(kColours[c]).arg(r + 1).arg(k + 1));
                ui::SetLongestTexts(*entry, {"15"});
                // Same index layout as DitherTable, so field i shows table_[i] and is read into
                // table[i].
                ed_Dither_Table[c * 16 + r * 4 + k] = entry;
            }
        }
    }
    // Sequence table: one row of 32 entries per colour.
    for (int c = 0; c < kDitherColours; ++c) {
        const int top = 290 + c * 26;
        ui::NewLabel(&sheet, kColours[c], 8, top);
        for (int i = 0; i < 32; ++i) {
            const std::string name = "ed_Dither_Sequence_" + std::to_string(c) + "_" + std::to_string(i);
            ui::Edit* entry = NewEntry(&sheet, name, 24 + i * 28, top, 26);
            entry->setAccessibleName(QString("Dither Sequence %1 entry %2").arg(kColours[c]).arg(i + 1));
            ui::SetLongestTexts(*entry, {"3"});
            // Same layout as DitherSequence: field c * 32 + i holds entry i of colour c.
            ed_Dither_Sequence[c * 32 + i] = entry;
        }
    }

    ProgBar_Dither = new ui::ProgressBar(&sheet);
    ProgBar_Dither->SetBounds(8, 380, 640, 18);
    // Visible only while "Write To IC" runs.
    ProgBar_Dither->SetVisible(false);
}

void DitherPage::ShowDitherTableForTool() {
    // Every field is rewritten from table_, including colours that "Random" skipped. A value typed
    // into a field, and never loaded through "Check", is replaced by what table_ holds.
    for (int i = 0; i < kDitherTableEntries; ++i) ed_Dither_Table[i]->SetText(std::to_string(table_[i]));
}

void DitherPage::ShowDitherSequenceTableForTool() {
    for (int i = 0; i < kDitherSequenceEntries; ++i) ed_Dither_Sequence[i]->SetText(std::to_string(sequence_[i]));
}

void DitherPage::Check_Dither_TableClick() {
    // Each memo is parsed on its own. A memo with fewer than 24 "x" marks leaves the remaining
    // bytes, and so their entries, at 0.
    sequence_ = DitherSequenceFromBytes(DitherTextBytes(tM_Dither_Sequence_Table->Text()));
    ShowDitherSequenceTableForTool();
    table_ = DitherTableFromBytes(DitherTextBytes(tM_Dither_Table->Text()));
    ShowDitherTableForTool();
}

bool DitherPage::ReadFields(DitherTable& table, DitherSequence& sequence) {
    try {
        // All table fields are read before the sequence fields, and the first bad field stops the
        // read. Callers use the arrays only when the result is true, because they may be partly
        // filled.
        for (int i = 0; i < kDitherTableEntries; ++i) table[i] = ReadEntry(*ed_Dither_Table[i], 15);
        for (int i = 0; i < kDitherSequenceEntries; ++i) sequence[i] = ReadEntry(*ed_Dither_Sequence[i], 3);
        return true;
    } catch (const ui::ConversionError& error) {
        notices_.dialogs.ShowMessage(error.what());
    } catch (const std::out_of_range& error) {
        notices_.dialogs.ShowMessage(error.what());
    }
    return false;
}

void DitherPage::ShowOutput(const DitherTable& table, const DitherSequence& sequence) {
    // Clearing first leaves exactly three lines, one per colour, in each output memo.
    tM_Dither_Table_Output->Clear();
    tM_Dither_Sequence_Table_Output->Clear();
    for (int c = 0; c < kDitherColours; ++c) tM_Dither_Table_Output->AddLine(DitherTableLine(table, c));
    for (int c = 0; c < kDitherColours; ++c) tM_Dither_Sequence_Table_Output->AddLine(DitherSequenceLine(sequence, c));
}

void DitherPage::Get_Dither_TableClick() {
    DitherTable table{};
    DitherSequence sequence{};
    // ReadFields has already reported a bad field, so nothing else is needed on failure.
    if (ReadFields(table, sequence)) ShowOutput(table, sequence);
}

void DitherPage::BtnRandomClick() {
    // A new generator on each click. With the default one, two clicks within the same second use
    // the same seed and give the same draws.
    const DitherNext next = makeGenerator(secondsNow());
    const bool colours[] = {CheckBoxR->Checked(), CheckBoxG->Checked(), CheckBoxB->Checked()};
    if (CheckBoxTable->Checked()) {
        // Any index other than the eight-bit item is treated as six bits.
        const int mode = RadioGroupBits->ItemIndex() == kDitherEightBits ? kDitherEightBits : kDitherSixBits;
        for (int c = 0; c < kDitherColours; ++c) {
            if (!colours[c]) continue;
            // Table blocks draw first, in colour order. The sequence's draws then continue the
            // same generator, so they depend on how many blocks were drawn.
            const DitherBlock block = DitherRandomBlock(mode, next);
            for (int r = 0; r < 4; ++r) {
                for (int k = 0; k < 4; ++k) table_[c * 16 + r * 4 + k] = block[r][k];
            }
        }
        ShowDitherTableForTool();
    }
    if (CheckBoxSeq->Checked()) {
        for (int c = 0; c < kDitherColours; ++c) {
            if (!colours[c]) continue;
            // Eight permutation draws fill a colour's 32 entries, four at a time.
            for (int g = 0; g < 8; ++g) {
                const auto& permutation = DitherPermutations()[next() % 24];
                for (int j = 0; j < 4; ++j) sequence_[c * 32 + 4 * g + j] = permutation[j];
            }
        }
    }
    // Shown even when "Sequence" is unchecked; the fields then show sequence_ unchanged.
    ShowDitherSequenceTableForTool();
}

// Switching the bit mode fills the selected tables again at once.
void DitherPage::RadioGroupBitsClick() { BtnRandomClick(); }

void DitherPage::Btn_ToICClick() {
    // When the bus action cannot start, nothing happens and the button stays enabled.
    if (!board_.StartBusAction()) return;
    Btn_ToIC->SetEnabled(false);
    DitherTable table{};
    DitherSequence sequence{};
    // No bus work has been done yet, so the button only needs to be enabled again.
    if (!ReadFields(table, sequence)) {
        Btn_ToIC->SetEnabled(true);
        return;
    }
    ShowOutput(table, sequence);
    const DitherBytes tableBytes = DitherTableBytes(table);
    const DitherBytes sequenceBytes = DitherSequenceBytes(sequence);

    // 24 steps per checked table: 48 with both checked, 0 with neither.
    const int maximum = (CheckBoxSeq->Checked() ? kDitherBytes : 0) + (CheckBoxTable->Checked() ? kDitherBytes : 0);
    ProgBar_Dither->SetMax(maximum);
    ProgBar_Dither->SetPosition(0);
    ProgBar_Dither->SetVisible(true);

    // The MCU is halted before the model is detected or any table is written.
    HaltMcu(board_.bus);
    // Without the board's model the tables' layout is not known: nothing is
    // written.
    const bool identified = board_.models.Detect().has_value();
    RegisterRun run(board_.bus);
    if (identified) WriteTables(run, sequenceBytes, tableBytes);

    // The bar is filled only after a complete write of an identified board. It is hidden straight
    // after.
    if (identified && run.Ok()) ProgBar_Dither->SetPosition(ProgBar_Dither->Max());
    Btn_ToIC->SetEnabled(true);
    ProgBar_Dither->SetVisible(false);
    // A printer port another program holds was told in its own box.
    if (board_.bus.PortRefusedInAction()) return;
    // A missing model and a failed run each give their own message, naming "Write To IC" as the
    // stopped action.
    if (!identified) {
        notices_.dialogs.ShowMessage(StoppedText("Write To IC", kBoardSilent));
    } else if (!run.Ok()) {
        notices_.dialogs.ShowMessage(StoppedText("Write To IC", run.FailureText()));
    }
}

void DitherPage::WriteTables(RegisterRun& run, const DitherBytes& sequenceBytes, const DitherBytes& tableBytes) {
    const ScalerModelRow* model = ScalerModelRowOf(board_.bus.ScalerType());
    // An unknown scaler type is reported in its own box, and nothing is written.
    if (model == nullptr) {
        notices_.dialogs.MessageBox("Unknown scaler", "warning", ui::MB_OK);
        return;
    }
    DitherWrite write;
    write.layout = model->dither;
    // Only checked tables are put into the write; an unchecked one is left as the DitherWrite
    // default.
    if (CheckBoxSeq->Checked()) write.sequence = sequenceBytes;
    if (CheckBoxTable->Checked()) write.table = tableBytes;
    write.eightBits = RadioGroupBits->ItemIndex() == kDitherEightBits;
    // Each progress call moves the bar forward by one step.
    WriteDitherTables(run, write, [this] { ProgBar_Dither->SetPosition(ProgBar_Dither->Position() + 1); });
}

}  // namespace vex
