// The "KSX 7310 ISP v6.0" window, shown directly, on the simulated board:
// its file buttons, the verify the erase type picks, a run that goes on
// after a failing main bank, and its writer run with the short parameter
// block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "context/SettingNames.h"
#include "isp/WriterEntryKey.h"
#include "isp/WriterFileChooserWindow.h"
#include "isp/image/WriterImage.h"
#include "link/LinkKind.h"
#include "platform/IniFile.h"
#include "tests/isp/Ksx7310Rig.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/RadioGroup.h"

// A namespace of its own: its using-directive stays out of the other
// files of the unity batch.
namespace ksx7310_v6_window_test {

using namespace ksx7310_rig;

struct V6Rig : Rig {
    V6Rig() : Rig(true) { w.Show(); }
    void IspType(int index) { f.app.fConfigForm->rgISP->SetItemIndex(index); }
    // The hex value at the end of a log line.
    static std::string Value(const std::string& line) { return line.substr(line.rfind("0x") + 2); }
};

TEST(Ksx7310IspV6Window, FileButtonsLoadWithoutLengthRulesAndStoreNothing) {
    V6Rig rig;
    rig.Advanced().CheckBoxAutoSearch->SetChecked(true);
    const std::string main = rig.File("Mon_Series_V2.hex", Pattern(20000, 1), true);
    const std::string second = rig.File("Mon_Extend_V2.hex", Pattern(20480, 2), true);
    rig.w.EraseTypeSelect->SetItemIndex(1);
    rig.Pick0(main);
    // Under 32 KB without a message; the second file found and sized.
    EXPECT_TRUE(rig.NewMessages().empty());
    EXPECT_EQ(rig.w.Edit1->Text(), "20000");
    EXPECT_EQ(rig.w.ComboBox2->Text(), second);
    EXPECT_EQ(rig.w.Edit2->Text(), "20480");
    EXPECT_EQ(rig.w.Page2CodeSize->Text(), "20");
    // A page-erase load of the main bank clears the chip's latched sum registers.
    const std::vector<std::pair<uint8_t, uint8_t>> cleared = {{0xA0, 0x00}, {0xA1, 0x00}};
    EXPECT_EQ(rig.chip().Recorded(), cleared);

    // Cancelling reloads the current main file and searches again.
    std::filesystem::remove(second);
    rig.f.dialogs.AnswerOpenFile(std::nullopt);
    rig.w.Button1Click();
    EXPECT_EQ(rig.NewMessages(), Lines{"Please select the Extend file!!"});
    EXPECT_EQ(rig.w.ComboBox1->Text(), main);
    EXPECT_EQ(rig.w.ComboBox2->Text(), "");

    // A second file past 32 KB: its message, its length shown, not loaded.
    rig.Pick1(rig.File("Big_Extend.hex", Pattern(33000, 3), true));
    EXPECT_EQ(rig.NewMessages(), Lines{"Bank2_Page is over 32K, please check it!"});
    EXPECT_EQ(rig.w.Edit2->Text(), "33000");
    EXPECT_EQ(rig.w.BankLoaded(1), false);
    // A file that cannot be opened, and why.
    const std::string gone = (rig.f.systemFolder.path() / "gone.hex").string();
    rig.Pick1(gone);
    EXPECT_EQ(rig.NewMessages(), Lines{"Can not open file\nCannot read " + gone + ": No such file or directory"});

    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310Erase), vex::kMissingSetting);
    EXPECT_EQ(rig.f.Stored(vex::setting::kKsx7310Download), vex::kMissingSetting);
    EXPECT_EQ(rig.f.app.settings.Ini().ReadString(vex::setting::kKsx7310FileSection, vex::setting::BankFileKey(0), "?"), "?");
}

TEST(Ksx7310IspV6Window, TheEraseTypePicksCrcOrByteSums) {
    struct Case {
        const char* name;
        int link;
        int erase;
        int ispType;
        const char* calc;
        const char* read;
        const char* verdict;
    };
    const Case cases[] = {
        {"mass erase, port", vex::kCommIic, 0, 0, "Calculate CRC   0x", "Read CRC         0x", "CRC OK."},
        {"mass erase, bridge", vex::kCommUsb, 0, 1, "Calculate CRC   0x", "Read CRC         0x", "CRC OK."},
        {"page erase, ISP type 1", vex::kCommIic, 1, 1, "Calculate CheckSum   0x", "Read CheckSum         0x",
         "CheckSum OK."},
        {"page erase, ISP type 1, bridge", vex::kCommUsb, 1, 1, "Calculate CheckSum   0x",
         "Read CheckSum         0x", "CheckSum OK."},
        // Sums compared, CRC named.
        {"page erase, ISP type 0", vex::kCommIic, 1, 0, "Calculate CRC   0x", "Read CRC         0x", "CRC OK."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        V6Rig rig;
        rig.f.app.fConfigForm->rgCom->SetItemIndex(c.link);
        rig.IspType(c.ispType);
        rig.w.EraseTypeSelect->SetItemIndex(c.erase);
        rig.LoadBoth();
        // The chip sums the second bank over the size combo's 5 KB.
        if (c.ispType == 0) rig.chip().SetExtendSumLength(5 * 1024);
        rig.w.bbTCONClick();
        EXPECT_EQ(rig.w.PassNg->Caption(), "PASS");
        EXPECT_EQ(rig.Flash(0, 65536), Expected(rig.bank0, 65536));
        EXPECT_EQ(rig.Flash(1, 5000), rig.bank1);
        const Lines log = rig.Log();
        ASSERT_EQ(log.size(), 14u);
        EXPECT_EQ(log[0], "Erase MCU OK.");
        EXPECT_EQ(log[1], "Program BANK 1  100 %");
        EXPECT_EQ(log[5], "Program BANK 2 100 %");
        for (const int first : {2, 6}) {
            EXPECT_EQ(log[first].rfind(c.calc, 0), 0u) << log[first];
            EXPECT_EQ(log[first + 1].rfind(c.read, 0), 0u) << log[first + 1];
            EXPECT_EQ(V6Rig::Value(log[first]), V6Rig::Value(log[first + 1]));
            EXPECT_EQ(log[first + 2], c.verdict);
        }
        // Sums show four digits, CRCs two; ISP type 1 sums are the shown ones.
        EXPECT_EQ(V6Rig::Value(log[2]).size(), c.erase == 1 ? 4u : 2u);
        if (c.erase == 1 && c.ispType == 1) {
            EXPECT_EQ(V6Rig::Value(log[6]), rig.w.Code_2_CheckSum->Text());
        }
        // No file time line, and the bridge's rate is left alone.
        EXPECT_EQ(log[9], "");
        EXPECT_FALSE(rig.chip().InIspMode());
    }
}

TEST(Ksx7310IspV6Window, AFailingMainBankStillProgramsTheSecond) {
    V6Rig rig;
    rig.LoadBoth();
    rig.chip().SetCorruptByte(board::CorruptByte{0, 0x1234, 0x10});
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.w.PassNg->Caption(), "NG");
    EXPECT_EQ(rig.Flash(1, 5000), rig.bank1);
    const Lines log = rig.Log();
    EXPECT_EQ(log[4], "CRC FAIL.");
    EXPECT_EQ(log[5], "Program BANK 2 100 %");
    EXPECT_EQ(log[8], "CRC OK.");
    EXPECT_EQ(rig.w.RunLog().TextColor(), ui::color::Red);
}

TEST(Ksx7310IspV6Window, MissingBanksAreCountedFromOne) {
    V6Rig rig;
    rig.Pick0(rig.File("Mon_Series_V2.hex", Pattern(40000, 3), true));
    ASSERT_EQ(rig.w.BankLoaded(1), false);
    rig.ExpectHint("Please load code in Buffer 2");
    rig.w.bbTCONClick();
    EXPECT_EQ(rig.w.PassNg->Caption(), "");
}

TEST(Ksx7310IspV6Window, WriterRunWritesTheSameShortBlockEveryRun) {
    V6Rig rig;
    rig.LoadBoth();
    // The chip's own CRCs of the two banks, from a bank run.
    rig.w.bbTCONClick();
    ASSERT_EQ(rig.w.PassNg->Caption(), "PASS");
    const Lines bankLog = rig.Log();
    const uint8_t crc0 = static_cast<uint8_t>(std::stoul(V6Rig::Value(bankLog[3]), nullptr, 16));
    const uint8_t crc1 = static_cast<uint8_t>(std::stoul(V6Rig::Value(bankLog[7]), nullptr, 16));

    vex::TForm_LD& ld = *rig.f.app.Form_LD;
    const Bytes writer0 = Pattern(3000, 21), writer1 = Pattern(2000, 22);
    rig.f.dialogs.AnswerOpenFile(rig.File("w.h00", writer0, true));
    ld.Button1Click();
    rig.f.dialogs.AnswerOpenFile(rig.File("w.h01", writer1, true));
    ld.Button2Click();
    rig.f.dialogs.AnswerModal(ui::mrOk);
    rig.w.TargetBankSelect->SetItemIndex(3);
    rig.chip().SetWriterKey(static_cast<uint8_t>(vex::kDefaultWriterEntryKey >> 8),
                            static_cast<uint8_t>(vex::kDefaultWriterEntryKey & 0xFF));

    // Sizes - 1 (40,000 and 5,000 bytes) and the two CRCs; the rest of the
    // longer block is not written.
    const Bytes block = {0x9C, 0x3F, 0x13, 0x87, crc0, crc1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        rig.w.bbTCONClick();
        const Bytes a = rig.chip().WriterBank(0);
        EXPECT_EQ(Bytes(a.begin(), a.begin() + 3000), writer0);
        EXPECT_EQ(Bytes(a.begin() + firmware::kWriterParamOffset, a.begin() + firmware::kWriterParamOffset + 12),
                  block);
        EXPECT_EQ(rig.w.Edit1->Text(), "40000");
        const Lines log = rig.Log();
        const Lines head(log.begin(), log.begin() + 8);
        const Lines expected = {"Into 583 ISP Mode",
                                "Erase 583 ",
                                "Calculate CRC   0x" + V6Rig::Value(bankLog[2]),
                                "Calculate CRC   0x" + V6Rig::Value(bankLog[6]),
                                "Bank 1 Program 100",
                                "Bank 1 : 1 to 4  OK.",
                                "Bank 2 Program 100",
                                "Bank 2 : 1 to 4  OK."};
        EXPECT_EQ(head, expected);
        EXPECT_FALSE(rig.chip().InWriterMode());
    }
}

}  // namespace ksx7310_v6_window_test
