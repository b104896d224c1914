#include "isp/Ksx7310IspV6Window.h"

#include "context/VexContext.h"

namespace vex {

TSflashVEK::TSflashVEK(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("KSX 7310 ISP v6.0");
    SetClientSize(631, 400);

    bbTCON = new ui::Button(this);
    bbTCON->SetBounds(8, 8, 75, 40);
    bbTCON->SetEnabled(false);
    bbTCON->OnClick = [this] { bbTCONClick(); };
}

void TSflashVEK::bbTCONClick() {
    // The programming run is filled in by the window's later work.
}

}  // namespace vex
