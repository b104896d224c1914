#pragma once
// flashpen's program object: the pin module and bus timing, the flash
// writer's process-wide values and engines, the state of both writer
// windows, and the windows themselves: the chooser, at most one writer
// window beside it, the Setting window and, at start-up, the security
// window. Its services are injected, so a test builds a clean program on
// the simulated board.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "flashwriter/Loadfile.h"
#include "flashwriter/Tongxun.h"
#include "platform/HardwareSettings.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"
#include "probe/port/SettingsFolder.h"

namespace platform {
class Clock;
}
namespace probe {
class PortAtAddress;
}
namespace ui {
class Dialogs;
class Form;
}  // namespace ui
namespace flashwriter {
struct FlashPen;
}

namespace flashpen {

class Form1;
class Form2;
class Form3;
class KSX7310Write;
class Main;

struct FlashPenServices {
    ui::Dialogs& dialogs;
    probe::PortAtAddress& ports;
    platform::Clock& clock;
    probe::DelayLoop& delayLoop;
    std::filesystem::path initialFolder;  // "Initial": InitPort.csv, CurrIspBoard.csv, security.cod
    std::filesystem::path systemFolder;   // chipport.log
    std::ostream& warnings;
    std::function<void()> endProgram;
};

// "Initial" in $BENCHDESK_PROGDIR when set, else beside the program.
std::filesystem::path FlashPenInitialFolder();

// Which writer window is open.
inline constexpr int16_t kPlqWriterOpen = 0;
inline constexpr int16_t kKsxWriterOpen = 2;
inline constexpr int16_t kNoWriterOpen = 3;

class FlashPenProgram {
public:
    explicit FlashPenProgram(FlashPenServices services);
    ~FlashPenProgram();
    FlashPenProgram(const FlashPenProgram&) = delete;
    FlashPenProgram& operator=(const FlashPenProgram&) = delete;

    probe::IicPort Port;
    // The settings files refused when read ("InitPort.csv",
    // "CurrIspBoard.csv", chipport.log, hardware.ini), each told once a run;
    // flashpen saves none of them through it.
    probe::SettingsSaves Saves;
    probe::Iic Timing;
    std::unique_ptr<flashwriter::FlashPen> Pen;
    flashwriter::Tongxun Tongxun;
    flashwriter::Loadfile Loadfile;

    int16_t WriterMode = kNoWriterOpen;
    // The PLQ ISP window's state: the selected operation, whether an image
    // was loaded, and the page views.
    int16_t IspOperation = 3;
    bool ImageLoaded = false;
    int32_t ReadPage = 0;
    int32_t LoadPage = 0;
    bool ReadViewActive = false;
    bool LoadViewActive = false;
    // The KSX7310 writer's choices and loaded banks.
    int16_t KsxBankChoice = 0;
    int16_t KsxOperation = 0;
    bool KsxBank1Loaded = false;
    bool KsxBank2Loaded = false;

    ui::Dialogs& Dialogs() const { return services_.dialogs; }
    platform::Clock& Clock() const { return services_.clock; }
    std::ostream& Warnings() const { return services_.warnings; }
    const std::filesystem::path& InitialFolder() const { return services_.initialFolder; }
    std::filesystem::path InitialFile(const char* name) const { return services_.initialFolder / name; }
    // A message about `file` of the "Initial" folder (security.cod that
    // cannot be made, read or saved), with the remedy of a folder the user
    // may not write: giving back what a run with sudo took over of the
    // user's own, else copying an installed folder.
    std::string FolderProblem(const std::string& problem, const std::filesystem::path& file) const;

    // Creates the chooser and shows it; its load runs the start-up.
    Main& ShowStartWindow();
    Main* StartWindow() const { return main_.get(); }

    // The PLQ ISP window, loaded (hidden) when it was not.
    Form1& PlqWindow();
    Form1* LoadedPlqWindow() const { return form1_.get(); }
    KSX7310Write& KsxWindow();
    KSX7310Write* LoadedKsxWindow() const { return ksx_.get(); }
    // Loads the Setting window afresh and shows it, not modal.
    void ShowAbout();
    Form2* About() const { return about_.get(); }
    // Runs the security window modally until it closes.
    void RunSecurityWindow();

    // A window's close handling ends its life; it goes once no handler of
    // its own can still be running (at the next chooser action, or with the
    // program).
    void Unload(ui::Form& form);
    void DropUnloaded();

    // Measures and calibrates the delays for IicSpeed; the count shows in
    // the PLQ ISP window's page box.
    void CalibrateDelay();

    // The chooser closed as by the user, which ends the program: a signal's
    // end.
    void CloseMainWindow();
    // The chooser's end: every window goes without its close handling (no
    // quit is sent); the open writer window tells a chip left in ISP mode.
    void EndProgram();
    bool Ended() const { return ended_; }

private:
    FlashPenServices services_;
    std::unique_ptr<Main> main_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<KSX7310Write> ksx_;
    std::unique_ptr<Form2> about_;
    std::vector<std::unique_ptr<ui::Form>> unloaded_;
    bool ended_ = false;
    platform::HardwareSettingsTeller hardwareSettingsTold_;
};

}  // namespace flashpen
