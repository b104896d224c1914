#pragma once
// "Setting": the parallel-port address, the bus speed and the program's
// version. Not modal; both writer windows open it from "&About".

#include "ui/Form.h"

namespace probe {
class KeyUpEdit;
}
namespace ui {
class Button;
class Edit;
class Label;
class TrackBar;
}  // namespace ui

namespace flashpen {

class FlashPenProgram;

class Form2 : public ui::Form {
public:
    explicit Form2(FlashPenProgram& program);

    ui::Label* PortAddress;
    probe::KeyUpEdit* Text3;
    ui::Label* Speed;
    ui::TrackBar* HScroll1;
    ui::Edit* Text2;
    ui::Button* Enter;
    ui::Button* Command1;
    ui::Label* Label2;

    void Form_Load();
    void HScroll1_Change();
    void Text3_KeyUp(int key);
    void Enter_Click();
    void Command1_Click();

private:
    FlashPenProgram& program_;
};

}  // namespace flashpen
