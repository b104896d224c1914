// The "blockmule" window offscreen: the load buttons' directions and
// dialogs, Transfer in each direction with its file and shown text, and the
// transfers it refuses.

#include <QApplication>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "burner/blockmule/BlockFiles.h"
#include "burner/blockmule/ConverterWindow.h"
#include "tests/edid/EdidFixtures.h"
#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/UnreadFiles.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Memo.h"
#include "ui/RadioButton.h"
#include "tests/support/WindowCheck.h"

namespace blockmule {
namespace {

using testing_support::Contents;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Loads the shared EDID fixture block used for every file written in these tests.
Block Fixture() { return testing_support::LoadEdidBlock("digital128.hex"); }

// Formats each byte with one per-byte item function, as the file writers expect.
BlockItems Items(const Block& block, std::string (*item)(uint8_t)) {
    BlockItems items;
    for (int i = 0; i < kBlockBytes; ++i) items[static_cast<size_t>(i)] = item(block[static_cast<size_t>(i)]);
    return items;
}

// Member order matters: folder and dialogs are declared before window, so both exist when the
// constructor hands them to Form1. "prog" under the temp folder is the program folder that the
// dialogs start in.
struct ConverterFixture {
    ConverterFixture() : window(dialogs, (folder / "prog").string()) {}

    // Presses a load button, choosing `path` in its dialog.
    void Load(ui::Button* button, const std::filesystem::path& path) {
        // The dialog answer is queued before the click that opens the dialog.
        dialogs.AnswerOpenFile(path.string());
        button->Click();
        // No override cursor may remain after a load, so a busy cursor set while loading must be
        // restored on every path, refusals included.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // Writes the text into the temp folder and returns its full path, ready to be chosen in a
    // dialog.
    std::string Write(const std::string& name, const std::string& text) {
        WriteBytes(folder / name, text);
        return (folder / name).string();
    }

    TempFolder folder;
    testing_support::TestDialogs dialogs;
    Form1 window;
};

TEST(ConverterWindow, LoadButtonsOfTheWrongDirectionSayWhichToSelect) {
    ConverterFixture f;
    struct Case {
        ui::RadioButton* option;
        ui::Button* button;
        const char* message;  // empty: the dialog opens
    };
    Form1& w = f.window;
    // Going by the messages, Option1 converts code to edit, Option2 edit to code, Option3 edit to
    // writer and Option4 writer to edit. Command1 loads a code file, Command2 an edit file and
    // Command4 a writer file. A button that does not fit the checked direction shows a message
    // instead of a dialog.
    const Case cases[] = {
        {w.Option1, w.Command4, "please select Ddc Writer File ---> Ddc Edit File"},
        {w.Option1, w.Command2, "please select Ddc Edit File ---> Code File or Ddc Edit File ---> Ddc Writer File"},
        {w.Option4, w.Command2, "please select Ddc Edit File ---> Code File or Ddc Edit File ---> Ddc Writer File"},
        {w.Option2, w.Command1, "please select Code File ---> Ddc Edit File"},
        {w.Option3, w.Command2, ""},
        {w.Option2, w.Command2, ""},
    };
    for (const auto& c : cases) {
        // Clearing the record lets each case see exactly one dialog or message call.
        f.dialogs.ClearCalls();
        c.option->SetChecked(true);
        // A cancelled answer lets the dialog open without loading anything.
        if (*c.message == '\0') f.dialogs.AnswerOpenFile(std::nullopt);
        c.button->Click();
        ASSERT_EQ(f.dialogs.Calls().size(), 1u);
        if (*c.message == '\0') {
            const auto& options = f.dialogs.Calls()[0].file;
            // The edit-file dialog filters on .dat and starts in the program folder given to the
            // window.
            EXPECT_EQ(options.filter, "Data file (*.dat) |*.dat");
            EXPECT_EQ(options.defaultExt, "dat");
            EXPECT_EQ(options.initialDir, (f.folder / "prog").string());
        } else {
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message});
        }
    }
    EXPECT_EQ(w.Text2->Text(), "") << "a cancelled load changes nothing";
}

TEST(ConverterWindow, EachDirectionWritesItsFileNextToTheInputAndShowsTheItems) {
    ConverterFixture f;
    Form1& w = f.window;
    const Block block = Fixture();
    const std::string cod = f.Write("mon.cod", CodeFileText(Items(block, CodeItem)));
    const std::string dat = f.Write("edid.data", EditFileText(Items(block, EditItem)));
    const std::string code = f.Write("edid.code", CodeFileText(Items(block, CodeItem)));
    const std::string bin = f.Write("mon.bin", WriterFileText(MakeWriterHeaderLines(block), Items(block, WriterItem)));

    struct Case {
        ui::RadioButton* option;
        ui::Button* load;
        std::string input;
        std::string output;
        std::string fileText;
        size_t lines, width;
        std::string firstLine;
    };
    // Output names replace the input's last three characters with the new extension: "mon.cod"
    // gives "mon.dat", and "edid.data" keeps "edid.d" before "cod". For edit to writer, the box
    // shows 16 lines of 8 comma items rather than the 21-line file. For writer to edit, it shows
    // 16 lines of 8 items, while the file has 8 lines of 16.
    const Case cases[] = {
        {w.Option1, w.Command1, cod, "mon.dat", EditFileText(Items(block, EditItem)), 8, 48,
         "00 FF FF FF FF FF FF 00 46 D8 34 12 01 00 00 00 "},
        {w.Option2, w.Command2, dat, "edid.dcod", CodeFileText(Items(block, CodeItem)), 16, 40,
         "0x00,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0x00,"},
        {w.Option3, w.Command2, dat, "edid.dbin",
         WriterFileText(MakeWriterHeaderLines(block), Items(block, WriterItem)), 16, 24, "00,FF,FF,FF,FF,FF,FF,00,"},
        {w.Option4, w.Command4, bin, "mon.dat", EditFileText(Items(block, EditItem)), 16, 24,
         "00 FF FF FF FF FF FF 00 "},
        // The last three characters give way to the extension, whatever they are.
        {w.Option1, w.Command1, code, "edid.cdat", EditFileText(Items(block, EditItem)), 8, 48,
         "00 FF FF FF FF FF FF 00 46 D8 34 12 01 00 00 00 "},
    };
    for (const auto& c : cases) {
        // Removing the output first ensures that the contents checked were written by this
        // transfer.
        std::filesystem::remove(f.folder / c.output);
        c.option->SetChecked(true);
        f.Load(c.load, c.input);
        w.Command3->Click();
        // An empty message list means the transfer went through without a refusal.
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{}) << c.output;
        EXPECT_EQ(Contents(f.folder / c.output), c.fileText) << c.output;
        const auto shown = w.Text3->Lines();
        ASSERT_EQ(shown.size(), c.lines) << c.output;
        for (const auto& line : shown) EXPECT_EQ(line.size(), c.width) << c.output;
        EXPECT_EQ(shown[0], c.firstLine);
    }
    // After the last case, a code load, only the code box holds a path; the edit and writer boxes
    // filled earlier are empty again.
    EXPECT_EQ(w.Text1->Text(), code);
    EXPECT_EQ(w.Text2->Text(), "");
    EXPECT_EQ(w.Text4->Text(), "");
}

TEST(ConverterWindow, RefusedLoadsAndTransfersWriteNothingAndChangeNothing) {
    ConverterFixture f;
    Form1& w = f.window;
    const Block block = Fixture();
    const std::string cod = f.Write("mon.cod", CodeFileText(Items(block, CodeItem)));
    const std::string bad = f.Write("bad.cod", "0xA,\r\n");
    f.Write("mon.dat", "old");

    // Before any load.
    w.Command3->Click();
    // A bad file: its message, and nothing loaded.
    f.Load(w.Command1, bad);
    // A transfer after the refused load still asks for a code file, so the refusal loaded nothing.
    w.Command3->Click();
    // Three messages in order: the transfer before any load, the read fault for bad.cod, and the
    // second transfer.
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{"please load the Code File first",
                                                              "Cannot read " + bad + ": line 1: item 1 \"0xA\" is not 0x and two hex digits",
                                                              "please load the Code File first"}));
    EXPECT_EQ(w.Text1->Text(), "");
    // The existing mon.dat keeps its old text, and no output is made for the bad file.
    EXPECT_EQ(Contents(f.folder / "mon.dat"), "old");
    EXPECT_FALSE(std::filesystem::exists(f.folder / "bad.dat"));

    // A good code file, then a refused one: the good one stays loaded.
    f.dialogs.ClearCalls();
    f.Load(w.Command1, cod);
    // A refused load after a good one keeps the good path in the box and its bytes in the buffer.
    f.Load(w.Command1, bad);
    EXPECT_EQ(w.Text1->Text(), cod);
    EXPECT_EQ(w.Buffers().CodeBytes, block);

    // The code file's buffer is not the source of the other directions.
    f.dialogs.ClearCalls();
    // Option3 and Option4 read from the edit and writer buffers, which are empty, so the loaded
    // code file does not let either one write.
    w.Option3->SetChecked(true);
    w.Command3->Click();
    w.Option4->SetChecked(true);
    w.Command3->Click();
    EXPECT_EQ(f.dialogs.Messages(), (std::vector<std::string>{"please load the Ddc Edit File first",
                                                              "please load the Ddc Writer File first"}));
    EXPECT_EQ(Contents(f.folder / "mon.dat"), "old");
    EXPECT_FALSE(std::filesystem::exists(f.folder / "mon.bin"));

    // A code file named ".dat" would be replaced by its own output.
    const std::string datAsCode = f.Write("code.dat", CodeFileText(Items(block, CodeItem)));
    f.dialogs.ClearCalls();
    w.Option1->SetChecked(true);
    // This code file's own name ends in dat, so its output path equals its input; the transfer is
    // refused and the input keeps its text.
    f.Load(w.Command1, datAsCode);
    w.Command3->Click();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"The output would replace the input file: " + datAsCode});
    EXPECT_EQ(Contents(datAsCode), CodeFileText(Items(block, CodeItem)));

    // An output that cannot be written keeps what is there.
    std::filesystem::remove(f.folder / "mon.dat");
    // A directory at the output path makes the write fail, and the directory survives.
    std::filesystem::create_directory(f.folder / "mon.dat");
    f.dialogs.ClearCalls();
    f.Load(w.Command1, cod);
    w.Command3->Click();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Cannot write " + (f.folder / "mon.dat").string() + ": it is a folder"});
    EXPECT_TRUE(std::filesystem::is_directory(f.folder / "mon.dat"));

    // A full disk: the message, and the old output as it was.
    std::filesystem::remove(f.folder / "mon.dat");
    f.Write("mon.dat", "old");
    f.dialogs.ClearCalls();
    {
        // The limit caps written files at 64 bytes for its scope, below the 8 lines of 50 bytes an
        // edit file needs. The write fails with the system's "File too large" text, and the old
        // contents stay.
        const testing_support::FileSizeLimit disk(64);
        w.Command3->Click();
    }
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"Cannot write " + (f.folder / "mon.dat").string() + ": File too large"});
    EXPECT_EQ(Contents(f.folder / "mon.dat"), "old");
}

TEST(ConverterWindow, AHugeFileOrAFifoIsRefusedUnreadAndBytesAreShownEscaped) {
    ConverterFixture f;
    Form1& w = f.window;
    const Block block = Fixture();
    const std::string cod = f.Write("mon.cod", CodeFileText(Items(block, CodeItem)));
    f.Load(w.Command1, cod);
    // The sparse file exceeds the 8192-byte limit and the FIFO is no regular file; the meter must
    // report each as refused unread.
    const std::string big = testing_support::MakeSparseFile(f.folder / "big.cod").string();
    const std::string fifo = testing_support::MakeFifo(f.folder / "fifo.cod").string();
    // Folder names are captured to show that a refused load leaves no new file behind.
    const auto namesBefore = f.folder.Names();

    const std::pair<std::string, std::string> cases[] = {
        {big, "Cannot read " + big + ": larger than 8192 bytes"},
        {fifo, "Cannot read " + fifo + ": not a regular file"},
    };
    for (const auto& [path, message] : cases) {
        f.dialogs.ClearCalls();
        const testing_support::ReadMeter meter;
        f.Load(w.Command1, path);
        EXPECT_TRUE(meter.RefusedUnread()) << path << ": " << meter.Report();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{message});
        EXPECT_EQ(w.Text1->Text(), cod);
        EXPECT_EQ(w.Buffers().CodeBytes, block);
        EXPECT_EQ(f.folder.Names(), namesBefore);
    }

    // A small file's NUL bytes are quoted as \x00, never raw.
    const std::string nul = f.Write("nul.cod", std::string("0x\0\0,\r\n", 7));
    f.dialogs.ClearCalls();
    f.Load(w.Command1, nul);
    // The fault quotes the item with each NUL written as \x00.
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Cannot read " + nul +
                                                             ": line 1: item 1 \"0x\\x00\\x00\" is not 0x and "
                                                             "two hex digits"});
    EXPECT_EQ(w.Buffers().CodeBytes, block);
}

}  // namespace
// The window in the font a user sees, after a transfer.
TEST(ConverterWindow, EveryWindowFitsAndNamesItsControls) {
    // A load and a transfer fill the boxes before the check looks at each open window.
    ConverterFixture f;
    const TempFolder shown("benchdesk-blocks");
    WriteBytes(shown / "mon.cod", CodeFileText(Items(Fixture(), CodeItem)));
    f.Load(f.window.Command1, shown / "mon.cod");
    f.window.Command3->Click();
    testing_support::WindowCheck check("blockmule");
    check.CheckOpenWindows();
}

}  // namespace blockmule
