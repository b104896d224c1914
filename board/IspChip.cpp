/*
 * Implements chip flash and the byte-level behaviour of the ISP slaves. FlashMemory makes 64 KB
 * blocks on first write and reads 0xFF elsewhere. The control slave sends data-port bytes into the
 * chip's page buffer, and ControlStop hands the buffer to PageReceived. That handler programs
 * through ProgramBytes, which applies the corruption fault and calls the page hook. Register
 * writes on either slave reach the chip through AddressWritten, AcceptsControlByte and
 * ControlWritten.
 */
#include "board/IspChip.h"

#include <algorithm>

namespace board {

// Rounds up to whole blocks: a size of 0x18000 gives 2 blocks.
FlashMemory::FlashMemory(uint32_t size) : size_(size), blocks_((size + 0xFFFF) / 0x10000) {}

FlashMemory::Block& FlashMemory::BlockOf(uint32_t address) {
    auto& block = blocks_[address >> 16];
    if (!block) {
        block = std::make_unique<Block>();
        block->fill(0xFF);
    }
    return *block;
}

uint8_t FlashMemory::Read(uint32_t address) const {
    if (address >= size_) return 0xFF;
    const auto& block = blocks_[address >> 16];
    return block ? (*block)[address & 0xFFFF] : 0xFF;
}

std::vector<uint8_t> FlashMemory::Read(uint32_t address, uint32_t n) const {
    std::vector<uint8_t> bytes(n);
    for (uint32_t i = 0; i < n; ++i) bytes[i] = Read(address + i);
    return bytes;
}

void FlashMemory::Program(uint32_t address, uint8_t byte) {
    if (address >= size_) return;
    // AND only clears bits: programming 0xF0 over 0x3C gives 0x30.
    BlockOf(address)[address & 0xFFFF] &= byte;
}

void FlashMemory::Erase(uint32_t address, uint32_t n) {
    for (uint32_t i = 0; i < n && address + i < size_; ++i) {
        const uint32_t at = address + i;
        // Blocks not made yet already read 0xFF, so erasing makes none.
        if (blocks_[at >> 16]) (*blocks_[at >> 16])[at & 0xFFFF] = 0xFF;
    }
}

void FlashMemory::EraseAll() {
    // Dropping every block returns the whole flash to 0xFF and frees it.
    for (auto& block : blocks_) block.reset();
}

void FlashMemory::Fill(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size() && address + i < size_; ++i)
        BlockOf(static_cast<uint32_t>(address + i))[(address + i) & 0xFFFF] = bytes[i];
}

bool IspAddressSlave::Begin(bool read) {
    if (!chip_.Answers()) return false;
    expectIndex_ = !read;
    return true;
}

bool IspAddressSlave::Write(uint8_t byte) {
    if (expectIndex_) {
        index_ = byte;
        expectIndex_ = false;
        return true;
    }
    // index_ is uint8_t, so a write running past register 255 continues at 0.
    const uint8_t reg = index_++;
    registers_[reg] = byte;
    chip_.AddressWritten(reg);
    return true;
}

uint32_t IspAddressSlave::Value(uint8_t reg, int n) const {
    uint32_t value = 0;
    // Register indices wrap as well: Value(0xFF, 2) joins registers 0xFF and 0x00.
    for (int i = 0; i < n; ++i) value = value << 8 | registers_[static_cast<uint8_t>(reg + i)];
    return value;
}

void IspChip::PortByte(uint8_t byte) {
    // The page length is 256; a longer write overflows nothing.
    if (InIspMode() && page_.size() < 256) page_.push_back(byte);
}

void IspChip::ControlStop() {
    if (page_.empty()) return;
    // clear() puts the moved-from buffer in a known empty state, and only a non-empty page reaches
    // PageReceived.
    const auto page = std::move(page_);
    page_.clear();
    PageReceived(page);
}

void IspChip::ProgramBytes(int bank, uint32_t base, uint32_t offset, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t byte = bytes[i];
        // The fault matches the offset within the bank, offset + i, not the flash address base +
        // offset + i.
        if (corrupt_ && corrupt_->bank == bank && corrupt_->offset == offset + i) byte ^= corrupt_->mask;
        flash_.Program(static_cast<uint32_t>(base + offset + i), byte);
    }
    ++pagesProgrammed_;
    // The hook gets the count after the increment, so 1 for the first page.
    if (pageHook_) pageHook_(pagesProgrammed_);
}

bool IspControlSlave::Begin(bool read) {
    if (!chip_.Answers()) return false;
    expectIndex_ = !read;
    firstRead_ = read;
    return true;
}

bool IspControlSlave::Write(uint8_t byte) {
    if (expectIndex_) {
        index_ = byte;
        expectIndex_ = false;
    } else if (chip_.IsDataPort(index_)) {
        chip_.PortByte(byte);
    } else {
        const uint8_t reg = index_++;
        // A refused byte is still stored and passed to ControlWritten; only the missing
        // acknowledge shows the refusal.
        const bool accepted = chip_.AcceptsControlByte(reg, byte);
        registers_[reg] = byte;
        chip_.ControlWritten(reg, byte);
        return accepted;
    }
    return true;
}

uint8_t IspControlSlave::Read() {
    // Only the first byte of a read transfer is read with first set; later bytes clear it.
    const uint8_t value = chip_.ControlRead(index_++, firstRead_);
    firstRead_ = false;
    return value;
}

}  // namespace board
