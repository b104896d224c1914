/*
 * Shows the version, the date and the settings file's version, and lets the user pick the ISP
 * board, step the I2C speed and set the parallel port address. Each change goes straight into the
 * program's shared port or timing object and is saved to its settings file at once.
 * ApplyPortAddressText is a free function taking the port, the box and the dialogs. It checks the
 * typed address, stores it, and reports in one message box whether it was saved and whether a port
 * answers there.
 */
#include "probe/HelpWindow.h"

#include <string>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/FieldStream.h"
#include "probe/KeyUpEdit.h"
#include "probe/ProbeProgram.h"
#include "probe/SpeedFile.h"
#include "probe/ValueTransfer.h"
#include "probe/Version.h"
#include "probe/port/IicPort.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"

namespace probe {

Form2::Form2(ProbeProgram& program) : ui::Form(program.Dialogs()), program_(program) {
    SetCaption("Help");
    SetClientSize(330, 250);
    Label1 = ui::NewLabel(this, "NAME TOOLS", 16, 12);
    Label2 = ui::NewLabel(this, "Version :", 16, 36);
    Label3 = ui::NewLabel(this, "Date : ", 16, 58);
    Label6 = ui::NewLabel(this, "Software Init Ver:", 16, 80);
    Label7 = ui::NewLabel(this, "ISP Board:", 16, 108);
    Combo1 = ui::NewComboBox(this, {}, 110, 104, 200);
    Label7->setBuddy(Combo1);
    PortAddress = ui::NewLabel(this, "PortAddress:", 16, 140);
    Text3 = new KeyUpEdit(this);
    Text3->SetBounds(110, 136, 80, 22);
    PortAddress->setBuddy(Text3);
    Label8 = ui::NewLabel(this, "Iic Speed: ", 16, 172);
    IicSpeed = ui::NewLabel(this, "", 110, 172);
    ui::SetLongestTexts(*IicSpeed, {std::to_string(kMaxIicSpeed)});
    Command1 = ui::NewButton(this, "<", 150, 168, 30);
    Command2 = ui::NewButton(this, ">", 190, 168, 30);
    Command1->setAccessibleName("Iic Speed down");
    Command2->setAccessibleName("Iic Speed up");
    CancelButton = ui::NewButton(this, "Close", 120, 210, 90);

    Combo1->OnClick = [this] { Combo1_Click(); };
    Command1->OnClick = [this] { Command1_Click(); };
    Command2->OnClick = [this] { Command2_Click(); };
    Text3->OnKeyUp = [this](int key) { Text3_KeyUp(key); };
    CancelButton->OnClick = [this] { CancelButton_Click(); };
    // Form_Load runs after the handlers are wired up and fills every control from the program's
    // current state.
    Form_Load();
}

void Form2::Form_Load() {
    version_ = kVersionText;
    Label2->SetCaption("Version " + version_);
    Label3->SetCaption(std::string("Date : ") + kVersionDate);
    Label6->SetCaption("Software Init Ver:" + program_.Items.InitVersion);
    // The texts are the version's and the settings file's: each label holds its own.
    for (ui::Label* label : {Label2, Label3, Label6}) label->adjustSize();
    std::vector<std::string> names;
    // The list holds only the first IspBoardCount entries of the board table.
    for (int i = 0; i < program_.Port.IspBoardCount; ++i) names.push_back(program_.Port.IspBoardTable[static_cast<size_t>(i)].name);
    Combo1->SetItems(names);
    // A current board outside the list shows no selection.
    Combo1->SetItemIndex(program_.Port.CurrIspBoard);
    Combo1->SetEnabled(true);
    IicSpeed->SetCaption(std::to_string(program_.Timing.IicSpeed));
    Text3->SetText(PlainHex(program_.Port.PortAddress));
}

void Form2::Combo1_Click() {
    const int index = Combo1->ItemIndex();
    // No selection (a negative index) or the board already current changes nothing and writes no
    // file.
    if (index < 0 || index == program_.Port.CurrIspBoard) return;
    program_.Port.CurrIspBoard = static_cast<int16_t>(index);
    program_.Port.WriteCurrIspBoard(program_.SettingsFile("CurrIspBoard.csv"), program_.Saves);
}

void Form2::StepSpeed(ui::Button* button, int step) {
    // The button stays disabled until the step, the calibration and the save have all finished.
    button->SetEnabled(false);
    Iic& timing = program_.Timing;
    const int speed = timing.IicSpeed + step;
    // A step out of range leaves the speed as it was, so pressing "<" at 0 keeps 0; the
    // calibration and the save still run.
    if (speed >= 0 && speed <= kMaxIicSpeed) timing.IicSpeed = static_cast<int16_t>(speed);
    IicSpeed->SetCaption(std::to_string(timing.IicSpeed));
    // The delay is recalibrated for the new speed before the speed is saved to Speed.par.
    timing.CalibrateDelay();
    Save_Speed_File(timing, program_.SettingsFile("Speed.par"), program_.Saves);
    button->SetEnabled(true);
}

void Form2::Command1_Click() { StepSpeed(Command1, -1); }

void Form2::Command2_Click() { StepSpeed(Command2, +1); }

void Form2::Text3_KeyUp(int key) {
    // Only Return applies the address; other keys do nothing.
    if (key == ui::vk::Return) ApplyPortAddress();
}

void Form2::CancelButton_Click() {
    // The window closes only when the address was accepted. Bad text keeps it open after the error
    // message.
    if (ApplyPortAddress()) Close();
}

bool Form2::ApplyPortAddress() { return ApplyPortAddressText(program_.Port, *Text3, FormDialogs(), kProgramTitle); }

bool ApplyPortAddressText(IicPort& port, ui::Edit& box, ui::Dialogs& dialogs, const std::string& caption) {
    // Blanks are trimmed first, and an empty box means address 0.
    const std::string text(platform::TrimBlanks(box.Text()));
    uint32_t address = 0;
    if (!text.empty()) {
        const auto value = platform::StrictHex(text);
        // StrictHex must accept the whole text and the text must be at most four digits: "3BC"
        // gives 0x3BC, while "12345" is rejected.
        if (!value || text.size() > 4) {
            dialogs.MessageBox("Parallel Address must be a hex number from 1 to FFFF", caption, ui::MB_OK);
            return false;
        }
        address = *value;
    }
    port.PortAddress = static_cast<int32_t>(address);
    // Zero, whether typed or from an empty box, falls back to 888, which is 0x378, and the box is
    // set to match.
    if (address == 0) {
        port.PortAddress = 888;
        box.SetText("378");
    }
    std::string message = "Parallel Address Modify is 0x" + PlainHex(port.PortAddress);
    std::string error;
    const bool stored = port.WritePortAddress(&error);
    // When the write fails, the address still holds in memory, and the error is added to the
    // message through VisibleText.
    if (!stored) message += " for this run only.\n" + platform::VisibleText(error);
    // No port at the new address: the user learns it now, with why, not
    // from transfers that fail later.
    const std::string noPort = port.WhyNoPort();
    if (!noPort.empty()) message += "\n\n" + noPort;
    // The warning icon shows when the address was not saved or no port was found. The function
    // still returns true because the address was applied.
    dialogs.MessageBox(message, caption, stored && noPort.empty() ? ui::MB_OK : ui::MB_OK | ui::MB_ICONWARNING);
    return true;
}

}  // namespace probe
