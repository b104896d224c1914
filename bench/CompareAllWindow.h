#pragma once
// "Compare": the compare-all window, the registers and port sub-registers of
// a backup read-all dump beside the current dump. Equal lines are pale
// yellow, differing lines red and ticked. With "Open Write Function" ticked,
// a double click on a differing line writes its backup value back to the
// chip and shows the value read back (CompareWriteBack.cpp).
//
// Modeless; the main window's "Compare" and "Load File" buttons and the
// "load Compare Files" window fill and show it.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "bench/DumpCompare.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/CheckListBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"

namespace vex {

class BoardAccess;
class Notices;
class TfMainForm;
struct WriteBackResult;

class TCompareAllForm : public ui::Form {
public:
    static constexpr int kItemHeight = 13;
    static constexpr int kMaxClientWidth = 205;
    static constexpr int kDesignClientHeight = 596;

    explicit TCompareAllForm(BoardAccess& board, Notices& notices);

    // Gives the window the main window: the two dump paths of the Control
    // Register page, the shared save dialog and the register help. Called
    // once every window exists.
    void Attach(TfMainForm& mainWindow);

    ui::Label* Label1;  // "Registers"
    ui::Label* Label2;  // "BackUp"
    ui::Label* Label3;  // "Current"
    ui::CheckListBox* CheckListBoxAllRegister;
    ui::Label* LabelScalerType;  // "Scaler Type："
    ui::Edit* ScalerType;
    ui::Label* LabelCount;  // "Difference Count："
    ui::Edit* NumCount;
    ui::CheckBox* CheckBoxNotEqual;  // "List Different Registers"
    ui::CheckBox* FilterCompCheck;   // "Filter All Registers"
    ui::CheckBox* CheckBoxWrite;     // "Open Write Function"
    ui::Button* SaveFile;            // "Save Result"

    // The model slot of the compared dumps' header; -1 before a compare.
    int32_t DumpSlot = -1;
    // The double-click write-back is armed ("Open Write Function").
    bool WriteBackArmed = true;

    // Hidden, list cleared, the three boxes ticked: what "ReadAll",
    // "Compare" and "Load File" do before they compare.
    void Reset();

    // Clears the list and fills it with the compare of the two dumps under
    // the boxes' options; false, with a message, when they cannot be
    // compared (the list stays empty then).
    bool CompareReadAllDumps(std::istream& backup, std::istream& current);
    // Opens the two paths the Control Register page keeps and compares them;
    // a file that cannot be opened gives a message and an empty list.
    bool CompareKeptDumps();

    // Handlers.
    void FormShow();
    void FormClose(ui::CloseAction& action);
    void FormResize();
    void CheckBoxNotEqualMouseUp();
    void FilterCompCheckMouseUp();
    void CheckBoxWriteClick();
    void CheckListBoxAllRegisterDrawItem(int index, const QRect& rect, bool selected, QPainter& painter);
    void CheckListBoxAllRegisterKeyDown(int& key, Qt::KeyboardModifiers shift);
    void CheckListBoxAllRegisterMouseDown();
    void CheckListBoxAllRegisterDblClick();
    void SaveFileClick();

    // The register help of the selected line.
    void ShowCompareLineHelp();

    // The write-back (CompareWriteBack.cpp). Register reg of page (port item
    // index, or kPlainRegisterIndex), its backup value: halts the MCU,
    // detects the model and writes the value under the right page; `global`
    // marks a line of the non-paged run or the global section.
    void WriteBackRegister(int reg, int index, uint8_t value, int page, bool global);
    // Writes and reads back on a page with pageRegister selected (0: the
    // model has no page register), and puts the value read into the
    // selected line.
    void WriteBackOnPage(int reg, int index, uint8_t value, int page, uint8_t pageRegister);
    // One sub-register of a banked port, at line `position` of the list.
    void WriteBackBankedLine(const std::string& line, int32_t slot, int position);
    // The message of a write-back that failed, or the value read back into
    // line `position`; reg is the register read back.
    void ShowWriteBack(const WriteBackResult& result, int reg, int position);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
    // Clears the list and re-runs the compare of the kept paths.
    void Recompare();
    std::vector<std::string> Lines() const;
    // The value read back replaces the line's current value.
    void ShowReadBack(int position, uint8_t value);

    BoardAccess& board_;
    Notices& notices_;
    TfMainForm* mainWindow_ = nullptr;
    bool resizing_ = false;
};

}  // namespace vex
