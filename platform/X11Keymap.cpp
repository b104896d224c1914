/*
 * Reads the server's keyboard and modifier mappings once, at construction. Both requests are sent
 * before either reply is awaited. symbols_ is a flat table with symbolsPerKeycode_ entries for
 * each keycode, starting at minKeycode_. modifierKeycodes_ lists the keys behind each of the eight
 * modifier bits, and ModifierOf joins the two tables.
 */
#include "platform/X11Keymap.h"

#include <cstdlib>

namespace platform {

X11Keymap::X11Keymap(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    minKeycode_ = setup->min_keycode;
    // The range fits in eight bits: 8..255 gives 248 keycodes.
    const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    const auto keyboardCookie = xcb_get_keyboard_mapping(connection, minKeycode_, count);
    const auto modifierCookie = xcb_get_modifier_mapping(connection);

    if (xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(connection, keyboardCookie, nullptr)) {
        symbolsPerKeycode_ = reply->keysyms_per_keycode;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
        symbols_.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(reply));
        std::free(reply);
    }
    if (xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(connection, modifierCookie, nullptr)) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const uint8_t keycode = keycodes[modifier * perModifier + i];
                if (keycode != 0) modifierKeycodes_[modifier].push_back(keycode);
            }
        }
        std::free(reply);
    }
}

bool X11Keymap::KeycodeCarries(uint8_t keycode, uint32_t sym) const {
    if (keycode < minKeycode_ || symbolsPerKeycode_ == 0) return false;
    // Example: keycode 10, minimum 8 and 4 symbols per keycode give a row starting at index 8. The
    // size check keeps a short reply from being read past its end.
    const size_t first = static_cast<size_t>(keycode - minKeycode_) * symbolsPerKeycode_;
    for (size_t i = first; i < first + symbolsPerKeycode_ && i < symbols_.size(); ++i) {
        if (symbols_[i] == sym) return true;
    }
    return false;
}

std::vector<uint8_t> X11Keymap::KeycodesOf(uint32_t sym) const {
    std::vector<uint8_t> keycodes;
    if (symbolsPerKeycode_ == 0) return keycodes;
    for (size_t i = 0; i < symbols_.size(); i += symbolsPerKeycode_) {
        // Only the first column of each row is compared, which is the unshifted symbol.
        if (symbols_[i] == sym) keycodes.push_back(static_cast<uint8_t>(minKeycode_ + i / symbolsPerKeycode_));
    }
    return keycodes;
}

uint16_t X11Keymap::ModifierOf(uint32_t sym) const {
    uint16_t mask = 0;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (const uint8_t keycode : modifierKeycodes_[modifier]) {
            // The bit follows the order Shift, Lock, Control, Mod1..Mod5: a key carrying Alt_L
            // listed under Mod1 sets 1 << 3, which is 0x08.
            if (KeycodeCarries(keycode, sym)) mask |= static_cast<uint16_t>(1u << modifier);
        }
    }
    return mask;
}

}  // namespace platform
