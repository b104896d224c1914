// Which scaler model the Control Register page works on: the detection with
// its auto-lock, the crystal that goes with the model, and the model's
// "Page Select :" list.

#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "context/VexContext.h"
#include "link/ModelIdentification.h"
#include "link/ScalerModels.h"

namespace vex {

uint8_t ControlRegisterPage::DetectScalerType() {
    BoardLink& link = app_.link;
    if (ScalarTypeLock->Checked()) {
        link.SetScalerType(static_cast<uint8_t>(ComboBox1->ItemIndex()));
    } else {
        const DetectedModel detected = IdentifyScaler(link);
        link.SetScalerType(detected.scalerType);
        ComboBox1->SetItemIndex(detected.scalerType);
        if (!detected.agreed) {
            // A failed detection takes the fallback model without counting
            // towards the lock.
            ShowCrystalOf(detected.scalerType);
            return detected.scalerType;
        }
    }
    const uint8_t scalerType = link.ScalerType();
    AutoLock(scalerType);
    ShowCrystalOf(scalerType);
    return scalerType;
}

void ControlRegisterPage::ShowCrystalOf(uint8_t scalerType) {
    if (scalerType >= app_.CrystalIndexByType.size()) return;
    BoxScalerCrystal->SetEnabled(true);
    BoxScalerCrystal->SetItemIndex(app_.CrystalIndexByType[scalerType]);
}

// Locks the model once detections agree: the first later detection equal to
// the remembered one locks it, other types in between are ignored; a count
// of three or more (left by a check of the box) locks at once.
void ControlRegisterPage::AutoLock(uint8_t scalerType) {
    int32_t& remembered = app_.bench.TypeLock[0];
    int32_t& count = app_.bench.TypeLock[1];
    auto lock = [&] {
        // Runs the box's click handler, which detects again from the list.
        ScalarTypeLock->SetChecked(true);
        ComboBox1->SetEnabled(true);
        count = 0;
    };
    if (count == 0) {
        remembered = scalerType;
        count = 1;
    } else if (count == 1 || count == 2) {
        if (scalerType == remembered && ++count == 2) lock();
    } else if (count >= 3) {
        lock();
    }
}

void ControlRegisterPage::BuildPageSelectList(uint8_t scalerType) {
    PageSelect->SetEnabled(true);
    PageSelect->Clear();
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    const bool paged = model != nullptr && model->Paged();
    PageSelect->SetEnabled(paged);
    Label102->SetEnabled(paged);
    if (paged) {
        for (const char* name : model->pageNames) PageSelect->AddItem(name);
    }
    frame_.tbTC->SetTabEnabled(true);
    frame_.sgOSD->SetTabEnabled(true);
    frame_.tbCompare->SetEnabled(true);
    PageSelect->SetItemIndex(0);
}

}  // namespace vex
