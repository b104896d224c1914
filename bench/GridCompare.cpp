/*
 * Compares the register page the Control Register grid shows against a page file loaded into
 * BenchState.CompareImage. Compare first checks that the image is the page shown, then loads the
 * file through PageFiles, then checks chip and page in SamePage, and only then scans. The scan
 * fills DiffList and DiffCount, sets CompareMarking so the grid repaints, and hands the lines to
 * the result window. Clear undoes the marking, and ReComp repeats the check and scan against the
 * file already loaded. Attach must run first; until then Compare does nothing.
 */
#include "bench/GridCompare.h"

#include <optional>
#include <string>
#include <vector>

#include "bench/BenchState.h"
#include "bench/CompareDifferenceWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/PageFiles.h"
#include "bench/RegisterTables.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "link/ScalerModels.h"
#include "platform/AsciiText.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kCompareErrorCaption = "error";
constexpr uint8_t kIdRegister = 0x00;

}  // namespace

GridCompare::GridCompare(BoardAccess& board, Notices& notices, BenchState& bench, ControlRegisterPage& page,
                         ui::TabSheet& sheet)
    : board_(board), notices_(notices), bench_(bench), page_(page) {
    // Beside Read, on the row of Stop, Run and Read.
    const QWidget& read = *page_.bbRead;
    // Compare sits 16 pixels right of Read on Read's row, and Clear 6 pixels right of Compare;
    // both are 75 wide. Clear stays disabled until a scan has run.
    Button3 = ui::NewButton(&sheet, "Compare", read.x() + read.width() + 16, read.y(), 75);
    Button3->setAccessibleName("Compare page with file");
    Button4 = ui::NewButton(&sheet, "Clear", Button3->x() + Button3->width() + 6, read.y(), 75);
    Button4->SetEnabled(false);
    Button3->OnClick = [this] { Button3Click(); };
    Button4->OnClick = [this] { Button4Click(); };
}

void GridCompare::Attach(TCompResult& resultWindow, PageFiles& pageFiles) {
    // The back pointer lets the result window reach this compare.
    result_ = &resultWindow;
    result_->compare = this;
    pageFiles_ = &pageFiles;
}

std::string GridCompare::DifferenceLine(uint8_t reg, uint8_t pageValue, uint8_t fileValue) {
    return "Control Register  0x" + platform::HexByte(reg) + "     0x" + platform::HexByte(pageValue) + "      0x" +
           platform::HexByte(fileValue);
}

bool GridCompare::SamePage() {
    const auto say = [this](const char* message) {
        notices_.dialogs.MessageBox(message, kCompareErrorCaption, ui::MB_OK);
        return false;
    };
    // Only the high nibble of register 0x00 must match: for example 0x35 and 0x3A both give 3 and
    // pass.
    if ((bench_.PageImage[kIdRegister] >> 4) != (bench_.CompareImage[kIdRegister] >> 4)) {
        return say("ID Code is different!!");
    }
    // Models whose page shows in their page register: the page of the file
    // must match.
    const ScalerModelRow* model = ScalerModelRowOf(board_.bus.ScalerType());
    if (model != nullptr && model->pageCheck != nullptr) {
        const uint8_t reg = model->pageSelectRegister;
        const uint8_t bits = model->pageCheck->pageBits;
        // Only the model's pageBits of its page select register are compared, so other bits there
        // may differ.
        if ((bench_.PageImage[reg] & bits) != (bench_.CompareImage[reg] & bits)) return say(model->pageCheck->message);
    }
    return true;
}

void GridCompare::ScanAndShow() {
    const auto mask = static_cast<int32_t>(page_.PageMask);
    std::vector<std::string> lines;
    int32_t count = 0;
    // DiffCount is rewritten on each scan, so an earlier compare leaves no entries counted.
    for (int r = 0; r < 256; ++r) {
        if (IsPortPairReg(r, mask, page_.ModelSlot) || IsVolatileReg(r, mask, page_.ModelSlot)) continue;
        const auto reg = static_cast<size_t>(r);
        if (bench_.PageImage[reg] == bench_.CompareImage[reg]) continue;
        lines.push_back(DifferenceLine(static_cast<uint8_t>(r), bench_.PageImage[reg], bench_.CompareImage[reg]));
        bench_.DiffList[static_cast<size_t>(count++)] = static_cast<uint8_t>(r);
    }
    bench_.DiffCount = count;
    page_.CompareMarking = 1;
    page_.sgCR->viewport()->update();
    if (result_ != nullptr) {
        result_->SetLines(lines);
        result_->Show();
    }
    Button4->SetEnabled(true);
}

void GridCompare::Button3Click() {
    // Only the page the grid shows, read whole, is compared: after a page
    // change that failed the image still holds the page shown before.
    if (const std::optional<std::string> notShown = page_.ImageNotShown()) {
        notices_.dialogs.MessageBox("Compare: " + *notShown + "; nothing was compared.", kCompareErrorCaption,
                                    ui::MB_OK);
        return;
    }
    // A missing loader or a nonzero load result ends the click before any check, leaving any
    // earlier compare in place.
    if (pageFiles_ == nullptr || pageFiles_->LoadCompareImage() != 0) return;
    if (!SamePage()) return;
    ScanAndShow();
    // Only a Compare click sets CompareActive; ReComp leaves it as it is, and Clear resets it.
    page_.CompareActive = 1;
}

void GridCompare::ReComp() {
    // Compares against the file image from the last Compare, without reloading it.
    if (!SamePage()) return;
    ScanAndShow();
}

void GridCompare::Button4Click() {
    // Setting DiffCount to zero before the repaint leaves no register marked, though DiffList
    // keeps its old entries.
    bench_.DiffCount = 0;
    page_.CompareMarking = 0;
    page_.sgCR->viewport()->update();
    Button4->SetEnabled(false);
    if (result_ != nullptr) result_->Hide();
    page_.CompareActive = 0;
}

}  // namespace vex
