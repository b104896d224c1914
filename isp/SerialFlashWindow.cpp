#include "isp/SerialFlashWindow.h"

#include "context/VexContext.h"

namespace vex {

TfISP_Form::TfISP_Form(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Serial Flash");
    SetClientSize(680, 500);

    bbTCON = new ui::Button(this);
    bbTCON->SetBounds(8, 8, 75, 40);
    bbTCON->SetEnabled(false);
    bbTCON->OnClick = [this] { bbTCONClick(); };
    OnHide = [this] { FormHide(); };
}

void TfISP_Form::bbTCONClick() {
    // The programming run is filled in by the window's later work.
}

void TfISP_Form::FormHide() {
    // Storing the bank selection is filled in by the window's later work.
}

}  // namespace vex
