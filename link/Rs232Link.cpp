#include "link/Rs232Link.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>

namespace vex {

namespace {

constexpr uint8_t kHaltFrame[5] = {0x5A, 0x01, 0x02, 0x03, 0x04};
constexpr uint8_t kRunFrame[5] = {0x5B, 0x04, 0x03, 0x02, 0x01};
constexpr int kRegWriteDelay = 20;

}  // namespace

Rs232Link::Rs232Link(LinkHost& host, BusLock& busLock, Pacer& pacer, DeviceForCom deviceForCom)
    : host_(host), lock_(busLock), pacer_(pacer), deviceForCom_(std::move(deviceForCom)) {}

int Rs232Link::BaudForIndex(int index) {
    static constexpr int kBauds[] = {2400, 4800, 9600, 14400, 19200};
    if (index < 0 || index >= static_cast<int>(std::size(kBauds))) return 9600;
    return kBauds[index];
}

void Rs232Link::NewAction() {
    std::lock_guard lock(lock_);
    failureTold_ = false;
}

void Rs232Link::TellPortFailure(const std::string& box, const std::string& caption, const std::string& error) {
    if (failureTold_) return;
    failureTold_ = true;
    lock_.AfterRelease([this, box, caption, error] {
        host_.Log(error);
        host_.MessageBox(box, caption);
    });
}

void Rs232Link::ComOpen() {
    std::lock_guard lock(lock_);
    // The port is held exclusively, so an open handle has to go before the
    // port (perhaps another one now) is opened afresh.
    port_.reset();
    const int index = host_.ComPortIndex();
    const int com = index < 0 ? 1 : index + 1;
    const std::string device = deviceForCom_ ? deviceForCom_(com) : std::string();
    platform::SerialOpen opened = platform::OpenSerialDevice(device);
    if (!opened.port) {
        // The box keeps its fixed text and adds the device, the system's
        // reason and what to do; the console gets the line too.
        TellPortFailure(std::string(kOpenErrorText) + "\n\n" + platform::SerialPortProblem(opened), "Comm Error",
                        opened.error);
        return;
    }
    std::string error;
    if (!opened.port->SetLine(BaudForIndex(host_.BaudIndex()), &error)) {
        TellPortFailure(std::string(kSetErrorText) + "\n\n" + error, "Set Error", error);
        return;  // the port closes with `opened`
    }
    // A failure after this one is another, and is told again.
    failureTold_ = false;
    port_ = std::move(opened.port);
}

void Rs232Link::ComClose() {
    std::lock_guard lock(lock_);
    port_.reset();
}

bool Rs232Link::ComSend(int n, const uint8_t* bytes) {
    std::lock_guard lock(lock_);
    if (!port_ || bytes == nullptr) return false;
    port_->PurgeInput();
    bool sent = true;
    for (int i = 0; i < n; ++i) sent = port_->Write(bytes + i, 1) && sent;
    return sent;
}

std::optional<McuReply> Rs232Link::ComReadReply(int n) {
    std::lock_guard lock(lock_);
    if (!port_) return std::nullopt;
    McuReply reply;
    const int wanted = 1 + std::clamp(n, 0, McuReply::kMaxPayload);
    // The caller's fixed wait may end before a slow MCU has answered; give
    // the reply a little longer, then take whatever is there.
    const int queued = port_->WaitForInput(wanted, replyTimeoutMs);
    if (queued > McuReply::kMaxPayload) {
        port_->PurgeInput();
    } else {
        const int got = port_->Read(reply_, queued);
        reply_[got] = 0;
        reply.complete = got == wanted && n >= 0 && n <= McuReply::kMaxPayload;
    }
    std::copy(std::begin(reply_) + 1, std::end(reply_), reply.payload.begin());
    return reply;
}

bool Rs232Link::ComMcuStop() {
    std::lock_guard lock(lock_);
    ComOpen();
    const bool sent = ComSend(5, kHaltFrame);
    ComClose();
    return sent;
}

bool Rs232Link::ComMcuRun() {
    std::lock_guard lock(lock_);
    ComOpen();
    const bool sent = ComSend(5, kRunFrame);
    ComClose();
    return sent;
}

bool Rs232Link::ComRegWrite(uint8_t reg, uint8_t value) {
    std::lock_guard lock(lock_);
    const bool sent = ComSendWrite(BoardLink::kScalerFrameAddress, reg, value);
    pacer_.BusyWait(kRegWriteDelay);
    return sent;
}

bool Rs232Link::ComSendRead(uint8_t device, uint8_t reg, uint8_t count, uint8_t flag) {
    const uint8_t frame[5] = {0x5C, device, reg, count, flag};
    return ComSend(5, frame);
}

bool Rs232Link::ComSendWrite(uint8_t device, uint8_t reg, uint8_t value, uint8_t flag) {
    const uint8_t frame[5] = {0x5D, device, reg, value, flag};
    return ComSend(5, frame);
}

bool Rs232Link::ComReadRows(uint8_t device, int rows, int waitUnits,
                            const std::function<void(int row, const McuReply& reply)>& takeRow) {
    std::lock_guard lock(lock_);
    bool complete = true;
    for (int row = 0; row < rows; ++row) {
        ComSendRead(device, static_cast<uint8_t>(row * 16), 0x10);
        pacer_.BusyWait(waitUnits);
        const auto reply = ComReadReply(16);
        // A reply that is missing, short or too long is no row: what its
        // buffer holds past the bytes that came is an earlier reply's.
        if (!reply || !reply->complete) {
            complete = false;
            continue;
        }
        takeRow(row, *reply);
    }
    return complete;
}

}  // namespace vex
