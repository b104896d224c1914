#pragma once
// What a writer window tells as it goes (closed, or with the program) while
// its chip is, or may be, still in ISP mode: the monitor's firmware does not
// run until the chip leaves it, by a power cycle of the monitor or by a quit
// the chip takes.

#include <string>

namespace ui {
class Dialogs;
}

namespace flashpen {

// happened: what the last quit gave, first in the box (empty: nothing to
// add); certain: false where a quit lost on the link leaves the mode unknown;
// howToQuit: the window's way out, after "power the monitor off and on, or".
void TellIspModeKept(ui::Dialogs& dialogs, const std::string& happened, bool certain, const std::string& howToQuit);

}  // namespace flashpen
