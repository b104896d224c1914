#pragma once
// "load Compare Files": picks the backup dump and the current dump that the
// compare-all window compares, and remembers both in vexbench.ini (the
// compare sections of context/SettingNames.h).
// Modeless; the main window's "Load File" button shows it.

#include <optional>
#include <string>

#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"

namespace vex {

class VexContext;
class TfMainForm;
class TCompareAllForm;

class TLoadCompareFiles : public ui::Form {
public:
    explicit TLoadCompareFiles(VexContext& app);

    // Gives the window the main window (the shared open dialog and the dump
    // paths of the Control Register page) and the compare window. Called
    // once every window exists.
    void Attach(TfMainForm& mainWindow, TCompareAllForm& compareWindow);

    ui::Label* Label1;  // "Back Up File :"
    ui::Edit* BackupFileEdit;
    ui::Button* Loadbackupfile;  // "Load"
    ui::Label* Label2;  // "Current   File :"
    ui::Edit* CurrentFileEdit;
    ui::Button* LoadCurrentfile;  // "Load"
    ui::Button* Compare;          // "Compare"

    // The paths last stored, and whether a backup and a current file were
    // chosen.
    std::string BackupPathBuffer;
    std::string CurrentPathBuffer;
    bool BackupChosen = false;
    bool CurrentChosen = false;

    // Handlers.
    void FormShow();
    void LoadbackupfileClick();
    void LoadCurrentfileClick();
    void CompareClick();

    // The steps of the file choice.
    void StoreComparePaths();
    void CheckCompareReady();
    void SaveBackupDumpPath();
    void SaveCurrentDumpPath();

private:
    void BuildControls();
    // Runs the open dialog; the chosen name with ".txt" when it has none,
    // or an empty text when that file does not exist; nothing on Cancel.
    std::optional<std::string> ChooseDump();
    // The remembered path of a section when that file can be read.
    std::optional<std::string> RememberedPath(const char* section) const;

    VexContext& app_;
    TfMainForm* mainWindow_ = nullptr;
    TCompareAllForm* compareWindow_ = nullptr;
};

}  // namespace vex
