/*
 * Turns message-box flags into the answers their buttons give, and turns answers into printable
 * names.
 */
#include "ui/Dialogs.h"

namespace ui {

std::vector<int> MessageBoxAnswers(unsigned flags) {
    // Only the button-type bits count. MB_YESNO | MB_ICONQUESTION (0x24) masks to 0x4 and gives
    // {IDYES, IDNO}.
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL: return {IDOK, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
        case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO: return {IDYES, IDNO};
        case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
        default: return {IDOK};
    }
}

std::string AnswerName(int id) {
    switch (id) {
        case IDOK: return "IDOK";
        case IDCANCEL: return "IDCANCEL";
        case IDABORT: return "IDABORT";
        case IDRETRY: return "IDRETRY";
        case IDIGNORE: return "IDIGNORE";
        case IDYES: return "IDYES";
        case IDNO: return "IDNO";
        default: return std::to_string(id);
    }
}

}  // namespace ui
