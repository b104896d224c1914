/*
 * Starts Xvfb as a child process and reads back the display number it picked, then offers a second
 * X client on that display whose focused window receives keys injected through XTEST. The
 * XvfbServer constructor searches PATH, spawns Xvfb with a pipe on descriptor 3 for -displayfd,
 * and waits for one line holding the number; the destructor terminates and reaps the child.
 * OtherXClient opens its own xcb connection, maps and focuses a window that listens for key
 * presses, and uses a GetInputFocus round trip as a barrier so Type and PressesOf act on the
 * server's state after their requests.
 */
#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/X11Keymap.h"

extern char** environ;

namespace testing_support {

namespace {

// Tries each non-empty PATH entry in order and reports whether program is executable there; an
// unset PATH reads as empty, so nothing is found.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

}  // namespace

XvfbServer::XvfbServer() {
    // Without Xvfb on the PATH, installed_ stays false and display_ and error_ stay empty, so the
    // tests can skip rather than fail.
    installed_ = OnPath("Xvfb");
    if (!installed_) return;
    // Xvfb writes the number of the free display it took to -displayfd
    // once it accepts clients.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes descriptor 3 in the child, matching "-displayfd 3"; dup2 gives the
    // copy no close-on-exec flag, so it survives the exec while both original pipe ends do not.
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    // Xvfb's stdout and stderr go to /dev/null so its log lines stay out of the test output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    // posix_spawnp wants a null-terminated array of mutable char pointers; args outlives the spawn
    // call, so these pointers stay valid for it.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    // pid_ is reset so the destructor does not signal a process that was never started.
    if (spawned != 0) {
        pid_ = -1;
        error_ = "cannot start Xvfb";
        ::close(ready[0]);
        return;
    }
    std::string number;
    // Reads one byte at a time until a newline, end of file, a read error or 20 seconds without
    // data; the parent closed its write end above, so an Xvfb that exits early gives end of file,
    // not a hang. For example "1\n" yields number "1" and display ":1".
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (::poll(&wait, 1, 20000) == 1 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    // A timeout or early exit leaves number empty; pid_ is still set here, so the destructor still
    // ends the child.
    if (number.empty()) {
        error_ = "Xvfb gave no display";
        return;
    }
    display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    // pid_ stays -1 when Xvfb was missing or failed to spawn; otherwise SIGTERM is followed by
    // waitpid so the child is reaped before the object goes.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

OtherXClient::OtherXClient(const std::string& display) {
    int screenNumber = 0;
    connection_ = xcb_connect(display.c_str(), &screenNumber);
    if (xcb_connection_has_error(connection_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // Only key presses are selected, and those are what PressesOf counts.
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(connection_, window_);
    // No window manager: the window is viewable once the map is handled.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    // Blocks until the map and focus requests have been handled, so HasFocus is meaningful right
    // after construction.
    Sync();
}

OtherXClient::~OtherXClient() { xcb_disconnect(connection_); }

// The reply comes back only after the server has processed every earlier request on this
// connection; its content is unused and freed.
void OtherXClient::Sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

bool OtherXClient::HasFocus() {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
    const bool focused = reply != nullptr && reply->focus == window_;
    std::free(reply);
    return focused;
}

// Takes the first keycode that produces keysym in the server's current keymap, or 0 when none
// does.
uint8_t OtherXClient::KeycodeOf(uint32_t keysym) {
    const std::vector<uint8_t> keycodes = platform::X11Keymap(connection_).KeycodesOf(keysym);
    return keycodes.empty() ? 0 : keycodes.front();
}

// With {Control_L, c} this sends press Control_L, press c, release c, release Control_L, so
// earlier keys act as held modifiers for later ones.
void OtherXClient::Type(const std::vector<uint32_t>& keysyms) {
    std::vector<uint8_t> keycodes;
    for (const uint32_t keysym : keysyms) keycodes.push_back(KeycodeOf(keysym));
    for (const uint8_t keycode : keycodes)
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode)
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, *keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

// Syncs first so events caused by earlier requests are already queued, then drains the whole
// queue; events of any other kind or keycode are freed and lost, which is why each call counts
// only since the last. Masking with 0x7F clears the bit the server sets on events delivered
// through SendEvent.
int OtherXClient::PressesOf(uint32_t keysym) {
    Sync();
    const uint8_t keycode = KeycodeOf(keysym);
    int presses = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        if ((event->response_type & 0x7F) == XCB_KEY_PRESS &&
            reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == keycode)
            ++presses;
        std::free(event);
    }
    return presses;
}

}  // namespace testing_support
