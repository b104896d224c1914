#pragma once
// How an ISP window's run is started, the same in every ISP window: its run
// button (which the hot key and the main window's "ISP" panel press too)
// and Space, caught for the whole window (IspSpaceKey). A start does
// nothing while another handler yields or any ISP run is in progress.
// Space is always swallowed; it presses the run button only with the ISP
// hot key option on and when the window lets it.

#include <functional>

#include "isp/IspSpaceKey.h"

namespace ui {
class Form;
}  // namespace ui

namespace vex {

class AdvancedSettings;
class BoardAccess;
class IspCoordinator;
class IspLog;
struct IspServices;

class IspRunEntry {
public:
    // log: the window's run log, whose notices wait until a run lets the
    // printer port go; spaceRuns: whether Space may press the run button now
    // (the run button's state, as a rule); runButton: the window's run
    // button handler.
    IspRunEntry(ui::Form& window, const IspServices& services, IspLog& log, std::function<bool()> spaceRuns,
                std::function<void()> runButton);

    // Runs action as a start of the window's own, unless another handler
    // yields or an ISP run is already in progress.
    void Start(const std::function<void()>& action);
    // A start of this window is in progress.
    bool Running() const { return running_; }

private:
    void SpacePressed();

    BoardAccess& board_;
    AdvancedSettings& advanced_;
    IspCoordinator& coordinator_;
    IspLog& log_;
    std::function<bool()> spaceRuns_;
    std::function<void()> runButton_;
    IspSpaceKey space_;
    bool running_ = false;
};

}  // namespace vex
