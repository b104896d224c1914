#pragma once
// "HDMI DDC Data Show": 256-byte EDID data in a 16 x 16 grid of boxes. The
// boxes take typing, but nothing reads them back; its menu items do nothing.

#include <array>

#include "ui/Form.h"

namespace ui {
class Edit;
class MenuBar;
}  // namespace ui

namespace probe {

class HDMIDDCRead : public ui::Form {
public:
    explicit HDMIDDCRead(ui::Dialogs& dialogs);

    // Cell i from byte i, two upper-case hex digits.
    template <class Bytes>
    void ShowBytes(const Bytes& bytes) {
        for (size_t i = 0; i < Text8.size(); ++i) SetCell(static_cast<int>(i), static_cast<int>(bytes[i]));
    }
    std::array<ui::Edit*, 256> Text8{};
    ui::MenuBar* menuBar;

private:
    void SetCell(int index, int value);
};

}  // namespace probe
