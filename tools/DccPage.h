#pragma once
// The "DCC" tab: one page of the scaler's dynamic contrast registers (a bank
// of the banked port, device/DccPort.h), read into and written from a 17 x 17
// hex grid.

#include <cstdint>
#include <string>

#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/NoValueCells.h"
#include "ui/PageControl.h"
#include "ui/StringGrid.h"

namespace vex {

class BoardAccess;
class Notices;
class RegisterRun;

class DccPage {
public:
    DccPage(BoardAccess& board, Notices& notices, ui::TabSheet& sheet);

    ui::StringGrid* Grid_6605H_Page0;
    ui::ComboBox* DCC_PAGE_SELECT;
    ui::Button* Button1;  // "READ"
    ui::Button* Button2;  // "WRITE"

    // "0" .. "F" along the header row and down the header column.
    void WriteGridHeaders();
    // Empties the page list and, for the models with DCC pages, fills it and
    // chooses the first page.
    void FillPageList(uint8_t scalerType);

    // Reads the chosen page into rows 1 to 4; the cells past its length show
    // " ". With no page chosen nothing is read. A read the link reports as
    // failed leaves every cell " " and says which register failed.
    void Button1Click();
    // Writes the grid's bytes to the chosen page; with no page chosen no
    // data byte is written. A blank cell (a failed READ emptied it, or
    // nothing filled it) holds no value: with any among the page's, nothing
    // is written and the message says which. The writes stop at the first
    // the link reports as failed, which is told.
    void Button2Click();

private:
    struct PageChoice {
        uint8_t bits;
        int bytes;
    };
    // The chosen page's bits and length; none chosen: page 0, no bytes.
    PageChoice ChosenPage() const;
    void ShowFailure(const std::string& action, const RegisterRun& run);

    BoardAccess& board_;
    Notices& notices_;
    // The bytes whose cells a failed READ emptied, and which are blank.
    ui::NoValueCells noValue_;
};

}  // namespace vex
