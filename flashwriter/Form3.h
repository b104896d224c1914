#pragma once
// "Form3": the security window. The user types the ISP slave address, the
// number of security codes and the codes; "Check" writes security.cod (a
// refused entry deletes it; a write that fails leaves it and says why),
// "Exit" leaves it as it is. Shown modally at start-up when the file is
// empty.

#include <filesystem>
#include <optional>
#include <string>

#include "ui/Form.h"

namespace ui {
class Button;
class Edit;
class Label;
}  // namespace ui

namespace flashpen {

class FlashPenProgram;

class Form3 : public ui::Form {
public:
    explicit Form3(FlashPenProgram& program);

    ui::Label* Label1;
    ui::Edit* Text1;
    ui::Edit* Text2;
    ui::Edit* Text3;
    ui::Edit* Text4;
    ui::Edit* Text5;
    ui::Edit* Text6;
    ui::Button* Command1;
    ui::Button* Command2;

    void Form_Load();
    void Command1_Click();
    void Command2_Click();

private:
    // The file's bytes from the boxes; nothing when an entry is refused
    // (the user has been told when the entry has a message).
    std::optional<std::string> FileBytes();
    // A two-digit hex field: nothing (with the message when not two
    // characters long, silently when empty or not hex).
    std::optional<int> HexField(ui::Edit* box, const char* message);

    FlashPenProgram& program_;
    std::filesystem::path path_;
};

}  // namespace flashpen
