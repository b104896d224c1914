#pragma once
// The settings folder of ddcprobe ("Edid Init") and flashpen ("Initial"),
// beside the program or in $BENCHDESK_PROGDIR: saving its files, and what
// the user is told when a settings file cannot be saved (an installed
// program's folder belongs to root) or is refused when read, with the other
// problems of a start (a printer port that cannot be opened).

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

namespace probe {

// The folder `name` ("Edid Init", "Initial") in $BENCHDESK_PROGDIR when set,
// else beside the program.
std::filesystem::path SettingsFolderNamed(const char* name);

// The remedy for a settings folder the user may not write, named in every
// message about it: "Copy the folder "Initial" into a folder of your own and
// name that folder in BENCHDESK_PROGDIR (see the README)."
std::string SettingsFolderRemedy(const std::filesystem::path& settingsFolder);

// Replaces settings files, and tells what went wrong with them, so that a
// program started from the desktop does not run on other settings unseen:
// - a file that cannot be saved keeps its value in memory for the run: each
//   failure is a line on warnings, and the first one of the run is also told
//   to the user (tellUser, a box of the program) with the remedy (files of
//   the user's that a run with sudo took over: the command that gives them
//   back, also for a file refused when read);
// - a file that is there but refused when read (a FIFO, a folder, a file
//   past the settings bound, no permission): the program uses its defaults,
//   each refusal is a line on warnings, and each file is told to the user
//   once per run.
// While a Gathering lives, what is to be told waits and is told in one box
// when it ends: a start-up that meets several such files shows one message
// that lists them.
class SettingsSaves {
public:
    explicit SettingsSaves(std::ostream& warnings, std::function<void(const std::string&)> tellUser = {});

    // false when the file could not be written (told as above).
    bool Save(const std::filesystem::path& file, const std::string& text);
    // `line` names the file, the reason and what is used instead: "Cannot
    // read PATH: REASON; speed 2 is used".
    void ReadRefused(const std::filesystem::path& file, const std::string& line);
    // The same, for a reader that has put the line on standard error itself
    // (hardware.ini's): told to the user only.
    void TellReadRefused(const std::filesystem::path& file, const std::string& line);
    // Any other problem the user must know of at start (a printer port that
    // cannot be opened, already said on standard error): told once per key
    // and run, with the refused files when a start gathers them.
    void TellOnce(const std::string& key, const std::string& text);
    std::ostream& Warnings() const { return warnings_; }

    class [[nodiscard]] Gathering {
    public:
        explicit Gathering(SettingsSaves& saves);
        ~Gathering();
        Gathering(const Gathering&) = delete;
        Gathering& operator=(const Gathering&) = delete;

    private:
        SettingsSaves& saves_;
    };
    Gathering Gather() { return Gathering(*this); }

private:
    void Tell();

    std::ostream& warnings_;
    std::function<void(const std::string&)> tellUser_;
    bool saveTold_ = false;
    std::set<std::string> told_;  // the keys (a refused file's path) told
    int gathering_ = 0;
    // Not told yet: the refused reads and other problems, one text each, and
    // a failed save.
    std::vector<std::string> reads_;
    std::string save_;
};

}  // namespace probe
