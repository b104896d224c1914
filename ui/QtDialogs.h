#pragma once
// The real dialogs: Qt message boxes, file and colour dialogs, and modal
// forms run in a local event loop. Each dialog is owned by the active window.

#include <string>

#include "ui/Dialogs.h"

namespace ui {

class QtDialogs final : public Dialogs {
public:
    // applicationTitle: the caption of ShowMessage boxes.
    explicit QtDialogs(std::string applicationTitle);

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    void ShowMessage(const std::string& text) override;
    int ShowModal(Form& form) override;
    std::optional<std::string> OpenFile(const FileDialogOptions& options) override;
    std::optional<std::string> SaveFile(const FileDialogOptions& options) override;
    std::optional<BgrColor> ChooseColor(BgrColor initial) override;
    std::optional<std::string> InputQuery(const std::string& caption, const std::string& prompt,
                                          const std::string& value) override;
    void Beep() override;

private:
    std::optional<std::string> RunFileDialog(const FileDialogOptions& options, bool save);

    std::string applicationTitle_;
};

}  // namespace ui
