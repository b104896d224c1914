#include "isp/IspRunLog.h"

#include <QPalette>
#include <algorithm>

#include "ui/Memo.h"

namespace vex {

IspRunLog::IspRunLog(ui::Memo& memo, int lineCount) : memo_(memo), lines_(lineCount > 0 ? lineCount : 0) { Show(); }

void IspRunLog::Begin() {
    line_ = 0;
    std::fill(lines_.begin(), lines_.end(), std::string());
    Show();
    SetTextColor(kRunColor);
}

void IspRunLog::Put(const std::string& text) {
    Rewrite(text);
    ++line_;
}

void IspRunLog::Rewrite(const std::string& text) {
    if (line_ < 0 || line_ >= LineCount()) return;
    lines_[line_] = text;
    Show();
}

void IspRunLog::SetTextColor(ui::BgrColor color) {
    color_ = color;
    QPalette palette = memo_.palette();
    palette.setColor(QPalette::Text, ui::ToQColor(color));
    memo_.setPalette(palette);
}

void IspRunLog::Show() { memo_.SetLines(lines_); }

}  // namespace vex
