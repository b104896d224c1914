#pragma once
// Every window of the six programs, in one list: each by the caption it
// shows when its program's window test has opened it, with the views it
// shows (its tab paths, as testing_support::ForEachView names them; one ""
// for a window without tabs); windows that share a caption are listed once
// each. The window tests check the windows their
// program created against it, so a new window or tab cannot escape the
// layout and name checks.

#include <string>
#include <vector>

namespace testing_support {

struct ListedWindow {
    std::string caption;
    std::vector<std::string> views;
};

// "vexbench", "drvprep", "ddcprobe", "flashpen", "idburner", "blockmule".
const std::vector<ListedWindow>& ListedWindows(const std::string& program);

}  // namespace testing_support
