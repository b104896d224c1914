/*
 * Checks how hardware.ini in the system folder maps COM numbers, the parallel port and a USB
 * bridge id to devices, with defaults when it names none or cannot be read. The fixture points
 * BENCHDESK_SYSDIR at a fresh folder and clears BENCHDESK_PARPORT for each test; Write replaces
 * the file, and each query reads whatever it holds at that moment. A refusal of an unreadable file
 * reaches a HardwareSettingsTeller once, whether the teller exists then or is made afterwards.
 */
#include "platform/HardwareSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace platform {
namespace {

using platform_test::ScopedEnv;
using testing_support::TempFolder;
using platform_test::WriteBytes;

class HardwareSettingsTest : public ::testing::Test {
protected:
    void Write(const std::string& text) { WriteBytes(folder / "hardware.ini", text); }

    TempFolder folder;
    // Declared after folder, so folder.path() exists when the variable is set; members are
    // destroyed in reverse, so the variable is restored before the folder goes.
    ScopedEnv sysdir{"BENCHDESK_SYSDIR", folder.path().string()};
    ScopedEnv parport{"BENCHDESK_PARPORT", std::nullopt};
};

TEST_F(HardwareSettingsTest, WithoutTheFileEveryDeviceHasItsDefault) {
    EXPECT_EQ(HardwareSettingsFile(), folder / "hardware.ini");
    // COMn defaults to /dev/ttyS(n-1): COM13 gives ttyS12, and COM0, which has no port, gives an
    // empty name.
    EXPECT_EQ(SerialDeviceForCom(1), "/dev/ttyS0");
    EXPECT_EQ(SerialDeviceForCom(13), "/dev/ttyS12");
    EXPECT_EQ(SerialDeviceForCom(0), "");
    EXPECT_EQ(ParallelPortDevice(), "/dev/parport0");
    EXPECT_EQ(NamedParallelPortDevice(), std::nullopt);
    EXPECT_EQ(UsbBridgeId(), std::nullopt);

    Write("[Parallel]\nDevice=\n");
    // An empty Device= names nothing, so the parallel port is still unnamed.
    EXPECT_EQ(NamedParallelPortDevice(), std::nullopt);
}

// A hardware.ini that is a folder, a FIFO or a 1 GB file (its head would
// name other devices) gives every default at once, without being read, and
// is told once: to the teller living then, or, when it was refused before
// (a program opens its hardware before its windows), to the next one made.
TEST_F(HardwareSettingsTest, AFileThatCannotBeReadGivesTheDefaultsUnreadAndIsToldOnce) {
    for (const auto kind : testing_support::kUnreadableKinds) {
        for (const bool tellerFirst : {true, false}) {
            SCOPED_TRACE(std::string(testing_support::KindName(kind)) + (tellerFirst ? ", teller first" : ""));
            // Clears the previous round's file, which may be a folder or a FIFO.
            std::filesystem::remove_all(folder / "hardware.ini");
            const testing_support::UnreadableFile file = testing_support::MakeUnreadableFile(
                folder / "hardware.ini", kind, "[Serial]\r\nCOM1=/dev/ttyUSB0\r\n[USB]\r\nBridge=1234:ABCD\r\n");
            std::vector<std::string> told;
            std::optional<HardwareSettingsTeller> teller;
            const auto makeTeller = [&] { teller.emplace([&told](const std::string& line) { told.push_back(line); }); };
            if (tellerFirst) makeTeller();
            const testing_support::ReadMeter meter;
            EXPECT_EQ(SerialDeviceForCom(1), "/dev/ttyS0");
            EXPECT_EQ(ParallelPortDevice(), "/dev/parport0");
            EXPECT_EQ(UsbBridgeId(), std::nullopt);
            EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
            if (!tellerFirst) makeTeller();
            EXPECT_EQ(SerialDeviceForCom(2), "/dev/ttyS1");
            // Exactly one line, though the file was refused by four queries on both sides of the
            // teller's making.
            EXPECT_EQ(told, std::vector<std::string>{"Cannot read " + file.path.string() + ": " + file.reason +
                                                     "; the default devices are used"});
            EXPECT_TRUE(file.Unchanged());
        }
    }
}

TEST_F(HardwareSettingsTest, TheFileMapsPortsAndTheEnvironmentOverridesTheParallelPort) {
    // Section and key names match regardless of case, and blanks around = are dropped.
    Write("[serial]\r\ncom1 = /dev/ttyUSB0\r\nCOM2=\r\n[Parallel]\r\nDevice=/dev/parport1\r\n");
    EXPECT_EQ(SerialDeviceForCom(1), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDeviceForCom(2), "/dev/ttyS1");  // empty value: default
    EXPECT_EQ(SerialDeviceForCom(3), "/dev/ttyS2");
    EXPECT_EQ(ParallelPortDevice(), "/dev/parport1");
    EXPECT_EQ(NamedParallelPortDevice(), "/dev/parport1");

    // The variable outranks the file until env goes out of scope at the test's end.
    const ScopedEnv env("BENCHDESK_PARPORT", "/dev/parport2");
    EXPECT_EQ(ParallelPortDevice(), "/dev/parport2");
    EXPECT_EQ(NamedParallelPortDevice(), "/dev/parport2");
}

// Each side of the colon takes one to four hex digits, with blanks only around the whole value; a
// 0x prefix, a fifth digit, a missing side, a second colon or a blank inside refuse the id.
TEST_F(HardwareSettingsTest, BridgeIdIsTwoHexWordsOrNothing) {
    using Id = std::optional<std::pair<uint16_t, uint16_t>>;
    const struct {
        const char* value;
        Id id;
    } cases[] = {
        {"1234:ABCD", Id({0x1234, 0xABCD})},
        {"  0a1:ffff ", Id({0x00A1, 0xFFFF})},
        {"1:0", Id({0x0001, 0x0000})},
        {"12345:0001", std::nullopt},
        {"1234", std::nullopt},
        {"1234:", std::nullopt},
        {":1234", std::nullopt},
        {"0x12:34", std::nullopt},
        {"12:34:56", std::nullopt},
        {"12 :34", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // The file is rewritten for each case, and UsbBridgeId reads the new value on the next
        // call.
        Write(std::string("[USB]\nBridge=") + c.value + "\n");
        EXPECT_EQ(UsbBridgeId(), c.id) << '"' << c.value << '"';
    }
}

}  // namespace
}  // namespace platform
