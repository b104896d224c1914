#pragma once
// "WaittingMessage": the borderless "Reading . . ." box shown modally during
// a read-all dump. Its timer starts the dump once the box is up; the box
// keeps the dump's path and result, and closes itself when the dump ends.

#include <filesystem>
#include <functional>

#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/Timer.h"

namespace vex {

class TWaittingMessageBox : public ui::Form {
public:
    static constexpr int kTimerInterval = 100;

    TWaittingMessageBox(ui::Dialogs& dialogs, platform::Clock& clock);

    ui::Label* Label1;
    // Off until a dump hands the box its path; its first tick runs the dump.
    ui::Timer TimerWaittingMessage;

    // The dump's file and the result of the last run.
    std::filesystem::path DumpPath;
    bool DumpResult = false;
    // Runs the dump for the box (the Control Register page's RunReadAllDump).
    std::function<bool(TWaittingMessageBox&)> RunDump;

    void TimerWaittingMessageTimer();
};

}  // namespace vex
