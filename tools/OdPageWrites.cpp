// The OD tab's writes: the marked cells (SingleWrite and F3), the whole
// table through the USB bridge, and OD switched on and off.

#include <array>
#include <string>
#include <vector>

#include "context/BoardAccess.h"
#include "device/BusRun.h"
#include "device/McuHalt.h"
#include "device/OdWrites.h"
#include "device/RegisterRun.h"
#include "tools/OdPage.h"
#include "ui/NoValueCells.h"

namespace vex {

namespace {
constexpr const char* kStarted = "Start...";
constexpr const char* kFinished = "Finished";
constexpr const char* kFailed = "Write failed";
}  // namespace

bool OdPage::RefusesWrite() const { return writing_ || board_.Yielding(); }

void OdPage::TakeEditBeforeWrite() {
    if (editStarted_) TakeEdit();
}

bool OdPage::RefusesCellsWithoutValue(const std::string& action, const std::vector<int>& indices) {
    const auto textOf = [this](int at) { return ODGrid->Cells(at % kOdSize + 1, at / kOdSize + 1); };
    const auto named = [](const std::vector<int>& cells) {
        const std::string first = OdCellPlace(cells.front());
        return cells.size() == 1 ? "the cell at " + first
                                 : std::to_string(cells.size()) + " cells (the first at " + first + ")";
    };
    std::vector<int> blank;
    std::vector<int> notNumber;
    for (int at : indices) {
        const std::string text = textOf(at);
        if (ui::IsBlank(text)) {
            blank.push_back(at);
        } else if (!OdIsNumber(text)) {
            notNumber.push_back(at);
        }
    }
    if (!blank.empty()) {
        Message(ui::BlankText(action, named(blank), blank.size() == 1, "load a table or type"));
        return true;
    }
    if (notNumber.empty()) return false;
    // Text that is no decimal number ("5G") would go as the number it
    // starts with, or 0: a byte the cell does not show.
    Message(ui::NotANumberText(action, named(notNumber), notNumber, textOf, "decimal number"));
    return true;
}

void OdPage::SetWriting(bool writing) {
    writing_ = writing;
    for (ui::Button* button : {WriteToIC, SingleWrite, ODon, ODoff, Down}) button->SetEnabled(!writing);
}

void OdPage::F3KeyDown(int key) {
    if (key != kKeyF3 || RefusesWrite() || !board_.StartBusActionWithoutNotice()) return;
    WriteMarked(false);
}

void OdPage::SingleWriteClick() {
    if (RefusesWrite() || !board_.StartBusAction()) return;
    WriteMarked(true);
}

void OdPage::WriteMarked(bool checkLink) {
    TakeEditBeforeWrite();
    std::vector<int> marked;
    for (int column = 1; column <= kOdSize; ++column) {
        for (int row = 1; row <= kOdSize; ++row) {
            if (MarkAt(column, row) == kSelected) marked.push_back(OdAt(row, column));
        }
    }
    if (RefusesCellsWithoutValue(checkLink ? "SingleWrite" : "F3", marked)) return;
    if (const auto refusal = OdOutOfRange(GridValues(), marked)) {
        Message(*refusal);
        return;
    }
    if (checkLink) {
        HaltMcuAndCheck(board_.bus);  // a failed check does not stop the write
    } else {
        HaltMcu(board_.bus);
    }
    if (!DetectModel(checkLink ? "SingleWrite" : "F3")) return;
    OdWriteMarkedCells();
}

bool OdPage::DetectModel(const std::string& action) {
    // Without the board's model the OD page register is not known.
    if (board_.models.Detect()) return true;
    LabelWriteProcess->SetCaption(kFailed);
    // A printer port another program holds was told in its own box.
    if (!board_.bus.PortRefusedInAction()) Message(StoppedText(action, kBoardSilent));
    return false;
}

void OdPage::OdWriteMarkedCells() {
    std::vector<OdCellWrite> cells;
    for (int column = 1; column <= kOdSize; ++column) {
        for (int row = 1; row <= kOdSize; ++row) {
            if (MarkAt(column, row) != kSelected) continue;
            cells.push_back({row, column, static_cast<uint8_t>(CellValue(column, row) & 0xFF)});
        }
    }
    // OD switched off and the cells written are one bus operation, though
    // the tab repaints between them.
    const BusRun run(board_.bus);
    // A write the link reports as failed ends the run: OD is not known to be
    // off, so no cell goes after it.
    if (!OdSwitchOffForWrite(board_.bus, board_.clock, ODPageRegister(board_.bus.ScalerType()))) {
        LabelWriteProcess->SetCaption(kFailed);
        return;
    }
    ProgressBar_ToIC->SetPosition(0);
    if (!cells.empty()) LabelWriteProcess->SetCaption(kStarted);
    SetWriting(true);
    board_.ProcessMessages();
    const int count = static_cast<int>(cells.size());
    const bool written =
        OdWriteCells(board_.bus, cells, [this, count](int done) { ProgressBar_ToIC->SetPosition(done * 100 / count); });
    if (!written) {
        LabelWriteProcess->SetCaption(kFailed);
    } else if (count > 0) {
        ProgressBar_ToIC->SetPosition(100);
        LabelWriteProcess->SetCaption(kFinished);
    }
    SetWriting(false);
}

void OdPage::WriteToICClick() {
    if (RefusesWrite() || !board_.StartBusAction()) return;
    TakeEditBeforeWrite();
    const OdValues values = GridValues();
    std::vector<int> written(kOdTableBytes);
    for (int at = 0; at < kOdTableBytes; ++at) written[size_t(at)] = at;
    if (RefusesCellsWithoutValue("Write All To IC", written)) return;
    if (const auto refusal = OdOutOfRange(values, written)) {
        Message(*refusal);
        return;
    }
    ProgressBar_ToIC->SetPosition(0);
    LabelWriteProcess->SetCaption(kStarted);
    std::array<uint8_t, kOdTableBytes> bytes{};
    for (int at = 0; at < kOdTableBytes; ++at) bytes[size_t(at)] = static_cast<uint8_t>(values[size_t(at)] & 0xFF);
    SetWriting(true);
    board_.ProcessMessages();
    HaltMcuAndCheck(board_.bus);  // a failed check does not stop the write
    if (!DetectModel("Write All To IC")) {
        SetWriting(false);
        return;
    }
    const bool sent = OdWriteTable(board_.bus, board_.clock, ODPageRegister(board_.bus.ScalerType()), bytes,
                                   [this](int percent) { ProgressBar_ToIC->SetPosition(percent); });
    if (sent) {
        ProgressBar_ToIC->SetPosition(100);
        LabelWriteProcess->SetCaption(kFinished);
    } else {
        LabelWriteProcess->SetCaption(kFailed);
    }
    SetWriting(false);
}

void OdPage::SwitchOd(bool on) {
    if (RefusesWrite() || !board_.StartBusAction()) return;
    HaltMcu(board_.bus);
    if (!DetectModel(on ? "OD on" : "OD off")) return;
    if (!OdSwitch(board_.bus, board_.clock, on)) LabelWriteProcess->SetCaption(kFailed);
}

void OdPage::ODonClick() { SwitchOd(true); }

void OdPage::ODoffClick() { SwitchOd(false); }

}  // namespace vex
