#pragma once
// "EDID": one EDID image of 128 or 256 bytes in a hex grid, its text files,
// its checksums, the checksum calculator, and the transfers to and from the
// monitor's EDID EEPROM over the selected link.

#include <array>
#include <cstdint>
#include <string>

#include "ui/Form.h"

class QPainter;
class QRect;
class QToolBar;

namespace ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Memo;
class PageControl;
class RadioGroup;
class StringGrid;
class TabSheet;
struct DrawState;
}  // namespace ui

namespace vex {

class VexContext;
class TForm1;

// The window's image, shared by all its handlers.
struct EdidImageState {
    std::array<uint8_t, 256> Data{};
    // Data as it was when the last Read EEPROM started.
    std::array<uint8_t, 256> Backup{};
    int Length = 128;
    int BaseSlot = 0;
    int ExtSlot = 0;
    bool ColorMark = false;
    // No read has reached its grid refresh yet: no colour marks.
    bool FirstDisplay = true;
};

class TfEDID : public ui::Form {
public:
    static constexpr int kTabBinConfig = 0;
    static constexpr int kTabGetCheckSum = 1;
    // Attempts of one page write, and of the read-back, before giving up.
    static constexpr int kWriteAttempts = 50;
    // Pause after a refused attempt on the printer port, so that 50 attempts
    // outlast the slowest write cycle.
    static constexpr uint32_t kRetryPauseMs = 1;
    // The calculator's buffer; only the first 127 bytes are summed.
    static constexpr int kCalculatorBytes = 300;

    explicit TfEDID(VexContext& app);

    EdidImageState EdidImage;
    // The result window; the program sets it after creating both.
    TForm1* Form1 = nullptr;

    QToolBar* ToolBar1;
    ui::Button* tlOpen;
    ui::Button* tlSave;
    ui::Button* BtoG;
    ui::Button* GtoB;
    ui::Button* ReadEE;
    ui::Button* WriteEE;
    ui::PageControl* PageControl1;
    std::array<ui::TabSheet*, 9> Pages{};

    // "BIN/Programing Config"
    ui::StringGrid* sgCR;
    ui::Edit* slv_addr;
    ui::RadioGroup* cbEDID_length;
    ui::ComboBox* cbByte_Num;
    ui::Button* UpdateCheckSum;
    ui::Edit* eOldCheckSum1;
    ui::Edit* eNewCheckSum1;
    ui::Edit* eOldCheckSum2;
    ui::Edit* eNewCheckSum2;
    ui::CheckBox* ColorMark;

    // "Get CheckSum"
    ui::Memo* mEDID_Data1;
    ui::Memo* mEDID_Data2;
    ui::Button* bGet_EDID_Data1;
    ui::Button* bGet_EDID_Data2;
    ui::Edit* eGet_EDID_Data1;
    ui::Edit* eGet_EDID_Data2;
    ui::Button* Button3;
    ui::Button* Button4;

    void FormCreate();
    void sgCRSelectCell(int col, int row, bool& canSelect);
    void sgCRSetEditText(int col, int row, const std::string& text);
    void sgCRKeyPress(char& key);
    void sgCRDrawCell(int col, int row, const QRect& rect, const ui::DrawState& state, QPainter& painter);
    void ColorMarkClick();
    void tlOpenClick();
    void tlSaveClick();
    void UpdateCheckSumClick();
    void bGet_EDID_Data1Click();
    void bGet_EDID_Data2Click();
    void Button3Click();
    void Button4Click();
    void ReadEEClick();
    void WriteEEClick();

    // Whether the grid draws the cell red: the mark is on, a read has been
    // shown, and the byte differs from the one before that read.
    bool CellMarked(int col, int row) const;
    // Writes byte i's two hex digits into its cell.
    void ShowByte(int i);

private:
    void BuildToolBar();
    void BuildConfigPage(ui::TabSheet& page);
    void BuildCheckSumPage(ui::TabSheet& page);
    // EdidImage.Length from "EDID length".
    void TakeLength();
    uint8_t SlaveAddress() const;
    int PageSize() const;
    void ShowResult(const std::string& text);
    void FileError(const std::string& error);
    // The write's page loop and read-back; the result text.
    std::string WriteAndVerify(uint8_t slave, int pageSize);

    VexContext& app_;
};

}  // namespace vex
