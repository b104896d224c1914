/*
 * Reads and writes the timing controller's registers through an index port and a data port chosen
 * by the scaler type: an index is written first, then the data port is read or written. The public
 * methods pick one of two forms: register accesses through a RegisterRun on the bus, or, when the
 * link speaks frames, write and read frames inside a FrameSession. A window is seven bytes
 * starting at index w x 8 + 8; the six control bytes sit at indices 0 to 5. A failed step ends the
 * sequence and leaves its text in failure_, set through Finish, NotOpened or TakeReply.
 */
#include "device/TimingController.h"

#include <mutex>

#include "device/RegisterRun.h"
#include "device/BoardBusLink.h"
#include "platform/AsciiText.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {
// These are the pauses passed to the pacer's BusyWait: kStepWait between register steps, and
// kFrameWait between the window's write frames.
constexpr int kStepWait = 20;
constexpr int kFrameWait = 10;
// When the scaler type is kNoScalerType, the data byte is read from this register instead of from
// a type's data port.
constexpr uint8_t kNoModelDataPort = 0x96;
// The write frames' flag byte: 0x00 for the window writes, 0x01 for the
// control bytes.
constexpr uint8_t kWindowFrame = 0x00;
constexpr uint8_t kControlFrame = 0x01;
}  // namespace

TconWindowBytes PackTconWindow(const TconWindow& w) {
    // Each 12-bit pair shares a middle byte, with the start's high nibble in bits 3-0 and the
    // end's in bits 7-4. Example: vStart 0x123 and vEnd 0x456 give 0x23, 0x41, 0x56.
    return {static_cast<uint8_t>(w.vStart), static_cast<uint8_t>((w.vStart >> 8) + (w.vEnd >> 8) * 16),
            static_cast<uint8_t>(w.vEnd),   static_cast<uint8_t>(w.hStart),
            static_cast<uint8_t>((w.hStart >> 8) + (w.hEnd >> 8) * 16), static_cast<uint8_t>(w.hEnd),
            w.control};
}

TconWindow UnpackTconWindow(const TconWindowBytes& b) {
    // This reverses PackTconWindow for values up to 0xFFF: (0x41 & 0x0F) x 256 + 0x23 = 0x123, and
    // (0x41 & 0xF0) x 16 + 0x56 = 0x456.
    return {static_cast<uint16_t>((b[1] & 0x0F) * 256 + b[0]), static_cast<uint16_t>((b[1] & 0xF0) * 16 + b[2]),
            static_cast<uint16_t>((b[4] & 0x0F) * 256 + b[3]), static_cast<uint16_t>((b[4] & 0xF0) * 16 + b[5]), b[6]};
}

// Window 0 occupies indices 8 to 14, and window 1 indices 16 to 22.
uint8_t TconWindowIndex(int w) { return static_cast<uint8_t>(w * 8 + 8); }

TimingController::TimingController(BoardBus bus) : link_(LinkBehind(bus)) {}

uint8_t TconBitsValue(uint8_t old, uint8_t mask, uint8_t value) {
    // If any mask bit is set in old, all mask bits are flipped before value is ORed in; otherwise
    // value is simply ORed in. Example: old 0x35, mask 0x04, value 0 give 0x31; old 0x31, mask
    // 0x04, value 0x04 give 0x35.
    return static_cast<uint8_t>((old & mask) != 0 ? (old ^ mask) | value : old | value);
}

uint8_t TimingController::IndexPort() const { return TconIndexPortFor(link_.ScalerType()); }

uint8_t TimingController::DataPort() const { return TconDataPortFor(link_.ScalerType()); }

// ---- What the tab calls

bool TimingController::Finish(const RegisterRun& run) {
    // A run that failed leaves its failure text for the tab and makes the caller's result false.
    if (run.Ok()) return true;
    failure_ = run.FailureText();
    return false;
}

std::optional<TconWindow> TimingController::ReadWindow(int w) {
    std::lock_guard lock(link_.BusMutex());
    RegisterRun run(link_);
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    TconWindowBytes bytes{};
    // The loop stops at the first index write or read that fails; Finish then turns the partly
    // read bytes into nullopt.
    for (int i = 0; i < 7; ++i) {
        if (!IndexWrite(run, static_cast<uint8_t>(TconWindowIndex(w) + i))) break;
        link_.pacer().BusyWait(kStepWait);
        bytes[static_cast<size_t>(i)] = ReadDataPort(run);
        if (!run.Ok()) break;
        link_.pacer().BusyWait(kStepWait);
    }
    if (!Finish(run)) return std::nullopt;
    return UnpackTconWindow(bytes);
}

bool TimingController::WriteWindow(int w, const TconWindow& window) {
    std::lock_guard lock(link_.BusMutex());
    // Frame links take the frame form, which halts the MCU and opens its own session.
    if (link_.SpeaksFrames()) return FrameWriteWindow(w, window);
    RegisterRun run(link_);
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    if (!CommandWriteWindow(run, w, window)) return Finish(run);
    link_.pacer().BusyWait(kStepWait);
    return true;
}

std::array<std::optional<uint8_t>, 6> TimingController::ReadControlBytes() {
    std::lock_guard lock(link_.BusMutex());
    if (link_.SpeaksFrames()) return FrameReadControlBytes();
    RegisterRun run(link_);
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    std::array<std::optional<uint8_t>, 6> bytes{};
    // Bytes read before a failure keep their values; the rest stay nullopt.
    CommandReadControlBytes(run, bytes);
    Finish(run);
    return bytes;
}

bool TimingController::WriteControlBytes(const TconControlBytes& bytes) {
    if (!link_.SpeaksFrames()) return CommandWriteControlBytes(bytes);
    return FrameWriteControlBytes(bytes);
}

bool TimingController::WriteControlByte(int k, uint8_t value) {
    if (!link_.SpeaksFrames()) return CommandWriteControlByte(k, value);
    return FrameWriteControlByte(k, value);
}

bool TimingController::SetBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage) {
    if (link_.SpeaksFrames()) return FrameSetBits(reg, mask, value);
    return CommandSetBits(reg, mask, value, pageImage);
}

// ---- The debug slave's forms

bool TimingController::IndexWrite(RegisterRun& run, uint8_t index) { return run.Write(IndexPort(), index); }

uint8_t TimingController::ReadDataPort(RegisterRun& run) {
    // ReadAt fills the byte at its register's position in a 256-byte page image, so the value is
    // taken from index 0x96.
    if (link_.ScalerType() == kNoScalerType) {
        std::array<uint8_t, 256> bytes{};
        run.ReadAt(kNoModelDataPort, 1, false, bytes);
        return bytes[kNoModelDataPort];
    }
    return run.ReadAtFetchPort(DataPort());
}

bool TimingController::CommandWriteWindow(RegisterRun& run, int w, const TconWindow& window) {
    const TconWindowBytes bytes = PackTconWindow(window);
    for (int i = 0; i < 7; ++i) {
        if (!IndexWrite(run, static_cast<uint8_t>(TconWindowIndex(w) + i)) ||
            !run.Write(DataPort(), bytes[static_cast<size_t>(i)])) {
            return false;
        }
        link_.pacer().BusyWait(kStepWait);
    }
    return true;
}

void TimingController::CommandReadControlBytes(RegisterRun& run, std::array<std::optional<uint8_t>, 6>& bytes) {
    for (int k = 0; k < 6; ++k) {
        if (!IndexWrite(run, static_cast<uint8_t>(k))) return;
        link_.pacer().BusyWait(kStepWait);
        const uint8_t value = run.Read(DataPort(), false);
        if (!run.Ok()) return;
        // A byte is stored only after its read succeeded, so the array shows which control bytes
        // came through.
        bytes[static_cast<size_t>(k)] = value;
    }
}

bool TimingController::CommandWriteControlBytes(const TconControlBytes& bytes) {
    std::lock_guard lock(link_.BusMutex());
    RegisterRun run(link_);
    for (int k = 0; k < 6; ++k) {
        if (!IndexWrite(run, static_cast<uint8_t>(k))) break;
        link_.pacer().BusyWait(kStepWait);
        if (!run.Write(DataPort(), bytes[static_cast<size_t>(k)])) break;
    }
    return Finish(run);
}

bool TimingController::CommandWriteControlByte(int k, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    RegisterRun run(link_);
    link_.McuStopBus();
    if (IndexWrite(run, static_cast<uint8_t>(k))) {
        link_.pacer().BusyWait(kStepWait);
        if (run.Write(DataPort(), value)) link_.pacer().BusyWait(kStepWait);
    }
    return Finish(run);
}

bool TimingController::CommandSetBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage) {
    std::lock_guard lock(link_.BusMutex());
    RegisterRun run(link_);
    link_.McuStopBus();
    link_.pacer().BusyWait(kStepWait);
    const auto selectControlByte = [&] {
        // Register 0x96 needs 0x95 := 3 first, and 0x8C needs 0x8B := 2; other registers need no
        // selection and count as selected.
        const bool selected = reg == 0x96 ? run.Write(0x95, 3) : reg == 0x8C ? run.Write(0x8B, 2) : true;
        if (selected && (reg == 0x96 || reg == 0x8C)) link_.pacer().BusyWait(kStepWait);
        return selected;
    };
    if (!selectControlByte()) return Finish(run);
    // A byte that did not come through must not set the register's other bits.
    std::array<uint8_t, 256> read = pageImage;
    if (!run.ReadAt(reg, 1, true, read)) return Finish(run);
    pageImage[reg] = read[reg];
    const uint8_t old = pageImage[reg];
    // replyByte_ keeps the register's value from before the change.
    replyByte_ = old;
    const uint8_t updated = TconBitsValue(old, mask, value);
    link_.pacer().BusyWait(kStepWait);
    // The selection is written again before the write, as it was before the read; the write is
    // skipped if that selection fails.
    if (selectControlByte() && run.Write(reg, updated)) link_.pacer().BusyWait(kStepWait);
    return Finish(run);
}

// ---- The frame forms

bool TimingController::NotOpened() {
    failure_ = BoardLink::FrameSession::kNotOpened;
    return false;
}

void TimingController::SendRead(uint8_t reg) {
    link_.SendReadFrame(BoardLink::kScalerFrameAddress, reg, 0x01, kControlFrame);
}

std::optional<uint8_t> TimingController::TakeReply(uint8_t reg) {
    // A reply that did not come whole carries an earlier reply's byte.
    const auto reply = link_.ReadFrameReply(1);
    // A missing or incomplete reply gives nullopt, with a failure text that names the register in
    // hex, e.g. "reading register 0x96 failed: ...".
    if (!reply || !reply->complete) {
        failure_ = "reading register 0x" + platform::HexByte(reg) + " failed: no reply from the MCU";
        return std::nullopt;
    }
    return reply->payload[0];
}

bool TimingController::FrameWriteWindow(int w, const TconWindow& window) {
    const TconWindowBytes bytes = PackTconWindow(window);
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    if (!frames.Opened()) return NotOpened();
    RegisterRun run(link_);
    for (int i = 0; i < 7; ++i) {
        // Each window byte takes two frames, index then data, with kFrameWait after each.
        if (!run.SendWriteFrame(IndexPort(), static_cast<uint8_t>(TconWindowIndex(w) + i), kWindowFrame)) break;
        link_.pacer().BusyWait(kFrameWait);
        if (!run.SendWriteFrame(DataPort(), bytes[static_cast<size_t>(i)], kWindowFrame)) break;
        link_.pacer().BusyWait(kFrameWait);
    }
    return Finish(run);
}

std::array<std::optional<uint8_t>, 6> TimingController::FrameReadControlBytes() {
    std::array<std::optional<uint8_t>, 6> bytes{};
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    if (!frames.Opened()) {
        NotOpened();
        return bytes;
    }
    RegisterRun run(link_);
    for (int k = 0; k < 6; ++k) {
        // A byte whose index did not go out would be another index's.
        if (!run.SendWriteFrame(IndexPort(), static_cast<uint8_t>(k), kControlFrame)) {
            // Bytes from earlier indices are kept; the rest stay nullopt.
            Finish(run);
            return bytes;
        }
        link_.pacer().BusyWait(kStepWait);
        SendRead(DataPort());
        link_.pacer().BusyWait(kStepWait);
        // A failed reply leaves this byte nullopt and sets failure_, and the loop goes on to the
        // next index.
        bytes[static_cast<size_t>(k)] = TakeReply(DataPort());
    }
    return bytes;
}

bool TimingController::FrameWriteControlBytes(const TconControlBytes& bytes) {
    BoardLink::FrameSession frames(link_);
    if (!frames.Opened()) return NotOpened();
    RegisterRun run(link_);
    for (int k = 0; k < 6; ++k) {
        if (!run.SendWriteFrame(IndexPort(), static_cast<uint8_t>(k), kControlFrame)) break;
        link_.pacer().BusyWait(kStepWait);
        if (!run.SendWriteFrame(DataPort(), bytes[static_cast<size_t>(k)], kControlFrame)) break;
        link_.pacer().BusyWait(kStepWait);
    }
    return Finish(run);
}

bool TimingController::FrameWriteControlByte(int k, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    if (!frames.Opened()) return NotOpened();
    RegisterRun run(link_);
    if (run.SendWriteFrame(IndexPort(), static_cast<uint8_t>(k), kControlFrame)) {
        link_.pacer().BusyWait(kStepWait);
        if (run.SendWriteFrame(DataPort(), value, kControlFrame)) link_.pacer().BusyWait(kStepWait);
    }
    return Finish(run);
}

bool TimingController::FrameSetBits(uint8_t reg, uint8_t mask, uint8_t value) {
    std::lock_guard lock(link_.BusMutex());
    link_.McuStop();
    BoardLink::FrameSession frames(link_);
    if (!frames.Opened()) return NotOpened();
    RegisterRun run(link_);
    // As in CommandSetBits, registers 0x96 and 0x8C are selected through 0x95 and 0x8B before both
    // the read and the write.
    const auto selectControlByte = [&] {
        if (reg == 0x96) return run.SendWriteFrame(0x95, 0x03, kControlFrame);
        if (reg == 0x8C) return run.SendWriteFrame(0x8B, 0x02, kControlFrame);
        return true;
    };
    if (!selectControlByte()) return Finish(run);
    link_.pacer().BusyWait(kStepWait);
    SendRead(reg);
    link_.pacer().BusyWait(kStepWait);
    // TakeReply sets failure_ itself when the reply is missing or incomplete, so that case returns
    // false without going through Finish.
    const auto reply = TakeReply(reg);
    // Without the register's value a write would set the other bits from a
    // stale byte.
    if (!reply) return false;
    replyByte_ = *reply;
    const uint8_t updated = TconBitsValue(replyByte_, mask, value);
    if (reg == 0x96 || reg == 0x8C) {
        if (!selectControlByte()) return Finish(run);
        link_.pacer().BusyWait(kStepWait);
    }
    // The outcome of this write reaches the caller through Finish.
    run.SendWriteFrame(reg, updated, kControlFrame);
    return Finish(run);
}

}  // namespace vex
