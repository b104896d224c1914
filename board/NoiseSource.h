#pragma once
// Bytes a line picks up where a device should answer: a fixed pseudo-random
// sequence from a seed, so a test that meets garbage meets the same garbage
// on every run.

#include <cstdint>

namespace board {

class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : state_(seed) {}

    uint8_t NextByte() {
        // A linear congruential step; the high bits are the most random.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state_ >> 24);
    }

private:
    uint32_t state_;
};

}  // namespace board
