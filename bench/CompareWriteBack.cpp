// The compare window's write-back: a double click on a differing line
// writes the line's backup value to the chip, reads it back and shows the
// value read as the line's current value.

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "bench/CompareAllWindow.h"
#include "link/AccessPortTable.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "context/VexContext.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr int kPageWaitMs = 5;
constexpr int kReadBackWaitMs = 5;
constexpr int kPortStepWaitMs = 2;
constexpr int kBankStepWaitMs = 5;
constexpr int kBankedPage = 7;

bool WideFamily(uint8_t scalerType) { return scalerType >= 8 && scalerType <= 10; }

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

}  // namespace

void TCompareAllForm::CheckListBoxAllRegisterDblClick() {
    // A click queued while another bus operation yields starts nothing.
    if (app_.Yielding() || !WriteBackArmed) return;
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
        app_.services.dialogs.ShowMessage("Page " + std::to_string(page) + " is past the last page of every scaler; nothing was written.");
        return;
    }
    app_.link.ArmNotice();
    app_.link.McuStopAndCheck(app_.LinkChoice());
    const uint8_t scalerType = app_.models.Detect();
    app_.SelectModelSlot();
    if (app_.ModelSlot != DumpSlot) {
        app_.services.dialogs.ShowMessage("The board's scaler is a " + ShowDumpModel(app_.ModelSlot) +
                                          ", but the dumps are of a " + ShowDumpModel(DumpSlot) +
                                          "; nothing was written.");
        return;
    }
    // Pages 13 to 15 of the wide family hold the MCU's own registers.
    if (WideFamily(scalerType) && page >= 13 && page <= 15) return;
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    const uint8_t pageRegister = PageSelectRegisterFor(scalerType);
    // The global section of the 8-page models was dumped with the last page
    // selected; its ports are looked up and written there.
    if (global && model != nullptr && pageRegister != 0 && !WideFamily(scalerType) && reg >= 0xE0) {
        page = model->pageCount - 1;
    }
    WriteBackOnPage(reg, index, value, page, pageRegister);
}

void TCompareAllForm::WriteBackOnPage(int reg, int index, uint8_t value, int page, uint8_t pageRegister) {
    const int position = CheckListBoxAllRegister->ItemIndex();
    BoardLink& link = app_.link;
    platform::Clock& clock = app_.services.clock;
    const auto target = static_cast<uint8_t>(reg);
    std::optional<uint8_t> readBack;
    {
        // The whole write-back is one bus operation: nothing may select
        // another page or index between its steps.
        std::lock_guard lock(link.BusMutex());
        if (pageRegister != 0) {
            link.RegWrite(pageRegister, static_cast<uint8_t>(page));
            clock.Sleep(kPageWaitMs);
        }
        if (index == kPlainRegisterIndex) {
            link.RegWrite(target, value);
            ReadRegister(link, target);
            clock.Sleep(kReadBackWaitMs);
            readBack = ReadRegister(link, target);
        } else {
            const auto indexRegister = static_cast<uint8_t>(reg - 1);
            const AccessPortFound port = FindAccessPort(app_.ModelSlot, 1u << page, indexRegister);
            const auto selectIndex = static_cast<uint8_t>(index | port.startValue);
            link.RegWrite(indexRegister, selectIndex);
            clock.Sleep(kPortStepWaitMs);
            link.RegWrite(target, value);
            clock.Sleep(kPortStepWaitMs);
            link.RegWrite(indexRegister, selectIndex);
            clock.Sleep(kPortStepWaitMs);
            ReadRegister(link, target);
            clock.Sleep(kPortStepWaitMs);
            link.RegWrite(indexRegister, selectIndex);
            clock.Sleep(kPortStepWaitMs);
            readBack = ReadRegister(link, target);
        }
    }
    if (!readBack) {
        app_.services.dialogs.ShowMessage(ReadBackFailed(reg));
        return;
    }
    ShowReadBack(position, *readBack);
}

void TCompareAllForm::WriteBackBankedLine(const std::string& line, int32_t slot, int position) {
    const std::optional<ParsedBankedLine> parsed = ParseBankedLine(line);
    if (!parsed) return;
    const bool narrow = slot >= 0 && slot <= 3;
    const uint8_t pageRegister = narrow ? 0xA0 : 0x9F;
    const uint8_t bankRegister = narrow ? 0xE4 : 0xC7;
    // The one-page 6650K has a plain register at 0xA0: no page to select.
    const bool paged = AccessPortPageCount(slot) > 1;
    const auto dataRegister = static_cast<uint8_t>(parsed->dataRegister);
    const auto indexRegister = static_cast<uint8_t>(dataRegister - 1);
    const auto index = static_cast<uint8_t>(parsed->index);

    BoardLink& link = app_.link;
    platform::Clock& clock = app_.services.clock;
    app_.link.ArmNotice();
    std::optional<uint8_t> readBack;
    {
        std::lock_guard lock(link.BusMutex());
        // The page, bank and index registers are put back afterwards: a
        // value that did not come through is never written back.
        std::optional<uint8_t> savedPage = 0;
        if (paged) {
            savedPage = ReadRegister(link, pageRegister);
            if (!savedPage) {
                app_.services.dialogs.ShowMessage(SavedReadFailed(pageRegister));
                return;
            }
            clock.Sleep(kBankStepWaitMs);
            link.RegWrite(pageRegister, kBankedPage);
            clock.Sleep(kBankStepWaitMs);
        }
        const std::optional<uint8_t> savedBank = ReadRegister(link, bankRegister);
        clock.Sleep(kBankStepWaitMs);
        const std::optional<uint8_t> savedIndex = savedBank ? ReadRegister(link, indexRegister) : std::nullopt;
        clock.Sleep(kBankStepWaitMs);
        if (!savedBank || !savedIndex) {
            if (paged) link.RegWrite(pageRegister, *savedPage);
            app_.services.dialogs.ShowMessage(SavedReadFailed(savedBank ? indexRegister : bankRegister));
            return;
        }
        link.RegWrite(bankRegister, static_cast<uint8_t>((*savedBank & 0xFC) | parsed->bank));
        clock.Sleep(kBankStepWaitMs);
        link.RegWrite(indexRegister, index);
        clock.Sleep(kBankStepWaitMs);
        link.RegWrite(dataRegister, parsed->backup);
        clock.Sleep(kBankStepWaitMs);
        link.RegWrite(indexRegister, index);
        clock.Sleep(kBankStepWaitMs);
        readBack = ReadRegister(link, dataRegister);
        clock.Sleep(kBankStepWaitMs);
        // Index and bank go back while page 7 is still selected, so they
        // reach the registers they were saved from; the page goes back last.
        link.RegWrite(indexRegister, *savedIndex);
        clock.Sleep(kBankStepWaitMs);
        link.RegWrite(bankRegister, *savedBank);
        if (paged) {
            clock.Sleep(kBankStepWaitMs);
            link.RegWrite(pageRegister, *savedPage);
        }
    }
    if (!readBack) {
        app_.services.dialogs.ShowMessage(ReadBackFailed(dataRegister));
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
