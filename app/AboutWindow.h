#pragma once
// "About": the program's version, the system it runs on, and the
// release notes of every version on its own page. It has no handlers: the
// pages switch and the notes scroll by themselves, and the page last picked
// stays selected for the next showing.

#include <array>
#include <string>

#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"

namespace vex {

class VexBench;

class TfInfoForm : public ui::Form {
public:
    static constexpr int kPageCount = 8;

    explicit TfInfoForm(VexBench& app);

    // "Use For OS: " and the name of the system this build runs on, with a
    // trailing blank.
    static std::string OsLabelText();

    // The header: the logo and three green labels.
    ui::Panel* Panel1;
    QWidget* Image1;  // the logo
    ui::Label* Label1;
    ui::Label* Label2;
    ui::Label* Label3;

    // One page per version, oldest first, each with one memo of notes.
    ui::PageControl* PageControl1;
    std::array<ui::TabSheet*, kPageCount> TabSheets{};
    std::array<ui::Memo*, kPageCount> Memos{};
};

}  // namespace vex
