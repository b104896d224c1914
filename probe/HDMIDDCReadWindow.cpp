/*
 * Builds a menu bar and 256 two-character edit boxes laid out 16 by 16, with hex column headings
 * above and row headings at the left. The cells are created at a nominal size first. They are
 * placed only once the first cell's real width is known, so the spacing follows that width.
 * SetCell writes a byte into its box.
 */
#include "probe/HDMIDDCReadWindow.h"

#include "ui/ControlBuilders.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/MenuBar.h"
#include "platform/AsciiText.h"
#include "ui/Text.h"

namespace probe {

HDMIDDCRead::HDMIDDCRead(ui::Dialogs& dialogs) : ui::Form(dialogs) {
    SetCaption("HDMI DDC Data Show");
    menuBar = new ui::MenuBar(this);
    menuBar->AddMenu("File")->AddItem("Exit");
    menuBar->AddMenu("Help")->AddItem("About");
    const int top = menuBar->BarHeight() + 8;
    // 16 rows of 16 cells, each as wide as two hex digits need.
    for (int i = 0; i < 256; ++i) {
        auto* cell = new ui::Edit(this);
        cell->SetBounds(0, 0, 20, 22);
        cell->SetMaxLength(2);
        ui::SetLongestTexts(*cell, ui::HexByteTexts());
        cell->setAccessibleName(ui::ToQString("Cell " + platform::HexByte(i)));
        Text8[static_cast<size_t>(i)] = cell;
    }
    // The width is read after SetLongestTexts has run, and each column step adds 2 pixels of gap.
    const int cellWidth = Text8[0]->width();
    const int step = cellWidth + 2;
    constexpr int kGridLeft = 36;
    // Example: cell 0x23 sits in column 3 of row 2, at x = 36 + 3 * step and y = top + 20 + 48.
    for (int i = 0; i < 256; ++i) Text8[static_cast<size_t>(i)]->move(kGridLeft + step * (i % 16), top + 20 + 24 * (i / 16));
    for (int c = 0; c < 16; ++c) {
        ui::Label* heading = ui::NewLabel(this, platform::HexByte(c), 0, top);
        // Each heading is centred over its column by half the difference between the cell width
        // and the heading width.
        heading->move(kGridLeft + step * c + (cellWidth - heading->width()) / 2, top);
    }
    for (int r = 0; r < 16; ++r) ui::NewLabel(this, platform::HexByte(r), 10, top + 24 + 24 * r);
    // The width covers the row labels, 16 steps and a 4-pixel margin; the height covers the
    // headings and 16 rows of 24 pixels.
    SetClientSize(kGridLeft + 16 * step + 4, top + 24 + 16 * 24);
}

// index must be 0..255, since it indexes Text8 directly.
void HDMIDDCRead::SetCell(int index, int value) { Text8[static_cast<size_t>(index)]->SetText(platform::HexByte(value)); }

}  // namespace probe
