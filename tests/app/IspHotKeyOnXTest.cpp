#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>

#include "app/AdvancedSettingsWindow.h"
#include "isp/SerialFlashWindow.h"
#include "tests/support/VexFixture.h"
#include "tests/support/XServer.h"

namespace {

using testing_support::OtherXClient;
using testing_support::VexFixture;
using testing_support::XvfbServer;
namespace keysym = platform::keysym;

// Runs the event loop until done() holds or five seconds pass.
template <class Done>
bool ProcessEventsUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// The program on a real X server: Ctrl+Alt+Space typed while another
// program's window has the focus runs the shown ISP window, and the key is
// the first instance's alone.
TEST(IspHotKeyOnX, TheKeyRunsTheShownIspWindowFromAnotherProgramAndASecondInstanceIsWarned) {
    XvfbServer server;
    if (!server.Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(server.Display().empty()) << server.Error();

    VexFixture first(1, nullptr, server.Display());
    first.Seed("Use Hot Key", 1);
    first.Seed("Isp Type", 2);
    first.board.SetIspTarget(board::SimBoard::IspTarget::Ksx6690);
    first.Start();
    ASSERT_TRUE(first.dialogs.Messages().empty());
    ASSERT_TRUE(first.app.ispHotKey.SystemWide());
    first.app.fConfigForm->ButtonIspClick();
    vex::TfISP_Form& isp = *first.app.fISP_Form;
    ASSERT_TRUE(isp.Visible());
    for (ui::CheckBox* bank : isp.chkBk) bank->SetChecked(false);
    first.board.pcBus.ClearLog();

    OtherXClient other(server.Display());
    ASSERT_TRUE(other.HasFocus());
    other.Type({keysym::kControlL, keysym::kAltL, keysym::kSpace});
    EXPECT_TRUE(ProcessEventsUntil([&] { return isp.PassNg->Caption() == "PASS"; })) << isp.PassNg->Caption();
    const auto t = first.board.pcBus.Transactions();
    EXPECT_NE(std::find(t.begin(), t.end(), "S @94+ EE+ 06+ P"), t.end()) << "the run restarted the scaler";
    EXPECT_EQ(other.PressesOf(keysym::kSpace), 0);

    {
        VexFixture second(1, nullptr, server.Display());
        second.Seed("Use Hot Key", 1);
        second.Start();
        EXPECT_EQ(second.dialogs.Messages(), (std::vector<std::string>{"Caution: you have opened this tool!!",
                                                                        "ISP Hot Key is failed, you have opened this tool!!"}));
        EXPECT_TRUE(second.app.fConfigForm->Visible());
    }

    // Closing lets go of the key, and no file is left to say who held it.
    first.app.fConfigForm->Close();
    VexFixture next(1, nullptr, server.Display());
    next.Start();
    EXPECT_TRUE(next.dialogs.Messages().empty());
    for (const auto& entry : std::filesystem::directory_iterator(first.app.services.systemFolder))
        EXPECT_EQ(entry.path().filename().string().find("hotkey"), std::string::npos) << entry.path();
}

}  // namespace
