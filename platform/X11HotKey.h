#pragma once
// A hot key of the whole X display: the key is grabbed on the root window,
// so its presses reach this program whichever window has the focus, and the
// X server refuses the same grab (BadAccess) to any other client while this
// one holds it, which is how a second program instance finds out. The grab
// has a connection of its own: its file descriptor turns readable when
// events come, and DispatchPending reads them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/X11KeySymbols.h"

struct xcb_connection_t;

namespace platform {

struct HotKeyChord {
    bool control = false;
    bool alt = false;
    bool shift = false;
    uint32_t keysym = 0;  // the key's X key symbol (platform/X11KeySymbols.h)
};

class X11HotKey {
public:
    enum class Events { kNone, kKeyPressed, kConnectionLost };

    // Connects to display ("" for $DISPLAY); Connected() tells, Error() why not.
    explicit X11HotKey(const std::string& display);
    ~X11HotKey();
    X11HotKey(const X11HotKey&) = delete;
    X11HotKey& operator=(const X11HotKey&) = delete;

    bool Connected() const;
    // Why the connection or the last grab failed.
    const std::string& Error() const { return error_; }

    // Grabs chord on the root window, also with CapsLock and NumLock on.
    // false, with nothing grabbed, when another client holds any of these or
    // the keyboard has no key for the symbol.
    bool Grab(const HotKeyChord& chord);
    void Ungrab();
    bool Grabbed() const { return !keycodes_.empty(); }
    // After a failed Grab: true when the refusal was another client's grab
    // (the key is taken), false for any other cause (Error() says which).
    bool HeldByAnother() const { return heldByAnother_; }

    int FileDescriptor() const;
    // Reads every event that has come; kKeyPressed when the chord was pressed.
    Events DispatchPending();

private:
    std::vector<uint16_t> GrabbedModifiers() const;

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
    std::string error_;
    bool heldByAnother_ = false;
    std::vector<uint8_t> keycodes_;
    uint16_t modifiers_ = 0;
    uint16_t numLock_ = 0;
};

}  // namespace platform
