#include "device/IicDevice.h"

#include <algorithm>
#include <mutex>

#include "device/BoardBusLink.h"
#include "link/HexText.h"
#include "device/EepromWriteCycle.h"
#include "platform/Clock.h"

namespace vex {

namespace {

using namespace control_slave;

constexpr int kHaltRepeats = 3;
constexpr int kHaltWait = 100;
constexpr int kRowReplyWait = 600;
// A direct write over the printer port goes in pages of this many bytes, a
// size every page of a 24C0x EEPROM holds, so its address counter never
// wraps inside a page; after each page the part's write cycle is waited out.
constexpr int kWritePageBytes = 8;

std::string OffsetText(int offset) { return "0x" + HexByte(static_cast<uint8_t>(offset)); }

// One transfer from sub-address first: [device, first, bytes first .. last],
// every byte acknowledged.
bool WriteRange(BoardLink& link, uint8_t device, int first, int last, const DeviceImage& image) {
    std::array<uint8_t, 258> bytes{};
    bytes[0] = device;
    bytes[1] = static_cast<uint8_t>(first);
    const int n = last - first + 1;
    std::copy_n(image.begin() + first, n, bytes.begin() + 2);
    return link.DirectWriteAllAcked(std::span<const uint8_t>(bytes.data(), static_cast<size_t>(n + 2)));
}

// A byte that reads back other than written.
std::string ReadsBackText(int offset, uint8_t held, uint8_t written) {
    return "Write failed at offset " + OffsetText(offset) + ": it reads back " + OffsetText(held) + ", not " +
           OffsetText(written) + ".";
}

// What a read-back over offsets 0 .. end tells of a write of image: nothing
// when it reads back as written, else the first offset that differs.
std::optional<std::string> Differs(const DeviceImage& image, const DeviceImage& held, int end) {
    for (int offset = 0; offset <= end; ++offset) {
        if (held[offset] != image[offset]) return ReadsBackText(offset, held[offset], image[offset]);
    }
    return std::nullopt;
}

constexpr const char* kNotReadBack = "Write failed: the device could not be read back.";

// Offsets 0 .. end written page by page over the printer port, each page's
// transfer from its own sub-address.
std::optional<std::string> WriteInPages(BoardLink& link, platform::Clock& clock, uint8_t device, int end,
                                        const DeviceImage& image) {
    for (int first = 0; first <= end; first += kWritePageBytes) {
        const int last = std::min(first + kWritePageBytes - 1, end);
        if (!WriteRange(link, device, first, last, image)) {
            return "Write failed at offset " + OffsetText(first) + ": the device did not take the bytes.";
        }
        if (!WaitOutWriteCycle(link, clock, device)) {
            return "Write failed at offset " + OffsetText(first) + ": the device did not finish writing them.";
        }
    }
    return std::nullopt;
}

// Offsets 0 .. end of a device on the PC's bus into held, aside: held takes
// them only when the read came whole.
bool ReadBackDirect(BoardLink& link, uint8_t device, int end, DeviceImage& held) {
    DeviceImage read = held;
    const bool ok =
        link.OverBridge() ? link.DeviceRead(device, 0, end + 1, read) : link.DevReadDirect(device, end + 1, read);
    if (ok) held = read;
    return ok;
}

// The outcome of a write whose bytes went out, read back (or not) into held.
DeviceWrite Checked(bool readBack, const DeviceImage& image, const DeviceImage& held, int end) {
    if (!readBack) return {kNotReadBack, false};
    return {Differs(image, held, end), true};
}

}  // namespace

void HaltBeforeDeviceRead(BoardBus bus) {
    BoardLink& link = LinkBehind(bus);
    if (link.RequestsWaitThemselves()) return;
    for (int i = 0; i < kHaltRepeats; ++i) {
        link.McuStopOnLink();
        link.pacer().BusyWait(kHaltWait);
    }
}

bool ReadDeviceThroughMcu(BoardBus bus, DeviceImage& image, const std::function<void(int row)>& rowArrived) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    if (!link.SpeaksFrames()) return link.DevReadViaMcu(0, link.DeviceEnd(), true, image);
    // Whole rows, also past the end: the image keeps them, so a save keeps
    // what the grid shows.
    BoardLink::FrameSession frames(link);
    if (!frames.Opened()) return false;
    return link.ReadFrameRows(static_cast<uint8_t>(link.DeviceAddress()), link.DeviceEnd() / 16 + 1, kRowReplyWait,
                              [&](int row, const McuReply& reply) {
                                  std::copy_n(reply.payload.begin(), 16, image.begin() + row * 16);
                                  if (rowArrived) rowArrived(row);
                              });
}

bool ReadDeviceDirect(BoardBus bus, uint8_t device, int end, uint8_t protectedOffset, DeviceImage& image) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    // The bridge reads the range in its own requests.
    if (link.OverBridge()) return link.DeviceRead(device, 0, end + 1, image);
    if (device == protectedOffset && end >= protectedOffset) {
        bool ok = link.DevReadDirect(device, protectedOffset, image);
        ok = link.DevReadDirectRange(device, protectedOffset + 1, end + 1, image) && ok;
        image[protectedOffset] = 0;
        return ok;
    }
    return link.DevReadDirect(device, end + 1, image);
}

DeviceWrite WriteDeviceThroughMcu(BoardBus bus, const DeviceImage& image, DeviceImage& held) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    bool ok = true;
    // The device select goes with the first byte; the bridge takes it once.
    for (int i = 0; i <= link.DeviceEnd(); ++i) {
        ok = link.DevWriteViaMcu(static_cast<uint8_t>(i), image[static_cast<size_t>(i)], i == 0) && ok;
    }
    if (!ok) return {std::string(), false};
    // The device keeps only what it takes (a write-protected part
    // acknowledges and keeps its bytes): the range is read back as Read
    // reads it.
    DeviceImage read = held;
    const bool readBack = ReadDeviceThroughMcu(bus, read, {});
    if (readBack) held = read;
    return Checked(readBack, image, held, link.DeviceEnd());
}

DeviceWrite WriteDeviceDirect(BoardBus bus, platform::Clock& clock, uint8_t device, int end, uint8_t protectedOffset,
                              const DeviceImage& image, DeviceImage& held) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    const DeviceWrite notWritten{std::string(), false};
    if (link.OverBridge()) {
        std::array<uint8_t, 258> message{device, 0x00};
        std::copy_n(image.begin(), end + 1, message.begin() + 2);
        if (!link.BusWrite(std::span<const uint8_t>(message.data(), static_cast<size_t>(end + 3)))) return notWritten;
    } else if (device != protectedOffset) {
        // Any other device may be a page-write EEPROM.
        if (std::optional<std::string> failure = WriteInPages(link, clock, device, end, image)) return {failure, false};
    } else {
        // The control slave's registers take any length; its offset 0x94 is
        // skipped, as on read and Enter.
        bool ok = true;
        if (end >= protectedOffset) {
            ok = protectedOffset == 0 || WriteRange(link, device, 0, protectedOffset - 1, image);
            if (end > protectedOffset) ok = WriteRange(link, device, protectedOffset + 1, end, image) && ok;
        } else {
            ok = WriteRange(link, device, 0, end, image);
        }
        if (!ok) return notWritten;
    }
    // The control slave's registers act on being written (a mode ends, the
    // MCU resets): they are not read back.
    if (device == protectedOffset) return {};
    return Checked(ReadBackDirect(link, device, end, held), image, held, end);
}

ByteWrite WriteDeviceByte(BoardBus bus, platform::Clock& clock, bool direct, uint8_t controlSlave, uint8_t offset,
                          uint8_t value) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    const auto device = static_cast<uint8_t>(link.DeviceAddress());
    const ByteWrite notWritten{std::string(), std::nullopt};
    // The control slave's registers act on being written (a mode ends, the
    // MCU resets): they are not read back.
    const bool controlRegister = direct && device == controlSlave;
    DeviceImage read{};
    bool readBack = false;
    if (link.SpeaksFrames()) {
        BoardLink::FrameSession frames(link);
        if (!link.SendWriteFrame(device, offset, value)) return notWritten;
        if (controlRegister) return {};
        // The MCU carries the frames out in order: the read's reply is the
        // byte after the write.
        const auto reply = link.SendReadFrame(device, offset, 1) ? link.ReadFrameReply(1) : std::nullopt;
        readBack = reply && reply->complete;
        if (readBack) read[offset] = reply->payload[0];
    } else if (!direct) {
        if (!link.DevWriteViaMcu(offset, value)) return notWritten;
        readBack = link.DevReadViaMcu(offset, 0, true, read);
        if (readBack && link.DevReadViaMcuOffsetFirst()) read[offset] = read[0];
    } else {
        const std::array<uint8_t, 3> message{device, offset, value};
        const bool written = link.BusWrite(message, kIicStart | kIicStop, kBridgeCommandFlag);
        if (controlRegister) return written ? ByteWrite{} : notWritten;
        // A part that may be an EEPROM finishes the byte before anything
        // else reaches it; over the bridge no acknowledge can tell when (the
        // bridge's read polls by itself).
        if (!written || (link.ReportsAcknowledge() && !WaitOutWriteCycle(link, clock, device))) return notWritten;
        readBack = link.DeviceRead(device, offset, 1, read);
        if (readBack) read[offset] = read[0];
    }
    if (!readBack) {
        return {"Write failed at offset " + OffsetText(offset) + ": the device could not be read back.", std::nullopt};
    }
    const uint8_t held = read[offset];
    if (held == value) return {std::nullopt, held};
    return {ReadsBackText(offset, held, value), held};
}

std::optional<std::array<uint8_t, kSendDataReply>> SendAndReadBack(BoardBus bus, std::span<const uint8_t> message) {
    // The bridge's reply carries one byte more than it reads.
    std::array<uint8_t, kSendDataReply + 1> reply{};
    if (!LinkBehind(bus).WriteThenRead(message, kSendDataWaitMs, kSendDataReply, reply)) return std::nullopt;
    std::array<uint8_t, kSendDataReply> read{};
    std::copy_n(reply.begin(), kSendDataReply, read.begin());
    return read;
}

bool SetDirectMode(BoardBus bus, uint8_t controlSlave, int mode) {
    BoardLink& link = LinkBehind(bus);
    const uint8_t reg = mode == 1 ? kModeOneRegister : kModeTwoRegister;
    const uint8_t value = mode == 1 ? kModeOneBit : kModeTwoBit;
    const std::array<uint8_t, 3> message{controlSlave, reg, value};
    return link.BusWrite(message);
}

bool ClearDirectMode(BoardBus bus, uint8_t controlSlave, int mode) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    const uint8_t reg = mode == 1 ? kModeOneRegister : kResetRegister;
    std::array<uint8_t, 16> read{};
    const bool readOk = link.DeviceRead(controlSlave, reg, 1, read);
    // A register that could not be read is not written back with a guess.
    if (mode == 1 && !readOk) return false;
    const uint8_t value = mode == 1 ? static_cast<uint8_t>(read[0] & ~kModeOneBit) : kResetCommand;
    const std::array<uint8_t, 3> message{controlSlave, reg, value};
    return link.BusWrite(message);
}

}  // namespace vex
