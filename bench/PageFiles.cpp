#include "bench/PageFiles.h"

#include <algorithm>
#include <optional>

#include "bench/BenchState.h"
#include "bench/BitEditorWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/MainWindow.h"
#include "bench/RegisterGrid.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/RegisterScript.h"
#include "platform/AtomicFile.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr size_t kPageBytes = 256;
constexpr const char* kPageFileErrorCaption = "error";
// Files are read whole; a FIFO or device is refused unread, and a file past
// these sizes before a byte is read. A page file holds 256 bytes (the EDID
// editor's text files of the same extension a few kilobytes); a script of
// this size holds thousands of full records.
constexpr size_t kMaxPageFileBytes = size_t{1} << 20;
constexpr size_t kMaxScriptBytes = size_t{16} << 20;

// Up to 256 bytes from the start of the file; nothing when it cannot be
// read, and then error says why.
std::optional<std::string> ReadPageBytes(const std::filesystem::path& path, std::string* error) {
    std::string bytes;
    if (!platform::ReadWholeFile(path, bytes, error, kMaxPageFileBytes)) return std::nullopt;
    if (bytes.size() > kPageBytes) bytes.resize(kPageBytes);
    return bytes;
}

}  // namespace

PageFiles::PageFiles(BoardAccess& board, Notices& notices, BenchState& bench, TfMainForm& frame)
    : board_(board), notices_(notices), bench_(bench), frame_(frame) {}

std::optional<std::string> PageFiles::ImageNotShown() const {
    if (frame_.sgTC->ActivePageIndex() == TfMainForm::kTabIicDevice) return frame_.iicDevice->ImageNotShown();
    return frame_.controlRegister->ImageNotShown();
}

void PageFiles::tlSaveClick() {
    // A file holds the page or the device the grid shows, never the bytes
    // an earlier read left in the image.
    if (const std::optional<std::string> notShown = ImageNotShown()) {
        notices_.dialogs.MessageBox("Save File: " + *notShown + "; no file was written.", kPageFileErrorCaption,
                                    ui::MB_OK);
        return;
    }
    ui::FileDialogOptions options;
    options.filter = kSaveFilter;
    options.filterIndex = SaveDialog1FilterIndex;
    options.chosenFilterIndex = &SaveDialog1FilterIndex;
    const std::optional<std::string> chosen = notices_.dialogs.SaveFile(options);
    if (!chosen) return;
    std::string name = *chosen;
    // The search is case-sensitive: "a.KSX" becomes "a.KSX.ksx".
    if (name.find(".ksx") == std::string::npos) name += ".ksx";
    WriteOrSay(name, std::string(bench_.PageImage.begin(), bench_.PageImage.end()));
}

void PageFiles::tlOpenClick() {
    // A script run is bus work.
    if (!board_.StartBusAction()) return;
    ui::FileDialogOptions options;
    options.filter = kOpenFilter;
    options.filterIndex = OpenDialog1FilterIndex;
    options.chosenFilterIndex = &OpenDialog1FilterIndex;
    const std::optional<std::string> chosen = notices_.dialogs.OpenFile(options);
    if (!chosen) return;
    if (OpenDialog1FilterIndex == kScriptFilter) {
        RunScript(*chosen);
    } else {
        LoadPageFile(*chosen);
    }
}

void PageFiles::LoadPageFile(const std::filesystem::path& path) {
    std::string error;
    const std::optional<std::string> bytes = ReadPageBytes(path, &error);
    if (!bytes) {
        SayCannotRead(error);
        return;
    }
    // A short file fills only its own length.
    for (size_t i = 0; i < bytes->size(); ++i) bench_.PageImage[i] = static_cast<uint8_t>((*bytes)[i]);
    ShowPageImageIn(frame_.sgTC->ActivePageIndex());
}

void PageFiles::ShowPageImageIn(int tab) {
    // The grid that shows the file's bytes makes them its page or device.
    if (tab == TfMainForm::kTabIicDevice) {
        ShowImage(*frame_.iicDevice->sgIIC, bench_.PageImage);
        bench_.PageImageHolds = frame_.iicDevice->ShownDevice();
    } else if (tab == TfMainForm::kTabControlRegister) {
        ControlRegisterPage& registers = *frame_.controlRegister;
        ShowImage(*registers.sgCR, bench_.PageImage);
        bench_.PageImageHolds = registers.ShownPage();
        if (registers.bitEditor != nullptr) registers.bitEditor->FollowGrid();
    } else {
        bench_.PageImageHolds = {};
    }
}

void PageFiles::RunScript(const std::filesystem::path& path) {
    std::string script;
    std::string error;
    if (!platform::ReadWholeFile(path, script, &error, kMaxScriptBytes)) {
        SayCannotRead(error);
        return;
    }

    std::filesystem::path outputPath;
    const auto chooseOutput = [this, &outputPath]() {
        ui::FileDialogOptions options;
        options.filter = kOutputFilter;
        options.filterIndex = SaveDialog3FilterIndex;
        options.chosenFilterIndex = &SaveDialog3FilterIndex;
        const std::optional<std::string> chosen = notices_.dialogs.SaveFile(options);
        if (!chosen) {
            notices_.dialogs.MessageBox("No output file was chosen: the script runs without saving what it reads.",
                                             kPageFileErrorCaption, ui::MB_OK);
            return ScriptOutput::None;
        }
        // The extension is always added, even to a name that ends in it.
        const bool pattern = SaveDialog3FilterIndex != 2;
        outputPath = *chosen + (pattern ? ".pat" : ".pro");
        return pattern ? ScriptOutput::Pattern : ScriptOutput::Script;
    };
    std::string output;
    const ScriptRun run = RunRegisterScript(script, board_.bus, chooseOutput, output);
    if (run.whole) {
        if (!outputPath.empty()) WriteOrSay(outputPath, output);
        return;
    }
    // Only a whole run is saved: a file the user chose keeps what it held.
    std::string told = run.message;
    if (!outputPath.empty()) {
        told += (told.empty() ? "" : " ") + ("No output was written to " + outputPath.string() + ".");
    }
    // A run the port was kept from before it sent anything: the link's box
    // said all there is.
    if (!told.empty()) notices_.dialogs.MessageBox(told, kPageFileErrorCaption, ui::MB_OK);
}

void PageFiles::SayCannotRead(const std::string& error) {
    // The message names the file and why ("Cannot read PATH: not a regular
    // file"); nothing was loaded or run.
    notices_.dialogs.MessageBox(error, kPageFileErrorCaption, ui::MB_OK);
}

bool PageFiles::WriteOrSay(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (platform::WriteFileAtomically(path, bytes, &error)) return true;
    // The message names the file and what failed; the old file is untouched.
    notices_.dialogs.MessageBox(error, kPageFileErrorCaption, ui::MB_OK);
    return false;
}

int32_t PageFiles::LoadCompareImage() {
    ui::FileDialogOptions options;
    options.filter = kOpenFilter;
    options.filterIndex = OpenDialog1FilterIndex;
    options.chosenFilterIndex = &OpenDialog1FilterIndex;
    const std::optional<std::string> chosen = notices_.dialogs.OpenFile(options);
    if (!chosen) return -1;
    if (OpenDialog1FilterIndex == kScriptFilter) return 1;
    std::string error;
    const std::optional<std::string> bytes = ReadPageBytes(*chosen, &error);
    if (!bytes) {
        notices_.dialogs.MessageBox("can't not open file!\n" + error, kPageFileErrorCaption, ui::MB_OK);
        return 1;
    }
    // A short file is refused whole: the reference loaded before stays.
    if (bytes->size() < kPageBytes) {
        notices_.dialogs.MessageBox("the file is incomplete", kPageFileErrorCaption, ui::MB_OK);
        return 1;
    }
    std::copy(bytes->begin(), bytes->end(), bench_.CompareImage.begin());
    return 0;
}

}  // namespace vex
