/*
 * Builds a 480 x 320 window with About and Exit buttons; About calls ShowAbout, and both Exit and
 * closing the window call EndProgram.
 */
#include "probe/WorkingFrame.h"

#include "probe/ProbeProgram.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"

namespace probe {

WorkingFrame::WorkingFrame(ProbeProgram& program, const std::string& caption)
    : ui::Form(program.Dialogs()), program_(program) {
    SetCaption(caption);
    SetClientSize(480, 320);
    btAbout = ui::NewButton(this, "About", 12, 12, 80);
    btExit = ui::NewButton(this, "Exit", 104, 12, 80);
    btAbout->OnClick = [this] { program_.ShowAbout(); };
    btExit->OnClick = [this] { program_.EndProgram(); };
    OnClose = [this](ui::CloseAction&) { program_.EndProgram(); };
}

}  // namespace probe
