// The OD tab's edits: the cell commit with its sign correction, the mouse
// selection, one level of undo and redo, and the ratio, step and adjust
// edits.

#include <QRect>
#include <algorithm>

#include "context/BoardAccess.h"
#include "tools/OdPage.h"
#include "ui/Keys.h"

namespace vex {

// Handles the OD grid's interactive edits: committing a typed cell, marking cells with the mouse,
// one level of undo and redo, and the ratio, step and adjust edits. A cell edit begins in
// ODGridGetEditText, which records the cell and its starting value. Enter goes through TakeEdit to
// OdCommitEdit, while any other way out restores the starting value. The marks_ array, one entry
// per cell in OdAt order, is shared by the selection, the commit, the step edit and the adjust
// edit, and ClearODMarks resets it. Each bulk edit copies the grid into working_ and calls
// OdSaveUndo before it changes cells, so GoBack shows the grid as it was before that edit.
void OdPage::ClearODMarks() {
    marks_.fill(kUnmarked);
    ODGrid->viewport()->update();
}

// Only the buttons change; undo_ and redo_ keep their contents but can no longer be shown.
void OdPage::ResetODUndo() {
    GoBack->SetEnabled(false);
    GoForward->SetEnabled(false);
}

// Cell editing.

void OdPage::ODGridGetEditText(int column, int row) {
    editColumn_ = column;
    editRow_ = row;
    // The value the cell gets back if the edit ends without Enter, and the baseline a commit
    // compares against.
    editStartValue_ = CellValue(column, row);
    editStarted_ = true;
}

void OdPage::ODGridKeyDown(int& key) {
    // The key becomes 0 only when an open editor was closed here, so the grid does not act on the
    // same Return; F3KeyDown is still called and acts only on F3.
    if (key == ui::vk::Return && editStarted_ && TakeEdit()) key = 0;
    F3KeyDown(key);
}

bool OdPage::TakeEdit() {
    // The editor hands its text to the cell first, so that the commit has
    // the last word on it.
    const bool editorOpen = ODGrid->EditorMode();
    // Closing the editor first writes its text into the cell, so OdCommitEdit reads what was
    // typed.
    if (editorOpen) ODGrid->SetEditorMode(false);
    enterPressed_ = true;
    OdCommitEdit();
    return editorOpen;
}

void OdPage::OdCommitEdit() {
    // A column or row below 1 means no data cell was recorded, so there is nothing to commit or
    // restore.
    if (editColumn_ < 1 || editRow_ < 1) return;
    if (!enterPressed_ || !editStarted_) {
        // An edit left without Enter: the cell gets its value back, once;
        // with no edit pending the cell keeps what later edits gave it.
        if (editStarted_) SetCellValue(editColumn_, editRow_, editStartValue_);
        editStarted_ = false;
        return;
    }
    enterPressed_ = false;
    editStarted_ = false;
    const int32_t typed = CellValue(editColumn_, editRow_);
    // An unchanged value is neither sign-corrected nor marked.
    if (typed == editStartValue_) return;
    // With correction on, typing 5 at row 2, column 3 (above the diagonal) stores -5, and anything
    // typed at row 3, column 3 stores 0.
    const int32_t stored = OdCommittedValue(editRow_, editColumn_, typed, InputCorrection != 0);
    SetCellValue(editColumn_, editRow_, stored);
    // The committed cell is marked selected, so the next SingleWrite or F3 writes it.
    marks_[size_t(OdAt(editRow_, editColumn_))] = kSelected;
    RepaintCell(editColumn_, editRow_);
}

void OdPage::ODGridClick() {
    // A click that opened the editor on the edited cell leaves no edit.
    const bool editingHere = ODGrid->EditorMode() && ODGrid->Col() == editColumn_ && ODGrid->Row() == editRow_;
    if (!editingHere) OdCommitEdit();
    if (dragged_) {
        dragged_ = false;
        ODGrid->viewport()->update();
    }
}

// Selection.

std::optional<std::pair<int, int>> OdPage::CellAt(int x, int y) const {
    // Shifts the point by the viewport's top-left so it is compared in the same frame as CellRect.
    const QPoint at = QPoint(x, y) + ODGrid->viewport()->geometry().topLeft();
    int column = 0;
    int row = 0;
    // Scans the columns along row 1 and stops at the first hit; the rows are scanned along column
    // 1 below.
    for (int c = 1; c <= kOdSize && column == 0; ++c) {
        const QRect cell = ODGrid->CellRect(c, 1);
        if (at.x() >= cell.left() && at.x() <= cell.right()) column = c;
    }
    for (int r = 1; r <= kOdSize && row == 0; ++r) {
        const QRect cell = ODGrid->CellRect(1, r);
        if (at.y() >= cell.top() && at.y() <= cell.bottom()) row = r;
    }
    if (column == 0 || row == 0) return std::nullopt;
    return std::pair{column, row};
}

void OdPage::ODGridMouseDown(int x, int y) {
    mouseDown_ = true;
    const auto cell = CellAt(x, y);
    // A press outside the data cells stores 0, which ODGridMouseMove treats as no anchor for a
    // rectangle.
    pressColumn_ = cell ? cell->first : 0;
    pressRow_ = cell ? cell->second : 0;
    lowColumn_ = highColumn_ = pressColumn_;
    lowRow_ = highRow_ = pressRow_;
    // Each new press starts a fresh selection.
    ClearODMarks();
}

void OdPage::ODGridMouseUp() { mouseDown_ = false; }

void OdPage::ODGridMouseMove(int x, int y) {
    if (!mouseDown_) return;
    const auto cell = CellAt(x, y);
    if (!cell) return;
    const auto [column, row] = *cell;
    // This tells ODGridClick to repaint the grid once the button is released.
    dragged_ = true;
    // Trail mode marks every cell passed over and never unmarks one.
    if (mode_ == SelectionMode::Trail) {
        marks_[size_t(OdAt(row, column))] = kSelected;
        RepaintCell(column, row);
        return;
    }
    if (pressColumn_ < 1 || pressRow_ < 1) return;  // pressed outside the data cells
    const int left = std::min(pressColumn_, column);
    const int right = std::max(pressColumn_, column);
    const int top = std::min(pressRow_, row);
    const int bottom = std::max(pressRow_, row);
    // The bounds grow to the largest rectangle this drag has covered, so cells left behind when it
    // shrinks are still visited; pressing at (2,2), dragging to (5,5) and back to (3,3) unmarks
    // columns and rows 4 to 5.
    lowColumn_ = std::min(lowColumn_, left);
    highColumn_ = std::max(highColumn_, right);
    lowRow_ = std::min(lowRow_, top);
    highRow_ = std::max(highRow_, bottom);
    for (int c = lowColumn_; c <= highColumn_; ++c) {
        for (int r = lowRow_; r <= highRow_; ++r) {
            int32_t& mark = marks_[size_t(OdAt(r, c))];
            const bool inside = c >= left && c <= right && r >= top && r <= bottom;
            // Only cells whose mark changes are repainted.
            if (!inside && mark != kUnmarked) {
                mark = kUnmarked;
                RepaintCell(c, r);
            } else if (inside && mark == kUnmarked) {
                mark = kSelected;
                RepaintCell(c, r);
            }
        }
    }
}

void OdPage::BitBtn6Click() { mode_ = SelectionMode::Rectangle; }

void OdPage::BitBtn7Click() { mode_ = SelectionMode::Trail; }

// Undo and redo.

void OdPage::OdSaveUndo() {
    // There is one level: each save overwrites the last undo and drops any redo.
    undo_ = GridValues();
    GoBack->SetEnabled(true);
    GoForward->SetEnabled(false);
}

void OdPage::GoBackClick() {
    board_.bus.ArmNotice();
    // Captures the grid as it is now, so GoForward can return to it.
    redo_ = GridValues();
    ShowValues(undo_);
    GoBack->SetEnabled(false);
    GoForward->SetEnabled(true);
}

void OdPage::GoForwardClick() {
    board_.bus.ArmNotice();
    ShowValues(redo_);
    GoBack->SetEnabled(true);
    GoForward->SetEnabled(false);
}

// Bulk edits.

void OdPage::OKClick() {
    const std::string text = ODEnlargeRatio->Text();
    if (const auto refusal = OdRatioRefusal(text)) {
        Message(*refusal);
        return;
    }
    const int32_t ratio = OdLeadingNumber(text);
    working_ = GridValues();
    OdSaveUndo();
    OdValues scaled = working_;
    // With ratio 150, -7 becomes -10, since -1050 / 100 truncates toward zero.
    for (int32_t& v : scaled) v = OdScaled(v, ratio);
    ShowValues(scaled);
}

void OdPage::UpDown_StepClick(ui::UpDownButton button) {
    const int32_t step = FieldValue(*StepOffset);
    // The sum is taken in 64 bits, so a step at the 32-bit limit does not overflow.
    StepOffset->SetText(std::to_string(int64_t{step} + (button == ui::UpDownButton::Up ? 1 : -1)));
}

void OdPage::DownClick() {
    board_.bus.ArmNotice();
    const int32_t step = FieldValue(*StepOffset);
    working_ = GridValues();
    OdSaveUndo();
    std::vector<int> changed;
    // OdApplyStep stops at the first refused cell; the cells it changed before that are still
    // copied to the grid before the refusal is shown.
    const auto refusal = OdApplyStep(working_, marks_, step, &changed);
    // Converts a value number back to a grid cell; 35 is column 3, row 2.
    for (int at : changed) SetCellValue(at % kOdSize + 1, at / kOdSize + 1, working_[size_t(at)]);
    if (refusal) Message(*refusal);
}

void OdPage::Init_OD_TblClick() {
    for (int row = 1; row <= kOdSize; ++row) {
        for (int column = 1; column <= kOdSize; ++column) ODGrid->SetCells(column, row, "0");
    }
    ODTableLoaded = true;
    ODGrid->viewport()->update();
}

void OdPage::StepField(ui::Edit& edit, std::optional<int32_t> value) {
    // A refused arrow leaves the field as it is.
    if (value) edit.SetText(std::to_string(*value));
}

void OdPage::UpDown_preClick(ui::UpDownButton button) {
    StepField(*EditPre, OdPreviousArrow(FieldValue(*EditPre), FieldValue(*EditCur), button == ui::UpDownButton::Up));
}

void OdPage::UpDown_curClick(ui::UpDownButton button) {
    StepField(*EditCur, OdCurrentArrow(FieldValue(*EditCur), FieldValue(*EditPre), button == ui::UpDownButton::Up));
}

void OdPage::UpDown_adjPClick(ui::UpDownButton button) {
    StepField(*Edit_adjP,
              OdAdjustedPArrow(FieldValue(*Edit_adjP), FieldValue(*Edit_adjStep), button == ui::UpDownButton::Up));
}

void OdPage::UpDown_adjCClick(ui::UpDownButton button) {
    StepField(*Edit_adjC,
              OdAdjustedCArrow(FieldValue(*Edit_adjC), FieldValue(*Edit_adjStep), button == ui::UpDownButton::Up));
}

void OdPage::UpDown_adjStepClick(ui::UpDownButton button) {
    const int32_t step = FieldValue(*Edit_adjStep);
    // The sum is taken in 64 bits for the same reason as the step field above.
    Edit_adjStep->SetText(std::to_string(int64_t{step} + (button == ui::UpDownButton::Up ? 1 : -1)));
}

void OdPage::ODAdjustOKClick() {
    board_.bus.ArmNotice();
    const int32_t adjustedP = FieldValue(*Edit_adjP);
    const int32_t adjustedC = FieldValue(*Edit_adjC);
    const OdAdjustCheck check = OdCheckAdjust(FieldValue(*EditPre), FieldValue(*EditCur), adjustedP, adjustedC);
    if (!check.cell) {
        Message(check.refusal);
        return;
    }
    working_ = GridValues();
    OdSaveUndo();
    if (lastAdjusted_) {
        RepaintCell(lastAdjusted_->column, lastAdjusted_->row);
        RepaintCell(lastAdjusted_->row, lastAdjusted_->column);
    }
    lastAdjusted_ = check.cell;
    ClearODMarks();
    ODGrid->SetCells(1, 1, "0");
    // Previous 8 and Current 16 give row 2, column 3, which takes adjustedP; the mirrored cell at
    // row 3, column 2 takes adjustedC. When row equals column both go to one cell, and adjustedC
    // is written last.
    const auto [row, column] = *check.cell;
    SetCellValue(column, row, adjustedP);
    marks_[size_t(OdAt(row, column))] = kAdjusted;
    SetCellValue(row, column, adjustedC);
    marks_[size_t(OdAt(column, row))] = kAdjusted;
    ODGrid->viewport()->update();
}

}  // namespace vex
