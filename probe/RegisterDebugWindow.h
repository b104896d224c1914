#pragma once
// The register debug window of ddcprobe, one class for both MCU kinds: Stop
// and Loop, the item list, a single register in decimal, hex and bits, and
// the item's registers in a 16 x 16 grid. What differs between the KSX7310
// and the PLQ830/PLQ840 window (caption, items, protocol and pauses) comes
// from its DebugWindowProtocol. A read that failed shows no value: the value
// boxes and the grid cells it should have filled read "--" and the bit boxes
// are neither ticked nor unticked (left unsent by Write and Write All,
// stepped by no arrow key, and replaced by a character typed into it). A
// command the MCU did not take changes nothing the window shows: Stop and
// Loop leave their buttons, a stepped cell shows again what it showed
// before. Read All and Write All go on past a register that failed where
// each register is a transaction of its own (KSX7310), and stop at it where
// a lost byte puts the part out of step (PLQ); the notice says how many
// failed and the first.
// The notice panel of the status bar says what failed; there is no message
// box. A command another program's hold of the printer port kept from being
// sent is told by the port's box alone: the MCU is as it was, so the window
// shows nothing of it (no "--", no notice, the buttons and cells as they
// were).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Form.h"

namespace ui {
class Button;
class ComboBox;
class FocusCheckBox;
class GroupBox;
class Label;
class Menu;
class MenuBar;
class MenuItem;
class StatusBar;
class TypingLimitEdit;
}  // namespace ui

namespace probe {

class DebugWindowProtocol;
class ProbeProgram;

class RegisterDebugWindow : public ui::Form {
public:
    // currentItem: the program's KsxItemIndex or PlqItemIndex. With
    // targetsFromList the list's selection names the registers (and a read
    // or write without one does nothing); otherwise the current item does.
    RegisterDebugWindow(ProbeProgram& program, const std::string& caption,
                        std::unique_ptr<DebugWindowProtocol> protocol, int16_t& currentItem, bool targetsFromList);
    ~RegisterDebugWindow() override;

    ui::MenuBar* MenuBar1;
    ui::Menu* vFile;
    ui::MenuItem* vExit;
    ui::Menu* vHelp;
    ui::MenuItem* vAbout;
    ui::GroupBox* Frame1;
    ui::Button* btStop;
    ui::Button* btLoop;
    ui::Button* btAbout;
    ui::GroupBox* Frame2;
    ui::Label* Label1;
    ui::ComboBox* Combo1;
    ui::GroupBox* Frame5;
    ui::GroupBox* Frame4;
    ui::Label* Label2;
    ui::TypingLimitEdit* Text1;
    ui::GroupBox* Frame3;
    ui::Label* Label3;
    ui::TypingLimitEdit* Text2;
    ui::Label* Label4;
    ui::TypingLimitEdit* Text3;
    ui::Label* Label5;
    std::array<ui::FocusCheckBox*, 8> Check1{};
    ui::GroupBox* Frame6;
    std::array<ui::Label*, 33> Label6{};
    std::array<ui::TypingLimitEdit*, 256> Text8{};
    std::array<ui::Button*, 2> btRead{};
    std::array<ui::Button*, 2> btWrite{};
    ui::StatusBar* StatusBar1;

    DebugWindowProtocol& Protocol() { return *protocol_; }

    void Form_Load();
    void InitPara();
    void Data_Text_SameStep(int tempindex, int tempvalue);

    void btStop_Click();
    void btLoop_Click();
    void btAbout_Click();
    void Combo1_Click();
    void btRead_Click(int index);
    void btWrite_Click(int index);
    void Text1_KeyPress(char& key);
    void Text2_KeyPress(char& key);
    void Text3_KeyPress(char& key);
    void Text2_KeyDown(int& key);
    void Text3_KeyDown(int& key);
    void Text2_GotFocus();
    void Text3_GotFocus();
    void Check1_GotFocus();
    void Check1_Click();
    void Text2_LostFocus();
    void Text3_LostFocus();
    void Text8_KeyDown(int k, int& key);
    void Text8_LostFocus(int k);
    void vExit_Click();
    void vAbout_Click();

private:
    void BuildControls();
    void BuildGrid();
    // The item the register operations name; -1 when there is none to use.
    int OperationItem() const;
    void ReadOne();
    void WriteOne();
    void ReadAll();
    void WriteAll();
    void SetStatus(int panel, const std::string& text);
    // The value boxes after a read that failed.
    void ShowUnread();
    // A character typed into a value box or grid cell that shows no value
    // takes the place of the "--" (key 0: the box dropped it).
    static void TypeOverUnread(ui::TypingLimitEdit& box, char key);
    // The bit boxes: a value's bits, or neither ticked nor unticked.
    void ShowBits(int value);
    void ShowNoBits();
    bool BitsShowNoValue() const;
    // A bit box the user clicked while the boxes showed no value: the
    // others become unticked and the texts follow the new bits.
    void BitClickedWithoutValue();
    // The notice panel after a command: what failed, or the start notice again.
    void ShowNotice(const std::string& failure);

    ProbeProgram& program_;
    std::unique_ptr<DebugWindowProtocol> protocol_;
    int16_t& currentItem_;
    bool targetsFromList_;
};

}  // namespace probe
