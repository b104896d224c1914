// The Control Register tab's read-all group: "Enable ReadAll", "ReadAll"
// with its "Reading . . ." box and progress, and the copy of the dump.

#include <QFont>
#include <QPalette>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/CompareAllWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/DumpCompare.h"
#include "bench/MainWindow.h"
#include "bench/ReadingMessageWindow.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "context/SettingsStore.h"
#include "device/BusRun.h"
#include "device/McuHalt.h"
#include "device/ReadAllDump.h"
#include "platform/AtomicFile.h"
#include "tools/GammaPage.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

constexpr int kHaltWaitMs = 50;
constexpr int kReadAllWidth = 844;
constexpr int kReadAllOnHeight = 592;
constexpr int kReadAllOffHeight = 565;
constexpr const char* kReadCaption = "Read (&F6)";
constexpr const char* kReadingCaption = "Reading . . .";
constexpr int kReadingFontPixels = 27;
// The system's gradient colour of an active caption, light blue.
constexpr ui::BgrColor kGradientActiveCaption = ui::Bgr(185, 209, 234);
constexpr const char* kNoAnswer = "Communication Problem,please check connection";
constexpr const char* kNoDumpYet = "You should read all registers first";
constexpr const char* kTextFilter = "Text files (*.txt)|*.txt";
constexpr const char* kOverwriteQuestion = "Same file is exited,recover it ?";
constexpr const char* kOverwriteCaption = "Notice:";
constexpr const char* kSaveOk = "Save OK";
constexpr const char* kSaveFail = "Save Fail";

// The chosen name is the dump file itself.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

}  // namespace

void ControlRegisterPage::BuildReadAllProgress(ui::TabSheet& sheet) {
    const int top = bbRead->y() + bbRead->height() + 10;
    ProgressBarReadAll = new ui::ProgressBar(&sheet);
    ProgressBarReadAll->SetBounds(bbStop->x(), top, bbRead->x() + bbRead->width() - bbStop->x(), 16);
    LabelReadStaus = ui::NewLabel(&sheet, "", ProgressBarReadAll->x() + ProgressBarReadAll->width() + 8, top);
    LabelReadStaus->resize(40, 16);
    ui::SetLongestTexts(*LabelReadStaus, {"100%"});
}

void ControlRegisterPage::ConnectReadAllHandlers() {
    CheckBoxDisableReadAll->OnClick = [this] { CheckBoxDisableReadAllClick(); };
    ReadAll->OnClick = [this] { ReadAllClick(); };
}

void ControlRegisterPage::CheckBoxDisableReadAllClick() {
    if (ApplyReadAllSwitch()) {
        if (frame_.sgTC->ActivePageIndex() == TfMainForm::kTabControlRegister) {
            frame_.SetClientSizeHoldingPage(kReadAllWidth, kReadAllOnHeight);
        }
        return;
    }
    LoadCompareFile->SetEnabled(false);
    ReadAll->SetEnabled(false);
    CompareAll->SetEnabled(false);
    frame_.SetClientSizeHoldingPage(kReadAllWidth, kReadAllOffHeight);
}

void ControlRegisterPage::ReadAllClick() {
    // A click queued while another bus operation yields starts nothing.
    if (readingBox == nullptr || !board_.StartBusActionWithoutNotice()) return;
    ReadAll->SetEnabled(false);
    board_.bus.ArmNotice();
    HaltMcuAndCheck(board_.bus, board_.LinkChoice());
    board_.clock.Sleep(kHaltWaitMs);
    // A compare shown from the dump before is out of date now.
    if (compareWindow != nullptr) compareWindow->Reset();

    TWaittingMessageBox& box = *readingBox;
    box.DumpPath = settings_.SystemFolder() / kReadAllDumpName;
    box.DumpResult = false;
    box.RunDump = [this](TWaittingMessageBox& shown) { return RunReadAllDump(shown); };
    box.TimerWaittingMessage.SetEnabled(true);
    box.ShowModal();
    // A box that closed before its timer ran leaves no tick behind.
    box.TimerWaittingMessage.SetEnabled(false);

    ReadAll->SetEnabled(true);
    if (box.DumpResult) {
        CurrentDumpPath = box.DumpPath.string();
        SaveReadAllCopy();
    }
}

bool ControlRegisterPage::RunReadAllDump(TWaittingMessageBox& box) {
    box.TimerWaittingMessage.SetEnabled(false);
    const QFont readFont = bbRead->font();
    const QPalette readPalette = bbRead->palette();
    QFont reading = readFont;
    reading.setPixelSize(kReadingFontPixels);
    QPalette readingPalette = readPalette;
    readingPalette.setColor(QPalette::ButtonText, ui::ToQColor(kGradientActiveCaption));
    bbRead->SetCaption(kReadingCaption);
    bbRead->setFont(reading);
    bbRead->setPalette(readingPalette);

    box.DumpResult = WriteReadAllDump(box.DumpPath);

    bbRead->SetCaption(kReadCaption);
    bbRead->setFont(readFont);
    bbRead->setPalette(readPalette);
    box.Close();
    return box.DumpResult;
}

bool ControlRegisterPage::WriteReadAllDump(const std::filesystem::path& path) {
    ProgressBarReadAll->SetPosition(0);
    LabelReadStaus->SetCaption("0%");
    board_.ProcessMessages();

    // The check and the dump are one bus operation, though the window
    // repaints between their steps; what it tells waits until it ends.
    std::optional<DumpResult> result;
    {
        const BusRun run(board_.bus);
        ReadAllDump dump(board_.bus, board_.clock);
        // A board that fell silent after the check names no model to dump.
        if (dump.HaltAndCheckLink(board_.LinkChoice()) && board_.models.Detect()) {
            SelectModelSlot();
            board_.ProcessMessages();
            result = dump.Run(board_.bus.ScalerType(), ModelSlot, [this](int percent) {
                ProgressBarReadAll->SetPosition(percent);
                LabelReadStaus->SetCaption(std::to_string(percent) + "%");
                board_.ProcessMessages();
            });
        }
    }
    // A printer port another program holds was told in its own box.
    if (!result) {
        if (!board_.bus.PortRefusedInAction()) notices_.dialogs.ShowMessage(kNoAnswer);
        return false;
    }
    // A dump that stopped writes nothing: the earlier file stays whole, and
    // the bar stays where the dump stopped.
    if (result->failure) {
        if (!board_.bus.PortRefusedInAction()) notices_.dialogs.ShowMessage(DumpFailureText(*result->failure));
        return false;
    }
    // The file is replaced whole: a failed write leaves the earlier dump.
    std::string error;
    if (!platform::WriteFileAtomically(path, result->text, &error)) {
        notices_.dialogs.ShowMessage("The register dump could not be written.\n" + error);
        return false;
    }
    return true;
}

void ControlRegisterPage::SaveReadAllCopy() {
    const std::filesystem::path dumpPath = settings_.SystemFolder() / kReadAllDumpName;
    std::error_code missing;
    if (!std::filesystem::is_regular_file(dumpPath, missing)) {
        notices_.dialogs.ShowMessage(kNoDumpYet);
        return;
    }
    GammaPage& gamma = *frame_.gamma;
    gamma.Btn_GTSave->SetEnabled(false);
    gamma.GT_SaveDlg.filter = kTextFilter;
    const std::optional<std::string> chosen = notices_.dialogs.SaveFile(gamma.GT_SaveDlg);
    if (chosen) {
        gamma.GT_SaveDlg.fileName = *chosen;
        std::string name = *chosen;
        // The test is case-sensitive: "copy.TXT" becomes "copy.TXT.txt".
        if (name.find(".txt") == std::string::npos) name += ".txt";
        const std::filesystem::path target(name);
        std::string error;
        const auto copy = [&] {
            std::string bytes;
            return platform::ReadWholeFile(dumpPath, bytes, &error, kMaxDumpFileBytes) &&
                   platform::WriteFileAtomically(target, bytes, &error);
        };
        const std::string saveFail = std::string(kSaveFail) + "\n";
        std::error_code absent;
        if (SameFile(target, dumpPath)) {
            notices_.dialogs.ShowMessage("This is the register dump itself; nothing was copied.");
        } else if (std::filesystem::exists(target, absent)) {
            const int answer =
                notices_.dialogs.MessageBox(kOverwriteQuestion, kOverwriteCaption, ui::MB_YESNO | ui::MB_ICONWARNING);
            // The copy replaces the file in one step, so a failed copy keeps it.
            if (answer == ui::IDYES && !copy()) notices_.dialogs.ShowMessage(saveFail + error);
        } else {
            notices_.dialogs.ShowMessage(copy() ? std::string(kSaveOk) : saveFail + error);
        }
    }
    gamma.Btn_GTSave->SetEnabled(true);
}

}  // namespace vex
