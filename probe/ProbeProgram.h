#pragma once
// ddcprobe's program object: the process-wide state of the pin module, the
// bus timing and masters, the debug-item tables and the EDID model, the
// services they use (injected, so a test builds a clean program on the
// simulated board), and the windows: the start window, one working window,
// and the settings window that About opens.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

#include "platform/HardwareSettings.h"
#include "probe/DdcData.h"
#include "probe/DdcReadWrite.h"
#include "probe/DebugItemsFile.h"
#include "probe/PLQ830Iic2.h"
#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"
#include "probe/port/SettingsFolder.h"

namespace platform {
class Clock;
}
namespace ui {
class Dialogs;
class Form;
}  // namespace ui

namespace probe {

class Form2;
class Main;
class PortAtAddress;

enum class WorkingWindowKind { Debug830, KSX7310Debug, DDcTool };

struct ProbeServices {
    ui::Dialogs& dialogs;
    PortAtAddress& ports;
    platform::Clock& clock;
    DelayLoop& delayLoop;
    std::filesystem::path settingsFolder;  // "Edid Init"
    std::filesystem::path systemFolder;    // chipport.log
    std::ostream& warnings;
    std::function<void()> endProgram;
    std::function<void()> yieldToWindows;
    // Runs before a working window opens (the simulated board puts the
    // device that window talks to at 0xA0).
    std::function<void(WorkingWindowKind)> workingWindowOpening;
};

// "Edid Init" in $BENCHDESK_PROGDIR when set, else beside the program.
std::filesystem::path ProbeSettingsFolder();

class ProbeProgram {
public:
    explicit ProbeProgram(ProbeServices services);
    ~ProbeProgram();
    ProbeProgram(const ProbeProgram&) = delete;
    ProbeProgram& operator=(const ProbeProgram&) = delete;

    IicPort Port;
    // Saves of "Speed.par", "Ddc.par" and "CurrIspBoard.csv" (the first that
    // fails in a run is told in a box with the remedy), and the settings
    // files refused when read, hardware.ini's too (each told once a run).
    SettingsSaves Saves;
    Iic Timing;
    Iic2 Master;
    PLQ830Iic2 DebugPort;
    DebugItemTables Items;
    DdcData Ddc;
    DdcReadWrite DdcTransfer;
    // The register debug windows' current items and whether the bit boxes
    // took the focus last.
    int16_t KsxItemIndex = 0;
    int16_t PlqItemIndex = 0;
    bool CheckBoxFocus = false;

    ui::Dialogs& Dialogs() const { return services_.dialogs; }
    // Standard error in use: what the program cannot do without stopping.
    std::ostream& Warnings() const { return services_.warnings; }
    std::filesystem::path SettingsFile(const char* name) const { return services_.settingsFolder / name; }
    void YieldToWindows() const;

    // Creates the start window and shows it; its load runs the start-up.
    Main& ShowStartWindow();
    Main* StartWindow() const { return main_.get(); }
    void ShowWorkingWindow(WorkingWindowKind kind);
    ui::Form* WorkingWindow() const { return working_.get(); }
    // Loads the settings window afresh and shows it, not modal.
    void ShowAbout();
    Form2* About() const { return about_.get(); }

    // The window the program lives in closed as by the user (the working
    // window once one was chosen, else the start window): a signal's end.
    void CloseMainWindow();
    // The working window was closed, or the user chose Exit: the program ends.
    void EndProgram();
    bool Ended() const { return ended_; }

private:
    ProbeServices services_;
    std::unique_ptr<Main> main_;
    std::unique_ptr<ui::Form> working_;
    std::unique_ptr<Form2> about_;
    bool ended_ = false;
    platform::HardwareSettingsTeller hardwareSettingsTold_;
};

}  // namespace probe
