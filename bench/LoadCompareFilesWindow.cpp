/*
 * Runs the "load Compare Files" dialog, which picks a backup and a current dump file and hands
 * both to the compare window. On each show it reloads the remembered paths from the INI file,
 * keeping only paths whose files read. Each Load stores its path in the INI file and copies both
 * paths into the control register page. Compare reads both files and passes them as streams to the
 * compare window. Attach must be called first; until then Load and Compare do nothing.
 */
#include "bench/LoadCompareFilesWindow.h"

#include <filesystem>
#include <optional>
#include <sstream>

#include "bench/CompareAllWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/DumpCompare.h"
#include "bench/MainWindow.h"
#include "context/Notices.h"
#include "context/SettingNames.h"
#include "context/SettingsStore.h"
#include "tools/GammaPage.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kDumpFilter = "Text files (*.txt)|*.TXT";
constexpr const char* kLoadBackupFail = "open BackUp file fail";
constexpr const char* kLoadCurrentFail = "Open Current file fail";

// A path counts as usable only if the whole file reads now; a missing or unreadable file is
// treated like no remembered path.
bool Readable(const std::string& path) {
    std::string bytes;
    return ReadDumpFile(path, bytes);
}

}  // namespace

TLoadCompareFiles::TLoadCompareFiles(Notices& notices, SettingsStore& settings)
    : ui::Form(notices.dialogs), notices_(notices), settings_(settings) {
    SetCaption("load Compare Files");
    move(269, 577);
    SetClientSize(557, 120);
    BuildControls();
    OnShow = [this] { FormShow(); };
    Loadbackupfile->OnClick = [this] { LoadbackupfileClick(); };
    LoadCurrentfile->OnClick = [this] { LoadCurrentfileClick(); };
    Compare->OnClick = [this] { CompareClick(); };
}

void TLoadCompareFiles::Attach(TfMainForm& mainWindow, TCompareAllForm& compareWindow) {
    mainWindow_ = &mainWindow;
    compareWindow_ = &compareWindow;
}

void TLoadCompareFiles::BuildControls() {
    Label1 = ui::NewLabel(this, "Back Up File :", 12, 16);
    BackupFileEdit = new ui::Edit(this);
    BackupFileEdit->SetBounds(110, 12, 340, 21);
    Loadbackupfile = ui::NewButton(this, "Load", 462, 10, 75);
    Label2 = ui::NewLabel(this, "Current   File :", 12, 50);
    CurrentFileEdit = new ui::Edit(this);
    CurrentFileEdit->SetBounds(110, 46, 340, 21);
    LoadCurrentfile = ui::NewButton(this, "Load", 462, 44, 75);
    Label1->setBuddy(BackupFileEdit);
    Label2->setBuddy(CurrentFileEdit);
    Loadbackupfile->setAccessibleName("Load Back Up File");
    LoadCurrentfile->setAccessibleName("Load Current File");
    Compare = ui::NewButton(this, "Compare", 241, 82, 75);
}

std::optional<std::string> TLoadCompareFiles::RememberedPath(const char* section) const {
    const std::string path = settings_.Ini().ReadString(section, setting::kCompareFileKey, "");
    if (!Readable(path)) return std::nullopt;
    return path;
}

// The chosen flags start from the INI alone: Compare is enabled only when both remembered files
// read. The same paths are then copied to the buffers and the control register page.
void TLoadCompareFiles::FormShow() {
    const std::optional<std::string> backup = RememberedPath(setting::kCompareBackupSection);
    BackupChosen = backup.has_value();
    BackupFileEdit->SetText(backup.value_or(""));
    const std::optional<std::string> current = RememberedPath(setting::kCompareCurrentSection);
    CurrentChosen = current.has_value();
    CurrentFileEdit->SetText(current.value_or(""));
    Compare->SetEnabled(BackupChosen && CurrentChosen);
    StoreComparePaths();
}

// Gives nullopt when nothing is attached or the dialog is cancelled. Adds ".txt" when the name
// lacks it ("dump" becomes "dump.txt"). If that is not a regular file it gives an empty string,
// not nullopt, so the caller clears its edit.
std::optional<std::string> TLoadCompareFiles::ChooseDump() {
    if (mainWindow_ == nullptr) return std::nullopt;
    ui::FileDialogOptions& dialog = mainWindow_->gamma->GT_OpenDlg;
    dialog.filter = kDumpFilter;
    const std::optional<std::string> chosen = notices_.dialogs.OpenFile(dialog);
    if (!chosen) return std::nullopt;
    // The open dialog keeps the name as chosen, before ".txt" is added.
    dialog.fileName = *chosen;
    std::string name = *chosen;
    if (name.find(".txt") == std::string::npos) name += ".txt";
    std::error_code error;
    return std::filesystem::is_regular_file(name, error) ? name : std::string();
}

// The order matters: the edit is set first, because the INI write, the readiness check and the
// copy to the buffers all read their path from the edit.
void TLoadCompareFiles::LoadbackupfileClick() {
    const std::optional<std::string> name = ChooseDump();
    if (!name) return;
    BackupFileEdit->SetText(*name);
    SaveBackupDumpPath();
    CheckCompareReady();
    StoreComparePaths();
}

void TLoadCompareFiles::LoadCurrentfileClick() {
    const std::optional<std::string> name = ChooseDump();
    if (!name) return;
    CurrentFileEdit->SetText(*name);
    SaveCurrentDumpPath();
    CheckCompareReady();
    StoreComparePaths();
}

// A path that cannot be stored is kept for the run, and the store tells it
// once.
void TLoadCompareFiles::SaveBackupDumpPath() {
    // A Linux file has no hidden attribute: the INI file keeps its name.
    settings_.Ini().WriteString(setting::kCompareBackupSection, setting::kCompareFileKey, BackupFileEdit->Text());
}

void TLoadCompareFiles::SaveCurrentDumpPath() {
    settings_.Ini().WriteString(setting::kCompareCurrentSection, setting::kCompareFileKey, CurrentFileEdit->Text());
}

// The flags only ever become true here: an edit emptied by a missing file leaves the flag and
// Compare's state as they were.
void TLoadCompareFiles::CheckCompareReady() {
    if (!BackupFileEdit->Text().empty()) BackupChosen = true;
    if (!CurrentFileEdit->Text().empty()) CurrentChosen = true;
    Compare->SetEnabled(BackupChosen && CurrentChosen);
}

// The buffers hold the paths Compare reads; the control register page gets a copy only once a main
// window is attached.
void TLoadCompareFiles::StoreComparePaths() {
    BackupPathBuffer = BackupFileEdit->Text();
    CurrentPathBuffer = CurrentFileEdit->Text();
    if (mainWindow_ == nullptr) return;
    ControlRegisterPage& page = *mainWindow_->controlRegister;
    page.BackupDumpPath = BackupPathBuffer;
    page.CurrentDumpPath = CurrentPathBuffer;
}

// The buffers are refreshed first so Compare reads what the edits show. Each read failure names
// its file and adds the reader's error text. The compare window shows, and this dialog hides, only
// when the comparison succeeds.
void TLoadCompareFiles::CompareClick() {
    StoreComparePaths();
    if (compareWindow_ == nullptr) return;
    std::string backupBytes;
    std::string error;
    if (!ReadDumpFile(BackupPathBuffer, backupBytes, &error)) {
        notices_.dialogs.ShowMessage(std::string(kLoadBackupFail) + "\n" + error);
        return;
    }
    std::string currentBytes;
    if (!ReadDumpFile(CurrentPathBuffer, currentBytes, &error)) {
        notices_.dialogs.ShowMessage(std::string(kLoadCurrentFail) + "\n" + error);
        return;
    }
    std::istringstream backup(backupBytes);
    std::istringstream current(currentBytes);
    if (compareWindow_->CompareReadAllDumps(backup, current)) {
        compareWindow_->Show();
        Hide();
    }
}

}  // namespace vex
