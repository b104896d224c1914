/*
 * Holds the run log's lines and tone and reports each change to its listener. Notices are passed
 * on at once, or queued during a hold.
 */
#include "isp/protocol/IspLog.h"

#include <algorithm>
#include <utility>

namespace vex {

IspLog::IspLog(int lineCount) : lines_(lineCount > 0 ? lineCount : 0) {}

void IspLog::Begin() {
    line_ = 0;
    tone_ = Tone::Running;
    std::fill(lines_.begin(), lines_.end(), std::string());
    Changed(-1);
}

void IspLog::Clear() {
    std::fill(lines_.begin(), lines_.end(), std::string());
    Changed(-1);
}

void IspLog::Put(const std::string& text) {
    Rewrite(text);
    ++line_;
}

void IspLog::Rewrite(const std::string& text) {
    // A negative or past-the-end index drops the text; Put still advances.
    if (line_ < 0 || line_ >= LineCount()) return;
    lines_[line_] = text;
    Changed(line_);
}

void IspLog::SetTone(Tone tone) {
    tone_ = tone;
    Changed(-1);
}

void IspLog::Changed(int line) {
    if (listener_) listener_(line);
}

void IspLog::Tell(const IspNotice& notice) {
    if (held_ > 0) {
        waiting_.push_back(notice);
        return;
    }
    if (noticeListener_) noticeListener_(notice);
}

void IspLog::EndHold() {
    if (--held_ > 0) return;
    // Taken out first, so a hold begun by a listener queues into a fresh list rather than the one
    // being walked.
    const std::vector<IspNotice> waiting = std::exchange(waiting_, {});
    for (const IspNotice& notice : waiting) Tell(notice);
}

}  // namespace vex
