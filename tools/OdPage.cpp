/*
 * Builds the OD tab's widgets and wires each widget callback to a member handler, then handles
 * files, colour bands and painting. Grid cells hold text, and values are read back by parsing each
 * cell's leading number into an OdValues array indexed by OdAt(row, column). Row and column 0 are
 * headers, and data cells run from 1 to kOdSize. Loading a file fills the grid, recomputes bands_,
 * shows the band limits and sets ODTableLoaded, which turns on the band fill and the adjusted
 * outlines in painting. Band colours are read from and written to the settings ini, and limit
 * edits write straight into bands_ and repaint.
 */
#include "tools/OdPage.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <string>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "context/SettingNames.h"
#include "context/SettingsStore.h"
#include "platform/AtomicFile.h"
#include "tools/DefaultPaths.h"
#include "tools/OdPageEvents.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {
// Index 0 of each axis is the header, so the data cells are 1..kOdSize in both directions.
constexpr int kOdGridSize = kOdSize + 1;  // header row and column, 33 x 33 levels
constexpr int kOdFontPixelSize = 13;
constexpr int kOdHeaderFontPixelSize = 12;
constexpr int kOdColWidth = 24;
constexpr int kLegendColWidth = 56;
// The grid spans x = 8..768 (SetBounds(8, 8, 760, ...)), so the control column at 776 starts 8
// pixels to its right.
constexpr int kRight = 776;  // the column of controls beside the grid
constexpr int kRightWidth = 160;
// Pairs of description|pattern, each text or dec entry followed by its glob.
constexpr const char* kOpenFilter = "Text files (*.txt)|*.TXT|dec files (*.dec)|*.dec";
}  // namespace

// Default band colours are set before marks and undo are reset. Checking InputCorrect last runs
// its handler, so InputCorrection follows the box.
OdPage::OdPage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet)
    : board_(board), notices_(notices), settings_(settings) {
    BuildControls(sheet);
    events_ = std::make_unique<OdPageEvents>(*this);
    // These defaults hold until LoadODColors replaces them from the settings.
    for (int k = 0; k < kOdBandCount; ++k) bands_.colors[size_t(k)] = kOdDefaultColors[size_t(k)];
    ClearODMarks();
    ResetODUndo();
    InputCorrect->SetChecked(true);  // its click handler sets the input correction
}

// Defined here rather than in the header because OdPageEvents is only forward-declared there, and
// the unique_ptr needs the complete type to delete it.
OdPage::~OdPage() = default;

void OdPage::BuildControls(ui::TabSheet& sheet) {
    ODGrid = new ui::StringGrid(&sheet);
    ODGrid->setAccessibleName("OD table");
    ODGrid->SetColCount(kOdGridSize);
    ODGrid->SetRowCount(kOdGridSize);
    // Columns at least as wide as a level ("255") needs in the grid's font
    // with the header's margins.
    QFont levelFont = ODGrid->font();
    levelFont.setPixelSize(kOdFontPixelSize);
    const int headerMargin = ODGrid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, ODGrid);
    // For example, with an advance of 21 and a margin of 4 this gives 21 + 8 + 2 = 31.
    const int levelWidth = QFontMetrics(levelFont).horizontalAdvance("255") + 2 * headerMargin + 2;
    // With that example the columns become 31 wide, and they are never narrower than kOdColWidth
    // (24).
    ODGrid->SetDefaultColWidth(std::max(kOdColWidth, levelWidth));
    ODGrid->SetDefaultRowHeight(18);
    // The grid leaves room under it for the colour bands and their limits.
    ODGrid->SetBounds(8, 8, 760, 510);
    ODGrid->SetEditing(true);
    ODGrid->OnGetEditText = [this](int col, int row) { ODGridGetEditText(col, row); };
    ODGrid->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { ODGridKeyDown(key); };
    // Only a left press acts, and for the same press ODGridClick runs before ODGridMouseDown.
    ODGrid->OnMouseDown = [this](Qt::MouseButton button, int x, int y) {
        if (button != Qt::LeftButton) return;
        ODGridClick();
        ODGridMouseDown(x, y);
    };
    ODGrid->OnMouseUp = [this](Qt::MouseButton, int, int) { ODGridMouseUp(); };
    ODGrid->OnDrawCell = [this](int col, int row, const QRect& rect, ui::DrawState, QPainter& painter) {
        ODGridDrawCell(col, row, rect, painter);
    };

    InputCorrect = ui::NewCheckBox(&sheet, "Input Correct", kRight + 4, 8, 130);
    InputCorrect->OnClick = [this] { InputCorrectClick(); };
    LoadInFile = ui::NewButton(&sheet, "Load OD Table", kRight, 32, kRightWidth);
    LoadInFile->OnClick = [this] { LoadInFileClick(); };
    ExportToFile = ui::NewButton(&sheet, "ExportToFile (.txt)", kRight, 60, kRightWidth);
    ExportToFile->OnClick = [this] { ExportToFileClick(); };
    ExportToDecFile = ui::NewButton(&sheet, "ExportToFile (.dec)", kRight, 88, kRightWidth);
    ExportToDecFile->OnClick = [this] { ExportToDecFileClick(); };

    ui::Label* ratioLabel = ui::NewLabel(&sheet, "adjust od ratio", kRight, 120);
    ODEnlargeRatio = new ui::Edit(&sheet);
    ODEnlargeRatio->SetBounds(kRight, 138, 56, 22);
    ratioLabel->setBuddy(ODEnlargeRatio);
    ODEnlargeRatio->SetText("100");
    ui::NewLabel(&sheet, "%", kRight + 60, 142);
    OK = ui::NewButton(&sheet, "OK", kRight + 80, 136, 56);
    OK->setAccessibleName("OK adjust od ratio");
    OK->OnClick = [this] { OKClick(); };

    RangeAdj = ui::NewGroupBox(&sheet, "Range-Adj", kRight, 168, kRightWidth, 80);
    ui::Label* stepLabel = ui::NewLabel(RangeAdj, "Step:", 8, 24);
    StepOffset = new ui::Edit(RangeAdj);
    StepOffset->SetBounds(44, 20, 48, 22);
    stepLabel->setBuddy(StepOffset);
    StepOffset->SetText("0");
    UpDown_Step = new ui::UpDown(RangeAdj);
    UpDown_Step->SetBounds(92, 20, 16, 22);
    UpDown_Step->NameArrows("Step");
    UpDown_Step->OnClick = [this](ui::UpDownButton button) { UpDown_StepClick(button); };
    Down = ui::NewButton(RangeAdj, "OK", 112, 18, 40);
    Down->setAccessibleName("OK Range-Adj");
    Down->OnClick = [this] { DownClick(); };
    BitBtn6 = ui::NewButton(RangeAdj, "", 8, 48, 68);
    BitBtn6->SetHint("Rectangle selection");
    BitBtn6->setText(QStringLiteral("\u25AD"));
    BitBtn6->OnClick = [this] { BitBtn6Click(); };
    BitBtn7 = ui::NewButton(RangeAdj, "", 84, 48, 68);
    BitBtn7->SetHint("Trail selection");
    BitBtn7->setText(QStringLiteral("\u223F"));
    BitBtn7->OnClick = [this] { BitBtn7Click(); };

    GoBack = ui::NewButton(&sheet, "", kRight, 254, 76);
    GoBack->SetHint("Undo");
    GoBack->setText(QStringLiteral("\u21B6"));
    GoBack->OnClick = [this] { GoBackClick(); };
    GoForward = ui::NewButton(&sheet, "", kRight + 84, 254, 76);
    GoForward->SetHint("Redo");
    GoForward->setText(QStringLiteral("\u21B7"));
    GoForward->OnClick = [this] { GoForwardClick(); };

    BuildAdjustPanel(sheet);

    // Under the adjust panel, within the page's height: the write, its
    // progress with the state beside it, OD on and off, the single write.
    WriteToIC = ui::NewButton(&sheet, "Write All To IC", kRight, 502, kRightWidth);
    WriteToIC->OnClick = [this] { WriteToICClick(); };
    LabelWriteProcess = ui::NewLabel(&sheet, "Ready", kRight, 532);
    // The label is sized for its longest state text so it keeps its width as the state changes.
    ui::SetLongestTexts(*LabelWriteProcess, {"Ready", "Start...", "Finished", "Write failed"});
    // Right-aligns the label in the control column. With a width of 60 it sits at 776 + 160 - 60 =
    // 876.
    LabelWriteProcess->move(kRight + kRightWidth - LabelWriteProcess->width(), 532);
    ProgressBar_ToIC = new ui::ProgressBar(&sheet);
    // The progress bar takes the remaining width minus a 6-pixel gap, for example 160 - 60 - 6 =
    // 94.
    ProgressBar_ToIC->SetBounds(kRight, 531, kRightWidth - LabelWriteProcess->width() - 6, 16);
    ProgressBar_ToIC->SetMin(0);
    ProgressBar_ToIC->SetMax(100);
    ODon = ui::NewButton(&sheet, "OD  ON ", kRight, 551, 76);
    ODon->OnClick = [this] { ODonClick(); };
    ODoff = ui::NewButton(&sheet, "OD OFF", kRight + 84, 551, 76);
    ODoff->OnClick = [this] { ODoffClick(); };
    SingleWrite = ui::NewButton(&sheet, "SingleWrite(F3)", kRight, 580, kRightWidth);
    SingleWrite->OnClick = [this] { SingleWriteClick(); };

    BuildColorControls(sheet);
}

void OdPage::BuildAdjustPanel(ui::TabSheet& sheet) {
    AdjustOD = ui::NewGroupBox(&sheet, "Adjust OD", kRight, 284, kRightWidth, 214);
    Init_OD_Tbl = ui::NewButton(AdjustOD, "Init od tbl", 8, 20, 144);
    Init_OD_Tbl->OnClick = [this] { Init_OD_TblClick(); };
    // Each row names the member pointers to fill and the handler to bind, so one loop builds all
    // five caption, field and arrow triples.
    struct Row {
        const char* caption;
        ui::Edit** edit;
        ui::UpDown** upDown;
        void (OdPage::*click)(ui::UpDownButton);
    };
    const Row rows[] = {
        {"Previous:", &EditPre, &UpDown_pre, &OdPage::UpDown_preClick},
        {"Current:", &EditCur, &UpDown_cur, &OdPage::UpDown_curClick},
        {"Adjusted_P:", &Edit_adjP, &UpDown_adjP, &OdPage::UpDown_adjPClick},
        {"Adjusted_C:", &Edit_adjC, &UpDown_adjC, &OdPage::UpDown_adjCClick},
        {"Adjust_Sep:", &Edit_adjStep, &UpDown_adjStep, &OdPage::UpDown_adjStepClick},
    };
    // Rows sit 26 pixels apart at 50, 76, 102, 128 and 154. top ends at 180, which puts OK at 182
    // inside the 214-high box.
    int top = 50;
    for (const Row& row : rows) {
        ui::Label* caption = ui::NewLabel(AdjustOD, row.caption, 8, top + 4);
        *row.edit = new ui::Edit(AdjustOD);
        (*row.edit)->SetBounds(88, top, 44, 22);
        (*row.edit)->SetText("0");
        caption->setBuddy(*row.edit);
        *row.upDown = new ui::UpDown(AdjustOD);
        (*row.upDown)->SetBounds(134, top, 16, 22);
        (*row.upDown)->NameArrows(caption->text().chopped(1));
        (*row.upDown)->OnClick = [this, click = row.click](ui::UpDownButton button) { (this->*click)(button); };
        top += 26;
    }
    ODAdjustOK = ui::NewButton(AdjustOD, "OK", 8, top + 2, 144);
    ODAdjustOK->setAccessibleName("OK Adjust OD");
    ODAdjustOK->OnClick = [this] { ODAdjustOKClick(); };
}

void OdPage::BuildColorControls(ui::TabSheet& sheet) {
    GridColorSet = new ui::StringGrid(&sheet);
    GridColorSet->setAccessibleName("OD colour bands");
    GridColorSet->SetColCount(kOdBandCount);
    GridColorSet->SetRowCount(1);
    GridColorSet->SetFixedCols(0);
    GridColorSet->SetFixedRows(0);
    GridColorSet->SetDefaultColWidth(kLegendColWidth);
    GridColorSet->SetDefaultRowHeight(20);
    // Each legend column is 56 wide plus a 1-pixel line. With six bands the width is 6 * 57 + 4 =
    // 346.
    GridColorSet->SetBounds(8, 524, kOdBandCount * (kLegendColWidth + 1) + 4, 26);
    GridColorSet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridColorSet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridColorSet->OnDrawCell = [this](int col, int, const QRect& rect, ui::DrawState, QPainter& painter) {
        GridColorSetDrawCell(col, rect, painter);
    };
    GridColorSet->OnMouseDown = [this](Qt::MouseButton, int x, int y) { GridColorSetMouseDown(x, y); };
    GridColorSet->OnDblClick = [this] { GridColorSetDblClick(); };
    for (int k = 0; k < kOdBandCount; ++k) {
        // Places each pair of limit fields under its legend cell, at the same 57-pixel pitch.
        const int left = 8 + k * (kLegendColWidth + 1);
        ColorUpLimit[size_t(k)] = new ui::Edit(&sheet);
        ColorUpLimit[size_t(k)]->SetBounds(left, 554, kLegendColWidth, 22);
        ColorUpLimit[size_t(k)]->setAccessibleName(QString::fromStdString("ColorUpLimit" + std::to_string(k)));
        // Lower-limit fields pass false and upper-limit fields pass true, and both store the typed
        // value into bands_.
        ColorUpLimit[size_t(k)]->OnChange = [this, k] { ColorUpLimitChange(k, false); };
        ColorUpLimit1[size_t(k)] = new ui::Edit(&sheet);
        ColorUpLimit1[size_t(k)]->SetBounds(left, 580, kLegendColWidth, 22);
        ColorUpLimit1[size_t(k)]->setAccessibleName(QString::fromStdString("ColorUpLimit" + std::to_string(k) + "1"));
        ColorUpLimit1[size_t(k)]->OnChange = [this, k] { ColorUpLimitChange(k, true); };
    }
}

// Gives 1 when the box is checked and 0 otherwise.
void OdPage::InputCorrectClick() { InputCorrection = InputCorrect->Checked() ? 1 : 0; }

void OdPage::WriteGridHeaders() {
    // The same level text goes into header row 0 at column i and into header column 0 at row i.
    for (int i = 1; i <= kOdSize; ++i) {
        const std::string level = std::to_string(OdLevel(i));
        ODGrid->SetCells(i, 0, level);
        ODGrid->SetCells(0, i, level);
    }
    QFont font = ODGrid->font();
    font.setPixelSize(kOdFontPixelSize);
    ODGrid->setFont(font);
}

// Values and the grid.

int32_t OdPage::CellValue(int column, int row) const { return OdLeadingNumber(ODGrid->Cells(column, row)); }

// CellValue takes (column, row) while OdAt takes (row, column). Both loops keep that order, so
// each cell lands at the same index that ShowValues reads from.
OdValues OdPage::GridValues() const {
    OdValues values{};
    for (int row = 1; row <= kOdSize; ++row) {
        for (int column = 1; column <= kOdSize; ++column) values[size_t(OdAt(row, column))] = CellValue(column, row);
    }
    return values;
}

void OdPage::SetCellValue(int column, int row, int32_t value) { ODGrid->SetCells(column, row, std::to_string(value)); }

// The inverse of GridValues: each value is written back as its decimal text.
void OdPage::ShowValues(const OdValues& values) {
    for (int row = 1; row <= kOdSize; ++row) {
        for (int column = 1; column <= kOdSize; ++column) SetCellValue(column, row, values[size_t(OdAt(row, column))]);
    }
}

// Fields are parsed with the same leading-number rule as grid cells.
int32_t OdPage::FieldValue(const ui::Edit& edit) const { return OdLeadingNumber(edit.Text()); }

void OdPage::Message(const std::string& text) { notices_.dialogs.ShowMessage(text); }

// Files.

void OdPage::LoadInFileClick() {
    ui::FileDialogOptions options;
    options.filter = kOpenFilter;
    const std::optional<std::string> chosen = notices_.dialogs.OpenFile(options);
    // A cancelled or empty choice leaves the grid, the bands and the flags unchanged.
    if (!chosen || chosen->empty()) return;
    OdValues loaded{};
    bool opened = true;
    std::string error;
    // The reader is chosen by the file kind of the path. With OdFileKind::None, opened stays true,
    // so the grid is still replaced.
    switch (OdFileKindOf(*chosen)) {
        case OdFileKind::Hex: opened = OdReadHexFile(*chosen, loaded, &error); break;
        case OdFileKind::Dec: opened = OdReadDecFile(*chosen, loaded, &error); break;
        case OdFileKind::None: break;  // no reader: an all-zero table
    }
    // On a failed read the grid and bands keep their previous contents.
    if (!opened) {
        Message("Can't open the file " + *chosen + "\n" + error);
        return;
    }
    ShowValues(loaded);
    OdComputeBands(loaded, bands_);
    ShowBandLimits();
    // From here on cells are painted in bands, and the edit flags are cleared so no edit in
    // progress carries over to the new table.
    ODTableLoaded = true;
    editStarted_ = false;
    enterPressed_ = false;
    ODGrid->viewport()->update();
}

void OdPage::ShowBandLimits() {
    // The fields' change handlers store the limits again, as typed ones.
    const OdBands shown = bands_;
    for (int k = 0; k < kOdBandCount; ++k) {
        ColorUpLimit[size_t(k)]->SetText(std::to_string(shown.lower[size_t(k)]));
        ColorUpLimit1[size_t(k)]->SetText(std::to_string(shown.upper[size_t(k)]));
    }
}

void OdPage::ExportTo(const std::string& kind, const std::string& text) {
    // The target path depends only on the kind and the program folder, so each export of a kind
    // goes to the same file.
    const std::string path = GetDefaultFilePath(kind, settings_.ProgramFolder());
    std::string error;
    // On failure the error is reported with the path and no success message follows.
    if (!platform::WriteFileAtomically(path, text, &error)) {
        Message("OD Table could not be saved to " + path + ": " + error);
        return;
    }
    Message("OD Table has been saved to " + path);
}

// Exports what the grid shows now, including any cell edits, not the file as it was loaded.
void OdPage::ExportToFileClick() { ExportTo("txt", OdHexFileText(GridValues())); }

void OdPage::ExportToDecFileClick() { ExportTo("dec", OdDecFileText(GridValues())); }

// Colour bands.

void OdPage::ColorUpLimitChange(int band, bool upper) {
    // upper picks the ColorUpLimit1 field and bands_.upper; otherwise ColorUpLimit and
    // bands_.lower.
    const ui::Edit& field = upper ? *ColorUpLimit1[size_t(band)] : *ColorUpLimit[size_t(band)];
    (upper ? bands_.upper : bands_.lower)[size_t(band)] = FieldValue(field);
    ODGrid->viewport()->update();
}

static_assert(setting::kOdColorKeys.size() == kOdBandCount, "one colour key per band");

void OdPage::LoadODColors() {
    // For a band with no stored value, ReadInt returns its default colour, the third argument.
    const SettingsIni ini = settings_.Ini();
    for (int k = 0; k < kOdBandCount; ++k) {
        bands_.colors[size_t(k)] = static_cast<uint32_t>(
            ini.ReadInt(setting::kOdColorSection, setting::kOdColorKeys[size_t(k)], static_cast<int>(kOdDefaultColors[size_t(k)])));
    }
    GridColorSet->viewport()->update();
    ODGrid->viewport()->update();
}

// Resets to -1 first, so a press that hits no legend cell leaves no band selected.
void OdPage::GridColorSetMouseDown(int x, int y) {
    selectedBand_ = -1;
    for (int k = 0; k < kOdBandCount; ++k) {
        QRect cell = GridColorSet->CellRect(k, 0);
        // Shifts the cell rectangle by the viewport's offset so it is compared in the same
        // coordinates as the press.
        cell.translate(-GridColorSet->viewport()->geometry().topLeft());
        if (cell.contains(x, y)) selectedBand_ = k;
    }
}

void OdPage::GridColorSetDblClick() {
    // With no band selected, the dialog still opens on 0 and its result is dropped, but the
    // colours are still written and repainted.
    const bool inRange = selectedBand_ >= 0 && selectedBand_ < kOdBandCount;
    // The dialog opens on the band's colour; a cancelled one keeps it.
    const uint32_t initial = inRange ? bands_.colors[size_t(selectedBand_)] : 0;
    const std::optional<ui::BgrColor> chosen = notices_.dialogs.ChooseColor(initial);
    // Masking keeps only the low 24 bits of the chosen colour.
    if (inRange && chosen) bands_.colors[size_t(selectedBand_)] = *chosen & 0xFFFFFF;
    WriteColors();
    GridColorSet->viewport()->update();
    ODGrid->viewport()->update();
}

// A colour that cannot be stored is kept for the run, and the store tells
// it once.
void OdPage::WriteColors() {
    // Every band's colour is written on each call, as a decimal string.
    SettingsIni ini = settings_.Ini();
    for (int k = 0; k < kOdBandCount; ++k) {
        ini.WriteString(setting::kOdColorSection, setting::kOdColorKeys[size_t(k)], std::to_string(bands_.colors[size_t(k)]));
    }
}

// Painting.

void OdPage::ODGridDrawCell(int column, int row, const QRect& rect, QPainter& painter) {
    if (column < 1 || row < 1) return;  // the headers keep the grid's drawing
    // Band fills appear only once a table is loaded. Mark painting runs either way.
    if (ODTableLoaded) OdDrawCellBand(column, row, rect, painter);
    OdDrawCellMark(column, row, rect, painter);
}

void OdPage::OdDrawCellBand(int column, int row, const QRect& rect, QPainter& painter) {
    // The fill depends on the cell's value, the bands, and whether the cell lies on the diagonal
    // (column == row).
    painter.fillRect(rect, ui::ToQColor(OdCellFill(bands_, CellValue(column, row), column == row)));
    QFont font = painter.font();
    font.setPixelSize(kOdFontPixelSize);
    painter.setFont(font);
    painter.setPen(ui::ToQColor(ui::color::Blue));
    painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(ODGrid->Cells(column, row)));
}

void OdPage::OdDrawCellMark(int column, int row, const QRect& rect, QPainter& painter) {
    const int32_t mark = MarkAt(column, row);
    // A selected cell's fill and white text cover the band fill, and this happens whether or not a
    // table is loaded.
    if (mark == kSelected) {
        painter.fillRect(rect, ui::ToQColor(kOdSelectedFill));
        painter.setPen(ui::ToQColor(ui::color::White));
        painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(ODGrid->Cells(column, row)));
    } else if (mark == kAdjusted && ODTableLoaded) {
        painter.setPen(ui::ToQColor(ui::color::Red));
        painter.setBrush(Qt::NoBrush);
        // Shrinking by one pixel keeps the pen's right and bottom edges inside the cell.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void OdPage::GridColorSetDrawCell(int column, const QRect& rect, QPainter& painter) {
    // Guards the colour index, because only columns 0..kOdBandCount-1 have a colour.
    if (column < 0 || column >= kOdBandCount) return;
    painter.fillRect(rect, ui::ToQColor(bands_.colors[size_t(column)]));
}

void OdPage::RepaintCell(int column, int row) {
    QRect cell = ODGrid->CellRect(column, row);
    // Same coordinate shift as the legend hit test, so only this cell's area is repainted.
    cell.translate(-ODGrid->viewport()->geometry().topLeft());
    ODGrid->viewport()->update(cell);
}

}  // namespace vex
