#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;

TEST(PortAtAddressTest, AnAddressOtherThan378IsThePpdevDeviceWithThatBaseElseNoPort) {
    TempFolder proc;
    std::filesystem::create_directories(proc / "parport0");
    std::filesystem::create_directories(proc / "parport3");
    WriteBytes(proc / "parport0" / "base-addr", "888\t1912\n");
    WriteBytes(proc / "parport3" / "base-addr", "53248\t-1\n");
    EXPECT_EQ(ParportDeviceAtBase(0xD000, proc.path()), "/dev/parport3");
    EXPECT_EQ(ParportDeviceAtBase(0x378, proc.path()), "/dev/parport0");
    EXPECT_EQ(ParportDeviceAtBase(0x278, proc.path()), std::nullopt);

    PortIoOpen none = OpenPortIoAt(0x1234, proc.path());
    EXPECT_EQ(none.port, nullptr);
    EXPECT_EQ(none.error, "No parallel port at 0x1234: no ppdev device has that base address");
    PortIoOpen tooHigh = OpenPortIoAt(0x10000, proc.path());
    EXPECT_EQ(tooHigh.port, nullptr);
    EXPECT_EQ(tooHigh.error, "No parallel port at 0x10000");
}

TEST(PortAtAddressTest, ManualClockAdvancesInMicroseconds) {
    ManualClock clock(5);
    clock.AdvanceMicroseconds(999);
    EXPECT_EQ(clock.TickCount(), 5u);
    clock.AdvanceMicroseconds(1);
    EXPECT_EQ(clock.TickCount(), 6u);
    EXPECT_EQ(clock.PerformanceCounter(), 6000);
    clock.Advance(2);
    EXPECT_EQ(clock.PerformanceCounter(), 8000);
}

}  // namespace
}  // namespace platform
