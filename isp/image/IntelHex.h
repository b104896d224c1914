#pragma once
// The Intel HEX reader every ISP window uses: 16-bit addresses, upper-case
// digits, one file per 64 KB bank.
//
// A file loads whole or not at all. Each record is checked (upper-case
// digits, checksum, data within the bank, complete, an end record at the
// end); the first fault refuses the file with its line and reason, and the
// caller's image and length stay as they were. The length rule: a data or
// end record whose address is not below the length so far sets the length
// to its address + count, so overlapping records never raise it. Address
// records (02, 04) and start records (03, 05) store nothing and do not
// count to the length; the file is refused when its data fall under two
// different upper addresses (more than one bank) or it holds any other type.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "isp/image/BankImage.h"

namespace firmware {

// Reads a file's records byte by byte, keeping the 8-bit running sum of the
// record being read and the line it is on.
class HexRecordReader {
public:
    // lowerCaseDigits: a-f count as hex digits too.
    explicit HexRecordReader(std::istream& in, bool lowerCaseDigits = false)
        : in_(in), lowerCase_(lowerCaseDigits) {}

    // Skips everything up to and including the next ':'; false at the end of
    // the file. Clears the record sum.
    bool NextRecord();
    // The next two characters as a byte, added to the record sum; nothing
    // when they are not two hex digits (Fault() tells why).
    std::optional<uint8_t> ReadHexByte();

    uint8_t Sum() const { return sum_; }
    // The line the current record starts on, from 1.
    int RecordLine() const { return recordLine_; }
    const std::string& Fault() const { return fault_; }

private:
    std::optional<int> Digit();

    std::istream& in_;
    bool lowerCase_;
    uint8_t sum_ = 0;
    int line_ = 1;
    int recordLine_ = 1;
    std::string fault_;
};

// One record as read after its ':' mark.
struct HexRecord {
    uint8_t count = 0;
    uint16_t address = 0;
    uint8_t type = 0;
    std::vector<uint8_t> data;
    // Whether the record's bytes and checksum add up to 0. An end record
    // (type 01) is read up to its type only, so its checksum is never read.
    bool sumOk = true;
};

// Reads the record after the ':' that NextRecord found; nothing when a field
// is cut short or holds a character that is no hex digit (reader.Fault()).
std::optional<HexRecord> ReadHexRecord(HexRecordReader& reader);

struct HexLoadResult {
    uint8_t code = 0;  // 0 loaded, 255 refused
    int line = 0;      // of the refused record
    std::string reason;
};

// Loads a bank from an open file. On success the image holds the file's data
// on 0xFF, image.Length and length the length rule's value, and the result
// is 0; on any fault 255 with the line and reason, image and length untouched.
HexLoadResult LoadIntelHex(std::istream& in, BankImage& image, uint32_t& length);

// "HEX file error in line N of PATH: REASON"
std::string HexErrorMessage(const HexLoadResult& result, const std::string& path);

}  // namespace firmware
