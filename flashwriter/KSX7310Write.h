#pragma once
// "KSX7310Write": the KSX7310 writer window. The user loads up to two bank
// images, chooses the banks and whether to write or only erase, and runs;
// each written bank is erased (bank 1 only), programmed and checked by
// comparing the image's CRC-8 with the MCU's. Steps show as lines in the
// status box, red after a failure.

#include <memory>
#include <string>

#include "flashwriter/Tongxun7310.h"
#include "ui/Form.h"

namespace ui {
class Button;
class Edit;
class GroupBox;
class Label;
class Memo;
class MenuBar;
class MenuItem;
class PrintArea;
class RadioButton;
}  // namespace ui

namespace flashpen {

class FlashPenProgram;
class FormNotices;

class KSX7310Write : public ui::Form, private flashwriter::KsxStatusBox {
public:
    static constexpr int32_t kBank2Highest = 0x7FFF;
    static constexpr const char* kBank2TooLarge = "The 64~96K bank holds 32 KB; this image is larger.";

    explicit KSX7310Write(FlashPenProgram& program);
    ~KSX7310Write() override;

    ui::MenuBar* MainMenu;
    ui::MenuItem* About;
    ui::MenuItem* ExitItem;
    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label5;
    ui::Label* Label3;
    ui::Edit* Bank1File;
    ui::Edit* Bank1MaxAddr;
    ui::Edit* Bank1CheckSum;
    ui::Button* Com64K;
    ui::Edit* Bank2File;
    ui::Edit* Bank2MaxAddr;
    ui::Edit* Bank2CheckSum;
    ui::Button* Com64_96K;
    ui::GroupBox* Frame2;
    ui::RadioButton* AutoOp;
    ui::RadioButton* EraseOp;
    ui::GroupBox* Frame1;
    ui::RadioButton* MainBank;
    ui::RadioButton* SecondBank;
    ui::RadioButton* BothBank;
    ui::Memo* WriteStatus;
    ui::Button* Run;
    ui::PrintArea* Surface;

    // The status box's text exactly as written (lines end in CR LF), and
    // whether it is red.
    const std::string& StatusText() const { return status_; }
    bool StatusRed() const { return red_; }

    void Form_Load();
    void Com64K_Click();
    void Com64_96K_Click();
    void Run_Click();
    void About_Click();
    void exit_Click();
    void Form_Unload();

    // bank: 0 = bank 1, 1 = bank 2.
    void Load_KSX7310_NormalFile(int bank);
    void AutoWriteBank1();
    void AutoWriteBank2();

private:
    std::string Text() const override { return status_; }
    void SetText(const std::string& text) override;
    void TurnRed() override;
    void Repaint() override;
    // Programs and checks one bank; bank 0 erases first.
    void WriteBank(int bank);
    void Append(const std::string& line);

    FlashPenProgram& program_;
    std::unique_ptr<FormNotices> notices_;
    std::unique_ptr<flashwriter::Tongxun7310> engine_;
    std::string status_;
    bool red_ = false;
};

}  // namespace flashpen
