// "KSX 7310 ISP v6.0"
#include "isp/Ksx7310IspV6Window.h"

#include <charconv>
#include <string>

#include "context/AdvancedSettings.h"
#include "isp/BankFileDiscovery.h"
#include "isp/IspServices.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/RadioGroup.h"

namespace vex {

TSflashVEK::TSflashVEK(const IspServices& services) : TSflash(services, kKsx7310V60) {}

void TSflashVEK::Button1Click() {
    std::string path = unit_->BankPath(0);
    OpenBankFile(path);
    if (path.empty()) return;
    unit_->SetBankPath(0, path);
    ShowFileTime();
    if (!AcceptBank(0)) {
        // The loader said why; nothing of the failed file stays shown.
        ClearRow(0);
        return;
    }

    // A new main file drops the second one.
    unit_->SetBankPath(1, std::string());
    ClearRow(1);
    unit_->SetBankLoaded(1, false);
    if (services_.advanced.AutoSearchExtendFiles()) {
        std::string extend;
        const bool found = IspFindExtendFile7310(unit_->BankPath(0), extend);
        unit_->SetBankPath(1, extend);
        if (!found) {
            ShowMessage("Please select the Extend file!!");
            return;
        }
        LoadSecondBank();
    }
    FitSizeCombo();
}

void TSflashVEK::Button2Click() {
    std::string path = unit_->BankPath(1);
    OpenBankFile(path);
    if (path.empty()) return;
    unit_->SetBankPath(1, path);
    LoadSecondBank();
    FitSizeCombo();
}

bool TSflashVEK::LoadSecondBank() {
    Edit2->SetText("");
    Code_2_CheckSum->SetText("");
    // A file over 32 KB is refused with its length shown.
    return AcceptBank(1);
}

bool TSflashVEK::AcceptBank(int bank) {
    BeforeUnit();
    const bool taken = unit_->AcceptLoadVek(bank);
    ShowUnitResults();
    if (taken) (bank == 0 ? ComboBox1 : ComboBox2)->SetText(unit_->BankPath(bank));
    return taken;
}

void TSflashVEK::FitSizeCombo() {
    const std::string text = Edit2->Text();
    uint32_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return;
    const uint32_t kilobytes = (length + 1023) / 1024;
    if (kilobytes > 32) ShowMessage("Bank2_Page is over 32K, please check it!");
    // A size outside the items leaves the combo as it is.
    if (kilobytes >= 1 && kilobytes <= 32) Page2CodeSize->SetItemIndex(static_cast<int>(kilobytes - 1));
}

}  // namespace vex
