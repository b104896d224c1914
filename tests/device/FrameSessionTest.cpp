// Every sequence that speaks MCU frames, with a serial port that does not
// open: the link shows its own box, no frame reaches the MCU, and the
// sequence ends as failed instead of going on as if it had written.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "device/EdidEeprom.h"
#include "device/IicDevice.h"
#include "device/OsdWrites.h"
#include "device/RegisterBench.h"
#include "device/TimingController.h"
#include "tests/device/DeviceBench.h"

namespace {

using testing_support::DeviceBench;

// The text every case must return when it fails. Cases whose call gives only a success flag or an
// outcome map failure onto this text, so one comparison in the loop covers every sequence.
constexpr const char* kNotOpened = vex::BoardLink::FrameSession::kNotOpened;

TEST(FrameSession, APortThatDoesNotOpenFailsEverySequenceThatSpeaksFrames) {
    // Each gives what its caller shows: empty when it reports success.
    const std::pair<const char*, std::function<std::string(DeviceBench&)>> cases[] = {
        {"OSD record", [](DeviceBench& f) { return vex::WriteOsd(f.link, {{0x01, 0x02, 0x03}}, true); }},
        {"TCON window write",
         [](DeviceBench& f) {
             // Each TCON case builds its own controller over the bench link. On failure the test
             // expects Failure() to return exactly the session's not-opened text.
             vex::TimingController tcon(f.link);
             return tcon.WriteWindow(3, {}) ? std::string() : tcon.Failure();
         }},
        {"TCON control bytes write",
         [](DeviceBench& f) {
             vex::TimingController tcon(f.link);
             return tcon.WriteControlBytes({}) ? std::string() : tcon.Failure();
         }},
        {"TCON control byte write",
         [](DeviceBench& f) {
             vex::TimingController tcon(f.link);
             return tcon.WriteControlByte(2, 0x55) ? std::string() : tcon.Failure();
         }},
        {"TCON control bytes read",
         [](DeviceBench& f) {
             vex::TimingController tcon(f.link);
             // The read counts as succeeded if any returned element tests true. Only when every
             // element is empty does the case return the controller's failure text.
             for (const auto& byte : tcon.ReadControlBytes()) {
                 if (byte) return std::string();
             }
             return tcon.Failure();
         }},
        {"TCON bit field",
         [](DeviceBench& f) {
             vex::TimingController tcon(f.link);
             // The image passed to SetBits starts all zero.
             std::array<uint8_t, 256> image{};
             return tcon.SetBits(0x8C, 0x04, 0x04, image) ? std::string() : tcon.Failure();
         }},
        {"EDID byte",
         [](DeviceBench& f) {
             // Only the Written outcome counts as success; any other EdidWrite result maps to the
             // not-opened text.
             const bool written = vex::WriteEdidByte(f.link, f.clock, 0xA0, 0x10, 0x55) == vex::EdidWrite::Written;
             return written ? std::string() : kNotOpened;
         }},
        {"grid write",
         [](DeviceBench& f) {
             return vex::WriteGridRegister(f.link, 0x31, 0xA5, std::nullopt) ? std::string() : kNotOpened;
         }},
        {"grid read-back",
         [](DeviceBench& f) {
             // Here the result's failed flag decides, so success is reported whenever failed is
             // false.
             return vex::ReadGridRegister(f.link, 0x31, std::nullopt, true, {}).failed ? kNotOpened : std::string();
         }},
        {"bit editor",
         [](DeviceBench& f) {
             return vex::WriteAdjustedRegister(f.link, 0x31, 0xA5, 0) ? std::string() : kNotOpened;
         }},
        {"page read",
         [](DeviceBench& f) {
             vex::PageImage image{};
             return vex::ReadRegisterPage(f.link, 0, image, {}).ok ? std::string() : kNotOpened;
         }},
        {"device read through the MCU",
         [](DeviceBench& f) {
             vex::DeviceImage image{};
             return vex::ReadDeviceThroughMcu(f.link, image, {}) ? std::string() : kNotOpened;
         }},
        {"device byte",
         [](DeviceBench& f) {
             // WriteDeviceByte's result carries a failure member; when that tests true, the case
             // reports the not-opened text.
             return vex::WriteDeviceByte(f.link, f.clock, false, 0x94, 0x10, 0x55).failure ? kNotOpened : std::string();
         }},
    };
    // Each case gets a fresh bench, so message boxes and frames from one case cannot leak into the
    // next. SCOPED_TRACE labels any mismatch with the case name.
    for (const auto& [name, sequence] : cases) {
        SCOPED_TRACE(name);
        DeviceBench f(vex::kCommRs232);
        f.host.comPortIndex = 1;  // COM2: no such port
        EXPECT_EQ(sequence(f), std::string(kNotOpened));
        // ASSERT stops the case here, because calling back() on an empty vector would be
        // undefined. The second member of the last box shown must read Comm Error.
        ASSERT_FALSE(f.host.messageBoxes.empty());
        EXPECT_EQ(f.host.messageBoxes.back().second, "Comm Error");
        // An empty frame log on the serial peer shows that nothing was written after the open
        // failed.
        EXPECT_TRUE(f.board.serialPeer.ReceivedFrames().empty());
    }
}

}  // namespace
