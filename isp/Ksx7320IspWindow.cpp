#include "isp/Ksx7320IspWindow.h"

#include "context/VexContext.h"

namespace vex {

TfISP2_Form::TfISP2_Form(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("KSX 7320 ISP");
    SetClientSize(631, 400);

    bbTCON = new ui::Button(this);
    bbTCON->SetBounds(8, 8, 75, 40);
    bbTCON->SetEnabled(false);
    bbTCON->OnClick = [this] { bbTCONClick(); };
}

void TfISP2_Form::bbTCONClick() {
    // The programming run is filled in by the window's later work.
}

}  // namespace vex
