#pragma once
// The scaler's dither tables and their writes: the sequence table and the
// dither table, each chosen in a select register (other bits kept) and
// written to its port byte after byte, then the dither mode. The model
// row's layout says where: selected through 0x6B with the dither table at
// 0x6A, or selected through 0x6A with both tables at 0x69. Every access is
// followed by its
// pause; the accesses go through the run given, which stops at the first the
// link reports as failed and names it. The whole write holds the bus.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "link/ScalerModels.h"

namespace vex {

class RegisterRun;

namespace dither_registers {
constexpr uint8_t kSequencePort = 0x69;
constexpr uint8_t kTablePort = 0x6A;
constexpr uint8_t kControl = 0x6B;
}  // namespace dither_registers

struct DitherWrite {
    DitherLayout layout = DitherLayout::SelectIn6B;  // the model row's
    // The tables chosen; nothing for a table not written.
    std::optional<std::span<const uint8_t>> sequence;
    std::optional<std::span<const uint8_t>> table;
    bool eightBits = false;  // the mode byte of the SelectIn6B layout
};
// byteWritten after each table byte. False when the run stopped.
bool WriteDitherTables(RegisterRun& run, const DitherWrite& write, const std::function<void()>& byteWritten);

}  // namespace vex
