/*
 * Grabs a key chord on the root window over a connection of its own and reports its presses. The
 * constructor connects and picks the root of the chosen screen. Grab looks up keycodes and
 * modifier bits with X11Keymap, then grabs every keycode once for each lock combination and waits
 * for all the replies. If any is refused, it drops the grabs that were taken. keycodes_ marks
 * whether a grab is held: Grabbed, Ungrab and DispatchPending all rely on it.
 */
#include "platform/X11HotKey.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

#include "platform/X11Keymap.h"

namespace platform {

namespace {

// The X protocol's BadAccess error code, which the server sends when another client already holds
// the same grab.
constexpr uint8_t kXBadAccess = 10;

std::string DisplayName(const std::string& display) {
    if (!display.empty()) return display;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "(DISPLAY is not set)";
}

}  // namespace

X11HotKey::X11HotKey(const std::string& display) {
    int screen = 0;
    connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screen);
    if (xcb_connection_has_error(connection_)) {
        error_ = "cannot connect to the X display " + DisplayName(display);
        return;
    }
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // A screen number past the last screen stops at the last one: with two screens and screen 2,
    // the loop steps once and takes screen 1.
    for (int i = 0; i < screen && roots.rem > 1; ++i) xcb_screen_next(&roots);
    root_ = roots.data->root;
}

X11HotKey::~X11HotKey() {
    Ungrab();
    xcb_disconnect(connection_);
}

bool X11HotKey::Connected() const { return xcb_connection_has_error(connection_) == 0; }

int X11HotKey::FileDescriptor() const { return xcb_get_file_descriptor(connection_); }

std::vector<uint16_t> X11HotKey::GrabbedModifiers() const {
    // A lock that is on adds its bit to the key's state, and a grab matches
    // the state exactly: one grab for each combination of CapsLock and NumLock.
    std::vector<uint16_t> masks = {modifiers_, static_cast<uint16_t>(modifiers_ | XCB_MOD_MASK_LOCK)};
    if (numLock_ != 0) {
        masks.push_back(modifiers_ | numLock_);
        masks.push_back(modifiers_ | numLock_ | XCB_MOD_MASK_LOCK);
    }
    return masks;
}

bool X11HotKey::Grab(const HotKeyChord& chord) {
    if (!Connected()) return false;
    if (Grabbed()) return true;
    const X11Keymap keymap(connection_);
    const std::vector<uint8_t> keycodes = keymap.KeycodesOf(chord.keysym);
    if (keycodes.empty()) {
        error_ = "the keyboard has no key for the hot key";
        return false;
    }
    uint16_t alt = keymap.ModifierOf(keysym::kAltL) | keymap.ModifierOf(keysym::kAltR);
    // A server with no key carrying an Alt symbol falls back to Mod1, where Alt usually sits.
    if (alt == 0) alt = XCB_MOD_MASK_1;
    modifiers_ = static_cast<uint16_t>((chord.control ? XCB_MOD_MASK_CONTROL : 0) |
                                       (chord.shift ? XCB_MOD_MASK_SHIFT : 0) | (chord.alt ? alt : 0));
    // 0 when no key carries NumLock; GrabbedModifiers then gives only the two CapsLock masks.
    numLock_ = keymap.ModifierOf(keysym::kNumLock);

    std::vector<xcb_void_cookie_t> grabs;
    for (const uint8_t keycode : keycodes) {
        for (const uint16_t mask : GrabbedModifiers()) {
            // Checked requests, so each refusal can be told apart. Owner events off: presses go to
            // this client alone.
            grabs.push_back(xcb_grab_key_checked(connection_, 0, root_, mask, keycode, XCB_GRAB_MODE_ASYNC,
                                                 XCB_GRAB_MODE_ASYNC));
        }
    }
    uint8_t refusal = 0;
    // Every cookie is checked, so no error reply is left queued for the event loop. If several
    // grabs fail, the last error code is kept.
    for (const xcb_void_cookie_t grab : grabs) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, grab)) {
            refusal = error->error_code;
            std::free(error);
        }
    }
    // This is stored before the refusal check so that Ungrab below knows which keycodes to
    // release. Ungrab then clears it, which leaves Grabbed() false.
    keycodes_ = keycodes;
    if (refusal == 0) return true;
    // Ungrabbing releases only this client's grabs: whatever part was taken.
    Ungrab();
    heldByAnother_ = refusal == kXBadAccess;
    error_ = heldByAnother_ ? "another program holds the hot key"
                                    : "the X server refused the hot key (error " + std::to_string(refusal) + ")";
    return false;
}

void X11HotKey::Ungrab() {
    if (!Grabbed()) return;
    if (Connected()) {
        for (const uint8_t keycode : keycodes_) {
            for (const uint16_t mask : GrabbedModifiers()) xcb_ungrab_key(connection_, keycode, root_, mask);
        }
        xcb_flush(connection_);
    }
    keycodes_.clear();
}

X11HotKey::Events X11HotKey::DispatchPending() {
    bool pressed = false;
    const uint16_t locks = XCB_MOD_MASK_LOCK | numLock_;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // The mask clears the top bit, which marks an event that another client sent with
        // SendEvent.
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // Example: Control with CapsLock on gives state 0x06. Masking off Lock (0x02) leaves
            // 0x04, which equals a Control chord.
            const uint16_t held = key->state & 0xFF & ~locks;  // the modifier bits, locks aside
            pressed = pressed || (held == modifiers_ && std::find(keycodes_.begin(), keycodes_.end(), key->detail) !=
                                                            keycodes_.end());
        }
        std::free(event);
    }
    if (pressed) return Events::kKeyPressed;
    // An error on the connection (the server went away) is reported only when no press came in the
    // same batch.
    return Connected() ? Events::kNone : Events::kConnectionLost;
}

}  // namespace platform
