#include "bench/IicDevicePage.h"

#include <QLayout>

#include "bench/RegisterGrid.h"
#include "context/VexContext.h"
#include "ui/ControlBuilders.h"
#include "ui/Label.h"

namespace vex {

IicDevicePage::IicDevicePage(VexContext& app, ui::TabSheet& sheet) : app_(app) {
    rgDevice = new ui::RadioGroup(&sheet);
    rgDevice->SetCaption("Device Select");
    rgDevice->SetItems({"Through MCU", "7310/7320 Direct Connect", "Embedded MCU Direct Connect"});
    rgDevice->SetItemIndex(0);
    rgDevice->SetBounds(8, 8, 250, 100);
    // The designed height leaves no room for the style's spacing between the
    // items: without it each item gets the height it needs.
    QLayout& items = *rgDevice->layout();
    const QMargins margins = items.contentsMargins();
    items.setContentsMargins(margins.left(), 0, margins.right(), 0);
    items.setSpacing(0);

    ui::Label* address = ui::NewLabel(&sheet, "Device Address:", 270, 16);
    ui::Label* prefix = ui::NewLabel(&sheet, "0x", address->x() + address->width() + 6, 16);
    edAdress = ui::NewHexEdit(&sheet, prefix->x() + prefix->width() + 2, 12);

    sgIIC = ui::NewRegisterGrid(&sheet, 8, 116);
    WriteRegisterGridHeaders(*sgIIC);
}

bool IicDevicePage::InDirectModeAt94() const { return rgDevice->ItemIndex() != 0 && edAdress->Text() == "94"; }

void IicDevicePage::ApplyDeviceSelect() {
    // Filled in with the IIC Device tab's work; until then no direct mode is
    // entered.
}

void IicDevicePage::LeaveDirectMode() {
    // Filled in with the IIC Device tab's work; until then no direct mode is
    // entered.
}

}  // namespace vex
