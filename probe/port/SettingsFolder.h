#pragma once
// The settings folder of ddcprobe ("Edid Init") and flashpen ("Initial"),
// beside the program or in $BENCHDESK_PROGDIR: saving its files, and what
// the user is told when they cannot be saved (an installed program's folder
// belongs to root).

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace probe {

// The folder `name` ("Edid Init", "Initial") in $BENCHDESK_PROGDIR when set,
// else beside the program.
std::filesystem::path SettingsFolderNamed(const char* name);

// The remedy for a settings folder the user may not write, named in every
// message about it: "Copy the folder "Initial" into a folder of your own and
// name that folder in BENCHDESK_PROGDIR (see the README)."
std::string SettingsFolderRemedy(const std::filesystem::path& settingsFolder);

// Replaces settings files. A file that cannot be saved keeps its value in
// memory for the run: each failure is a line on warnings, and the first one
// of the run is also told to the user (tellUser, a box of the program) with
// the remedy, so that a program started from the desktop does not lose its
// settings unseen.
class SettingsSaves {
public:
    explicit SettingsSaves(std::ostream& warnings, std::function<void(const std::string&)> tellUser = {});

    // false when the file could not be written (told as above).
    bool Save(const std::filesystem::path& file, const std::string& text);
    std::ostream& Warnings() const { return warnings_; }

private:
    std::ostream& warnings_;
    std::function<void(const std::string&)> tellUser_;
    bool told_ = false;
};

}  // namespace probe
