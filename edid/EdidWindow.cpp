/*
 * Keeps one EDID image (EdidImage) as the store that the hex grid, the text files, the checksum
 * step and the EEPROM transfers all read and write. A grid edit only marks its cell Typed. The
 * image takes that text at Enter, or through TakeTypedCells before Save, UpdateCheckSum and Write,
 * which refuse blank or non-hex cells with a message. Given records which bytes hold a value, and
 * Write EEPROM refuses while any byte within the length has none. Open and Read fill Data and set
 * FieldsBehind. Transfer results go to the result window through ShowResult, which does nothing
 * until Form1 is set.
 */
#include "edid/EdidWindow.h"

#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <span>
#include <vector>

#include "context/BoardAccess.h"
#include "context/CellRecord.h"
#include "context/Notices.h"
#include "device/EdidEeprom.h"
#include "edid/DescriptorEditor.h"
#include "edid/EdidResultWindow.h"
#include "edid/codec/EdidChecksum.h"
#include "edid/codec/EdidTextFile.h"
#include "link/HexText.h"
#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/FitText.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/Memo.h"
#include "ui/NoValueCells.h"
#include "ui/PageControl.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"
#include "ui/Text.h"
#include "ui/ToolBarButton.h"

namespace vex {

namespace {

// The design size is a minimum: the constructor widens the window when the tab row needs more
// room, and keeps the height.
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 470;
constexpr int kToolBarHeight = 30;
// The padding goes to TabRowWidth; the frame is added to that width and subtracted again when the
// tabs are fitted.
constexpr int kTabPadding = 12;
constexpr int kTabRowFrame = 8;
constexpr const char* kFileErrorCaption = "Error";

// Indexed like Pages: entry 0 is kTabBinConfig, entry 1 is kTabGetCheckSum, and the constructor
// builds pages 2 to 8 in this order.
const char* const kPageCaptions[9] = {
    "BIN/Programing Config", "Get CheckSum",       "Vendor ID/Version",
    "Display Parameter/Color", "Standard Timing",  "Descriptor/Checksum",
    "(EXT)Tag/SVD/SAD",      "(EXT)SADB/VSDB",     "(EXT)Descriptor/Checksum",
};

// The calculator's samples: a base block and a CEA-861 extension block.
const char* const kSampleBaseBlock[] = {
    "0x00,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0x00,0x46,0xD8,0x34,0x12,0x01,0x00,0x00,0x00,",
    "0x0C,0x1E,0x01,0x03,0x80,0x33,0x1D,0x78,0xEA,0xEE,0x91,0xA3,0x54,0x4C,0x99,0x26,",
    "0x0F,0x50,0x54,0x21,0x08,0x00,0xD1,0xC0,0xB3,0x00,0x95,0x00,0x81,0x80,0x81,0xC0,",
    "0x71,0x4F,0x61,0x40,0x01,0x01,0x02,0x3A,0x80,0x18,0x71,0x38,0x2D,0x40,0x58,0x2C,",
    "0x45,0x00,0xFD,0x1E,0x11,0x00,0x00,0x1E,0x00,0x00,0x00,0xFD,0x00,0x38,0x4C,0x1E,",
    "0x53,0x11,0x00,0x0A,0x20,0x20,0x20,0x20,0x20,0x20,0x00,0x00,0x00,0xFC,0x00,0x42,",
    "0x45,0x4E,0x43,0x48,0x20,0x32,0x34,0x44,0x0A,0x20,0x20,0x20,0x00,0x00,0x00,0xFF,",
    "0x00,0x44,0x35,0x45,0x34,0x43,0x33,0x42,0x32,0x41,0x31,0x0A,0x20,0x20,0x01,0x74,",
};
// Like the base sample, eight lines of sixteen "0x" bytes, so the calculator collects 128 bytes
// from it and sums the first 127.
const char* const kSampleExtensionBlock[] = {
    "0x02,0x03,0x1A,0xF1,0x47,0x90,0x04,0x03,0x02,0x01,0x1F,0x13,0x23,0x09,0x07,0x07,",
    "0x83,0x01,0x00,0x00,0x65,0x56,0x34,0x12,0x10,0x00,0x02,0x3A,0x80,0x18,0x71,0x38,",
    "0x2D,0x40,0x58,0x2C,0x45,0x00,0xFD,0x1E,0x11,0x00,0x00,0x1E,0x01,0x1D,0x00,0x72,",
    "0x51,0xD0,0x1E,0x20,0x6E,0x28,0x55,0x00,0xFD,0x1E,0x11,0x00,0x00,0x1E,0x00,0x00,",
    "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,",
    "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,",
    "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,",
    "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0xED,",
};

// N is deduced from the array, so a sample can change length without touching its callers.
template <size_t N>
std::vector<std::string> LinesOf(const char* const (&lines)[N]) {
    return std::vector<std::string>(std::begin(lines), std::end(lines));
}

// Every single-line edit in the window gets this height of 22; the callers choose only position
// and width.
ui::Edit* NewEdit(QWidget* parent, int left, int top, int width) {
    auto* edit = new ui::Edit(parent);
    edit->SetBounds(left, top, width, 22);
    return edit;
}

// Every "x" of the lower-cased text starts a byte of the next two
// characters' digits; at most kCalculatorBytes are collected, and the
// checksum covers the first 127 of them (missing ones count as 0).
std::string CalculatorChecksum(const std::string& memoText) {
    // Lower-casing first lets "0X" start a byte and lets upper-case digits reach HexDigitValue as
    // lower case.
    std::string text = memoText;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    // A position past the end counts as digit 0, so an "x" at the text's end gives byte 0 instead
    // of reading beyond the string.
    auto digitAt = [&](size_t at) { return at < text.size() ? HexDigitValue(std::string_view(&text[at], 1)) : 0; };
    // Zero-filled, so when the memo holds fewer than 127 bytes, the missing ones add nothing to
    // the sum.
    std::array<uint8_t, TfEDID::kCalculatorBytes> bytes{};
    size_t collected = 0;
    for (size_t p = 0; p < text.size() && collected < bytes.size(); ++p) {
        if (text[p] != 'x') continue;
        // For "0x1a", the digits 1 and 10 give 1*16+10 = 26; for "0x5" as the text's last
        // characters, the absent second digit gives 5*16+0 = 80.
        bytes[collected++] = static_cast<uint8_t>((digitAt(p + 1) * 16 + digitAt(p + 2)) % 256);
    }
    return HexByte(edid::EdidBlockChecksum(std::span<const uint8_t>(bytes).first(edid::kEdidBlockSize - 1)));
}

// An action refused ("Write not sent"): the bytes of the image that hold
// no value.
std::string NoValueText(const std::string& refused, const std::vector<int>& offsets) {
    // The offsets are formatted by ui::HexRanges; refused names the action and its outcome, for
    // example "Write not sent".
    return refused + ": the EDID holds no value at " + ui::HexRanges(offsets) + "; read it, open a file or type it first";
}

std::string NoValueToWriteText(const std::vector<int>& offsets) { return NoValueText("Write not sent", offsets); }

// Compares the last four characters without regard to case, so "A.KSX" matches; a name shorter
// than four characters never does.
bool EndsWithKsx(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return tail == ".ksx";
}

}  // namespace

// The order matters: the page control must exist before its width is measured, and sgCR only
// exists after BuildConfigPage, which the header loop below needs.
TfEDID::TfEDID(BoardAccess& board, Notices& notices, CellRecord& cells)
    : ui::Form(notices.dialogs), board_(board), notices_(notices), cells_(cells) {
    SetCaption("EDID");
    BuildToolBar();

    PageControl1 = new ui::PageControl(this);
    // Pages and kPageCaptions both hold nine entries, so i indexes both.
    for (size_t i = 0; i < Pages.size(); ++i) {
        Pages[i] = new ui::TabSheet;
        Pages[i]->SetCaption(kPageCaptions[i]);
        PageControl1->AddPage(Pages[i]);
    }
    // The designed width cannot show the nine tabs side by side in the fonts
    // in use: the window grows to hold them.
    const int width = std::max(kDesignWidth, ui::TabRowWidth(*PageControl1, kTabPadding) + kTabRowFrame);
    SetClientSize(width, kDesignHeight);
    ToolBar1->setGeometry(0, 0, width, kToolBarHeight);
    PageControl1->SetBounds(0, kToolBarHeight, width, kDesignHeight - kToolBarHeight);
    // The tabs are fitted to the same inner width that was added to the tab row's measure.
    ui::FitTabsTo(*PageControl1, width - kTabRowFrame);
    PageControl1->SetActivePageIndex(kTabBinConfig);
    BuildConfigPage(*Pages[kTabBinConfig]);
    BuildCheckSumPage(*Pages[kTabGetCheckSum]);
    BuildVendorPage(*Pages[2]);
    BuildDisplayPage(*Pages[3]);
    BuildStandardTimingPage(*Pages[4]);
    BuildDescriptorPage(*Pages[5]);
    BuildTagPage(*Pages[6]);
    BuildSpeakerVendorPage(*Pages[7]);
    BuildExtDescriptorPage(*Pages[8]);

    // The grid's headers: "x0".."xF" over the columns, "0x".."Fx" beside the rows.
    for (int i = 0; i < 16; ++i) {
        const std::string digit = platform::HexText(static_cast<uint32_t>(i));
        sgCR->SetCells(i + 1, 0, "x" + digit);
        sgCR->SetCells(0, i + 1, digit + "x");
    }

    // FormCreate runs at the form's creation event, not here; it resets FirstDisplay.
    OnCreate = [this] { FormCreate(); };
}

TfEDID::~TfEDID() = default;

// The toolbar starts at the design width; the constructor widens it once the final width is known.
void TfEDID::BuildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setMovable(false);
    ToolBar1->setGeometry(0, 0, kDesignWidth, kToolBarHeight);
    tlOpen = ui::NewToolButton(*ToolBar1, QStyle::SP_DialogOpenButton, nullptr, "Open File");
    tlSave = ui::NewToolButton(*ToolBar1, QStyle::SP_DialogSaveButton, nullptr, "Save File");
    BtoG = ui::NewToolButton(*ToolBar1, QStyle::SP_ArrowRight, nullptr, "BIN to GUI");
    GtoB = ui::NewToolButton(*ToolBar1, QStyle::SP_ArrowLeft, nullptr, "GUI to BIN");
    ReadEE = ui::NewToolButton(*ToolBar1, QStyle::SP_ArrowDown, nullptr, "Read EEPROM");
    WriteEE = ui::NewToolButton(*ToolBar1, QStyle::SP_ArrowUp, nullptr, "Write EEPROM");
    // Each button forwards to a member handler; the lambdas capture this, so they rely on the
    // window outliving its buttons.
    tlOpen->OnClick = [this] { tlOpenClick(); };
    tlSave->OnClick = [this] { tlSaveClick(); };
    BtoG->OnClick = [this] { BtoGClick(); };
    GtoB->OnClick = [this] { GtoBClick(); };
    ReadEE->OnClick = [this] { ReadEEClick(); };
    WriteEE->OnClick = [this] { WriteEEClick(); };
}

void TfEDID::BuildConfigPage(ui::TabSheet& page) {
    sgCR = ui::NewRegisterGrid(&page, 8, 8);
    sgCR->setAccessibleName("EDID bytes");
    // Row 0 and column 0 hold the headers, so image byte i lives at column i%16+1 and row i/16+1.
    // Every handler checks for the range 1 to 16.
    sgCR->SetFixedCols(1);
    sgCR->SetFixedRows(1);
    sgCR->SetEditing(true);
    sgCR->OnSelectCell = [this](int col, int row, bool& canSelect) { sgCRSelectCell(col, row, canSelect); };
    sgCR->OnSetEditText = [this](int col, int row, const std::string& text) { sgCRSetEditText(col, row, text); };
    sgCR->OnKeyPress = [this](char& key) { sgCRKeyPress(key); };
    sgCR->OnDrawCell = [this](int col, int row, const QRect& rect, ui::DrawState state, QPainter& painter) {
        sgCRDrawCell(col, row, rect, state, painter);
    };

    constexpr int kLeft = 556;
    slv_addr = NewEdit(&page, kLeft + 110, 8, 40);
    ui::PutAfterLabel(*ui::NewLabel(&page, "Slave Address", kLeft, 12), *slv_addr);
    // SlaveAddress reads this text as hex and clears bit 0 before any transfer.
    slv_addr->SetText("A0");

    cbEDID_length = new ui::RadioGroup(&page);
    cbEDID_length->SetCaption("EDID length");
    cbEDID_length->SetItems({"128 bytes", "256 bytes"});
    cbEDID_length->SetBounds(kLeft, 40, 180, 64);
    // Index 0 is 128 bytes; LengthChosen maps index 1 to 256 and every other index to 128.
    cbEDID_length->SetItemIndex(0);

    cbByte_Num = ui::NewComboBox(&page, {"8", "16"}, kLeft + 130, 112, 50);
    ui::PutAfterLabel(*ui::NewLabel(&page, "nBytes for Page Write", kLeft, 116), *cbByte_Num);
    cbByte_Num->SetEditable(true);
    // PageSize reads only the combo's item index: index 1 gives 16, and anything else gives 8.
    cbByte_Num->SetText("8");

    UpdateCheckSum = ui::NewButton(&page, "UpdateCheckSum", 8, 344, 130);
    UpdateCheckSum->OnClick = [this] { UpdateCheckSumClick(); };
    // Two rows of old and new sums, each edit right of its label.
    const auto row = [&page](const char* oldLabel, const char* newLabel, int top, ui::Edit*& oldSum, ui::Edit*& newSum) {
        // Each row places the old-sum edit, its label before it, the new-sum caption 10 pixels
        // right of the old edit, then the new-sum edit.
        oldSum = NewEdit(&page, 280, top, 40);
        ui::PutAfterLabel(*ui::NewLabel(&page, oldLabel, 150, top + 4), *oldSum);
        ui::Label* caption = ui::NewLabel(&page, newLabel, oldSum->geometry().right() + 10, top + 4);
        newSum = NewEdit(&page, 468, top, 40);
        ui::PutAfterLabel(*caption, *newSum);
        for (ui::Edit* sum : {oldSum, newSum}) ui::SetLongestTexts(*sum, ui::HexByteTexts());
    };
    row("Old CheckSum(0x7F) :", " New CheckSum(0x7F) :", 338, eOldCheckSum1, eNewCheckSum1);
    row("Old CheckSum(0xFF) :", " New CheckSum(0xFF) :", 368, eOldCheckSum2, eNewCheckSum2);

    // Clicking copies the check state into EdidImage.ColorMark, which CellMarked reads when the
    // grid draws.
    ColorMark = ui::NewCheckBox(&page, "Enable Color Mark", kLeft, 150, 160);
    QPalette red = ColorMark->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::ButtonText, Qt::red);
    ColorMark->setPalette(red);
    ColorMark->OnClick = [this] { ColorMarkClick(); };
}

void TfEDID::BuildCheckSumPage(ui::TabSheet& page) {
    // The members are references to the window's pointer fields, so assigning c.memo and the
    // others in the loop sets the window's own members.
    struct Column {
        ui::Memo*& memo;
        ui::Button*& calculate;
        ui::Edit*& result;
        ui::Button*& clear;
        const char* caption;
        const char* label;
        std::vector<std::string> sample;
        const char* bytes;  // what the memo holds, for screen readers
    };
    Column columns[2] = {
        {mEDID_Data1, bGet_EDID_Data1, eGet_EDID_Data1, Button3, "Calculate 0~126 CheckSum", "CheckSum (0x7F) :",
         LinesOf(kSampleBaseBlock), "Bytes 0~126"},
        {mEDID_Data2, bGet_EDID_Data2, eGet_EDID_Data2, Button4, "Calculate 128~255 CheckSum", "CheckSum (0xFF) :",
         LinesOf(kSampleExtensionBlock), "Bytes 128~255"},
    };
    for (int i = 0; i < 2; ++i) {
        Column& c = columns[i];
        // The first column starts at left 8 and the second at 382, which leaves an 8-pixel gap
        // after the first memo's 366 width.
        const int left = 8 + i * 374;
        c.memo = new ui::Memo(&page);
        c.memo->SetBounds(left, 8, 366, 300);
        c.memo->setAccessibleName(c.bytes);
        c.memo->SetWordWrap(false);
        c.memo->SetLines(c.sample);
        c.calculate = ui::NewButton(&page, c.caption, left, 316, 200);
        c.clear = ui::NewButton(&page, "Clear ", left + 208, 316, 70);
        c.clear->setAccessibleName(QString("Clear ") + c.bytes);
        c.result = NewEdit(&page, left + 120, 350, 40);
        ui::PutAfterLabel(*ui::NewLabel(&page, c.label, left, 354), *c.result);
        ui::SetLongestTexts(*c.result, ui::HexByteTexts());
    }
    // Wired after the loop, because the buttons exist only once it has run.
    bGet_EDID_Data1->OnClick = [this] { bGet_EDID_Data1Click(); };
    bGet_EDID_Data2->OnClick = [this] { bGet_EDID_Data2Click(); };
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
}

// Until a read reaches its grid refresh, CellMarked marks no cell.
void TfEDID::FormCreate() { EdidImage.FirstDisplay = true; }

int TfEDID::LengthChosen() const { return cbEDID_length->ItemIndex() == 1 ? 256 : 128; }

void TfEDID::TakeLength() { EdidImage.Length = LengthChosen(); }

// The FieldRefusal check must come first: the dereference below relies on it having refused any
// text that HexValueOf cannot read.
std::optional<uint8_t> TfEDID::SlaveAddress(const char* action) {
    // An edit that shows no byte ("", "1O") would send the EDID to another
    // device, the general call for an empty one.
    if (const auto refused = ui::FieldRefusal(action, "Slave Address", slv_addr->Text())) {
        notices_.dialogs.ShowMessage(*refused);
        return std::nullopt;
    }
    // The write-direction address byte; the transports form the read address.
    return static_cast<uint8_t>(*ui::HexValueOf(slv_addr->Text()) & 0xFE);
}

// Item index 1 gives 16 bytes per page write; any other index, including a typed text, gives 8.
int TfEDID::PageSize() const { return cbByte_Num->ItemIndex() == 1 ? 16 : 8; }

// For i = 31: column 31%16+1 = 16, row 31/16+1 = 2. Clearing Typed records that the cell now shows
// the image's byte again.
void TfEDID::ShowByte(int i) {
    sgCR->SetCells(i % 16 + 1, i / 16 + 1, HexByte(EdidImage.Data[static_cast<size_t>(i)]));
    EdidImage.Typed.reset(static_cast<size_t>(i));
}

std::string TfEDID::CellText(int i) const { return sgCR->Cells(i % 16 + 1, i / 16 + 1); }

// A non-hex text would become 0 here; TakeTypedCells and the Enter handler refuse such cells
// before calling. GridNewer keeps the taken byte from being overwritten by a field page's older
// copy.
uint8_t TfEDID::TakeCell(int i) {
    // The callers have refused a cell whose text is no hex byte.
    const auto value = static_cast<uint8_t>(ui::HexValueOf(CellText(i)).value_or(0));
    EdidImage.Data[static_cast<size_t>(i)] = value;
    EdidImage.Give(i, 1);
    EdidImage.Typed.reset(static_cast<size_t>(i));
    EdidImage.GridNewer.set(static_cast<size_t>(i));
    return value;
}

// Every typed cell is checked before any is taken, so a refusal leaves the image unchanged. Blank
// cells are reported before non-hex ones, and only one message is shown.
bool TfEDID::TakeTypedCells(const ImageUse& use, int last) {
    std::vector<int> typed;
    for (int i = 0; i <= last; ++i) {
        if (EdidImage.Typed.test(static_cast<size_t>(i))) typed.push_back(i);
    }
    const auto cellText = [this](int i) { return CellText(i); };
    std::vector<int> blank;
    std::vector<int> notHex;
    for (const int i : typed) {
        const std::string text = CellText(i);
        if (ui::IsBlank(text)) {
            blank.push_back(i);
        } else if (!ui::HexValueOf(text)) {
            notHex.push_back(i);
        }
    }
    if (!blank.empty()) {
        notices_.dialogs.ShowMessage(NoValueText(std::string(use.action) + " " + use.outcome, blank));
        return false;
    }
    if (!notHex.empty()) {
        notices_.dialogs.ShowMessage(ui::NotANumberText(use.action, ui::NamedHexRanges("offset", notHex), notHex,
                                                        cellText, "hex byte", use.outcome));
        return false;
    }
    for (const int i : typed) TakeCell(i);
    return true;
}

// Does nothing while Form1 is null, so a result before the program links the windows is silently
// dropped.
void TfEDID::ShowResult(const std::string& text) {
    if (Form1 != nullptr) Form1->ShowResult(text);
}

// File errors use a modal box with the "Error" caption, unlike transfer results, which go to the
// result window.
void TfEDID::FileError(const std::string& error) {
    notices_.dialogs.MessageBox(error, kFileErrorCaption, ui::MB_OK | ui::MB_ICONERROR);
}

// ---- The grid ----

void TfEDID::sgCRSelectCell(int col, int row, bool& /*canSelect*/) {
    // Row and column are narrowed to uint8_t; the grid's 17 rows and columns fit.
    cells_.SelectedCell = {static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
}

// Records the grid along with the cell, so an Enter can tell an edit in this grid from one in
// another window's grid. Row 2, column 16 marks byte 31.
void TfEDID::sgCRSetEditText(int col, int row, const std::string& /*text*/) {
    cells_.EditCell = {static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
    cells_.EditGrid = sgCR;
    if (col >= 1 && col <= 16 && row >= 1 && row <= 16) EdidImage.Typed.set(static_cast<size_t>((row - 1) * 16 + col - 1));
}

// Only Enter acts, and only when a bus action can start; any other key, or a busy bus, leaves the
// cell as typed.
void TfEDID::sgCRKeyPress(char& key) {
    if (key != ui::kEnterChar || !board_.StartBusActionWithoutNotice()) return;
    const GridCell cell = cells_.EditCell;
    // Nothing typed in this grid (or typed in another window's grid): there
    // is no byte of the image to write.
    if (cells_.EditGrid != sgCR || cell.row < 1 || cell.row > 16 || cell.column < 1 || cell.column > 16) return;
    // Rows and columns 1 to 16 give offsets 0 to 255, so the uint8_t cannot overflow.
    const uint8_t offset = static_cast<uint8_t>((cell.row - 1) * 16 + (cell.column - 1));
    // The byte the cell shows now goes: the text typed, or the image's byte
    // shown there since. A blank holds no value: nothing goes, and the cell
    // shows again the image's byte where the window was given one.
    // Text that is no hex byte ("5G") goes neither, and is named.
    if (const std::string text = CellText(offset); !ui::HexValueOf(text)) {
        // A cell that was never given a byte stays as it is, with no value, since there is nothing
        // of the image to show there.
        if (EdidImage.Given.test(offset)) ShowByte(offset);
        notices_.dialogs.ShowMessage(ui::IsBlank(text)
                                         ? NoValueToWriteText({offset})
                                         : ui::NotANumberText("Write", ui::NamedHexRanges("offset", {offset}), text));
        return;
    }
    // The text is checked before the address, so a bad cell is reported even when the address is
    // also bad.
    const std::optional<uint8_t> slave = SlaveAddress("Write");
    if (!slave) return;
    // The image follows every link's write, so a later save keeps the byte.
    const uint8_t value = TakeCell(offset);
    // The last written value is the part's: a write that failed, or that
    // the part did not keep, leaves it as it was.
    if (WriteEdidByte(board_.bus, board_.clock, *slave, offset, value) != EdidWrite::Written) {
        ShowResult("Write EDID Fail!");
        return;
    }
    cells_.LastWrittenValue = value;
}

// Header cells and cells outside 1 to 16 are never marked.
bool TfEDID::CellMarked(int col, int row) const {
    if (col < 1 || col > 16 || row < 1 || row > 16) return false;
    if (!EdidImage.ColorMark || EdidImage.FirstDisplay) return false;
    const size_t k = static_cast<size_t>((row - 1) * 16 + col - 1);
    return EdidImage.Data[k] != EdidImage.Backup[k];
}

void TfEDID::sgCRDrawCell(int col, int row, const QRect& rect, const ui::DrawState& state, QPainter& painter) {
    // Unmarked and header cells are left to the grid's own drawing; only a marked cell is
    // repainted, in red with its byte.
    if (state.fixed || !CellMarked(col, row)) return;
    painter.fillRect(rect, ui::ToQColor(ui::color::Red));
    painter.setPen(Qt::black);
    ui::TextOut(painter, rect.left() + 3, rect.top(),
                HexByte(EdidImage.Data[static_cast<size_t>((row - 1) * 16 + col - 1)]));
}

void TfEDID::ColorMarkClick() { EdidImage.ColorMark = ColorMark->Checked(); }

// ---- Files ----

void TfEDID::tlOpenClick() {
    // The three filters offer .ksx, .pro and .txt; all go through the same text reader.
    ui::FileDialogOptions options;
    options.filter = "KSX bench desk(*.ksx)|*.ksx|KSX bench desk(*.pro)|*.pro|text file|*.txt";
    const std::optional<std::string> chosen = notices_.dialogs.OpenFile(options);
    if (!chosen) return;
    std::string text, error;
    // The read is capped at kMaxEdidTextFileBytes; any failure is reported and leaves the image
    // untouched.
    if (!platform::ReadWholeFile(*chosen, text, &error, edid::kMaxEdidTextFileBytes)) {
        FileError(error);
        return;
    }
    // The length is taken first, so the parser reads at most the length "EDID length" shows.
    TakeLength();
    const std::vector<uint8_t> bytes = edid::ReadEdidTextFile(text, EdidImage.Length);
    // A file with fewer bytes fills only those; the rest keep their earlier value and their
    // earlier Given state.
    for (size_t i = 0; i < bytes.size(); ++i) {
        EdidImage.Data[i] = bytes[i];
        ShowByte(static_cast<int>(i));
    }
    EdidImage.Give(0, static_cast<int>(bytes.size()));
    // The image now differs from the field pages, which store nothing until a conversion runs.
    EdidImage.FieldsBehind = true;
}

void TfEDID::tlSaveClick() {
    TakeLength();
    // Typed cells are taken before the dialog, so a refused cell is reported before any file is
    // chosen.
    if (!TakeTypedCells({"Save File", "not written"}, EdidImage.Length - 1)) return;
    ui::FileDialogOptions options;
    options.filter = "KSX bench desk(*.ksx)|*.ksx";
    const std::optional<std::string> chosen = notices_.dialogs.SaveFile(options);
    if (!chosen) return;
    // The chosen file itself when it already is a .ksx file, so saving over
    // edid.ksx replaces it.
    const std::string path = EndsWithKsx(*chosen) ? *chosen : *chosen + ".ksx";
    // The length is read again after the dialog; the text covers Data's first Length bytes.
    TakeLength();
    const std::string text =
        edid::EdidTextFileText(std::span<const uint8_t>(EdidImage.Data).first(static_cast<size_t>(EdidImage.Length)));
    std::string error;
    // Written atomically: an error leaves any existing file as it was and is reported.
    if (!platform::WriteFileAtomically(path, text, &error)) FileError(error);
}

// ---- Checksums ----

void TfEDID::UpdateCheckSumClick() {
    // Index 1 means 256 bytes, so both blocks are summed and typed cells up to 255 are taken;
    // otherwise only up to 127.
    const bool both = cbEDID_length->ItemIndex() == 1;
    if (!TakeTypedCells({"UpdateCheckSum", "not done"}, both ? 255 : 127)) return;
    auto& data = EdidImage.Data;
    // Both old sums are shown, even for a 128-byte image whose second block is not updated.
    eOldCheckSum1->SetText(HexByte(data[127]));
    eOldCheckSum2->SetText(HexByte(data[255]));
    // The first block's checksum goes into byte 127, and the byte is then shown, given and marked
    // GridNewer like a typed byte.
    edid::SetEdidBlockChecksum(std::span<uint8_t, 128>(data.data(), 128));
    ShowByte(127);
    EdidImage.Give(127, 1);
    EdidImage.GridNewer.set(127);
    eNewCheckSum1->SetText(HexByte(data[127]));
    if (!both) return;
    // The second block's checksum lands in byte 255, and only when the image is 256 bytes long.
    edid::SetEdidBlockChecksum(std::span<uint8_t, 128>(data.data() + 128, 128));
    ShowByte(255);
    EdidImage.Give(255, 1);
    EdidImage.GridNewer.set(255);
    eNewCheckSum2->SetText(HexByte(data[255]));
}

// The two calculators work on their memo's text only; the image is not involved.
void TfEDID::bGet_EDID_Data1Click() { eGet_EDID_Data1->SetText(CalculatorChecksum(mEDID_Data1->Text())); }

void TfEDID::bGet_EDID_Data2Click() { eGet_EDID_Data2->SetText(CalculatorChecksum(mEDID_Data2->Text())); }

// Clears the memo only; the result edit keeps its last checksum.
void TfEDID::Button3Click() { mEDID_Data1->Clear(); }

void TfEDID::Button4Click() { mEDID_Data2->Clear(); }

// ---- The EEPROM ----

void TfEDID::ReadEEClick() {
    // A click that arrives while a read refreshes the grid is dropped.
    if (!board_.StartBusActionWithoutNotice()) return;
    // The address is checked before anything is read; a refusal leaves the image untouched.
    const std::optional<uint8_t> slave = SlaveAddress("Read");
    if (!slave) return;
    TakeLength();
    const int length = EdidImage.Length;
    // The buffer is always 256 bytes, but only the first Length bytes are read into it and copied.
    std::array<uint8_t, 256> bytes{};
    // A read that fails keeps the marks of what the last good read changed.
    if (!ReadEdid(board_.bus, *slave, std::span<uint8_t>(bytes.data(), static_cast<size_t>(length)))) {
        ShowResult("Read EDID Fail!");
        return;
    }
    // Backup is saved before Data is overwritten, so CellMarked compares each byte with its value
    // before this read.
    EdidImage.Backup = EdidImage.Data;
    std::copy_n(bytes.begin(), length, EdidImage.Data.begin());
    EdidImage.Give(0, length);
    for (int i = 0; i < length; ++i) {
        ShowByte(i);
        // Lets pending events run after each byte, so the grid repaints as it fills.
        board_.ProcessMessages();
    }
    // Set only after the full refresh, so colour marks appear only once a read has been shown.
    EdidImage.FirstDisplay = false;
    EdidImage.FieldsBehind = true;
}

void TfEDID::WriteEEClick() {
    if (!board_.StartBusActionWithoutNotice()) return;
    const std::optional<uint8_t> slave = SlaveAddress("Write");
    if (!slave) return;
    // The page size is read before the length; neither depends on the other.
    const int pageSize = PageSize();
    TakeLength();
    // Bytes nobody gave would go out as the zeros the image starts with (or
    // whatever it held before a failed read) over the monitor's EDID. A
    // cell typed into shows its text, whatever the image holds: the image
    // takes it first, as Enter would, and the write sends it with the rest.
    std::vector<int> noValue;
    // A typed cell counts as holding a value here, because TakeTypedCells takes it, or refuses it,
    // right after this check.
    for (int i = 0; i < EdidImage.Length; ++i) {
        const auto at = static_cast<size_t>(i);
        if (!EdidImage.Typed.test(at) && !EdidImage.Given.test(at)) noValue.push_back(i);
    }
    if (!noValue.empty()) {
        notices_.dialogs.ShowMessage(NoValueToWriteText(noValue));
        return;
    }
    if (!TakeTypedCells({"Write", "not sent"}, EdidImage.Length - 1)) return;
    // The result window shows the outcome whether it is success or failure.
    ShowResult(WriteAndVerify(*slave, pageSize));
}

std::string TfEDID::WriteAndVerify(uint8_t slave, int pageSize) {
    const std::span<const uint8_t> image(EdidImage.Data.data(), static_cast<size_t>(EdidImage.Length));
    // The write and its read-back are done in one call; the mapped text is what ShowResult
    // displays.
    switch (WriteAndVerifyEdid(board_.bus, board_.clock, slave, image, pageSize)) {
        case EdidWrite::Written: return "Write EDID OK!";
        case EdidWrite::NotSent: return "Write EDID Fail!";
        case EdidWrite::ReadBackDiffers: break;
    }
    // Reached for ReadBackDiffers and for any value outside the three cases.
    return "Checksum Fail!";
}

}  // namespace vex
