/*
 * The Gamma tab's controls and click handlers, which move gamma data between a grid of decimal
 * values, the `values_` table, the packed `bytes_` tables, the memo's firmware text, a gamma table
 * file and the chip. Conversions run grid → `values_` → `bytes_` → memo text, or memo text →
 * `bytes_` → `values_` → grid. File load and save go through `values_` only. `bytesGiven_` marks
 * the channels whose byte tables a conversion filled, and Write To IC refuses any chosen channel
 * without that mark. Channel and type are read from the radio group and the type list at each
 * click.
 */
#include "tools/GammaPage.h"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "context/SettingNames.h"
#include "context/SettingsStore.h"
#include "device/GammaWrites.h"
#include "device/McuHalt.h"
#include "device/RegisterRun.h"
#include "platform/AtomicFile.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/LongestTexts.h"
#include "ui/NoValueCells.h"

namespace vex {

namespace {

constexpr const char* kErrorCaption = "Error Message";

// An image-only button of 40 × 32 pixels: empty caption, an arrow picture and a hover hint.
ui::Button* NewArrowButton(QWidget* parent, ui::Picture arrow, const std::string& hint, int left, int top) {
    ui::Button* button = ui::NewButton(parent, "", left, top, 40, 32);
    button->SetPicture(arrow);
    button->SetHint(hint);
    return button;
}

}  // namespace

GammaPage::GammaPage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet)
    : board_(board), notices_(notices), settings_(settings) {
    BuildControls(sheet);
    // The stored type is set before `OnChange` is assigned on the next line, so loading it cannot
    // run `GTTypeComboxChange` and write the setting back.
    LoadGammaType();
    GTTypeCombox->OnChange = [this] { GTTypeComboxChange(); };
    GT_Grid->OnKeyPress = [this](char& key) { GT_GridKeyPress(key); };
    BtnGT2FW->OnClick = [this] { BtnGT2FWClick(); };
    BtnFW2GT->OnClick = [this] { BtnFW2GTClick(); };
    Btn_GTClear->OnClick = [this] { Btn_GTClearClick(); };
    Btn_GTSave->OnClick = [this] { Btn_GTSaveClick(); };
    Btn_GTLoad->OnClick = [this] { Btn_GTLoadClick(); };
    Btn_MemoClear->OnClick = [this] { Btn_MemoClearClick(); };
    Btn_WriteIC->OnClick = [this] { Btn_WriteICClick(); };
    Btn_Enable->OnClick = [this] { Btn_EnableClick(); };
    Btn_Disable->OnClick = [this] { Btn_DisableClick(); };
}

void GammaPage::BuildControls(ui::TabSheet& sheet) {
    GTTypeCombox = ui::NewComboBox(&sheet, {"NewGammaTable", "OldGammaTable"}, 8, 8, 140);
    // Item 1 is the Old type; `LoadGammaType` replaces this choice right after the controls are
    // built.
    GTTypeCombox->SetItemIndex(1);
    GTTypeCombox->setAccessibleName("Gamma Type");
    GT_Grid = new ui::StringGrid(&sheet);
    GT_Grid->setAccessibleName("Gamma table");
    GT_Grid->SetColCount(4);
    // Row 0 holds the column headings, so the 256 levels take rows 1 to 256.
    GT_Grid->SetRowCount(kLevels + 1);
    GT_Grid->SetDefaultColWidth(48);
    GT_Grid->SetDefaultRowHeight(18);
    GT_Grid->SetEditing(true);
    // The grid offers no context menu.
    GT_Grid->setContextMenuPolicy(Qt::PreventContextMenu);
    // Grid and memo end above the page's bottom; both scroll.
    constexpr int kListHeight = 426;
    GT_Grid->SetBounds(8, 40, 4 * 49 + 24, kListHeight);
    // Sizes the cells for "1023", the widest value a level can hold.
    ui::SetLongestTexts(*GT_Grid, {std::to_string(kGammaMaxValue)});
    for (int level = 0; level < kLevels; ++level) GT_Grid->SetCells(0, level + 1, std::to_string(level));
    GT_Grid->SetCells(1, 0, "R");
    GT_Grid->SetCells(2, 0, "G");
    GT_Grid->SetCells(3, 0, "B");

    // The tool buttons stand 16 pixels right of the grid; the memo and the right-hand column are
    // placed from this x.
    const int tools = GT_Grid->x() + GT_Grid->width() + 16;
    Btn_GTSave = ui::NewButton(&sheet, "Save", tools, GT_Grid->y(), 75);
    Btn_GTLoad = ui::NewButton(&sheet, "Load", tools, GT_Grid->y() + 30, 75);
    Btn_GTClear = ui::NewButton(&sheet, "Clear", tools, GT_Grid->y() + 60, 75);
    Btn_GTClear->setAccessibleName("Clear gamma table");
    BtnGT2FW = NewArrowButton(&sheet, ui::Picture::ArrowRight, "Gamma table to firmware code", tools + 18, 220);
    BtnFW2GT = NewArrowButton(&sheet, ui::Picture::ArrowLeft, "Firmware code to gamma table", tools + 18, 264);

    const int memoLeft = tools + 91;
    MemoFW = new ui::Memo(&sheet);
    MemoFW->SetWordWrap(false);
    MemoFW->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoFW->SetBounds(memoLeft, GT_Grid->y(), 380, kListHeight);
    MemoFW->setAccessibleName("Firmware code");

    const int right = memoLeft + 396;
    RGBRadioGroup = new ui::RadioGroup(&sheet);
    RGBRadioGroup->SetItems({"R", "G", "B", "All"});
    RGBRadioGroup->SetColumns(4);
    RGBRadioGroup->SetItemIndex(0);
    RGBRadioGroup->SetBounds(right, GT_Grid->y(), 200, 56);
    Btn_MemoClear = ui::NewButton(&sheet, "Clear", right, GT_Grid->y() + 68, 120);
    Btn_WriteIC = ui::NewButton(&sheet, "Write To IC", right, GT_Grid->y() + 98, 120);
    Btn_Enable = ui::NewButton(&sheet, "Enable Gamma", right, GT_Grid->y() + 128, 120);
    Btn_Disable = ui::NewButton(&sheet, "Disable Gamma", right, GT_Grid->y() + 158, 120);
    Btn_MemoClear->setAccessibleName("Clear firmware code");
    ProBar_WriteGT = new ui::ProgressBar(&sheet);
    ProBar_WriteGT->SetBounds(right, GT_Grid->y() + 192, 200, 18);
    // Hidden until Write To IC runs, and hidden again when it ends.
    ProBar_WriteGT->SetVisible(false);
}

void GammaPage::LoadGammaType() {
    uint32_t gammaType = 0;
    settings_.LoadParam(&gammaType, setting::kGammaType);
    // The stored number is used directly as the list index: 0 is New and 1 is Old.
    GTTypeCombox->SetItemIndex(static_cast<int32_t>(gammaType));
}

void GammaPage::GTTypeComboxChange() {
    const int32_t index = GTTypeCombox->ItemIndex();
    // Stores the index only; the tables are not repacked until the next conversion.
    settings_.SetParam(&index, setting::kGammaType);
}

void GammaPage::GT_GridKeyPress(char& key) {
    // Setting the key to 0 drops it, so a minus sign or letter cannot be typed; pasted text can
    // still reach a cell, and `GammaGridExchange` reads it as 0.
    if ((key < '0' || key > '9') && key != '\b') key = 0;
}

void GammaPage::ErrorMessage(const std::string& text) { notices_.dialogs.MessageBox(text, kErrorCaption, ui::MB_OK); }

void GammaPage::StoppedMessage(const std::string& action, const RegisterRun& run) {
    // A printer port another program holds was told in its own box.
    if (board_.bus.PortRefusedInAction()) return;
    ErrorMessage(StoppedText(action, run.FailureText()));
}

// GridToTable reads all three channels whatever channel is chosen. For example, an empty cell left
// by Clear becomes 0 in `values_`.
void GammaPage::GammaGridExchange(Exchange direction) {
    for (int c = 0; c < kGammaChannels; ++c) {
        for (int k = 0; k < kLevels; ++k) {
            if (direction == Exchange::TableToGrid) {
                GT_Grid->SetCells(c + 1, k + 1, std::to_string(values_[c][k]));
                continue;
            }
            try {
                values_[c][k] = ui::StrToInt(GT_Grid->Cells(c + 1, k + 1));
            } catch (const ui::ConversionError&) {
                values_[c][k] = 0;
            }
        }
    }
}

void GammaPage::ClearValues() {
    // Only the values and the grid are emptied; `bytes_`, `bytesGiven_` and the memo keep the last
    // conversion, so Write To IC can still send it.
    values_ = {};
    for (int c = 0; c < kGammaChannels; ++c) {
        for (int k = 0; k < kLevels; ++k) GT_Grid->SetCells(c + 1, k + 1, "");
    }
}

void GammaPage::BtnGT2FWClick() {
    // The grid is read first so that edits not yet read are packed.
    GammaGridExchange(Exchange::GridToTable);
    // Values that do not fit the format would be packed into other bits.
    if (!GammaValuesPackable(values_, Channel(), Type())) {
        ErrorMessage("Error Gamma Table");
        return;
    }
    GammaValuesToBytes(values_, bytes_, Channel(), Type());
    // With All (3) chosen, the range is 0 to 3, and all three channels are marked.
    GiveBytes(GammaChannelsOf(Channel()), true);
    MemoFW->SetLines(GammaFirmwareLines(bytes_, Channel(), Type()));
}

void GammaPage::GiveBytes(GammaChannelRange range, bool given) {
    for (int c = range.first; c < range.end; ++c) bytesGiven_[static_cast<size_t>(c)] = given;
}

void GammaPage::BtnFW2GTClick() {
    bool converted = false;
    bool filled = true;
    GammaTextToken notAByte;
    // `bytes_` is filled in place; each outcome below decides whether the result stands.
    switch (GammaFirmwareTextToBytes(MemoFW->Text(), bytes_, Channel(), Type(), &notAByte)) {
        case GammaTextRead::Converted: converted = true; break;
        case GammaTextRead::NotAByte:
            // The tables and the grid stay as they were: nothing was converted.
            ErrorMessage(ui::NotANumberText(
                "Firmware code to gamma table", "line " + std::to_string(notAByte.line), {0},
                [&notAByte](int) { return notAByte.text; }, "hex byte", "not done"));
            return;
        case GammaTextRead::NoCode:
            // Nothing read: the tables keep what they held, with or without a value.
            converted = true;
            filled = false;
            break;
        // Reaching this case leaves `converted` false, so the partial read is thrown away below.
        case GammaTextRead::TooShort: ErrorMessage("too short code"); break;
        case GammaTextRead::TooLong:
            converted = notices_.dialogs.MessageBox("too long code, still convert?", "Warning Message",
                                                    ui::MB_OKCANCEL) == ui::IDOK;
            break;
    }
    if (!converted) {
        // All three channels are wiped and unmarked, not only the chosen one, so no earlier
        // conversion can be written afterwards.
        bytes_ = {};
        bytesGiven_ = {};
        return;
    }
    if (filled) GiveBytes(GammaChannelsOf(Channel()), true);
    // NoCode also passes here: the unchanged bytes are unpacked again, which can overwrite grid
    // edits with the last conversion.
    GammaBytesToValues(bytes_, values_, Channel(), Type());
    GammaGridExchange(Exchange::TableToGrid);
}

void GammaPage::Btn_GTLoadClick() {
    GT_OpenDlg.filter = "Text files (*.txt)|*.txt";
    const std::optional<std::string> chosen = notices_.dialogs.OpenFile(GT_OpenDlg);
    if (!chosen) return;
    GT_OpenDlg.fileName = *chosen;
    std::string text;
    std::string error;
    // The size bound refuses an oversized file before its text is read.
    if (!platform::ReadWholeFile(*chosen, text, &error, kMaxGammaFileBytes)) {
        notices_.dialogs.ShowMessage(error);
        return;
    }
    // The file is read into a copy: a refused one leaves the table and the
    // grid as they were.
    GammaValues loaded = values_;
    switch (GammaFileParse(text, loaded)) {
        case GammaFileRead::BadNumber:
            ErrorMessage("Error Gamma Table");
            return;
        case GammaFileRead::TooShort:
            ErrorMessage("The file is too short");
            return;
        // A file with extra text after the 256th line still loads; the message only warns.
        case GammaFileRead::TooLong: ErrorMessage("The file is longer than gamma table"); break;
        case GammaFileRead::Loaded: break;
    }
    values_ = loaded;
    GammaGridExchange(Exchange::TableToGrid);
}

void GammaPage::Btn_GTSaveClick() {
    // Disabled while the dialog and the write run, so the shared save dialog is not reopened
    // meanwhile.
    Btn_GTSave->SetEnabled(false);
    // The file holds what the grid shows, with cells that are not numbers written as 0.
    GammaGridExchange(Exchange::GridToTable);
    GT_SaveDlg.filter = "Text files (*.txt)";
    if (const std::optional<std::string> chosen = notices_.dialogs.SaveFile(GT_SaveDlg)) {
        GT_SaveDlg.fileName = *chosen;
        std::string name = *chosen;
        // The extension is added only when ".txt" appears nowhere in the name; "a.txt.bak" is kept
        // as it is.
        if (name.find(".txt") == std::string::npos) name += ".txt";
        std::string error;
        if (!platform::WriteFileAtomically(name, GammaFileText(values_), &error)) {
            notices_.dialogs.ShowMessage(error);
        }
    }
    Btn_GTSave->SetEnabled(true);
}

void GammaPage::Btn_GTClearClick() { ClearValues(); }

void GammaPage::Btn_MemoClearClick() {
    MemoFW->Clear();
    // The byte tables and their marks go with the text, so Write To IC refuses until a new
    // conversion.
    bytes_ = {};
    bytesGiven_ = {};
}

void GammaPage::Btn_WriteICClick() {
    // Nothing is checked or shown when the bus cannot be taken.
    if (!board_.StartBusAction()) return;
    const GammaChannelRange channels = GammaChannelsOf(Channel());
    // A table no conversion filled would go out as zeros the memo never showed.
    std::string noValue;
    int without = 0;
    for (int c = channels.first; c < channels.end; ++c) {
        if (bytesGiven_[static_cast<size_t>(c)]) continue;
        // Builds the refused channels' letters from the radio items, such as "R, B".
        noValue += (noValue.empty() ? "" : ", ") + RGBRadioGroup->Items().at(static_cast<size_t>(c));
        ++without;
    }
    if (without > 0) {
        ErrorMessage("Write To IC not sent: the firmware code of " + noValue + (without == 1 ? " holds" : " hold") +
                     " no value; convert the gamma table or the firmware code first.");
        return;
    }
    ProBar_WriteGT->SetPosition(0);
    ProBar_WriteGT->SetVisible(true);
    Btn_WriteIC->SetEnabled(false);
    // The check's result does not stop the write.
    HaltMcuAndCheck(board_.bus);

    const int count = GammaByteCount(Type());
    // One step per byte: All with Old gives 384 × 3 = 1152 steps.
    ProBar_WriteGT->SetMax(count * (channels.end - channels.first));
    std::vector<GammaChannelBytes> tables;
    for (int c = channels.first; c < channels.end; ++c) {
        // Only the first `count` bytes go out, so Old sends 384 of the 387 array entries.
        tables.push_back({c, std::span<const uint8_t>(bytes_[c].data(), static_cast<size_t>(count))});
    }
    RegisterRun run(board_.bus);
    // The run stops at the first write the link reports as failed.
    WriteGammaTables(run, tables, [this] { ProBar_WriteGT->SetPosition(ProBar_WriteGT->Position() + 1); });
    // Restored whether or not the run succeeded, before any error box is shown.
    Btn_WriteIC->SetEnabled(true);
    ProBar_WriteGT->SetVisible(false);
    if (!run.Ok()) StoppedMessage("Write To IC", run);
}

void GammaPage::SetGammaBit(bool enabled) {
    // Enable and Disable share this path and differ only in the flag and the action name in the
    // error text.
    if (!board_.StartBusAction()) return;
    RegisterRun run(board_.bus);
    SetGammaEnabled(run, enabled);
    if (!run.Ok()) StoppedMessage(enabled ? "Enable Gamma" : "Disable Gamma", run);
}

void GammaPage::Btn_EnableClick() { SetGammaBit(true); }

void GammaPage::Btn_DisableClick() { SetGammaBit(false); }

}  // namespace vex
