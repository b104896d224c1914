#include "board/Scaler.h"

namespace board {

Scaler::Scaler(const ScalerModel& model) : model_(model), pages_(model.pageCount < 1 ? 1 : model.pageCount) {
    for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
        for (int r = 0; r < 256; ++r) pages_[p][r] = static_cast<uint8_t>(r * 7 + p * 31 + 3);
    }
    pages_[0][0] = model_.id;
    pages_[0][model_.pageSelectRegister] = 0;
}

int Scaler::PageOf(uint8_t reg) const {
    if (reg == 0x00 || reg == model_.pageSelectRegister) return 0;
    return reg >= model_.pagedFirst && reg <= model_.pagedLast ? selected_ : 0;
}

uint8_t Scaler::Get(uint8_t reg) const { return pages_[PageOf(reg)][reg]; }

void Scaler::Set(uint8_t reg, uint8_t value) {
    writes_.emplace_back(reg, value);
    if (reg == 0x00) return;  // the identification register is read-only
    pages_[PageOf(reg)][reg] = value;
    if (reg == model_.pageSelectRegister && pages_.size() > 1) {
        selected_ = value < pages_.size() ? value : selected_;
    }
}

bool Scaler::Begin(bool read) {
    expectIndex_ = !read;
    return true;
}

bool Scaler::Write(uint8_t byte) {
    if (expectIndex_) {
        index_ = byte;
        expectIndex_ = false;
    } else {
        Set(index_++, byte);
    }
    return true;
}

uint8_t Scaler::Read() { return Get(index_++); }

}  // namespace board
