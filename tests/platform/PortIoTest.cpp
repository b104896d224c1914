#include "platform/PortIo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/PpdevCalls.h"

#include "tests/platform/TestSupport.h"
#include "tests/support/TempFolder.h"

namespace platform {
namespace {

using platform_test::RunUnprivileged;
using platform_test::ScopedEnv;
using platform_test::WriteBytes;
using testing_support::TempFolder;

TEST(PortIoTest, PpdevNamesTheDeviceAndTheReasonWhenItCannotBeUsed) {
    TempFolder folder;
    const std::string missing = (folder / "parport7").string();
    PortIoOpen absent = OpenPpdevPortIo(missing, 0x378);
    EXPECT_EQ(absent.port, nullptr);
    // The open failure joins the device path with the system's text for the errno.
    EXPECT_EQ(absent.error, "Cannot open parallel port " + missing + ": No such file or directory");

    // Opening claims nothing: a device that is not a parallel port opens,
    // answers no register while unclaimed, and refuses the claim with the
    // system's reason.
    PortIoOpen notParport = OpenPpdevPortIo("/dev/null", 0x378);
    ASSERT_NE(notParport.port, nullptr) << notParport.error;
    EXPECT_EQ(notParport.port->Name(), "/dev/null");
    notParport.port->WritePort(0x378, 0x8F);
    // Without a claim a read gives no value at all rather than a byte that could be taken for the
    // port's state.
    EXPECT_EQ(notParport.port->ReadPort(0x379), std::nullopt);
    const PortClaimResult claim = notParport.port->Claim(std::chrono::milliseconds(50));
    EXPECT_EQ(claim.outcome, PortClaimResult::Outcome::Refused);
    EXPECT_EQ(claim.error, "Cannot claim parallel port /dev/null: Inappropriate ioctl for device");
    // A refused claim leaves the port unclaimed, so reads still give nothing.
    EXPECT_EQ(notParport.port->ReadPort(0x379), std::nullopt);
}

// A ppdev device that opens and whose claim the kernel refuses with `code`.
class RefusingClaims final : public PpdevCalls {
public:
    explicit RefusingClaims(int code) : code_(code) {}
    // Any non-negative descriptor lets the open succeed; Close and Request are stubbed, so the
    // number never reaches a real system call.
    int Open(const std::string&) override { return 100; }
    int OpenNode(const std::string&) override { return -1; }
    void Close(int) override {}
    // Every request, the claim among them, fails with the chosen errno, set before returning -1 as
    // a failing ioctl would.
    int Request(int, unsigned long, unsigned char*) override {
        errno = code_;
        return -1;
    }

private:
    int code_;
};

// A claim refused because the port behind the open device is gone (a USB
// adapter unplugged: ENXIO, ENODEV) is told so, with plugging it in and
// pressing again; other refusals keep the module and group remedy.
TEST(PortIoTest, AClaimRefusedForAPortThatIsGoneNamesTheUnpluggedAdapter) {
    const struct {
        int code;
        bool gone;
    } cases[] = {{ENXIO, true}, {ENODEV, true}, {ENOTTY, false}, {EACCES, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        RefusingClaims calls(c.code);
        PortIoOpen opened = OpenPpdevPortIo("/dev/parport0", 0x378, calls);
        ASSERT_NE(opened.port, nullptr) << opened.error;
        const PortClaimResult claim = opened.port->Claim(std::chrono::milliseconds(50));
        EXPECT_EQ(claim.outcome, PortClaimResult::Outcome::Refused);
        // ENXIO and ENODEV mark the device gone; ENOTTY and EACCES are ordinary refusals.
        EXPECT_EQ(claim.deviceGone, c.gone);
        const std::string told = PrinterPortRefusal(claim);
        // rfind at position 0 checks that the message starts with the claim's own error and a
        // blank line, whatever advice follows.
        EXPECT_EQ(told.rfind(claim.error + "\n\n", 0), 0u) << told;
        if (c.gone) {
            EXPECT_EQ(told, claim.error + "\n\nThe printer port is gone: most likely its USB adapter was unplugged, or "
                                          "the device was removed. Plug the adapter in, then press again.");
        } else {
            EXPECT_EQ(told, PrinterPortProblem(claim.error));
            EXPECT_NE(told.find("modprobe ppdev"), std::string::npos);
        }
    }
}

// A device the user named is used or reported, never replaced by direct
// access: the message is the device's alone.
TEST(PortIoTest, HardwarePortReportsANamedDeviceThatFailsWithoutFallingBack) {
    TempFolder folder;
    const ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.path().string());
    const std::string missing = (folder / "parport7").string();
    const std::string plainFile = (folder / "not-a-port").string();
    WriteBytes(plainFile, "");
    const std::string openFailure = "Cannot open parallel port " + missing + ": No such file or directory";
    // A named missing device fails at its open; a named plain file opens but its claim is refused;
    // the environment variable, when set, outranks hardware.ini, so the plain file it names is
    // never tried.
    const struct {
        std::optional<std::string> environment;
        std::string settingsFile;
        std::string error;
    } cases[] = {
        {std::nullopt, "[Parallel]\nDevice=" + missing + "\n", openFailure},
        {std::nullopt, "[Parallel]\nDevice=" + plainFile + "\n",
         "Cannot claim parallel port " + plainFile + ": Inappropriate ioctl for device"},
        {missing, "", openFailure},
        {missing, "[Parallel]\nDevice=" + plainFile + "\n", openFailure},
    };
    for (const auto& c : cases) {
        const ScopedEnv parport("BENCHDESK_PARPORT", c.environment);
        // hardware.ini is rewritten on every pass, even empty, so one case's setting cannot leak
        // into the next.
        WriteBytes(folder / "hardware.ini", c.settingsFile);
        PortIoOpen opened = OpenHardwarePortIo(0x378);
        // A device that opens is told at its first claim.
        const std::string error = opened.port ? opened.port->Claim(std::chrono::milliseconds(50)).error : opened.error;
        EXPECT_EQ(error, c.error) << c.settingsFile;
    }
}

TEST(PortIoTest, HardwarePortWithoutANamedDeviceOrRootNamesBothAttempts) {
    // A real device there would open and change the message.
    if (std::filesystem::exists("/dev/parport0")) GTEST_SKIP() << "this machine has /dev/parport0";
    TempFolder folder;
    const ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.path().string());
    const ScopedEnv parport("BENCHDESK_PARPORT", std::nullopt);
    // Run without privileges so that direct access fails as well and the error names both
    // attempts.
    const std::string error = RunUnprivileged([] {
        PortIoOpen opened = OpenHardwarePortIo(0x378);
        return opened.port ? std::string("opened") : opened.error;
    });
    EXPECT_NE(error.find("Cannot open parallel port /dev/parport0: No such file or directory"), std::string::npos)
        << error;
    // The direct-access attempt names the three-port register range it needed, counted from the
    // base.
    EXPECT_NE(error.find("0x378-0x37A"), std::string::npos) << error;
#if defined(__x86_64__) || defined(__i386__)
    // On x86 direct access fails for lack of root; elsewhere the message says it does not exist on
    // that processor.
    EXPECT_NE(error.find("(it needs root)"), std::string::npos) << error;
#else
    EXPECT_NE(error.find("not available on this processor"), std::string::npos) << error;
#endif
}

TEST(PortIoTest, DirectAccessRefusesPortsPastTheTopOfTheIoSpace) {
    // Three registers from 0xFFFE would end at 0x10000, past the 16-bit I/O space, so the open is
    // refused and the message shows that range.
    PortIoOpen opened = OpenDirectPortIo(0xFFFE);
    EXPECT_EQ(opened.port, nullptr);
    EXPECT_NE(opened.error.find("0xFFFE-0x10000"), std::string::npos) << opened.error;
}

}  // namespace
}  // namespace platform
