#pragma once
// The X server's keyboard as this program sees it: which keycodes carry a
// key symbol, and which modifier bits the keys of a symbol set (Alt and
// NumLock sit on different ModN bits from one server to the next).

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/X11KeySymbols.h"

namespace platform {

class X11Keymap {
public:
    // Reads the keyboard and modifier mappings; a server that does not
    // answer leaves the map empty.
    explicit X11Keymap(xcb_connection_t* connection);

    // The keycodes whose unshifted symbol is sym, lowest first.
    std::vector<uint8_t> KeycodesOf(uint32_t sym) const;
    // The modifier bits that a key carrying sym sets; 0 when none does.
    uint16_t ModifierOf(uint32_t sym) const;

private:
    bool KeycodeCarries(uint8_t keycode, uint32_t sym) const;

    uint8_t minKeycode_ = 0;
    int symbolsPerKeycode_ = 0;
    std::vector<uint32_t> symbols_;
    // The keycodes of Shift, Lock, Control, Mod1 .. Mod5.
    std::array<std::vector<uint8_t>, 8> modifierKeycodes_;
};

}  // namespace platform
