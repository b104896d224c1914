#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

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


TEST(SerialPortTest, OpenFailuresNameTheDeviceAndTheReason) {
    TempFolder folder;
    const std::string missing = (folder / "ttyS9").string();
    SerialOpen absent = OpenSerialDevice(missing);
    EXPECT_EQ(absent.port, nullptr);
    EXPECT_EQ(absent.error, "Cannot open serial port " + missing + ": No such file or directory");

    SerialOpen notTty = OpenSerialDevice("/dev/null");
    EXPECT_EQ(notTty.port, nullptr);
    EXPECT_EQ(notTty.error, "Cannot open serial port /dev/null: not a terminal device");
}

TEST(SerialPortTest, PortIsHeldExclusivelyUntilClosed) {
    PtyPair pty;
    SerialOpen first = OpenSerialDevice(pty.Slave());
    ASSERT_NE(first.port, nullptr) << first.error;
    SerialOpen second = OpenSerialDevice(pty.Slave());
    EXPECT_EQ(second.port, nullptr);
    EXPECT_EQ(second.error, "Serial port " + pty.Slave() + " is in use by another program");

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
        {"already there", {1, 2, 3}, {}, 2, 2000, 3, milliseconds(0), milliseconds(500)},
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
