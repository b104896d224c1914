#pragma once
// A printer port that counts every access on its way to the real one (the
// simulated board's wiring), so a benchmark can report accesses per byte.

#include "platform/PortIo.h"

namespace bench_support {

class CountingPortIo : public platform::PortIo {
public:
    explicit CountingPortIo(platform::PortIo& port) : port_(port) {}
    void WritePort(uint16_t port, uint8_t value) override {
        ++writes;
        port_.WritePort(port, value);
    }
    std::optional<uint8_t> ReadPort(uint16_t port) override {
        ++reads;
        return port_.ReadPort(port);
    }
    void Reset() { writes = reads = 0; }
    long Accesses() const { return writes + reads; }
    long writes = 0;
    long reads = 0;

private:
    platform::PortIo& port_;
};

}  // namespace bench_support
