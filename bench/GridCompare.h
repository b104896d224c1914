#pragma once
// The grid compare of the Control Register tab: "Compare" loads a page file
// and lists the registers in which the page differs from it (access ports
// and registers that change by themselves left out) in "Compare Difference",
// while the grid paints them fuchsia; "Clear" ends it. While a compare is
// shown, every Read and every Enter write runs it again against the same file.

#include <string>

#include "ui/Button.h"
#include "ui/PageControl.h"

namespace vex {

class BoardAccess;
class Notices;
struct BenchState;
class ControlRegisterPage;
class PageFiles;
class TCompResult;

class GridCompare {
public:
    GridCompare(BoardAccess& board, Notices& notices, BenchState& bench, ControlRegisterPage& page,
                ui::TabSheet& sheet);

    // "Compare" and "Clear".
    ui::Button* Button3;
    ui::Button* Button4;

    // The window of the list and the page-file loader, which the program
    // object attaches once every window exists.
    void Attach(TCompResult& resultWindow, PageFiles& pageFiles);

    void Button3Click();
    void Button4Click();
    // Runs the compare again (after a Read or an Enter write while a compare
    // is shown).
    void ReComp();

    // The list line of a differing register.
    static std::string DifferenceLine(uint8_t reg, uint8_t pageValue, uint8_t fileValue);

private:
    // The page and the file are of the same chip and page; says why not.
    bool SamePage();
    // Lists the differences into the window and BenchState.DiffList, and
    // shows them.
    void ScanAndShow();

    BoardAccess& board_;
    Notices& notices_;
    BenchState& bench_;
    ControlRegisterPage& page_;
    TCompResult* result_ = nullptr;
    PageFiles* pageFiles_ = nullptr;
};

}  // namespace vex
