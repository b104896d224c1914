/*
 * Reads and writes a run of bytes through an index/data port pair on the board bus, shows them in
 * a 16-column grid, and writes single sub-registers from the Quick Adjust bar. READ saves each
 * good read in PortValues and compares it with the last good read of the same four fields, so
 * cells that changed are painted red. A failed READ blanks the grid, and WRITE then refuses those
 * cells until the next good READ. Attach must be given the main window before cell selection, red
 * marks, F1 help or the close handler do anything: they take the model slot, page mask, page image
 * and help window from its Control Register page.
 */
#include "bench/AccessPortWindow.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <vector>

#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "bench/RegisterHelp.h"
#include "bench/RegisterTables.h"
#include "bench/StatusTexts.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "platform/AsciiText.h"
#include "ui/Canvas.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Keys.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

// Column 0 and row 0 hold headers, so the data cells number 16 × 5 = 80, in rows of kColumns.
constexpr int kGridCols = 17;
constexpr int kGridRows = 6;
constexpr int kColumns = 16;
// The value of the bank register of the slot's banked port in the page
// image: it chooses the bank of the port's help topics.
uint8_t HelpBankRegisterValue(int32_t slot, const std::array<uint8_t, 256>& pageImage) {
    // A slot with no banked port gives 0.
    const BankedPort* port = BankedPortOfSlot(slot);
    return port != nullptr ? pageImage[port->bankRegister] : 0;
}

// Data cells only: col 3, row 2 gives (2 - 1) × 16 + (3 - 1) = 18. A header cell gives a negative
// offset.
int OffsetOf(int col, int row) { return (row - 1) * kColumns + (col - 1); }

// The integer of a decimal text as the user typed it: blanks before it and
// a sign allowed, nothing after the digits.
std::optional<long> DecimalOf(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Empty text, blanks alone or a lone sign are no integer.
    if (i == text.size()) return std::nullopt;
    // Taking the value modulo 0x10000, a multiple of 256, keeps the low byte exact however many
    // digits are typed, and keeps the value from overflowing.
    long value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = (value * 10 + (text[i] - '0')) % 0x10000;  // only the low 8 bits count
    }
    // " -300" gives -300; ReadFields masks it to 0xD4 (212).
    return negative ? -value : value;
}

}  // namespace

// Controls are built before the handlers are connected, because ConnectHandlers assigns to those
// widgets.
TForm_AccressPort::TForm_AccressPort(BoardAccess& board, Notices& notices)
    : ui::Form(notices.dialogs), board_(board), notices_(notices) {
    SetCaption("Form_AccressPort");
    BuildControls();
    ConnectHandlers();
}

void TForm_AccressPort::Attach(TfMainForm& mainWindow) { mainWindow_ = &mainWindow; }

// Each control is placed right of the one before it, through after(); the client size is then the
// widest of the grid, the hex label and the status label.
void TForm_AccressPort::BuildControls() {
    const auto after = [](const QWidget& left, int gap) { return left.x() + left.width() + gap; };
    const int top = 10;
    ui::Label* regLabel = ui::NewLabel(this, "Reg 0x", 8, top + 3);
    AccressPortReg = ui::NewHexEdit(this, after(*regLabel, 4), top);
    ui::Label* valLabel = ui::NewLabel(this, "Val 0x", after(*AccressPortReg, 12), top + 3);
    AccressPortVal = ui::NewHexEdit(this, after(*valLabel, 4), top);
    ui::Label* portLabel = ui::NewLabel(this, "Port 0x", after(*AccressPortVal, 12), top + 3);
    AccressPortPort = ui::NewHexEdit(this, after(*portLabel, 4), top);
    ui::Label* lengthLabel = ui::NewLabel(this, "Length", after(*AccressPortPort, 12), top + 3);
    AccressPortLength = new ui::Edit(this);
    AccressPortLength->SetBounds(after(*lengthLabel, 4), top, 40, 22);
    regLabel->setBuddy(AccressPortReg);
    valLabel->setBuddy(AccressPortVal);
    portLabel->setBuddy(AccressPortPort);
    lengthLabel->setBuddy(AccressPortLength);
    AccressPortReg->SetText("60");
    AccressPortVal->SetText("80");
    AccressPortPort->SetText("61");
    AccressPortLength->SetText("14");
    Button1 = ui::NewButton(this, "READ", after(*AccressPortLength, 16), top - 1, 75);
    Button2 = ui::NewButton(this, "WRITE", after(*Button1, 8), top - 1, 75);
    lbStatus = ui::NewLabel(this, "", after(*Button2, 8), top + 3);
    ui::SetLongestTexts(*lbStatus, {kDoneText, kReadFailedText, kWriteFailedText, kNoValueText});

    AccressPortGrid = new ui::StringGrid(this);
    AccressPortGrid->setAccessibleName("Access port bytes");
    AccressPortGrid->SetColCount(kGridCols);
    AccressPortGrid->SetRowCount(kGridRows);
    AccressPortGrid->SetDefaultColWidth(30);
    AccressPortGrid->SetDefaultRowHeight(18);
    // 17 × 31 + 4 = 531 by 6 × 19 + 4 = 118 pixels, a pixel more per cell than the default sizes
    // for the grid lines.
    AccressPortGrid->SetBounds(8, top + 32, kGridCols * 31 + 4, kGridRows * 19 + 4);
    AccressPortGrid->SetEditing(true);
    ui::SetLongestTexts(*AccressPortGrid, ui::HexByteTexts());

    const int adjustTop = AccressPortGrid->y() + AccressPortGrid->height() + 12;
    ui::Label* quickLabel = ui::NewLabel(this, "Quick Adjust: ", 8, adjustTop + 2);
    CheckBox1 = ui::NewCheckBox(this, "", after(*quickLabel, 2), adjustTop + 1, 20);
    ScrollBar1 = new ui::ScrollBar(this);
    ScrollBar1->SetBounds(after(*CheckBox1, 4), adjustTop + 2, 150, 17);
    ScrollBar1->SetMin(0);
    ScrollBar1->SetMax(255);
    ScrollBar1->SetSmallChange(1);
    ScrollBar1->SetLargeChange(1);
    // The bar stays off until the Quick Adjust box is checked (CheckBox1Click).
    ScrollBar1->SetEnabled(false);
    quickLabel->setBuddy(CheckBox1);
    ScrollBar1->setAccessibleName("Quick Adjust value");
    ui::Label* addressLabel = ui::NewLabel(this, "Address:", after(*ScrollBar1, 16), adjustTop + 2);
    ui::Label* addressPrefix = ui::NewLabel(this, "0x", after(*addressLabel, 4), adjustTop + 2);
    AdjustAdd = new ui::Edit(this);
    AdjustAdd->setFrame(false);
    AdjustAdd->setStyleSheet("color: blue;");
    AdjustAdd->SetBounds(after(*addressPrefix, 1), adjustTop, 36, 20);
    AdjustAdd->SetText("00");
    AdjustAdd->setAccessibleName("Address");
    ui::Label* valueLabel = ui::NewLabel(this, "Value:", after(*AdjustAdd, 12), adjustTop + 2);
    AdjustValue = new ui::Edit(this);
    AdjustValue->SetReadOnly(true);
    AdjustValue->SetBounds(after(*valueLabel, 4), adjustTop, 40, 20);
    AdjustValue->SetText("00");
    ui::SetLongestTexts(*AdjustValue, {"255"});
    valueLabel->setBuddy(AdjustValue);
    ui::Label* hexLabel = ui::NewLabel(this, "Hex Value:", after(*AdjustValue, 12), adjustTop + 2);
    ui::Label* hexPrefix = ui::NewLabel(this, "0x", after(*hexLabel, 4), adjustTop + 2);
    AWhexdata = ui::NewLabel(this, "00", after(*hexPrefix, 1), adjustTop + 2);
    ui::SetLongestTexts(*AWhexdata, ui::HexByteTexts());

    SetClientSize(std::max({after(*AccressPortGrid, 8), after(*AWhexdata, 24), after(*lbStatus, 8)}), adjustTop + 32);
}

void TForm_AccressPort::ConnectHandlers() {
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    AccressPortGrid->OnSelectCell = [this](int col, int row, bool& canSelect) {
        AccressPortGridSelectCell(col, row, canSelect);
    };
    AccressPortGrid->OnDrawCell = [this](int col, int row, const QRect& rect, ui::DrawState state, QPainter& painter) {
        AccressPortGridDrawCell(col, row, rect, state, painter);
    };
    AccressPortGrid->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { AccressPortGridKeyDown(key, shift); };
    // Enter in the grid writes nothing; only WRITE sends the cells.
    ScrollBar1->OnScroll = [this](int position) { ScrollBar1Scroll(position); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
}

// Only the exact text "0" stops READ, WRITE and the bar's write; "00" passes here and reaches
// ReadFields, where it gives a count of 0.
bool TForm_AccressPort::LengthIsZero() const { return AccressPortLength->Text() == "0"; }

// No value when the text is not hex; a longer value keeps its low byte, so "1FF" gives 0xFF.
std::optional<uint8_t> TForm_AccressPort::HexField(const ui::Edit& edit) {
    const std::optional<uint32_t> value = ui::HexValueOf(edit.Text());
    if (!value) return std::nullopt;
    return static_cast<uint8_t>(*value);
}

// The fields are checked in the order Reg, Val, Port; the first one refused is told in a message
// and nothing is returned.
std::optional<AccessPortSelect> TForm_AccressPort::PortShown(const char* action) {
    const std::pair<const char*, const ui::Edit*> fields[] = {
        {"Reg", AccressPortReg}, {"Val", AccressPortVal}, {"Port", AccressPortPort}};
    for (const auto& [name, edit] : fields) {
        if (const auto refused = ui::FieldRefusal(action, name, edit->Text())) {
            notices_.dialogs.ShowMessage(*refused);
            return std::nullopt;
        }
    }
    return AccessPortSelect{*HexField(*AccressPortReg), *HexField(*AccressPortVal), *HexField(*AccressPortPort)};
}

// The length keeps its low 8 bits, so a count is 0 to 255: 300 gives 44.
std::optional<TForm_AccressPort::PortFields> TForm_AccressPort::ReadFields(const char* action) {
    const std::optional<AccessPortSelect> port = PortShown(action);
    if (!port) return std::nullopt;
    const std::string lengthText = AccressPortLength->Text();
    const std::optional<long> length = DecimalOf(lengthText);
    if (!length) {
        notices_.dialogs.ShowMessage("'" + lengthText + "' is not a valid integer value");
        return std::nullopt;
    }
    return PortFields{port->indexRegister, port->indexValue, port->dataRegister, static_cast<uint8_t>(*length & 0xFF)};
}

// The bus is claimed before the fields are read, so a refused field still ends the action there.
void TForm_AccressPort::Button1Click() {
    if (LengthIsZero() || !board_.StartBusAction()) return;
    const std::optional<PortFields> fields = ReadFields("READ");
    if (!fields) return;
    // Zero-filled, so bytes past the count stay 0 in PortValues and compare equal from one read to
    // the next.
    std::array<uint8_t, 256> values{};
    const bool read = ReadAccessPort(board_.bus, fields->Port(), std::span(values.data(), fields->count));
    lbStatus->SetCaption(read ? kDoneText : kReadFailedText);
    if (!read) {
        // What a failed read gave is no port's values, and an earlier read's
        // would pass for this one's: the cells show none and no marks. The
        // last good read stays the one the next read of its port compares with.
        PortMarkValid = false;
        ShowNoValues();
        return;
    }

    const std::array<uint8_t, 4> params{fields->indexRegister, fields->indexValue, fields->dataRegister,
                                        fields->count};
    // A repeat of the same four fields makes the previous values the earlier read's, and the marks
    // turn on. Any other port starts with zeroed previous values and no marks, so its first read
    // shows no red.
    if (PortReadDone && params == PortReadParams) {
        PortPrevValues = PortValues;
        PortMarkValid = true;
    } else {
        PortReadParams = params;
        PortPrevValues.fill(0);
        PortMarkValid = false;
    }
    PortValues = values;
    PortReadDone = true;
    ShowRead(*fields, values);
}

// The corner cell shows the index value, and the headers count columns 0 to F and rows 0 to 4.
// With a count of 14, row 1 fills cells 0 to D and every later cell is blank.
void TForm_AccressPort::ShowRead(const PortFields& fields, const std::array<uint8_t, 256>& values) {
    ui::StringGrid& grid = *AccressPortGrid;
    grid.SetCells(0, 0, HexByte(fields.indexValue));
    for (int c = 1; c < kGridCols; ++c) grid.SetCells(c, 0, platform::HexText(static_cast<uint32_t>(c - 1)));
    for (int r = 1; r < kGridRows; ++r) grid.SetCells(0, r, platform::HexText(static_cast<uint32_t>(r - 1)));
    for (int r = 1; r < kGridRows; ++r) {
        for (int c = 1; c < kGridCols; ++c) {
            const int k = OffsetOf(c, r);
            grid.SetCells(c, r, k < fields.count ? HexByte(values[static_cast<size_t>(k)]) : " ");
        }
    }
    // Ends the no-value state that ShowNoValues set for all cells.
    noValue_.Filled(0, kShownValues - 1);
    grid.viewport()->update();
}

// Only the data cells are blanked; the headers keep the last read's labels.
void TForm_AccressPort::ShowNoValues() {
    for (int r = 1; r < kGridRows; ++r) {
        for (int c = 1; c < kGridCols; ++c) AccressPortGrid->SetCells(c, r, " ");
    }
    noValue_.Emptied(0, kShownValues - 1);
    AccressPortGrid->viewport()->update();
}

// Nothing is written unless every cell up to the count holds a hex byte.
void TForm_AccressPort::Button2Click() {
    if (LengthIsZero() || !board_.StartBusAction()) return;
    const std::optional<PortFields> fields = ReadFields("WRITE");
    if (!fields) return;
    const int count = std::min<int>(fields->count, kShownValues);
    // Offset k maps back to its cell: k = 18 is column 3, row 2.
    const auto cellText = [this](int k) { return AccressPortGrid->Cells(k % kColumns + 1, k / kColumns + 1); };
    // Cells emptied by a failed READ are refused first, then cells that are not hex. Either
    // refusal sets the no-value status and sends nothing.
    if (const std::vector<int> blank = noValue_.Without(0, count - 1, cellText); !blank.empty()) {
        lbStatus->SetCaption(kNoValueText);
        notices_.dialogs.ShowMessage(noValue_.RefusalText("WRITE", ui::NamedHexRanges("value", blank), blank, "READ"));
        return;
    }
    if (const std::vector<int> notHex = ui::NotHexCells(0, count - 1, cellText); !notHex.empty()) {
        lbStatus->SetCaption(kNoValueText);
        notices_.dialogs.ShowMessage(
            ui::NotANumberText("WRITE", ui::NamedHexRanges("value", notHex), notHex, cellText));
        return;
    }
    std::vector<uint8_t> values;
    for (int k = 0; k < count; ++k) values.push_back(static_cast<uint8_t>(ui::HexValueOf(cellText(k)).value_or(0)));
    // The values go to successive sub-registers; the write stops at the
    // first that failed.
    const bool written = WriteAccessPort(board_.bus, fields->Port(), values);
    lbStatus->SetCaption(written ? kDoneText : kWriteFailedText);
}

// Selection is never refused; a header cell changes nothing.
void TForm_AccressPort::AccressPortGridSelectCell(int col, int row, bool& canSelect) {
    canSelect = true;
    if (col < 1 || row < 1) return;
    PortCellOffset = OffsetOf(col, row);
    // Fields that show no port name no sub-register and no topic.
    const std::optional<uint8_t> shownValue = HexField(*AccressPortVal);
    const std::optional<uint8_t> shownPort = HexField(*AccressPortPort);
    if (!shownValue || !shownPort) return;
    const uint8_t indexValue = *shownValue;
    const uint8_t dataRegister = *shownPort;

    // The model and page are the Control Register page's.
    if (mainWindow_ == nullptr) return;
    const ControlRegisterPage& page = *mainWindow_->controlRegister;
    const PortPairRow& ports = PortPairRowOf(page.ModelSlot);
    const PortPair* pair = nullptr;
    // The first pair whose data register matches the Port field and whose page mask shares a bit
    // with the page's mask is used.
    for (int i = 0; i < ports.Count && i < kMaxPortPairs; ++i) {
        const PortPair& candidate = ports.Pairs[static_cast<size_t>(i)];
        if (candidate.DataReg == dataRegister && (static_cast<uint32_t>(candidate.PageMask) & page.PageMask) != 0) {
            pair = &candidate;
            break;
        }
    }
    if (pair == nullptr) return;
    // Offset 18 with index value 0x80 and index mask 0x7F gives 0x00 + 18, shown as "12".
    const int address = PortCellOffset + (indexValue & pair->IndexMask);
    AdjustAdd->SetText(platform::HexText(static_cast<uint32_t>(address), 2));

    const std::optional<PortTopics> topics =
        PortHelpTopic(dataRegister, indexValue, page.ModelSlot, static_cast<int32_t>(page.PageMask),
                      page.PageSelect->ItemIndex(), HelpBankRegisterValue(page.ModelSlot, mainWindow_->bench.PageImage));
    if (!topics || PortCellOffset >= topics->Count) return;
    RegisterHelp& help = *mainWindow_->registerHelp;
    // Selecting a cell only follows a help window that is already open; it never opens one.
    if (!help.IsHelpWindowOpen()) return;
    // Locked models show their one fixed topic for every sub-register.
    help.ShowTopic(help.TopicFor(topics->First + PortCellOffset, page.ModelSlot));
    // Takes focus back from the help window so the grid keeps the keyboard.
    activateWindow();
}

void TForm_AccressPort::AccressPortGridDrawCell(int col, int row, const QRect& rect, ui::DrawState state,
                                                 QPainter& painter) {
    // Red is drawn only when the page's colour marks are on and the last read repeated the one
    // before it; other cells keep the grid's own drawing.
    if (mainWindow_ == nullptr || mainWindow_->controlRegister->ColorMarkEnabled == 0 || !PortMarkValid ||
        state.fixed || col < 1 || row < 1)
        return;
    const auto k = static_cast<size_t>(OffsetOf(col, row));
    if (PortValues[k] == PortPrevValues[k]) return;
    painter.fillRect(rect, ui::ToQColor(ui::color::Red));
    painter.setPen(Qt::black);
    // The cell shows the current value over the red.
    ui::TextOut(painter, rect.left() + 3, rect.top(), HexByte(PortValues[k]));
}

void TForm_AccressPort::AccressPortGridKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key != ui::vk::F1 || mainWindow_ == nullptr) return;
    const std::optional<uint8_t> indexValue = HexField(*AccressPortVal);
    const std::optional<uint8_t> dataRegister = HexField(*AccressPortPort);
    const int offset = OffsetOf(AccressPortGrid->Col(), AccressPortGrid->Row());
    RegisterHelp& help = *mainWindow_->registerHelp;
    // The help file path is taken again before each F1, so a path changed since the last one is
    // used.
    help.TakeHelpFilePath();
    const ControlRegisterPage& page = *mainWindow_->controlRegister;
    // Fields that show no port have no topics: the help opens at its start.
    const std::optional<PortTopics> topics =
        indexValue && dataRegister
            ? PortHelpTopic(*dataRegister, *indexValue, page.ModelSlot, static_cast<int32_t>(page.PageMask),
                            page.PageSelect->ItemIndex(),
                            HelpBankRegisterValue(page.ModelSlot, mainWindow_->bench.PageImage))
            : std::nullopt;
    std::optional<std::string> problem;
    if (!topics) {
        // A port without topics opens the help file at its start, once.
        if (help.IsHelpWindowOpen()) return;
        problem = help.ShowStartPageAsked();
    } else {
        // A cell past the port's topic count opens nothing.
        if (offset >= topics->Count) return;
        problem = help.ShowTopicAsked(help.TopicFor(topics->First + offset, page.ModelSlot));
    }
    // A help file that is missing or cannot be read is told, as F1 in the
    // register grid tells it.
    if (problem) {
        notices_.dialogs.MessageBox(*problem, "", ui::MB_OK);
        return;
    }
    activateWindow();
}

int TForm_AccressPort::GetAdjustAddress() const {
    const std::string text = AdjustAdd->Text();
    // Empty text gives -1, which stops the bar from sending anything.
    return text.empty() ? -1 : ParseHex(text.c_str(), 2);
}

// With a length of "0" nothing is written, but the value labels still follow the bar.
void TForm_AccressPort::ScrollBar1Scroll(int position) {
    if (GetAdjustAddress() == -1 || !board_.StartBusActionWithoutNotice()) return;
    const auto value = static_cast<uint8_t>(position);
    if (!LengthIsZero()) {
        // A port field that shows no byte sends nothing: the bar stays where
        // it was and steps no more (the message takes the mouse's release).
        const std::optional<AccessPortSelect> port = PortShown("Quick Adjust");
        if (!port) {
            ScrollBar1->setSliderPosition(ScrollBar1->Position());
            ScrollBar1->StopRepeat();
            return;
        }
        // The whole index value, bits outside the port's index mask included.
        const bool written = WriteAccessPortCell(
            board_.bus,
            {port->indexRegister, static_cast<uint8_t>(port->indexValue + PortCellOffset), port->dataRegister}, value);
        lbStatus->SetCaption(written ? kDoneText : kWriteFailedText);
        // The value shown is the one last written, and the bar stays where
        // it was, so the next step goes on from there. A held arrow steps no
        // more: a notice the link opens would take the mouse's release.
        if (!written) {
            ScrollBar1->setSliderPosition(ScrollBar1->Position());
            ScrollBar1->StopRepeat();
            return;
        }
    }
    AdjustValue->SetText(std::to_string(position));
    AWhexdata->SetCaption(HexByte(value));
}

// The box and the bar's enabled state stay in step on each click.
void TForm_AccressPort::CheckBox1Click() { ScrollBar1->SetEnabled(CheckBox1->Checked()); }

// Unchecks the Control Register page's port box so that it matches the closed window.
void TForm_AccressPort::FormClose(ui::CloseAction&) {
    // The box's own handler closes this window again, which changes nothing.
    if (mainWindow_ != nullptr) mainWindow_->controlRegister->PortWindow->SetChecked(false);
}

}  // namespace vex
