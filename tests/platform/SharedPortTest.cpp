// A program's use of a printer port other programs share: claimed at the
// first register access of a bus operation, released at its end; a claim
// not granted sends nothing and is told once in the user action; and the
// claim between processes through a lock file, its wait bounded in time.

#include "platform/SharedPort.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/LockFileClaim.h"
#include "tests/support/FileContents.h"
#include "tests/support/PortHolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace platform {
namespace {

using Outcome = PortClaimResult::Outcome;
using std::chrono::milliseconds;

// A port that records its claims, releases and accesses, and answers each
// claim as told (granted when nothing is told).
struct RecordingPort final : PortIo {
    void WritePort(uint16_t port, uint8_t value) override {
        events.push_back("W" + std::to_string(port) + "=" + std::to_string(value));
    }
    std::optional<uint8_t> ReadPort(uint16_t port) override {
        events.push_back("R" + std::to_string(port));
        return 0x80;
    }
    PortClaimResult Claim(milliseconds bound) override {
        events.push_back("claim " + std::to_string(bound.count()));
        if (answers.empty()) return {};
        const PortClaimResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Release() override { events.push_back("release"); }
    std::string Name() const override { return "/dev/parport0"; }

    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;
    std::deque<PortClaimResult> answers;
};

using Events = std::vector<std::string>;

TEST(SharedPortTest, AnOperationHasThePortFromItsFirstAccessToTheOutermostEnd) {
    RecordingPort port;
    SharedPort shared(&port);
    {
        const SharedPort::Operation operation(shared);
        EXPECT_EQ(port.Take(), Events{}) << "nothing claimed before the port is touched";
        shared.WritePort(0x378, 0x8F);
        {
            const SharedPort::Operation inner(shared);
            EXPECT_EQ(shared.ReadPort(0x379), 0x80);
        }
        EXPECT_EQ(port.Take(), (Events{"claim 3000", "W888=143", "R889"})) << "the inner end releases nothing";
    }
    EXPECT_EQ(port.Take(), Events{"release"});
    // An access outside any operation is one of its own.
    shared.WritePort(0x37A, 0x08);
    EXPECT_EQ(port.Take(), (Events{"claim 3000", "W890=8", "release"}));
    // An operation that touched nothing claimed nothing.
    { const SharedPort::Operation untouched(shared); }
    EXPECT_EQ(port.Take(), Events{});
}

// Another program keeps the port past the bound: the operation's accesses
// do nothing, the user is told once in the action, and the action's later
// operations only try quickly; a new action waits the whole bound again.
TEST(SharedPortTest, AClaimNotGrantedSendsNothingAndIsToldOnceInTheAction) {
    RecordingPort port;
    SharedPort shared(&port);
    port.answers = {{Outcome::Busy, {}}, {Outcome::Busy, {}}, {}, {Outcome::Busy, {}}};
    shared.NewAction();
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x8F);
        EXPECT_EQ(shared.ReadPort(0x379), std::nullopt);
        EXPECT_TRUE(shared.Refused());
    }
    EXPECT_EQ(port.Take(), Events{"claim 3000"}) << "one claim, nothing sent, nothing to release";
    EXPECT_EQ(shared.TakeNotice(),
              "The printer port /dev/parport0 is in use by another program, so nothing was sent. Try again when it "
              "is done.");
    EXPECT_EQ(shared.TakeNotice(), "");
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x0F);
    }
    EXPECT_EQ(port.Take(), Events{"claim 50"}) << "a new operation tries again, quickly in the same action";
    EXPECT_EQ(shared.TakeNotice(), "") << "told once in the action";
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x0F);
    }
    EXPECT_EQ(port.Take(), (Events{"claim 50", "W888=15", "release"})) << "the holder let go";
    shared.NewAction();
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x0F);
    }
    EXPECT_EQ(port.Take(), Events{"claim 3000"});
    EXPECT_NE(shared.TakeNotice(), "") << "a new action is told again";
}

// A refusal after an earlier operation of the action wrote to the port says
// that its earlier steps went out; one that met the port before anything
// was sent says nothing was. Writes of another thread (the monitor's
// worker) are no steps of the window's action.
TEST(SharedPortTest, TheBusyNoticeSaysNothingWasSentOnlyWhenNothingWas) {
    const std::string nothing =
        "The printer port /dev/parport0 is in use by another program, so nothing was sent. Try again when it is "
        "done.";
    const std::string partWay =
        "The printer port /dev/parport0 is in use by another program, so the action stopped part-way: its earlier "
        "steps were sent, the rest was not. Try again when it is done.";
    EXPECT_EQ(PrinterPortBusy("/dev/parport0"), nothing);
    EXPECT_EQ(PrinterPortBusy("/dev/parport0", SentBefore::EarlierSteps), partWay);
    const auto refusedAfter = [](const std::function<void(SharedPort&)>& before) {
        RecordingPort port;
        SharedPort shared(&port);
        shared.NewAction();
        before(shared);
        port.answers = {{Outcome::Busy, {}}};
        shared.WritePort(0x378, 0x8F);
        return shared.TakeNotice();
    };
    EXPECT_EQ(refusedAfter([](SharedPort&) {}), nothing);
    EXPECT_EQ(refusedAfter([](SharedPort& shared) { shared.WritePort(0x378, 0x0F); }), partWay);
    EXPECT_EQ(refusedAfter([](SharedPort& shared) { (void)shared.ReadPort(0x379); }), nothing)
        << "a read changes nothing on the bus";
    EXPECT_EQ(refusedAfter([](SharedPort& shared) { std::thread([&] { shared.WritePort(0x378, 0x0F); }).join(); }),
              nothing);
    EXPECT_EQ(refusedAfter([](SharedPort& shared) {
                  shared.WritePort(0x378, 0x0F);
                  shared.NewAction();
              }),
              nothing)
        << "a new action starts with nothing sent";
}

// What just failed failed for a refusal the user was told of: the last
// needed access of the action's thread was refused, and the action told a
// refusal. Not after the port was granted again, not in a new action, not
// for a step the action does not need.
TEST(SharedPortTest, ARefusalToldInTheActionCoversOnlyWhatItRefused) {
    RecordingPort port;
    SharedPort shared(&port);
    port.answers = {{Outcome::Busy, {}}, {}, {Outcome::Busy, {}}};
    shared.NewAction();
    shared.WritePort(0x378, 0x8F);
    EXPECT_FALSE(shared.RefusalToldInAction()) << "not told yet";
    EXPECT_NE(shared.TakeNotice(), "");
    EXPECT_TRUE(shared.RefusalToldInAction());
    shared.WritePort(0x378, 0x8F);
    EXPECT_FALSE(shared.RefusalToldInAction()) << "granted: a failure now is the board's";
    shared.NewAction();
    {
        const SharedPort::Operation operation(shared);
        shared.BeginOptional();
        shared.WritePort(0x378, 0x8F);
        shared.EndOptional();
    }
    EXPECT_EQ(shared.TakeNotice(), "");
    EXPECT_FALSE(shared.RefusalToldInAction());
}

// A transaction the master leaves open keeps the claim past the end of its
// operation, until a transfer of a later one ends it; only a claimed port
// has one.
TEST(SharedPortTest, AnOpenTransactionKeepsTheClaimUntilItIsEnded) {
    RecordingPort port;
    SharedPort shared(&port);
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x8F);
        shared.SetTransactionOpen(true);
    }
    EXPECT_EQ(port.Take(), (Events{"claim 3000", "W888=143"})) << "held past the end";
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x0F);
        shared.SetTransactionOpen(false);
        EXPECT_EQ(port.Take(), Events{"W888=15"}) << "no second claim, no release before the end";
    }
    EXPECT_EQ(port.Take(), Events{"release"});
    // Ended outside an operation, the claim goes at once.
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x8F);
        shared.SetTransactionOpen(true);
    }
    EXPECT_EQ(port.Take(), (Events{"claim 3000", "W888=143"}));
    shared.SetTransactionOpen(false);
    EXPECT_EQ(port.Take(), Events{"release"});
    // A refused operation sent nothing: there is no transaction to keep.
    port.answers = {{Outcome::Busy, {}}};
    {
        const SharedPort::Operation operation(shared);
        shared.WritePort(0x378, 0x8F);
        shared.SetTransactionOpen(true);
    }
    EXPECT_FALSE(shared.TransactionOpen());
    EXPECT_EQ(port.Take(), Events{"claim 3000"});
}

// Steps the action does not need try quickly and are not told, and keep no
// needed step of the same operation from its whole wait.
TEST(SharedPortTest, OptionalStepsTryQuicklyAndAreNotTold) {
    RecordingPort port;
    SharedPort shared(&port);
    port.answers = {{Outcome::Busy, {}}, {}};
    shared.NewAction();
    {
        const SharedPort::Operation operation(shared);
        shared.BeginOptional();
        shared.WritePort(0x378, 0x8F);
        EXPECT_EQ(shared.ReadPort(0x379), std::nullopt);
        shared.EndOptional();
        shared.WritePort(0x378, 0x0F);
    }
    EXPECT_EQ(port.Take(), (Events{"claim 50", "claim 3000", "W888=15", "release"}));
    EXPECT_EQ(shared.TakeNotice(), "");
}

// A device that refuses the claim itself (no parallel port, an adapter
// unplugged) is told with what to do in every action it refuses, once in
// the action.
TEST(SharedPortTest, AClaimTheDeviceRefusesIsToldInEveryAction) {
    RecordingPort port;
    SharedPort shared(&port);
    const std::string error = "Cannot claim parallel port /dev/parport0: No such device or address";
    port.answers = {{Outcome::Refused, error}, {Outcome::Refused, error}, {Outcome::Refused, error}};
    for (int action = 0; action < 2; ++action) {
        SCOPED_TRACE(action);
        shared.NewAction();
        {
            const SharedPort::Operation operation(shared);
            EXPECT_EQ(shared.ReadPort(0x379), std::nullopt);
        }
        EXPECT_EQ(shared.TakeNotice(), PrinterPortProblem(error));
        EXPECT_TRUE(shared.RefusalToldInAction());
    }
    {
        const SharedPort::Operation later(shared);
        shared.WritePort(0x378, 0x0F);
    }
    EXPECT_EQ(shared.TakeNotice(), "") << "told once in the action";
}

// The claim between processes: a claimant waits while another process
// holds the lock, for the bound and no longer (on any thread: the timer is
// aimed at the thread that claims), leaves no signal behind to interrupt a
// later call, and is granted once the holder lets go.
TEST(SharedPortTest, AClaimBetweenProcessesWaitsTheBoundThenIsGrantedWhenTheHolderLetsGo) {
    testing_support::TempFolder folder;
    const auto file = folder / "port.lock";
    testing_support::PortHolder holder(file);
    ASSERT_TRUE(holder.Holding());
    LockFileClaim claim(file);

    const auto timed = [&claim](milliseconds bound) {
        const auto start = std::chrono::steady_clock::now();
        const PortClaimResult result = claim.Claim(bound);
        return std::pair{result.outcome,
                         std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start)};
    };
    const auto [outcome, waited] = timed(milliseconds(300));
    EXPECT_EQ(outcome, Outcome::Busy);
    EXPECT_GE(waited.count(), 300);
    EXPECT_LT(waited.count(), 2000);
    timespec nap{0, 100'000'000};
    EXPECT_EQ(::clock_nanosleep(CLOCK_MONOTONIC, 0, &nap, nullptr), 0) << "no timer signal left behind";

    std::pair<Outcome, milliseconds> onWorker{};
    std::thread worker([&] { onWorker = timed(milliseconds(300)); });
    worker.join();
    EXPECT_EQ(onWorker.first, Outcome::Busy);
    EXPECT_LT(onWorker.second.count(), 2000);

    holder.Release();
    const auto [granted, wait] = timed(milliseconds(3000));
    EXPECT_EQ(granted, Outcome::Granted);
    EXPECT_LT(wait.count(), 1000);
    EXPECT_TRUE(claim.Held());
    // While it holds, another claimant of the file waits in turn.
    LockFileClaim other(file);
    EXPECT_EQ(other.Claim(milliseconds(50)).outcome, Outcome::Busy);
    claim.Release();
    EXPECT_TRUE(other.Claim(milliseconds(1000)).Granted());
}

// A lock file a program run as root left (the tests run as root; the
// claimants run as "nobody"): in a folder of the user's own the user's
// claimants replace it and meet on the new one, which is the user's; in a
// folder that is not the user's it stays, and the claim is refused with the
// reason.
TEST(SharedPortTest, ALockFileRootLeftInTheUsersOwnFolderIsReplacedAndShared) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
    using testing_support::kNobody;
    testing_support::TempFolder scratch;
    const auto own = scratch / "own";
    const auto roots = scratch / "roots";
    for (const auto& folder : {own, roots}) {
        std::filesystem::create_directory(folder);
        testing_support::WriteBytes(folder / "port.lock", "");
        std::filesystem::permissions(folder / "port.lock", std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write);
    }
    ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
    std::filesystem::permissions(own, std::filesystem::perms::owner_all);

    const std::string seen = testing_support::RunUnprivileged([&] {
        LockFileClaim first(own / "port.lock");
        LockFileClaim second(own / "port.lock");
        std::string result = first.Claim(milliseconds(1000)).Granted() ? "granted" : "not granted";
        result += second.Claim(milliseconds(50)).outcome == Outcome::Busy ? ", then busy" : ", then not busy";
        first.Release();
        result += second.Claim(milliseconds(1000)).Granted() ? ", then granted" : ", then not granted";
        struct stat status {};
        if (::stat((own / "port.lock").c_str(), &status) == 0 && status.st_uid == ::geteuid()) result += "; the user's";
        LockFileClaim elsewhere(roots / "port.lock");
        return result + "; " + elsewhere.Claim(milliseconds(50)).error;
    });
    EXPECT_EQ(seen, "granted, then busy, then granted; the user's; Cannot claim through " +
                        (roots / "port.lock").string() + ": Permission denied");
    struct stat status {};
    ASSERT_EQ(::stat((roots / "port.lock").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u) << "another user's folder is left as it was";
}

}  // namespace
}  // namespace platform
