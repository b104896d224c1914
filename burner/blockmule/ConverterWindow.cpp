/*
 * Builds the converter window and drives its four directions. The constructor lays out the option
 * group, three path rows and the output memo, and wires each button to its handler. Each load
 * button first checks that the selected direction reads its format. LoadFile then asks for a path,
 * loads it into the Transfer buffers and records in loaded_ which format they now hold. The
 * Transfer handler picks a direction record from the checked option and refuses when the loaded
 * format does not match or the output would hit the input. It then fills the output items from the
 * loaded bytes, shows them and saves them.
 */
#include "burner/blockmule/ConverterWindow.h"

#include <QApplication>
#include <QCursor>

#include <filesystem>
#include <tuple>
#include <vector>

#include "platform/AsciiText.h"
#include "ui/Button.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/RadioButton.h"

namespace blockmule {

namespace {

constexpr ui::BgrColor kRed = ui::Bgr(255, 0, 0);

// The hourglass for the life of the object, so every exit restores the
// pointer.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copies are refused so that each setOverrideCursor is matched by exactly one restore.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

struct LoadButton {
    const char* filter;
    const char* extension;
};

LoadButton LoadButtonOf(Form1::Format format) {
    switch (format) {
        case Form1::Format::Code: return {"Data file (*.cod) |*.cod", "cod"};
        case Form1::Format::Edit: return {"Data file (*.dat) |*.dat", "dat"};
        // Writer files, and any other value, get the .bin filter.
        default: return {"Data file (*.bin) |*.bin", "bin"};
    }
}

ui::RadioButton* NewOption(QWidget* parent, const std::string& caption, int top) {
    auto* option = new ui::RadioButton(parent);
    option->SetCaption(caption);
    option->SetBounds(16, top, 300, 22);
    return option;
}

ui::Edit* NewPathBox(QWidget* parent, int top) {
    auto* box = new ui::Edit(parent);
    box->SetBounds(130, top, 330, 22);
    return box;
}

// The lines Text3 shows: the items joined, `perLine` to a line.
std::vector<std::string> ItemLines(const BlockItems& items, int perLine) {
    std::vector<std::string> lines;
    // perLine must divide 128 for every item to be shown; the callers pass 16, giving 8 lines, or
    // 8, giving 16.
    for (int i = 0; i < kBlockBytes; i += perLine) {
        std::string line;
        for (int j = i; j < i + perLine; ++j) line += items[static_cast<size_t>(j)];
        lines.push_back(line);
    }
    return lines;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // weakly_canonical accepts a path whose tail does not exist yet, such as a new output file; on
    // any error the raw strings are compared instead.
    const auto canonicalA = std::filesystem::weakly_canonical(a, ec);
    if (ec) return a == b;
    const auto canonicalB = std::filesystem::weakly_canonical(b, ec);
    if (ec) return a == b;
    return canonicalA == canonicalB;
}

}  // namespace

Form1::Form1(ui::Dialogs& dialogs, std::string loadFolder) : ui::Form(dialogs), loadFolder_(std::move(loadFolder)) {
    SetCaption("blockmule");
    SetClientSize(600, 560);
    Frame1 = ui::NewGroupBox(this, "function select", 16, 10, 568, 130);
    Option1 = NewOption(Frame1, "Code File ---> Ddc Edit File", 22);
    Option2 = NewOption(Frame1, "Ddc Edit File ---> Code File", 48);
    Option3 = NewOption(Frame1, "Ddc Edit File ---> Ddc Writer File", 74);
    Option4 = NewOption(Frame1, "Ddc Writer File ---> Ddc Edit File", 100);
    // Option1 starts checked, so at first only the Code File load button is accepted.
    Option1->SetChecked(true);

    Label1 = ui::NewLabel(this, "Code File Name", 16, 158);
    Text1 = NewPathBox(this, 154);
    Command1 = ui::NewButton(this, "Load File", 476, 152, 100);
    Label2 = ui::NewLabel(this, "Ddc Edit File", 16, 192);
    Text2 = NewPathBox(this, 188);
    Command2 = ui::NewButton(this, "Load File", 476, 186, 100);
    Label3 = ui::NewLabel(this, "Ddc Write File", 16, 226);
    Text4 = NewPathBox(this, 222);
    Command4 = ui::NewButton(this, "Load File", 476, 220, 100);
    for (ui::Label* label : {Label1, Label2, Label3}) label->SetFontColor(kRed);
    // Each path box is named by its label, each "Load File" by the file it loads.
    for (auto [label, box, button] : {std::tuple{Label1, Text1, Command1}, std::tuple{Label2, Text2, Command2},
                                      std::tuple{Label3, Text4, Command4}}) {
        label->setBuddy(box);
        button->setAccessibleName("Load File: " + label->text());
    }

    Text3 = new ui::Memo(this);
    Text3->SetBounds(16, 258, 568, 250);
    Text3->SetWordWrap(false);
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3->setAccessibleName("Converted data");
    Command3 = ui::NewButton(this, "Transfer", 250, 520, 100);

    Command1->OnClick = [this] { Command1_Click(); };
    Command2->OnClick = [this] { Command2_Click(); };
    Command4->OnClick = [this] { Command4_Click(); };
    Command3->OnClick = [this] { Command3_Click(); };
}

void Form1::Command1_Click() {
    if (!Option1->Checked()) {
        FormDialogs().ShowMessage("please select Code File ---> Ddc Edit File");
        return;
    }
    LoadFile(Format::Code);
}

void Form1::Command2_Click() {
    // The edit file feeds both Option2 and Option3, so this button is refused only under Option1
    // and Option4.
    if (Option1->Checked() || Option4->Checked()) {
        FormDialogs().ShowMessage("please select Ddc Edit File ---> Code File or Ddc Edit File ---> Ddc Writer File");
        return;
    }
    LoadFile(Format::Edit);
}

void Form1::Command4_Click() {
    if (!Option4->Checked()) {
        FormDialogs().ShowMessage("please select Ddc Writer File ---> Ddc Edit File");
        return;
    }
    LoadFile(Format::Writer);
}

void Form1::LoadFile(Format format) {
    const LoadButton button = LoadButtonOf(format);
    ui::FileDialogOptions options;
    options.filter = button.filter;
    options.defaultExt = button.extension;
    options.initialDir = loadFolder_;
    const std::optional<std::string> path = FormDialogs().OpenFile(options);
    // A cancelled dialog or an empty path leaves buffers, paths and loaded_ as they were.
    if (!path || path->empty()) return;

    std::string error;
    bool loaded = false;
    {
        WaitCursor wait;
        switch (format) {
            case Format::Code: loaded = transfer_.LoadCodeFile(*path, error); break;
            case Format::Edit: loaded = transfer_.LoadEditFile(*path, error); break;
            default: loaded = transfer_.LoadWriterFile(*path, error); break;
        }
    }
    // A failed load keeps the previous buffers, paths and loaded_, since Transfer clears nothing
    // until the file has parsed.
    if (!loaded) {
        ShowFileMessage(error);
        return;
    }
    loaded_ = format;
    switch (format) {
        case Format::Code: transfer_.CodeFilePath = *path; break;
        case Format::Edit: transfer_.EditFilePath = *path; break;
        default: transfer_.WriterFilePath = *path; break;
    }
    // Only the box of the loaded format shows a path, matching Transfer, which cleared the other
    // formats' buffers.
    Text1->SetText(format == Format::Code ? *path : "");
    Text2->SetText(format == Format::Edit ? *path : "");
    Text4->SetText(format == Format::Writer ? *path : "");
}

void Form1::Command3_Click() {
    // What each direction reads, makes and writes.
    struct Direction {
        Format source;
        const Block* bytes;
        const std::string* inputPath;
        const char* notLoaded;
        BlockItems* items;
        std::string (*item)(uint8_t);
        int shownPerLine;
        const char* extension;
    };
    Direction d;
    // Option2 and Option3 both read the edit bytes but make code or writer items; Option1 shows 16
    // items a line, the others 8.
    if (Option1->Checked()) {
        d = {Format::Code, &transfer_.CodeBytes, &transfer_.CodeFilePath, "please load the Code File first",
             &transfer_.EditItems, EditItem, 16, "dat"};
    } else if (Option2->Checked()) {
        d = {Format::Edit, &transfer_.EditBytes, &transfer_.EditFilePath, "please load the Ddc Edit File first",
             &transfer_.CodeItems, CodeItem, 8, "cod"};
    } else if (Option3->Checked()) {
        d = {Format::Edit, &transfer_.EditBytes, &transfer_.EditFilePath, "please load the Ddc Edit File first",
             &transfer_.WriterItems, WriterItem, 8, "bin"};
    } else {
        d = {Format::Writer, &transfer_.WriterBytes, &transfer_.WriterFilePath,
             "please load the Ddc Writer File first", &transfer_.EditItems, EditItem, 8, "dat"};
    }
    // A load of a different format from the one the direction reads counts as nothing loaded:
    // loading a code file and then choosing Option2 shows the message. The length check keeps the
    // substr below within the string.
    if (loaded_ != d.source || d.inputPath->size() < 3) {
        FormDialogs().ShowMessage(d.notLoaded);
        return;
    }
    // The last three characters give way to the extension: "a.cod" becomes "a.dat".
    const std::string output = d.inputPath->substr(0, d.inputPath->size() - 3) + d.extension;
    if (SameFile(output, *d.inputPath)) {
        ShowFileMessage("The output would replace the input file: " + output);
        return;
    }

    Text3->Clear();
    // The items are rebuilt from the loaded bytes on every press, so the save below writes exactly
    // what the memo shows.
    for (int k = 0; k < kBlockBytes; ++k) (*d.items)[static_cast<size_t>(k)] = d.item((*d.bytes)[static_cast<size_t>(k)]);
    Text3->SetLines(ItemLines(*d.items, d.shownPerLine));

    std::string error;
    bool written = false;
    if (Option1->Checked() || Option4->Checked()) {
        written = transfer_.SaveEditFile(output, error);
    } else if (Option2->Checked()) {
        written = transfer_.SaveCodeFile(output, error);
    } else {
        // The writer header is taken from EditBytes, which Option3 loaded, and must be set before
        // the save.
        transfer_.MakeWriterHeader();
        written = transfer_.SaveWriterFile(output, error);
    }
    if (!written) ShowFileMessage(error);
}

void Form1::ShowFileMessage(const std::string& text) { FormDialogs().ShowMessage(platform::VisibleText(text)); }

}  // namespace blockmule
