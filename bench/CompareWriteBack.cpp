// The compare window's write-back: a double click on a differing line
// writes the line's backup value to the chip, reads it back and shows the
// value read as the line's current value.

#include <array>
#include <optional>
#include <string>

#include "bench/CompareAllWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/DumpWriteBack.h"
#include "device/McuHalt.h"
#include "device/ModelDetection.h"
#include "link/AccessPortTable.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {


constexpr const char* kNoAnswerToWriteBack =
    "The board does not answer, so its scaler could not be identified; nothing was written.";

// Only the low 8 bits are formatted, so 0x1A3 prints as the byte 0xA3.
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

}  // namespace

void TCompareAllForm::CheckListBoxAllRegisterDblClick() {
    // A click queued while another bus operation yields starts nothing.
    if (!WriteBackArmed || !board_.StartBusActionWithoutNotice()) return;
    const int selected = CheckListBoxAllRegister->ItemIndex();
    // A negative index means no line is selected.
    if (selected < 0) return;
    const std::vector<std::string> lines = Lines();
    const std::string& line = lines[static_cast<size_t>(selected)];
    // A line whose two values already match has nothing to write back.
    if (IsCompareLineEqual(line)) return;
    // Lines of a banked port are parsed and written by their own path, which receives the list
    // position so the read-back can land on that line.
    if (IsBankedPortLine(line, DumpSlot)) {
        WriteBackBankedLine(line, DumpSlot, selected);
        return;
    }
    const std::optional<ParsedCompareLine> parsed = ParseCompareLine(lines, static_cast<size_t>(selected));
    // A line that fails to parse, or that names no page, is skipped without any message.
    if (!parsed || parsed->page == kNoComparePage) return;
    WriteBackRegister(parsed->reg, parsed->index, parsed->backup, parsed->page, parsed->global);
}

void TCompareAllForm::WriteBackRegister(int reg, int index, uint8_t value, int page, bool global) {
    // The page is checked before any bus traffic, so an out-of-range page never halts the MCU.
    if (page > kLastDumpPage) {
        notices_.dialogs.ShowMessage("Page " + std::to_string(page) +
                                     " is past the last page of every scaler; nothing was written.");
        return;
    }
    if (mainWindow_ == nullptr) return;
    // The model found here becomes the register bench's.
    ControlRegisterPage& registers = *mainWindow_->controlRegister;
    // The notice is armed before the halt and the detection, so a refused port can be reported
    // during this action.
    board_.bus.ArmNotice();
    HaltMcuAndCheck(board_.bus, board_.LinkChoice());
    // A board that did not answer named no model: the bench's model and the
    // line stay as they were.
    const std::optional<uint8_t> detected = board_.models.Detect();
    if (!detected) {
        // A refused port has already been reported, so the message about the silent board is shown
        // only when the port was not refused.
        if (!board_.bus.PortRefusedInAction()) notices_.dialogs.ShowMessage(kNoAnswerToWriteBack);
        return;
    }
    const uint8_t scalerType = *detected;
    // SelectModelSlot derives ModelSlot from the bus's scaler type, which Detect has just set;
    // that slot must equal the slot the dumps were taken from.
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
        // For example, with pageCount 8 a global register above lastPagedRegister is written on
        // page 7.
        page = model->pageCount - 1;
    }
    WriteBackOnPage(reg, index, value, page, pageRegister);
}

void TCompareAllForm::WriteBackOnPage(int reg, int index, uint8_t value, int page, uint8_t pageRegister) {
    // The line to update is taken from the current selection, before the write starts.
    const int position = CheckListBoxAllRegister->ItemIndex();
    std::optional<uint8_t> portIndex;
    if (index != kPlainRegisterIndex) {
        const AccessPortFound port =
            FindAccessPort(mainWindow_->controlRegister->ModelSlot, 1u << page, static_cast<uint8_t>(reg - 1));
        portIndex = static_cast<uint8_t>(index | port.startValue);
    }
    // When portIndex is empty, the register is written directly with no index port.
    const WriteBackResult result = WriteBackDumpValue(board_.bus, board_.clock, static_cast<uint8_t>(reg), value,
                                                        page, pageRegister, portIndex);
    ShowWriteBack(result, reg, position);
}

void TCompareAllForm::WriteBackBankedLine(const std::string& line, int32_t slot, int position) {
    const std::optional<ParsedBankedLine> parsed = ParseBankedLine(line);
    if (!parsed) return;
    const ScalerModelRow* model = ScalerModelRowOfSlot(slot);
    // A model without a banked port writes nothing.
    if (model == nullptr || model->bankedPort == nullptr) return;
    board_.bus.ArmNotice();
    const WriteBackResult result =
        WriteBackBankedDumpValue(board_.bus, board_.clock, *model, slot, static_cast<uint8_t>(parsed->dataRegister),
                                 parsed->bank, static_cast<uint8_t>(parsed->index), parsed->backup);
    ShowWriteBack(result, parsed->dataRegister, position);
}

void TCompareAllForm::ShowWriteBack(const WriteBackResult& result, int reg, int position) {
    // A printer port another program holds was told in its own box.
    const bool failed = result.unreadSaved || result.failedWrite || !result.readBack;
    // Any failure on a port that another program holds was already reported in that port's own
    // box, so no second message is shown.
    if (failed && board_.bus.PortRefusedInAction()) return;
    // Only one outcome is reported, checked in this order: the saved value could not be read, then
    // the write failed, then the read-back is missing.
    if (result.unreadSaved) {
        notices_.dialogs.ShowMessage(SavedReadFailed(*result.unreadSaved));
    } else if (result.failedWrite) {
        notices_.dialogs.ShowMessage(WriteFailed(*result.failedWrite));
    } else if (!result.readBack) {
        notices_.dialogs.ShowMessage(ReadBackFailed(reg));
    } else {
        ShowReadBack(position, *result.readBack);
    }
}

void TCompareAllForm::ShowReadBack(int position, uint8_t value) {
    const std::string text = WithCurrentValue(CheckListBoxAllRegister->ItemText(position), value);
    CheckListBoxAllRegister->SetItemText(position, text);
    // The tick stays on only while the updated line still differs from its backup value.
    CheckListBoxAllRegister->SetChecked(position, !IsCompareLineEqual(text));
    // The viewport is repainted explicitly so the new text and tick show at once.
    CheckListBoxAllRegister->viewport()->update();
}

}  // namespace vex
