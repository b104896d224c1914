#include "link/Rs232.h"

#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>
#include <utility>

#include "link/Delay.h"
#include "link/HexText.h"

namespace vex {

namespace {

// The reply buffer holds this many bytes; reply_ has one more for the zero.
constexpr int kReplyBytes = 50;
constexpr uint8_t kScalerAddress = 0x74;
constexpr uint8_t kHaltFrame[5] = {0x5A, 0x01, 0x02, 0x03, 0x04};
constexpr uint8_t kRunFrame[5] = {0x5B, 0x04, 0x03, 0x02, 0x01};
constexpr int kRegWriteDelay = 20;

}  // namespace

Rs232Link::Rs232Link(LinkHost& host, std::recursive_mutex& busMutex, DeviceForCom deviceForCom)
    : host_(host), mutex_(busMutex), deviceForCom_(std::move(deviceForCom)) {}

int Rs232Link::BaudForIndex(int index) {
    static constexpr int kBauds[] = {2400, 4800, 9600, 14400, 19200};
    if (index < 0 || index >= static_cast<int>(std::size(kBauds))) return 9600;
    return kBauds[index];
}

void Rs232Link::ComOpen() {
    std::lock_guard lock(mutex_);
    // The port is held exclusively, so an open handle has to go before the
    // port (perhaps another one now) is opened afresh.
    port_.reset();
    const int index = host_.ComPortIndex();
    const int com = index < 0 ? 1 : index + 1;
    platform::SerialOpen opened = platform::OpenSerialDevice(deviceForCom_ ? deviceForCom_(com) : std::string());
    if (!opened.port) {
        host_.MessageBox("開啟通訊埠錯誤!!", "Comm Error");
        return;
    }
    if (!opened.port->SetLine(BaudForIndex(host_.BaudIndex()), nullptr)) {
        host_.MessageBox("Com Port Error!!!", "Set Error");
        return;  // the port closes with `opened`
    }
    // Bytes left over from an earlier operation (a late reply) would be
    // taken for this operation's replies.
    opened.port->PurgeInput();
    port_ = std::move(opened.port);
}

void Rs232Link::ComClose() {
    std::lock_guard lock(mutex_);
    port_.reset();
}

void Rs232Link::ComSend(int n, const uint8_t* bytes) {
    std::lock_guard lock(mutex_);
    if (!port_ || bytes == nullptr) return;
    for (int i = 0; i < n; ++i) port_->Write(bytes + i, 1);
}

const uint8_t* Rs232Link::ReadReply(int wanted) {
    // The caller's fixed wait may end before a slow MCU has answered; give
    // the reply a little longer, then take whatever is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(replyTimeoutMs);
    int queued = port_->QueuedBytes();
    while (queued < wanted && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        queued = port_->QueuedBytes();
    }
    if (queued > kReplyBytes) {
        port_->PurgeInput();
        return reply_ + 1;
    }
    const int got = port_->Read(reply_, queued);
    reply_[got] = 0;
    return reply_ + 1;
}

int Rs232Link::ComReplyToCrRow(uint8_t row, int column, int n) {
    std::lock_guard lock(mutex_);
    // Payload bytes come from reply bytes 1 to 50, and land in the 256-byte
    // page image: anything beyond either is refused.
    if (!port_ || column < 0 || n < 0 || n > kReplyBytes || row * 16 + column + n > 256) return 0;
    const uint8_t* payload = ReadReply(1 + n);
    uint8_t* image = host_.PageImage();
    for (int i = 0; i < n; ++i) {
        host_.SetCrCell(column + i + 1, row + 1, HexByte(payload[i]));
        if (image != nullptr) image[row * 16 + column + i] = payload[i];
    }
    return n;
}

int Rs232Link::ComReplyToIicRow(uint8_t row, int column, int n) {
    std::lock_guard lock(mutex_);
    if (!port_ || column < 0 || n < 0 || n > kReplyBytes) return 0;
    const uint8_t* payload = ReadReply(1 + n);
    for (int i = 0; i < n; ++i) host_.SetIicCell(column + i + 1, row + 1, HexByte(payload[i]));
    return n;
}

void Rs232Link::ComReplyToTconEdit(int k) {
    std::lock_guard lock(mutex_);
    if (!port_) return;
    const uint8_t* payload = ReadReply(2);
    if (k >= 0 && k <= 5) {
        host_.SetTconEdit(k, HexByte(payload[0]));
    } else {
        ReplyByte = payload[0];
    }
}

void Rs232Link::ComMcuStop() {
    std::lock_guard lock(mutex_);
    ComOpen();
    ComSend(5, kHaltFrame);
    ComClose();
}

void Rs232Link::ComMcuRun() {
    std::lock_guard lock(mutex_);
    ComOpen();
    ComSend(5, kRunFrame);
    ComClose();
}

void Rs232Link::ComRegWrite(uint8_t reg, uint8_t value) {
    std::lock_guard lock(mutex_);
    const uint8_t frame[5] = {0x5D, kScalerAddress, reg, value, 0x00};
    ComSend(5, frame);
    BusyWait(kRegWriteDelay);
}

}  // namespace vex
