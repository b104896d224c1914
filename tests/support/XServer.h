#pragma once
// A real X server for tests that need one: Xvfb on a display it picks
// itself, ended with the object; and another X client on it, with a window
// that holds the input focus and a keyboard that types through the XTEST
// extension, as a real device does (a passive key grab is triggered by
// device events only).

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/X11KeySymbols.h"

struct xcb_connection_t;

namespace testing_support {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when no Xvfb is on the PATH: the test then skips.
    bool Installed() const { return installed_; }
    // Empty when it did not start; Error() says why.
    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

private:
    bool installed_ = false;
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

class OtherXClient {
public:
    // Maps a window on display and gives it the input focus.
    explicit OtherXClient(const std::string& display);
    ~OtherXClient();
    OtherXClient(const OtherXClient&) = delete;
    OtherXClient& operator=(const OtherXClient&) = delete;

    bool HasFocus();
    // Presses the keys in order and releases them in reverse order; returns
    // once the server has handled them.
    void Type(const std::vector<uint32_t>& keysyms);
    // The presses of keysym that reached the window since the last call.
    int PressesOf(uint32_t keysym);

private:
    uint8_t KeycodeOf(uint32_t keysym);
    void Sync();

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
};

}  // namespace testing_support
