#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScopedEnv.h"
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
    EXPECT_EQ(none.error, NoPpdevDeviceAtBase("0x1234"));
    EXPECT_TRUE(none.saysWhatToDo);
    PortIoOpen tooHigh = OpenPortIoAt(0x10000, proc.path());
    EXPECT_EQ(tooHigh.port, nullptr);
    EXPECT_EQ(tooHigh.error, NoPpdevDeviceAtBase("0x10000"));
}

// The two other standard addresses of a printer port, with no ppdev device
// at them, are no port: never the machine's I/O ports there (0x279 is the
// ISA Plug-and-Play address port), also with a device named in hardware.ini.
// The user is told that no ppdev device has that base, and what to do.
TEST(PortAtAddressTest, TheOtherStandardAddressesWithoutAPpdevDeviceAreNoPortAndSayWhatToDo) {
    TempFolder proc;
    TempFolder system;
    const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", system.path().string());
    const testing_support::ScopedEnv parport("BENCHDESK_PARPORT", std::nullopt);
    WriteBytes(system / "hardware.ini", "[Parallel]\nDevice=/dev/parport2\n");
    for (const uint32_t address : {0x278u, 0x3BCu}) {
        PortIoOpen opened = OpenPortIoAt(address, proc.path());
        EXPECT_EQ(opened.port, nullptr) << address;
        EXPECT_TRUE(opened.saysWhatToDo);
        EXPECT_EQ(opened.error,
                  "No parallel port at 0x" + HexText(address) +
                      ": no ppdev device has that base address, and an address other than 378 is used only through "
                      "the ppdev device that has it. Choose the address 378 to use the printer port /dev/parport2, "
                      "naming your port's device as [Parallel] Device in " +
                      (system / "hardware.ini").string() + " if it is another.");
    }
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
