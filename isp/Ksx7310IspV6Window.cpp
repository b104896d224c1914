// "KSX 7310 ISP v6.0"
#include "isp/Ksx7310IspV6Window.h"

#include <charconv>

#include "context/VexContext.h"
#include "isp/BankFileDiscovery.h"
#include "isp/IspRunLog.h"
#include "isp/Ksx7310Unit.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/RadioGroup.h"

namespace vex {

namespace {
constexpr uint32_t kCompareSettleMs = 2000;
}

TSflashVEK::TSflashVEK(VexContext& app) : TSflash(app, kKsx7310V60) {}

void TSflashVEK::Button1Click() {
    std::string path = bankFilePath_[0];
    OpenBankFile(path);
    if (path.empty()) return;
    bankFilePath_[0] = path;
    ShowFileTime();
    Ksx7310Unit& unit = Unit();
    unit.BankLoaded[0] = 0;
    const uint32_t length = unit.IspLoadFileVek(0);
    if (length == 0) {
        // The loader said why; nothing of the failed file stays shown.
        ClearRow(0);
        return;
    }
    AcceptBank(0, length);

    // A new main file drops the second one.
    bankFilePath_[1].clear();
    ClearRow(1);
    unit.BankLoaded[1] = 0;
    if (app_.AutoSearchExtendFiles()) {
        if (!IspFindExtendFile7310(bankFilePath_[0], bankFilePath_[1])) {
            ShowMessage("Please select the Extend file!!");
            return;
        }
        LoadSecondBank();
    }
    FitSizeCombo();
}

void TSflashVEK::Button2Click() {
    std::string path = bankFilePath_[1];
    OpenBankFile(path);
    if (path.empty()) return;
    bankFilePath_[1] = path;
    LoadSecondBank();
    FitSizeCombo();
}

bool TSflashVEK::LoadSecondBank() {
    Ksx7310Unit& unit = Unit();
    unit.BankLoaded[1] = 0;
    Edit2->SetText("");
    Code_2_CheckSum->SetText("");
    // A file over 32 KB is refused with its length shown.
    const uint32_t length = unit.IspLoadFileVek(1);
    if (length == 0) return false;
    AcceptBank(1, length);
    return true;
}

void TSflashVEK::AcceptBank(int bank, uint32_t length) {
    Ksx7310Unit& unit = Unit();
    (bank == 0 ? ComboBox1 : ComboBox2)->SetText(bankFilePath_[bank]);
    unit.IspBuildPages7310(length);
    ShowFileLength(bank, std::to_string(length));
    unit.IspCalcCrcOrSumVek(bank);
    unit.BankLoaded[bank] = 1;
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

bool TSflashVEK::VerifyBank(int bank, bool programmed) {
    Ksx7310Unit& unit = Unit();
    const int32_t pc = unit.IspCalcCrcOrSumVek(bank);
    const int32_t chip = unit.IspReadCrcOrSumVek(bank);
    app_.services.clock.Sleep(kCompareSettleMs);
    // A page that never finished programming is never a pass.
    const bool equal = programmed && chip >= 0 && chip == pc;
    if (!equal) log_->SetTextColor(ui::color::Red);
    const bool sumText = app_.IspChoice() == 1 && EraseTypeSelect->ItemIndex() == 1;
    ShowLogLine(unit.LogLine++, std::string(sumText ? "CheckSum " : "CRC ") + (equal ? "OK." : "FAIL."));
    return equal;
}

}  // namespace vex
