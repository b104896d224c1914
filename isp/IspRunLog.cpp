/*
 * Ties an IspLog to a memo and to the user's notices. Every log change rewrites all of the memo's
 * lines, but the text palette is reset only when the tone's colour differs from the last one
 * applied. Notices are passed on as they arrive: hints to the hint window, messages to a message
 * box.
 */
#include "isp/IspRunLog.h"

#include <QPalette>

#include "context/Notices.h"
#include "ui/Dialogs.h"
#include "ui/Memo.h"

namespace vex {

void ShowIspNotices(IspLog& log, Notices& notices) {
    log.ListenForNotices([&notices](const IspNotice& notice) {
        switch (notice.kind) {
            case IspNotice::Kind::Hint: notices.ShowHint(notice.text); return;
            case IspNotice::Kind::Message: notices.dialogs.ShowMessage(notice.text); return;
        }
    });
}

// The first Show runs at once, so lines logged before this object existed appear straight away.
IspRunLog::IspRunLog(ui::Memo& memo, IspLog& log, Notices& notices) : memo_(memo), log_(log) {
    log_.Listen([this](int) { Show(); });
    ShowIspNotices(log_, notices);
    Show();
}

ui::BgrColor IspRunLog::TextColor() const {
    switch (log_.CurrentTone()) {
        case IspLog::Tone::Failed: return ui::color::Red;
        case IspLog::Tone::Confirmed: return ui::color::Blue;
        case IspLog::Tone::Running: break;
    }
    return kRunColor;
}

void IspRunLog::Show() {
    memo_.SetLines(log_.Lines());
    if (shownColor_ && *shownColor_ == TextColor()) return;
    shownColor_ = TextColor();
    QPalette palette = memo_.palette();
    palette.setColor(QPalette::Text, ui::ToQColor(TextColor()));
    memo_.setPalette(palette);
}

}  // namespace vex
