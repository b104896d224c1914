// The Control Register tab's "Compare" and "Load File": the compare of a
// backup read-all dump with the last dump.

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "bench/CompareAllWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/DumpCompare.h"
#include "bench/LoadCompareFilesWindow.h"
#include "bench/MainWindow.h"
#include "context/Notices.h"
#include "context/SettingsStore.h"
#include "device/ReadAllDump.h"
#include "tools/GammaPage.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kNoDump = "You should ReadAll registers first";
constexpr const char* kBackupFilter = "Text files (*.txt)|*.TXT";
constexpr const char* kCompareBackupFail = "Open Back Up file fail";

}  // namespace

void ControlRegisterPage::ConnectCompareHandlers() {
    CompareAll->OnClick = [this] { CompareAllClick(); };
    LoadCompareFile->OnClick = [this] { LoadCompareFileClick(); };
}

void ControlRegisterPage::CompareAllClick() {
    // Without a compare window, the click does nothing.
    if (compareWindow == nullptr) return;
    TCompareAllForm& compare = *compareWindow;
    // The window is reset before any file is read, so a failed attempt leaves it empty.
    compare.Reset();
    CurrentDumpPath = (settings_.SystemFolder() / kReadAllDumpName).string();
    std::string currentBytes;
    std::string error;
    if (!ReadDumpFile(CurrentDumpPath, currentBytes, &error)) {
        // No dump yet; or one that is there and cannot be read, and why.
        std::error_code ec;
        // symlink_status with an error code counts a dangling link as present and never throws.
        // The read error is added only when something is actually there.
        const bool there = std::filesystem::exists(std::filesystem::symlink_status(CurrentDumpPath, ec));
        notices_.dialogs.ShowMessage(there ? std::string(kNoDump) + "\n" + error : std::string(kNoDump));
        return;
    }
    // The gamma tool's open-dialog options are reused, so the filter and the last chosen file are
    // shared with that page.
    ui::FileDialogOptions& dialog = frame_.gamma->GT_OpenDlg;
    dialog.filter = kBackupFilter;
    const std::optional<std::string> chosen = notices_.dialogs.OpenFile(dialog);
    if (!chosen) return;
    // The chosen name is stored back into the dialog options, so the next open starts from it.
    dialog.fileName = *chosen;
    std::string name = *chosen;
    // The test is case-sensitive: "backup.TXT" becomes "backup.TXT.txt".
    if (name.find(".txt") == std::string::npos) name += ".txt";
    std::error_code missing;
    // BackupDumpPath is set only when the name, after any ".txt" is added, is an existing regular
    // file; otherwise it is cleared. The error code keeps the check from throwing.
    BackupDumpPath = std::filesystem::is_regular_file(name, missing) ? name : std::string();
    std::string backupBytes;
    // The same error string is reused here, so the message shows only the backup read's error.
    if (!ReadDumpFile(name, backupBytes, &error)) {
        notices_.dialogs.ShowMessage(std::string(kCompareBackupFail) + "\n" + error);
        return;
    }
    std::istringstream backup(backupBytes);
    std::istringstream current(currentBytes);
    // The window is shown only when the compare reports success; otherwise it stays reset and
    // hidden.
    if (compare.CompareReadAllDumps(backup, current)) compare.Show();
}

void ControlRegisterPage::LoadCompareFileClick() {
    // Both windows must exist; the compare window is reset before the loader opens.
    if (compareWindow == nullptr || loadCompareWindow == nullptr) return;
    compareWindow->Reset();
    loadCompareWindow->Show();
}

}  // namespace vex
