/*
 * Saves settings files atomically and gathers what the user must hear about them: failed saves,
 * refused reads and one-off problems. Each becomes a paragraph of one text, which Tell hands to
 * tellUser unless a Gathering holds it back.
 */
#include "probe/port/SettingsFolder.h"

#include <cstdlib>
#include <ostream>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/FileOwner.h"
#include "platform/Folders.h"

namespace probe {

std::filesystem::path SettingsFolderNamed(const char* name) {
    const char* folder = std::getenv("BENCHDESK_PROGDIR");
    // An empty BENCHDESK_PROGDIR counts as unset.
    const std::filesystem::path program = (folder != nullptr && *folder != '\0') ? folder : platform::ProgramFolder();
    return program / name;
}

std::string SettingsFolderRemedy(const std::filesystem::path& settingsFolder) {
    return "Copy the folder \"" + settingsFolder.filename().string() +
           "\" into a folder of your own and name that folder in BENCHDESK_PROGDIR (see the README).";
}

SettingsSaves::SettingsSaves(std::ostream& warnings, std::function<void(const std::string&)> tellUser)
    : warnings_(warnings), tellUser_(std::move(tellUser)) {}

bool SettingsSaves::Save(const std::filesystem::path& file, const std::string& text) {
    std::string error;
    if (platform::WriteFileAtomically(file, text, &error)) return true;
    warnings_ << error << " (BENCHDESK_PROGDIR names a folder that holds another \""
              << file.parent_path().filename().string() << "\")\n";
    // Every failure goes to the warnings, but only the first one of the run builds the message for
    // the user.
    if (!saveTold_) {
        saveTold_ = true;
        // A folder of the user's own that a run with sudo took over is given
        // back; an installed one is copied.
        const std::string giveBack = platform::GiveBackRemedy(file);
        save_ = error + "\n\nThe settings are not kept after this run. " +
                (giveBack.empty() ? SettingsFolderRemedy(file.parent_path()) : giveBack);
        Tell();
    }
    return false;
}

void SettingsSaves::ReadRefused(const std::filesystem::path& file, const std::string& line) {
    warnings_ << line << '\n';
    TellReadRefused(file, line);
}

void SettingsSaves::TellReadRefused(const std::filesystem::path& file, const std::string& line) {
    const std::string giveBack = platform::GiveBackRemedy(file);
    TellOnce(file.string(), giveBack.empty() ? line : line + "\n" + giveBack);
}

void SettingsSaves::TellOnce(const std::string& key, const std::string& text) {
    // A key already told is dropped, so a file refused again in the same run is not told twice.
    if (!told_.insert(key).second) return;
    reads_.push_back(text);
    Tell();
}

// The refused reads, then the failed save with its remedy, a paragraph each
// (a line with a path wraps in the box).
void SettingsSaves::Tell() {
    // While any Gathering lives, nothing is told and the texts wait; the last Gathering to end
    // tells them all at once, and then both stores are emptied.
    if (gathering_ > 0) return;
    std::string text;
    for (const std::string& line : reads_) text += (text.empty() ? "" : "\n\n") + line;
    if (!save_.empty()) text += (text.empty() ? "" : "\n\n") + save_;
    reads_.clear();
    save_.clear();
    // With no tellUser the texts are still cleared, so they are dropped rather than kept.
    if (!text.empty() && tellUser_) tellUser_(text);
}

SettingsSaves::Gathering::Gathering(SettingsSaves& saves) : saves_(saves) { ++saves_.gathering_; }

SettingsSaves::Gathering::~Gathering() {
    --saves_.gathering_;
    saves_.Tell();
}

}  // namespace probe
