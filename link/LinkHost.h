#pragma once
// What the board link needs of the windows around it: the advanced window's
// serial-port choices, message boxes, and the cells and edits that the serial
// reply readers fill. The program's windows implement it; tests provide
// their own.

#include <cstdint>
#include <string>

namespace vex {

class LinkHost {
public:
    virtual ~LinkHost() = default;

    // Item indexes of the advanced window's cbCom_Port and cbBaud; -1 when
    // nothing is selected.
    virtual int ComPortIndex() = 0;
    virtual int BaudIndex() = 0;

    // A modal message box with a caption, and a modal message with the
    // program's title (text in UTF-8).
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    virtual void ShowMessage(const std::string& text) = 0;

    // Cells of the Control Register grid sgCR and the IIC Device grid sgIIC
    // (column, row), and the timing-controller edits edCR00 .. edCR05.
    virtual void SetCrCell(int col, int row, const std::string& text) = 0;
    virtual void SetIicCell(int col, int row, const std::string& text) = 0;
    virtual void SetTconEdit(int k, const std::string& text) = 0;

    // The 256-byte image of the current register page.
    virtual uint8_t* PageImage() = 0;

    // Switches on the 60 s timer that ends a passed link check; switching it
    // on while it runs does not restart its interval.
    virtual void StartDebugStopTimer() = 0;
};

}  // namespace vex
