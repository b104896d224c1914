#pragma once
// The program's own windows that a window of another folder brings up: the
// connection window, the About window and the main window. The program
// object shows them.

namespace vex {

class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;

    virtual void ShowConnectionWindow() = 0;
    virtual void ShowAboutWindow() = 0;
    virtual void ShowMainWindow() = 0;
};

}  // namespace vex
