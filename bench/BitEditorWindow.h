#pragma once
// "Adjust Window": the bit editor, a borderless window that the connection
// window places inside the main window's panel Panel16. It shows the register
// last selected in a register grid and, with "Quick Adjust" checked, changes
// it at once, bit by bit with the eight boxes or by sweeping a field of bits
// with the scroll bar. Every change is written to the scaler and mirrored
// into PageImage (while it holds the page shown), PrevImage (so the grid
// marks the register as changed) and sgCR.
//
// Each change starts from the value the register's cell of the Control
// Register grid shows (the page shown, as read, written or typed); a
// register whose cell is empty, or of a page not read whole, takes none.
// Only the user's scrolls and box clicks write to the chip: the program's
// own moves of the bar and of its bounds (a fill, a range change, "Quick
// Adjust" switched) and the boxes following a value never do. A write the
// link reports as failed is taken back: the editor, the images (so the
// register's mark) and the grid show what they showed before, and the
// Control Register page's status says so; the bar steps no more until the
// user clicks again.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/CheckBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/ScrollBar.h"

namespace vex {

class BoardAccess;
struct BenchState;
class ControlRegisterPage;

class TAdjustWindow : public ui::Form {
public:
    static constexpr int kBitCount = 8;

    TAdjustWindow(BoardAccess& board, ui::Dialogs& dialogs, BenchState& bench);

    // Gives the editor the Control Register page whose grid sgCR shows its
    // changes. Called once every window exists; a second call just repeats it.
    void Attach(ControlRegisterPage& page);

    // A register grid's selection: shows register reg with the value its
    // Control Register cell shows and, with "Quick Adjust" checked, sets the
    // bar and the boxes to it; the bit range returns to 7 .. 0. Writes
    // nothing to the chip.
    void FillFromSelection(uint8_t reg);
    // The Control Register grid changed (a page read, Enter, a register
    // read back, a page file): the editor shows what its register's cell
    // holds, as a selection would, keeping the bit range. Writes nothing.
    void FollowGrid();

    // "Address:" 0x.., "Value:" (decimal), "Hex Value:" 0x...
    ui::Label* edCR;
    ui::Label* AdjustValue;
    ui::Label* AWhexdata;
    // The value as a scroll position; bounds 0..255 until a bit range
    // narrows them.
    ui::ScrollBar* slCR;
    ui::CheckBox* QuickAdjust;
    // "Quick Adjust Bit Range": the high bit (Edit1) and the low bit (Edit2).
    ui::Edit* Edit1;
    ui::Edit* Edit2;
    // One box per bit of the value.
    ui::CheckBox* CBit7;
    ui::CheckBox* CBit6;
    ui::CheckBox* CBit5;
    ui::CheckBox* CBit4;
    ui::CheckBox* CBit3;
    ui::CheckBox* CBit2;
    ui::CheckBox* CBit1;
    ui::CheckBox* CBit0;
    // CBit0 .. CBit7 by bit number; nullptr outside 0..7.
    ui::CheckBox* CBit(int bit) const;

    // The value being edited, and set while a selection fills the boxes
    // (whose handlers then write nothing).
    struct BitEditorState {
        uint8_t AdjustValue = 0;
        uint8_t BitEditorFill = 0;
    };
    BitEditorState state;

    // Handlers.
    void QuickAdjustClick();
    // CBit7Click .. CBit0Click: box `bit` changed its state.
    void CBitClick(int bit);
    // Each scroll step of the user, with the new position, before the bar
    // takes it.
    void slCRScroll(int position);
    void slCRChange();
    void Edit1Change();
    void Edit2Change();
    void Edit1KeyPress(char& key);
    void Edit2KeyPress(char& key);

private:
    void BuildControls();
    void ConnectHandlers();
    // The register edCR names.
    uint8_t Register() const;
    // The value the Control Register grid shows for reg on the page shown:
    // every change starts from it. Nothing for a cell that shows no hex
    // byte (empty after a read that failed, blank, or typed text that is
    // none) or while the page shown was not read whole, which take no
    // change.
    std::optional<uint8_t> ShownValue(uint8_t reg) const;
    void ShowValue(uint8_t value);
    // The editor's value becomes value (none: the labels show nothing);
    // with "Quick Adjust" checked the bar and the boxes follow it, writing
    // nothing.
    void TakeShownValue(std::optional<uint8_t> value);
    // A change of a register without a value: taken back, and the page's
    // status says why.
    void RefuseNoValue();
    // PageImage and sgCR's cell of reg.
    void StoreValue(uint8_t reg, uint8_t value);
    // Sets the boxes to the bits of value; their handlers only follow.
    void SetBoxes(uint8_t value);
    // Moves the bar without writing.
    void MoveBar(int position);
    // Writes value to reg over the current link, then waits; the page's
    // status tells how it went. False when the write failed.
    bool WriteRegister(uint8_t reg, uint8_t value);
    // What a change replaced, and its taking back when its write failed:
    // the register's image byte and previous byte, the editor's value and
    // the grid cell's text (a value the board gave, or none).
    struct Before {
        uint8_t reg;
        uint8_t image;
        uint8_t previous;
        uint8_t value;
        std::string cell;
    };
    Before Remember(uint8_t reg) const;
    void TakeBack(const Before& before);
    // The range edits' shared step: visible boxes, steps and bounds.
    void ApplyBitRange();
    // A key typed into a range edit; `high` for Edit1.
    void RangeKeyPress(ui::Edit& edit, bool high, char& key);

    BoardAccess& board_;
    BenchState& bench_;
    ControlRegisterPage* page_ = nullptr;
    // edCR's caption as the last change took it; its register is the one
    // written.
    std::string AdjustAddressText;
    // Set while the scroll handler sets the boxes.
    bool BitBoxSync = false;
    // Set while the program itself moves the bar or its bounds.
    bool BarSync = false;
    // The position of the user's last scroll step, until the bar's next
    // change: only a change to it is the user's and writes.
    std::optional<int> scrolledTo_;
    // What the last scroll step replaced, for its write to take back.
    std::optional<Before> beforeScroll_;
    // The last write failed and was taken back: a scroll notification that
    // repeats the value the editor holds marks nothing, as nothing was
    // written.
    bool writeTakenBack_ = false;
    // Set while a change is being written. A notice the link shows then
    // (a bridge that is not installed) runs its own event loop, in which
    // the bar's auto-repeat would step on: such a step is dropped and the
    // repeat ended.
    bool writing_ = false;
};

}  // namespace vex
