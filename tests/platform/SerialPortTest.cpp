#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/HardwareSettings.h"
#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

using platform_test::RunUnprivileged;
using platform_test::WriteBytes;
using testing_support::TempFolder;

// A pseudo-terminal whose slave side stands in for a COM port; the test
// plays the far end on the master side.
class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        slave_ = name;
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair() { ::close(master_); }

    const std::string& Slave() const { return slave_; }
    int Master() const { return master_; }

    // The slave's line settings: on Linux the master reports and sets them.
    termios Line() const {
        termios line{};
        ::tcgetattr(master_, &line);
        return line;
    }

    void Send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the port sent, up to n bytes, waiting up to `wait` for them.
    std::vector<uint8_t> Receive(size_t n, std::chrono::milliseconds wait) {
        std::vector<uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0) continue;
            uint8_t buffer[64];
            const ssize_t count = ::read(master_, buffer, std::min(sizeof buffer, n - got.size()));
            if (count > 0) got.insert(got.end(), buffer, buffer + count);
        }
        return got;
    }

private:
    int master_ = -1;
    std::string slave_;
};


// Whether the port opens, or the message and its remedy when it does not.
std::string OpenOutcome(const std::string& device) {
    const SerialOpen opened = OpenSerialDevice(device);
    return opened.port ? std::string("opened") : SerialPortProblem(opened);
}

TEST(SerialPortTest, OpenFailuresNameTheDeviceTheReasonAndTheRemedyForThatReason) {
    TempFolder folder;
    const std::string missing = (folder / "ttyS9").string();
    const std::string where = "COM n is /dev/ttyS(n-1) unless [Serial] COMn in " + HardwareSettingsFile().string() +
                              " names another device (a USB serial adapter: /dev/ttyUSB0).";
    EXPECT_EQ(OpenOutcome(missing), "Cannot open serial port " + missing + ": No such file or directory\n\n" + where);
    EXPECT_EQ(OpenOutcome("/dev/null"), "Cannot open serial port /dev/null: not a terminal device\n\n" + where);

    // Only a device the user may not open is remedied with its group.
    const std::string rootsAlone = (folder / "ttyS8").string();
    WriteBytes(rootsAlone, "");
    testing_support::KeepFromOpening(rootsAlone);
    EXPECT_EQ(RunUnprivileged([&] { return OpenOutcome(rootsAlone); }),
              "Cannot open serial port " + rootsAlone + ": Permission denied\n\n" + where +
                  " Your user needs access to it: add it to the group of the device (usually dialout) and log in "
                  "again.");
}

// A port another program holds is told as in use, with no remedy of access:
// whether its holder locked it (flock, which stops every opener), set it
// exclusive (TIOCEXCL, which stops every opener but root: open() fails with
// EBUSY), or both, as the programs do. Opened by the user running the tests
// and by one without root ("nobody" when root runs them); root gets past an
// exclusive mode alone.
TEST(SerialPortTest, APortAnotherProgramHoldsIsToldInUseForRootAndForAnOrdinaryUser) {
    struct Holder {
        const char* name;
        bool lock;
        bool exclusive;
    };
    const Holder holders[] = {
        {"a program of the bench (lock and exclusive)", true, true},
        {"a program that only locks it", true, false},
        {"a program that only sets it exclusive", false, true},
    };
    for (const Holder& h : holders) {
        for (const bool withoutRoot : {false, true}) {
            SCOPED_TRACE(std::string(h.name) + (withoutRoot ? ", opened without root" : ", opened by the test's user"));
            PtyPair pty;
            // The port open to every user, as a serial device of the dialout
            // group is to its members.
            ASSERT_EQ(::chmod(pty.Slave().c_str(), 0666), 0);
            const int holder = ::open(pty.Slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            if (h.lock) {
                ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
            }
            if (h.exclusive) {
                ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
            }
            const auto open = [&] { return OpenOutcome(pty.Slave()); };
            const std::string seen = withoutRoot ? RunUnprivileged(open) : open();
            const bool rootGetsIn = !h.lock && !withoutRoot && testing_support::TestsRunAsRoot();
            if (rootGetsIn) {
                EXPECT_EQ(seen, "opened");
            } else {
                EXPECT_EQ(seen.rfind("Serial port " + pty.Slave() +
                                         " is in use by another program\n\nTry again when that program has let it "
                                         "go. COM n is ",
                                     0),
                          0u)
                    << seen;
                EXPECT_EQ(seen.find("dialout"), std::string::npos) << seen;
            }
            ::ioctl(holder, TIOCNXCL);
            ::close(holder);
        }
    }
}

TEST(SerialPortTest, PortIsHeldExclusivelyUntilClosed) {
    PtyPair pty;
    SerialOpen first = OpenSerialDevice(pty.Slave());
    ASSERT_NE(first.port, nullptr) << first.error;
    SerialOpen second = OpenSerialDevice(pty.Slave());
    EXPECT_EQ(second.port, nullptr);
    EXPECT_EQ(second.error, "Serial port " + pty.Slave() + " is in use by another program");
    EXPECT_EQ(second.failure, SerialOpenFailure::kInUse);

    first.port.reset();
    SerialOpen again = OpenSerialDevice(pty.Slave());
    EXPECT_NE(again.port, nullptr) << again.error;
}

TEST(SerialPortTest, SetLineGivesEachBenchSpeedAs8N1AndKeepsOtherSettings) {
    PtyPair pty;
    SerialOpen opened = OpenSerialDevice(pty.Slave());
    ASSERT_NE(opened.port, nullptr) << opened.error;

    // Flow control and a parity setting the line had before.
    termios before = pty.Line();
    before.c_cflag |= CRTSCTS | PARENB | CSTOPB;
    ASSERT_EQ(::tcsetattr(pty.Master(), TCSANOW, &before), 0);

    constexpr tcflag_t kCustomSpeed = 0010000;  // BOTHER: speed given as a number
    const struct {
        int baud;
        tcflag_t speedBits;
    } cases[] = {{2400, B2400}, {4800, B4800}, {9600, B9600}, {14400, kCustomSpeed}, {19200, B19200}};
    for (const auto& c : cases) {
        std::string error;
        EXPECT_TRUE(opened.port->SetLine(c.baud, &error)) << c.baud << ": " << error;
        const termios line = pty.Line();
        EXPECT_EQ(line.c_cflag & CBAUD, c.speedBits) << c.baud;
        EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8)) << c.baud;
        EXPECT_NE(line.c_cflag & CRTSCTS, 0u) << c.baud;
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.baud;
    }
    std::string error;
    EXPECT_FALSE(opened.port->SetLine(0, &error));
    EXPECT_EQ(error, "Cannot set serial port " + pty.Slave() + " to 0 baud 8N1: invalid speed");
}

TEST(SerialPortTest, BytesPassUntouchedAndTheQueueCanBeCountedReadAndPurged) {
    PtyPair pty;
    SerialOpen opened = OpenSerialDevice(pty.Slave());
    ASSERT_NE(opened.port, nullptr) << opened.error;
    SerialPort& port = *opened.port;
    ASSERT_TRUE(port.SetLine(9600, nullptr));

    // Bytes a line discipline would translate, eat or answer.
    const std::vector<uint8_t> awkward = {0x0D, 0x0A, 0x11, 0x13, 0x03, 0x1A, 0x7F, 0x00, 0xFF, 0x0D};
    for (uint8_t byte : awkward) EXPECT_TRUE(port.Write(&byte, 1));
    // One byte more is asked for: a translated CR would show up as extra.
    EXPECT_EQ(pty.Receive(awkward.size() + 1, std::chrono::milliseconds(200)), awkward);

    uint8_t buffer[16] = {};
    EXPECT_EQ(port.QueuedBytes(), 0);
    EXPECT_EQ(port.Read(buffer, 16), 0);  // nothing waits: returns at once

    pty.Send(awkward);
    EXPECT_EQ(port.WaitForInput(static_cast<int>(awkward.size()), 1000), static_cast<int>(awkward.size()));
    EXPECT_EQ(port.Read(buffer, 4), 4);
    EXPECT_EQ(port.QueuedBytes(), static_cast<int>(awkward.size()) - 4);
    EXPECT_EQ(port.Read(buffer + 4, 12), static_cast<int>(awkward.size()) - 4);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + awkward.size()), awkward);

    pty.Send({1, 2, 3});
    EXPECT_EQ(port.WaitForInput(3, 1000), 3);
    port.PurgeInput();
    EXPECT_EQ(port.QueuedBytes(), 0);
}

TEST(SerialPortTest, WaitForInputWaitsForTheCountOrTheTimeOut) {
    using std::chrono::milliseconds;
    PtyPair pty;
    SerialOpen opened = OpenSerialDevice(pty.Slave());
    ASSERT_NE(opened.port, nullptr) << opened.error;
    SerialPort& port = *opened.port;
    ASSERT_TRUE(port.SetLine(9600, nullptr));

    const struct {
        const char* name;
        std::vector<uint8_t> now, late;  // late: sent 100 ms into the wait
        int count, timeoutMs;
        int queued;
        milliseconds atLeast, below;
    } cases[] = {
        {"already there", {1, 2, 3}, {}, 2, 2000, 3, milliseconds(0), milliseconds(1000)},
        {"the rest arrives late", {1}, {2, 3}, 3, 2000, 3, milliseconds(90), milliseconds(1500)},
        {"too few before the time-out", {1}, {}, 3, 150, 1, milliseconds(150), milliseconds(1000)},
        {"nothing arrives", {}, {}, 1, 150, 0, milliseconds(150), milliseconds(1000)},
    };
    for (const auto& c : cases) {
        port.PurgeInput();
        if (!c.now.empty()) {
            pty.Send(c.now);
            ASSERT_EQ(port.WaitForInput(static_cast<int>(c.now.size()), 1000), static_cast<int>(c.now.size()));
        }
        std::thread sender([&] {
            if (c.late.empty()) return;
            std::this_thread::sleep_for(milliseconds(100));
            pty.Send(c.late);
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(port.WaitForInput(c.count, c.timeoutMs), c.queued) << c.name;
        const auto waited = std::chrono::steady_clock::now() - start;
        sender.join();
        EXPECT_GE(waited, c.atLeast) << c.name;
        EXPECT_LT(waited, c.below) << c.name;
    }
}

}  // namespace
}  // namespace platform
