#pragma once
// "KSX7310Write": the KSX7310 writer window. The user loads up to two bank
// images, chooses the banks and whether to write or only erase, and runs;
// each written bank is erased (bank 1 only), programmed and checked by
// comparing the image's CRC-8 with the MCU's. Steps show as lines in the
// status box, red after a failure. A step that fails (the link check, the
// erase, programming, the MCU's CRC, leaving ISP mode) ends the run there:
// no page over flash not erased, no CRC verdict on a bank not programmed
// whole. The run asks for a missing bank before it claims the printer port,
// so no box waits for the user while it holds the port.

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
    // False when a step failed and the run stopped there. A bank with no
    // image is skipped: Run asked for it before it claimed the port.
    bool AutoWriteBank1();
    bool AutoWriteBank2();

    // The box for a window that goes (closed, or with the program) while
    // the MCU is in ISP mode (an erase-only run, or a run stopped at a
    // failed step); nothing once a leave of ISP mode was taken.
    void TellChipLeftInIspMode();

private:
    std::string Text() const override { return status_; }
    void SetText(const std::string& text) override;
    void TurnRed() override;
    void Repaint() override;
    // Programs and checks one bank; bank 0 erases first. False when a step
    // failed (the run stops there).
    bool WriteBank(int bank);
    // A run that ends at a failed step: nothing more is sent, and the MCU
    // is left as that step left it; the status box says where it stopped
    // and that the MCU stays in ISP mode. False.
    bool StopRun(const std::string& where);
    void Append(const std::string& line);
    // A run the port's claim refused sent nothing: the status says so and
    // why, in red, and that the MCU stays in ISP mode where it does; nothing
    // of an earlier run stands.
    void TellNotRun();
    // The bank has an image to write.
    bool BankLoaded(int bank) const;
    // The same; when not, its box asks for one.
    bool BankToWrite(int bank);

    FlashPenProgram& program_;
    std::unique_ptr<FormNotices> notices_;
    std::unique_ptr<flashwriter::Tongxun7310> engine_;
    std::string status_;
    bool red_ = false;
};

}  // namespace flashpen
