#pragma once
// The scaler's timing controller as the Timing Control tab reaches it: its
// registers sit behind an index port and a data port (0x95/0x96 when no
// model is known, 0x8B/0x8C otherwise). The control bytes are indexes 0-5;
// window w (0-13) is the seven indexes from w x 8 + 8. Every operation holds
// the bus for its whole run.

#include <array>
#include <cstdint>
#include <optional>

namespace vex {

class BoardLink;

// One window's positions (12 bits each) and its control byte.
struct TconWindow {
    uint16_t vStart = 0;
    uint16_t vEnd = 0;
    uint16_t hStart = 0;
    uint16_t hEnd = 0;
    uint8_t control = 0;

    bool operator==(const TconWindow&) const = default;
};

using TconWindowBytes = std::array<uint8_t, 7>;
using TconControlBytes = std::array<uint8_t, 6>;

TconWindowBytes PackTconWindow(const TconWindow& window);
TconWindow UnpackTconWindow(const TconWindowBytes& bytes);
// The first index of window w, in one byte.
uint8_t TconWindowIndex(int w);

class TimingController {
public:
    static constexpr int kWindowCount = 14;
    // Busy-wait units after each register step of a window or control write.
    static constexpr int kStepWait = 20;

    explicit TimingController(BoardLink& link) : link_(link) {}

    uint8_t IndexPort() const;
    uint8_t DataPort() const;

    // The parallel-port, DDCCI and USB forms.
    TconWindow ReadTconWindow(int w);
    void WriteTconWindow(int w, const TconWindow& window);
    TconControlBytes ReadTconCtrlAll();
    void WriteTconCtrlAll(const TconControlBytes& bytes);
    void WriteTconCtrl(int k, uint8_t value);
    void SetTconBits(uint8_t reg, uint8_t mask, uint8_t value, std::array<uint8_t, 256>& pageImage);

    // The RS-232 forms, frame by frame.
    void ComWriteTconWindow(int w, const TconWindow& window);
    // The control bytes' read; a byte whose reply did not come is left out.
    std::array<std::optional<uint8_t>, 6> ComReadTconCtrlAll();
    void ComWriteTconCtrlAll(const TconControlBytes& bytes);
    void ComWriteTconCtrl(int k, uint8_t value);
    void ComSetTconBits(uint8_t reg, uint8_t mask, uint8_t value);

    // The payload byte of the last single-register reply or read of a
    // read-modify-write.
    uint8_t ReplyByte() const { return replyByte_; }

private:
    void IndexWrite(uint8_t index);
    uint8_t ReadDataPort();
    void SendWrite(uint8_t reg, uint8_t value, uint8_t flag);
    void SendRead(uint8_t reg);
    std::optional<uint8_t> TakeReply();

    BoardLink& link_;
    uint8_t replyByte_ = 0;
};

// The new value of a read-modify-write of one bit field.
uint8_t TconBitsValue(uint8_t old, uint8_t mask, uint8_t value);

}  // namespace vex
