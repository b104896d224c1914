#pragma once
// "Main": flashpen's chooser. Its load runs the program's start-up; its
// buttons open one writer window at a time beside it, and "EXIT" or closing
// it ends the program.

#include "ui/Form.h"

namespace ui {
class Button;
}

namespace flashpen {

class FlashPenProgram;

class Main : public ui::Form {
public:
    explicit Main(FlashPenProgram& program);

    ui::Button* Command1;
    ui::Button* Command2;
    ui::Button* Command3;
    ui::Button* Command4;

    void Form_Load();
    void Init830And840();
    void InitKSX7310();
    void check_file();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Form_Unload();

private:
    // chip: 0 PLQ830M, 1 PLQ840M.
    void OpenPlqWindow(int chip);

    FlashPenProgram& program_;
};

}  // namespace flashpen
