// "KSX 7310 ISP": starting the run and the "Verify Checksum" read-back.
#include "isp/IspRunEntry.h"
#include "isp/IspRunLog.h"
#include "isp/IspRunShown.h"
#include "isp/IspServices.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/WriterFileChooserWindow.h"
#include "isp/protocol/Ksx7310Runs.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

namespace vex {

// The target is TargetBankSelect's index cast straight to Ksx7310Target. The run is erase-only
// when RadioGroup1 is at "Erase ", and it verifies by sum whenever RadioGroup2 is not at "CRC".
Ksx7310Plan TSflash::Plan() const {
    Ksx7310Plan plan;
    plan.target = static_cast<Ksx7310Target>(TargetBankSelect->ItemIndex());
    plan.eraseOnly = RadioGroup1->ItemIndex() == 1;
    plan.verifyBySum = RadioGroup2->ItemIndex() != 0;
    plan.choices = Choices();
    plan.fileTime = LabelTime->Caption();
    // Without a writer file chooser, the writer rows keep the plan's defaults.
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
    entry_->Start([this] {
        // The old verdict is cleared first, so a run that ends before its verdict leaves the label
        // empty.
        PassNg->SetCaption("");
        const Ksx7310Plan plan = Plan();
        // The writer item picks the writer run and the three bank items pick the bank run. Both
        // work on the same unit, whose shown lengths and sums reach the form before the verdict
        // does.
        ShowRunResult(plan.target == Ksx7310Target::Writer ? Ksx7310WriterRun(services_.isp, *unit_).Run(plan)
                                                           : Ksx7310BankRun(services_.isp, *unit_).Run(plan));
    });
}

void TSflash::BitBtn1Click() {
    entry_->Start([this] {
        // The read-back gets the target and the texts of the two CK Sum boxes.
        Ksx7310ReadBack(services_.isp, *unit_)
            .Run(static_cast<Ksx7310Target>(TargetBankSelect->ItemIndex()),
                 {Code_1_CheckSum->Text(), Code_2_CheckSum->Text()});
    });
}

}  // namespace vex
