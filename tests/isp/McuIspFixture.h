#pragma once
// An MCU ISP unit's surroundings for tests: a program context on the
// simulated board (a manual clock, a pacer that does not spin, the
// connection window's link choice as a plain field, "Err message" texts
// recorded) and window controls as plain fields. The context answers every
// call into other windows with nothing.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/SimBoard.h"
#include "context/VexContext.h"
#include "isp/McuIspControls.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"

namespace testing_support {

class McuIspContext : public vex::VexContext {
public:
    McuIspContext(vex::VexServices services, vex::LinkHost& host) : VexContext(std::move(services), host) {}

    int linkChoice = vex::kCommIic;
    std::vector<std::string> hints;

    int LinkChoice() override { return linkChoice; }
    int IspChoice() override { return 0; }
    void ShowConnectionWindow() override {}
    void ShowIspWindowOfChoice() override {}
    void RunIspWindow(int) override {}
    void ShowAboutWindow() override {}
    void SetUsbRatePosition(int) override {}
    std::string HelpFilePathSetting() override { return {}; }
    void ShowHint(const std::string& message) override { hints.push_back(message); }
    void StopDebugMonitor() override {}
    void StartDebugMonitor() override {}
    int IicSpeedPosition() override { return 0; }
    bool DebugMonitorRunning() override { return false; }
    void SendUsbRate(uint8_t) override {}
    void RestoreUsbRate() override {}
    bool AutoStartAfterIsp() override { return false; }
    void ShowMainWindow() override {}
    bool AutoSearchExtendFiles() override { return true; }
    bool IspHotKeyEnabled() override { return true; }
};

struct FakeMcuControls : vex::McuIspControls {
    int eraseType = 0;
    int sizeIndex = 31;
    std::string sizeText = "32";
    bool trueSizeChecked = false;
    int downloadType = 1;
    int filterIndex = 1;
    std::map<int, std::string> bankPaths, writerPaths;
    std::map<std::string, std::string> shown;  // "File1", "Prom0", "Sum2" ...
    std::vector<std::string> log = std::vector<std::string>(44);
    // Every line written, in order, with its line number: "3 text".
    std::vector<std::string> written;
    std::vector<std::string> messages;
    std::map<std::string, uint32_t> params;

    int EraseTypeIndex() override { return eraseType; }
    int ExtendSizeIndex() override { return sizeIndex; }
    std::string ExtendSizeText() override { return sizeText; }
    void SetExtendSizeIndex(int index) override {
        sizeIndex = index;
        sizeText = std::to_string(index + 1);
    }
    bool ExtendTrueSizeChecked() override { return trueSizeChecked; }
    int DownloadTypeIndex() override { return downloadType; }
    int OpenFilterIndex() override { return filterIndex; }
    void SetOpenFilterIndex(int index) override { filterIndex = index; }
    std::string BankPath(int bank) override { return bankPaths[bank]; }
    std::string WriterPath(int file) override { return writerPaths[file]; }
    void ShowFileLength(int bank, const std::string& text) override { shown["File" + std::to_string(bank)] = text; }
    void ShowPromLength(int bank, const std::string& text) override { shown["Prom" + std::to_string(bank)] = text; }
    void ShowBankSum(int bank, const std::string& text) override { shown["Sum" + std::to_string(bank)] = text; }
    void ShowLogLine(int line, const std::string& text) override {
        written.push_back(std::to_string(line) + " " + text);
        if (line >= 0 && line < static_cast<int>(log.size())) log[line] = text;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetParam(const std::string& name, uint32_t value) override { params[name] = value; }

    // The log lines up to the first empty one.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& line : log) {
            if (line.empty()) break;
            lines.push_back(line);
        }
        return lines;
    }
};

struct McuIspFixture {
    McuIspFixture()
        : app(vex::VexServices{clock, pacer, dialogs, folder.path() / "system", folder.path() / "program",
                               board.printerPort, board.usbBridge,
                               [](int) { return std::string("/nonexistent/ttyS0"); },
                               [](const std::filesystem::path&, const std::vector<std::string>&, std::string*) {
                                   return false;
                               }},
              host) {}

    TempFolder folder;
    board::SimBoard board;
    platform::ManualClock clock;
    vex::Pacer pacer{0};
    TestDialogs dialogs;
    RecordingLinkHost host;
    McuIspContext app;
    FakeMcuControls controls;
};

}  // namespace testing_support
