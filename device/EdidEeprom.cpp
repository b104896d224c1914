#include "device/EdidEeprom.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "device/BoardBusLink.h"
#include "device/EepromWriteCycle.h"
#include "platform/Clock.h"

namespace vex {

EdidWrite WriteEdidByte(BoardBus bus, platform::Clock& clock, uint8_t slave, uint8_t offset, uint8_t value) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    if (link.SpeaksFrames()) {
        BoardLink::FrameSession frames(link);
        return frames.Opened() && link.SendWriteFrame(slave, offset, value) ? EdidWrite::Written : EdidWrite::NotSent;
    }
    const std::array<uint8_t, 3> message{slave, offset, value};
    if (!link.BusWrite(message)) return EdidWrite::NotSent;
    if (link.ReportsAcknowledge() && !WaitOutWriteCycle(link, clock, slave)) return EdidWrite::NotSent;
    // DDC/CI carries the write over the printer port but no read of the part.
    if (!link.CarriesPlainI2c()) return EdidWrite::Written;
    // Over the bridge the read-back is what waits for the part to store.
    std::array<uint8_t, 16> held{};
    const bool same = platform::RetryWithinWriteCycle(
        clock, [&] { return link.DeviceRead(slave, offset, 1, held) && held[0] == value; });
    return same ? EdidWrite::Written : EdidWrite::ReadBackDiffers;
}

bool ReadEdid(BoardBus bus, uint8_t slave, std::span<uint8_t> bytes) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    // RS-232 and DDC/CI carry no EEPROM read.
    if (!link.CarriesPlainI2c()) return false;
    // Without a bridge, or with replies that never matched, the bytes are
    // not the part's.
    return link.DeviceRead(slave, 0, static_cast<int>(bytes.size()), bytes);
}

EdidWrite WriteAndVerifyEdid(BoardBus bus, platform::Clock& clock, uint8_t slave, std::span<const uint8_t> image,
                             int pageSize) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    if (!link.CarriesPlainI2c()) return EdidWrite::ReadBackDiffers;
    // A part still writing the page before does not acknowledge, and the
    // page is sent again; the bridge reports no acknowledge, so there a page
    // is sent again only when it did not go out, and each page is read back
    // until it comes as written before the next goes.
    const bool acknowledged = link.ReportsAcknowledge();
    const int length = static_cast<int>(image.size());
    std::array<uint8_t, 2 + 16> message{};
    message[0] = slave;
    for (int address = 0; address < length; address += pageSize) {
        message[1] = static_cast<uint8_t>(address);
        std::copy_n(image.begin() + address, pageSize, message.begin() + 2);
        const std::span<const uint8_t> page(message.data(), static_cast<size_t>(pageSize + 2));
        bool sent = false;
        for (int attempt = 0; attempt < kEdidWriteAttempts && !sent; ++attempt) {
            sent = link.BusWrite(page, kIicStart | kIicStop, kBridgePageFlag);
            if (!sent && acknowledged) clock.Sleep(kEdidRetryPauseMs);
        }
        if (!sent) return EdidWrite::NotSent;
        if (!acknowledged &&
            !WaitOutWrite(link, clock, slave, message[1], image.subspan(static_cast<size_t>(address), pageSize))) {
            return EdidWrite::ReadBackDiffers;
        }
    }

    // The read-back goes to a buffer of its own: bytes left from the write
    // must never pass for the part's. The part may still be writing the last
    // page: the read-back is tried again while it fails or differs.
    std::array<uint8_t, 256> readBack{};
    const std::span<uint8_t> read(readBack.data(), image.size());
    const bool same = platform::RetryWithinWriteCycle(clock, [&] {
        return link.DeviceRead(slave, 0, length, read) && std::equal(read.begin(), read.end(), image.begin());
    });
    return same ? EdidWrite::Written : EdidWrite::ReadBackDiffers;
}

}  // namespace vex
