/*
 * Parses Intel HEX text into a scratch bank and copies it to the caller only on reaching an end
 * record with no fault. HexRecordReader walks the stream character by character, counting lines
 * and the record's 8-bit sum. ReadHexRecord reads one record through it, and LoadIntelHex loops
 * NextRecord then ReadHexRecord, checking each record and applying the length rule.
 */
#include "isp/image/IntelHex.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace firmware {

namespace {

std::string Hex2(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

}  // namespace

bool HexRecordReader::NextRecord() {
    int c;
    while ((c = in_.get()) != std::char_traits<char>::eof()) {
        if (c == ':') {
            sum_ = 0;
            // Taken at the ':' so a later fault reports the line the record began on.
            recordLine_ = line_;
            return true;
        }
        // Text between records is skipped; only newlines are counted.
        if (c == '\n') ++line_;
    }
    return false;
}

std::optional<int> HexRecordReader::Digit() {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof() || c == '\r' || c == '\n' || c == ':') {
        // Leave a line end or the next record for the skip that follows.
        if (c != std::char_traits<char>::eof()) in_.unget();
        fault_ = "record cut short";
        return std::nullopt;
    }
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (lowerCase_ && c >= 'a' && c <= 'f') return c - 'a' + 10;
    const char* what = lowerCase_ ? " is not a hex digit" : " is not an upper-case hex digit";
    // Printable characters are quoted; others show as two hex digits.
    if (c > ' ' && c < 0x7F)
        fault_ = std::string("'") + static_cast<char>(c) + "'" + what;
    else
        fault_ = "character 0x" + Hex2(static_cast<unsigned>(c)) + what;
    return std::nullopt;
}

std::optional<uint8_t> HexRecordReader::ReadHexByte() {
    const auto high = Digit();
    if (!high) return std::nullopt;
    const auto low = Digit();
    if (!low) return std::nullopt;
    const auto byte = static_cast<uint8_t>(*high * 16 + *low);
    // Wraps at 8 bits: 01 0000 00 FF plus checksum 00 sums to 0x100, which is 0, a sound record.
    sum_ = static_cast<uint8_t>(sum_ + byte);
    return byte;
}

std::optional<HexRecord> ReadHexRecord(HexRecordReader& reader) {
    uint8_t header[4];
    for (auto& byte : header) {
        const auto read = reader.ReadHexByte();
        if (!read) return std::nullopt;
        byte = *read;
    }
    HexRecord record;
    record.count = header[0];
    record.address = static_cast<uint16_t>(header[1] << 8 | header[2]);
    record.type = header[3];
    // The end record's count bytes and checksum stay unread.
    if (record.type == 0x01) return record;
    record.data.reserve(record.count);
    for (int i = 0; i < record.count; ++i) {
        const auto read = reader.ReadHexByte();
        if (!read) return std::nullopt;
        record.data.push_back(*read);
    }
    // The checksum byte only feeds the sum.
    if (!reader.ReadHexByte()) return std::nullopt;
    record.sumOk = reader.Sum() == 0;
    return record;
}

HexLoadResult LoadIntelHex(std::istream& in, BankImage& image, uint32_t& length) {
    // A scratch image: the caller's stays as it was unless the whole file loads.
    auto scratch = std::make_unique<BankImage>();
    uint32_t loaded = 0;
    HexRecordReader reader(in);
    std::optional<uint32_t> dataBase;  // upper address of the data so far
    uint32_t base = 0;                 // upper address from the last 02/04 record

    auto refuse = [&](std::string reason) { return HexLoadResult{255, reader.RecordLine(), std::move(reason)}; };

    while (reader.NextRecord()) {
        const auto record = ReadHexRecord(reader);
        if (!record) return refuse(reader.Fault());
        const uint8_t count = record->count;
        const uint32_t address = record->address;
        const uint8_t type = record->type;
        if (type == 0x01) {
            // The end record: its checksum is not read.
            if (address >= loaded) loaded = address + count;
            // Every byte is replaced: the scratch began as all 0xFF.
            image.Data = scratch->Data;
            image.Length = loaded;
            length = loaded;
            return {};
        }
        const std::vector<uint8_t>& data = record->data;
        if (!record->sumOk) return refuse("bad checksum");

        switch (type) {
            case 0x00:
                // Computed in 32 bits, so 0xFFF0 + 0x20 = 0x10010 is caught rather than wrapping.
                if (address + count > kBankSize) return refuse("data past offset 0xFFFF");
                // The first data record fixes the base; an address record alone never refuses,
                // only data under a different base.
                if (dataBase && *dataBase != base) return refuse("data in more than one 64 KB bank");
                dataBase = base;
                if (address >= loaded) loaded = address + count;
                for (int i = 0; i < count; ++i) scratch->Data[address + i] = data[i];
                break;
            case 0x02:
            case 0x04: {
                uint32_t value = 0;
                // Up to two bytes, high first; 04 with 0x0001 and 02 with 0x1000 both give base
                // 0x10000, so their data count as one bank.
                for (size_t i = 0; i < data.size() && i < 2; ++i) value = value << 8 | data[i];
                base = type == 0x04 ? value << 16 : value << 4;
                break;
            }
            case 0x03:
            case 0x05:
                break;  // a start address: nothing to store
            default:
                return refuse("record type " + Hex2(type) + " is not allowed");
        }
    }
    // Running out of records without an end record refuses with the last record's line.
    return HexLoadResult{255, reader.RecordLine(), "no end record"};
}

std::string HexErrorMessage(const HexLoadResult& result, const std::string& path) {
    return "HEX file error in line " + std::to_string(result.line) + " of " + path + ": " + result.reason;
}

}  // namespace firmware
