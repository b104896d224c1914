/*
 * Forwards the loaders' notices to the window: beeps and message boxes, titled with the program
 * title, go through the dialogs, and lines are printed on the surface.
 */
#include "flashwriter/FormNotices.h"

#include "flashwriter/Version.h"
#include "ui/Dialogs.h"
#include "ui/PrintArea.h"

namespace flashpen {

void FormNotices::Beep() { dialogs_.Beep(); }

void FormNotices::ShowMessage(const std::string& text) { dialogs_.MessageBox(text, kProgramTitle, ui::MB_OK); }

void FormNotices::PrintLine(const std::string& text) { surface_.Print(text); }

}  // namespace flashpen
