#pragma once
// Main: the start window. Its load runs the program's start-up (speed file,
// delay calibration, debug items, ISP boards, current board, port address,
// port images; no bus access); "Enter" opens the chosen working window and
// unloads the start window, "Exit" ends the program.

#include "ui/Form.h"

namespace ui {
class Button;
class GroupBox;
class RadioButton;
}  // namespace ui

namespace probe {

class ProbeProgram;

class Main : public ui::Form {
public:
    explicit Main(ProbeProgram& program);

    ui::GroupBox* Frame1;
    ui::RadioButton* Option1;
    ui::RadioButton* Option2;
    ui::RadioButton* Option3;
    ui::Button* Command1;
    ui::Button* Command2;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();

private:
    ProbeProgram& program_;
};

}  // namespace probe
