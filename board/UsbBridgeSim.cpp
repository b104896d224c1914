/*
 * Simulates the USB bridge board. The PC's device objects open against a plug-in generation; an
 * OUT block on a valid bulk endpoint runs one bridge command on the I2C bus and leaves a reply
 * pending, which the next IN hands back once. State changes and transfers hold the board lock, and
 * the fault settings lose, garble or mis-echo a set number of replies, or fail opens until a
 * reset.
 */
#include "board/UsbBridgeSim.h"

#include <algorithm>
#include <utility>

#include "board/BusMaster.h"

namespace board {

// A device object of the simulated bridge. It holds no state of the board:
// it keeps only whether it is open (and since which plug-in) and the bulk
// endpoints the PC chose. The board must outlive its device objects.
class UsbBridgeSim::Device : public platform::UsbBridgeDevice {
public:
    // A new device object tries to open at once, as index 0.
    explicit Device(UsbBridgeSim& sim) : sim_(sim) { Open(0); }

    int DeviceCount() override { return sim_.Present() ? 1 : 0; }

    bool Open(int index) override {
        // Only index 0 exists; opening records the current generation, which Unplug and
        // SetNoBridge later bump.
        open_ = index == 0 && sim_.OpenForDevice(generation_);
        return open_;
    }

    void Reset() override { sim_.ResetForDevice(); }

    // Both checks matter: after an unplug and replug the bridge is present again, but the stored
    // generation is stale, so the object stays closed until Open runs again.
    bool IsOpen() override { return open_ && sim_.StillOpen(generation_); }

    int EndpointCount() override { return IsOpen() ? static_cast<int>(sim_.Endpoints().size()) : 0; }

    platform::UsbEndpointInfo Endpoint(int index) override {
        const auto endpoints = sim_.Endpoints();
        // A closed device or an index out of range gives a default endpoint rather than failing.
        if (!IsOpen() || index < 0 || index >= static_cast<int>(endpoints.size())) return {};
        return endpoints[index];
    }

    // The address is not checked here; a wrong one makes each transfer move 0 bytes.
    void SetBulkIn(uint8_t address) override { in_ = address; }
    void SetBulkOut(uint8_t address) override { out_ = address; }

    void Transfer(bool in, uint8_t* buffer, long& length) override {
        const auto board = sim_.boardLock_.Hold();
        // A zero or negative length moves nothing and leaves any pending reply in place.
        if (!IsOpen() || length <= 0) {
            length = 0;
            return;
        }
        length = in ? sim_.GiveIn(in_, buffer, length) : sim_.TakeOut(out_, buffer, length);
    }

private:
    UsbBridgeSim& sim_;
    bool open_ = false;
    uint64_t generation_ = 0;
    uint8_t in_ = 0;
    uint8_t out_ = 0;
};

// Index 0 is the control endpoint; 0x81 and 0x83 count as IN endpoints by bit 7, and 0x02 is the
// one OUT.
UsbBridgeSim::UsbBridgeSim(I2cBus& bus, std::recursive_mutex* boardLock)
    : bus_(bus), boardLock_(boardLock), endpoints_{{0x00, 0x00}, {0x81, 0x02}, {0x02, 0x02}, {0x83, 0x03}} {}

std::unique_ptr<platform::UsbBridgeDevice> UsbBridgeSim::CreateDevice() {
    return std::make_unique<Device>(*this);
}

void UsbBridgeSim::SetDeviceChangeHandler(std::function<void()> handler) {
    const auto board = boardLock_.Hold();
    handler_ = std::move(handler);
}

void UsbBridgeSim::SetEndpoints(std::vector<platform::UsbEndpointInfo> endpoints) {
    const auto board = boardLock_.Hold();
    endpoints_ = std::move(endpoints);
}

void UsbBridgeSim::SetNoBridge(bool none) {
    const auto board = boardLock_.Hold();
    // Taking away a present bridge bumps the generation, closing open devices; bringing it back
    // calls no handler.
    if (none && present_) ++generation_;
    present_ = !none;
}

void UsbBridgeSim::SetLostReplies(int k) {
    const auto board = boardLock_.Hold();
    lostReplies_ = std::max(k, 0);
}

void UsbBridgeSim::SetGarbageReplies(int k, uint32_t seed) {
    const auto board = boardLock_.Hold();
    garbageReplies_ = std::max(k, 0);
    garbage_ = NoiseSource(seed);
}

void UsbBridgeSim::SetWrongEchoTries(int k) {
    const auto board = boardLock_.Hold();
    wrongEchoes_ = std::max(k, 0);
}

void UsbBridgeSim::SetFailFirstOpen(bool fail) {
    const auto board = boardLock_.Hold();
    // Opens fail until ResetForDevice clears this, which it does only while the bridge is present.
    failOpensUntilReset_ = fail;
}

void UsbBridgeSim::SetAckPolling(bool on) {
    const auto board = boardLock_.Hold();
    ackPolling_ = on;
}

void UsbBridgeSim::SetPollClock(platform::Clock* clock) {
    const auto board = boardLock_.Hold();
    pollClock_ = clock;
}

void UsbBridgeSim::Unplug() {
    std::function<void()> handler;
    {
        const auto board = boardLock_.Hold();
        // Dropping the pending reply keeps a reply from before the unplug from reaching an IN
        // after it.
        present_ = false;
        ++generation_;
        pendingReply_.clear();
        handler = handler_;
    }
    // Called without the lock: the handler may well open a device again.
    if (handler) handler();
}

void UsbBridgeSim::Plug() {
    std::function<void()> handler;
    {
        const auto board = boardLock_.Hold();
        present_ = true;
        handler = handler_;
    }
    if (handler) handler();
}

std::vector<UsbBridgeSim::Exchange> UsbBridgeSim::Log() const {
    const auto board = boardLock_.Hold();
    return log_;
}

std::vector<UsbBridgeSim::Exchange> UsbBridgeSim::OutBlocks() const {
    const auto board = boardLock_.Hold();
    std::vector<Exchange> out;
    for (const auto& exchange : log_)
        if (!exchange.in) out.push_back(exchange);
    return out;
}

void UsbBridgeSim::ClearLog() {
    const auto board = boardLock_.Hold();
    log_.clear();
}

int UsbBridgeSim::Resets() const {
    const auto board = boardLock_.Hold();
    return resets_;
}

std::vector<uint8_t> UsbBridgeSim::RateBytes() const {
    const auto board = boardLock_.Hold();
    return rate_;
}

bool UsbBridgeSim::Present() const {
    const auto board = boardLock_.Hold();
    return present_;
}

bool UsbBridgeSim::OpenForDevice(uint64_t& generation) {
    const auto board = boardLock_.Hold();
    if (!present_ || failOpensUntilReset_) return false;
    generation = generation_;
    return true;
}

bool UsbBridgeSim::StillOpen(uint64_t generation) const {
    const auto board = boardLock_.Hold();
    return present_ && generation == generation_;
}

void UsbBridgeSim::ResetForDevice() {
    const auto board = boardLock_.Hold();
    if (!present_) return;
    ++resets_;
    failOpensUntilReset_ = false;
}

std::vector<platform::UsbEndpointInfo> UsbBridgeSim::Endpoints() const {
    const auto board = boardLock_.Hold();
    return endpoints_;
}

bool UsbBridgeSim::HasEndpoint(uint8_t address, bool in) const {
    // Index 0 is the control endpoint; data moves only on the others.
    for (size_t i = 1; i < endpoints_.size(); ++i) {
        const auto& e = endpoints_[i];
        // Direction comes from bit 7 of the address: 0x81 matches only an IN, and 0x02 only an
        // OUT.
        if (e.address == address && ((e.address & 0x80) != 0) == in) return true;
    }
    return false;
}

long UsbBridgeSim::TakeOut(uint8_t endpoint, const uint8_t* block, long length) {
    const auto board = boardLock_.Hold();
    Exchange exchange{false, endpoint, length, std::vector<uint8_t>(block, block + length)};
    // A block on an unknown endpoint is still logged but runs nothing, keeps the old pending reply
    // and reports 0 bytes sent.
    const bool valid = HasEndpoint(endpoint, false);
    if (valid) pendingReply_ = Execute(exchange.bytes);
    log_.push_back(std::move(exchange));
    return valid ? length : 0;
}

long UsbBridgeSim::GiveIn(uint8_t endpoint, uint8_t* buffer, long length) {
    const auto board = boardLock_.Hold();
    Exchange exchange{true, endpoint, length, {}};
    // A lost reply is dropped whatever the endpoint, so a retried IN also gets nothing until
    // another OUT block runs.
    if (lostReplies_ > 0) {
        --lostReplies_;
        pendingReply_.clear();
    } else if (HasEndpoint(endpoint, true)) {
        // Whatever does not fit is lost: a 17-byte reply read into 8 bytes gives 8, and the next
        // IN gets none.
        const long n = std::min<long>(length, static_cast<long>(pendingReply_.size()));
        exchange.bytes.assign(pendingReply_.begin(), pendingReply_.begin() + n);
        // An empty reply never uses up a garbage count.
        if (garbageReplies_ > 0 && !exchange.bytes.empty()) {
            --garbageReplies_;
            for (uint8_t& byte : exchange.bytes) byte = garbage_.NextByte();
        }
        std::copy(exchange.bytes.begin(), exchange.bytes.end(), buffer);
        pendingReply_.clear();
    }
    const long moved = static_cast<long>(exchange.bytes.size());
    log_.push_back(std::move(exchange));
    return moved;
}

std::vector<uint8_t> UsbBridgeSim::Execute(const std::vector<uint8_t>& block) {
    // Bytes past the end read as 0, so a short block runs with zero fields.
    auto at = [&](size_t i) -> uint8_t { return i < block.size() ? block[i] : 0; };
    // The data bytes that follow the six header bytes, at most count of them.
    auto payload = [&](size_t count) {
        std::vector<uint8_t> data;
        for (size_t i = 6; i < block.size() && data.size() < count; ++i) data.push_back(block[i]);
        return data;
    };
    std::vector<uint8_t> reply;
    // Byte 5 picks the command; an unknown one runs nothing and leaves an empty reply, so the next
    // IN moves 0 bytes.
    switch (at(5)) {
        case 0x07: {
            const int n = at(4);
            uint8_t value = at(2);
            // The reply holds the n fetched bytes plus a trailing zero; below 16 the echo has no
            // slot, so n = 8 gives 9 bytes ending in 0.
            reply.assign(n + 1, 0);
            for (int i = 0; i < n; ++i) {
                reply[i] = FetchThroughMcu(at(0), at(1), value);
                // Byte 3 = 0xFF steps the value for each byte; anything else fetches the same
                // value n times.
                if (at(3) == 0xFF) ++value;
            }
            // With more than 16 bytes the echo takes the place of data byte 16.
            PutEcho(block, reply, 16);
            break;
        }
        case 0x16: {
            // The count is 16-bit big-endian, and the echo goes in the extra last byte: n = 3
            // gives reply[3] = block[16].
            const int n = at(3) << 8 | at(4);
            uint8_t reg = at(2);
            reply.assign(n + 1, 0);
            for (int i = 0; i < n; ++i) {
                // Command 0x41 is fixed here; byte 6, the first payload byte, decides whether the
                // register steps.
                reply[i] = FetchThroughMcu(at(0), 0x41, reg);
                if (at(6) == 0xFF) ++reg;
            }
            PutEcho(block, reply, n);
            break;
        }
        case 0x09:
            reply.assign(at(2) + 1, 0);
            // Unlike 0x04, this read passes PollAttempts() and the poll clock.
            RandomRead(bus_, at(0), at(1), at(2), reply.data(), PollAttempts(), pollClock_);
            PutEcho(block, reply, 16);
            break;
        case 0x04:
            reply.assign(at(4) + 1, 0);
            RandomRead(bus_, at(0), at(1), at(4), reply.data());
            PutEcho(block, reply, 16);
            break;
        case 0x11: {
            std::vector<uint8_t> bytes{at(0), at(1)};
            // The length is big-endian in bytes 2 and 3; the payload is cut to it, or shorter if
            // the block ends first, and no reply is left.
            const auto data = payload(static_cast<size_t>(at(2) << 8 | at(3)));
            bytes.insert(bytes.end(), data.begin(), data.end());
            WriteBytes(bus_, bytes, PollAttempts(), pollClock_);
            break;
        }
        case 0x15:
            // Byte 0 gives how many payload bytes are kept as the rate setting.
            rate_ = payload(at(0));
            break;
        case 0x17: {
            // The length is little-endian, and length + 1 bytes are read, filling the whole reply
            // with no echo.
            const int length = at(2) | at(3) << 8;
            reply.assign(length + 1, 0);
            RandomRead(bus_, at(0), at(1), length + 1, reply.data());
            break;
        }
        case 0x18:
            // The payload goes out whole, with no address bytes put in front as 0x11 does.
            WriteBytes(bus_, payload(block.size()));
            break;
        case 0x08:
            // The page address to the address slave, then the record as its
            // own write: its byte 0 is the address byte of the data port's slave.
            WriteBytes(bus_, {at(0), at(1), at(2), at(3)});
            WriteBytes(bus_, payload(block.size()));
            break;
        default:
            break;
    }
    return reply;
}

void UsbBridgeSim::PutEcho(const std::vector<uint8_t>& block, std::vector<uint8_t>& reply, size_t at) {
    // An echo needs a 17th block byte and a slot inside the reply; otherwise nothing changes and
    // no wrong-echo count is used.
    if (block.size() <= 16 || at >= reply.size()) return;
    uint8_t echo = block[16];
    if (wrongEchoes_ > 0) {
        --wrongEchoes_;
        // A wrong echo is the bitwise inverse: 0x5A becomes 0xA5.
        echo = static_cast<uint8_t>(~echo);
    }
    reply[at] = echo;
}

uint8_t UsbBridgeSim::FetchThroughMcu(uint8_t slave, uint8_t command, uint8_t value) {
    // Bit 0 is cleared for the write; the value is then read back from register 0x08 of the same
    // slave, and 0xFF stays if the read stores nothing.
    WriteBytes(bus_, {static_cast<uint8_t>(slave & 0xFE), command, value});
    uint8_t fetched = 0xFF;
    RandomRead(bus_, slave, 0x08, 1, &fetched);
    return fetched;
}

}  // namespace board
