#pragma once
// A scaler register written and fetched through the board MCU's debug slave
// at 0x6A, as the printer-port link sends the commands.

#include <cstdint>

#include "board/BusMaster.h"
#include "board/SimBoard.h"

namespace testing_support {

inline void WriteScalerRegister(board::SimBoard& board, uint8_t reg, uint8_t value) {
    const auto lock = board.Lock();
    board::WriteBytes(board.pcBus, {0x6A, 0x01, reg});
    board::WriteBytes(board.pcBus, {0x6A, 0x00, value});
}

inline uint8_t ReadScalerRegister(board::SimBoard& board, uint8_t reg) {
    const auto lock = board.Lock();
    board::WriteBytes(board.pcBus, {0x6A, 0x41, reg});
    uint8_t value = 0;
    board::RandomRead(board.pcBus, 0x6A, 0x08, 1, &value);
    return value;
}

}  // namespace testing_support
