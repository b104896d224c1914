/*
 * Checks an EDID file's bytes as they are opened and prepares what the window shows. OpenEdidFile
 * refuses the fields for any size other than 128, 160, 256 or 288. Otherwise CheckEdid notes a bad
 * header, finds the name and serial descriptors by their tags, and corrects a zero numeric serial
 * and wrong block checksums in place. ReadApproval then tests the record behind the EDID against
 * those corrected bytes, and the image receives the first burnLength bytes of the result.
 */
#include "burner/idburner/BurnerFile.h"

#include <algorithm>

namespace idburner {

namespace {

// The tag byte of each of the four 18-byte descriptors; each one's text starts two bytes later.
constexpr int kTagOffsets[] = {57, 75, 93, 111};
constexpr uint8_t kHeader[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

void Note(std::string& text, const char* finding) { text += std::string("★  ") + finding + "\r\n"; }

// One or two 128-byte blocks, each optionally followed by the 32-byte approval record.
bool AcceptedSize(size_t size) { return size == 128 || size == 160 || size == 256 || size == 288; }

// The descriptor text holds a 0x0A before its last place followed by
// anything but blanks.
bool BadTextFormat(const std::vector<uint8_t>& file, int textOffset) {
    // A 0x0A in the last of the 13 places is not tested, since nothing follows it.
    for (int i = 0; i < 12; ++i) {
        if (file[static_cast<size_t>(textOffset + i)] != 0x0A) continue;
        for (int j = i + 1; j < 13; ++j) {
            if (file[static_cast<size_t>(textOffset + j)] != 0x20) return true;
        }
        // Only the first 0x0A decides, and a text without any 0x0A passes.
        return false;
    }
    return false;
}

// The tag offset of the first descriptor with this tag; 0 for none.
int FindTag(const std::vector<uint8_t>& file, uint8_t tag) {
    for (int offset : kTagOffsets) {
        if (file[static_cast<size_t>(offset)] == tag) return offset;
    }
    // 0 can stand for none because no tag offset is 0.
    return 0;
}

std::string TextUpToLineFeed(const std::vector<uint8_t>& file, size_t from, size_t to) {
    std::string text;
    // `to` is inclusive, and the text stops at the first 0x0A.
    for (size_t i = from; i <= to && file[i] != 0x0A; ++i) text += static_cast<char>(file[i]);
    return text;
}

void CheckEdid(OpenedEdidFile& opened) {
    std::vector<uint8_t>& file = opened.bytes;
    if (!std::equal(std::begin(kHeader), std::end(kHeader), file.begin())) Note(opened.warnings, "EDID头不对！");

    const int nameTag = FindTag(file, 0xFC);
    if (nameTag == 0) {
        Note(opened.warnings, "无显示器名！");
        opened.hasMonitorName = false;
    } else {
        opened.nameOffset = nameTag + 2;
        // The tag's 1-based position in kTagOffsets: a tag at 93 gives "Description#3".
        opened.label10 = "Description#" + std::to_string(std::find(std::begin(kTagOffsets), std::end(kTagOffsets), nameTag) -
                                                         std::begin(kTagOffsets) + 1);
        if (BadTextFormat(file, opened.nameOffset)) Note(opened.warnings, "显示器名格式有问题！");
    }

    const int serialTag = FindTag(file, 0xFF);
    if (serialTag != 0) {
        opened.asciiSerial = true;
        opened.serialOffset = serialTag + 2;
        if (BadTextFormat(file, opened.serialOffset)) Note(opened.warnings, "ASCII型序列号格式有问题！");
    } else if (file[12] == 0 && file[13] == 0 && file[14] == 0 && file[15] == 0) {
        Note(opened.warnings, "数值型序列号值不能为0！自动改为1");
        // Byte 12 is the low byte, so the serial becomes 1. This runs before the checksum test,
        // which then sees the changed byte and corrects byte 127 to include it.
        file[12] = 1;
    }

    const bool block2 = file.size() == 256 || file.size() == 288;
    // Byte 126 is the extension count: a two-block file must say 1, and a one-block file that says
    // 1 gets the same note.
    if (block2 != (file[126] == 1)) Note(opened.warnings, "EDID有Block2却无扩展标识！");

    const uint8_t sum1 = CheckSumFromTo(file, 0, 127);
    if (sum1 != file[127]) {
        Note(opened.warnings, "EDID Block1 CheckSum错！自动校正！");
        file[127] = sum1;
    }
    if (block2) {
        // Block 2 is bytes 128 to 254, with its checksum at 255.
        const uint8_t sum2 = CheckSumFromTo(file, 128, 127);
        if (sum2 != file[255]) {
            Note(opened.warnings, "EDID Block2 CheckSum错！自动校正！");
            file[255] = sum2;
        }
    }
}

void ReadApproval(OpenedEdidFile& opened) {
    const std::vector<uint8_t>& file = opened.bytes;
    if (file.size() == 160) {
        // The record repeats block 1's checksum at 158 and ends with a checksum of bytes 128 to
        // 158 at 159; its text is bytes 128 to 157.
        opened.approved = file[158] == file[127] && CheckSumFromTo(file, 128, 31) == file[159];
        if (opened.approved) opened.approvalText = TextUpToLineFeed(file, 128, 157);
    } else if (file.size() == 288) {
        // With two blocks, the record repeats block 2's checksum at 285 and block 1's at 286, and
        // holds its own checksum of bytes 256 to 286 at 287.
        opened.approved = file[286] == file[127] && file[285] == file[255] && CheckSumFromTo(file, 256, 31) == file[287];
        if (opened.approved) opened.approvalText = TextUpToLineFeed(file, 256, 284);
    }
}

}  // namespace

int BurnLengthForSize(size_t size) {
    if (size == 128 || size == 160) return 128;
    // Any size from 256 up, including raw files up to kMaxEdidFileBytes, uses both blocks. Any
    // other size below 256 uses all its bytes: a 200-byte file gives 200.
    if (size >= 256) return 256;
    return static_cast<int>(size);
}

OpenedEdidFile OpenEdidFile(const std::vector<uint8_t>& file) {
    OpenedEdidFile opened;
    opened.bytes = file;
    if (!AcceptedSize(file.size())) {
        Note(opened.seriousErrors, "文件大小不对！");
        opened.fieldsValid = false;
        opened.hasMonitorName = false;
    } else {
        // CheckEdid may change bytes, so it must run before the image is copied.
        CheckEdid(opened);
    }
    opened.burnLength = BurnLengthForSize(file.size());
    opened.hasBlock2 = opened.burnLength > 128;
    // The image starts zeroed, so bytes past burnLength stay 0.
    std::copy_n(opened.bytes.begin(), opened.burnLength, opened.image.begin());
    ReadApproval(opened);
    return opened;
}

}  // namespace idburner
