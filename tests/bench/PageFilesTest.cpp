// "Open File" and "Save File" on the simulated board: page files in and out of
// the page image and its grid, register scripts with their writes, reads and
// output files, and saves that cannot be written.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/MainWindow.h"
#include "bench/PageFiles.h"
#include "device/RegisterScript.h"
#include "link/HexText.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/FileContents.h"
#include "tests/support/RealFileDialogUser.h"
#include "tests/support/ShownMessageBoxes.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/UnreadFiles.h"
#include "ui/QtDialogs.h"

namespace {

using testing_support::Contents;
using testing_support::WriteBytes;

namespace fs = std::filesystem;
using testing_support::MainWindowBench;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

// Bench for the file tests. The constructor reads the page once, then stores in mark how many
// scaler writes there were so far. Writes() then returns only the register writes the test itself
// causes. Tests that change scaler values on purpose move mark forward again.
struct FilesBench : MainWindowBench {
    explicit FilesBench(ui::Dialogs* realDialogs = nullptr) : MainWindowBench(1, realDialogs) {
        // The setup read comes before mark is taken, so its own writes are never counted by
        // Writes().
        Main().controlRegister->bbRead->Click();
        mark = board.scaler.Writes().size();
        // Clearing after the setup read keeps that read out of the logs the tests check.
        ClearLogs();
    }
    fs::path Path(const std::string& name) const { return systemFolder / name; }
    vex::PageFiles& Files() { return *Main().pageFiles; }
    // The answer is queued before the click because the Save button asks the dialog during the
    // click; the bare name is placed in the system folder.
    void Save(const std::string& name) {
        dialogs.AnswerSaveFile(Path(name).string());
        Main().tlSave->Click();
    }
    // The page-file filter in the answer is what makes Open File load the bytes instead of running
    // them as a script.
    void OpenPage(const fs::path& file) {
        dialogs.AnswerOpenFile(file.string(), vex::PageFiles::kPageFileFilter);
        Main().tlOpen->Click();
    }
    // Runs a script; outputName answers the output dialog with that filter.
    void RunScript(const std::string& text, const std::string& outputName = {}, int outputFilter = 1) {
        // Every inline script goes to the same run.pro, so a later call replaces the earlier text.
        const fs::path script = Path("run.pro");
        WriteBytes(script, text);
        RunScriptFile(script, outputName, outputFilter);
    }
    void RunScriptFile(const fs::path& script, const std::string& outputName = {}, int outputFilter = 1) {
        dialogs.AnswerOpenFile(script.string(), vex::PageFiles::kScriptFilter);
        // A save answer is queued only when a name is given; a script without OUT records asks no
        // output dialog.
        if (!outputName.empty()) dialogs.AnswerSaveFile(Path(outputName).string(), outputFilter);
        Main().tlOpen->Click();
    }
    RegisterWrites Writes() const {
        const auto& all = board.scaler.Writes();
        // The slice starts at mark, so register writes made before the mark are left out.
        return {all.begin() + static_cast<long>(mark), all.end()};
    }
    // The image is copied into a string so it compares directly with file contents read as bytes.
    std::string PageBytes() { return {Main().bench.PageImage.begin(), Main().bench.PageImage.end()}; }
    size_t mark = 0;
};

// Byte i is (start + 7 * i) & 0xFF. For example, start 3 gives 3, 10, 17 and so on, wrapping past
// 0xFF. Because 7 is odd, any 256 consecutive bytes are all different, so a byte written to the
// wrong register shows.
std::string CountingBytes(size_t n, int start) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>((start + 7 * static_cast<int>(i)) & 0xFF));
    return bytes;
}

// Saving writes the 256 image bytes unchanged, and opening puts them back into the image and the
// grid without a single register write. On the IIC Device tab the opened file goes to the device
// grid, while the register grid keeps its old cells.
TEST(PageFiles, SaveThenOpenGivesTheSamePageInTheTabsGrid) {
    FilesBench f;
    const std::string page = CountingBytes(256, 3);
    std::copy(page.begin(), page.end(), f.Main().bench.PageImage.begin());
    f.Save("page");
    EXPECT_EQ(Contents(f.Path("page.ksx")), page);
    EXPECT_EQ(f.dialogs.Calls().at(0).file.filter, "KSX bench desk(*.ksx)|*.ksx");

    // The image is zeroed so the open has to restore every byte itself.
    f.Main().bench.PageImage.fill(0);
    f.OpenPage(f.Path("page.ksx"));
    EXPECT_EQ(f.PageBytes(), page);
    EXPECT_EQ(f.GridCells(), f.HexCells(f.Main().bench.PageImage));
    EXPECT_TRUE(f.Writes().empty()) << "a page file is not sent to the chip";

    // On the IIC Device tab the device grid shows it.
    f.PickTab(vex::TfMainForm::kTabIicDevice);
    // A different start makes the device bytes differ from the page bytes.
    const std::string device = CountingBytes(256, 100);
    WriteBytes(f.Path("device.ksx"), device);
    f.OpenPage(f.Path("device.ksx"));
    EXPECT_EQ(f.PageBytes(), device);
    // The device grid's cell (16,16) must show the file's last byte, 255.
    EXPECT_EQ(f.Main().iicDevice->sgIIC->Cells(16, 16), vex::HexByte(static_cast<uint8_t>(device[255])));
    // The register grid's last cell still shows the earlier page, not the device file.
    EXPECT_EQ(f.GridCells()[255], vex::HexByte(static_cast<uint8_t>(page[255]))) << "the register grid keeps its page";
}

// After a page change whose read failed the image still holds the page
// shown before: Save File shows no dialog, writes no file and says why. The
// IIC Device tab saves only the device it shows. Once the page comes whole
// it is saved.
TEST(PageFiles, SaveFileWritesOnlyThePageOrDeviceTheGridShows) {
    MainWindowBench f(9);  // pages behind register 0x9F
    vex::ControlRegisterPage& page = *f.Main().controlRegister;
    // This first read runs with the port connected, so page 0 is read whole.
    page.bbRead->Click();
    // With the printer port cut, the read that picking page 1 starts fails, and the status says
    // so.
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
    MainWindowBench::Pick(*page.PageSelect, 1);
    ASSERT_EQ(page.lbStatus->Caption(), "  Read failed");
    // The port is reconnected and the dialog log cleared, so the save below fails only because
    // page 1 was never read whole.
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, true);
    f.dialogs.ClearCalls();

    f.Main().tlSave->Click();  // a save dialog, which the test does not answer, would fail it
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Save File: the page shown, page 1, was not read whole; no file was written."});
    EXPECT_EQ(f.dialogs.Calls().back().caption, "error");
    // Not one .ksx file may exist in the folder, under any name.
    for (const auto& entry : fs::directory_iterator(f.systemFolder / "")) {
        EXPECT_NE(entry.path().extension(), ".ksx") << "no page file: " << entry.path();
    }

    // The IIC Device tab before its device was read: the image is a page.
    f.PickTab(vex::TfMainForm::kTabIicDevice);
    f.dialogs.ClearCalls();
    f.Main().tlSave->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Save File: the device shown, 0xA0, was not read whole; no file was written."});

    // Picking page 1 again, with the port back, reads it whole, so the next save is allowed.
    f.PickTab(vex::TfMainForm::kTabControlRegister);
    MainWindowBench::Pick(*page.PageSelect, 1);
    ASSERT_EQ(page.lbStatus->Caption(), "  O.K.");
    const fs::path file = f.systemFolder / "page1.ksx";
    f.dialogs.AnswerSaveFile(file.string());
    f.Main().tlSave->Click();
    // The saved file must match the simulated scaler's registers for page 1.
    const std::array<uint8_t, 256> pageOne = f.ScalerView();
    EXPECT_EQ(Contents(file), std::string(pageOne.begin(), pageOne.end()));
}

TEST(PageFiles, ASavedNameGetsTheExtensionUnlessItHoldsItAlready) {
    // Expected outcomes: ".ksx" is added unless the name already contains it, and the check is
    // case-sensitive. So "c.KSX" becomes "c.KSX.ksx", while "d.ksx.old" is kept as it is.
    const std::pair<const char*, const char*> names[] = {
        {"a", "a.ksx"},
        {"b.ksx", "b.ksx"},
        {"c.KSX", "c.KSX.ksx"},
        {"d.ksx.old", "d.ksx.old"},
    };
    FilesBench f;
    const std::string page = CountingBytes(256, 9);
    std::copy(page.begin(), page.end(), f.Main().bench.PageImage.begin());
    WriteBytes(f.Path("b.ksx"), std::string(1000, 'x'));  // replaced by exactly 256 bytes
    // The same page is saved under each name, and each resulting file must hold exactly that page.
    for (const auto& [chosen, written] : names) {
        f.Save(chosen);
        EXPECT_EQ(Contents(f.Path(written)), page) << chosen;
    }
    // The upper-case name itself is never created; only the name with ".ksx" added is.
    EXPECT_FALSE(fs::exists(f.Path("c.KSX")));
    // None of these names counts as an error.
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

// A 10-byte file replaces registers 0 to 9 only; registers 10 to 255 keep what the image held. A
// cancelled open dialog changes nothing and shows nothing.
TEST(PageFiles, AShortPageFileChangesOnlyItsOwnLengthAndACancelChangesNothing) {
    FilesBench f;
    const std::array<uint8_t, 256> before = f.Main().bench.PageImage;
    // The bytes wrap: 0xF0, 0xF7, 0xFE, then 0x105 & 0xFF = 0x05, and so on.
    const std::string tenBytes = CountingBytes(10, 0xF0);
    WriteBytes(f.Path("short.ksx"), tenBytes);
    f.OpenPage(f.Path("short.ksx"));
    for (int reg = 0; reg < 256; ++reg) {
        const uint8_t expected = reg < 10 ? static_cast<uint8_t>(tenBytes[reg]) : before[reg];
        EXPECT_EQ(f.Main().bench.PageImage[reg], expected) << reg;
    }
    EXPECT_EQ(f.GridCells(), f.HexCells(f.Main().bench.PageImage));

    const std::array<uint8_t, 256> loaded = f.Main().bench.PageImage;
    // A nullopt answer stands for the user cancelling the open dialog.
    f.dialogs.AnswerOpenFile(std::nullopt);
    f.Main().tlOpen->Click();
    EXPECT_EQ(f.Main().bench.PageImage, loaded);
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

// A page file, script or compare image that cannot be read is told, naming
// the file and why, and changes nothing. A FIFO or a sparse 1 GB file is
// refused before a byte is read: nothing waits on the FIFO, nothing reads the
// gigabyte.
TEST(PageFiles, AFileThatCannotBeReadIsToldAndChangesNothing) {
    // Each unreadable file is tried three ways: as a page file, as a script and as a compare
    // image. Each attempt must give its own message and leave the image, the compare image and the
    // registers untouched.
    FilesBench f;
    const fs::path fifo = testing_support::MakeFifo(f.Path("pipe.ksx"));
    // The sparse file is 1 << 30 = 1073741824 bytes. That is above both limits in the expected
    // reasons: 1048576 bytes for page files and compare images, and 16777216 bytes for scripts.
    const fs::path huge =
        testing_support::MakeSparseFile(f.Path("huge.ksx"), std::uintmax_t{1} << 30, "_SET, 0x01, _N, 0x10, 0x11,");
    const std::array<uint8_t, 256> image = f.Main().bench.PageImage;
    const std::array<uint8_t, 256> compare = f.Main().bench.CompareImage;
    // Each case holds the reason expected from the page and compare-image paths, and separately
    // the reason expected from the script path.
    const struct {
        fs::path file;
        std::string pageReason, scriptReason;
    } cases[] = {
        {f.Path("missing.ksx"), "No such file or directory", "No such file or directory"},
        {fifo, "not a regular file", "not a regular file"},
        {huge, "larger than 1048576 bytes", "larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        f.dialogs.ClearCalls();
        // The meter covers all three attempts, so a single byte read by any of them is reported.
        const testing_support::ReadMeter meter;
        f.OpenPage(c.file);
        f.RunScriptFile(c.file);
        // LoadCompareImage asks its own open dialog, answered here with the page-file filter; it
        // is expected to return 1.
        f.dialogs.AnswerOpenFile(c.file.string(), vex::PageFiles::kPageFileFilter);
        EXPECT_EQ(f.Files().LoadCompareImage(), 1);
        EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
        const std::string cannot = "Cannot read " + c.file.string() + ": ";
        // The messages come in the order of the attempts: page, script, compare image. The
        // compare-image message has "can't not open file!" and a line break in front of the same
        // text.
        EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{cannot + c.pageReason, cannot + c.scriptReason,
                                                                  "can't not open file!\n" + cannot + c.pageReason}));
        // Every message box these attempts show must have the caption "error".
        for (const ui::DialogCall& call : f.dialogs.Calls()) {
            if (call.kind == ui::DialogKind::MessageBox) {
                EXPECT_EQ(call.caption, "error") << call.text;
            }
        }
        EXPECT_EQ(f.Main().bench.PageImage, image);
        EXPECT_EQ(f.Main().bench.CompareImage, compare);
        EXPECT_TRUE(f.Writes().empty());
    }

    // A file the user may not read (root is made another user first).
    const fs::path locked = f.Path("locked.ksx");
    WriteBytes(locked, CountingBytes(256, 1));
    // Only the owner's write bit is left, so no one but root can read the file.
    fs::permissions(locked, fs::perms::owner_write);
    // The check runs in the unprivileged user's process, so its result comes back as one string.
    // The messages are joined by "|", and "changed: " is put in front if the image or the
    // registers changed.
    const std::string shown = testing_support::RunUnprivileged([&] {
        f.dialogs.ClearCalls();
        f.OpenPage(locked);
        f.RunScriptFile(locked);
        const std::vector<std::string> messages = f.dialogs.Messages();
        std::string joined;
        for (const std::string& message : messages) joined += message + "|";
        return f.Main().bench.PageImage == image && f.Writes().empty() ? joined : "changed: " + joined;
    });
    const std::string cannot = "Cannot read " + locked.string() + ": Permission denied|";
    // Both the page open and the script run must report the same permission error.
    EXPECT_EQ(shown, cannot + cannot);
}

TEST(PageFiles, ASaveThatCannotBeWrittenSaysSoAndKeepsTheOldFile) {
    FilesBench f;
    const fs::path folder = f.Path("locked");
    fs::create_directory(folder);
    const fs::path old = folder / "old.ksx";
    WriteBytes(old, "old bytes");
    // No write bit is left on the folder, so a non-root user can neither replace old.ksx nor
    // create any file next to it.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The image is filled with 0x5A, so any written file would differ from "old bytes".
    f.Main().bench.PageImage.fill(0x5A);
    // The user cannot write into the folder (root is made another user first).
    // What the child process answers: the messages it was shown.
    const std::string shown = testing_support::RunUnprivileged([&] {
        f.dialogs.AnswerSaveFile(old.string());
        f.Main().tlSave->Click();
        const std::vector<std::string> messages = f.dialogs.Messages();
        // When the count is not exactly one, the count itself is returned, so the check below
        // fails visibly.
        return messages.size() == 1 ? messages.front() : "messages: " + std::to_string(messages.size());
    });
    EXPECT_NE(shown.find("Cannot write " + old.string()), std::string::npos) << shown;
    EXPECT_EQ(Contents(old), "old bytes");
    size_t entries = 0;
    // Exactly one entry, old.ksx, may remain in the folder.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left";
    // Write permission is given back to the folder before the next step.
    fs::permissions(folder, fs::perms::owner_all);

    // A folder in the way of the name: the same message, nothing changes.
    fs::create_directory(f.Path("taken.ksx"));
    f.Save("taken.ksx");
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_NE(f.dialogs.Messages()[0].find("taken.ksx"), std::string::npos);
    // The directory is still there, not replaced by a file.
    EXPECT_TRUE(fs::is_directory(f.Path("taken.ksx")));
}

TEST(RegisterScripts, EachScriptWritesExactlyItsRegisters) {
    struct Case {
        const char* name;
        const char* script;
        RegisterWrites writes;
    };
    const Case cases[] = {
        {"no header marker: nothing", "_SET, 0x01, _N, 0x10, 0x55,\r\n_END,", {}},
        {"count 0 writes once", "*/\n_SET, 0x00, _N, 0x10, 0x55,\n_END,", {{0x10, 0x55}}},
        {"auto-increment wraps after 0xFF", "rules\r\n*/\r\n_SET,  0x03,  _A,  0xFE,  0x01,  0x02,  0x03,  \r\n_END,",
         {{0xFE, 0x01}, {0xFF, 0x02}, {0x00, 0x03}}},
        {"a fixed register", "*/\n_SET, 0x02, _N, 0x40, 0x0A, 0x0B,\n_END,", {{0x40, 0x0A}, {0x40, 0x0B}}},
        {"lower-case a is a fixed register", "*/\n_SET, 0x02, _a, 0x40, 0x0A, 0x0B,", {{0x40, 0x0A}, {0x40, 0x0B}}},
        {"END ends the run", "*/\n_SET, 0x01, _N, 0x10, 0x11,\n_END,\n_SET, 0x01, _N, 0x12, 0x33,", {{0x10, 0x11}}},
        {"the end of the text ends the run", "*/\n_SET, 0x01, _N, 0x10, 0x11,\n", {{0x10, 0x11}}},
        {"0x5, reads 5", "*/\n_SET, 0x01, _N, 0x10, 0x5,\n_END,", {{0x10, 0x05}}},
        {"the third digit of 0x123 is skipped", "*/\n_SET, 0x02, _A, 0x10, 0x123, 0x45,", {{0x10, 0x12}, {0x11, 0x45}}},
        {"00x is no marker", "*/\n_SET, 0x01, _N, 0x10, 00x77, 0x66,", {{0x10, 0x66}}},
    };
    for (const Case& c : cases) {
        FilesBench f;
        // No output name is given, so no save answer is queued.
        f.RunScript(c.script);
        EXPECT_EQ(f.Writes(), c.writes) << c.name;
        // The only dialog call allowed is the script's open dialog.
        EXPECT_TRUE(f.dialogs.Calls().size() == 1) << c.name << ": no output dialog without OUT records";
    }
}

TEST(RegisterScripts, TheOutputFilesHoldWhatWasReadAndTheScriptOutputWritesItBack) {
    const fs::path fixtures = BENCHDESK_SCRIPT_FIXTURES;
    FilesBench f;
    const std::pair<uint8_t, uint8_t> values[] = {{0x10, 0x1A}, {0x11, 0x2B}, {0x12, 0x3C}, {0x20, 0xD4}};
    // mark is moved past these Set calls, so Writes() counts only what the scripts do.
    for (const auto& [reg, value] : values) f.board.scaler.Set(reg, value);
    f.mark = f.board.scaler.Writes().size();

    f.RunScriptFile(fixtures / "capture.pro", "out.pat", 1);  // the name gets a second ".pat"
    // The output is compared byte for byte with the expected fixture.
    EXPECT_EQ(Contents(f.Path("out.pat.pat")), Contents(fixtures / "capture-expected.pat"));
    // Filter 2 gives the script form of the output, with ".pro" added to "out".
    f.RunScriptFile(fixtures / "capture.pro", "out", 2);
    EXPECT_EQ(Contents(f.Path("out.pro")), Contents(fixtures / "capture-expected.pro"));
    // Two runs, each with one open dialog and one output dialog, give four calls.
    ASSERT_EQ(f.dialogs.Calls().size(), 4u) << "one output dialog per run";
    EXPECT_EQ(f.dialogs.Calls()[1].file.filter, "Test Pattenl(*.pat)|*.pat|Registerl(*.pro)|*.pro");
    EXPECT_TRUE(f.Writes().empty()) << "OUT records only read";

    // The registers are zeroed first, so running the saved .pro must bring the captured values
    // back.
    for (const auto& [reg, value] : values) f.board.scaler.Set(reg, 0);
    f.mark = f.board.scaler.Writes().size();
    f.RunScriptFile(f.Path("out.pro"));
    EXPECT_EQ(f.dialogs.Calls().at(4).file.filterIndex, 2) << "the open dialog shows the filter last chosen";
    // The five writes, with 0x20 twice, come from what the capture fixture's output holds.
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0x10, 0x1A}, {0x11, 0x2B}, {0x12, 0x3C}, {0x20, 0xD4}, {0x20, 0xD4}}));
    for (const auto& [reg, value] : values) EXPECT_EQ(f.ScalerView()[reg], value) << int(reg);
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

// If the output dialog is cancelled, the run goes on: OUT records read into nothing, and _SET
// records still write. A single message is shown for the whole run, even with two OUT records.
TEST(RegisterScripts, WithoutAnOutputFileTheRunGoesOnAndSaysSoOnce) {
    FilesBench f;
    f.dialogs.AnswerOpenFile(f.Path("run.pro").string(), vex::PageFiles::kScriptFilter);
    f.dialogs.AnswerSaveFile(std::nullopt);
    WriteBytes(f.Path("run.pro"),
               "*/\n_OUT, 0x01, _N, 0x10,\n_SET, 0x01, _N, 0x11, 0x77,\n_OUT, 0x01, _N, 0x10,\n_END,");
    f.Main().tlOpen->Click();
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0x11, 0x77}}));
    EXPECT_EQ(f.dialogs.Messages().size(), 1u);
    size_t files = 0;
    // The folder must hold only the system, program and script files, which are three entries.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(f.systemFolder.path())) ++files;
    EXPECT_EQ(files, 3u) << "system, program and the script: no output file";

    // An output that cannot be written: the run is done, the message names it.
    fs::create_directory(f.Path("busy.pat"));
    f.RunScript("*/\n_OUT, 0x01, _N, 0x10,\n_SET, 0x01, _N, 0x12, 0x78,", "busy", 1);
    // mark was not moved, so the earlier 0x11 write is still counted alongside the new 0x12 write.
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0x11, 0x77}, {0x12, 0x78}}));
    ASSERT_EQ(f.dialogs.Messages().size(), 2u);
    EXPECT_NE(f.dialogs.Messages()[1].find("busy.pat"), std::string::npos);
}

TEST(RegisterScripts, AScriptIsCheckedWholeAndABusFailureStopsTheRunNamingTheRecord) {
    struct Case {
        const char* name;
        const char* script;
        std::string message;
        RegisterWrites writes;
        int loseSlaveAfter = -1;  // a register whose write takes the debug slave away
    };
    const std::string nothing = " Nothing was written.";
    const Case cases[] = {
        {"bad word", "*/\n_OUT, 0x01, _N, 0x10,\n_SET, 0x01, _N, 0x10, 0x11,\n_SOT, 0x01, _N, 0x12, 0x22,\n_END,",
         "Line 4: \"_SOT\" is not a record: a record is _SET, _OUT or _END." + nothing, {}},
        {"lower-case word", "*/\n_SET, 0x01, _N, 0x10, 0x11,\n_set, 0x01, _N, 0x11, 0x22,",
         "Line 3: \"_set\" is not a record: a record is _SET, _OUT or _END." + nothing, {}},
        {"short record before the next",
         "*/\n_SET, 0x01, _N, 0x10, 0x11,\n_SET, 0x03, _A, 0x20, 0x01, 0x02,\n_SET, 0x01, _N, 0x30, 0x33,\n_END,",
         "Line 3: the _SET record is cut short: its data byte 3 of 3 is missing." + nothing, {}},
        {"short record at the end", "*/\n_SET, 0x01, _N, 0x10, 0x44,\n_OUT, 0x01, _N",
         "Line 3: the _OUT record is cut short: its register is missing." + nothing, {}},
        {"word cut short", "*/\n_SET, 0x01, _N, 0x10, 0x44,\n_SE",
         "Line 3: the script ends inside a record word." + nothing, {}},
        {"bad hex data", "*/\n_SET, 0x01, _N, 0x10, 0x11,\n\n_SET, 0x02, _A, 0x12,\n  0x21, 0xG2,\n_END,",
         "Line 5: \"0xG2\" is not a hex value (data byte 2 of 2)." + nothing, {}},
        {"bad hex register", "*/\n_SET, 0x01, _N, 0xZZ, 0x11,", "Line 2: \"0xZZ\" is not a hex value (register)." + nothing,
         {}},
        {"a failed write", "*/\n_SET, 0x01, _N, 0x10, 0x11,\n_SET, 0x02, _A, 0x20, 0x21, 0x22,\n_SET, 0x01, _N, 0x30, 0x33,",
         "Line 3: the write of register 0x20 failed; the script stopped there.", {{0x10, 0x11}}, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilesBench f;
        // The debug slave leaves the PC's bus once that register was written.
        std::optional<testing_support::FaultOnWrite> lose;
        // Only the failing-write case sets up a fault, so the refused scripts run on a working
        // bus.
        if (c.loseSlaveAfter >= 0) {
            lose.emplace(f.board, static_cast<uint8_t>(c.loseSlaveAfter), std::nullopt,
                         testing_support::DebugSlaveGoesSilent(f.board));
        }
        f.RunScript(c.script);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(f.Writes(), c.writes);
        // The bus: nothing of a refused script; nothing past the failing
        // write of a run.
        if (c.loseSlaveAfter < 0) {
            // A script refused by the check sends no transaction at all.
            EXPECT_TRUE(f.Transactions().empty());
        } else {
            // The 0x10 write goes out as two acknowledged transactions, and the 0x20 write as the
            // same pair without acknowledgement. Nothing of 0x22 or of the 0x30 record follows.
            EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @6A+ 01+ 10+ P", "S @6A+ 00+ 11+ P",
                                                                  "S @6A- 01- 20- P", "S @6A- 00- 21- P"}));
        }
    }
}

// Lines are counted as the check goes: in a script of a megabyte the last
// record and an error after it are named by their own lines.
TEST(RegisterScripts, TheCheckOfALargeScriptNamesTheLinesAtItsEnd) {
    std::string script = "/*\r\nmany writes\r\n*/\r\n";
    int line = 4;
    size_t records = 0;
    for (; script.size() < (size_t{1} << 20); ++line, ++records) script += "_SET,  0x01,  _N,  0x10,  0x11,  \r\n";
    // The check is called directly, with no board and no dialog.
    const vex::CheckedScript whole = vex::CheckRegisterScript(script + "_END,");
    ASSERT_EQ(whole.records.size(), records);
    EXPECT_EQ(whole.records.back().line, line - 1);
    const vex::CheckedScript wrong = vex::CheckRegisterScript(script + "_SOT,");
    EXPECT_EQ(wrong.error, "Line " + std::to_string(line) + ": \"_SOT\" is not a record: a record is _SET, _OUT or _END.");
}

// A run that fails part-way saves nothing: an output file the user chose
// keeps its bytes (a capture cut short would end in "_END," like a whole
// one), a new name gets no file, and the message says so.
TEST(RegisterScripts, ARunThatFailsPartWayLeavesTheChosenOutputAsItWas) {
    const std::string script = "*/\n_OUT, 0x01, _N, 0x10,\n_SET, 0x01, _N, 0x40, 0x04,\n_OUT, 0x02, _A, 0x10,\n_END,";
    const struct {
        int filter;
        const char* written;
        bool existed;
    } cases[] = {{1, "out.pat", true}, {2, "out.pro", true}, {1, "out.pat", false}, {2, "out.pro", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.written) + (c.existed ? " over a good file" : " new"));
        FilesBench f;
        f.board.scaler.Set(0x10, 0x1A);
        const std::string good = "the capture of an earlier run\r\n";
        if (c.existed) WriteBytes(f.Path(c.written), good);
        testing_support::FaultOnWrite lose(f.board, 0x40, std::nullopt, testing_support::DebugSlaveGoesSilent(f.board));
        f.RunScript(script, "out", c.filter);
        EXPECT_EQ(f.dialogs.Messages(),
                  std::vector<std::string>{"Line 4: the read of 2 registers from 0x10 failed; the script stopped there. "
                                           "No output was written to " + f.Path(c.written).string() + "."});
        if (c.existed) {
            EXPECT_EQ(Contents(f.Path(c.written)), good);
        } else {
            EXPECT_FALSE(fs::exists(f.Path(c.written)));
        }
        size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(f.systemFolder.path())) ++entries;
        // Only the system, program and script files, plus the pre-written output when there is
        // one, may exist; no temporary file is left behind.
        EXPECT_EQ(entries, c.existed ? 4u : 3u) << "system, program, the script and the old output only";
    }
}

// The program with its real file dialogs, and a user in front of them.
struct RealDialogs {
    ui::QtDialogs qt{"Quorvex Bench Desk"};
};
// RealDialogs is listed first among the bases, so qt is constructed before FilesBench's
// constructor receives its address.
struct RealDialogFilesBench : RealDialogs, FilesBench {
    RealDialogFilesBench() : FilesBench(&qt) {}
    testing_support::RealFileDialogUser user;
};

// The file type picked in the open dialog decides what happens to the same file. The script type
// runs it, writing registers over the bus. The page-file type loads its bytes into the image and
// grid and writes nothing.
TEST(PageFilesThroughTheRealDialog, TheFileTypePickedDecidesWhetherAFileRunsOrLoads) {
    RealDialogFilesBench f;
    const fs::path script = f.Path("run.pro");
    const std::string text = "*/\n_SET, 0x02, _A, 0x10, 0x5A, 0xA5,\n_END,";
    WriteBytes(script, text);
    const std::array<uint8_t, 256> before = f.Main().bench.PageImage;

    f.user.Answer(vex::PageFiles::kScriptFilter, script.string());
    f.Main().tlOpen->Click();
    EXPECT_EQ(f.Writes(), (RegisterWrites{{0x10, 0x5A}, {0x11, 0xA5}}));
    const auto t = f.Transactions();
    EXPECT_NE(std::find(t.begin(), t.end(), "S @6A+ 00+ A5+ P"), t.end()) << "the script's writes on the bus";
    EXPECT_EQ(f.Main().bench.PageImage, before) << "a script is not loaded";

    // The same file through the page-file type: its bytes are the page.
    f.mark = f.board.scaler.Writes().size();
    f.ClearLogs();
    f.user.Answer(vex::PageFiles::kPageFileFilter, script.string());
    f.Main().tlOpen->Click();
    EXPECT_TRUE(f.Writes().empty());
    EXPECT_TRUE(f.Transactions().empty());
    // The file is shorter than 256 bytes, so only the image's first text.size() bytes are
    // compared.
    EXPECT_EQ(f.PageBytes().substr(0, text.size()), text);
    EXPECT_EQ(f.GridCells()[0], vex::HexByte(static_cast<uint8_t>(text[0])));

    // Both open dialogs must have offered exactly these two types.
    const QStringList openTypes{"KSX bench desk(*.ksx)", "KSX bench desk(*.pro)"};
    EXPECT_EQ(f.user.TypeLists(), (std::vector<QStringList>{openTypes, openTypes}));
}

TEST(PageFilesThroughTheRealDialog, TheOutputTypePickedDecidesTheOutputsKind) {
    RealDialogFilesBench f;
    f.board.scaler.Set(0x10, 0x1A);
    const fs::path script = f.Path("capture.pro");
    WriteBytes(script, "*/\n_OUT, 0x01, _N, 0x10,\n_END,");

    f.user.Answer(vex::PageFiles::kScriptFilter, script.string());
    f.user.Answer(1, f.Path("out").string());
    f.Main().tlOpen->Click();
    // Output type 1 writes the pattern line for the one register read.
    EXPECT_EQ(Contents(f.Path("out.pat")), "30 01 10 1a \r\n");

    f.user.Answer(vex::PageFiles::kScriptFilter, script.string());
    f.user.Answer(2, f.Path("out").string());
    f.Main().tlOpen->Click();
    const std::string replay = Contents(f.Path("out.pro"));
    // rfind with position 0 checks that the header starts the file.
    EXPECT_EQ(replay.rfind(std::string(vex::ScriptOutputHeader()), 0), 0u);
    // The value read back appears in lower-case hex in the replayed _SET record.
    EXPECT_NE(replay.find("_SET,  0x01,  _N,  0x10,  0x1a,"), std::string::npos);
    EXPECT_EQ(f.user.TypeLists().at(1), (QStringList{"Test Pattenl(*.pat)", "Registerl(*.pro)"}));
}

// A run that fails part-way, its output chosen in the real dialog over a
// file that is there: the file stays byte for byte, and the real message box
// says that no output was written. The user reads each box and closes it.
TEST(PageFilesThroughTheRealDialog, ARunThatFailsPartWayLeavesTheChosenOutputAsItWas) {
    // The output is chosen in the real dialog over a file that already exists, and the run then
    // fails part-way. The file must stay byte for byte, and the real message box must say no
    // output was written.
    RealDialogFilesBench f;
    f.board.scaler.Set(0x10, 0x1A);
    const fs::path script = f.Path("capture.pro");
    WriteBytes(script, "*/\n_OUT, 0x01, _N, 0x10,\n_SET, 0x01, _N, 0x40, 0x04,\n_OUT, 0x02, _A, 0x10,\n_END,");
    const std::string good = "the capture of an earlier run\r\n";
    WriteBytes(f.Path("out.pro"), good);
    const testing_support::FaultOnWrite lose(f.board, 0x40, std::nullopt, testing_support::DebugSlaveGoesSilent(f.board));
    std::vector<std::string> boxes;
    QTimer reader;
    // A zero-interval timer also fires inside the modal box's own event loop. So each box shown is
    // read and accepted there, and the click can return.
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&boxes] {
        for (QMessageBox* box : testing_support::ShownMessageBoxes()) {
            boxes.push_back(box->text().toStdString());
            box->accept();
        }
    });
    reader.start();
    f.user.Answer(vex::PageFiles::kScriptFilter, script.string());
    f.user.Answer(2, f.Path("out").string());
    f.Main().tlOpen->Click();
    reader.stop();
    // Exactly one box may have been shown during the run.
    EXPECT_EQ(boxes, std::vector<std::string>{"Line 4: the read of 2 registers from 0x10 failed; the script stopped "
                                              "there. No output was written to " + f.Path("out.pro").string() + "."});
    EXPECT_EQ(Contents(f.Path("out.pro")), good);
}

}  // namespace
