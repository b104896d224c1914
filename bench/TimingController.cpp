/*
 * Reaches the timing controller's registers over the board link: an index write to IndexPort
 * selects a register, then DataPort reads or writes it, and both ports follow the link's scaler
 * type. PackTconWindow and UnpackTconWindow convert between a window's four 12-bit positions and
 * the seven bytes at its indexes. The parallel-port, DDCCI and USB forms use RegWrite and RegRead
 * with busy waits between steps. The RS-232 forms open the com link, send one frame per register
 * access and close it again. Each operation holds BusMutex for its whole run, and the
 * read-modify-write forms keep the byte they read in replyByte_.
 */
#include "bench/TimingController.h"

#include <mutex>

#include "link/BoardLink.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {
// The middle byte of the three-byte frame that asks for a fetch before a parallel-port read.
constexpr uint8_t kFetchCommand = 0x41;
// The wait after each RS-232 frame of a window write, longer than kStepWait.
constexpr int kFrameWait = 10;
// The wait between the fetch frame and reading its byte back.
constexpr int kFetchWait = 2;
}  // namespace

// Byte 1 holds vStart's high nibble low and vEnd's high nibble high; example: vStart 0x123, vEnd
// 0x456 give 0x23, 1 + 4 * 16 = 0x41, 0x56.
TconWindowBytes PackTconWindow(const TconWindow& w) {
    return {static_cast<uint8_t>(w.vStart), static_cast<uint8_t>((w.vStart >> 8) + (w.vEnd >> 8) * 16),
            static_cast<uint8_t>(w.vEnd),   static_cast<uint8_t>(w.hStart),
            static_cast<uint8_t>((w.hStart >> 8) + (w.hEnd >> 8) * 16), static_cast<uint8_t>(w.hEnd),
            w.control};
}

TconWindow UnpackTconWindow(const TconWindowBytes& b) {
    // Reverses the packing: (0x41 & 0xF0) * 16 + 0x56 = 0x400 + 0x56 = 0x456.
    return {static_cast<uint16_t>((b[1] & 0x0F) * 256 + b[0]), static_cast<uint16_t>((b[1] & 0xF0) * 16 + b[2]),
            static_cast<uint16_t>((b[4] & 0x0F) * 256 + b[3]), static_cast<uint16_t>((b[4] & 0xF0) * 16 + b[5]), b[6]};
}

// Window 0 starts at index 8 and window 13 at 112, so its seven bytes sit at 112-118.
uint8_t TconWindowIndex(int w) { return static_cast<uint8_t>(w * 8 + 8); }

uint8_t TconBitsValue(uint8_t old, uint8_t mask, uint8_t value) {
    // For a one-bit mask this clears the bit if it was set, then ORs in value. Example: old 0x45,
    // mask 0x40: value 0 gives 0x05, value 0x40 gives 0x45.
    return static_cast<uint8_t>((old & mask) != 0 ? (old ^ mask) | value : old | value);
}

uint8_t TimingController::IndexPort() const { return TconIndexPortFor(link_.ScalerType()); }

uint8_t TimingController::DataPort() const { return TconDataPortFor(link_.ScalerType()); }

void TimingController::IndexWrite(uint8_t index) { link_.RegWrite(IndexPort(), index); }

uint8_t TimingController::ReadDataPort() {
    std::array<uint8_t, 256> bytes{};
    if (link_.ScalerType() == kNoScalerType) {
        // RegReadAt stores the byte at its register's position in the array, so it is taken from
        // [0x96].
        link_.RegReadAt(0x96, 1, false, bytes);
        return bytes[0x96];
    }
    if (link_.CommType() == kCommUsb) {
        // RegRead stores its byte at [0].
        link_.RegRead(0x8C, 1, false, bytes);
        return bytes[0];
    }
    // The window read fetches at sub-address 0x00.
    const auto slave = static_cast<uint8_t>(link_.SlaveAddress() & 0xFF);
    const uint8_t command[3] = {slave, kFetchCommand, 0x8C};
    // The fetch frame goes out with start and stop, then the byte is read back after kFetchWait.
    link_.lpt.LptWriteBytes(3, kIicStart | kIicStop, command);
    link_.pacer().BusyWait(kFetchWait);
    link_.lpt.LptReadBytes(slave, 0x00, 1, bytes.data());
    return bytes[0];
}

TconWindow TimingController::ReadTconWindow(int w) {
    std::lock_guard lock(link_.BusMutex());
    // The MCU is stopped before the first index is selected.
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    TconWindowBytes bytes{};
    for (int i = 0; i < 7; ++i) {
        // Each of the seven bytes needs its own index write, since one data-port access reads one
        // register.
        IndexWrite(static_cast<uint8_t>(TconWindowIndex(w) + i));
        link_.pacer().BusyWait(kStepWait);
        bytes[static_cast<size_t>(i)] = ReadDataPort();
        link_.pacer().BusyWait(kStepWait);
    }
    return UnpackTconWindow(bytes);
}

void TimingController::WriteTconWindow(int w, const TconWindow& window) {
    std::lock_guard lock(link_.BusMutex());
    const TconWindowBytes bytes = PackTconWindow(window);
    for (int i = 0; i < 7; ++i) {
        IndexWrite(static_cast<uint8_t>(TconWindowIndex(w) + i));
        // The index write comes before its data byte, so each byte lands at window index + i.
        link_.RegWrite(DataPort(), bytes[static_cast<size_t>(i)]);
        link_.pacer().BusyWait(kStepWait);
    }
}

TconControlBytes TimingController::ReadTconCtrlAll() {
    std::lock_guard lock(link_.BusMutex());
    TconControlBytes bytes{};
    for (int k = 0; k < 6; ++k) {
        IndexWrite(static_cast<uint8_t>(k));
        link_.pacer().BusyWait(kStepWait);
        std::array<uint8_t, 1> value{};
        // Control bytes are read straight from DataPort with RegRead rather than through
        // ReadDataPort.
        link_.RegRead(DataPort(), 1, false, value);
        bytes[static_cast<size_t>(k)] = value[0];
    }
    return bytes;
}

void TimingController::WriteTconCtrlAll(const TconControlBytes& bytes) {
    std::lock_guard lock(link_.BusMutex());
    for (int k = 0; k < 6; ++k) {
        IndexWrite(static_cast<uint8_t>(k));
        link_.pacer().BusyWait(kStepWait);
        link_.RegWrite(DataPort(), bytes[static_cast<size_t>(k)]);
    }
}

void TimingController::WriteTconCtrl(int k, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStopBus();
    IndexWrite(static_cast<uint8_t>(k));
    link_.pacer().BusyWait(kStepWait);
    link_.RegWrite(DataPort(), value);
    link_.pacer().BusyWait(kStepWait);
}

void TimingController::SetTconBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    // 0x96 and 0x8C are data ports, so control byte 3 or 2 is selected through the matching index
    // port first; any other reg is accessed directly.
    const auto selectControlByte = [&] {
        if (reg == 0x96) {
            link_.RegWrite(0x95, 3);
            link_.pacer().BusyWait(kStepWait);
        } else if (reg == 0x8C) {
            link_.RegWrite(0x8B, 2);
            link_.pacer().BusyWait(kStepWait);
        }
    };
    selectControlByte();
    // The read goes into pageImage at position reg, which is where old is taken from.
    link_.RegReadAt(reg, 1, true, pageImage);
    const uint8_t old = pageImage[reg];
    replyByte_ = old;
    const uint8_t updated = TconBitsValue(old, mask, value);
    link_.pacer().BusyWait(kStepWait);
    // The byte is selected again just before the write, the same way as before the read.
    selectControlByte();
    link_.RegWrite(reg, updated);
    link_.pacer().BusyWait(kStepWait);
}

void TimingController::SendWrite(uint8_t reg, uint8_t value, uint8_t flag) {
    // flag is 0x00 in window writes and 0x01 in every other frame sent here.
    link_.com.ComSendWrite(Rs232Link::kScalerAddress, reg, value, flag);
}

void TimingController::SendRead(uint8_t reg) {
    link_.com.ComSendRead(Rs232Link::kScalerAddress, reg, 0x01, 0x01);
}

std::optional<uint8_t> TimingController::TakeReply() {
    // A reply that did not come whole carries an earlier reply's byte.
    const auto reply = link_.com.ComReadReply(1);
    // No reply, or a partial one, gives nullopt.
    if (!reply || !reply->complete) return std::nullopt;
    return reply->payload[0];
}

void TimingController::ComWriteTconWindow(int w, const TconWindow& window) {
    std::lock_guard lock(link_.BusMutex());
    const TconWindowBytes bytes = PackTconWindow(window);
    // The MCU is stopped before the link is opened; the write then sends 14 frames, an index and a
    // data byte for each of the seven bytes.
    link_.com.ComMcuStop();
    link_.com.ComOpen();
    for (int i = 0; i < 7; ++i) {
        SendWrite(IndexPort(), static_cast<uint8_t>(TconWindowIndex(w) + i), 0x00);
        link_.pacer().BusyWait(kFrameWait);
        SendWrite(DataPort(), bytes[static_cast<size_t>(i)], 0x00);
        link_.pacer().BusyWait(kFrameWait);
    }
    link_.com.ComClose();
}

std::array<std::optional<uint8_t>, 6> TimingController::ComReadTconCtrlAll() {
    std::lock_guard lock(link_.BusMutex());
    std::array<std::optional<uint8_t>, 6> bytes{};
    link_.com.ComMcuStop();
    link_.com.ComOpen();
    for (int k = 0; k < 6; ++k) {
        SendWrite(IndexPort(), static_cast<uint8_t>(k), 0x01);
        link_.pacer().BusyWait(kStepWait);
        SendRead(DataPort());
        link_.pacer().BusyWait(kStepWait);
        // A missing reply leaves only that element empty, and the loop goes on with the next byte.
        bytes[static_cast<size_t>(k)] = TakeReply();
    }
    link_.com.ComClose();
    return bytes;
}

void TimingController::ComWriteTconCtrlAll(const TconControlBytes& bytes) {
    std::lock_guard lock(link_.BusMutex());
    link_.com.ComOpen();
    for (int k = 0; k < 6; ++k) {
        SendWrite(IndexPort(), static_cast<uint8_t>(k), 0x01);
        link_.pacer().BusyWait(kStepWait);
        SendWrite(DataPort(), bytes[static_cast<size_t>(k)], 0x01);
        link_.pacer().BusyWait(kStepWait);
    }
    link_.com.ComClose();
}

void TimingController::ComWriteTconCtrl(int k, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.com.ComMcuStop();
    link_.com.ComOpen();
    SendWrite(IndexPort(), static_cast<uint8_t>(k), 0x01);
    link_.pacer().BusyWait(kStepWait);
    SendWrite(DataPort(), value, 0x01);
    link_.pacer().BusyWait(kStepWait);
    link_.com.ComClose();
}

void TimingController::ComSetTconBits(uint8_t reg, uint8_t mask, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.com.ComMcuStop();
    link_.com.ComOpen();
    const auto selectControlByte = [&] {
        if (reg == 0x96) SendWrite(0x95, 0x03, 0x01);
        if (reg == 0x8C) SendWrite(0x8B, 0x02, 0x01);
    };
    selectControlByte();
    link_.pacer().BusyWait(kStepWait);
    SendRead(reg);
    link_.pacer().BusyWait(kStepWait);
    const auto reply = TakeReply();
    // On a missing reply nothing is written and replyByte_ keeps its earlier value.
    if (!reply) {
        // Without the register's value a write would set the other bits from
        // a stale byte.
        link_.com.ComClose();
        return;
    }
    replyByte_ = *reply;
    const uint8_t updated = TconBitsValue(replyByte_, mask, value);
    // Only the control-byte data ports need their index selected again before the write.
    if (reg == 0x96 || reg == 0x8C) {
        selectControlByte();
        link_.pacer().BusyWait(kStepWait);
    }
    SendWrite(reg, updated, 0x01);
    link_.com.ComClose();
}

}  // namespace vex
