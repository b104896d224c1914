#include "platform/PortIo.h"

#include <gtest/gtest.h>

#include "tests/platform/TestSupport.h"

namespace platform {
namespace {

using platform_test::RunUnprivileged;
using platform_test::ScopedEnv;
using platform_test::ScratchFolder;

TEST(PortIoTest, PpdevNamesTheDeviceAndTheReasonWhenItCannotBeUsed) {
    ScratchFolder folder;
    const std::string missing = (folder / "parport7").string();
    PortIoOpen absent = OpenPpdevPortIo(missing, 0x378);
    EXPECT_EQ(absent.port, nullptr);
    EXPECT_EQ(absent.error, "Cannot open parallel port " + missing + ": No such file or directory");

    // A device that is not a parallel port refuses the claim.
    PortIoOpen notParport = OpenPpdevPortIo("/dev/null", 0x378);
    EXPECT_EQ(notParport.port, nullptr);
    EXPECT_NE(notParport.error.find("Cannot claim parallel port /dev/null: "), std::string::npos) << notParport.error;
}

TEST(PortIoTest, HardwarePortWithoutDeviceOrRootNamesBothAttempts) {
    ScratchFolder folder;
    const std::string missing = (folder / "no-parport").string();
    const ScopedEnv device("BENCHDESK_PARPORT", missing);
    const std::string error = RunUnprivileged([] {
        PortIoOpen opened = OpenHardwarePortIo(0x378);
        return opened.port ? std::string("opened") : opened.error;
    });
    EXPECT_NE(error.find("Cannot open parallel port " + missing + ": No such file or directory"), std::string::npos)
        << error;
    EXPECT_NE(error.find("0x378-0x37A"), std::string::npos) << error;
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_NE(error.find("(it needs root)"), std::string::npos) << error;
#else
    EXPECT_NE(error.find("not available on this processor"), std::string::npos) << error;
#endif
}

TEST(PortIoTest, DirectAccessRefusesPortsPastTheTopOfTheIoSpace) {
    PortIoOpen opened = OpenDirectPortIo(0xFFFE);
    EXPECT_EQ(opened.port, nullptr);
    EXPECT_NE(opened.error.find("0xFFFE-0x10000"), std::string::npos) << opened.error;
}

}  // namespace
}  // namespace platform
