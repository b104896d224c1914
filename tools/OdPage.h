#pragma once
// The "OD" tab: the overdrive table in a 34 x 34 grid, painted in colour
// bands, with its files, cell edits, mouse selection, one level of undo, the
// ratio, step and adjust edits, and its writes to the scaler.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/OdTable.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ProgressBar.h"
#include "ui/StringGrid.h"
#include "ui/UpDown.h"

class QObject;
class QPainter;
class QRect;

namespace vex {

class BoardAccess;
class Notices;
class SettingsStore;
class OdPageEvents;

class OdPage {
public:
    static constexpr int kKeyF3 = 0x72;
    enum Mark : int32_t { kUnmarked = 0, kSelected = 1, kAdjusted = 2 };
    enum class SelectionMode { Rectangle, Trail };

    OdPage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet);
    ~OdPage();

    ui::StringGrid* ODGrid;
    ui::StringGrid* GridColorSet;
    std::array<ui::Edit*, kOdBandCount> ColorUpLimit{};   // "ColorUpLimit0" .. "ColorUpLimit5": lower limits
    std::array<ui::Edit*, kOdBandCount> ColorUpLimit1{};  // "ColorUpLimit01" .. "ColorUpLimit51": upper limits
    ui::Button* LoadInFile;
    ui::Button* ExportToFile;
    ui::Button* ExportToDecFile;
    ui::Edit* ODEnlargeRatio;
    ui::Button* OK;
    ui::GroupBox* RangeAdj;
    ui::Edit* StepOffset;
    ui::UpDown* UpDown_Step;
    ui::Button* Down;
    ui::Button* BitBtn6;
    ui::Button* BitBtn7;
    ui::Button* GoBack;
    ui::Button* GoForward;
    ui::GroupBox* AdjustOD;
    ui::Button* Init_OD_Tbl;
    ui::Edit* EditPre;
    ui::Edit* EditCur;
    ui::Edit* Edit_adjP;
    ui::Edit* Edit_adjC;
    ui::Edit* Edit_adjStep;
    ui::UpDown* UpDown_pre;
    ui::UpDown* UpDown_cur;
    ui::UpDown* UpDown_adjP;
    ui::UpDown* UpDown_adjC;
    ui::UpDown* UpDown_adjStep;
    ui::Button* ODAdjustOK;
    ui::Button* WriteToIC;
    ui::ProgressBar* ProgressBar_ToIC;
    ui::Label* LabelWriteProcess;
    ui::Button* ODon;
    ui::Button* ODoff;
    ui::Button* SingleWrite;
    ui::CheckBox* InputCorrect;
    uint8_t InputCorrection = 1;

    // State the tests and the main window read.
    bool ODTableLoaded = false;
    SelectionMode Mode() const { return mode_; }
    int32_t MarkAt(int column, int row) const { return marks_[size_t(OdAt(row, column))]; }
    const OdBands& Bands() const { return bands_; }
    int SelectedBand() const { return selectedBand_; }
    // The undo and redo tables (values only).
    const OdValues& UndoTable() const { return undo_; }
    const OdValues& RedoTable() const { return redo_; }

    // Levels 0, 8, ..., 248 and 255 along the header row and column.
    void WriteGridHeaders();
    // Services of the main window.
    void ClearODMarks();
    void ResetODUndo();
    void LoadODColors();

    // Handlers.
    void InputCorrectClick();
    void LoadInFileClick();
    void ExportToFileClick();
    void ExportToDecFileClick();
    void ColorUpLimitChange(int band, bool upper);
    void GridColorSetMouseDown(int x, int y);
    void GridColorSetDblClick();
    void ODGridGetEditText(int column, int row);
    void ODGridKeyDown(int& key);
    void ODGridClick();
    void ODGridMouseDown(int x, int y);
    void ODGridMouseUp();
    void ODGridMouseMove(int x, int y);
    void BitBtn6Click();
    void BitBtn7Click();
    void OKClick();
    void UpDown_StepClick(ui::UpDownButton button);
    void DownClick();
    void GoBackClick();
    void GoForwardClick();
    void Init_OD_TblClick();
    void UpDown_preClick(ui::UpDownButton button);
    void UpDown_curClick(ui::UpDownButton button);
    void UpDown_adjPClick(ui::UpDownButton button);
    void UpDown_adjCClick(ui::UpDownButton button);
    void UpDown_adjStepClick(ui::UpDownButton button);
    void ODAdjustOKClick();
    void SingleWriteClick();
    void WriteToICClick();
    void ODonClick();
    void ODoffClick();
    // F3 in the grid or on the step "OK" or "SingleWrite(F3)" buttons.
    void F3KeyDown(int key);

    // The grid's data cells as values (leading numbers of their texts).
    OdValues GridValues() const;
    int32_t CellValue(int column, int row) const;

private:
    friend class OdPageEvents;

    void BuildControls(ui::TabSheet& sheet);
    void BuildAdjustPanel(ui::TabSheet& sheet);
    void BuildColorControls(ui::TabSheet& sheet);
    void ShowValues(const OdValues& values);
    void SetCellValue(int column, int row, int32_t value);
    void ShowBandLimits();
    void ExportTo(const std::string& kind, const std::string& text);
    void WriteColors();
    void OdCommitEdit();
    // The edit in progress taken as Enter takes it: the editor's text into
    // the cell, then the commit. Whether the editor was open.
    bool TakeEdit();
    // Before a write: an edit left open is taken as Enter takes it, so its
    // cell sends what it shows (the sign rule applied, the cell marked).
    void TakeEditBeforeWrite();
    // With a blank cell (it holds no value), or one whose text is no
    // decimal number, among those at `indices`, says that `action` sent
    // nothing and gives true.
    bool RefusesCellsWithoutValue(const std::string& action, const std::vector<int>& indices);
    void OdSaveUndo();
    // The grid cell under a point of its viewport; nothing outside the data
    // cells.
    std::optional<std::pair<int, int>> CellAt(int x, int y) const;
    void RepaintCell(int column, int row);
    void ODGridDrawCell(int column, int row, const QRect& rect, QPainter& painter);
    void GridColorSetDrawCell(int column, const QRect& rect, QPainter& painter);
    void OdDrawCellBand(int column, int row, const QRect& rect, QPainter& painter);
    void OdDrawCellMark(int column, int row, const QRect& rect, QPainter& painter);
    // The marked-cell write after the MCU halt (with or without a link check).
    void OdWriteMarkedCells();
    void WriteMarked(bool checkLink);
    void SwitchOd(bool on);
    // The model detection before a write; false, told as the action's
    // failure, when the board did not answer.
    bool DetectModel(const std::string& action);
    // Buttons and F3 off while a write lets the window repaint.
    void SetWriting(bool writing);
    bool RefusesWrite() const;
    void Message(const std::string& text);
    int32_t FieldValue(const ui::Edit& edit) const;
    void StepField(ui::Edit& edit, std::optional<int32_t> value);

    BoardAccess& board_;
    Notices& notices_;
    SettingsStore& settings_;
    std::unique_ptr<OdPageEvents> events_;
    OdBands bands_;
    int selectedBand_ = -1;
    std::array<int32_t, kOdCells> marks_{};
    OdValues working_{};
    OdValues undo_{};
    OdValues redo_{};
    // The edit in progress.
    int editColumn_ = 0;
    int editRow_ = 0;
    int32_t editStartValue_ = 0;
    bool editStarted_ = false;
    bool enterPressed_ = false;
    // The drag.
    bool mouseDown_ = false;
    bool dragged_ = false;
    int pressColumn_ = 0;
    int pressRow_ = 0;
    int lowRow_ = 0;
    int lowColumn_ = 0;
    int highRow_ = 0;
    int highColumn_ = 0;
    SelectionMode mode_ = SelectionMode::Rectangle;
    std::optional<OdAdjustCell> lastAdjusted_;
    bool writing_ = false;
};

}  // namespace vex
