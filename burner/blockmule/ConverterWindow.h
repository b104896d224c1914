#pragma once
// "blockmule": the converter window. The user picks a direction, loads a
// file of its input format and presses "Transfer", which shows the block in
// the output format and writes it next to the input file, named after it
// with the output format's extension in place of its last three characters.
// The window remembers which format its buffers hold; a load or transfer
// that cannot go ahead shows a message and changes nothing.

#include <string>

#include "burner/blockmule/Transfer.h"
#include "ui/Form.h"

namespace ui {
class Button;
class Dialogs;
class Edit;
class GroupBox;
class Label;
class Memo;
class RadioButton;
}  // namespace ui

namespace blockmule {

class Form1 : public ui::Form {
public:
    // loadFolder: where the load dialogs open.
    Form1(ui::Dialogs& dialogs, std::string loadFolder);

    ui::GroupBox* Frame1;
    ui::RadioButton* Option1;
    ui::RadioButton* Option2;
    ui::RadioButton* Option3;
    ui::RadioButton* Option4;
    ui::Label* Label1;
    ui::Edit* Text1;
    ui::Button* Command1;
    ui::Label* Label2;
    ui::Edit* Text2;
    ui::Button* Command2;
    ui::Label* Label3;
    ui::Edit* Text4;
    ui::Button* Command4;
    ui::Memo* Text3;
    ui::Button* Command3;

    const Transfer& Buffers() const { return transfer_; }

    void Command1_Click();
    void Command2_Click();
    void Command4_Click();
    void Command3_Click();

    enum class Format { None, Code, Edit, Writer };

private:
    void LoadFile(Format format);
    // A message that names a file or quotes its bytes: control characters
    // shown as \xNN.
    void ShowFileMessage(const std::string& text);

    Transfer transfer_;
    Format loaded_ = Format::None;
    std::string loadFolder_;
};

}  // namespace blockmule
