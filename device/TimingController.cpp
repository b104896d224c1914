#include "device/TimingController.h"

#include <mutex>

#include "link/BoardLink.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {
constexpr int kStepWait = 20;
constexpr int kFrameWait = 10;
constexpr uint8_t kNoModelDataPort = 0x96;
// The write frames' flag byte: 0x00 for the window writes, 0x01 for the
// control bytes.
constexpr uint8_t kWindowFrame = 0x00;
constexpr uint8_t kControlFrame = 0x01;
}  // namespace

TconWindowBytes PackTconWindow(const TconWindow& w) {
    return {static_cast<uint8_t>(w.vStart), static_cast<uint8_t>((w.vStart >> 8) + (w.vEnd >> 8) * 16),
            static_cast<uint8_t>(w.vEnd),   static_cast<uint8_t>(w.hStart),
            static_cast<uint8_t>((w.hStart >> 8) + (w.hEnd >> 8) * 16), static_cast<uint8_t>(w.hEnd),
            w.control};
}

TconWindow UnpackTconWindow(const TconWindowBytes& b) {
    return {static_cast<uint16_t>((b[1] & 0x0F) * 256 + b[0]), static_cast<uint16_t>((b[1] & 0xF0) * 16 + b[2]),
            static_cast<uint16_t>((b[4] & 0x0F) * 256 + b[3]), static_cast<uint16_t>((b[4] & 0xF0) * 16 + b[5]), b[6]};
}

uint8_t TconWindowIndex(int w) { return static_cast<uint8_t>(w * 8 + 8); }

uint8_t TconBitsValue(uint8_t old, uint8_t mask, uint8_t value) {
    return static_cast<uint8_t>((old & mask) != 0 ? (old ^ mask) | value : old | value);
}

uint8_t TimingController::IndexPort() const { return TconIndexPortFor(link_.ScalerType()); }

uint8_t TimingController::DataPort() const { return TconDataPortFor(link_.ScalerType()); }

// ---- What the tab calls

TconWindow TimingController::ReadWindow(int w) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    TconWindowBytes bytes{};
    for (int i = 0; i < 7; ++i) {
        IndexWrite(static_cast<uint8_t>(TconWindowIndex(w) + i));
        link_.pacer().BusyWait(kStepWait);
        bytes[static_cast<size_t>(i)] = ReadDataPort();
        link_.pacer().BusyWait(kStepWait);
    }
    return UnpackTconWindow(bytes);
}

void TimingController::WriteWindow(int w, const TconWindow& window) {
    std::lock_guard lock(link_.BusMutex());
    if (link_.SpeaksFrames()) {
        FrameWriteWindow(w, window);
        return;
    }
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    CommandWriteWindow(w, window);
    link_.pacer().BusyWait(kStepWait);
}

std::array<std::optional<uint8_t>, 6> TimingController::ReadControlBytes() {
    std::lock_guard lock(link_.BusMutex());
    if (link_.SpeaksFrames()) return FrameReadControlBytes();
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    const TconControlBytes read = CommandReadControlBytes();
    std::array<std::optional<uint8_t>, 6> bytes{};
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = read[k];
    return bytes;
}

void TimingController::WriteControlBytes(const TconControlBytes& bytes) {
    if (link_.SpeaksFrames()) {
        FrameWriteControlBytes(bytes);
    } else {
        CommandWriteControlBytes(bytes);
    }
}

void TimingController::WriteControlByte(int k, uint8_t value) {
    if (link_.SpeaksFrames()) {
        FrameWriteControlByte(k, value);
    } else {
        CommandWriteControlByte(k, value);
    }
}

void TimingController::SetBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage) {
    if (link_.SpeaksFrames()) {
        FrameSetBits(reg, mask, value);
    } else {
        CommandSetBits(reg, mask, value, pageImage);
    }
}

// ---- The debug slave's forms

void TimingController::IndexWrite(uint8_t index) { link_.RegWrite(IndexPort(), index); }

uint8_t TimingController::ReadDataPort() {
    if (link_.ScalerType() == kNoScalerType) {
        std::array<uint8_t, 256> bytes{};
        link_.RegReadAt(kNoModelDataPort, 1, false, bytes);
        return bytes[kNoModelDataPort];
    }
    return link_.RegReadAtFetchPort(DataPort());
}

void TimingController::CommandWriteWindow(int w, const TconWindow& window) {
    const TconWindowBytes bytes = PackTconWindow(window);
    for (int i = 0; i < 7; ++i) {
        IndexWrite(static_cast<uint8_t>(TconWindowIndex(w) + i));
        link_.RegWrite(DataPort(), bytes[static_cast<size_t>(i)]);
        link_.pacer().BusyWait(kStepWait);
    }
}

TconControlBytes TimingController::CommandReadControlBytes() {
    TconControlBytes bytes{};
    for (int k = 0; k < 6; ++k) {
        IndexWrite(static_cast<uint8_t>(k));
        link_.pacer().BusyWait(kStepWait);
        bytes[static_cast<size_t>(k)] = link_.RegReadByte(DataPort(), false);
    }
    return bytes;
}

void TimingController::CommandWriteControlBytes(const TconControlBytes& bytes) {
    std::lock_guard lock(link_.BusMutex());
    for (int k = 0; k < 6; ++k) {
        IndexWrite(static_cast<uint8_t>(k));
        link_.pacer().BusyWait(kStepWait);
        link_.RegWrite(DataPort(), bytes[static_cast<size_t>(k)]);
    }
}

void TimingController::CommandWriteControlByte(int k, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStopBus();
    IndexWrite(static_cast<uint8_t>(k));
    link_.pacer().BusyWait(kStepWait);
    link_.RegWrite(DataPort(), value);
    link_.pacer().BusyWait(kStepWait);
}

void TimingController::CommandSetBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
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
    link_.RegReadAt(reg, 1, true, pageImage);
    const uint8_t old = pageImage[reg];
    replyByte_ = old;
    const uint8_t updated = TconBitsValue(old, mask, value);
    link_.pacer().BusyWait(kStepWait);
    selectControlByte();
    link_.RegWrite(reg, updated);
    link_.pacer().BusyWait(kStepWait);
}

// ---- The frame forms

void TimingController::SendWrite(uint8_t reg, uint8_t value, uint8_t flag) {
    link_.SendWriteFrame(BoardLink::kScalerFrameAddress, reg, value, flag);
}

void TimingController::SendRead(uint8_t reg) {
    link_.SendReadFrame(BoardLink::kScalerFrameAddress, reg, 0x01, kControlFrame);
}

std::optional<uint8_t> TimingController::TakeReply() {
    // A reply that did not come whole carries an earlier reply's byte.
    const auto reply = link_.ReadFrameReply(1);
    if (!reply || !reply->complete) return std::nullopt;
    return reply->payload[0];
}

void TimingController::FrameWriteWindow(int w, const TconWindow& window) {
    const TconWindowBytes bytes = PackTconWindow(window);
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    for (int i = 0; i < 7; ++i) {
        SendWrite(IndexPort(), static_cast<uint8_t>(TconWindowIndex(w) + i), kWindowFrame);
        link_.pacer().BusyWait(kFrameWait);
        SendWrite(DataPort(), bytes[static_cast<size_t>(i)], kWindowFrame);
        link_.pacer().BusyWait(kFrameWait);
    }
}

std::array<std::optional<uint8_t>, 6> TimingController::FrameReadControlBytes() {
    std::array<std::optional<uint8_t>, 6> bytes{};
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    for (int k = 0; k < 6; ++k) {
        SendWrite(IndexPort(), static_cast<uint8_t>(k), kControlFrame);
        link_.pacer().BusyWait(kStepWait);
        SendRead(DataPort());
        link_.pacer().BusyWait(kStepWait);
        bytes[static_cast<size_t>(k)] = TakeReply();
    }
    return bytes;
}

void TimingController::FrameWriteControlBytes(const TconControlBytes& bytes) {
    BoardLink::FrameSession frames(link_);
    for (int k = 0; k < 6; ++k) {
        SendWrite(IndexPort(), static_cast<uint8_t>(k), kControlFrame);
        link_.pacer().BusyWait(kStepWait);
        SendWrite(DataPort(), bytes[static_cast<size_t>(k)], kControlFrame);
        link_.pacer().BusyWait(kStepWait);
    }
}

void TimingController::FrameWriteControlByte(int k, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    SendWrite(IndexPort(), static_cast<uint8_t>(k), kControlFrame);
    link_.pacer().BusyWait(kStepWait);
    SendWrite(DataPort(), value, kControlFrame);
    link_.pacer().BusyWait(kStepWait);
}

void TimingController::FrameSetBits(uint8_t reg, uint8_t mask, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    const auto selectControlByte = [&] {
        if (reg == 0x96) SendWrite(0x95, 0x03, kControlFrame);
        if (reg == 0x8C) SendWrite(0x8B, 0x02, kControlFrame);
    };
    selectControlByte();
    link_.pacer().BusyWait(kStepWait);
    SendRead(reg);
    link_.pacer().BusyWait(kStepWait);
    const auto reply = TakeReply();
    // Without the register's value a write would set the other bits from a
    // stale byte.
    if (!reply) return;
    replyByte_ = *reply;
    const uint8_t updated = TconBitsValue(replyByte_, mask, value);
    if (reg == 0x96 || reg == 0x8C) {
        selectControlByte();
        link_.pacer().BusyWait(kStepWait);
    }
    SendWrite(reg, updated, kControlFrame);
}

}  // namespace vex
