// "Form3"
#include "flashwriter/Form3.h"

#include <algorithm>
#include <system_error>

#include "flashwriter/FlashPenProgram.h"
#include "flashwriter/HexText.h"
#include "flashwriter/SecurityFile.h"
#include "flashwriter/Version.h"
#include "platform/AsciiText.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/Label.h"

namespace flashpen {

namespace {

// The messages name the accepted range, and kMostCodes matches the four code boxes Text3 to Text6.
constexpr char kByteMessage[] = "please input two word HEX number:(00-FF)";
constexpr char kCountMessage[] = "please input two word HEX number:(01-04)";
constexpr int kMostCodes = 4;

ui::Edit* NewBox(QWidget* parent, int top) {
    auto* box = new ui::Edit(parent);
    box->SetBounds(200, top, 60, 22);
    return box;
}

}  // namespace

Form3::Form3(FlashPenProgram& program) : ui::Form(program.Dialogs()), program_(program) {
    SetCaption("Form3");
    SetClientSize(360, 290);
    Label1 = ui::NewLabel(this, "Security Check", 130, 10);
    const char* labels[] = {"Slave Address:", "Nember Of Security Codes：", "First Security Code：",
                            "Second Security Code：", "Third Security Code：", "Fourth Security Code："};
    const char* ranges[] = {" (00-FF)", " (01-04)", " (00-FF)", " (00-FF)", " (00-FF)", " (00-FF)"};
    ui::Edit** boxes[] = {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6};
    // Six rows 32 pixels apart starting at 40, so the last row sits at 200 and the buttons at 240
    // fall below it.
    for (int i = 0; i < 6; ++i) {
        const int top = 40 + 32 * i;
        *boxes[i] = NewBox(this, top);
        ui::NewLabel(this, labels[i], 12, top + 3)->setBuddy(*boxes[i]);
        ui::NewLabel(this, ranges[i], 266, top + 3);
    }
    Command1 = ui::NewButton(this, "Check", 70, 240, 90);
    Command2 = ui::NewButton(this, "Exit", 200, 240, 90);
    Command1->OnClick = [this] { Command1_Click(); };
    Command2->OnClick = [this] { Command2_Click(); };
    Form_Load();
}

// The path is resolved once here; Check later writes or deletes that same path.
void Form3::Form_Load() { path_ = program_.InitialFile("security.cod"); }

std::optional<int> Form3::HexField(ui::Edit* box, const char* message) {
    std::string text(platform::TrimBlanks(box->Text()));
    // An empty box ends the entry with no message, yet Command1_Click still deletes the file.
    if (text.empty()) return std::nullopt;
    if (text.size() != 2) {
        FormDialogs().MessageBox(message, kProgramTitle, ui::MB_OK);
        return std::nullopt;
    }
    // HexToByte upper-cases its argument in place, which here is a local copy, so the box keeps
    // what the user typed; "2G" is refused silently.
    const auto value = flashwriter::module1::HexToByte(text);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<std::string> Form3::FileBytes() {
    const auto address = HexField(Text1, kByteMessage);
    if (!address) return std::nullopt;
    const auto count = HexField(Text2, kCountMessage);
    if (!count) return std::nullopt;
    // A count of 00 or one above 04 (for example "05") is refused with the count message even
    // though it parsed as hex.
    if (*count == 0 || *count > kMostCodes) {
        FormDialogs().MessageBox(kCountMessage, kProgramTitle, ui::MB_OK);
        return std::nullopt;
    }
    // The address as a 32-bit and the count as a 16-bit little-endian value,
    // each over the zeros of the one before, then the codes from offset 2.
    std::string bytes(static_cast<size_t>(std::max(4, *count + 2)), '\0');
    bytes[0] = static_cast<char>(*address);
    bytes[1] = static_cast<char>(*count);
    ui::Edit* codes[] = {Text3, Text4, Text5, Text6};
    // Only the first count code boxes are read, so boxes after them are ignored even when filled
    // or not valid hex.
    for (int k = 0; k < *count; ++k) {
        const auto code = HexField(codes[k], kByteMessage);
        if (!code) return std::nullopt;
        bytes[static_cast<size_t>(k + 2)] = static_cast<char>(*code);
    }
    return bytes;
}

void Form3::Command1_Click() {
    const auto bytes = FileBytes();
    if (!bytes) {
        // A refused entry deletes the file, so the next start asks again.
        std::error_code error;
        // The error_code overload keeps a missing file or a failed removal from throwing.
        std::filesystem::remove(path_, error);
        return;
    }
    std::string error;
    if (!flashwriter::fileop::WriteSecurityFile(path_, *bytes, &error)) {
        // The file as it was stays; the user may try again or leave.
        FormDialogs().MessageBox(program_.FolderProblem(error, path_), kProgramTitle, ui::MB_OK);
        return;
    }
    // The window closes only after the file was written.
    Close();
}

void Form3::Command2_Click() { Close(); }

}  // namespace flashpen
