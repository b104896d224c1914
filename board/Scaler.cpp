#include "board/Scaler.h"

#include <stdexcept>

#include "platform/AsciiText.h"

namespace board {

ScalerModel ScalerModelOf(uint8_t id, int pageCount, uint8_t pageSelectRegister) {
    ScalerModel model;
    model.id = id;
    model.pageCount = pageCount;
    model.pageSelectRegister = pageSelectRegister;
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

Scaler::Scaler(const ScalerModel& model) : model_(model), pages_(model.pageCount < 1 ? 1 : model.pageCount) {
    // A pattern that differs from register to register and from page to page.
    for (int p = 0; p < static_cast<int>(pages_.size()); ++p) {
        for (int r = 0; r < 256; ++r) pages_[p][r] = static_cast<uint8_t>(r * 7 + p * 31 + 3);
    }
    pages_[0][0] = model_.id;
}

int Scaler::PageOf(uint8_t reg) const {
    if (!Paged() || reg == 0x00 || reg == model_.pageSelectRegister) return 0;
    return reg >= model_.pagedFirst && reg <= model_.pagedLast ? selected_ : 0;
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
    writes_.emplace_back(reg, value);
    if (reg == 0x00) return;  // the identification register is read-only
    if (Paged() && reg == model_.pageSelectRegister) {
        if (value < pages_.size()) selected_ = value;
        return;
    }
    pages_[PageOf(reg)][reg] = value;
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
        const uint8_t reg = index_++;
        if (hooks_ != nullptr && hooks_->Store(*this, reg, byte)) {
            writes_.emplace_back(reg, byte);
        } else {
            Set(reg, byte);
        }
    }
    return true;
}

uint8_t Scaler::Read() {
    if (index_ == 0x00 && !idReadings_.empty()) {
        uint8_t value = idReadings_.front();
        idReadings_.pop_front();
        ++index_;
        return value;
    }
    uint8_t value = 0;
    if (hooks_ != nullptr && hooks_->Fetch(*this, index_, value)) {
        ++index_;
        return value;
    }
    return Get(index_++);
}

}  // namespace board
