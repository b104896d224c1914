#include "probe/HDMIDDCReadWindow.h"

#include "platform/AsciiText.h"
#include "ui/ControlBuilders.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/MenuBar.h"

namespace probe {

HDMIDDCRead::HDMIDDCRead(ui::Dialogs& dialogs) : ui::Form(dialogs) {
    SetCaption("HDMI DDC Data Show");
    menuBar = new ui::MenuBar(this);
    menuBar->AddMenu("File")->AddItem("Exit");
    menuBar->AddMenu("Help")->AddItem("About");
    const int top = menuBar->BarHeight() + 8;
    SetClientSize(40 + 16 * 22, top + 24 + 16 * 24);
    for (int c = 0; c < 16; ++c) ui::NewLabel(this, platform::HexByte(c), 40 + 22 * c, top);
    for (int r = 0; r < 16; ++r) ui::NewLabel(this, platform::HexByte(r), 10, top + 24 + 24 * r);
    for (int i = 0; i < 256; ++i) {
        auto* cell = new ui::Edit(this);
        cell->SetBounds(36 + 22 * (i % 16), top + 20 + 24 * (i / 16), 20, 22);
        cell->SetMaxLength(2);
        Text8[static_cast<size_t>(i)] = cell;
    }
}

void HDMIDDCRead::SetCell(int index, int value) { Text8[static_cast<size_t>(index)]->SetText(platform::HexByte(value)); }

}  // namespace probe
