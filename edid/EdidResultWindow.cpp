/*
 * Lays out the EDID error windows with one shared builder: a large bold centred message above a
 * centred CLOSE button. It also lets the write-failure window swap its message and show itself.
 */
#include "edid/EdidResultWindow.h"

#include <QFont>

#include "ui/Button.h"
#include "ui/Label.h"

namespace vex {

void BuildEdidMessageWindow(ui::Form& form, ui::Label& label, ui::Button& button, const std::string& text) {
    constexpr int kWidth = 320;
    form.SetCaption("Error");
    form.SetClientSize(kWidth, 140);
    QFont large;
    large.setBold(true);
    large.setPixelSize(22);
    label.setFont(large);
    label.SetCaption(text);
    label.SetBounds(16, 24, kWidth - 32, 36);
    label.setAlignment(Qt::AlignCenter);
    constexpr int kButtonWidth = 75;
    button.SetCaption("CLOSE");
    // (320 - 75) / 2 = 122 centres the button horizontally.
    button.SetBounds((kWidth - kButtonWidth) / 2, 90, kButtonWidth, 25);
}

TForm1::TForm1(ui::Dialogs& dialogs) : ui::Form(dialogs), Label1(new ui::Label(this)), Button1(new ui::Button(this)) {
    BuildEdidMessageWindow(*this, *Label1, *Button1, "Write  EDID  Fail !");
    Button1->OnClick = [this] { Button1Click(); };
}

// Replaces the message set at construction, then shows the window.
void TForm1::ShowResult(const std::string& text) {
    Label1->SetCaption(text);
    Show();
}

void TForm1::Button1Click() { Close(); }

}  // namespace vex
