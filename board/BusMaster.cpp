#include "board/BusMaster.h"

#include <algorithm>

#include "platform/Clock.h"

namespace board {

namespace {

// START and the address byte, tried up to attempts times while it is not
// acknowledged; true when it was (the transfer then goes on).
bool StartAddressed(I2cBus& bus, uint8_t address, int attempts, platform::Clock* clock) {
    for (int attempt = 1;; ++attempt) {
        bus.Start();
        if (bus.Address(address)) return true;
        bus.Stop();
        if (attempt >= attempts) return false;
        if (clock != nullptr && attempt % kTriesPerMs == 0) clock->Sleep(1);
    }
}

}  // namespace

void WriteBytes(I2cBus& bus, const std::vector<uint8_t>& bytes, int attempts, platform::Clock* clock) {
    if (bytes.empty() || !StartAddressed(bus, bytes[0], attempts, clock)) return;
    for (size_t i = 1; i < bytes.size(); ++i)
        if (!bus.WriteByte(bytes[i])) break;
    bus.Stop();
}

void RandomRead(I2cBus& bus, uint8_t slave, uint8_t sub, int count, uint8_t* out, int attempts,
                platform::Clock* clock) {
    if (count <= 0) return;
    std::fill(out, out + count, 0xFF);
    if (!StartAddressed(bus, static_cast<uint8_t>(slave & 0xFE), attempts, clock)) return;
    if (!bus.WriteByte(sub)) {
        bus.Stop();
        return;
    }
    bus.Start();
    if (!bus.Address(slave | 0x01)) {
        bus.Stop();
        return;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = bus.ReadByte();
        bus.MasterAck(i + 1 < count);
    }
    bus.Stop();
}

}  // namespace board
