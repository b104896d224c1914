#include "bench/BitEditorWindow.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <string>

#include "context/VexContext.h"
#include "ui/Label.h"
#include "ui/Panel.h"

namespace vex {

namespace {

constexpr int kBitBoxWidth = 30;

}  // namespace

TAdjustWindow::TAdjustWindow(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    SetCaption("Adjust Window");
    SetClientSize(276, 156);

    QuickAdjust = new ui::CheckBox(this);
    QuickAdjust->SetCaption("Quick Adjust");
    QuickAdjust->SetBounds(8, 8, 120, 20);

    slCR = new ui::ScrollBar(this);
    slCR->SetBounds(8, 34, 260, 17);
    slCR->SetMin(0);
    slCR->SetMax(255);
    slCR->SetSmallChange(1);
    slCR->SetLargeChange(1);

    auto* bitTitle = new ui::Label(this);
    bitTitle->SetCaption("Bit Edit :");
    bitTitle->SetFontColor(ui::color::Red);
    bitTitle->SetBounds(8, 60, 260, 16);

    // The bit numbers stand in a row of their own, each centred over the
    // indicator of its box, so they line up in any font.
    constexpr int kDigitsTop = 76;
    auto* bitPanel = new ui::Panel(this);
    bitPanel->SetColor(ui::color::SkyBlue);
    bitPanel->SetBounds(8, kDigitsTop + 18, 8 * kBitBoxWidth + 12, 28);
    std::array<ui::CheckBox*, kBitCount> boxes{};
    for (int i = 0; i < kBitCount; ++i) {
        auto* box = new ui::CheckBox(bitPanel);
        box->SetBounds(6 + i * kBitBoxWidth, 4, 20, 20);
        boxes[static_cast<size_t>(i)] = box;  // left to right: bit 7 down to bit 0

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

    // "Quick Adjust" starts unchecked: the bar and the bit boxes stay off
    // until it is checked.
    slCR->SetEnabled(false);
    for (int bit = 0; bit < kBitCount; ++bit) CBit(bit)->SetEnabled(false);
}

ui::CheckBox* TAdjustWindow::CBit(int bit) const {
    const std::array<ui::CheckBox*, kBitCount> byBit{CBit0, CBit1, CBit2, CBit3, CBit4, CBit5, CBit6, CBit7};
    if (bit < 0 || bit >= kBitCount) return nullptr;
    return byBit[static_cast<size_t>(bit)];
}

}  // namespace vex
