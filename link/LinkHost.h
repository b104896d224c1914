#pragma once
// What the board link needs from the program above it: which serial port and
// speed the user chose, a way to tell the user (message boxes), and a line
// for the console. The link calls these only once it has released the bus
// (BusLock::AfterRelease). They may be called from the debug-message
// monitor's worker too: the program queues a message raised there to the
// user-interface thread without waiting for it.

#include <string>

namespace vex {

class LinkHost {
public:
    virtual ~LinkHost() = default;

    // Item indexes of the serial-port and baud-rate choices; -1 for none.
    virtual int ComPortIndex() = 0;
    virtual int BaudIndex() = 0;

    // A modal message box with a caption, and a modal message with the
    // program's title (text in UTF-8).
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    virtual void ShowMessage(const std::string& text) = 0;

    // A line for whoever watches the program's standard error: the details
    // (device, system reason) that a message box does not carry.
    virtual void Log(const std::string& line) = 0;
};

}  // namespace vex
