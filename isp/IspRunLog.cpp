#include "isp/IspRunLog.h"

#include <QPalette>

#include "ui/Memo.h"

namespace vex {

IspRunLog::IspRunLog(ui::Memo& memo, IspLog& log) : memo_(memo), log_(log) {
    log_.Listen([this](int) { Show(); });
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
