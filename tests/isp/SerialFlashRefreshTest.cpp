/*
 * Exercises the refresh button of the serial flash form. Refresh replaces the shown bank 0 file
 * with the newest matching file in its folder, then loads the files that go with it. RefreshRig
 * starts a full app fixture with auto-search ticked, plus a temporary firmware folder. Each test
 * writes hex or raw files, sets checkboxes and fields, clicks, and then checks the banks, the ini
 * file and the dialogs shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "isp/SerialFlashWindow.h"
#include "platform/IniFile.h"
#include "tests/isp/FirmwareFolder.h"
#include "tests/support/VexFixture.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/ScriptedDialogs.h"

namespace {

using testing_support::FirmwareFolder;
using testing_support::SeededBytes;
using testing_support::VexFixture;

struct RefreshRig {
    // f is declared first and already built, so the comma expression runs Start before the form
    // pointer is dereferenced to bind w.
    RefreshRig() : w((f.Start(), *f.app.fISP_Form)) { f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(true); }
    VexFixture f;
    FirmwareFolder files;
    vex::TfISP_Form& w;
};

TEST(SerialFlashRefresh, NewestSetLoadsItsCompanionsAndExtendFile) {
    RefreshRig rig;
    rig.files.Hex("Old.H00", SeededBytes(9, 65536), 0);
    const std::string bank0 = rig.files.Hex("Mon.H00", SeededBytes(0, 65536), 10);
    for (int bank = 1; bank <= 3; ++bank) rig.files.Hex("Mon.H0" + std::to_string(bank), SeededBytes(bank, 0x3000), 10);
    rig.files.Hex("Mon_e.hex", SeededBytes(4, 0x1000), 10);
    for (int bank = 0; bank < 8; ++bank) rig.w.chkBk[bank]->SetChecked(true);
    rig.w.ComboBox[0]->SetText(rig.files.Path("Old.H00"));

    rig.w.Button9Click();

    // Refresh moves bank 0 to Mon.H00, fills banks 1 to 3 from Mon.H01 to Mon.H03 and bank 4 from
    // Mon_e.hex. Each Edit shows the loaded size: 0x3000 is 12288 and 0x1000 is 4096.
    EXPECT_EQ(rig.w.BankPath(0), bank0);
    EXPECT_EQ(rig.w.ComboBox[0]->Text(), bank0);
    EXPECT_EQ(rig.w.Edit[0]->Text(), "65536");
    for (int bank = 1; bank <= 3; ++bank) {
        EXPECT_EQ(rig.w.BankPath(bank), rig.files.Path("Mon.H0" + std::to_string(bank)));
        EXPECT_EQ(rig.w.Edit[bank]->Text(), "12288") << bank;
    }
    EXPECT_EQ(rig.w.BankPath(4), rig.files.Path("Mon_e.hex"));
    EXPECT_EQ(rig.w.Edit[4]->Text(), "4096");
    for (int bank = 0; bank <= 4; ++bank) {
        EXPECT_TRUE(rig.w.BankLoaded(bank)) << bank;
        EXPECT_TRUE(rig.w.chkBk[bank]->Checked()) << bank;
    }
    // Banks with no matching file end up unticked and empty, even though all eight were ticked
    // before.
    for (int bank = 5; bank < 8; ++bank) {
        EXPECT_FALSE(rig.w.chkBk[bank]->Checked()) << bank;
        EXPECT_EQ(rig.w.BankPath(bank), "");
    }
    EXPECT_TRUE(rig.w.bbTCON->Enabled());
    platform::IniFile ini(rig.f.app.settings.IniFilePath);
    // Ini keys count from 1, so bank 0 is File1 and bank 4 is File5.
    EXPECT_EQ(ini.ReadString("KSX6690 File Path", "File1", ""), bank0);
    EXPECT_EQ(ini.ReadString("KSX6690 File Path", "File5", ""), rig.files.Path("Mon_e.hex"));
    EXPECT_TRUE(rig.f.dialogs.Messages().empty());
}

TEST(SerialFlashRefresh, EmptyFieldOrNothingNewerChangesNothing) {
    RefreshRig rig;
    // With no file shown, the click warns and changes nothing.
    rig.w.Button9Click();
    ASSERT_EQ(rig.f.dialogs.Calls().size(), 1u);
    EXPECT_EQ(rig.f.dialogs.Calls()[0].kind, ui::DialogKind::MessageBox);
    EXPECT_EQ(rig.f.dialogs.Calls()[0].text, "can't refresh, please select .H00 file manually!!");
    EXPECT_EQ(rig.f.dialogs.Calls()[0].caption, "warning");

    // Only a file of exactly 64 KB: nothing counts; the shown file stays.
    const std::string current = rig.files.Raw("Cur.H00", SeededBytes(0, 65536), 0);
    rig.w.chkBk[0]->SetChecked(true);
    rig.w.chkBk[1]->SetChecked(false);
    // The scripted dialog answers the next open-file request with this path as a raw file, which
    // BankButtonClick(0) then loads.
    rig.f.dialogs.AnswerOpenFile(current, vex::TfISP_Form::kRawFile);
    rig.w.BankButtonClick(0);
    ASSERT_TRUE(rig.w.BankLoaded(0));
    // Cleared so only the messages raised by the refresh are checked.
    rig.f.dialogs.ClearCalls();
    rig.w.Button9Click();
    EXPECT_EQ(rig.f.dialogs.Messages(), std::vector<std::string>{"refresh failed,please select manually!!"});
    EXPECT_EQ(rig.w.BankPath(0), current);
    EXPECT_TRUE(rig.w.BankLoaded(0));
    EXPECT_TRUE(rig.w.bbTCON->Enabled());
}

}  // namespace
