// "flashpen PLQ830M And PLQ840M"
#include "flashwriter/Form1.h"

#include <QMenu>
#include <algorithm>
#include <cctype>

#include "flashwriter/FlashPen.h"
#include "flashwriter/FlashPenProgram.h"
#include "flashwriter/FormNotices.h"
#include "flashwriter/IspModeKept.h"
#include "flashwriter/Loadfile.h"
#include "flashwriter/HexText.h"
#include "flashwriter/PageBox.h"
#include "flashwriter/Version.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/MenuBar.h"
#include "ui/PrintArea.h"
#include "ui/RadioButton.h"
#include "ui/Text.h"
#include "platform/AsciiText.h"

namespace flashpen {

namespace {

using flashwriter::StatusLine;
using flashwriter::TextColour;

// Message and prompt texts shown by the page and address dialogs and by operations that need a
// loaded image.
constexpr char kNotLoaded[] = "the hexfile is not load";
constexpr char kPagePrompt[] = "please input you want read page number:(00-FF)";
constexpr char kPageMessage[] = "please input two word HEX number:(00-FF)";
constexpr char kAddressMessage[] = "please input four word HEX number:(0000-FFFF)";
// Page numbers are clamped to 0-255. Each page is 256 bytes at page * 256, so the highest page
// starts at 65280.
constexpr int kLastPage = 255;

// Upper-case hex without leading zeros; a negative value as its 32 bits.
std::string Hex(int32_t value) { return platform::HexText(static_cast<uint32_t>(value)); }

// An empty text passes, so callers check the length first.
bool AllHexDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// A 120 by 20 radio button at the given place inside its group box.
ui::RadioButton* NewOption(QWidget* parent, const std::string& caption, int left, int top) {
    auto* option = new ui::RadioButton(parent);
    option->SetCaption(caption);
    option->SetBounds(left, top, 120, 20);
    return option;
}

ui::Edit* NewBox(QWidget* parent, int left, int top, int width, const std::string& text = {}) {
    auto* box = new ui::Edit(parent);
    box->SetBounds(left, top, width, 22);
    box->SetText(text);
    return box;
}

}  // namespace

Form1::Form1(FlashPenProgram& program) : ui::Form(program.Dialogs()), program_(program) {
    SetCaption("flashpen PLQ830M And PLQ840M");
    SetClientSize(640, 520);
    // The loader's "error!!!" lines: on the free surface right of the Run
    // button, below the menu bar and the title.
    Surface = new ui::PrintArea(this);
    Surface->SetBounds(430, 60, 198, 172);

    MainMenu = new ui::MenuBar(this);
    ui::Menu* file = MainMenu->AddMenu("File");
    ui::Menu* load = file->AddSubmenu("&Load File");
    Lcf = load->AddItem("Load Compress File");
    Lnf = load->AddItem("Load Normal File");
    ui::Menu* save = file->AddSubmenu("&Save File");
    SaveTextBin = save->AddItem("Save Text Bin File");
    SaveBin = save->AddItem("Save Bin File");
    SaveMi = save->AddItem("Save Mi File");
    ExitItem = file->AddItem("E&xit");
    ui::Menu* action = MainMenu->AddMenu("Action");
    PageEraseItem = action->AddItem("Page &Erase");
    PageReadItem = action->AddItem("Page &Read");
    PageLoadItem = action->AddItem("&Page Load");
    Blank_Entire = action->AddItem("Erase all");
    Program = action->AddItem("&Program");
    ui::Menu* help = MainMenu->AddMenu("&Help");
    About = help->AddItem("&About");
    // Only Load Normal File, Exit, Erase all, Program and About start enabled. EnableNormalLoad is
    // the only code here that changes the load items.
    for (ui::MenuItem* item : {Lcf, SaveTextBin, SaveBin, SaveMi, PageEraseItem, PageReadItem, PageLoadItem})
        item->SetEnabled(false);
    // Keyboard shortcuts for each Action item, Exit and About.
    const std::pair<ui::MenuItem*, const char*> shortcuts[] = {
        {ExitItem, "Ctrl+X"}, {PageEraseItem, "Ctrl+E"}, {PageReadItem, "Ctrl+R"}, {PageLoadItem, "Ctrl+S"},
        {Blank_Entire, "Ctrl+B"}, {Program, "Ctrl+P"}, {About, "Ctrl+A"}};
    for (const auto& [item, keys] : shortcuts) item->SetShortcut(keys);

    Label6 = ui::NewLabel(this, "PLQ830M AND PLQ840M ISP TOOL V3.10", 200, 32);
    Frame1 = ui::NewGroupBox(this, "Select", 12, 60, 140, 80);
    Option1 = NewOption(Frame1, "PLQ830M", 12, 22);
    Option2 = NewOption(Frame1, "PLQ840M", 12, 48);
    Frame3 = ui::NewGroupBox(this, "isp operate", 164, 60, 140, 150);
    Option6 = NewOption(Frame3, "Page Erase", 12, 20);
    Option7 = NewOption(Frame3, "Erase All", 12, 45);
    Option8 = NewOption(Frame3, "Program", 12, 70);
    Option9 = NewOption(Frame3, "Page Read", 12, 95);
    Option10 = NewOption(Frame3, "Page Load", 12, 120);
    Frame2 = ui::NewGroupBox(this, "isp mode", 12, 150, 140, 80);
    Option4 = NewOption(Frame2, "go to isp mode", 12, 22);
    Option5 = NewOption(Frame2, "quit isp mode", 12, 48);
    Command1 = ui::NewButton(this, "Load File", 320, 68, 100, 30);
    Command4 = ui::NewButton(this, "Run", 320, 108, 100, 30);

    // Each label is the buddy of the box it names. The MCU File box starts as a single space.
    ui::NewLabel(this, "MCU File", 12, 244)->setBuddy(Text2 = NewBox(this, 90, 240, 530, " "));
    ui::NewLabel(this, "MaxAddress", 12, 272)->setBuddy(Text4 = NewBox(this, 90, 268, 120));
    ui::NewLabel(this, "S/W CRC", 220, 272)->setBuddy(Text5 = NewBox(this, 280, 268, 80));
    ui::NewLabel(this, "H/W CRC", 370, 272)->setBuddy(Text6 = NewBox(this, 430, 268, 80));
    ui::NewLabel(this, "CheckSum", 12, 300)->setBuddy(Text3 = NewBox(this, 90, 296, 120, " "));
    // Both banks' ends of a PLQ840M pair; sums and CRCs of 16 bits; the chip's
    // CRC as its 32 bits when the read failed.
    ui::SetLongestTexts(*Text4, {"FFFF  FFFF"});
    for (ui::Edit* box : {Text3, Text5}) ui::SetLongestTexts(*box, {"FFFF"});
    ui::SetLongestTexts(*Text6, {"FFFFFFFF"});
    // The page box shows page dumps and the calibration count. It also feeds the page keys to
    // Text1_KeyDown.
    Text1 = new PageBox(this);
    Text1->SetBounds(12, 326, 616, 140);
    Text1->SetPageText(" ");
    Text1->setAccessibleName("Page");
    ui::NewLabel(this, "Isp Mode Status", 12, 476);
    Label2 = ui::NewLabel(this, "", 130, 476);
    ui::SetLongestTexts(*Label2, {"program:isp mode is not exist", "isp mode is already exist",
                                  flashwriter::PlqIsp::kEnterLinkFailed, flashwriter::PlqIsp::kQuitLinkFailed});
    ui::NewLabel(this, "Isp Operate Status", 12, 498);
    Label3 = ui::NewLabel(this, "", 130, 498);
    ui::SetLongestTexts(*Label3, {"programcode fail", "finish  100%", "Page Read fail", "page erase fail"});

    // Design time: PLQ830M and Program selected, neither ISP-mode option.
    Option1->SetChecked(true);
    Option8->SetChecked(true);
    // The window shows PLQ830M whenever it loads, so that is the chip in use
    // until the user or the chooser picks the other.
    program_.Pen->ChipSelect = flashwriter::PlqIsp::kChip830;

    // The loader's notices go through this object: dialogs, plus the "error!!!" lines on Surface.
    notices_ = std::make_unique<FormNotices>(program.Dialogs(), *Surface);
    // The hooks let the ISP engine check the quit option and fill the H/W CRC box. An empty crc
    // clears the box.
    flashwriter::PlqWindowHooks hooks;
    hooks.setQuitOption = [this](bool selected) { Option5->SetChecked(selected); };
    hooks.showHwCrc = [this](std::optional<int32_t> crc) { Text6->SetText(crc ? Hex(*crc) : ""); };
    // The window itself is the engine's PlqStatus, so the engine's status lines come back through
    // Show and Repaint.
    isp_ = std::make_unique<flashwriter::PlqIsp>(*program.Pen, program.Tongxun, program.Clock(),
                                                 static_cast<flashwriter::PlqStatus&>(*this), hooks);

    Option1->OnClick = [this] { Option1_Click(); };
    Option2->OnClick = [this] { Option2_Click(); };
    // Operation codes 1-5 follow the five options. Codes 6 and 7 are set only by the page keys.
    Option6->OnClick = [this] { SetOperation(1); };
    Option7->OnClick = [this] { SetOperation(2); };
    Option8->OnClick = [this] { SetOperation(3); };
    Option9->OnClick = [this] { SetOperation(4); };
    Option10->OnClick = [this] { SetOperation(5); };
    Option4->OnClick = [this] { Option4_Click(); };
    Option5->OnClick = [this] { Option5_Click(); };
    Command1->OnClick = [this] { Command1_Click(); };
    Command4->OnClick = [this] { Command4_Click(); };
    Lnf->OnClick = [this] { Lnf_Click(); };
    ExitItem->OnClick = [this] { exit_Click(); };
    Blank_Entire->OnClick = [this] { Blank_Entire_Click(); };
    Program->OnClick = [this] { Program_Click(); };
    About->OnClick = [this] { About_Click(); };
    Text1->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { Text1_KeyDown(key); };
    // Every close, whether from Exit or from the frame, goes through Form_Unload.
    OnClose = [this](ui::CloseAction&) { Form_Unload(); };
}

Form1::~Form1() = default;

// Any value other than kChip840 checks PLQ830M.
void Form1::SelectChip(int chip) { (chip == flashwriter::PlqIsp::kChip840 ? Option2 : Option1)->SetChecked(true); }

void Form1::EnableNormalLoad() {
    Lnf->SetEnabled(true);
    Lcf->SetEnabled(false);
}

void Form1::ShowCalibrationCount(int32_t count) {
    // repaint draws the count at once instead of waiting for the event loop.
    Text1->SetPageText(" " + std::to_string(count));
    Text1->repaint();
}

// TextColour::Keep leaves the label's colour as it was. Only Black and Red change it.
void Form1::Show(StatusLine line, const std::string& text, TextColour colour) {
    ui::Label* label = line == StatusLine::Mode ? Label2 : Label3;
    label->SetCaption(text);
    if (colour == TextColour::Black) label->SetFontColor(ui::color::Black);
    if (colour == TextColour::Red) label->SetFontColor(ui::color::Red);
}

void Form1::Repaint(StatusLine line) { (line == StatusLine::Mode ? Label2 : Label3)->repaint(); }

void Form1::ClearStatus() {
    Show(StatusLine::Mode, "", TextColour::Keep);
    Show(StatusLine::Operation, "", TextColour::Keep);
}

// The chosen code waits in the program object until Run reads it.
void Form1::SetOperation(int operation) { program_.IspOperation = static_cast<int16_t>(operation); }

void Form1::Option1_Click() { program_.Pen->ChipSelect = flashwriter::PlqIsp::kChip830; }

void Form1::Option2_Click() { program_.Pen->ChipSelect = flashwriter::PlqIsp::kChip840; }

void Form1::Option4_Click() {
    ClearStatus();
    isp_->enter_isp();
    // An entry not sent leaves the option free to be chosen again.
    if (program_.Port.OperationRefused()) Option4->SetChecked(false);
}

void Form1::Option5_Click() {
    ClearStatus();
    isp_->quit_isp();
}

void Form1::Command1_Click() { Lnf_Click(); }

// The chip that is checked decides the file kind: a hex or bin image for PLQ830M, an H00/B00 bank
// pair for PLQ840M.
void Form1::Lnf_Click() {
    if (program_.Pen->ChipSelect == flashwriter::PlqIsp::kChip840) {
        Load_Plq840_NormalFile();
    } else {
        Load_Plq830_NormalFile();
    }
}

// The file dialog opens in the folder that holds the "Initial" folder.
std::string Form1::ProgramFolderText() const { return program_.InitialFolder().parent_path().string(); }

std::optional<std::string> Form1::ChooseImageFile(const char* filter) {
    ui::FileDialogOptions options;
    options.filter = filter;
    options.filterIndex = 1;
    options.initialDir = ProgramFolderText();
    const auto chosen = FormDialogs().OpenFile(options);
    // A cancelled or empty choice clears the MCU File box, so it does not name a file that was not
    // loaded.
    if (!chosen || chosen->empty()) {
        Text2->SetText("");
        return std::nullopt;
    }
    return chosen;
}

void Form1::Load_Plq830_NormalFile() {
    const auto chosen = ChooseImageFile("Hexfile (*.hex)|*.hex|Binfile (*.bin)|*.bin");
    if (!chosen) return;
    flashwriter::FlashPen& pen = *program_.Pen;
    // A name ending in "HEX" takes the hex loader. Any other name is read as a raw binary.
    const bool loaded = flashwriter::NameEndsWith(*chosen, "HEX") ? program_.Loadfile.LoadHexFile(*chosen, *notices_)
                                                                  : program_.Loadfile.LoadBinFile(*chosen, *notices_);
    // A failed load returns before the boxes and ImageLoaded change.
    if (!loaded) return;
    // CrcAndSum fills SwCrc and ImageSum from the new image before they are shown.
    program_.Tongxun.CrcAndSum();
    Text4->SetText(Hex(pen.ImageMax));
    Text5->SetText(Hex(pen.SwCrc));
    Text3->SetText(Hex(pen.ImageSum));
    // The chip CRC from before no longer belongs to this image, so its box is cleared.
    Text6->SetText("");
    program_.ImageLoaded = true;
    Text2->SetText(*chosen);
}

void Form1::Load_Plq840_NormalFile() {
    const auto chosen = ChooseImageFile("H00file (*.H00)|*.H00|B00file (*.B00)|*.B00");
    if (!chosen) return;
    if (!program_.Loadfile.LoadBankPair(*chosen, *notices_)) return;
    const flashwriter::FlashPen& pen = *program_.Pen;
    program_.ImageLoaded = true;
    // Both banks' highest addresses share one box, separated by two spaces.
    Text4->SetText(Hex(pen.Bank0Max) + "  " + Hex(pen.Bank1Max));
    Text3->SetText(Hex(pen.ImageSum));
    Text5->SetText(Hex(pen.SwCrc));
    Text6->SetText("");
    Text2->SetText(*chosen);
}

// Runs the selected operation code: 1 page erase, 2 erase all, 3 program, 4 page read, 5 page
// load, 6 and 7 the next and previous page in the view shown. Nothing runs unless the chip is in
// ISP mode.
void Form1::Command4_Click() {
    FlashPenProgram& p = program_;
    if (!p.Pen->IspActive) {
        Show(StatusLine::Mode, "isp mode is not exist", TextColour::Keep);
        return;
    }
    Show(StatusLine::Mode, "isp mode is exist", TextColour::Keep);
    const int operation = p.IspOperation;
    if (operation == 5) {
        if (!p.ImageLoaded) {
            FormDialogs().MessageBox(kNotLoaded, kProgramTitle, ui::MB_OK);
            return;
        }
        // The load view is switched on before the page is asked for. Cancelling the input leaves
        // it switched.
        p.ReadViewActive = false;
        p.LoadViewActive = true;
        const auto page = PageInput();
        if (!page) return;
        p.LoadPage = *page;
    }
    if (operation == 6 || operation == 7) {
        // Code 6 steps forward and code 7 steps back. From page 255, code 6 clamps back to 255;
        // from 0, code 7 stays at 0.
        const int step = operation == 6 ? 1 : -1;
        if (p.LoadViewActive) {
            p.ReadPage = 0;
            // A load-view step only redraws image bytes. It needs no chip access, so it cannot
            // fail.
            p.LoadPage = std::clamp(p.LoadPage + step, 0, kLastPage);
            show_load_page(p.LoadPage);
        } else if (p.ReadViewActive) {
            p.LoadPage = 0;
            // A failed read says so in red and leaves the box, and the
            // page number with it, on the page shown.
            const int32_t next = std::clamp(p.ReadPage + step, 0, kLastPage);
            if (isp_->read_page(next)) {
                p.ReadPage = next;
                show_read_page(p.ReadPage);
            }
        } else {
            // With no view active, a page key just resets both page numbers.
            p.ReadPage = 0;
            p.LoadPage = 0;
        }
        return;
    }
    // These are saved so that a failed read can restore them. For code 5 they already hold the
    // load view set above.
    const bool loadViewBefore = p.LoadViewActive;
    const bool readViewBefore = p.ReadViewActive;
    if (operation == 4) {
        p.LoadViewActive = false;
        p.ReadViewActive = true;
    }
    // Programming needs a loaded image. Page load checked this earlier, before asking for the
    // page.
    if (operation == 3 && !p.ImageLoaded) {
        FormDialogs().MessageBox(kNotLoaded, kProgramTitle, ui::MB_OK);
        return;
    }
    switch (operation) {
        case 1: page_erase(); break;
        case 2: blank_entire(); break;
        case 3: program_chip(); break;
        case 4:
            // The page keys go on stepping the view the box shows.
            if (!read_code()) {
                p.LoadViewActive = loadViewBefore;
                p.ReadViewActive = readViewBefore;
            }
            break;
        // Code 5 reaches here only after PageInput returned a page.
        case 5: show_load_page(p.LoadPage); break;
        default: break;
    }
}

void Form1::Blank_Entire_Click() {
    // The menu item sets code 2 and closes both views, then runs as Run does. The radio options
    // are left as they were.
    program_.IspOperation = 2;
    program_.LoadViewActive = false;
    program_.ReadViewActive = false;
    Command4_Click();
}

void Form1::Program_Click() {
    // As Erase all, but with code 3, which also needs a loaded image.
    program_.IspOperation = 3;
    program_.LoadViewActive = false;
    program_.ReadViewActive = false;
    Command4_Click();
}

void Form1::Text1_KeyDown(int& key) {
    // Only Page Down (vk::Next) and Page Up (vk::Prior) are handled. Setting key to 0 keeps the
    // box from acting on them too.
    if (key != ui::vk::Next && key != ui::vk::Prior) return;
    program_.IspOperation = key == ui::vk::Next ? 6 : 7;
    key = 0;
    Command4_Click();
    // After the step, the operation for the next Run becomes 4 when Page Read is checked,
    // otherwise 5.
    program_.IspOperation = Option9->Checked() ? 4 : 5;
}

void Form1::About_Click() { program_.ShowAbout(); }

void Form1::exit_Click() {
    // A quit the chip took closes silently; one it refused or the link lost
    // is told as the window closes (its status line goes with it). One the
    // port's claim kept from being sent is told by the port alone: the
    // chip is as it was, told at the close only when this run knows it is
    // in ISP mode.
    isp_->quit_isp();
    Close();
}

void Form1::Form_Unload() {
    // The chip is told about first, while isp_ still holds the last quit. Then the writer slot is
    // freed and the window handed to the program, which keeps it alive until DropUnloaded.
    TellChipLeftInIspMode();
    program_.WriterMode = kNoWriterOpen;
    program_.Unload(*this);
}

void Form1::TellChipLeftInIspMode() {
    using Quit = flashwriter::PlqIsp::Quit;
    // A refused quit proves ISP mode even where this run never entered it.
    const std::optional<Quit> quit = isp_->LastQuit();
    // Silent when the last quit took the chip out, or when no quit was tried and this run never
    // entered ISP mode.
    if (quit == Quit::Out || (!quit && !program_.Pen->IspActive)) return;
    // The reason shown follows the last quit: the link-failed text, the refused text, or nothing
    // when no quit was tried. The next argument is false only for a lost link.
    const char* happened = quit == Quit::LinkFailed ? flashwriter::PlqIsp::kQuitLinkFailed
                           : quit == Quit::Stayed   ? flashwriter::PlqIsp::kQuitRefused
                                                    : "";
    TellIspModeKept(FormDialogs(), happened, quit != Quit::LinkFailed,
                    "open the PLQ window again (\"PLQ830MV\" or \"PLQ840MV\" in the chooser) and choose \"quit isp "
                    "mode\"");
}

std::optional<int32_t> Form1::PageInput() {
    // Asks until it gets exactly two hex digits or the user cancels or leaves the box empty. "1A"
    // gives 26.
    for (;;) {
        const auto text = FormDialogs().InputQuery("input number", kPagePrompt, "00");
        if (!text || text->empty()) return std::nullopt;
        if (text->size() == 2 && AllHexDigits(*text)) {
            std::string digits = *text;
            // The dereference relies on the two-digit check above.
            return *flashwriter::module1::HexToByte(digits);
        }
        FormDialogs().MessageBox(kPageMessage, kProgramTitle, ui::MB_OK);
    }
}

std::optional<int32_t> Form1::AddressInput(const std::string& prompt, const std::string& proposal) {
    // Asks until it gets exactly four hex digits. They are upper-cased before conversion, so
    // "ff00" becomes "FF00", which is 65280.
    for (;;) {
        const auto text = FormDialogs().InputQuery("erase", prompt, proposal);
        if (!text || text->empty()) return std::nullopt;
        if (text->size() == 4 && AllHexDigits(*text)) {
            std::string digits = *text;
            for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return *flashwriter::module1::HexToWord(digits);
        }
        FormDialogs().MessageBox(kAddressMessage, kProgramTitle, ui::MB_OK);
    }
}

void Form1::page_erase() {
    ClearStatus();
    if (!program_.Pen->IspActive) {
        Show(StatusLine::Mode, "page erase:isp mode is not exist", TextColour::Red);
        return;
    }
    Show(StatusLine::Mode, "page erase:isp mode is  exist", TextColour::Black);
    // Cancelling either address stops before anything is erased. The end address is asked for only
    // after the start.
    const auto start = AddressInput("please input start address:(0000-FFFF)", "0000");
    if (!start) return;
    const auto end = AddressInput("please input end address:(0000-FFFF)", "FFFF");
    if (!end) return;
    isp_->erase_pages(*start, *end);
}

void Form1::blank_entire() {
    ClearStatus();
    if (!program_.Pen->IspActive) {
        Show(StatusLine::Mode, "blankentire:isp mode is not exist", TextColour::Red);
        return;
    }
    Show(StatusLine::Mode, "blankentire:isp mode is  exist", TextColour::Black);
    if (isp_->erase_all()) {
        Show(StatusLine::Operation, "Blank ok", TextColour::Black);
    } else if (!program_.Port.OperationRefused()) {
        Show(StatusLine::Operation, "Blank fail", TextColour::Red);
    }
}

bool Form1::read_code() {
    // Returns false only when the chip read fails. Not being in ISP mode, or cancelling the page,
    // counts as done, so Run keeps the read view.
    ClearStatus();
    if (!program_.Pen->IspActive) {
        Show(StatusLine::Mode, "read_code:isp mode is not exist", TextColour::Red);
        return true;
    }
    Show(StatusLine::Mode, "read_code:isp mode is  exist", TextColour::Black);
    const auto page = PageInput();
    if (!page) return true;
    // The page number follows the page shown, as the page keys step from it.
    if (!isp_->read_page(*page)) return false;
    program_.ReadPage = *page;
    show_read_page(program_.ReadPage);
    return true;
}

void Form1::program_chip() { isp_->program_chip(); }

void Form1::ShowPage(int32_t page, const char* kind, const uint8_t* bytes) {
    // A title line, then 16 rows of 16 bytes. Hex drops leading zeros, so for page 0x12 row 3 the
    // address reads "000" + "1230".
    std::string text = "this is " + Hex(page) + "  page" + kind + "\r\n";
    for (int row = 0; row < 16; ++row) {
        text += "000" + Hex(page * 256 + 16 * row) + "    ";
        for (int i = 0; i < 16; ++i) text += flashwriter::fileop::ByteToHex(bytes[16 * row + i]) + " ";
        text += "\r\n";
    }
    Text1->SetPageText(text);
}

void Form1::show_load_page(int32_t page) {
    // The page's bytes start at page * 256 in the loaded image.
    ShowPage(page, " (Load Hex File Code)", program_.Pen->ImageBuf.Data.data() + static_cast<size_t>(page) * 256);
}

// The read view always shows the first 256 bytes of IspRecvBuf, whatever the page number.
void Form1::show_read_page(int32_t page) { ShowPage(page, " (Read Page Code)", program_.Pen->IspRecvBuf.data()); }

}  // namespace flashpen
