#pragma once
// The register help of the main window and its neighbours: the topic of the
// register (or access-port sub-register) the user looks at, shown from the
// register help file in the one help window of the bench, which follows the
// selection while it stays open.
//
// The help file stays open (in its reader, platform::HelpViewer) while its
// path, size and time stay the same, so a window that follows the selection
// does not start a reader per cell. A file its reader found damaged stays
// refused, with its reason, until it changes on disk: a damaged file costs
// one reader, not one per selection. A reader that did not answer in time
// or ended (killed) is told at the request it failed, and the next request
// starts a new one; one that ended while the help lay open is replaced at
// the next request without a word. A link clicked in the help window is such
// a request too.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace ui {
class Dialogs;
}  // namespace ui

namespace platform {
class HelpViewer;
}  // namespace platform

namespace vex {

class SettingsStore;
class AdvancedSettings;

class RegisterHelp {
public:
    // What F1 says when the help file is missing.
    static constexpr const char* kNoHelpFileMessage = "Can not find the help file!";

    // dialogs tells what a link clicked in the help window cannot show.
    RegisterHelp(SettingsStore& settings, AdvancedSettings& advanced, ui::Dialogs& dialogs);
    // Closes every help window.
    ~RegisterHelp();
    RegisterHelp(const RegisterHelp&) = delete;
    RegisterHelp& operator=(const RegisterHelp&) = delete;

    // Copies the help-file path from the advanced settings afresh.
    void TakeHelpFilePath();
    const std::string& HelpFilePath() const { return helpFilePath_; }
    bool HelpFileExists() const;
    // What an explicit request for help tells the user instead of a topic:
    // the help file is missing, or it cannot be read as a compiled help
    // file, or its reader did not answer in time or ended (a message naming
    // the file and why); nothing when it can be shown. Opens the file to
    // know.
    std::optional<std::string> HelpFileProblem();

    // The topic to show for a register topic of a model slot: the model's
    // lockedHelpTopic, if it has one, while the full document is locked.
    int32_t TopicFor(int32_t topic, int32_t modelSlot) const;

    // The help window is open (the user has not closed it).
    bool IsHelpWindowOpen() const;
    // Shows the topic in the help window, opening it; false when the file
    // or the topic cannot be shown (nothing opens then).
    bool ShowTopic(int32_t topic);
    // Shows the help file's start page "start.htm" in the help window,
    // opening it; false when the file or the page cannot be shown.
    bool ShowStartPage();
    // The same on the user's explicit request (F1, the help button): what to
    // tell the user when the help file or its reader is why nothing was
    // shown (as HelpFileProblem, or why the topic's page broke the reader);
    // nothing when it was shown or the file has no such topic.
    std::optional<std::string> ShowTopicAsked(int32_t topic);
    std::optional<std::string> ShowStartPageAsked();

    // The help window, null until a topic was first shown, and the page it
    // shows as a path inside the help file ("/start.htm"; empty before).
    QWidget* HelpWindow() const;
    std::string ShownPage() const;

private:
    class Window;

    // What identifies one version of the help file on disk.
    struct FileVersion {
        std::string path;
        uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool operator==(const FileVersion&) const = default;
    };

    // What showing a page came to: shown, or not, with what to tell when
    // the file or its reader is why.
    struct Shown {
        bool shown = false;
        std::optional<std::string> problem;
    };
    // Shows the page of a context number, or the start page for none.
    Shown Show(std::optional<int32_t> topic);
    // Reads the page (a path inside the file) once and shows what it read.
    Shown ShowPage(const std::shared_ptr<platform::HelpViewer>& file, const std::string& page);
    // A link to a page of the file, clicked in the help window: shown as a
    // request for it, or why not told in a box (a page the file does not
    // hold leaves the window as it is, unsaid).
    void FollowLink(const std::string& page);
    // The help file open in its reader; null with the problem when it
    // cannot be.
    std::shared_ptr<platform::HelpViewer> OpenHelpFile(std::string* problem);
    // Lets go of the file once it has closed: refused while it stays the
    // same when its reader found it damaged, else read by a new reader at
    // the next request.
    void DropClosedFile();

    SettingsStore& settings_;
    AdvancedSettings& advanced_;
    ui::Dialogs& dialogs_;
    std::string helpFilePath_;
    std::shared_ptr<platform::HelpViewer> file_;
    FileVersion fileVersion_;
    std::optional<FileVersion> refusedVersion_;
    std::string refusal_;
    std::unique_ptr<Window> window_;
};

}  // namespace vex
