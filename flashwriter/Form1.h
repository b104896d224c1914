#pragma once
// "flashpen PLQ830M And PLQ840M": the PLQ ISP window. The user chooses the
// chip, loads an image, puts the chip into ISP mode and runs one operation
// (page erase, erase all, program, page read, page load); pages of the image
// or of the chip show in the page box, stepped with Page Up and Page Down.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "flashwriter/PlqIsp.h"
#include "ui/Form.h"

namespace ui {
class Button;
class Edit;
class GroupBox;
class Label;
class MenuBar;
class MenuItem;
class PrintArea;
class RadioButton;
}  // namespace ui

namespace flashpen {

class FlashPenProgram;
class FormNotices;
class PageBox;

class Form1 : public ui::Form, private flashwriter::PlqStatus {
public:
    explicit Form1(FlashPenProgram& program);
    ~Form1() override;
    using ui::Form::Show;

    ui::MenuBar* MainMenu;
    ui::MenuItem* Lcf;  // "Load Compress File"
    ui::MenuItem* Lnf;  // "Load Normal File"
    ui::MenuItem* SaveTextBin;
    ui::MenuItem* SaveBin;
    ui::MenuItem* SaveMi;
    ui::MenuItem* ExitItem;
    ui::MenuItem* PageEraseItem;
    ui::MenuItem* PageReadItem;
    ui::MenuItem* PageLoadItem;
    ui::MenuItem* Blank_Entire;
    ui::MenuItem* Program;
    ui::MenuItem* About;

    ui::Label* Label6;
    ui::GroupBox* Frame1;
    ui::RadioButton* Option1;
    ui::RadioButton* Option2;
    ui::GroupBox* Frame3;
    ui::RadioButton* Option6;
    ui::RadioButton* Option7;
    ui::RadioButton* Option8;
    ui::RadioButton* Option9;
    ui::RadioButton* Option10;
    ui::GroupBox* Frame2;
    ui::RadioButton* Option4;
    ui::RadioButton* Option5;
    ui::Button* Command1;
    ui::Button* Command4;
    ui::Edit* Text2;
    ui::Edit* Text4;
    ui::Edit* Text5;
    ui::Edit* Text6;
    ui::Edit* Text3;
    PageBox* Text1;
    ui::Label* Label2;
    ui::Label* Label3;
    // Where the loaders print their "error!!!" lines.
    ui::PrintArea* Surface;

    // The chooser's part: selects the chip's option (its click runs only
    // when it was not selected), and the load menu's state.
    void SelectChip(int chip);
    void EnableNormalLoad();
    // The delay calibration's count, as the page box shows it.
    void ShowCalibrationCount(int32_t count);

    void Option1_Click();
    void Option2_Click();
    void Option4_Click();
    void Option5_Click();
    void Command1_Click();
    void Lnf_Click();
    void Command4_Click();
    void Blank_Entire_Click();
    void Program_Click();
    void Text1_KeyDown(int& key);
    void About_Click();
    void exit_Click();
    void Form_Unload();

    void Load_Plq830_NormalFile();
    void Load_Plq840_NormalFile();
    void page_erase();
    void blank_entire();
    // False when the chip's page read failed (the box keeps what it shows).
    bool read_code();
    void program_chip();
    void show_load_page(int32_t page);
    void show_read_page(int32_t page);

    flashwriter::PlqIsp& Isp() { return *isp_; }

    // The box for a window that goes (closed, or with the program) while
    // the chip is in ISP mode (entered and not left, or a quit refused), or
    // may be (a quit lost on the link); the last quit's outcome first.
    // Nothing when the last quit was taken or the chip was never entered.
    void TellChipLeftInIspMode();

private:
    void Show(flashwriter::StatusLine line, const std::string& text, flashwriter::TextColour colour) override;
    void Repaint(flashwriter::StatusLine line) override;
    void ClearStatus();
    void SetOperation(int operation);
    // A page number typed as two hex digits; nothing for Cancel or an empty text.
    std::optional<int32_t> PageInput();
    std::optional<int32_t> AddressInput(const std::string& prompt, const std::string& proposal);
    void ShowPage(int32_t page, const char* kind, const uint8_t* bytes);
    std::string ProgramFolderText() const;
    // The image file dialog, from the program folder: nothing (and the file
    // box emptied) when it was cancelled.
    std::optional<std::string> ChooseImageFile(const char* filter);

    FlashPenProgram& program_;
    std::unique_ptr<FormNotices> notices_;
    std::unique_ptr<flashwriter::PlqIsp> isp_;
};

}  // namespace flashpen
