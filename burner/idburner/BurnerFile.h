#pragma once
// An EDID file as the burner opens it: the size rules, the checks with
// their messages and corrections, the approval record behind the EDID, the
// image and the length in use, and what the field boxes show. No widgets:
// the window shows the texts and sets its controls from the result.

#include <cstdint>
#include <string>
#include <vector>

#include "burner/idburner/BurnerFields.h"

namespace idburner {

struct OpenedEdidFile {
    std::vector<uint8_t> bytes;  // the file after the corrections
    // Lines of "★  " findings, each ended by CR LF; shown under "严重错误"
    // and (when fieldsValid) "错误提示".
    std::string seriousErrors;
    std::string warnings;
    bool fieldsValid = true;
    bool hasMonitorName = true;
    bool asciiSerial = false;
    bool hasBlock2 = false;
    int nameOffset = 0;    // 59, 77, 95 or 113 when hasMonitorName
    int serialOffset = 0;  // likewise when asciiSerial
    std::string label10;   // "Description#N" of the name, or empty
    int burnLength = 0;
    BurnImage image{};
    // The approval record: intact, and its text up to the first 0x0A (one
    // byte a character).
    bool approved = false;
    std::string approvalText;
};

// The largest file an open reads: an EDID file is at most 288 bytes (two
// blocks and the approval record) and a file of another size is still loaded
// raw, but a file over 4 KB cannot be one; it is refused before it is read.
constexpr size_t kMaxEdidFileBytes = 4096;

constexpr const char* kNotApproved = "此EDID数据未经检验，请不要用于生产!";

// The checks and the image of a file's bytes (a file that cannot be read,
// or an empty one, is not opened at all).
OpenedEdidFile OpenEdidFile(const std::vector<uint8_t>& file);

// How many bytes of a file of this size the image uses.
int BurnLengthForSize(size_t size);

}  // namespace idburner
