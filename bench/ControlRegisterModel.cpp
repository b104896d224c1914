// Which scaler model the Control Register page works on: what the model
// detection shows here (the model list, the crystal that goes with the
// model, the lock), and the model's "Page Select :" list.

#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "context/BoardAccess.h"
#include "device/ModelDetection.h"
#include "link/ScalerModels.h"

namespace vex {

void ControlRegisterPage::ConnectModelDetection() {
    ModelDetection::Hooks hooks;
    hooks.lockedModel = [this]() -> std::optional<uint8_t> {
        if (!ScalarTypeLock->Checked()) return std::nullopt;
        return static_cast<uint8_t>(ComboBox1->ItemIndex());  // no selection: 255
    };
    hooks.selectModel = [this](uint8_t scalerType) { ComboBox1->SetItemIndex(scalerType); };
    hooks.showCrystal = [this](uint8_t scalerType) { ShowCrystalOf(scalerType); };
    hooks.lockModel = [this] {
        // Runs the box's click handler, which detects again from the list.
        ScalarTypeLock->SetChecked(true);
        ComboBox1->SetEnabled(true);
    };
    board_.models.SetHooks(std::move(hooks));
}

std::array<uint8_t, kScalerModelCount> ControlRegisterPage::ModelCrystals() {
    std::array<uint8_t, kScalerModelCount> crystals{};
    for (size_t type = 0; type < crystals.size(); ++type) crystals[type] = ScalerModelTable()[type].crystal;
    return crystals;
}

void ControlRegisterPage::SelectModelSlot() { ModelSlot = ModelSlotFor(board_.bus.ScalerType()); }

void ControlRegisterPage::ShowCrystalOf(uint8_t scalerType) {
    if (scalerType >= CrystalIndexByType.size()) return;
    BoxScalerCrystal->SetEnabled(true);
    BoxScalerCrystal->SetItemIndex(CrystalIndexByType[scalerType]);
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
