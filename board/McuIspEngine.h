#pragma once
// The ISP engine of the board MCUs KSX7310 and KSX7320 behind a control
// slave and an address slave.
//
// Flash: bank 0 (64 KB), on the 7320 bank 1 (64 KB), and the extend bank
// (32 KB): 7310 bank 1, 7320 bank 2.
// Control registers:
//   0x90  select, written: 0x40 ISP mode with bank 0, 0x44 bank 1 (7320),
//         0x60 the extend bank, 0x42 the 7320 extend bank for page erase,
//         0xC0 mass erase (then 0x40), 0x00 leaves ISP mode. Reads the
//         select OR bit 7 (mass erase), bit 4 (page programs), bit 3 (the
//         range just written is being taken over).
//   0x91  page erase: page OR 0x80 erases one 1 KB page of the erase
//         select (7310 0x40: 0-63 bank 0, 64-95 extend; 7320 0x40: 0-127
//         banks 0 and 1, 0x42: 0-31 bank 2); bit 7 reads 1 while it runs
//   0x94  page data port: the page goes to page A:0x92 of the selected bank
//   0xA2  engine over [A:0x92/0x93 .. A:0xA0/0xA1] of the selected bank;
//         bit 7 reads 1 while it runs. 7310: 0x80 CRC-8 to 0xA3. 7320:
//         0xA0/0xB0 CRC-16, 0x80/0x90 word sum to 0xA4 (high), 0xA3 (low);
//         0xB0 and 0x90 work on bank 1, the others on the select's bank.
//   7310 only: byte sums latched on entering ISP mode, bank 0 at
//         0xA0/0xA1, the extend bank (over a length the test sets) at
//         0x92/0x93, high byte first.
//   0x39 <- 0x02 leaves ISP mode on the 7320. Writes to 0x36, 0x39, 0xA0
//         and 0xA1 are recorded.
//
// Writer mode (7310 only): C:0xAC <- [k1, k2] with the key the engine was
// given enters it (no key given: never). There A:0x68 <- 0x00 arms the
// erase, a one-byte page 0x00 on C:0x00 then erases writer banks A and B;
// A:0xA0 <- p or A:0xA1 <- p picks page p of A or B, and 256 bytes on C:0x00
// program it (only after the erase); A:0x48 <- 0x00 leaves writer mode.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "board/IspChip.h"

namespace board {

class McuIspEngine : public IspChip {
public:
    enum class Flavour { Ksx7310, Ksx7320 };
    static constexpr uint8_t kSelect = 0x90;
    static constexpr uint8_t kPageErase = 0x91;
    static constexpr uint8_t kDataPort = 0x94;
    static constexpr uint8_t kEngine = 0xA2;
    static constexpr uint32_t kExtendSize = 32768;

    explicit McuIspEngine(Flavour flavour);

    static constexpr uint8_t kWriterKey = 0xAC;
    static constexpr uint8_t kWriterPort = 0x00;
    static constexpr uint32_t kWriterBankSize = 65536;

    bool IsDataPort(uint8_t reg) const override {
        return reg == kDataPort || (writerMode_ && reg == kWriterPort);
    }
    void ControlWritten(uint8_t reg, uint8_t value) override;
    uint8_t ControlRead(uint8_t reg, bool first) override;
    void AddressWritten(uint8_t reg) override;

    Flavour Kind() const { return flavour_; }
    // ISP mode by the select, or writer mode: both take pages.
    bool InIspMode() const override { return IspSelected() || writerMode_; }
    uint8_t Select() const { return Regs()[kSelect]; }
    // The flash address where a bank starts, and its size.
    uint32_t BankBase(int bank) const;
    uint32_t BankSize(int bank) const;
    int ExtendBank() const { return flavour_ == Flavour::Ksx7310 ? 1 : 2; }
    // Writes to 0x36, 0x39, 0xA0 and 0xA1, in order.
    const std::vector<std::pair<uint8_t, uint8_t>>& Recorded() const { return recorded_; }
    // How many times ISP mode was entered.
    int Entries() const { return entries_; }

    // The writer-mode key [k1, k2]; without one no key is acknowledged.
    void SetWriterKey(uint8_t k1, uint8_t k2) { writerKey_ = {k1, k2}; }
    // Whether the control byte about to be stored at reg is acknowledged:
    // only the key bytes at 0xAC/0xAD (and a mass erase, as a fault) can be
    // refused.
    bool AcceptsControlByte(uint8_t reg, uint8_t value) const override;
    bool InWriterMode() const { return writerMode_; }
    // Writer bank 0 (A) or 1 (B), erased (0xFF) at first.
    std::vector<uint8_t> WriterBank(int bank) const { return writerBanks_[bank & 1].Read(0, kWriterBankSize); }

    // Faults: 0x90 reads this in place of the select.
    void SetSelectReadBack(std::optional<uint8_t> value) { selectReadBack_ = value; }
    // The mass erase refused: its 0x90 byte is not acknowledged, nothing is
    // erased and the select stays as it was.
    void RefuseMassErase(bool refuse) { refuseMassErase_ = refuse; }
    // The 7310 sums the extend bank over this many bytes (32 KB at first).
    void SetExtendSumLength(uint32_t length) { extendSumLength_ = length; }

    // Busy bits: 0x90 bits 7, 4 and 3, 0x91 bit 7, 0xA2 bit 7.
    BusyCounter massEraseBusy, pageBusy, rangeBusy, pageEraseBusy, engineBusy;

protected:
    void PageReceived(const std::vector<uint8_t>& page) override;

private:
    // The bank a program or engine select works on; nothing for another select.
    std::optional<int> SelectedBank() const;
    bool IspSelected() const { return (Regs()[kSelect] & 0x40) != 0; }
    void KeyByte(uint8_t reg, uint8_t value);
    void WriterAddress(uint8_t reg, uint8_t value);
    void WriterPage(const std::vector<uint8_t>& page);
    void Enter();
    void Leave();
    void ErasePage(uint8_t page);
    void RunEngine(uint8_t command);

    Flavour flavour_;
    bool inIsp_ = false;
    int entries_ = 0;
    uint16_t result_ = 0;
    uint16_t sumBank0_ = 0;
    uint16_t sumExtend_ = 0;
    uint32_t extendSumLength_ = kExtendSize;
    std::optional<uint8_t> selectReadBack_;
    bool refuseMassErase_ = false;
    uint8_t select_ = 0;  // the select last taken, kept over a refused erase
    std::vector<std::pair<uint8_t, uint8_t>> recorded_;

    std::optional<std::array<uint8_t, 2>> writerKey_;
    bool keyFirstMatched_ = false;
    bool writerMode_ = false;
    bool eraseArmed_ = false;
    bool writerErased_ = false;
    std::optional<std::pair<int, uint8_t>> writerPage_;  // bank, page
    FlashMemory writerBanks_[2] = {FlashMemory(kWriterBankSize), FlashMemory(kWriterBankSize)};
};

}  // namespace board
