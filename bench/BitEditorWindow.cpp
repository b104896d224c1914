#include "bench/BitEditorWindow.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <utility>

#include "bench/BenchState.h"
#include "bench/ControlRegisterPage.h"
#include "bench/StatusTexts.h"
#include "context/BoardAccess.h"
#include "device/RegisterBench.h"
#include "link/HexText.h"
#include "ui/ControlBuilders.h"
#include "ui/LongestTexts.h"
#include "ui/NoValueCells.h"
#include "ui/Panel.h"
#include "ui/ScopedFlag.h"
#include "ui/Text.h"

namespace vex {

namespace {

constexpr int kBitBoxWidth = 30;
// Busy-wait units after each register write.
constexpr int kBitWriteWait = 10;

// A label that shows a changing value in blue, wide enough for its longest
// text.
ui::Label* NewValueLabel(QWidget* parent, int left, int top, int width) {
    auto* label = new ui::Label(parent);
    label->SetCaption("00");
    label->SetFontColor(ui::color::Blue);
    label->SetBounds(left, top, width, 16);
    return label;
}

// The right edge of a control plus a gap: where the next one on its row starts.
int After(const QWidget& control, int gap) { return control.x() + control.width() + gap; }

// The bit a range edit holds: one digit 0 to 7; nothing for an empty edit or
// any other text (a paste).
std::optional<int> RangeBitOf(const ui::Edit& edit) {
    const std::string text = edit.Text();
    if (text.size() != 1 || text[0] < '0' || text[0] > '7') return std::nullopt;
    return text[0] - '0';
}

}  // namespace

TAdjustWindow::TAdjustWindow(BoardAccess& board, ui::Dialogs& dialogs, BenchState& bench)
    : ui::Form(dialogs), board_(board), bench_(bench) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetCaption("Adjust Window");
    SetClientSize(276, 156);
    BuildControls();
    ConnectHandlers();

    // "Quick Adjust" starts unchecked: the bar and the bit boxes stay off
    // until it is checked.
    slCR->SetEnabled(false);
    for (int bit = 0; bit < kBitCount; ++bit) CBit(bit)->SetEnabled(false);
}

void TAdjustWindow::BuildControls() {
    // "Address: 0x00" and "Quick Adjust" on the left, "Value: 00" over
    // "Hex Value: 0x00" on the right.
    constexpr int kValueTop = 4;
    constexpr int kRightColumn = 150;
    ui::Label* label = ui::NewLabel(this, "Address:", 8, kValueTop);
    label = ui::NewLabel(this, "0x", After(*label, 4), kValueTop);
    edCR = NewValueLabel(this, After(*label, 0), kValueTop, 18);
    ui::SetLongestTexts(*edCR, ui::HexByteTexts());
    label = ui::NewLabel(this, "Value:", kRightColumn, kValueTop);
    AdjustValue = NewValueLabel(this, After(*label, 4), kValueTop, 24);
    ui::SetLongestTexts(*AdjustValue, {"255"});

    QuickAdjust = ui::NewCheckBox(this, "Quick Adjust", 8, 22, 120);
    QuickAdjust->FitToCaption();
    label = ui::NewLabel(this, "Hex Value:", kRightColumn, 24);
    label = ui::NewLabel(this, "0x", After(*label, 4), 24);
    AWhexdata = NewValueLabel(this, After(*label, 0), 24, 18);
    ui::SetLongestTexts(*AWhexdata, ui::HexByteTexts());

    constexpr int kRangeTop = 46;
    label = ui::NewLabel(this, "Quick Adjust Bit Range", 8, kRangeTop + 2);
    Edit1 = new ui::Edit(this);
    Edit1->SetBounds(After(*label, 6), kRangeTop, 22, 20);
    label->setBuddy(Edit1);
    Edit1->setAccessibleName("Quick Adjust Bit Range from");
    label = ui::NewLabel(this, "~", After(*Edit1, 4), kRangeTop + 2);
    Edit2 = new ui::Edit(this);
    Edit2->SetBounds(After(*label, 4), kRangeTop, 22, 20);
    Edit2->setAccessibleName("Quick Adjust Bit Range to");
    for (ui::Edit* edit : {Edit1, Edit2}) edit->SetMaxLength(1);
    Edit1->SetText("7");
    Edit2->SetText("0");

    slCR = new ui::ScrollBar(this);
    slCR->SetBounds(8, 70, 260, 17);
    slCR->SetMin(0);
    slCR->SetMax(255);
    slCR->SetSmallChange(1);
    slCR->SetLargeChange(1);
    slCR->setAccessibleName("Quick Adjust value");

    auto* bitTitle = new ui::Label(this);
    bitTitle->SetCaption("Bit Edit :");
    bitTitle->SetFontColor(ui::color::Red);
    bitTitle->SetBounds(8, 89, 260, 16);

    // The bit numbers stand in a row of their own, each centred over the
    // indicator of its box, so they line up in any font.
    constexpr int kDigitsTop = 104;
    auto* bitPanel = new ui::Panel(this);
    bitPanel->SetColor(ui::color::SkyBlue);
    bitPanel->SetBounds(8, kDigitsTop + 18, 8 * kBitBoxWidth + 12, 28);
    std::array<ui::CheckBox*, kBitCount> boxes{};
    for (int i = 0; i < kBitCount; ++i) {
        auto* box = new ui::CheckBox(bitPanel);
        box->SetBounds(6 + i * kBitBoxWidth, 4, 20, 20);
        boxes[static_cast<size_t>(i)] = box;  // left to right: bit 7 down to bit 0
        box->setAccessibleName(ui::ToQString("Bit " + std::to_string(kBitCount - 1 - i)));

        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const int centre = bitPanel->x() + box->x() + indicator.x() + indicator.width() / 2;
        auto* digit = new ui::Label(this);
        digit->SetCaption(std::to_string(kBitCount - 1 - i));
        digit->SetFontColor(ui::color::Red);
        digit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        digit->SetBounds(centre - kBitBoxWidth / 2, kDigitsTop, kBitBoxWidth, 16);
    }
    CBit7 = boxes[0];
    CBit6 = boxes[1];
    CBit5 = boxes[2];
    CBit4 = boxes[3];
    CBit3 = boxes[4];
    CBit2 = boxes[5];
    CBit1 = boxes[6];
    CBit0 = boxes[7];
}

void TAdjustWindow::ConnectHandlers() {
    QuickAdjust->OnClick = [this] { QuickAdjustClick(); };
    for (int bit = 0; bit < kBitCount; ++bit) CBit(bit)->OnClick = [this, bit] { CBitClick(bit); };
    slCR->OnScroll = [this](int position) { slCRScroll(position); };
    slCR->OnChange = [this] { slCRChange(); };
    Edit1->OnChange = [this] { Edit1Change(); };
    Edit2->OnChange = [this] { Edit2Change(); };
    Edit1->OnKeyPress = [this](char& key) { Edit1KeyPress(key); };
    Edit2->OnKeyPress = [this](char& key) { Edit2KeyPress(key); };
}

ui::CheckBox* TAdjustWindow::CBit(int bit) const {
    const std::array<ui::CheckBox*, kBitCount> byBit{CBit0, CBit1, CBit2, CBit3, CBit4, CBit5, CBit6, CBit7};
    if (bit < 0 || bit >= kBitCount) return nullptr;
    return byBit[static_cast<size_t>(bit)];
}

void TAdjustWindow::Attach(ControlRegisterPage& page) { page_ = &page; }

uint8_t TAdjustWindow::Register() const { return static_cast<uint8_t>(ParseHex(edCR->Caption().c_str(), 2)); }

std::optional<uint8_t> TAdjustWindow::ShownValue(uint8_t reg) const {
    if (page_ == nullptr) return bench_.PageImage[reg];
    // A page not read whole: the chip may be on another page.
    if (page_->PageShownUnread()) return std::nullopt;
    // A cell that shows no hex byte (blank, or text typed that is none)
    // gives the bits nothing to start from.
    const std::optional<uint32_t> shown = ui::HexValueOf(page_->sgCR->Cells(reg % 16 + 1, reg / 16 + 1));
    if (!shown) return std::nullopt;
    return static_cast<uint8_t>(*shown);
}

void TAdjustWindow::TakeShownValue(std::optional<uint8_t> value) {
    if (!value) {
        AdjustValue->SetCaption("");
        AWhexdata->SetCaption("");
        return;
    }
    state.AdjustValue = *value;
    ShowValue(*value);
    if (!QuickAdjust->Checked()) return;
    MoveBar(*value);
    state.BitEditorFill = 1;
    SetBoxes(*value);
    state.BitEditorFill = 0;
}

void TAdjustWindow::RefuseNoValue() {
    slCR->StopRepeat();
    if (page_ != nullptr) page_->lbStatus->SetCaption(kNoValueText);
}

void TAdjustWindow::ShowValue(uint8_t value) {
    AdjustValue->SetCaption(std::to_string(value));
    AWhexdata->SetCaption(HexByte(value));
}

void TAdjustWindow::StoreValue(uint8_t reg, uint8_t value) {
    // The image takes it only while it holds the page shown.
    if (page_ == nullptr || bench_.PageImageHolds == page_->ShownPage()) bench_.PageImage[reg] = value;
    if (page_ != nullptr) page_->sgCR->SetCells(reg % 16 + 1, reg / 16 + 1, HexByte(value));
}

void TAdjustWindow::SetBoxes(uint8_t value) {
    for (int bit = kBitCount - 1; bit >= 0; --bit) CBit(bit)->SetChecked(((value >> bit) & 1) != 0);
}

void TAdjustWindow::MoveBar(int position) {
    ui::ScopedFlag sync(BarSync);
    slCR->SetPosition(position);
}

bool TAdjustWindow::WriteRegister(uint8_t reg, uint8_t value) {
    bool written = false;
    {
        ui::ScopedFlag busy(writing_);
        written = WriteAdjustedRegister(board_.bus, reg, value, kBitWriteWait);
    }
    if (page_ != nullptr) page_->lbStatus->SetCaption(written ? kDoneText : kWriteFailedText);
    writeTakenBack_ = !written;
    // A step the user holds the arrow for goes no further than the failure.
    if (!written) slCR->StopRepeat();
    return written;
}

TAdjustWindow::Before TAdjustWindow::Remember(uint8_t reg) const {
    std::string cell;
    if (page_ != nullptr) cell = page_->sgCR->Cells(reg % 16 + 1, reg / 16 + 1);
    return {reg, bench_.PageImage[reg], bench_.PrevImage[reg], state.AdjustValue, cell};
}

void TAdjustWindow::TakeBack(const Before& before) {
    bench_.PrevImage[before.reg] = before.previous;
    bench_.PageImage[before.reg] = before.image;
    if (page_ != nullptr) page_->sgCR->SetCells(before.reg % 16 + 1, before.reg / 16 + 1, before.cell);
    state.AdjustValue = before.value;
    ShowValue(before.value);
    {
        ui::ScopedFlag follow(BitBoxSync);
        SetBoxes(before.value);
    }
    MoveBar(before.value);
}

void TAdjustWindow::FillFromSelection(uint8_t reg) {
    writeTakenBack_ = false;
    beforeScroll_.reset();
    edCR->SetCaption(HexByte(reg));
    const std::optional<uint8_t> value = ShownValue(reg);
    TakeShownValue(value);
    const bool quick = QuickAdjust->Checked();
    if (quick) {
        for (int bit = 0; bit < kBitCount; ++bit) CBit(bit)->SetVisible(true);
    }
    Edit1->SetText("7");
    Edit2->SetText("0");
    // A narrowed range may have held the bar at one of its old bounds; with
    // the full range back it shows the value, so the next step starts there.
    if (quick && value) MoveBar(*value);
}

void TAdjustWindow::FollowGrid() {
    const std::optional<uint8_t> value = ShownValue(Register());
    TakeShownValue(value);
    if (!QuickAdjust->Checked() || !value) return;
    // The bit range's bounds keep the new value's other bits.
    ApplyBitRange();
    MoveBar(*value);
}

void TAdjustWindow::QuickAdjustClick() {
    const bool on = QuickAdjust->Checked();
    slCR->SetEnabled(on);
    if (on) {
        // The bar shows the value; it already is the register's, so nothing
        // is written. The boxes keep their states until the next fill or
        // scroll.
        MoveBar(state.AdjustValue);
        for (int bit = 0; bit < kBitCount; ++bit) CBit(bit)->SetEnabled(true);
        return;
    }
    for (int bit = kBitCount - 1; bit >= 0; --bit) CBit(bit)->SetEnabled(false);
    for (int bit = kBitCount - 1; bit >= 0; --bit) CBit(bit)->SetChecked(false);
}

void TAdjustWindow::CBitClick(int bit) {
    if (!BitBoxSync) board_.bus.ArmNotice();
    if (!QuickAdjust->Checked()) return;
    // The boxes follow a value a fill or a scroll has stored already: nothing
    // changes, and the register's change mark stays as it was.
    if (BitBoxSync || state.BitEditorFill != 0) return;
    ui::CheckBox& box = *CBit(bit);
    if (writing_ || !board_.StartBusActionWithoutNotice()) {
        // Another handler is in the middle of a bus operation, or a change
        // is being written: the click is dropped and the box shows the
        // value again.
        ui::ScopedFlag follow(BitBoxSync);
        box.SetChecked(!box.Checked());
        return;
    }
    const uint8_t reg = Register();
    // The change starts from what the register shown holds; a register
    // without a value takes none.
    const std::optional<uint8_t> shown = ShownValue(reg);
    if (!shown) {
        ui::ScopedFlag follow(BitBoxSync);
        box.SetChecked(!box.Checked());
        RefuseNoValue();
        return;
    }
    state.AdjustValue = *shown;
    const Before before = Remember(reg);
    const auto mask = static_cast<uint8_t>(1u << bit);
    bench_.PrevImage[reg] = state.AdjustValue;
    state.AdjustValue = box.Checked() ? static_cast<uint8_t>(state.AdjustValue | mask)
                                      : static_cast<uint8_t>(state.AdjustValue & ~mask);
    const uint8_t value = state.AdjustValue;
    ShowValue(value);
    AdjustAddressText = edCR->Caption();
    StoreValue(reg, value);
    if (!WriteRegister(static_cast<uint8_t>(ParseHex(AdjustAddressText.c_str(), 2)), value)) {
        TakeBack(before);
        return;
    }
    // The bar follows without a second write.
    MoveBar(value);
}

void TAdjustWindow::slCRScroll(int position) {
    const bool quick = QuickAdjust->Checked();
    slCR->SetEnabled(quick);
    if (!quick) return;
    if (writing_) {
        // A repeated step while a change is written (a notice open): it is
        // dropped, the repeat ends, and the change's outcome sets the bar.
        slCR->StopRepeat();
        return;
    }
    if (writeTakenBack_ && position == state.AdjustValue) return;
    scrolledTo_ = position;
    // Another handler is in the middle of a bus operation: slCRChange puts
    // the bar back.
    if (board_.Yielding()) return;
    AdjustAddressText = edCR->Caption();
    const uint8_t reg = static_cast<uint8_t>(ParseHex(AdjustAddressText.c_str(), 2));
    // A register without a value takes no change: the bar stays.
    if (!ShownValue(reg)) {
        scrolledTo_.reset();
        slCR->setSliderPosition(slCR->Position());
        RefuseNoValue();
        return;
    }
    const auto value = static_cast<uint8_t>(position & 0xFF);
    beforeScroll_ = Remember(reg);
    // Differs from the new value in any case, so the grid marks the register.
    bench_.PrevImage[reg] = static_cast<uint8_t>(value - 1);
    ShowValue(value);
    StoreValue(reg, value);
    state.AdjustValue = value;
    ui::ScopedFlag follow(BitBoxSync);
    SetBoxes(value);
}

void TAdjustWindow::slCRChange() {
    // The write follows the user's scroll step; a move or a change of bounds
    // by the program writes nothing.
    const std::optional<int> scrolled = std::exchange(scrolledTo_, std::nullopt);
    if (BarSync || writing_ || !scrolled || *scrolled != slCR->Position()) return;
    if (!board_.StartBusActionWithoutNotice()) {
        MoveBar(state.AdjustValue);
        return;
    }
    board_.bus.ArmNotice();
    AdjustAddressText = edCR->Caption();
    const bool written = WriteRegister(static_cast<uint8_t>(ParseHex(AdjustAddressText.c_str(), 2)),
                                       static_cast<uint8_t>(slCR->Position() & 0xFF));
    if (!written && beforeScroll_) TakeBack(*beforeScroll_);
}

void TAdjustWindow::Edit1Change() {
    if (Edit1->Text().empty()) return;
    ApplyBitRange();
}

void TAdjustWindow::Edit2Change() {
    if (Edit2->Text().empty()) return;
    ApplyBitRange();
}

void TAdjustWindow::ApplyBitRange() {
    const std::optional<int> hi = RangeBitOf(*Edit1);
    const std::optional<int> lo = RangeBitOf(*Edit2);
    // An emptied edit, or text pasted in that is no range, leaves the range
    // as it was.
    if (!hi || !lo || *lo > *hi) return;
    // The boxes of bits lo to hi; hidden boxes keep their states.
    for (int bit = 0; bit < kBitCount; ++bit) CBit(bit)->SetVisible(bit >= *lo && bit <= *hi);
    const int step = 1 << *lo;
    slCR->SetSmallChange(step);
    slCR->SetLargeChange(step);
    // Within the bounds the bits above hi and below lo keep the value's bits
    // and bits lo to hi run from all zero to all one.
    const int high = (1 << (*hi + 1)) - 1;
    const int low = step - 1;
    const int value = state.AdjustValue;
    const int base = (value & ~high) + (value & low);
    ui::ScopedFlag sync(BarSync);
    slCR->SetMin(base);
    slCR->SetMax(base + high - low);
}

void TAdjustWindow::Edit1KeyPress(char& key) { RangeKeyPress(*Edit1, true, key); }

void TAdjustWindow::Edit2KeyPress(char& key) { RangeKeyPress(*Edit2, false, key); }

void TAdjustWindow::RangeKeyPress(ui::Edit& edit, bool high, char& key) {
    const char typed = key;
    key = 0;  // every key is taken here; a digit that fits becomes the text
    if (typed < '0' || typed > '7') return;
    // The high bit may not go below the low one, nor the low above the high.
    if (const std::optional<int> other = RangeBitOf(high ? *Edit2 : *Edit1)) {
        const int bit = typed - '0';
        if (high ? bit < *other : bit > *other) return;
    }
    edit.SetText(std::string(1, typed));
}

}  // namespace vex
