#include "device/IicDevice.h"

#include <algorithm>
#include <mutex>

#include "device/BoardBusLink.h"
#include "link/HexText.h"
#include "device/EepromWriteCycle.h"
#include "platform/Clock.h"
#include "platform/WriteCycleWait.h"

namespace vex {

namespace {

using namespace control_slave;

constexpr int kHaltRepeats = 3;
constexpr int kHaltWait = 100;
constexpr int kRowReplyWait = 600;
// A direct write to a part that may be an EEPROM goes in pieces of this many
// bytes, each from an offset that is a multiple of it: no piece crosses a
// page of any EEPROM whose pages hold 8 bytes or more, so no address
// counter wraps inside its page (and a part that only counts on gets the
// same bytes). After each piece the part's write cycle is waited out.
constexpr int kWritePieceBytes = 8;

std::string OffsetText(int offset) { return "0x" + HexByte(static_cast<uint8_t>(offset)); }

// One transfer of offsets first .. last from sub-address first: every byte
// acknowledged on the printer port, the whole request sent over the bridge.
bool WriteRange(BoardLink& link, uint8_t device, int first, int last, const DeviceImage& image) {
    std::array<uint8_t, 258> bytes{};
    bytes[0] = device;
    bytes[1] = static_cast<uint8_t>(first);
    const int n = last - first + 1;
    std::copy_n(image.begin() + first, n, bytes.begin() + 2);
    const std::span<const uint8_t> message(bytes.data(), static_cast<size_t>(n + 2));
    return link.OverBridge() ? link.BusWrite(message) : link.DirectWriteAllAcked(message);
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

// What writing a range left: failure, when the device did not take a piece
// or (on the printer port) did not finish writing it; waitedOut false when
// over the bridge a piece did not read back as written within the bound,
// which ends the writing without a failure of its own: the read-back that
// follows names what the part holds.
struct RangeWrite {
    std::optional<std::string> failure;
    bool waitedOut = true;
};

// Offsets first .. last of a device on the PC's bus. A part that may be an
// EEPROM (eeprom) gets them in pieces, each waited out; the bridge takes
// them in pieces in any case, so no request outgrows what it carries. A
// failure names the offset of the piece.
RangeWrite WriteInPieces(BoardLink& link, platform::Clock& clock, uint8_t device, int first, int last,
                         const DeviceImage& image, bool eeprom) {
    const bool inPieces = eeprom || link.OverBridge();
    for (int from = first; from <= last;) {
        const int pieceEnd = (from / kWritePieceBytes + 1) * kWritePieceBytes - 1;
        const int to = inPieces ? std::min(pieceEnd, last) : last;
        if (!WriteRange(link, device, from, to, image)) {
            return {"Write failed at offset " + OffsetText(from) + ": the device did not take the bytes."};
        }
        const std::span<const uint8_t> piece(image.data() + from, static_cast<size_t>(to - from + 1));
        if (eeprom && !WaitOutWrite(link, clock, device, static_cast<uint8_t>(from), piece)) {
            if (!link.ReportsAcknowledge()) return {std::nullopt, false};
            return {"Write failed at offset " + OffsetText(from) + ": the device did not finish writing them."};
        }
        from = to + 1;
    }
    return {};
}

// Offsets 0 .. end of a device on the PC's bus into read.
bool ReadDirectOnce(BoardLink& link, uint8_t device, int end, DeviceImage& read) {
    return link.OverBridge() ? link.DeviceRead(device, 0, end + 1, read) : link.DevReadDirect(device, end + 1, read);
}

// Through the MCU a read right after a write may hand back the byte the MCU
// fetched before, while it still writes: every read hands it back until the
// write cycle is over. What it fetched before is made known by fetching it:
// each write through the MCU first fetches one byte (FetchThroughMcu), so
// no earlier fetch, by another window or before the program started,
// counts. A read-back whose first byte differs from that fetch and reads as
// written came after the MCU's write; one whose first byte equals it proves
// nothing at once (nor does any when the fetch failed), and the write cycle
// is waited out before the read-back that counts. The MCU carries requests
// out in order, so such a read shows the write was carried out.
struct McuPreviousFetch {
    std::optional<uint8_t> byte;
    bool MayHandBack(uint8_t firstWritten) const { return !byte || *byte == firstWritten; }
};

void LookAgainAfterTheMcusWrite(platform::Clock& clock, const McuPreviousFetch& previous, uint8_t firstWritten,
                                const std::function<bool()>& readsAsWritten) {
    if (!previous.MayHandBack(firstWritten)) return;
    if (readsAsWritten()) clock.Sleep(platform::kLongestWriteCycleMs);
}

// The byte DeviceAddress holds at offset, fetched through the MCU: a read
// frame over frames (in the caller's session), else the debug slave's
// device read of that offset alone (without auto-increment, so a bridge
// request's 16 fetches are all of it and the MCU's last fetch is the byte
// given). Nothing when the read failed.
std::optional<uint8_t> FetchThroughMcu(BoardLink& link, uint8_t offset) {
    if (link.SpeaksFrames()) {
        const auto device = static_cast<uint8_t>(link.DeviceAddress());
        const auto reply = link.SendReadFrame(device, offset, 1) ? link.ReadFrameReply(1) : std::nullopt;
        if (!reply || !reply->complete) return std::nullopt;
        return reply->payload[0];
    }
    DeviceImage read{};
    if (!link.DevReadViaMcu(offset, 0, false, read)) return std::nullopt;
    return read[link.DevReadViaMcuOffsetFirst() ? 0 : offset];
}

// The range read back after a write of image by readOnce, tried again
// while it fails or differs (the part may still be storing, the MCU still
// writing it) within the write-cycle bound, so a part that is ready at
// once costs one read; once only when the part was waited for already
// (retry false). mcu: written through the MCU, which fetched that last
// before (LookAgainAfterTheMcusWrite). held takes the last read when it
// came whole.
DeviceWrite ReadBackChecked(platform::Clock& clock, const std::function<bool(DeviceImage&)>& readOnce,
                            const DeviceImage& image, DeviceImage& held, int end, bool retry = true,
                            const McuPreviousFetch* mcu = nullptr) {
    DeviceImage read = held;
    bool readBack = false;
    const auto readsAsWritten = [&] {
        readBack = readOnce(read);
        return readBack && !Differs(image, read, end);
    };
    if (mcu != nullptr) LookAgainAfterTheMcusWrite(clock, *mcu, image[0], readsAsWritten);
    if (retry) {
        platform::RetryWithinWriteCycle(clock, readsAsWritten);
    } else {
        readsAsWritten();
    }
    if (!readBack) return {kNotReadBack, false};
    held = read;
    return {Differs(image, held, end), true};
}

// One byte read back by readOnce (the byte the device holds at offset, or
// nothing when the read failed), tried again as ReadBackChecked does.
ByteWrite ByteReadBack(platform::Clock& clock, uint8_t offset, uint8_t value,
                       const std::function<std::optional<uint8_t>()>& readOnce,
                       const McuPreviousFetch* mcu = nullptr) {
    std::optional<uint8_t> held;
    const auto readsAsWritten = [&] {
        held = readOnce();
        return held == value;
    };
    if (mcu != nullptr) LookAgainAfterTheMcusWrite(clock, *mcu, value, readsAsWritten);
    platform::RetryWithinWriteCycle(clock, readsAsWritten);
    if (!held) {
        return {"Write failed at offset " + OffsetText(offset) + ": the device could not be read back.", std::nullopt};
    }
    if (*held == value) return {std::nullopt, held};
    return {ReadsBackText(offset, *held, value), held};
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

DeviceWrite WriteDeviceThroughMcu(BoardBus bus, platform::Clock& clock, const DeviceImage& image, DeviceImage& held) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    const int end = link.DeviceEnd();
    // The MCU's fetch before the writes, the way the read-back goes: the
    // range's last byte, which is as likely as any to differ from its first
    // (the one a read-back right after the writes could take for it).
    McuPreviousFetch previous;
    {
        std::optional<BoardLink::FrameSession> frames;
        if (link.SpeaksFrames()) frames.emplace(link);
        previous.byte = FetchThroughMcu(link, static_cast<uint8_t>(end));
    }
    bool ok = true;
    // The device select goes with the first byte; the bridge takes it once.
    for (int i = 0; i <= end; ++i) {
        ok = link.DevWriteViaMcu(static_cast<uint8_t>(i), image[static_cast<size_t>(i)], i == 0) && ok;
    }
    if (!ok) return {std::string(), false};
    // The device keeps only what it takes (a write-protected part
    // acknowledges and keeps its bytes): the range is read back as Read
    // reads it.
    return ReadBackChecked(
        clock, [&](DeviceImage& read) { return ReadDeviceThroughMcu(bus, read, {}); }, image, held, end, true,
        &previous);
}

DeviceWrite WriteDeviceDirect(BoardBus bus, platform::Clock& clock, uint8_t device, int end, uint8_t protectedOffset,
                              const DeviceImage& image, DeviceImage& held) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    if (device != protectedOffset) {
        // Any other device may be a page-write EEPROM.
        const RangeWrite written = WriteInPieces(link, clock, device, 0, end, image, true);
        if (written.failure) return {written.failure, false};
        DeviceWrite readBack = ReadBackChecked(
            clock, [&](DeviceImage& read) { return ReadDirectOnce(link, device, end, read); }, image, held, end,
            written.waitedOut);
        // Read on the printer port, where the part acknowledged its read:
        // every byte is its own.
        readBack.partAnswered = readBack.readBack && link.ReportsAcknowledge();
        return readBack;
    }
    // The control slave's registers take any length; its offset 0x94 is
    // skipped, as on read and Enter. They act on being written (a mode
    // ends, the MCU resets): they are not read back.
    RangeWrite written;
    if (end < protectedOffset) {
        written = WriteInPieces(link, clock, device, 0, end, image, false);
    } else {
        if (protectedOffset > 0) written = WriteInPieces(link, clock, device, 0, protectedOffset - 1, image, false);
        if (!written.failure && end > protectedOffset) {
            written = WriteInPieces(link, clock, device, protectedOffset + 1, end, image, false);
        }
    }
    if (written.failure) return {written.failure, false};
    return {};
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
    const auto fetch = [&]() { return FetchThroughMcu(link, offset); };
    if (link.SpeaksFrames()) {
        BoardLink::FrameSession frames(link);
        if (controlRegister) return link.SendWriteFrame(device, offset, value) ? ByteWrite{} : notWritten;
        // The MCU carries the frames out in order: the read's reply is the
        // byte after the write (or, while the MCU still writes, the byte it
        // fetched before).
        const McuPreviousFetch previous{fetch()};
        if (!link.SendWriteFrame(device, offset, value)) return notWritten;
        return ByteReadBack(clock, offset, value, fetch, &previous);
    }
    if (!direct) {
        const McuPreviousFetch previous{fetch()};
        if (!link.DevWriteViaMcu(offset, value)) return notWritten;
        return ByteReadBack(clock, offset, value, fetch, &previous);
    }
    const std::array<uint8_t, 3> message{device, offset, value};
    const bool written = link.BusWrite(message, kIicStart | kIicStop, kBridgeCommandFlag);
    if (controlRegister) return written ? ByteWrite{} : notWritten;
    // A part that may be an EEPROM finishes the byte before anything else
    // reaches it: polled on the printer port; over the bridge, where no
    // acknowledge can tell when, the read-back waits for it.
    if (!written || (link.ReportsAcknowledge() && !WaitOutWriteCycle(link, clock, device))) return notWritten;
    ByteWrite readBack = ByteReadBack(clock, offset, value, [&]() -> std::optional<uint8_t> {
        std::array<uint8_t, 16> read{};
        if (!link.DeviceRead(device, offset, 1, read)) return std::nullopt;
        return read[0];
    });
    // Read where the part acknowledged its read: the byte is its own.
    readBack.partAnswered = link.ReportsAcknowledge();
    return readBack;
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
