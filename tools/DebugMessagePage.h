#pragma once
// The "Debug Message" tab: the firmware's debug messages as the monitor
// (tools/DebugMonitor) collects them, one grid row each; the monitor's
// buttons, "Clear", "Save", "Find" and the options. The page applies what
// the monitor's threads hand over, on the user-interface thread.

#include <cstdint>
#include <memory>
#include <string>

#include "tools/DebugMonitor.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/PageControl.h"
#include "ui/StringGrid.h"

namespace vex {

class BoardAccess;
class Notices;
class SettingsStore;
class TTFormSearch;

class DebugMessagePage {
public:
    // Below the last message row the grid keeps this many empty rows.
    static constexpr int kSpareRows = 4;

    DebugMessagePage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet);
    ~DebugMessagePage();

    ui::Button* MonitorStart;
    ui::Button* pause;
    ui::Button* RunFW;
    ui::Button* MonitorStop;
    ui::Button* Clear;
    ui::Button* Find;
    ui::Button* Save;
    ui::StringGrid* DebugGrid;
    ui::CheckBox* CheckBox1;  // "Auto clear items"
    ui::ComboBox* ComboBox2;  // its row limit
    ui::CheckBox* CheckBox2;  // "Auto stop  minutes"
    ui::ComboBox* ComboBox3;  // its minutes
    ui::CheckBox* unsignedcheck;
    ui::CheckBox* CheckGridLine;
    ui::CheckBox* chkbAutoStart;

    // The Search Item window that "Find" shows; set once the windows exist.
    TTFormSearch* searchWindow = nullptr;
    // Where the last search stopped; "Clear" sets it back to 0.
    int32_t DebugSearchRow = 0;

    // The monitor's handlers.
    void MonitorStartClick();
    void MonitorStopClick();
    void pauseClick();
    void RunFWClick();
    // Stops the monitor when it runs ("Stop" is enabled exactly then).
    void StopMonitorIfRunning();

    // The page's other handlers.
    void ClearClick();
    void SaveClick();
    void FindClick();
    void CheckGridLineClick();
    void CheckBox1Click();
    void ComboBox2Change();
    void CheckBox2Click();
    void ComboBox3Change();
    void chkbAutoStartClick();

    // The options as stored, on entering the tab.
    void LoadOptions();

    // Appends one row below the last message row.
    void DebugAddRow(const std::string& content, const std::string& value, const std::string& hexText);

    // The saved log's text (Windows-1252) in the ".txt" (filter 1) or
    // ".xls" (filter 2) layout; empty without message rows.
    std::string LogText(int filter) const;
    // The file name the save uses for a chosen name and filter.
    static std::string LogFileName(const std::string& chosen, int filter);

    DebugMonitor& Monitor() { return *monitor_; }

private:
    void PublishOptions();
    void Apply(const DebugMonitor::Event& event);
    void SetRunningButtons();
    void SetStoppedButtons();
    void PaintCell(int col, int row, const QRect& rect, QPainter& painter);

    BoardAccess& board_;
    Notices& notices_;
    SettingsStore& settings_;
    std::unique_ptr<DebugMonitor> monitor_;
};

}  // namespace vex
