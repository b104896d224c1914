#pragma once
// The check each program's window test runs over the windows its program
// creates, in the state a user sees them (after a page read where there is
// data): each window alive is one listed for the program
// (tests/support/WindowList.cpp) and shows exactly its listed views, every
// view passes the layout, name and accessibility checks
// (tests/support/LayoutCheck.h), and by the end of the check every listed
// window was checked. Each window is shown for the check as the user opens
// it, and hidden again if it was.
//
// With BENCHDESK_SCREENSHOTS naming a folder, each view is also saved there
// as "<program>/<window>[ - <view>].png" (scripts/screenshots.sh). Windows
// that share a caption are told apart by their order, the same on every run
// (by class, then by the texts they show): "<caption> (2)".

#include <map>
#include <string>
#include <vector>

namespace ui {
class Form;
}

namespace testing_support {

// Every top-level form alive now, by caption.
std::vector<ui::Form*> ProgramForms();

class WindowCheck {
public:
    explicit WindowCheck(std::string program) : program_(std::move(program)) {}
    // Fails for each listed window that no CheckOpenWindows reached.
    ~WindowCheck();
    WindowCheck(const WindowCheck&) = delete;
    WindowCheck& operator=(const WindowCheck&) = delete;

    // Checks every top-level form alive now (a program that opens one of
    // several windows per run is checked once per run).
    void CheckOpenWindows();

private:
    std::string program_;
    std::map<std::string, int> checked_;  // caption: windows of it checked
};

}  // namespace testing_support
