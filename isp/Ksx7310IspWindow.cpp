#include "isp/Ksx7310IspWindow.h"

#include "context/VexContext.h"

namespace vex {

TSflash::TSflash(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("KSX 7310 ISP");
    SetClientSize(631, 400);

    bbTCON = new ui::Button(this);
    bbTCON->SetBounds(8, 8, 75, 40);
    bbTCON->SetEnabled(false);
    bbTCON->OnClick = [this] { bbTCONClick(); };
}

void TSflash::bbTCONClick() {
    // The programming run is filled in by the window's later work.
}

}  // namespace vex
