/*
 * Builds flashpen's program object from injected services and owns its windows. The constructor
 * builds the port, the timing, the FlashPen values and the engines in declaration order, because
 * Tongxun and Loadfile take *Pen. Writer windows load on first request. A window that is closed or
 * replaced is moved into unloaded_ and stays alive until DropUnloaded. EndProgram runs once and
 * hides every window that exists before calling the injected end.
 */
#include "flashwriter/FlashPenProgram.h"

#include <algorithm>

#include "flashwriter/FlashPen.h"
#include "flashwriter/Form1.h"
#include "flashwriter/Form2.h"
#include "flashwriter/Form3.h"
#include "flashwriter/KSX7310Write.h"
#include "flashwriter/Main.h"
#include "flashwriter/Version.h"
#include "platform/FileOwner.h"
#include "ui/Dialogs.h"

namespace flashpen {

std::filesystem::path FlashPenInitialFolder() { return probe::SettingsFolderNamed("Initial"); }

std::string FlashPenProgram::FolderProblem(const std::string& problem, const std::filesystem::path& file) const {
    const std::string giveBack = platform::GiveBackRemedy(file);
    return problem + "\n\n" + (giveBack.empty() ? probe::SettingsFolderRemedy(InitialFolder()) : giveBack);
}

// services is moved into services_ only after the members above have taken their references from
// it. The dialogs capture binds the referred object, not the parameter.
FlashPenProgram::FlashPenProgram(FlashPenServices services)
    : Port(services.ports, services.systemFolder, services.warnings),
      Saves(services.warnings,
            [&dialogs = services.dialogs](const std::string& text) {
                dialogs.MessageBox(text, kProgramTitle, ui::MB_OK | ui::MB_ICONWARNING);
            }),
      Timing(services.clock, services.delayLoop),
      Pen(std::make_unique<flashwriter::FlashPen>()),
      Tongxun(*Pen, Port, Timing, services.delayLoop, services.clock),
      Loadfile(*Pen, Tongxun),
      services_(std::move(services)),
      hardwareSettingsTold_([this](const std::string& line) {
          Saves.TellReadRefused(platform::HardwareSettingsFile(), line);
      }) {
    // Set after construction because it reaches services_, which is filled late in the member
    // list.
    Port.TellPortNotice = [this](const std::string& text) {
        services_.dialogs.MessageBox(text, kProgramTitle, ui::MB_OK | ui::MB_ICONWARNING);
    };
}

FlashPenProgram::~FlashPenProgram() = default;

Main& FlashPenProgram::ShowStartWindow() {
    main_ = std::make_unique<Main>(*this);
    // The chooser is always created, but it is shown only while the program has not ended.
    if (!ended_) main_->Show();
    return *main_;
}

Form1& FlashPenProgram::PlqWindow() {
    if (!form1_) form1_ = std::make_unique<Form1>(*this);
    return *form1_;
}

KSX7310Write& FlashPenProgram::KsxWindow() {
    if (!ksx_) ksx_ = std::make_unique<KSX7310Write>(*this);
    return *ksx_;
}

void FlashPenProgram::ShowAbout() {
    // The old Setting window is hidden and parked, not destroyed, so a handler of its own that is
    // still running keeps a live object.
    if (about_) {
        about_->Hide();
        unloaded_.push_back(std::move(about_));
    }
    about_ = std::make_unique<Form2>(*this);
    about_->Show();
}

void FlashPenProgram::RunSecurityWindow() {
    Form3 security(*this);
    Dialogs().ShowModal(security);
}

void FlashPenProgram::Unload(ui::Form& form) {
    // Each check moves the matching owner into unloaded_, which empties that slot. A form this
    // object does not hold changes nothing.
    if (form1_.get() == &form) unloaded_.push_back(std::move(form1_));
    if (ksx_.get() == &form) unloaded_.push_back(std::move(ksx_));
    if (about_.get() == &form) unloaded_.push_back(std::move(about_));
}

void FlashPenProgram::DropUnloaded() { unloaded_.clear(); }

void FlashPenProgram::CalibrateDelay() {
    // PlqWindow loads the PLQ window hidden if needed, so the count always has a page box to land
    // in.
    Tongxun.CalibrateDelay([this](int32_t count) { PlqWindow().ShowCalibrationCount(count); });
}

void FlashPenProgram::CloseMainWindow() {
    if (main_) {
        // Without a chooser there is no close handling to run, so the program ends directly.
        main_->Close();
    } else {
        EndProgram();
    }
}

void FlashPenProgram::EndProgram() {
    // ended_ makes repeat calls do nothing, including the endProgram service.
    if (ended_) return;
    ended_ = true;
    // The open writer window goes without its close handling; a chip it
    // leaves in ISP mode is told all the same.
    if (WriterMode == kPlqWriterOpen && form1_) form1_->TellChipLeftInIspMode();
    if (WriterMode == kKsxWriterOpen && ksx_) ksx_->TellChipLeftInIspMode();
    for (ui::Form* form : std::initializer_list<ui::Form*>{about_.get(), ksx_.get(), form1_.get(), main_.get()})
        if (form != nullptr) form->Hide();
    if (services_.endProgram) services_.endProgram();
}

}  // namespace flashpen
