/*
 * Models the ISP chip as one state machine behind several bus slaves, each forwarding with the
 * address it answers at. Begin picks a role from that address, the direction and ISP mode, and
 * Write, Read and Stop act by role. A command write arms an operation that the next data write
 * carries out. The CRC covers each bank only up to its highest programmed address.
 */
#include "board/PlqIspChip.h"

#include <algorithm>
#include <set>

namespace board {

namespace {

constexpr uint8_t kQuit = 0x48;
constexpr uint8_t kEraseAll = 0x68;
constexpr uint8_t kPageErase = 0x30;
constexpr uint8_t kProgram0 = 0xA0;
constexpr uint8_t kProgram1 = 0xA1;
constexpr uint8_t kPageRead = 0x00;
constexpr uint8_t kLead = 0xD0;
constexpr uint32_t kPlqErasePage = 128;
constexpr uint32_t kPage = 256;

// The chip's own CRC: polynomial 0x8005, bit by bit from the top.
void CrcFeed(uint16_t& crc, uint8_t byte) {
    // Each bit of the byte, MSB first, is compared with the register's top bit before the shift,
    // and a mismatch XORs in 0x8005; e.g. 0xFFFF fed a 0 bit becomes 0xFFFE ^ 0x8005 = 0x7FFB.
    for (int k = 7; k >= 0; --k) {
        const bool top = (crc & 0x8000) != 0;
        const bool bit = ((byte >> k) & 1) != 0;
        crc = static_cast<uint16_t>(crc << 1);
        if (top != bit) crc ^= 0x8005;
    }
}

}  // namespace

class PlqIspChip::Slave : public I2cDevice {
public:
    Slave(PlqIspChip& chip, uint8_t address) : chip_(chip), address_(address) {}
    bool Begin(bool read) override { return chip_.Begin(address_, read); }
    bool Write(uint8_t byte) override { return chip_.Write(byte); }
    uint8_t Read() override { return chip_.Read(); }
    void Stop() override { chip_.Stop(); }
    // A repeated START ends the write part of a page read; nothing else.
    void RepeatedStart() override { chip_.role_ = Role::None; }
    uint8_t Address() const { return address_; }

private:
    PlqIspChip& chip_;
    uint8_t address_;
};

PlqIspChip::PlqIspChip(Model model, std::vector<uint8_t> codes, uint8_t address)
    : model_(model), codes_(std::move(codes)), address_(address) {
    for (auto& bank : flash_) bank.assign(kBankSize, 0xFF);
    // With the default address 0x94 the command address 0x94 | 2 is 0x96, the CRC address, so the
    // set keeps one slave there and Begin tells command writes from CRC reads by direction.
    std::set<uint8_t> addresses{static_cast<uint8_t>(address_ & 0xFE), static_cast<uint8_t>((address_ | 2) & 0xFE),
                                kCrcAddress};
    if (!codes_.empty()) addresses.insert(codes_[0] & 0xFE);
    for (uint8_t a : addresses) slaves_.push_back(std::make_unique<Slave>(*this, a));
}

PlqIspChip::~PlqIspChip() = default;

void PlqIspChip::AttachTo(I2cBus& bus) {
    for (auto& slave : slaves_) bus.Attach(slave->Address(), slave.get());
}

void PlqIspChip::DetachFrom(I2cBus& bus) {
    for (auto& slave : slaves_) bus.Detach(slave->Address());
}

void PlqIspChip::FillBank(int bank, uint8_t value) { std::fill(flash_[bank & 1].begin(), flash_[bank & 1].end(), value); }

uint16_t PlqIspChip::Crc() const {
    uint16_t crc = 0xFFFF;
    // After an erase all no bank has a highest address, so the CRC stays at its start 0xFFFF.
    const int banks = model_ == Model::Plq840 ? 2 : 1;
    for (int bank = 0; bank < banks; ++bank) {
        if (!highest_[bank]) continue;
        for (uint32_t a = 0; a <= *highest_[bank]; ++a) CrcFeed(crc, flash_[bank][a]);
    }
    return crc;
}

bool PlqIspChip::Begin(uint8_t address, bool read) {
    role_ = Role::None;
    index_ = 0;
    if (absent_ || codes_.empty()) return false;
    const uint8_t data = address_ & 0xFE;
    const uint8_t command = (address_ | 2) & 0xFE;
    if (read) {
        if (!isp_) return false;
        if (address == data && armed_ == Armed::Read) role_ = Role::PageRead;
        else if (address == kCrcAddress) role_ = Role::CrcRead;
        return role_ != Role::None;
    }
    if (isp_ && address == command) role_ = Role::Command;
    else if (isp_ && address == data) role_ = Role::Data;
    else if (address == (codes_[0] & 0xFE)) {
        role_ = Role::Entry;
        entryMatched_ = true;
    }
    return role_ != Role::None;
}

bool PlqIspChip::Write(uint8_t byte) {
    const int k = index_++;
    switch (role_) {
        case Role::Entry: {
            // The address carried code 0, so byte k must equal code k + 1; one mismatch refuses
            // that byte and all later ones. E.g. codes {E, 0x11, 0x22}: 0x11 and 0x22 are
            // acknowledged, then a STOP with index_ 2 enters ISP mode.
            const size_t code = static_cast<size_t>(k) + 1;
            const bool ok = entryMatched_ && code < codes_.size() && codes_[code] == byte;
            if (!ok) entryMatched_ = false;
            return ok;
        }
        case Role::Command:
            return CommandByte(byte);
        case Role::Data:
            return DataByte(byte);
        default:
            return false;
    }
}

bool PlqIspChip::CommandByte(uint8_t byte) {
    // index_ already counts this byte, so 1 means the command code; an unknown code is refused yet
    // kept, and the byte after it is refused as well.
    if (index_ == 1) {
        command_ = byte;
        if (command_ == kProgram1) return model_ == Model::Plq840;
        return command_ == kQuit || command_ == kEraseAll || command_ == kPageErase || command_ == kProgram0 ||
               command_ == kPageRead || command_ == kLead;
    }
    if (index_ != 2) return false;
    switch (command_) {
        case kQuit:
            armed_ = Armed::None;
            // A quit always disarms; when refused, it acknowledges and keeps ISP mode.
            if (refuseQuit_) return true;
            isp_ = false;
            return false;
        case kEraseAll:
            armed_ = Armed::EraseAll;
            return true;
        case kPageErase:
            armed_ = Armed::PageErase;
            armedPage_ = byte;
            return true;
        case kProgram0:
        case kProgram1:
            if (refuseCommandPage_ == byte) {
                armed_ = Armed::None;
                return false;
            }
            armed_ = Armed::Program;
            armedBank_ = command_ == kProgram1 ? 1 : 0;
            armedPage_ = byte;
            return true;
        case kPageRead:
            armed_ = Armed::Read;
            armedPage_ = byte;
            return true;
        default:
            return false;  // 0xD0 stands alone
    }
}

bool PlqIspChip::DataByte(uint8_t byte) {
    const int k = index_ - 1;
    switch (armed_) {
        case Armed::EraseAll:
            // Bytes 0 and 1 are acknowledged and the erase happens on byte 1; a refused erase all
            // refuses byte 0 already.
            if (refuseEraseAll_) return false;
            if (k == 1) {
                for (auto& bank : flash_) std::fill(bank.begin(), bank.end(), 0xFF);
                highest_ = {};
            }
            return k <= 1;
        case Armed::PageErase:
            if (k == 1) {
                // Page p clears 128 bytes of bank 0 at p x 128, e.g. p = 3 clears 384 to 511; only
                // ackEraseData_ acknowledges this byte.
                const uint32_t base = static_cast<uint32_t>(armedPage_) * kPlqErasePage;
                std::fill_n(flash_[0].begin() + base, kPlqErasePage, 0xFF);
                return ackEraseData_;
            }
            return k == 0;
        case Armed::Program:
            if (refuseDataPage_ == armedPage_) return false;
            if (k == 0) return true;
            // Byte 0 is the leading 00; data byte k lands at p x 256 + k - 1, e.g. page 2, k = 1
            // at 512, and a 257th data byte is refused.
            if (k > static_cast<int>(kPage)) return false;
            Program(armedBank_, static_cast<uint32_t>(armedPage_) * kPage + static_cast<uint32_t>(k - 1), byte);
            return true;
        case Armed::Read:
            readAddress_ = static_cast<uint32_t>(armedPage_) * kPage;
            return k == 0;
        default:
            return false;
    }
}

void PlqIspChip::Program(int bank, uint32_t address, uint8_t byte) {
    if (flip_ && flip_->bank == bank && flip_->address == address) byte ^= flip_->mask;
    // ANDing lets programming only clear bits, so a second write cannot raise a bit back; highest_
    // moves even when the byte is unchanged.
    flash_[bank][address] &= byte;
    if (!highest_[bank] || address > *highest_[bank]) highest_[bank] = address;
}

uint8_t PlqIspChip::Read() {
    const int k = index_++;
    if (role_ == Role::PageRead) return flash_[0][(readAddress_ + static_cast<uint32_t>(k)) % kBankSize];
    if (role_ == Role::CrcRead) {
        const uint16_t crc = Crc();
        if (k == 3) return static_cast<uint8_t>(crc >> 8);
        if (k == 4) return static_cast<uint8_t>(crc);
        return k < 3 ? 0x00 : 0xFF;
    }
    return 0xFF;
}

void PlqIspChip::Stop() {
    // A STOP after exactly codes.size() - 1 matched bytes enters ISP mode; entries_ counts each
    // such entry, also one made while already in ISP mode.
    if (role_ == Role::Entry && entryMatched_ && static_cast<size_t>(index_) + 1 == codes_.size()) {
        isp_ = true;
        ++entries_;
    }
    // A data write disarms at its STOP, so the next one needs a new command; a page read's data
    // write stays armed through the repeated START for its read.
    if (role_ == Role::Data && armed_ != Armed::Read) armed_ = Armed::None;
    role_ = Role::None;
}

}  // namespace board
