#pragma once
// The frame the three working windows share for now: the caption, an
// "About" button that opens the settings window, and an "Exit" button.
// Closing the window, or Exit, ends the program.

#include <string>

#include "ui/Form.h"

namespace ui {
class Button;
}

namespace probe {

class ProbeProgram;

class WorkingFrame : public ui::Form {
public:
    WorkingFrame(ProbeProgram& program, const std::string& caption);

    ui::Button* btAbout;
    ui::Button* btExit;

protected:
    ProbeProgram& program_;
};

}  // namespace probe
