#pragma once
// The scaler's banked access port: bits 1-0 of its bank register pick one of
// four banks, its index register selects a byte of the bank, and its data
// register moves the index on after each access. The ScalerType 4-7 family
// has it at 0xE4/0xE6/0xE7 on page 0 (the DCC tool's pages are its banks),
// the 8-10 family at 0xC7/0xC9/0xCA on page 7.

#include <cstdint>

namespace vex {

struct BankedPort {
    uint8_t bankRegister;
    uint8_t indexRegister;
    uint8_t dataRegister;
};

inline constexpr BankedPort kNarrowBankedPort{0xE4, 0xE6, 0xE7};
inline constexpr BankedPort kWideBankedPort{0xC7, 0xC9, 0xCA};
inline constexpr uint8_t kBankBits = 0x03;
// The page that shows the wide family's port.
inline constexpr int kWideBankedPortPage = 7;

}  // namespace vex
