#pragma once
// The link the user chose, as every layer holds it without the link itself:
// a window takes it from the connection window's choice and hands it to a
// device function, which hands it to the board link.

namespace vex {

struct LinkKinds;

// A link the user can choose: the printer port, DDC/CI, RS-232 or the USB
// bridge. Above link/ and app/ it is a token: it is handed on to the link
// (through device/'s functions) or to a named question of the link, and cannot be compared,
// ordered, switched on or read as a number. link/ and app/ make and read it
// through link/LinkKind.h, which the layer check keeps from every other
// layer.
class LinkKind {
public:
    // The printer port, the link until the user chooses one.
    constexpr LinkKind() = default;

private:
    friend struct LinkKinds;
    constexpr explicit LinkKind(int commType) : commType_(commType) {}
    int commType_ = 0;
};

}  // namespace vex
