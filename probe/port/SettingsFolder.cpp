#include "probe/port/SettingsFolder.h"

#include <cstdlib>
#include <ostream>
#include <utility>

#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace probe {

std::filesystem::path SettingsFolderNamed(const char* name) {
    const char* folder = std::getenv("BENCHDESK_PROGDIR");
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
    if (!told_ && tellUser_) {
        told_ = true;
        tellUser_(error + "\n\nThe settings are not kept after this run. " + SettingsFolderRemedy(file.parent_path()));
    }
    return false;
}

}  // namespace probe
