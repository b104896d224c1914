#pragma once
// The EDID the simulated board's EDID EEPROM starts with in the program: a
// 128-byte block of a digital monitor (1920x1080 preferred), checksum valid.

#include <array>
#include <cstdint>

#include "board/Eeprom24c.h"

namespace board {

const std::array<uint8_t, 128>& SampleEdid();

// Stores it from address 0 of the part.
void PutSampleEdid(Eeprom24c& eeprom);

}  // namespace board
