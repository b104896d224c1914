// Files the user picks to load into the EDID image, the gamma table or the
// OD table: a FIFO and a sparse 1 GB file are refused unread, with a message
// naming the file and why, and what was shown stays as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "edid/EdidWindow.h"
#include "link/HexText.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/UnreadFiles.h"
#include "ui/Button.h"
#include "ui/StringGrid.h"

namespace {

using testing_support::MainWindowBench;
namespace fs = std::filesystem;

struct Reader {
    const char* name;
    std::string fileName;
    // Opens the window or tab, shows a known value and returns it.
    std::function<std::string(MainWindowBench&)> prepare;
    std::function<void(MainWindowBench&)> load;
    std::function<std::string(MainWindowBench&)> shown;
};

// The OD table's reader is picked by the file's extension.
Reader OdReader(const char* name, const std::string& fileName) {
    return {name, fileName,
            [](MainWindowBench& f) {
                f.PickTab(vex::TfMainForm::kTabOd);
                f.Main().od->ODGrid->SetCells(2, 2, "7");
                return std::string("7");
            },
            [](MainWindowBench& f) { f.Main().od->LoadInFile->Click(); },
            [](MainWindowBench& f) { return f.Main().od->ODGrid->Cells(2, 2); }};
}

TEST(ChosenFiles, AFifoOrAnOversizeFileIsRefusedUnreadAndChangesNothing) {
    const Reader readers[] = {
        {"EDID Open", "edid.ksx",
         [](MainWindowBench& f) {
             f.app.fConfigForm->ButtonEDIDClick();
             f.app.fEDID->EdidImage.Data[0] = 0x5A;
             return std::string("5A");
         },
         [](MainWindowBench& f) { f.app.fEDID->tlOpenClick(); },
         [](MainWindowBench& f) { return vex::HexByte(f.app.fEDID->EdidImage.Data[0]); }},
        {"gamma Load", "gamma.txt",
         [](MainWindowBench& f) {
             f.PickTab(vex::TfMainForm::kTabGamma);
             f.Main().gamma->GT_Grid->SetCells(1, 1, "9");
             return std::string("9");
         },
         [](MainWindowBench& f) { f.Main().gamma->Btn_GTLoad->Click(); },
         [](MainWindowBench& f) { return f.Main().gamma->GT_Grid->Cells(1, 1); }},
        OdReader("OD Load In File, hex", "od.txt"),
        OdReader("OD Load In File, decimal", "od.dec"),
    };
    for (const Reader& r : readers) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(r.name) + (fifo ? ", FIFO" : ", sparse 1 GB file"));
            MainWindowBench f;
            const std::string before = r.prepare(f);
            const fs::path file = f.systemFolder / ((fifo ? "fifo-" : "huge-") + r.fileName);
            if (fifo) {
                testing_support::MakeFifo(file);
            } else {
                testing_support::MakeSparseFile(file);
            }
            f.ClearLogs();
            f.dialogs.AnswerOpenFile(file.string());
            const testing_support::ReadMeter meter;
            r.load(f);
            EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
            const std::vector<std::string> messages = f.dialogs.Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(file.string()), std::string::npos) << messages[0];
            EXPECT_NE(messages[0].find(fifo ? ": not a regular file" : ": larger than"), std::string::npos)
                << "the reason: " << messages[0];
            EXPECT_EQ(r.shown(f), before);
        }
    }
}

}  // namespace
