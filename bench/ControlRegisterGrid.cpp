// The Control Register grid at work: typing and Enter write a register,
// moving to another cell reads the one left back from the chip, F1 and the
// help button show the register's help, and the cells carry colour marks.

#include <QPainter>
#include <optional>
#include <string>

#include "bench/AccessPortWindow.h"
#include "bench/BenchState.h"
#include "bench/BitEditorWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "bench/RegisterHelp.h"
#include "bench/RegisterMarks.h"
#include "bench/RegisterTables.h"
#include "context/BoardAccess.h"
#include "context/CellRecord.h"
#include "context/Notices.h"
#include "device/RegisterBench.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "ui/Canvas.h"
#include "ui/Dialogs.h"
#include "ui/Keys.h"
#include "ui/NoValueCells.h"

namespace vex {

uint8_t ControlRegisterPage::TconIndexPort() const { return TconIndexPortFor(board_.bus.ScalerType()); }

uint8_t ControlRegisterPage::TconDataPort() const { return TconDataPortFor(board_.bus.ScalerType()); }

std::optional<IndexSelect> ControlRegisterPage::IndexBefore(uint8_t reg) const {
    if (reg != TconDataPort()) return std::nullopt;
    return IndexSelect{TconIndexPort(), cells_.LastWrittenValue};
}

void ControlRegisterPage::ShowRegisterCell(uint8_t reg, uint8_t value) {
    sgCR->SetCells(reg % 16 + 1, reg / 16 + 1, HexByte(value));
}

void ControlRegisterPage::sgCRSetEditText(const ui::StringGrid& grid, int col, int row, const std::string& /*text*/) {
    cells_.EditCell = {static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
    cells_.EditGrid = &grid;
}

void ControlRegisterPage::sgCRKeyPress(const ui::StringGrid& grid, char& key) {
    if (key != ui::kEnterChar || !board_.StartBusActionWithoutNotice()) return;
    // Nothing typed yet, or typed in another grid: there is nothing of this
    // grid's to write.
    if (cells_.EditGrid != &grid || cells_.EditCell.row == 0 || cells_.EditCell.column == 0) return;
    const uint8_t reg = RegisterAt(cells_.EditCell.row, cells_.EditCell.column);
    // The register gets the value its cell shows now: the text typed, or
    // what a read back or a write not done has shown there since.
    const std::string text = sgCR->Cells(cells_.EditCell.column, cells_.EditCell.row);
    const std::optional<uint32_t> shown = ui::HexValueOf(text);
    if (!shown) {
        // A blank, or text that is no hex byte ("5G"), holds no value:
        // nothing is written, and the cell shows again what it showed
        // before the edit; the text that was no byte is named.
        cellBeforeEdit_.PutBack(*sgCR, cells_.EditCell.column, cells_.EditCell.row);
        lbStatus->SetCaption(kNoValueText);
        if (!ui::IsBlank(text)) {
            notices_.dialogs.ShowMessage(ui::NotANumberText("Write", "register 0x" + HexByte(reg), text));
        }
        return;
    }
    const auto value = static_cast<uint8_t>(*shown);
    // After a page read that failed the chip may still be on another page
    // than the one shown: the register is not written there.
    if (const std::optional<std::string> unread = PageShownUnread()) {
        cellBeforeEdit_.PutBack(*sgCR, cells_.EditCell.column, cells_.EditCell.row);
        notices_.dialogs.ShowMessage("Register 0x" + HexByte(reg) + " not written: " + *unread +
                                     ", so the chip may be on another page.");
        return;
    }
    // A write the link reports as failed changes nothing the bench keeps:
    // the page image, and so the register's colour mark, stay as they were,
    // and the cell shows again what it showed before the edit.
    if (!WriteGridRegister(board_.bus, reg, value, IndexBefore(reg))) {
        cellBeforeEdit_.PutBack(*sgCR, cells_.EditCell.column, cells_.EditCell.row);
        lbStatus->SetCaption(kStatusWriteFailed);
        if (bitEditor != nullptr) bitEditor->FollowGrid();
        return;
    }
    lbStatus->SetCaption(kStatusDone);
    cells_.LastWrittenValue = value;
    if (bitEditor != nullptr) bitEditor->FollowGrid();
    // The image and the compare take the register only while the image is
    // the page shown: after a page change that failed it still holds the
    // page shown before.
    if (ImageNotShown()) return;
    bench_.PageImage[reg] = value;
    if (CompareActive == 1) ReComp();
}

void ControlRegisterPage::sgCRSelectCell(const ui::StringGrid& grid, int col, int row, bool& /*canSelect*/) {
    if (!board_.StartBusActionWithoutNotice()) return;
    const GridCell left = cells_.SelectedCell;
    // The IIC Device tab keeps its device's bytes in the page image, and
    // after a page change that failed the image still holds the page shown
    // before: the scaler's register read back then goes to sgCR's cell only.
    const bool intoImage = &grid != frame_.iicDeviceGrid() && !ImageNotShown();
    // A register of a page not read whole would be read from whatever page
    // the chip is on: nothing is read back.
    if (left.row != 0 && left.column != 0 && !PageShownUnread()) {
        const uint8_t reg = RegisterAt(left.row, left.column);
        // The same cell again: over frames the read goes out, its reply is
        // not taken.
        const bool otherCell = row != left.row || col != left.column;
        const GridReadBack read = ReadGridRegister(board_.bus, reg, IndexBefore(reg), otherCell, bench_.PageImage);
        // A read that failed leaves the cell and the image as they were.
        if (read.failed) lbStatus->SetCaption(kStatusFailed);
        if (read.value) {
            ShowRegisterCell(reg, *read.value);
            if (intoImage) bench_.PageImage[reg] = *read.value;
            if (bitEditor != nullptr) bitEditor->FollowGrid();
        }
    }
    cells_.SelectedCell = {static_cast<uint8_t>(row), static_cast<uint8_t>(col)};

    const uint8_t reg = RegisterAt(row, col);
    if (frame_.sgTC->ActivePageIndex() == TfMainForm::kTabControlRegister) {
        RegisterHelp& help = *frame_.registerHelp;
        if (help.IsHelpWindowOpen()) {
            help.ShowTopic(help.TopicFor(RegHelpTopic(reg, PageSelect->ItemIndex(), ModelSlot), ModelSlot));
        }
        frame_.activateWindow();
        frame_.sgTC->setFocus();
        sgCR->setFocus();
        sgCR->viewport()->update();
    }
    if (sgCR->Cells(col, row).empty()) return;
    if (bitEditor != nullptr) bitEditor->FillFromSelection(reg);
}

int32_t ControlRegisterPage::CurrentCellTopic() const {
    const uint8_t reg = RegisterAt(sgCR->Row(), sgCR->Col());
    const int32_t topic = RegHelpTopic(reg, PageSelect->ItemIndex(), ModelSlot);
    return frame_.registerHelp->TopicFor(topic, ModelSlot);
}

void ControlRegisterPage::sgCRKeyDown(int& key, Qt::KeyboardModifiers /*shift*/) {
    if (key != ui::vk::F1) return;
    RegisterHelp& help = *frame_.registerHelp;
    help.TakeHelpFilePath();
    // A missing file, or one that cannot be read (also when the topic's own
    // page breaks its reader), is told and shows nothing.
    if (const std::optional<std::string> problem = help.ShowTopicAsked(CurrentCellTopic())) {
        notices_.dialogs.MessageBox(*problem, "", ui::MB_OK);
        return;
    }
    if (notices_.HelpOwnerWindow != nullptr) notices_.HelpOwnerWindow->activateWindow();
}

void ControlRegisterPage::ShowHelpOfCurrentCell() {
    RegisterHelp& help = *frame_.registerHelp;
    help.TakeHelpFilePath();
    if (frame_.sgTC->ActivePageIndex() != TfMainForm::kTabControlRegister) return;
    frame_.activateWindow();
    // The help button tells what F1 tells.
    if (const std::optional<std::string> problem = help.ShowTopicAsked(CurrentCellTopic())) {
        notices_.dialogs.MessageBox(*problem, "", ui::MB_OK);
        return;
    }
    frame_.raise();
    if (notices_.HelpOwnerWindow != nullptr) notices_.HelpOwnerWindow->activateWindow();
}

void ControlRegisterPage::sgCRDrawCell(int col, int row, const QRect& rect, ui::DrawState state, QPainter& painter) {
    // A cell without a value gets no mark, which would paint an image byte
    // into it.
    if (state.fixed || col < 1 || row < 1 || sgCR->Cells(col, row).empty()) return;
    const uint8_t reg = RegisterAt(row, col);
    const MarkSettings settings{CompareMarking == 1, ColorMarkEnabled != 0, FirstReadPending == 1, PageMask, ModelSlot};
    const RegisterMark mark = MarkOf(reg, bench_, settings);
    if (mark == RegisterMark::None) return;
    painter.fillRect(rect, ui::ToQColor(MarkColor(mark)));
    painter.setPen(Qt::black);
    ui::TextOut(painter, rect.left() + 3, rect.top(), HexByte(bench_.PageImage[reg]));
}

void ControlRegisterPage::ColorMarkClick() { ColorMarkEnabled = ColorMark->Checked() ? 1 : 0; }

void ControlRegisterPage::PortWindowClick() {
    if (accessPortWindow == nullptr) return;
    if (PortWindow->Checked()) {
        accessPortWindow->Show();
    } else {
        accessPortWindow->Close();
    }
}

}  // namespace vex
