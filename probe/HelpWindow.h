#pragma once
// "Help": the settings and information window. It shows the version, the
// date and the debug-item file's version, and lets the user choose the ISP
// board, set the parallel-port address and step the bus speed. Not modal.

#include <string>

#include "ui/Form.h"

namespace ui {
class Button;
class ComboBox;
class Dialogs;
class Edit;
class Label;
}  // namespace ui

namespace probe {

class IicPort;
class KeyUpEdit;
class ProbeProgram;

// Applies the port address typed in box, as every settings window of the
// pin module does: a hex number up to FFFF (0 or empty: 378), kept in
// chipport.log and confirmed in a message with the given caption; when
// chipport.log cannot be written, the message says so and that the address
// holds for this run only. False, with a message and nothing changed, for
// any other text.
bool ApplyPortAddressText(IicPort& port, ui::Edit& box, ui::Dialogs& dialogs, const std::string& caption);

class Form2 : public ui::Form {
public:
    explicit Form2(ProbeProgram& program);

    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;
    ui::Label* Label6;
    ui::Label* Label7;
    ui::ComboBox* Combo1;
    ui::Label* PortAddress;
    KeyUpEdit* Text3;
    ui::Label* Label8;
    ui::Label* IicSpeed;
    ui::Button* Command1;
    ui::Button* Command2;
    ui::Button* CancelButton;

    const std::string& VersionText() const { return version_; }

    void Form_Load();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void Text3_KeyUp(int key);
    void CancelButton_Click();

private:
    // False when the address box held no acceptable address.
    bool ApplyPortAddress();
    void StepSpeed(ui::Button* button, int step);

    ProbeProgram& program_;
    std::string version_;
};

}  // namespace probe
