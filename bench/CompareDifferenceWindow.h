#pragma once
// "Compare Difference": the registers that the grid compare found different,
// one line each (register, value on the page, value in the file). Closing the
// window ends the compare, as "Clear" does.

#include <string>
#include <vector>

#include "ui/Form.h"
#include "ui/ListBox.h"

namespace vex {

class GridCompare;
class TfMainForm;

class TCompResult : public ui::Form {
public:
    explicit TCompResult(ui::Dialogs& dialogs);

    // The difference lines; their ticks are the user's own.
    ui::ListBox* clbCompare;

    // The compare that the window's close ends.
    GridCompare* compare = nullptr;

    // Start-up, once every window exists: the grid compare of the main
    // window's Control Register tab fills this window and loads its files
    // through the main window's "Open File".
    void Attach(TfMainForm& mainWindow);

    void SetLines(const std::vector<std::string>& lines);
    std::vector<std::string> Lines() const { return clbCompare->Items(); }

    void FormClose(ui::CloseAction& action);
};

}  // namespace vex
