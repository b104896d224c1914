// The compare window's write-back: a double click on a differing line
// writes the line's backup value to the chip, reads it back and shows the
// value read as the line's current value.

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "bench/CompareAllWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "link/AccessPortTable.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr int kPageWaitMs = 5;
constexpr int kReadBackWaitMs = 5;
constexpr int kPortStepWaitMs = 2;
constexpr int kBankStepWaitMs = 5;

// Nothing when the read did not come through.
std::optional<uint8_t> ReadRegister(BoardLink& link, uint8_t reg) {
    std::array<uint8_t, 1> value{};
    if (!link.RegRead(reg, 1, false, value)) return std::nullopt;
    return value[0];
}

std::string Hex(int value) { return "0x" + HexByte(static_cast<uint8_t>(value)); }

std::string SavedReadFailed(int reg) {
    return "Register " + Hex(reg) + " could not be read, so it could not be put back afterwards; nothing was written.";
}

std::string ReadBackFailed(int reg) {
    return "Register " + Hex(reg) + " could not be read back after the write; the line keeps its value.";
}

std::string WriteFailed(int reg) {
    return "Register " + Hex(reg) + " could not be written; the line keeps its value.";
}

// The write-back's writes: each one's failure is kept, naming its register,
// and the caller stops there, as a page or index that was not selected would
// send the next value to another register.
class CheckedWrites {
public:
    explicit CheckedWrites(BoardLink& link) : link_(link) {}
    bool Write(uint8_t reg, uint8_t value) {
        if (link_.RegWrite(reg, value)) return true;
        if (!failed_) failed_ = reg;
        return false;
    }
    std::optional<int> Failed() const { return failed_; }

private:
    BoardLink& link_;
    std::optional<int> failed_;
};

}  // namespace

void TCompareAllForm::CheckListBoxAllRegisterDblClick() {
    // A click queued while another bus operation yields starts nothing.
    if (board_.Yielding() || !WriteBackArmed) return;
    const int selected = CheckListBoxAllRegister->ItemIndex();
    if (selected < 0) return;
    const std::vector<std::string> lines = Lines();
    const std::string& line = lines[static_cast<size_t>(selected)];
    if (IsCompareLineEqual(line)) return;
    if (IsBankedPortLine(line, DumpSlot)) {
        WriteBackBankedLine(line, DumpSlot, selected);
        return;
    }
    const std::optional<ParsedCompareLine> parsed = ParseCompareLine(lines, static_cast<size_t>(selected));
    if (!parsed || parsed->page == kNoComparePage) return;
    WriteBackRegister(parsed->reg, parsed->index, parsed->backup, parsed->page, parsed->global);
}

void TCompareAllForm::WriteBackRegister(int reg, int index, uint8_t value, int page, bool global) {
    if (page > kLastDumpPage) {
        notices_.dialogs.ShowMessage("Page " + std::to_string(page) +
                                     " is past the last page of every scaler; nothing was written.");
        return;
    }
    if (mainWindow_ == nullptr) return;
    // The model found here becomes the register bench's.
    ControlRegisterPage& registers = *mainWindow_->controlRegister;
    board_.link.ArmNotice();
    board_.link.McuStopAndCheck(board_.LinkChoice());
    const uint8_t scalerType = board_.models.Detect();
    registers.SelectModelSlot();
    if (registers.ModelSlot != DumpSlot) {
        notices_.dialogs.ShowMessage("The board's scaler is a " + ShowDumpModel(registers.ModelSlot) +
                                     ", but the dumps are of a " + ShowDumpModel(DumpSlot) + "; nothing was written.");
        return;
    }
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    // The MCU's own pages are not written.
    if (model != nullptr && model->IsMcuPage(page)) return;
    const uint8_t pageRegister = PageSelectRegisterFor(scalerType);
    // The global section of the 8-page models was dumped with the last page
    // selected; its ports are looked up and written there.
    if (global && model != nullptr && model->HasGlobalRegisters() && reg > model->lastPagedRegister) {
        page = model->pageCount - 1;
    }
    WriteBackOnPage(reg, index, value, page, pageRegister);
}

void TCompareAllForm::WriteBackOnPage(int reg, int index, uint8_t value, int page, uint8_t pageRegister) {
    const int position = CheckListBoxAllRegister->ItemIndex();
    BoardLink& link = board_.link;
    platform::Clock& clock = board_.clock;
    const auto target = static_cast<uint8_t>(reg);
    std::optional<uint8_t> readBack;
    CheckedWrites writes(link);
    {
        // The whole write-back is one bus operation: nothing may select
        // another page or index between its steps.
        std::lock_guard lock(link.BusMutex());
        [&] {
            if (pageRegister != 0) {
                if (!writes.Write(pageRegister, static_cast<uint8_t>(page))) return;
                clock.Sleep(kPageWaitMs);
            }
            if (index == kPlainRegisterIndex) {
                if (!writes.Write(target, value)) return;
                ReadRegister(link, target);
                clock.Sleep(kReadBackWaitMs);
                readBack = ReadRegister(link, target);
                return;
            }
            const auto indexRegister = static_cast<uint8_t>(reg - 1);
            const AccessPortFound port =
                FindAccessPort(mainWindow_->controlRegister->ModelSlot, 1u << page, indexRegister);
            const auto selectIndex = static_cast<uint8_t>(index | port.startValue);
            if (!writes.Write(indexRegister, selectIndex)) return;
            clock.Sleep(kPortStepWaitMs);
            if (!writes.Write(target, value)) return;
            clock.Sleep(kPortStepWaitMs);
            if (!writes.Write(indexRegister, selectIndex)) return;
            clock.Sleep(kPortStepWaitMs);
            ReadRegister(link, target);
            clock.Sleep(kPortStepWaitMs);
            if (!writes.Write(indexRegister, selectIndex)) return;
            clock.Sleep(kPortStepWaitMs);
            readBack = ReadRegister(link, target);
        }();
    }
    if (const std::optional<int> failed = writes.Failed()) {
        notices_.dialogs.ShowMessage(WriteFailed(*failed));
        return;
    }
    if (!readBack) {
        notices_.dialogs.ShowMessage(ReadBackFailed(reg));
        return;
    }
    ShowReadBack(position, *readBack);
}

void TCompareAllForm::WriteBackBankedLine(const std::string& line, int32_t slot, int position) {
    const std::optional<ParsedBankedLine> parsed = ParseBankedLine(line);
    if (!parsed) return;
    const ScalerModelRow* model = ScalerModelRowOfSlot(slot);
    if (model == nullptr || model->bankedPort == nullptr) return;
    const uint8_t pageRegister = model->pageSelectRegister;
    const uint8_t bankRegister = model->bankedPort->bankRegister;
    // A port banked on a page is written there; the global one with the last
    // page selected, as the dump read it.
    const auto bankedPage =
        static_cast<uint8_t>(model->bankedPort->global ? model->pageCount - 1 : model->bankedPort->page);
    // The one-page 6650K has a plain register at 0xA0: no page to select.
    const bool paged = AccessPortPageCount(slot) > 1;
    const auto dataRegister = static_cast<uint8_t>(parsed->dataRegister);
    const auto indexRegister = static_cast<uint8_t>(dataRegister - 1);
    const auto index = static_cast<uint8_t>(parsed->index);

    BoardLink& link = board_.link;
    platform::Clock& clock = board_.clock;
    board_.link.ArmNotice();
    std::optional<uint8_t> readBack;
    CheckedWrites writes(link);
    {
        std::lock_guard lock(link.BusMutex());
        // The page, bank and index registers are put back afterwards: a
        // value that did not come through is never written back.
        std::optional<uint8_t> savedPage = 0;
        if (paged) {
            savedPage = ReadRegister(link, pageRegister);
            if (!savedPage) {
                notices_.dialogs.ShowMessage(SavedReadFailed(pageRegister));
                return;
            }
            clock.Sleep(kBankStepWaitMs);
            writes.Write(pageRegister, bankedPage);
            clock.Sleep(kBankStepWaitMs);
        }
        if (!writes.Failed()) {
            const std::optional<uint8_t> savedBank = ReadRegister(link, bankRegister);
            clock.Sleep(kBankStepWaitMs);
            const std::optional<uint8_t> savedIndex = savedBank ? ReadRegister(link, indexRegister) : std::nullopt;
            clock.Sleep(kBankStepWaitMs);
            if (!savedBank || !savedIndex) {
                if (paged) link.RegWrite(pageRegister, *savedPage);
                notices_.dialogs.ShowMessage(SavedReadFailed(savedBank ? indexRegister : bankRegister));
                return;
            }
            [&] {
                if (!writes.Write(bankRegister, static_cast<uint8_t>((*savedBank & 0xFC) | parsed->bank))) return;
                clock.Sleep(kBankStepWaitMs);
                if (!writes.Write(indexRegister, index)) return;
                clock.Sleep(kBankStepWaitMs);
                if (!writes.Write(dataRegister, parsed->backup)) return;
                clock.Sleep(kBankStepWaitMs);
                if (!writes.Write(indexRegister, index)) return;
                clock.Sleep(kBankStepWaitMs);
                readBack = ReadRegister(link, dataRegister);
                clock.Sleep(kBankStepWaitMs);
            }();
            // Index and bank go back while the port's page is still
            // selected, so they reach the registers they were saved from;
            // also after a write that failed, which may have moved them.
            link.RegWrite(indexRegister, *savedIndex);
            clock.Sleep(kBankStepWaitMs);
            link.RegWrite(bankRegister, *savedBank);
        }
        // The page goes back last.
        if (paged) {
            clock.Sleep(kBankStepWaitMs);
            link.RegWrite(pageRegister, *savedPage);
        }
    }
    if (const std::optional<int> failed = writes.Failed()) {
        notices_.dialogs.ShowMessage(WriteFailed(*failed));
        return;
    }
    if (!readBack) {
        notices_.dialogs.ShowMessage(ReadBackFailed(dataRegister));
        return;
    }
    ShowReadBack(position, *readBack);
}

void TCompareAllForm::ShowReadBack(int position, uint8_t value) {
    const std::string text = WithCurrentValue(CheckListBoxAllRegister->ItemText(position), value);
    CheckListBoxAllRegister->SetItemText(position, text);
    CheckListBoxAllRegister->SetChecked(position, !IsCompareLineEqual(text));
    CheckListBoxAllRegister->viewport()->update();
}

}  // namespace vex
