#pragma once
// "Search Item": the Debug Message tab's "Find". Walks the grid's "Content"
// column from the row where the last search stopped, up or down.

#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/RadioGroup.h"

namespace vex {

class DebugMessagePage;

class TTFormSearch : public ui::Form {
public:
    static constexpr const char* kNotFound = "Can't find the string in the current box.";

    explicit TTFormSearch(ui::Dialogs& dialogs);

    // The page whose grid it searches.
    void Attach(DebugMessagePage& page) { page_ = &page; }

    ui::Edit* ItemString;
    ui::Button* Search;
    ui::RadioGroup* Direction;  // "Up", "Down"

    void SearchClick();

private:
    DebugMessagePage* page_ = nullptr;
};

}  // namespace vex
