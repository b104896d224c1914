/*
 * Builds and shows the warning a writer window gives while its chip is, or may be, in ISP mode:
 * the quit's outcome comes first, then certain or uncertain wording, then the ways out.
 */
#include "flashwriter/IspModeKept.h"

#include "flashwriter/Version.h"
#include "ui/Dialogs.h"

namespace flashpen {

namespace {

std::string IspModeKeptText(const std::string& happened, bool certain, const std::string& howToQuit) {
    // An empty happened adds no blank lines before the warning.
    return (happened.empty() ? std::string() : happened + "\n\n") +
           (certain ? "The chip stays in ISP mode" : "The chip may still be in ISP mode") +
           ", and the monitor's firmware does not run until it leaves it. To leave ISP mode, power the monitor off "
           "and on, or " +
           howToQuit + ".";
}

}  // namespace

void TellIspModeKept(ui::Dialogs& dialogs, const std::string& happened, bool certain, const std::string& howToQuit) {
    dialogs.MessageBox(IspModeKeptText(happened, certain, howToQuit), kProgramTitle, ui::MB_OK);
}

}  // namespace flashpen
