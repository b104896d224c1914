// A ticked bank nobody loaded ends every ISP window's run before its start
// steps: the user gets the message, and neither bus sees a byte (no rate
// request to the USB bridge) and the debug monitor keeps running.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/ConnectionWindow.h"
#include "isp/Ksx7310IspV6Window.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashWindow.h"
#include "tests/support/LinkNames.h"
#include "tests/support/VexFixture.h"
#include "ui/CheckBox.h"
#include "ui/RadioGroup.h"

namespace {

using testing_support::VexFixture;

TEST(IspUnloadedBank, EndsEveryRunBeforeItsStartStepsOnEitherLink) {
    struct Window {
        const char* name;
        std::function<void(VexFixture&)> run;
        const char* hint;
    };
    const Window windows[] = {
        {"Serial Flash", [](VexFixture& f) { f.app.fISP_Form->bbTCONClick(); }, "Please load code in Buffer 0"},
        {"KSX 7310 ISP", [](VexFixture& f) { f.app.Sflash->bbTCONClick(); }, "Please load code in Buffer 0"},
        {"KSX 7310 ISP v6.0", [](VexFixture& f) { f.app.SflashVEK->bbTCONClick(); }, "Please load code in Buffer 1"},
        {"KSX 7320 ISP", [](VexFixture& f) { f.app.fISP2_Form->bbTCONClick(); }, "Please load code in Buffer 2"},
    };
    for (const int link : {testing_support::kPort, testing_support::kUsb}) {
        for (const Window& window : windows) {
            SCOPED_TRACE(std::string(testing_support::CommName(link)) + ", " + window.name);
            VexFixture f;
            f.Start();
            f.app.fConfigForm->rgCom->SetItemIndex(link);
            f.app.fISP_Form->chkBk[0]->SetChecked(true);
            f.board.pcBus.ClearLog();
            f.board.usbBridge.ClearLog();
            std::string shown;
            f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form&) { shown = f.app.HintMessage; });
            window.run(f);
            EXPECT_EQ(shown, window.hint);
            EXPECT_TRUE(f.board.pcBus.Log().empty());
            EXPECT_TRUE(f.board.usbBridge.Log().empty());

            // The monitor's own polls fill the logs; the run leaves it running.
            f.app.StartDebugMonitor();
            f.dialogs.AnswerModal(ui::mrOk, [](ui::Form&) {});
            window.run(f);
            EXPECT_TRUE(f.app.DebugMonitorRunning());
            f.app.StopDebugMonitor();
        }
    }
}

}  // namespace
