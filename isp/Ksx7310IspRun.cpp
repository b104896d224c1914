// "KSX 7310 ISP": the run, the "Verify Checksum" read-back and Space.
#include <algorithm>
#include <fstream>

#include "context/VexContext.h"
#include "isp/FileDate.h"
#include "isp/IspRunGuard.h"
#include "isp/IspRunLog.h"
#include "isp/IspRunSteps.h"
#include "isp/IspTransfer.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7310Unit.h"
#include "isp/WriterFileChooserWindow.h"
#include "isp/image/BankImage.h"
#include "link/HexText.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

namespace vex {

namespace {
constexpr uint8_t kRunControlSlave = 0x94;
constexpr uint8_t kRunAddressSlave = 0x96;
constexpr uint32_t kWriterBankSpan = 65535;

}  // namespace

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

// ---- The run ----

void TSflash::bbTCONClick() {
    if (app_.Yielding()) return;
    IspRunGuard guard(app_);
    if (!guard.Acquired()) return;
    if (edition_.standard) {
        IspRunStart(app_);
    } else {
        // The v6.0 edition leaves the USB rate alone; a reflashed MCU is
        // still checked anew.
        app_.link.ClearLinkCheck();
        IspRunStopMonitor(app_);
    }
    PassNg->SetCaption("");
    if (edition_.standard) app_.ProcessMessages();
    unit_->Slaves = IspSlavePair{kRunControlSlave, kRunAddressSlave};
    runFailed_ = false;
    log_->Begin();
    unit_->LogLine = 0;
    unit_->IspClearMemo7310();
    log_->SetTextColor(IspRunLog::kRunColor);
    if (TargetBankSelect->ItemIndex() == kWriter) RunWriter();
    else RunBanks();
}

uint32_t TSflash::LoadBank(int index) {
    return edition_.standard ? unit_->IspLoadFile7310(index) : unit_->IspLoadFileVek(index);
}

uint8_t TSflash::WriterBankCrc(int bank) {
    return static_cast<uint8_t>(edition_.standard ? unit_->IspCalcCrc7310(bank) : unit_->IspCalcCrcOrSumVek(bank));
}

std::string TSflash::MissingBankText(int bank) const {
    return "Please load code in Buffer " + std::to_string(bank + edition_.firstBufferNumber);
}

bool TSflash::ReloadUnchanged(int bank) {
    unit_->BankLength[bank] = 0;
    const bool loaded = LoadBank(bank) != 0;
    const bool same = loaded && kept_[bank] && kept_[bank]->length == unit_->BankLength[bank] &&
                      kept_[bank]->data == unit_->BankImage().Data;
    if (!same) {
        // Programmed only as the window loaded it: load it again first.
        unit_->BankLoaded[bank] = 0;
        UpdateRunButton();
    }
    return same;
}

void TSflash::RunBanks() {
    if (!unit_->IspCheckLink7310() && !unit_->IspCheckLink7310()) {
        app_.ShowHint(McuIspUnit::kLinkError);
        return;
    }
    const int type = TargetBankSelect->ItemIndex();
    bool failed = !unit_->IspEraseMcu7310();
    if (RadioGroup1->ItemIndex() == 1) {
        // "Erase ": erases once more and programs nothing.
        if (!failed) failed = !unit_->IspEraseMcu7310();
        EndBankRun(failed);
        return;
    }
    if (failed) {
        EndBankRun(true);
        return;
    }
    for (int bank = 0; bank < 2; ++bank) {
        if (bank == 0 && type == kBank1) continue;
        if (bank == 1 && type == kBank0) break;
        const std::string missing = MissingBankText(bank);
        if (unit_->BankLoaded[bank] == 0) {
            app_.ShowHint(missing);
            return;
        }
        if (bank == 0) ShowFileTime();
        if (!ReloadUnchanged(bank)) {
            app_.ShowHint(missing);
            EndBankRun(true);
            return;
        }
        unit_->IspBuildPages7310(unit_->TrueSize);
        const bool programmed = unit_->IspProgramBank7310(bank);
        if (!VerifyBank(bank, programmed)) {
            failed = true;
            // The v6.0 edition goes on with the second bank.
            if (edition_.standard) break;
        }
    }
    EndBankRun(failed);
}

bool TSflash::VerifyBank(int bank, bool programmed) {
    const std::string name = "Bank" + std::to_string(bank);
    bool equal = false;
    std::string method;
    if (RadioGroup2->ItemIndex() == 0) {
        const uint8_t pc = unit_->IspCalcCrc7310(bank);
        const int32_t chip = unit_->IspReadCrc7310(bank);
        equal = chip == pc;
        method = " CRC ";
    } else {
        const int32_t chip = unit_->IspReadChecksum7310(bank);
        const std::string shown = (bank == 0 ? Code_1_CheckSum : Code_2_CheckSum)->Text();
        equal = chip == ParseHex(shown.c_str(), 4);
        method = " CheckSum ";
    }
    // A page that never finished programming is never a pass.
    equal = equal && programmed;
    if (!equal) log_->SetTextColor(ui::color::Red);
    ShowLogLine(unit_->LogLine, name + method + (equal ? "OK." : "FAIL."));
    const bool advance = equal || (bank == 1 && method == " CRC ");
    if (advance) ++unit_->LogLine;
    return equal;
}

void TSflash::EndBankRun(bool failed) {
    const bool pageErase = EraseTypeSelect->ItemIndex() == 1;
    if (!failed || (TargetBankSelect->ItemIndex() == kBank0 && pageErase)) unit_->IspLeave7310();
    PassNg->SetCaption(failed ? "NG" : "PASS");
    PassNg->SetFontColor(failed ? ui::color::Red : ui::color::Green);
    if (!edition_.standard) return;
    ++unit_->LogLine;
    ShowLogLine(unit_->LogLine, "File Time is " + LabelTime->Caption());
    ++unit_->LogLine;
    IspRunEnd(app_);
}

// ---- The 1-to-4 writer run ----

bool TSflash::WriterFilesReady() {
    if (writerFiles_ == nullptr) return false;
    for (int row = 0; row < 2; ++row) {
        if (writerFiles_->WriterFileLoaded[row] == 0) return false;
        std::ifstream in(writerFiles_->WriterFileOpenedPath[row], std::ios::binary);
        if (!in.is_open()) return false;
    }
    return true;
}

void TSflash::RunWriter() {
    // Everything the writer gets is checked before the bus is touched.
    if (!WriterFilesReady()) {
        app_.ShowHint("Can not open file");
        return;
    }
    // A writer file the images cannot take is refused before the writer is erased.
    for (int file = 2; file <= 3; ++file) {
        const uint32_t length = LoadBank(file);
        if (length == 0) return;  // the loader said why
        if (length > firmware::kWriterFileLimit) {
            ShowMessage(McuIspUnit::kWriterFileTooLong);
            return;
        }
    }
    if (unit_->BankLoaded[0] == 0 || !ReloadUnchanged(0)) {
        app_.ShowHint(MissingBankText(0));
        return;
    }
    if (unit_->BankLoaded[1] != 0 && !ReloadUnchanged(1)) {
        app_.ShowHint(MissingBankText(1));
        return;
    }
    Ksx7310Unit& unit = *unit_;
    if (app_.LinkChoice() != kCommUsb) {
        if (app_.link.lpt.LptTestSda() == 0) {
            app_.ShowHint("MCU link error 1");
            return;
        }
        if (!unit.IspSendEntryKey()) {
            app_.ShowHint("MCU link error 2");
            return;
        }
    }
    ShowLogLine(unit.LogLine++, "Into 583 ISP Mode");
    unit.IspBusyWait(3000);
    unit.IspEraseWriter7310();
    ShowLogLine(unit.LogLine++, "Erase 583 ");
    unit.IspBusyWait(6000);
    unit.ClearWriterImages();

    LoadBank(2);
    if (!unit.IspFillWriterImage7310(2, unit.WriterLength[0])) return;
    LoadBank(0);
    unit.WriterBankSize[0] = unit.BankLength[0];
    unit.IspBuildPages7310(unit.TrueSize);
    unit.WriterCrc[0] = WriterBankCrc(0);
    unit.IspFillWriterImage7310(0, unit.BankLength[0]);
    unit.IspBusyWait(600);

    unit.BankLength[1] = 0;
    LoadBank(3);
    if (!unit.IspFillWriterImage7310(3, unit.WriterLength[1])) return;
    if (unit.BankLoaded[1] != 0) {
        LoadBank(1);
    } else {
        // No extend bank: a 1-byte bank of 0xFF.
        unit.TrueSize = 1;
        std::fill_n(unit.BankImage().Data.begin(), 10, uint8_t{0xFF});
    }
    unit.WriterBankSize[1] = unit.TrueSize;
    unit.IspBuildPages7310(unit.TrueSize);
    unit.WriterCrc[1] = WriterBankCrc(1);
    unit.IspFillWriterImage7310(1, unit.BankLength[1]);
    if (edition_.standard) unit.IspFillWriterParams7310();
    else unit.IspFillWriterParamsVek();

    unit.IspProgramWriterBank7310(0, unit.WriterImageA, kWriterBankSpan);
    for (int pause = 0; pause < 3; ++pause) unit.IspBusyWait(300);
    unit.IspProgramWriterBank7310(1, unit.WriterImageB, kWriterBankSpan);
    for (int pause = 0; pause < 2; ++pause) unit.IspBusyWait(300);
    unit.IspFinishWriter7310();
}

// ---- "Verify Checksum" ----

void TSflash::BitBtn1Click() {
    if (app_.Yielding()) return;
    IspRunGuard guard(app_);
    if (!guard.Acquired()) return;
    IspRunStopMonitor(app_);
    unit_->Slaves = IspSlavePair{kRunControlSlave, kRunAddressSlave};
    if (!unit_->IspCheckLink7310() && !unit_->IspCheckLink7310()) {
        app_.ShowHint(McuIspUnit::kLinkError);
        return;
    }
    unit_->LogLine = 0;
    unit_->IspClearMemo7310();
    unit_->IspSleepSeconds(1);
    const int type = TargetBankSelect->ItemIndex();
    bool failed = false;
    if (type == kBank0 || type == kBoth) failed = !ReadBackSum(0) || failed;
    if (type == kBank1 || type == kBoth) failed = !ReadBackSum(1) || failed;
    log_->SetTextColor(failed ? ui::color::Red : ui::color::Blue);
}

bool TSflash::ReadBackSum(int bank) {
    IspTransfer transfer(app_.link, [this] { return app_.LinkChoice(); });
    const uint8_t control = unit_->Slaves.control;
    transfer.WriteRegister(control, 0x90, 0x40, kIspUsbFlag);
    if (transfer.OverUsb()) app_.services.pacer.BusyWait(20);
    const uint8_t highReg = bank == 0 ? 0xA0 : 0x92;
    const auto high = transfer.ReadRegister(control, highReg);
    const auto low = transfer.ReadRegister(control, static_cast<uint8_t>(highReg + 1));
    const std::string shown = (bank == 0 ? Code_1_CheckSum : Code_2_CheckSum)->Text();
    bool matched = false;
    if (high && low) {
        const std::string sum = HexWord(static_cast<uint32_t>(*high) << 8 | *low);
        ShowLogLine(unit_->LogLine++, (bank == 0 ? "Read 64K CheckSum = 0x" : "Read 32K CheckSum = 0x") + sum);
        // Compared as text, as the user reads them.
        matched = sum == shown;
    }
    if (matched) {
        ShowLogLine(unit_->LogLine, "Verify CheckSum OK");
    } else {
        if (shown.empty()) ShowMessage(bank == 0 ? "File: 64K was not loaded" : "File: 64K~96K was not loaded");
        ShowLogLine(unit_->LogLine, "Verify CheckSum Fail");
    }
    ++unit_->LogLine;
    return matched;
}

}  // namespace vex
