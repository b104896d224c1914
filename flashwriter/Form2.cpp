// "Setting"
#include "flashwriter/Form2.h"

#include <string>

#include "flashwriter/FlashPenProgram.h"
#include "flashwriter/Version.h"
#include "probe/HelpWindow.h"
#include "probe/KeyUpEdit.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Edit.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/TrackBar.h"
#include "platform/AsciiText.h"

namespace flashpen {

namespace {

// The three numbers are joined with no separator, so a major of 1, minor of 2 and revision of 3
// read "Version V123".
std::string VersionText() {
    return "Version V" + std::to_string(kVersionMajor) + std::to_string(kVersionMinor) +
           std::to_string(kVersionRevision);
}

}  // namespace

// Form_Load runs before the handlers are attached, so the slider move it may make triggers no
// handler; it calls HScroll1_Change itself.
Form2::Form2(FlashPenProgram& program) : ui::Form(program.Dialogs()), program_(program) {
    SetCaption("Setting");
    SetClientSize(300, 190);
    PortAddress = ui::NewLabel(this, "PortAddress:", 16, 20);
    Text3 = new probe::KeyUpEdit(this);
    Text3->SetBounds(110, 16, 80, 22);
    PortAddress->setBuddy(Text3);
    Speed = ui::NewLabel(this, "Speed Adjust", 16, 60);
    HScroll1 = new ui::TrackBar(this);
    Speed->setBuddy(HScroll1);
    HScroll1->SetBounds(110, 56, 120, 24);
    // The slider runs from 1 to 10 and starts at 1, which is the value Form_Load compares the
    // stored speed against.
    HScroll1->SetMin(1);
    HScroll1->SetMax(10);
    HScroll1->SetPosition(1);
    Text2 = new ui::Edit(this);
    Text2->SetBounds(240, 56, 40, 22);
    Text2->SetReadOnly(true);
    Text2->setAccessibleName("Speed");
    Enter = ui::NewButton(this, "Enter", 40, 110, 90);
    Command1 = ui::NewButton(this, "Back", 160, 110, 90);
    Label2 = ui::NewLabel(this, "Version", 16, 156);
    // Sizes the label for the version text before Form_Load puts the text in.
    ui::SetLongestTexts(*Label2, {VersionText()});

    Form_Load();
    HScroll1->OnChange = [this] { HScroll1_Change(); };
    Text3->OnKeyUp = [this](int key) { Text3_KeyUp(key); };
    Enter->OnClick = [this] { Enter_Click(); };
    Command1->OnClick = [this] { Command1_Click(); };
    OnClose = [this](ui::CloseAction&) { program_.Unload(*this); };
}

void Form2::Form_Load() {
    // Setting the slider runs its change handling as a user's move would.
    const int speed = program_.Timing.IicSpeed;
    // The slider is only moved and the delay only recalibrated when the stored speed differs: a
    // stored 1 leaves the calibration as it is, while a stored 4 moves the slider to 4 and
    // recalibrates.
    if (HScroll1->Position() != speed) {
        HScroll1->SetPosition(speed);
        HScroll1_Change();
    }
    // Set on both paths, because HScroll1_Change only runs when the position changed.
    Text2->SetText(std::to_string(HScroll1->Position()));
    Label2->SetCaption(VersionText());
    Text3->SetText(platform::HexText(static_cast<uint32_t>(program_.Port.PortAddress)));
}

void Form2::HScroll1_Change() {
    const int speed = HScroll1->Position();
    Text2->SetText(std::to_string(speed));
    // The narrowing cannot lose a value within the slider's range of 1 to 10; the calibration runs
    // only after the new speed is stored in the shared timing.
    program_.Timing.IicSpeed = static_cast<int16_t>(speed);
    program_.CalibrateDelay();
}

void Form2::Text3_KeyUp(int key) {
    // Return applies the address but keeps the window open; a refused text has no further effect
    // here.
    if (key == ui::vk::Return) probe::ApplyPortAddressText(program_.Port, *Text3, FormDialogs(), kProgramTitle);
}

void Form2::Enter_Click() {
    // The window closes only when the address text was accepted; otherwise it stays open for
    // another try.
    if (probe::ApplyPortAddressText(program_.Port, *Text3, FormDialogs(), kProgramTitle)) Close();
}

void Form2::Command1_Click() { Close(); }

}  // namespace flashpen
