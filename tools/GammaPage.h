#pragma once
// The "Gamma" tab: edits the scaler's red, green and blue gamma curves in a
// grid of decimal values, loads and saves them as a gamma table file, packs
// them into the firmware's "NewGammaTable" or "OldGammaTable" bytes and their
// source text, writes the bytes into the chip's gamma port, and switches the
// chip's gamma on and off.

#include <array>

#include "tools/GammaCodec.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Dialogs.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/ProgressBar.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

namespace vex {

class BoardAccess;
class Notices;
class SettingsStore;

class GammaPage {
public:
    static constexpr int kLevels = kGammaLevels;
    // RGBRadioGroup's items: R, G, B, All.
    static constexpr int kAll = kGammaAllChannels;

    GammaPage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet);

    ui::ComboBox* GTTypeCombox;
    // 4 columns x 257 rows: the level in column 0, R, G and B in 1 to 3.
    ui::StringGrid* GT_Grid;
    ui::Button* BtnGT2FW;
    ui::Button* BtnFW2GT;
    ui::RadioGroup* RGBRadioGroup;
    ui::Button* Btn_GTClear;
    // "Save"; the read-all dump's copy disables it while it uses the save
    // dialog the two share.
    ui::Button* Btn_GTSave;
    ui::Button* Btn_GTLoad;
    ui::Memo* MemoFW;
    ui::Button* Btn_MemoClear;
    ui::Button* Btn_WriteIC;
    ui::ProgressBar* ProBar_WriteGT;
    ui::Button* Btn_Enable;
    ui::Button* Btn_Disable;
    // The tab's save dialog, shared with the read-all dump and the compare
    // windows: each user sets the filter before running it, and the name
    // chosen last is proposed next time.
    ui::FileDialogOptions GT_SaveDlg;
    // The tab's open dialog, shared the same way with the compare windows.
    ui::FileDialogOptions GT_OpenDlg;

    // The value table and the byte tables.
    const GammaValues& Values() const { return values_; }
    const GammaBytes& Bytes() const { return bytes_; }

    // Handlers.
    void BtnGT2FWClick();
    void BtnFW2GTClick();
    void Btn_GTLoadClick();
    void Btn_GTSaveClick();
    void Btn_GTClearClick();
    void Btn_MemoClearClick();
    void Btn_WriteICClick();
    void Btn_EnableClick();
    void Btn_DisableClick();
    void GTTypeComboxChange();
    // Only the digits and backspace reach a cell.
    void GT_GridKeyPress(char& key);

    // Grid to value table (each cell as a decimal number, 0 when it is not
    // one), or the table to the grid.
    enum class Exchange { GridToTable, TableToGrid };
    void GammaGridExchange(Exchange direction);

private:
    void BuildControls(ui::TabSheet& sheet);
    // The stored gamma type as the list's item; a value that cannot be read leaves
    // no type chosen.
    void LoadGammaType();
    int Channel() const { return RGBRadioGroup->ItemIndex(); }
    int Type() const { return GTTypeCombox->ItemIndex(); }
    void ClearValues();
    void ErrorMessage(const std::string& text);
    // Halts the MCU and sets or clears the gamma bit of register 0x67 when
    // it differs.
    void SetGammaBit(bool enabled);

    // The channels of range whose byte tables a conversion filled.
    void GiveBytes(GammaChannelRange range, bool given);

    BoardAccess& board_;
    Notices& notices_;
    SettingsStore& settings_;
    GammaValues values_{};
    GammaBytes bytes_{};
    // The channels whose byte tables a conversion filled (the values by
    // BtnGT2FW, the firmware code by BtnFW2GT); the others hold no value
    // (zero at start, after "Clear" of the memo or a text refused), and
    // Write To IC sends none of them.
    std::array<bool, kGammaChannels> bytesGiven_{};
};

}  // namespace vex
