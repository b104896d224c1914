// The grid compare on the simulated board: "Compare" against a page file, its
// checks, the "Compare Difference" list, the fuchsia marks, the re-run after
// an Enter write, and "Clear" or the window's close.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/CompareDifferenceWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/GridCompare.h"
#include "bench/MainWindow.h"
#include "bench/PageFiles.h"
#include "bench/RegisterMarks.h"
#include "bench/RegisterTables.h"
#include "link/HexText.h"
#include "tests/bench/MainWindowBench.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MainWindowBench;
using Lines = std::vector<std::string>;

// Fixture for the control-register tab: the model goes on to MainWindowBench, and one Read fills
// the page image before the logs are cleared, so each test starts from a read page.
struct GridCompareBench : MainWindowBench {
    explicit GridCompareBench(int model = 1) : MainWindowBench(model) {
        Page().bbRead->Click();
        ClearLogs();
    }
    vex::ControlRegisterPage& Page() { return *Main().controlRegister; }
    vex::GridCompare& Compare() { return *Page().compare; }
    vex::TCompResult& Window() { return *app.CompResult; }
    // "Compare" with a file of these bytes.
    void CompareWith(const std::array<uint8_t, 256>& bytes) {
        const fs::path file = systemFolder / "compare.ksx";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 256);
        dialogs.AnswerOpenFile(file.string(), vex::PageFiles::kPageFileFilter);
        Compare().Button3->Click();
    }
    // Gives the mark a register gets from the page's current compare, colour-mark, first-read,
    // mask and slot settings.
    vex::RegisterMark MarkOf(int reg) {
        const vex::MarkSettings settings{Page().CompareMarking == 1, Page().ColorMarkEnabled != 0,
                                         Page().FirstReadPending == 1, Page().PageMask, Page().ModelSlot};
        return vex::MarkOf(reg, Main().bench, settings);
    }
    // Shown needs all four signs of a running compare: both page flags, the visible window and an
    // enabled Clear button; Off needs all four reversed, so a compare that ended only in part
    // fails both.
    bool Shown() { return Page().CompareActive == 1 && Page().CompareMarking == 1 && Window().Visible() &&
                          Compare().Button4->isEnabled(); }
    bool Off() { return Page().CompareActive == 0 && Page().CompareMarking == 0 && !Window().Visible() &&
                        !Compare().Button4->isEnabled(); }
};

// A register of the page that the compare skips because it changes by itself.
int VolatileRegister(int32_t slot) {
    // Register 0 is skipped, model 1 is asked, and port-pair registers are excluded; the result is
    // -1 when no register qualifies.
    for (int reg = 1; reg < 256; ++reg) {
        if (vex::IsVolatileReg(reg, 1, slot) && !vex::IsPortPairReg(reg, 1, slot)) return reg;
    }
    return -1;
}

TEST(GridCompare, ItsButtonsHaveARoomOfTheirOwnOnTheTab) {
    GridCompareBench f;
    const QWidget& sheet = *f.Main().tbCR;
    const QWidget* buttons[] = {f.Compare().Button3, f.Compare().Button4};
    for (const QWidget* button : buttons) {
        // Each button has to sit on the tab itself, inside its rectangle, and overlap no visible
        // sibling widget.
        ASSERT_EQ(button->parentWidget(), &sheet);
        EXPECT_TRUE(sheet.rect().contains(button->geometry())) << "inside the tab";
        for (const QObject* child : sheet.children()) {
            const auto* other = qobject_cast<const QWidget*>(child);
            if (other == nullptr || other == button || other->isHidden()) continue;
            EXPECT_FALSE(other->geometry().intersects(button->geometry()))
                << other->metaObject()->className() << " " << other->objectName().toStdString();
        }
    }
}

TEST(GridCompare, AnEqualPageGivesAnEmptyListAndTheUsualMarks) {
    GridCompareBench f;
    EXPECT_TRUE(f.Off());
    // Colour marks are switched on and register 0x31 is made to look changed by the last Read; an
    // equal compare must leave it marked Changed.
    f.Main().controlRegister->ColorMarkEnabled = 1;
    f.Main().bench.PrevImage[0x31] =
        static_cast<uint8_t>(f.Main().bench.PageImage[0x31] + 1);  // changed by the last Read
    f.CompareWith(f.Main().bench.PageImage);
    EXPECT_TRUE(f.Shown());
    EXPECT_EQ(f.Window().Lines(), Lines{});
    EXPECT_EQ(f.Main().bench.DiffCount, 0);
    EXPECT_EQ(f.MarkOf(0x31), vex::RegisterMark::Changed);
    // The first dialog call is the file open, offered with the page-file filter.
    EXPECT_EQ(f.dialogs.Calls().at(0).file.filter, "KSX bench desk(*.ksx)|*.ksx|KSX bench desk(*.pro)|*.pro");
}

TEST(GridCompare, DifferencesOutsideTheVolatileRegistersAreListedAndMarked) {
    GridCompareBench f;
    const int volatileReg = VolatileRegister(f.Main().controlRegister->ModelSlot);
    ASSERT_GE(volatileReg, 0);
    std::array<uint8_t, 256> file = f.Main().bench.PageImage;
    // Three registers differ: 0x31 in its low four bits, 0x05 in its top bit, and one volatile
    // register the compare must skip.
    file[0x31] = static_cast<uint8_t>(file[0x31] ^ 0x0F);
    file[0x05] = static_cast<uint8_t>(file[0x05] ^ 0x80);
    file[static_cast<size_t>(volatileReg)] ^= 0x01;
    f.CompareWith(file);
    EXPECT_TRUE(f.Shown());
    // A list line gives the register, the page's value, then the file's value.
    const auto line = [&](uint8_t reg) {
        char text[64];
        std::snprintf(text, sizeof text, "Control Register  0x%02X     0x%02X      0x%02X", reg,
                      f.Main().bench.PageImage[reg], file[reg]);
        return std::string(text);
    };
    // Listed in register order, 0x05 before 0x31, with the volatile register left out.
    EXPECT_EQ(f.Window().Lines(), (Lines{line(0x05), line(0x31)}));
    EXPECT_EQ(f.Main().bench.DiffCount, 2);
    EXPECT_EQ(f.MarkOf(0x05), vex::RegisterMark::CompareDifference);
    EXPECT_EQ(f.MarkOf(0x31), vex::RegisterMark::CompareDifference);
    EXPECT_EQ(f.MarkOf(volatileReg), vex::RegisterMark::None);
    EXPECT_EQ(f.MarkOf(0x32), vex::RegisterMark::None);

    // Enter writes the file's value: the compare runs again without it.
    f.Page().sgCR->ClickCell(2, 4);
    // Typing the file's value and Enter writes it, so 0x31 no longer differs when the compare runs
    // again.
    f.Page().sgCR->TypeText(vex::HexByte(file[0x31]) + "\r");
    EXPECT_EQ(f.Window().Lines(), (Lines{line(0x05)}));
    EXPECT_EQ(f.MarkOf(0x31), vex::RegisterMark::None);

    // Closing the window ends the compare as "Clear" does.
    f.Window().close();
    EXPECT_TRUE(f.Off());
    EXPECT_EQ(f.Main().bench.DiffCount, 0);
    EXPECT_NE(f.MarkOf(0x05), vex::RegisterMark::CompareDifference);
}

TEST(GridCompare, TheIdAndPageChecksSayWhyAndChangeNothing) {
    struct Case {
        const char* name;
        uint8_t scalerType;
        uint8_t reg;
        uint8_t flip;
        const char* message;  // nullptr: the compare goes on
    };
    // A flip of 0x10 in register 0x00 is refused as another chip, a flip of 0x01 is not. Types 6–7
    // check bit 0x02 of 0xA0 and types 8–10 bit 0x08 of 0x9F, each with its own message; other
    // bits, and other types, pass.
    const Case cases[] = {
        {"another chip", 1, 0x00, 0x10, "ID Code is different!!"},
        {"the same chip, another revision", 1, 0x00, 0x01, nullptr},
        {"another page, types 6-7", 6, 0xA0, 0x02, "not the same page!!"},
        {"other bits of the page register, types 6-7", 6, 0xA0, 0x08, nullptr},
        {"another page, types 8-10", 9, 0x9F, 0x08, "not the same page!"},
        {"other bits of the page register, types 8-10", 9, 0x9F, 0x10, nullptr},
        {"no page check for other types", 1, 0xA0, 0x02, nullptr},
    };
    for (const Case& c : cases) {
        // The fixture is built for the case's scaler type.
        GridCompareBench f(c.scalerType);
        std::array<uint8_t, 256> file = f.Main().bench.PageImage;
        file[c.reg] ^= c.flip;
        f.CompareWith(file);
        if (c.message == nullptr) {
            EXPECT_TRUE(f.dialogs.Messages().empty()) << c.name;
            EXPECT_TRUE(f.Shown()) << c.name;
            continue;
        }
        EXPECT_EQ(f.dialogs.Messages(), Lines{c.message}) << c.name;
        EXPECT_EQ(f.dialogs.Calls().back().caption, "error") << c.name;
        EXPECT_TRUE(f.Off()) << c.name;
        EXPECT_EQ(f.Main().bench.CompareImage, file) << c.name << ": the file stays loaded";
    }
}

TEST(GridCompare, AFailedLoadLeavesAShownCompareAsItWas) {
    GridCompareBench f;
    std::array<uint8_t, 256> file = f.Main().bench.PageImage;
    file[0x40] ^= 0xFF;
    // One difference at 0x40 gives a list of one line to keep.
    f.CompareWith(file);
    const Lines shown = f.Window().Lines();
    ASSERT_EQ(shown.size(), 1u);

    // Four loads that must not replace it: a cancelled dialog, the script filter chosen, a missing
    // file and a 10-byte file.
    f.dialogs.AnswerOpenFile(std::nullopt);
    f.Compare().Button3->Click();
    f.dialogs.AnswerOpenFile((f.systemFolder / "compare.ksx").string(), vex::PageFiles::kScriptFilter);
    f.Compare().Button3->Click();
    f.dialogs.AnswerOpenFile((f.systemFolder / "missing.ksx").string(), vex::PageFiles::kPageFileFilter);
    f.Compare().Button3->Click();
    std::ofstream(f.systemFolder / "short.ksx", std::ios::binary) << "0123456789";
    f.dialogs.AnswerOpenFile((f.systemFolder / "short.ksx").string(), vex::PageFiles::kPageFileFilter);
    f.Compare().Button3->Click();
    // Only the missing file and the short one produce a message; the cancel and the script filter
    // end silently.
    EXPECT_EQ(f.dialogs.Messages(),
              (Lines{"can't not open file!\nCannot read " + (f.systemFolder / "missing.ksx").string() +
                         ": No such file or directory",
                     "the file is incomplete"}));
    EXPECT_EQ(f.Main().bench.CompareImage, file) << "a refused file changes no byte of the reference";
    EXPECT_TRUE(f.Shown());
    EXPECT_EQ(f.Window().Lines(), shown);
    // The next Read compares against the file loaded before, not the refused one.
    f.Page().bbRead->Click();
    EXPECT_EQ(f.Window().Lines(), shown);

    // "Clear" ends it; the next Read runs no compare.
    f.Compare().Button4->Click();
    EXPECT_TRUE(f.Off());
    f.dialogs.ClearCalls();
    // With the compare cleared, a Read neither starts it again nor shows a message.
    f.Page().bbRead->Click();
    EXPECT_TRUE(f.Off());
    EXPECT_TRUE(f.dialogs.Messages().empty());
}

TEST(GridCompare, AReadRunsTheCompareAgainAgainstTheSameFile) {
    GridCompareBench f;
    std::array<uint8_t, 256> file = f.Main().bench.PageImage;
    f.CompareWith(file);
    ASSERT_TRUE(f.Window().Lines().empty());
    // The scaler's 0x44 is changed behind the page; the next Read picks it up and the compare
    // lists it.
    f.board.scaler.Set(0x44, static_cast<uint8_t>(file[0x44] + 1));
    f.Page().bbRead->Click();
    EXPECT_EQ(f.Window().Lines().size(), 1u);
    EXPECT_EQ(f.Main().bench.DiffList[0], 0x44);
    EXPECT_TRUE(f.Shown());
}

// After a page change whose read failed the image still holds the page
// shown before: "Compare" shows no dialog, lists nothing and says why; an
// Enter then changes neither that image nor the list shown.
TEST(GridCompare, AfterAPageChangeThatFailedNothingIsCompared) {
    GridCompareBench f(9);
    std::array<uint8_t, 256> file = f.Main().bench.PageImage;
    file[0x40] ^= 0xFF;
    f.CompareWith(file);
    const Lines shown = f.Window().Lines();
    ASSERT_EQ(shown.size(), 1u);
    // The printer port is unplugged for the page change so that its read fails, then plugged back
    // in.
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
    MainWindowBench::Pick(*f.Page().PageSelect, 1);
    f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, true);
    // The image after the failed change still holds the page shown before.
    const std::array<uint8_t, 256> image = f.Main().bench.PageImage;
    f.dialogs.ClearCalls();

    // Only a message is expected here; no file dialog may open.
    f.Compare().Button3->Click();  // an open dialog, which the test does not answer, would fail it
    EXPECT_EQ(f.dialogs.Messages(),
              Lines{"Compare: the page shown, page 1, was not read whole; nothing was compared."});
    EXPECT_EQ(f.Window().Lines(), shown);

    // Column 0x41 % 16 + 1 = 2 and row 0x41 / 16 + 1 = 5 are register 0x41's cell.
    f.Page().sgCR->ClickCell(0x41 % 16 + 1, 0x41 / 16 + 1);
    f.Page().sgCR->TypeText("5A\r");
    // The Enter leaves the image as it was, and the list shown stays unchanged.
    EXPECT_EQ(f.Main().bench.PageImage, image);
    EXPECT_EQ(f.Window().Lines(), shown);
}

}  // namespace
