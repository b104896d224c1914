#pragma once
// The ISP slave of the PLQ830M and PLQ840M as the flash writer sees it on
// the PC's bus.
//
// Normal mode: the entry address E (the first security code) acknowledges a
// write of codes 2 to L in order and refuses a byte that does not match; the
// whole sequence and a STOP enter ISP mode. In ISP mode:
//   command slave A | 2, [code, argument]:
//     0x48 0x00  leaves ISP mode; the 0x00 is not acknowledged
//     0x68 0x00  erase all, done by the data write [00 00]
//     0x30 p     page erase of 128 bytes at p x 128, done by the data write
//                [00 00], whose last byte is not acknowledged
//     0xA0 p     program page p of bank 0 (0xA1: bank 1, PLQ840M only): the
//                data write [00, data...] is ANDed into the flash at p x 256
//     0x00 p     page read: the data write [00], a repeated START, then 256
//                bytes read from A | 1
//     0xD0       alone: acknowledged, does nothing
//   0x97 (read): 5 bytes, bytes 3 and 4 the CRC-16 (polynomial 0x8005,
//     start 0xFFFF, MSB first) of bank 0 from address 0 to the highest
//     address written since the last erase all, then on the PLQ840M bank 1
//     the same way, in one run. Bytes 0 to 2 read 0.
// The chip answers at E, A | 2, A and 0x96; its addresses must not meet
// another device's. Faults: absent, a page command or a page's data not
// acknowledged, a page erase's data acknowledged, a byte flipped as it is
// programmed, an erase all refused (its data not acknowledged, nothing
// erased), a quit refused (its 0x00 acknowledged, ISP mode kept).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "board/I2cBus.h"
#include "board/I2cDevice.h"

namespace board {

class PlqIspChip {
public:
    enum class Model { Plq830, Plq840 };
    static constexpr uint32_t kBankSize = 65536;
    static constexpr uint8_t kCrcAddress = 0x96;

    // codes: 1 to 4 security codes; the first is the entry address E.
    PlqIspChip(Model model, std::vector<uint8_t> codes, uint8_t address = 0x94);
    ~PlqIspChip();
    PlqIspChip(const PlqIspChip&) = delete;
    PlqIspChip& operator=(const PlqIspChip&) = delete;

    void AttachTo(I2cBus& bus);
    void DetachFrom(I2cBus& bus);

    bool InIspMode() const { return isp_; }
    int Entries() const { return entries_; }
    const std::vector<uint8_t>& Bank(int bank) const { return flash_[bank & 1]; }
    void FillBank(int bank, uint8_t value);
    // The CRC the chip would give now.
    uint16_t Crc() const;

    // Faults.
    void SetAbsent(bool absent) { absent_ = absent; }
    void RefusePageCommand(std::optional<int> page) { refuseCommandPage_ = page; }
    void RefusePageData(std::optional<int> page) { refuseDataPage_ = page; }
    void AcknowledgePageEraseData(bool ack) { ackEraseData_ = ack; }
    void RefuseEraseAll(bool refuse) { refuseEraseAll_ = refuse; }
    void RefuseQuit(bool refuse) { refuseQuit_ = refuse; }
    // XORs mask into the byte at address of bank as it is programmed.
    void FlipByte(int bank, uint32_t address, uint8_t mask = 0x01) { flip_ = Flip{bank, address, mask}; }

private:
    class Slave;
    enum class Role { None, Entry, Command, Data, PageRead, CrcRead };
    enum class Armed { None, EraseAll, PageErase, Program, Read };
    struct Flip {
        int bank;
        uint32_t address;
        uint8_t mask;
    };

    bool Begin(uint8_t address, bool read);
    bool Write(uint8_t byte);
    uint8_t Read();
    void Stop();
    bool CommandByte(uint8_t byte);
    bool DataByte(uint8_t byte);
    void Program(int bank, uint32_t address, uint8_t byte);

    Model model_;
    std::vector<uint8_t> codes_;
    uint8_t address_;
    std::vector<std::unique_ptr<Slave>> slaves_;
    std::array<std::vector<uint8_t>, 2> flash_;
    std::array<std::optional<uint32_t>, 2> highest_;

    bool isp_ = false;
    int entries_ = 0;
    Role role_ = Role::None;
    int index_ = 0;
    bool entryMatched_ = false;
    uint8_t command_ = 0;
    Armed armed_ = Armed::None;
    int armedBank_ = 0;
    int armedPage_ = 0;
    uint32_t readAddress_ = 0;

    bool absent_ = false;
    std::optional<int> refuseCommandPage_;
    std::optional<int> refuseDataPage_;
    bool ackEraseData_ = false;
    bool refuseEraseAll_ = false;
    bool refuseQuit_ = false;
    std::optional<Flip> flip_;
};

}  // namespace board
