#pragma once
// What the engines tell the user outside the status lines: the system beep,
// a message box, a line of text printed on the window's surface. The
// windows bind it; tests record it.

#include <string>

namespace flashwriter {

class WriterNotices {
public:
    virtual ~WriterNotices() = default;
    virtual void Beep() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void PrintLine(const std::string& text) = 0;
};

}  // namespace flashwriter
