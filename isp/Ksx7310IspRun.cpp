// "KSX 7310 ISP": starting the run and the "Verify Checksum" read-back, and Space.
#include "context/VexContext.h"
#include "isp/IspRunGuard.h"
#include "isp/IspRunLog.h"
#include "isp/IspRunShown.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7310Runs.h"
#include "isp/Ksx7310Unit.h"
#include "isp/WriterFileChooserWindow.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

namespace vex {

void TSflash::FormKeyDown(int& key) {
    if (key != ui::vk::Space) return;
    key = 0;
    SpacePressed();
}

void TSflash::SpacePressed() {
    if (!app_.IspHotKeyEnabled()) return;
    // The v6.0 edition runs whatever its run button shows.
    if (edition_.standard && !bbTCON->Enabled()) return;
    bbTCONClick();
}

Ksx7310Plan TSflash::Plan() const {
    Ksx7310Plan plan;
    plan.target = static_cast<Ksx7310Target>(TargetBankSelect->ItemIndex());
    plan.eraseOnly = RadioGroup1->ItemIndex() == 1;
    plan.verifyBySum = RadioGroup2->ItemIndex() != 0;
    plan.choices = Choices();
    plan.fileTime = LabelTime->Caption();
    if (writerFiles_ != nullptr) {
        for (size_t row = 0; row < plan.writerPaths.size(); ++row) {
            plan.writerChosen[row] = writerFiles_->WriterFileLoaded[row] != 0;
            plan.writerPaths[row] = writerFiles_->WriterFileOpenedPath[row];
        }
    }
    return plan;
}

void TSflash::ShowRunResult(const IspRunResult& result) {
    ShowUnitResults();
    vex::ShowRunResult(result, *PassNg, *LabelTime);
}

void TSflash::bbTCONClick() {
    if (app_.Yielding()) return;
    IspRunGuard guard(app_);
    if (!guard.Acquired()) return;
    PassNg->SetCaption("");
    const Ksx7310Plan plan = Plan();
    ShowRunResult(plan.target == Ksx7310Target::Writer ? Ksx7310WriterRun(app_, *unit_).Run(plan)
                                                        : Ksx7310BankRun(app_, *unit_).Run(plan));
}

void TSflash::BitBtn1Click() {
    if (app_.Yielding()) return;
    IspRunGuard guard(app_);
    if (!guard.Acquired()) return;
    Ksx7310ReadBack(app_, *unit_)
        .Run(static_cast<Ksx7310Target>(TargetBankSelect->ItemIndex()),
             {Code_1_CheckSum->Text(), Code_2_CheckSum->Text()});
}

}  // namespace vex
