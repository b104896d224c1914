// The Control Register tab's page view: Read, Stop and Run, the choice of
// the page, the MCU-page guard, and the model and crystal lists above the
// tabs.

#include "bench/Mainform.h"
#include "bench/PageSelectLists.h"
#include "bench/RegisterTables.h"
#include "link/Config.h"
#include "link/Delay.h"
#include "link/ModelDetect.h"
#include "link/VexBench.h"
#include "ui/Application.h"

namespace vex {

namespace {

constexpr int kPageChangeHaltWait = 100;
constexpr int kFirstMcuPage = 13;  // pages D, E and F hold the MCU's registers
constexpr int kLastMcuPageOfTypes9And10 = 15;
constexpr const char* kMcuPageRefused = "MCU register can not be read, please switch to IIC Device page.";

}  // namespace

void TfMainForm::bbReadClick() {
    ReArmTimer3();
    ClearTimingPanel();
    bbRead->SetEnabled(false);
    ui::ProcessMessages();
    app_.link.usb.UsbNoticeArmed = 1;
    app_.link.McuStop(app_.fConfigForm->rgCom->ItemIndex());

    if (FirstReadPending == 1) {
        FirstReadPending = 0;
    } else {
        app_.bench.PrevImage = app_.bench.PageImage;
    }

    const uint8_t modelBefore = app_.link.ScalerType;
    DetectScalerType(app_);
    SelectModelSlot(app_);
    if (app_.link.ScalerType != modelBefore) {
        BuildPageSelectList(*this, app_.link.ScalerType);
        app_.PageMask = 1;
    }
    app_.bench.PageIndex = 0;

    RegReadPage(app_, PageToRead());
    if (CompareActive == 1) ReComp();
    // A Read started by F6 while the buttons are locked leaves them locked.
    bbRead->SetEnabled(app_.bench.ButtonsLocked == 0);
}

uint8_t TfMainForm::PageToRead() const {
    const auto page = static_cast<uint8_t>(PageSelect->ItemIndex());  // no selection: 255
    const uint8_t type = app_.link.ScalerType;
    int lastPage = -1;
    if (type >= 5 && type <= 7) lastPage = 8;
    if (type == 8) lastPage = 16;
    if (type == 9 || type == 10) lastPage = 17;
    return page <= lastPage ? page : 0;
}

void TfMainForm::bbStopClick() {
    app_.link.usb.UsbNoticeArmed = 1;
    app_.link.McuStop(app_.fConfigForm->rgCom->ItemIndex());
}

void TfMainForm::bbRunClick() {
    app_.link.usb.UsbNoticeArmed = 1;
    app_.link.McuRun(app_.fConfigForm->rgCom->ItemIndex());
}

void TfMainForm::PageSelectChange() {
    if (RefuseMcuPage()) return;
    const int index = PageSelect->ItemIndex();
    const int32_t mask = PageMaskOf(index, app_.ModelSlot);
    if (mask < 0) {
        app_.PageMask = 1;
        return;
    }
    app_.PageMask = static_cast<uint32_t>(mask);
    app_.bench.PrevImage = app_.bench.PageImage;
    // The open register-help window follows the page once the register help
    // exists.
    app_.bench.PageIndex = static_cast<uint8_t>(index);

    // The halt goes by the stored link, not by the connection window's choice.
    if (app_.link.CommType == kCommRs232) {
        app_.link.com.ComMcuStop();
    } else {
        app_.link.McuStopBus();
    }
    BusyWait(kPageChangeHaltWait);
    RegReadPage(app_, static_cast<uint8_t>(index));
}

bool TfMainForm::RefuseMcuPage() {
    const int model = ComboBox1->ItemIndex();
    const int index = PageSelect->ItemIndex();
    const bool refused = (model == 8 && index >= kFirstMcuPage) ||
                         ((model == 9 || model == 10) && index >= kFirstMcuPage && index <= kLastMcuPageOfTypes9And10);
    if (!refused) return false;
    if (app_.bench.PageIndex >= PageSelect->ItemCount()) app_.bench.PageIndex = 0;
    PageSelect->SetItemIndex(app_.bench.PageIndex);
    app_.services.dialogs.ShowMessage(kMcuPageRefused);
    return true;
}

void TfMainForm::ComboBox1Change() {
    bbReadClick();
    if (!ScalarTypeLock->Checked()) return;
    DetectScalerType(app_);
    SelectModelSlot(app_);
    app_.PageMask = 1;
    app_.bench.PageIndex = 0;
}

void TfMainForm::ScalarTypeLockClick() {
    if (ScalarTypeLock->Checked()) {
        ReArmTimer3();
        DetectScalerType(app_);  // takes the model from the list now
        SelectModelSlot(app_);
        app_.PageMask = 1;
        ComboBox1->SetEnabled(true);
    } else {
        ComboBox1->SetEnabled(false);
        app_.bench.TypeLock[1] = 0;
        app_.PageMask = 1;
    }
}

void TfMainForm::gettypeClick() {
    ReArmTimer3();
    app_.link.usb.UsbNoticeArmed = 1;
    DetectScalerType(app_);
    SelectModelSlot(app_);
    // Rebuilt even for the same model; no page is read, and PageMask and the
    // remembered page stay as they are.
    BuildPageSelectList(*this, app_.link.ScalerType);
}

void TfMainForm::BoxScalerCrystalChange() {
    const uint8_t type = app_.link.ScalerType;
    // No model selected (255): nothing to remember the crystal for.
    const int crystal = BoxScalerCrystal->ItemIndex();
    if (type >= app_.CrystalIndexByType.size() || crystal < 0) return;
    app_.CrystalIndexByType[type] = static_cast<uint8_t>(crystal);
}

}  // namespace vex
