#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <string>
#include <vector>

#include "tests/support/SignalLoop.h"
#include "tests/support/TestDialogs.h"
#include "ui/Form.h"

namespace ui {
namespace {

// A program's main window whose close ends the event loop, and a modal box.
struct Windows {
    testing_support::TestDialogs dialogs;
    Form main{dialogs};
    Form box{dialogs};
    int closes = 0;
    Windows() {
        main.SetMainForm(true);
        main.OnClose = [this](CloseAction&) { ++closes; };
        main.Show();
    }
};

// A signal that comes in start-up, before the program's loop runs, is not
// lost: a box of the start-up ends at once (as by its close box), and so
// does every later one; the program's close then runs, once, and its loop
// never runs.
TEST(SignalClose, ASignalBeforeTheLoopEndsTheStartUpBoxesAndThenClosesTheProgram) {
    testing_support::SignalLoop loop;
    Windows w;
    std::raise(SIGHUP);
    EXPECT_EQ(w.box.ExecModal(), mrCancel);
    EXPECT_EQ(w.box.ExecModal(), mrCancel);
    std::raise(SIGHUP);  // adds nothing
    bool looped = false;
    QTimer::singleShot(0, [&looped] { looped = true; });
    EXPECT_EQ(loop.signalClose.Exec([&w] { w.main.Close(); }), 0);
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.main.Visible());
    EXPECT_FALSE(looped);
    EXPECT_TRUE(loop.signalClose.Asked());
}

// In the loop, a signal while a handler waits in a modal box closes the main
// window then: the box ends as by its close box, the handler goes on to its
// end, and the loop ends once it has returned. A later signal adds nothing.
TEST(SignalClose, ASignalWhileAHandlerWaitsInABoxClosesTheMainWindowAndTheLoopEndsAfterTheHandler) {
    testing_support::SignalLoop loop;
    Windows w;
    std::vector<std::string> steps;
    QTimer raise;
    raise.setSingleShot(true);
    QObject::connect(&raise, &QTimer::timeout, [&] {
        steps.push_back("signal");
        std::raise(SIGTERM);
    });
    const auto handler = [&] {
        raise.start(0);
        steps.push_back(w.box.ExecModal() == mrCancel ? "box cancelled" : "box answered");
        steps.push_back(w.closes == 1 ? "closed" : "open");
        std::raise(SIGHUP);
        QCoreApplication::processEvents();
        steps.push_back("handler ends");
    };
    EXPECT_EQ(loop.Run([&] { return loop.signalClose.Exec([&w] { w.main.Close(); }); }, handler), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"signal", "box cancelled", "closed", "handler ends"}));
    EXPECT_EQ(w.closes, 1);
}

}  // namespace
}  // namespace ui
