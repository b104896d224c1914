#pragma once
// A LinkHost for tests: its serial-port choices are plain fields, and it
// records every message box, message and console line the link gives.

#include <string>
#include <utility>
#include <vector>

#include "link/LinkHost.h"

namespace testing_support {

class RecordingLinkHost : public vex::LinkHost {
public:
    int comPortIndex = 0;
    int baudIndex = 2;
    std::vector<std::pair<std::string, std::string>> messageBoxes;  // text, caption
    std::vector<std::string> messages;
    std::vector<std::string> logLines;

    int ComPortIndex() override { return comPortIndex; }
    int BaudIndex() override { return baudIndex; }
    void MessageBox(const std::string& text, const std::string& caption) override {
        messageBoxes.emplace_back(text, caption);
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Log(const std::string& line) override { logLines.push_back(line); }
};

}  // namespace testing_support
