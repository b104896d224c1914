// "KSX 7310 ISP": the run, the "Verify Checksum" read-back and Space.
#include <algorithm>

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
constexpr uint8_t kControlSlave = 0x94;
constexpr uint8_t kAddressSlave = 0x96;
constexpr uint32_t kMonitorSettleMs = 100;
constexpr uint32_t kWriterBankSpan = 65535;
constexpr uint32_t kBankBytes = 65536;
constexpr uint32_t kExtendBytes = 32768;

std::string Hex4(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return text;
}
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
        if (app_.DebugMonitorRunning()) {
            app_.StopDebugMonitor();
            app_.services.clock.Sleep(kMonitorSettleMs);
        }
    }
    PassNg->SetCaption("");
    if (edition_.standard) app_.ProcessMessages();
    unit_->Slaves = IspSlavePair{kControlSlave, kAddressSlave};
    runFailed_ = false;
    log_->Begin();
    unit_->LogLine = 0;
    unit_->IspClearMemo7310();
    log_->SetTextColor(IspRunLog::kRunColor);
    McuIspUnit::RunFiles files(*unit_);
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

bool TSflash::ReadRunBank(int bank) {
    const uint8_t loaded = unit_->BankLoaded[bank];
    if (!unit_->ReadRunFile(bankFilePath_[bank], bank == 0 ? kBankBytes : kExtendBytes,
                            [this, bank] { return LoadBank(bank); }, unit_->BankLength[bank])) {
        // The loader's failure unloads the bank; it stays loaded for the next run.
        unit_->BankLoaded[bank] = loaded;
        return false;
    }
    ShowFileLength(bank, std::to_string(unit_->BankLength[bank]));
    return true;
}

bool TSflash::ReadRunBanks() {
    const int type = TargetBankSelect->ItemIndex();
    for (int bank = 0; bank < 2; ++bank) {
        if ((bank == 0 && type == kBank1) || (bank == 1 && type == kBank0)) continue;
        if (unit_->BankLoaded[bank] == 0) break;
        if (!ReadRunBank(bank)) return false;
    }
    return true;
}

void TSflash::RefuseRun() {
    PassNg->SetCaption("NG");
    PassNg->SetFontColor(ui::color::Red);
    if (edition_.standard) IspRunEnd(app_);
}

void TSflash::RunBanks() {
    const bool program = RadioGroup1->ItemIndex() != 1;
    if (program && !ReadRunBanks()) {
        RefuseRun();
        return;
    }
    if (!unit_->IspCheckLink7310() && !unit_->IspCheckLink7310()) {
        app_.ShowHint(McuIspUnit::kLinkError);
        return;
    }
    const int type = TargetBankSelect->ItemIndex();
    bool failed = !unit_->IspEraseMcu7310();
    if (!program) {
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
        if (unit_->BankLoaded[bank] == 0) {
            app_.ShowHint(MissingBankText(bank));
            return;
        }
        if (bank == 0) ShowFileTime();
        // As the run read it before the erase.
        unit_->BankLength[bank] = 0;
        LoadBank(bank);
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

bool TSflash::WriterRunReady() {
    if (writerFiles_ == nullptr || writerFiles_->WriterFileLoaded[0] == 0 || writerFiles_->WriterFileLoaded[1] == 0) {
        app_.ShowHint("Can not open file");
        return false;
    }
    // A writer file the images cannot take is refused before the writer is erased.
    for (int file = 2; file <= 3; ++file) {
        if (!unit_->ReadRunWriterFile(WriterPath(file - 2), [this, file] { return LoadBank(file); })) return false;
    }
    if (unit_->BankLoaded[0] == 0) {
        app_.ShowHint(MissingBankText(0));
        return false;
    }
    return ReadRunBank(0) && (unit_->BankLoaded[1] == 0 || ReadRunBank(1));
}

void TSflash::RunWriter() {
    // Everything the writer gets is checked before the bus is touched.
    if (!WriterRunReady()) return;
    Ksx7310Unit& unit = *unit_;
    if (!BoardLink::OverBridge(app_.LinkChoice())) {
        if (!app_.link.DirectLineFree()) {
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
    if (app_.DebugMonitorRunning()) {
        app_.StopDebugMonitor();
        app_.services.clock.Sleep(kMonitorSettleMs);
    }
    unit_->Slaves = IspSlavePair{kControlSlave, kAddressSlave};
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
        const std::string sum = Hex4(static_cast<uint32_t>(*high) << 8 | *low);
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
