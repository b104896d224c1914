/*
 * Models the scaler's register file: one or more 256-byte pages, with page 0 holding every common
 * register and the selected page serving the paged range. A bus write's first byte sets the
 * register index, and each later byte goes to the attached blocks first, reaching the register
 * file only when no block takes it. A bus read gives a queued identification reading first, then
 * the first block that answers, then the plain register. Every data byte written is logged in both
 * logs, taken or not.
 */
#include "board/Scaler.h"

#include <algorithm>
#include <stdexcept>

#include "platform/AsciiText.h"

namespace board {

ScalerModel ScalerModelOf(uint8_t id, int pageCount, uint8_t pageSelectRegister) {
    ScalerModel model;
    model.id = id;
    model.pageCount = pageCount;
    model.pageSelectRegister = pageSelectRegister;
    // A one-page model gets an empty range: pagedFirst 0xFF is above pagedLast 0x00, so no
    // register falls in it.
    if (pageCount <= 1) {
        model.pagedFirst = 0xFF;
        model.pagedLast = 0x00;
    } else if (pageSelectRegister == 0xA0) {
        model.pagedFirst = 0xA1;
        model.pagedLast = 0xDF;
    } else if (pageSelectRegister == 0x9F) {
        model.pagedFirst = 0xA0;
        model.pagedLast = 0xFF;
    } else {
        throw std::invalid_argument("no scaler switches its pages at register 0x" +
                                    platform::HexByte(pageSelectRegister));
    }
    return model;
}

// At least one page is kept even for a pageCount of zero or less, so Paged() is false for such a
// model.
Scaler::Scaler(const ScalerModel& model) : model_(model), pages_(model.pageCount < 1 ? 1 : model.pageCount) {
    // A pattern that differs from register to register and from page to page.
    for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
        // Example: page 1, register 2 holds 2*7 + 31 + 3 = 48 (0x30); larger sums wrap modulo 256
        // in the cast.
        for (int r = 0; r < 256; ++r) pages_[p][r] = static_cast<uint8_t>(r * 7 + p * 31 + 3);
    }
    // Set after the pattern, so it overrides page 0's byte at register 0x00.
    pages_[0][0] = model_.id;
}

bool Scaler::InPagedRange(uint8_t reg) const {
    if (!Paged() || reg == 0x00 || reg == model_.pageSelectRegister) return false;
    return reg >= model_.pagedFirst && reg <= model_.pagedLast;
}

// Example: on an eight-page model with page 3 selected, 0xB0 reaches page 3 and 0x10 reaches page
// 0.
int Scaler::PageOf(uint8_t reg) const { return InPagedRange(reg) ? selected_ : 0; }

void Scaler::Attach(ScalerHooks* block) {
    // Null and already attached blocks are ignored, so each block is asked at most once per
    // access.
    if (block != nullptr && !IsAttached(block)) blocks_.push_back(block);
}

void Scaler::Detach(ScalerHooks* block) { std::erase(blocks_, block); }

bool Scaler::IsAttached(const ScalerHooks* block) const {
    return std::find(blocks_.begin(), blocks_.end(), block) != blocks_.end();
}

void Scaler::Log(uint8_t reg, uint8_t value) {
    writes_.emplace_back(reg, value);
    // The page is taken before the write acts: a page-select write logs page 0 and the selection
    // it replaces.
    writeLog_.push_back({PageOf(reg), selected_, reg, value});
}

uint8_t Scaler::Get(uint8_t reg) const {
    if (Paged() && reg == model_.pageSelectRegister) return static_cast<uint8_t>(selected_);
    return pages_[PageOf(reg)][reg];
}

std::array<uint8_t, 256> Scaler::View() const {
    std::array<uint8_t, 256> view{};
    for (int r = 0; r < 256; ++r) view[r] = Get(static_cast<uint8_t>(r));
    return view;
}

void Scaler::Set(uint8_t reg, uint8_t value) {
    Log(reg, value);
    if (reg == 0x00) return;  // the identification register is read-only
    if (Paged() && reg == model_.pageSelectRegister) {
        // The selection is not stored in pages_; an eight-page model given 8 keeps its current
        // page.
        if (value < pages_.size()) selected_ = value;
        return;
    }
    pages_[PageOf(reg)][reg] = value;
}

bool Scaler::Begin(bool read) {
    // Only a write transaction expects an index byte; a read continues from the index the last
    // access left.
    expectIndex_ = !read;
    return true;
}

bool Scaler::Write(uint8_t byte) {
    if (expectIndex_) {
        index_ = byte;
        expectIndex_ = false;
    } else {
        // The index is a byte, so after 0xFF it wraps to 0x00.
        const uint8_t reg = index_++;
        // Every block sees the write, even when an earlier one took it.
        bool taken = false;
        // The call comes before `|| taken` so that short-circuiting never skips a block; iterating
        // a copy keeps the loop valid if a block attaches or detaches during its Store.
        for (ScalerHooks* block : std::vector<ScalerHooks*>(blocks_)) taken = block->Store(*this, reg, byte) || taken;
        if (taken) {
            // A taken byte leaves the register file unchanged.
            Log(reg, byte);
        } else {
            Set(reg, byte);
        }
    }
    return true;
}

uint8_t Scaler::Read() {
    // Queued readings apply only to bus reads at index 0x00; Get still returns the stored
    // identification value.
    if (index_ == 0x00 && !idReadings_.empty()) {
        uint8_t value = idReadings_.front();
        idReadings_.pop_front();
        ++index_;
        return value;
    }
    uint8_t value = 0;
    // Unlike Write, only the first block that answers is asked.
    for (ScalerHooks* block : blocks_) {
        if (block->Fetch(*this, index_, value)) {
            ++index_;
            return value;
        }
    }
    return Get(index_++);
}

}  // namespace board
