#pragma once
// A LinkHost for tests: its serial-port choices are plain fields, and it
// records every message box, cell, edit and timer start the link asks for.

#include <array>
#include <map>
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
    std::map<std::pair<int, int>, std::string> crCells, iicCells;
    std::map<int, std::string> tconEdits;
    std::array<uint8_t, 256> pageImage{};
    int debugStopTimerStarts = 0;

    int ComPortIndex() override { return comPortIndex; }
    int BaudIndex() override { return baudIndex; }
    void MessageBox(const std::string& text, const std::string& caption) override {
        messageBoxes.emplace_back(text, caption);
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetCrCell(int col, int row, const std::string& text) override { crCells[{col, row}] = text; }
    void SetIicCell(int col, int row, const std::string& text) override { iicCells[{col, row}] = text; }
    void SetTconEdit(int k, const std::string& text) override { tconEdits[k] = text; }
    uint8_t* PageImage() override { return pageImage.data(); }
    void StartDebugStopTimer() override { ++debugStopTimerStarts; }
};

}  // namespace testing_support
