#include "board/BusMaster.h"

#include <algorithm>

namespace board {

void WriteBytes(I2cBus& bus, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    bus.Start();
    if (bus.Address(bytes[0])) {
        for (size_t i = 1; i < bytes.size(); ++i)
            if (!bus.WriteByte(bytes[i])) break;
    }
    bus.Stop();
}

void RandomRead(I2cBus& bus, uint8_t slave, uint8_t sub, int count, uint8_t* out) {
    if (count <= 0) return;
    std::fill(out, out + count, 0xFF);
    bus.Start();
    if (!bus.Address(slave & 0xFE) || !bus.WriteByte(sub)) {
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
