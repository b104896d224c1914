#pragma once
// The register help of the main window and its neighbours: the topic of the
// register (or access-port sub-register) the user looks at, shown from the
// register help file in the one help window of the bench, which follows the
// selection while it stays open.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace vex {

class SettingsStore;
class AdvancedSettings;

class RegisterHelp {
public:
    // What F1 says when the help file is missing.
    static constexpr const char* kNoHelpFileMessage = "Can not find the help file!";

    explicit RegisterHelp(SettingsStore& settings, AdvancedSettings& advanced);
    // Closes every help window.
    ~RegisterHelp();
    RegisterHelp(const RegisterHelp&) = delete;
    RegisterHelp& operator=(const RegisterHelp&) = delete;

    // Copies the help-file path from the advanced settings afresh.
    void TakeHelpFilePath();
    const std::string& HelpFilePath() const { return helpFilePath_; }
    bool HelpFileExists() const;
    // What F1 tells the user instead of a topic: the help file is missing,
    // or it cannot be read as a compiled help file (a message naming it);
    // nothing when it can be shown.
    std::optional<std::string> HelpFileProblem() const;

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

    // The help window, null until a topic was first shown, and the page it
    // shows as a path inside the help file ("/start.htm"; empty before).
    QWidget* HelpWindow() const;
    std::string ShownPage() const;

private:
    class Window;

    // Shows the page of a context number, or the start page for none.
    bool Show(std::optional<int32_t> topic);

    SettingsStore& settings_;
    AdvancedSettings& advanced_;
    std::string helpFilePath_;
    std::unique_ptr<Window> window_;
};

}  // namespace vex
