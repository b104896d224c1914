// The run entry every ISP window shares: a start that reaches a window while
// another handler lets the windows repaint (a queued click or key, the hot
// key) must not begin an ISP run inside that handler's bus work.

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <string>

#include "isp/Ksx7310IspV6Window.h"
#include "isp/Ksx7310IspWindow.h"
#include "isp/Ksx7320IspWindow.h"
#include "isp/SerialFlashWindow.h"
#include "tests/support/VexFixture.h"
#include "ui/CheckBox.h"

namespace {

using testing_support::VexFixture;

TEST(IspRunEntry, AStartWhileAnotherHandlerYieldsDoesNothingAndRunsOtherwise) {
    VexFixture f;
    f.Start();
    // Each window's run stops at its first missing bank before any traffic.
    f.app.fISP_Form->chkBk[0]->SetChecked(true);
    struct Window {
        const char* name;
        std::function<void()> run;
        const char* hint;
    };
    const Window windows[] = {
        {"Serial Flash", [&] { f.app.fISP_Form->bbTCONClick(); }, "Please load code in Buffer 0"},
        {"KSX 7310 ISP", [&] { f.app.Sflash->bbTCONClick(); }, "Please load code in Buffer 0"},
        {"KSX 7310 ISP v6.0", [&] { f.app.SflashVEK->bbTCONClick(); }, "Please load code in Buffer 1"},
        {"KSX 7320 ISP", [&] { f.app.fISP2_Form->bbTCONClick(); }, "Please load code in Buffer 2"},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.name);
        f.board.pcBus.ClearLog();
        f.board.usbBridge.ClearLog();
        f.dialogs.ClearCalls();
        QMetaObject::invokeMethod(qApp, window.run, Qt::QueuedConnection);
        f.app.ProcessMessages();
        EXPECT_TRUE(f.dialogs.Calls().empty());
        EXPECT_TRUE(f.board.pcBus.Log().empty());
        EXPECT_TRUE(f.board.usbBridge.Log().empty());

        // The same start outside a yield runs to its hint.
        std::string shown;
        f.dialogs.AnswerModal(ui::mrOk, [&](ui::Form&) { shown = f.app.HintMessage; });
        window.run();
        EXPECT_EQ(shown, window.hint);
    }
}

}  // namespace
