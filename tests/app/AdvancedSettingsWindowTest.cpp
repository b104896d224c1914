// The advanced-settings window on the simulated board: the debug slave's
// address, the two speed track bars, the help path, the full-document help lock
// and the hand-over to the driver-setup program.

#include "app/AdvancedSettingsWindow.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ConnectionWindow.h"
#include "bench/MainWindow.h"
#include "link/LinkKind.h"
#include "platform/DriverMarker.h"
#include "tests/support/VexFixture.h"
#include "ui/UserInput.h"

namespace {

using testing_support::VexFixture;
using vex::TAdvancedSetting;

constexpr const char* kHelpSection = "Help File Path";

class AdvancedTest : public ::testing::Test {
protected:
    // Starts the program and opens the window as the user does.
    void Open() {
        // Start runs only while the connection window does not exist yet, so Open can follow a
        // Start or an earlier Open without starting the program twice.
        if (!f.app.fConfigForm) f.Start();
        Adv().Show();
    }
    // Closing and showing again is how the tests see what Show resets, such as the password lock
    // and the custom edit's text.
    void Reopen() {
        Adv().Close();
        Adv().Show();
    }
    TAdvancedSetting& Adv() { return *f.app.fAdvancedSettingForm; }
    uint32_t SlaveAddress() { return f.app.link.SlaveAddress(); }
    std::string IniValue(const char* key) { return f.app.settings.Ini().ReadString(kHelpSection, key, "<none>"); }

    // Replaces the custom address edit's text by typing, as the user does.
    void TypeCustom(const std::string& text) {
        // The whole text is selected first so that typing replaces it. An empty text is typed as a
        // backspace, which deletes the selection and leaves the edit empty.
        Adv().Edit2->selectAll();
        ui::TypeText(*Adv().Edit2, text.empty() ? std::string("\b") : text);
    }
    void ClickFullSpecBox() {
        ui::CheckBox& box = *Adv().CheckBoxCheckFullspec;
        ui::ClickAt(box, box.rect().center());
    }
    // The trailing "\r" enters the password like the Enter key; the tests also click PasswordOK to
    // enter it.
    void EnterPassword(const std::string& password) { ui::TypeText(*Adv().EditPassWord, password + "\r"); }

    VexFixture f;
};

TEST_F(AdvancedTest, CustomAddressEditSetsTheSlaveAddressOrRefusesAndReverts) {
    struct Case {
        std::string typed;
        uint32_t address;
        uint32_t stored;
        std::string editAfter;
        std::string accepted;  // the text a refusal goes back to
        bool refused;
    };
    // Every case starts from "5d" typed and accepted. Typing "6a" sets the address to 0x6A and
    // stores 106. "1x" is typed character by character: '1' is accepted (address 0x01), then 'x'
    // brings the box and the edit goes back to "1".
    const std::vector<Case> cases = {
        {"6a", 0x6A, 106, "6a", "6a", false},
        {"7", 0x07, 7, "7", "7", false},
        // Emptied to type anew: no address, so the one last typed stands
        // (never 0x00, the general call) and nothing is stored.
        {"", 0x5D, 0x5D, "", "5d", false},
        {"C3", 0xC3, 0xC3, "C3", "C3", false},
        // A non-hex character: the box, and back to the last accepted text.
        {"G", 0x5D, 0x5D, "5d", "5d", true},
        {"1x", 0x01, 0x01, "1", "1", true},
    };
    Open();
    // Item 2 is the custom item, and its edit is enabled only while it is chosen (item 1 disables
    // it).
    Adv().RadioGroup1->Button(2)->click();
    ASSERT_EQ(Adv().RadioGroup1->ItemIndex(), 2);
    ASSERT_TRUE(Adv().Edit2->Enabled());
    for (const Case& c : cases) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        TypeCustom("5d");
        f.dialogs.ClearCalls();
        TypeCustom(c.typed);
        EXPECT_EQ(SlaveAddress(), c.address);
        EXPECT_EQ(f.Stored("DDC Slave Address Custom"), c.stored);
        EXPECT_EQ(Adv().Edit2->Text(), c.editAfter);
        EXPECT_EQ(f.app.SlaveCustomText, c.accepted);
        if (c.refused) {
            ASSERT_EQ(f.dialogs.Calls().size(), 1u);
            EXPECT_EQ(f.dialogs.Calls()[0].text, "Incorrect Input!");
            EXPECT_EQ(f.dialogs.Calls()[0].caption, "Error");
        } else {
            EXPECT_TRUE(f.dialogs.Calls().empty());
        }
    }
    // The custom item chosen while its edit is empty takes the address
    // last stored.
    TypeCustom("5d");
    // The edit is left empty. Choosing item 1 and then item 2 again must restore 0x5D, the custom
    // address last stored, rather than an empty or zero address.
    TypeCustom("");
    Adv().RadioGroup1->Button(1)->click();
    Adv().RadioGroup1->Button(2)->click();
    EXPECT_EQ(SlaveAddress(), 0x5Du);
}

TEST_F(AdvancedTest, SlaveAddressItemsAndTheStoredSelection) {
    // The selection 5 matches no item, and the custom address 0x5C is stored. Start keeps the
    // default 0x6A until Show maps the selection to the custom item, stores 2, and writes the edit
    // as "5C".
    f.Seed("DDC Slave Address Selection", 5);
    f.Seed("DDC Slave Address Custom", 0x5C);
    f.Start();
    EXPECT_EQ(SlaveAddress(), 0x6Au);  // the connection window leaves an unknown selection alone
    Adv().Show();
    EXPECT_EQ(Adv().RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(Adv().Edit2->Text(), "5C");
    EXPECT_TRUE(Adv().Edit2->Enabled());
    EXPECT_EQ(SlaveAddress(), 0x5Cu);
    EXPECT_EQ(f.Stored("DDC Slave Address Selection"), 2u);

    Adv().RadioGroup1->Button(1)->click();
    EXPECT_EQ(SlaveAddress(), 0x6Eu);
    EXPECT_FALSE(Adv().Edit2->Enabled());
    EXPECT_EQ(f.Stored("DDC Slave Address Selection"), 1u);
}

TEST_F(AdvancedTest, ShowRewritingTheCustomEditLeavesAnotherItemsAddress) {
    // Reopening rewrites the custom edit from the stored 7 as the two digits "07". The address
    // must stay that of the chosen item 1 (0x6E), not the custom one.
    Open();
    Adv().RadioGroup1->Button(2)->click();
    TypeCustom("7");
    Adv().RadioGroup1->Button(1)->click();
    ASSERT_EQ(SlaveAddress(), 0x6Eu);

    Reopen();  // the edit now shows "07"
    EXPECT_EQ(Adv().Edit2->Text(), "07");
    EXPECT_EQ(SlaveAddress(), 0x6Eu);
    EXPECT_EQ(f.Stored("DDC Slave Address Custom"), 7u);
}

TEST_F(AdvancedTest, IicSpeedFollowsTheDelayTable) {
    // The position indexes this table: position 7 gives the edge delay 80 and position 0 gives 0.
    // The position is stored as "IIC Rate" and shown in Label3.
    const uint32_t factors[] = {0, 1, 2, 5, 10, 20, 40, 80, 160, 240, 320};
    Open();
    for (int position = 10; position >= 0; --position) {
        Adv().TrackBar1->SetPosition(position);
        EXPECT_EQ(f.app.link.EdgeDelay(), factors[position]) << "position " << position;
        EXPECT_EQ(f.Stored("IIC Rate"), static_cast<uint32_t>(position));
        EXPECT_EQ(Adv().Label3->Caption(), std::to_string(position));
    }
}

TEST(AdvancedWindowTest, CreationRestoresTheIicSpeed) {
    struct Case {
        uint32_t seeded;
        int position;
        uint32_t factor;
    };
    // A seeded rate of 15 is beyond the track bar. Creation puts it at position 2 with factor 2
    // and stores 2 back, while the in-range 7 keeps factor 80.
    for (const Case& c : {Case{7, 7, 80}, Case{0, 0, 0}, Case{15, 2, 2}}) {
        SCOPED_TRACE(c.seeded);
        VexFixture fresh;
        fresh.Seed("IIC Rate", c.seeded);
        fresh.app.CreateWindows();
        EXPECT_EQ(fresh.app.fAdvancedSettingForm->TrackBar1->Position(), c.position);
        EXPECT_EQ(fresh.app.link.EdgeDelay(), c.factor);
        EXPECT_EQ(fresh.Stored("IIC Rate"), static_cast<uint32_t>(c.position));
    }
}

TEST(AdvancedWindowTest, UsbSpeedIsStoredPerPageAndSentOnlyOverUsb) {
    struct Case {
        const char* name;
        int link;
        uint8_t tab;
        const char* storedAs;
        const char* untouched;
        std::vector<uint8_t> rateSent;
    };
    // Position 5 is stored under "USB IICPage Rate" on tab 1 and under "USB Rate" otherwise,
    // leaving the other key alone. The byte 50 goes to the bridge only when the link is USB.
    const std::vector<Case> cases = {
        {"USB, IIC Device page", vex::kCommUsb, 1, "USB IICPage Rate", "USB Rate", {50}},
        {"USB, other page", vex::kCommUsb, 0, "USB Rate", "USB IICPage Rate", {50}},
        {"IIC, IIC Device page", vex::kCommIic, 1, "USB IICPage Rate", "USB Rate", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VexFixture fresh;
        fresh.Start();
        TAdvancedSetting& adv = *fresh.app.fAdvancedSettingForm;
        fresh.app.fConfigForm->rgCom->SetItemIndex(c.link);
        fresh.app.fMainForm->TabIndex = c.tab;
        const uint32_t before = fresh.Stored(c.untouched);
        // Only the rate bytes sent after this point are compared, so the bytes Start already sent
        // do not count.
        const size_t ratesBefore = fresh.board.usbBridge.RateBytes().size();

        adv.TrackBar2->SetPosition(5);

        EXPECT_EQ(fresh.Stored(c.storedAs), 5u);
        EXPECT_EQ(fresh.Stored(c.untouched), before);
        EXPECT_EQ(adv.Label10->Caption(), "5");
        const std::vector<uint8_t> rates = fresh.board.usbBridge.RateBytes();
        EXPECT_EQ(std::vector<uint8_t>(rates.begin() + static_cast<long>(ratesBefore), rates.end()), c.rateSent);
    }
}

TEST_F(AdvancedTest, BrowseSetsTheHelpPathWhichIsWrittenToTheIniFile) {
    Open();
    const std::string path = (f.app.services.programFolder / "regs.chm").string();
    // The answer is queued before the click. The second click answers with nothing (a cancelled
    // dialog), and the path must stay.
    f.dialogs.AnswerOpenFile(path);
    Adv().Button1->Click();
    ASSERT_EQ(f.dialogs.Calls().size(), 1u);
    EXPECT_EQ(f.dialogs.Calls()[0].file.filter, "help(*.chm)|*.chm");
    EXPECT_EQ(f.dialogs.Calls()[0].file.defaultExt, "chm");
    EXPECT_EQ(Adv().Edit1->Text(), path);
    EXPECT_EQ(IniValue("FilePathName"), path);

    f.dialogs.AnswerOpenFile(std::nullopt);
    Adv().Button1->Click();
    EXPECT_EQ(Adv().Edit1->Text(), path);
}

// Three failures come in three ways: Enter with "0000", a click on PasswordOK, and Enter with "2".
// Typing after an error first changes the caption to " Try again  ".
TEST_F(AdvancedTest, ThreeWrongPasswordsBlockUntilTheWindowIsShownAgain) {
    Open();
    ClickFullSpecBox();
    EXPECT_FALSE(Adv().CheckBoxCheckFullspec->Visible());
    EXPECT_TRUE(Adv().EditPassWord->Visible());
    EXPECT_TRUE(Adv().PasswordOK->Visible());
    EXPECT_EQ(Adv().LabelPassWord->Caption(), "Enter Password:");

    EnterPassword("0000");
    EXPECT_EQ(Adv().LabelPassWord->Caption(), "Password Error");
    EXPECT_EQ(Adv().LabelPassWord->FontColor(), ui::color::Red);
    EXPECT_EQ(Adv().EditPassWord->Text(), "0000");
    ui::TypeText(*Adv().EditPassWord, "1");
    EXPECT_EQ(Adv().LabelPassWord->Caption(), " Try again  ");
    Adv().PasswordOK->Click();
    EXPECT_EQ(Adv().LabelPassWord->Caption(), "Password Error");
    EnterPassword("2");
    EXPECT_EQ(Adv().PasswordFailures, 3);
    EXPECT_EQ(Adv().LabelPassWord->Caption(), "Error more than three times");
    EXPECT_FALSE(Adv().EditPassWord->Visible());
    EXPECT_FALSE(Adv().PasswordOK->Visible());
    EXPECT_EQ(f.app.settings.FullSpecHelp, 0);
    EXPECT_EQ(IniValue("UseFullSpecFlag"), "0");

    // Reopening shows the check box again but does not clear PasswordFailures. A single wrong try
    // after it therefore blocks at once.
    Reopen();
    EXPECT_TRUE(Adv().CheckBoxCheckFullspec->Visible());
    EXPECT_FALSE(Adv().CheckBoxCheckFullspec->Checked());
    EXPECT_FALSE(Adv().LabelPassWord->Visible());
    EXPECT_FALSE(Adv().EditPassWord->Visible());
    EXPECT_FALSE(Adv().PasswordOK->Visible());

    // One more try after the re-show; a wrong one blocks again at once.
    ClickFullSpecBox();
    EXPECT_TRUE(Adv().EditPassWord->Visible());
    EXPECT_TRUE(Adv().EditPassWord->Text().empty());
    EnterPassword("0000");
    EXPECT_EQ(Adv().LabelPassWord->Caption(), "Error more than three times");
    EXPECT_FALSE(Adv().EditPassWord->Visible());
}

// After one wrong try, reopening restores the prompt caption. The password edit stays hidden until
// the check box is clicked again.
TEST_F(AdvancedTest, OneWrongPasswordThenReopenAsksAgain) {
    Open();
    ClickFullSpecBox();
    EnterPassword("0000");
    Reopen();
    EXPECT_EQ(Adv().LabelPassWord->Caption(), "Enter Password:");
    EXPECT_TRUE(Adv().CheckBoxCheckFullspec->Visible());
    EXPECT_FALSE(Adv().CheckBoxCheckFullspec->Checked());
    EXPECT_TRUE(Adv().PasswordOK->Visible());
    EXPECT_FALSE(Adv().EditPassWord->Visible());
}

// A wrong try comes before the right one to show that success resets PasswordFailures to 0. The
// window loses kLockAreaHeight once, and Button2 moves up by the same amount. Reopening must not
// shrink it a second time.
TEST_F(AdvancedTest, RightPasswordOpensTheLockAndShrinksTheWindowOnce) {
    Open();
    const int buttonTop = Adv().Button2->y();
    ASSERT_EQ(Adv().ClientHeight(), TAdvancedSetting::kDesignedHeight);
    ClickFullSpecBox();
    EnterPassword("0000");
    Adv().EditPassWord->selectAll();
    EnterPassword(f.app.HelpLockPassword());

    EXPECT_EQ(Adv().PasswordFailures, 0);
    EXPECT_EQ(f.app.settings.FullSpecHelp, 1);
    EXPECT_EQ(IniValue("UseFullSpecFlag"), "1");
    EXPECT_FALSE(Adv().GroupBoxFullSpec->Visible());
    EXPECT_TRUE(Adv().CheckBoxCheckFullspec->Checked());
    EXPECT_EQ(Adv().Button2->y(), buttonTop - TAdvancedSetting::kLockAreaHeight);
    EXPECT_EQ(Adv().ClientHeight(), TAdvancedSetting::kDesignedHeight - TAdvancedSetting::kLockAreaHeight);

    Reopen();
    EXPECT_FALSE(Adv().GroupBoxFullSpec->Visible());
    EXPECT_EQ(Adv().Button2->y(), buttonTop - TAdvancedSetting::kLockAreaHeight);
    EXPECT_EQ(Adv().ClientHeight(), TAdvancedSetting::kDesignedHeight - TAdvancedSetting::kLockAreaHeight);
}

TEST_F(AdvancedTest, UnlockedAtTheLastRunTheFirstShowHidesTheLockArea) {
    // The flag is written into the default INI file before Open, so Start reads it as the last
    // run's setting.
    platform::IniFile(f.app.settings.DefaultIniFilePath()).WriteString(kHelpSection, "UseFullSpecFlag", "1");
    Open();
    EXPECT_EQ(f.app.settings.FullSpecHelp, 1);
    EXPECT_FALSE(Adv().GroupBoxFullSpec->Visible());
    EXPECT_EQ(Adv().ClientHeight(), TAdvancedSetting::kDesignedHeight - TAdvancedSetting::kLockAreaHeight);
}

class ReinstallTest : public AdvancedTest {
protected:
    // The marker is created in the system folder before each test, so its deletion can be checked.
    // The connection window's existing OnHide is chained, not replaced, so its own work on hiding
    // still runs.
    void SetUp() override {
        Open();
        marker = f.app.services.systemFolder / platform::kDriverMarkerFile;
        std::ofstream(marker) << "x";
        // How many messages had been shown when the connection window closed.
        ui::Form& config = *f.app.fConfigForm;
        auto previous = config.OnHide;
        config.OnHide = [this, previous] {
            messagesAtClose = f.dialogs.Messages().size();
            if (previous) previous();
        };
    }
    std::filesystem::path marker;
    size_t messagesAtClose = 0;
};

TEST_F(ReinstallTest, NoLeavesEverythingAsItWas) {
    // Answering No must leave the marker, start nothing and keep the connection window shown. The
    // single call recorded is the Yes/No question.
    f.dialogs.AnswerMessageBox(ui::IDNO);
    Adv().Button2->Click();
    ASSERT_EQ(f.dialogs.Calls().size(), 1u);
    EXPECT_EQ(f.dialogs.Calls()[0].text, "Do you want to reinstall USB driver?");
    EXPECT_EQ(f.dialogs.Calls()[0].caption, "Confirm");
    EXPECT_EQ(f.dialogs.Calls()[0].flags & ui::MB_TYPEMASK, ui::MB_YESNO);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_TRUE(f.started.empty());
    EXPECT_TRUE(f.app.fConfigForm->Visible());
}

TEST_F(ReinstallTest, YesRemovesTheMarkerStartsTheSetupAndEndsTheProgram) {
    // Answering Yes deletes the marker, starts drvprep from the program folder with "ReInstall"
    // and hides the connection window. Only one message is shown, because nothing failed.
    f.dialogs.AnswerMessageBox(ui::IDYES);
    Adv().Button2->Click();
    EXPECT_FALSE(std::filesystem::exists(marker));
    ASSERT_EQ(f.started.size(), 1u);
    EXPECT_EQ(f.started[0].program, f.app.services.programFolder / "drvprep");
    EXPECT_EQ(f.started[0].arguments, std::vector<std::string>{"ReInstall"});
    EXPECT_FALSE(f.app.fConfigForm->Visible());
    EXPECT_EQ(f.dialogs.Messages().size(), 1u);
}

// A marker that cannot be deleted (a folder with something in it in its
// place) is told with why before drvprep starts: it would find the marker
// and reinstall nothing.
TEST_F(ReinstallTest, AMarkerThatCannotBeDeletedIsTold) {
    // A non-empty folder put in the marker's place makes the delete fail with "Directory not
    // empty". The second message reports it, and drvprep is still started.
    std::filesystem::remove(marker);
    std::filesystem::create_directories(marker / "inside");
    f.dialogs.AnswerMessageBox(ui::IDYES);
    Adv().Button2->Click();
    const std::vector<std::string> messages = f.dialogs.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Cannot delete " + marker.string() +
                               ": Directory not empty\nThe USB drivers are reinstalled only once it is gone.");
    EXPECT_TRUE(std::filesystem::exists(marker / "inside"));
    EXPECT_EQ(f.started.size(), 1u);
}

TEST_F(ReinstallTest, SetupThatCannotStartIsReportedBeforeTheProgramEnds) {
    // The fixture's start is made to fail, and the marker is removed so that no delete message is
    // counted. The two messages are the question and the start failure. messagesAtClose equal to 2
    // shows that the failure was reported before the connection window hid.
    f.startSucceeds = false;
    std::filesystem::remove(marker);  // a missing marker is no obstacle
    f.dialogs.AnswerMessageBox(ui::IDYES);
    Adv().Button2->Click();
    ASSERT_EQ(f.started.size(), 1u);
    const std::vector<std::string> messages = f.dialogs.Messages();
    ASSERT_EQ(messages.size(), 2u);
    const std::string& message = messages[1];
    EXPECT_NE(message.find("drvprep could not be started"), std::string::npos) << message;
    EXPECT_NE(message.find("test refusal"), std::string::npos) << message;
    EXPECT_EQ(messagesAtClose, 2u);
    EXPECT_FALSE(f.app.fConfigForm->Visible());
}

}  // namespace
