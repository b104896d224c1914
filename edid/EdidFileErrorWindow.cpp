/*
 * Builds the "Open File  Fail !" error window with the shared message layout; its CLOSE button
 * closes it.
 */
#include "edid/EdidFileErrorWindow.h"

#include "edid/EdidResultWindow.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace vex {

TForm2::TForm2(ui::Dialogs& dialogs) : ui::Form(dialogs), Label1(new ui::Label(this)), Button1(new ui::Button(this)) {
    BuildEdidMessageWindow(*this, *Label1, *Button1, "Open File  Fail !");
    Button1->OnClick = [this] { Button1Click(); };
}

void TForm2::Button1Click() { Close(); }

}  // namespace vex
