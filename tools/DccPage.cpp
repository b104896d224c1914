/*
 * Builds the DCC tab's controls and moves one register page between the board and the hex grid.
 * The constructor places the grid, the page list and the buttons; FillPageList fills the list for
 * a scaler model. READ and WRITE turn the chosen list entry into page bits and a byte count
 * through one table. READ fills the grid and records in noValue_ which cells lost their value.
 * WRITE refuses while any of the page's cells is blank or not hex, then writes the cells' values.
 * Both first call StartBusAction and tell a failed run unless the port was refused.
 */
#include "tools/DccPage.h"

#include <algorithm>

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/DccPort.h"
#include "device/RegisterRun.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

// Four grid rows of 16 data cells, byte indexes 0 to 63.
constexpr int kGridBytes = 64;

// One entry of the page list: its text, the page bits passed to the port, and the page's length in
// bytes.
struct DccPageItem {
    const char* text;
    uint8_t bits;
    int bytes;
};
// The list's item index is the index into this table, so ChosenPage relies on items being added in
// this order.
constexpr DccPageItem kPageItems[] = {
    {"Page 0 (for Histogram / Ymin-max / Soft-Clamping / Scene-Change)", 0x00, 20},
    {"Page 1 (for Y-Curve / WBL Expansion)", 0x01, 20},
    {"Page 3 (for Testing and Debug)", 0x03, 1},
};

// A model without a table row counts as having no DCC pages.
bool HasDccPages(uint8_t scalerType) {
    const ScalerModelRow* model = ScalerModelRowOf(scalerType);
    return model != nullptr && model->dccPages;
}

}  // namespace

DccPage::DccPage(BoardAccess& board, Notices& notices, ui::TabSheet& sheet) : board_(board), notices_(notices) {
    Grid_6605H_Page0 = ui::NewRegisterGrid(&sheet, 8, 8);
    Grid_6605H_Page0->setAccessibleName("DCC registers");
    // Under the grid, the page list as wide as its longest page name (beside
    // the grid it reached past the window), READ and WRITE after it.
    const int below = Grid_6605H_Page0->y() + Grid_6605H_Page0->height() + 12;
    DCC_PAGE_SELECT = ui::NewComboBox(&sheet, {}, 8, below, 380);
    DCC_PAGE_SELECT->setPlaceholderText("DCC_PAGE_SELECT");
    DCC_PAGE_SELECT->setAccessibleName("DCC page");
    // The items go in only so sizeHint can measure the longest text; they are removed again, and
    // the list stays empty until FillPageList.
    for (const DccPageItem& item : kPageItems) DCC_PAGE_SELECT->AddItem(item.text);
    DCC_PAGE_SELECT->resize(std::max(380, DCC_PAGE_SELECT->sizeHint().width()), DCC_PAGE_SELECT->height());
    DCC_PAGE_SELECT->Clear();
    const int right = DCC_PAGE_SELECT->x() + DCC_PAGE_SELECT->width() + 16;
    Button1 = ui::NewButton(&sheet, "READ", right, below - 1, 75);
    Button2 = ui::NewButton(&sheet, "WRITE", right + 90, below - 1, 75);
    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
}

void DccPage::WriteGridHeaders() {
    static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                         "8", "9", "A", "B", "C", "D", "E", "F"};
    // Column i+1 and row i+1 both get digit i, leaving cell (0,0) as it was.
    for (int i = 0; i < 16; ++i) {
        Grid_6605H_Page0->SetCells(i + 1, 0, digits[i]);
        Grid_6605H_Page0->SetCells(0, i + 1, digits[i]);
    }
}

void DccPage::FillPageList(uint8_t scalerType) {
    DCC_PAGE_SELECT->Clear();
    // Without DCC pages the list stays empty, so ChosenPage gives zero bytes.
    if (!HasDccPages(scalerType)) return;
    for (const DccPageItem& item : kPageItems) DCC_PAGE_SELECT->AddItem(item.text);
    DCC_PAGE_SELECT->SetItemIndex(0);
}

DccPage::PageChoice DccPage::ChosenPage() const {
    const int index = DCC_PAGE_SELECT->ItemIndex();
    // Covers -1, when nothing is chosen, and any index past the table.
    if (index < 0 || index >= static_cast<int>(std::size(kPageItems))) return {0x00, 0};
    return {kPageItems[index].bits, kPageItems[index].bytes};
}

void DccPage::ShowFailure(const std::string& action, const RegisterRun& run) {
    // A printer port another program holds was told in its own box.
    if (board_.bus.PortRefusedInAction()) return;
    notices_.dialogs.ShowMessage(StoppedText(action, run.FailureText()));
}

void DccPage::Button1Click() {
    // A refused start leaves the grid unchanged.
    if (!board_.StartBusAction()) return;
    const PageChoice chosen = ChosenPage();
    // Room for whole 16-byte bridge reads.
    std::array<uint8_t, kGridBytes> bytes{};
    RegisterRun run(board_.bus);
    ReadDccPage(run, chosen.bits, chosen.bytes, bytes);
    // Bytes that did not come through are not shown as the page's.
    const int shown = run.Ok() ? chosen.bytes : 0;
    for (int k = 0; k < kGridBytes; ++k) {
        // Byte k goes to column 1 + k % 16 and row 1 + k / 16, so byte 20 lands at (5,2).
        Grid_6605H_Page0->SetCells(1 + k % 16, 1 + k / 16, k < shown ? ByteToHexPair(bytes[k]) : " ");
    }
    if (run.Ok()) {
        // All 64 indexes count as filled after a good read, including blank cells past the page;
        // WRITE only checks the page's own bytes.
        noValue_.Filled(0, kGridBytes - 1);
        return;
    }
    noValue_.Emptied(0, kGridBytes - 1);
    ShowFailure("READ", run);
}

void DccPage::Button2Click() {
    if (!board_.StartBusAction()) return;
    const PageChoice chosen = ChosenPage();
    // Maps byte index k to the same cell READ filled.
    const auto cellText = [this](int k) { return Grid_6605H_Page0->Cells(1 + k % 16, 1 + k / 16); };
    // Only bytes 0 to the page length minus one are checked, so with page 3 only the first cell
    // matters.
    if (const std::vector<int> blank = noValue_.Without(0, chosen.bytes - 1, cellText); !blank.empty()) {
        notices_.dialogs.ShowMessage(noValue_.RefusalText("WRITE", ui::NamedHexRanges("byte", blank), blank, "READ"));
        return;
    }
    if (const std::vector<int> notHex = ui::NotHexCells(0, chosen.bytes - 1, cellText); !notHex.empty()) {
        notices_.dialogs.ShowMessage(ui::NotANumberText("WRITE", ui::NamedHexRanges("byte", notHex), notHex, cellText));
        return;
    }
    std::vector<uint8_t> values;
    for (int k = 0; k < chosen.bytes; ++k) {
        values.push_back(static_cast<uint8_t>(ui::HexValueOf(cellText(k)).value_or(0)));
    }
    RegisterRun run(board_.bus);
    WriteDccPage(run, chosen.bits, values);
    // Only a failure is told; a good write shows nothing.
    if (!run.Ok()) ShowFailure("WRITE", run);
}

}  // namespace vex
