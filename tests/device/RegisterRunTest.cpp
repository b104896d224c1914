// A register run on the simulated board: the first access the link reports
// as failed ends it, it names that access, and nothing goes on the bus after
// it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "device/RegisterRun.h"
#include "link/LinkKind.h"
#include "tests/device/DeviceBench.h"

namespace {

using testing_support::DeviceBench;

// Everything the board saw: the printer port's transactions and the bridge's
// transfers.
size_t Traffic(const DeviceBench& f) { return f.Transactions().size() + f.board.usbBridge.Log().size(); }

TEST(RegisterRun, StopsAtTheFirstFailedAccessAndSendsNothingAfterIt) {
    struct Case {
        const char* name;
        int link;
        std::function<void(DeviceBench&)> fail;  // the link goes away after the first write
        std::function<void(vex::RegisterRun&)> access;
        std::string failure;
    };
    const Case cases[] = {
        {"printer port gone before a write", vex::kCommIic,
         [](DeviceBench& f) { f.board.printerPort.SetReadsFailAfter(0); },
         [](vex::RegisterRun& run) { run.Write(0x10, 0x01); }, "writing register 0x10 failed"},
        {"board off the printer port before a read", vex::kCommIic,
         [](DeviceBench& f) { f.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false); },
         [](vex::RegisterRun& run) { run.Read(0x2A, true); }, "reading register 0x2A failed"},
        {"bridge unplugged before a read", vex::kCommUsb, [](DeviceBench& f) { f.board.usbBridge.Unplug(); },
         [](vex::RegisterRun& run) { run.Read(0x20, false); }, "reading register 0x20 failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench f(c.link);
        vex::RegisterRun run(f.link);
        EXPECT_TRUE(run.Write(0x05, 0x5A));
        EXPECT_EQ(f.board.scaler.Get(0x05), 0x5A);
        c.fail(f);
        c.access(run);
        EXPECT_FALSE(run.Ok());
        EXPECT_EQ(run.FailureText(), c.failure);

        const size_t before = Traffic(f);
        EXPECT_FALSE(run.Write(0x06, 0x01));
        EXPECT_EQ(run.Read(0x07, true), 0);
        EXPECT_EQ(Traffic(f), before) << "nothing after the failure";
        EXPECT_EQ(run.FailureText(), c.failure) << "the first failure is the one named";
    }
}

}  // namespace
