#pragma once
// What the loaders tell the user, on a writer window: beeps and message
// boxes through the program's dialogs, "error!!!" lines printed on the
// window's surface.

#include "flashwriter/WriterNotices.h"

namespace ui {
class Dialogs;
class PrintArea;
}  // namespace ui

namespace flashpen {

class FormNotices final : public flashwriter::WriterNotices {
public:
    FormNotices(ui::Dialogs& dialogs, ui::PrintArea& surface) : dialogs_(dialogs), surface_(surface) {}
    void Beep() override;
    void ShowMessage(const std::string& text) override;
    void PrintLine(const std::string& text) override;

private:
    ui::Dialogs& dialogs_;
    ui::PrintArea& surface_;
};

}  // namespace flashpen
