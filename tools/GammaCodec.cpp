/*
 * Converts gamma curves of three channels between 10-bit values, packed chip bytes, firmware array
 * text and a decimal file text. GammaValuesToBytes packs values and GammaBytesToValues unpacks
 * them, in one of two layouts. The new layout stores two values in each three bytes. The old
 * layout stores a base value plus 6-bit steps. GammaFirmwareLines writes the "0x.., " token text
 * and GammaFirmwareTextToBytes reads it back. GammaFileText writes the three-column decimal file
 * and GammaFileParse reads it. A channel argument selects one channel, or all three through
 * GammaChannelsOf.
 */
#include "tools/GammaCodec.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "ui/NoValueCells.h"

namespace vex {

namespace {

// Number of characters after a single channel's last byte in which digits are not treated as extra
// data, so the trailing line comment is allowed.
constexpr int kNewSkip = 20;
constexpr int kOldSkip = 13;

std::string ByteToken(uint8_t value) {
    char text[8];
    // Lower-case digits, always two: 5 gives "0x05, " and 200 gives "0xc8, ".
    std::snprintf(text, sizeof text, value <= 15 ? "0x0%x, " : "0x%x, ", static_cast<unsigned>(value));
    return text;
}

// The byte a token shows: one or two hex digits, with blanks and line ends
// around them. None for anything else, which would read as another byte.
std::optional<uint8_t> TokenByte(std::string_view token) {
    const size_t first = token.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    const size_t last = token.find_last_not_of(" \t\r\n");
    // Example: " 1e\r\n" becomes "1e".
    const std::string_view digits = token.substr(first, last - first + 1);
    const std::optional<uint32_t> value = ui::HexValueOf(digits, 2);
    if (!value) return std::nullopt;
    return static_cast<uint8_t>(*value);
}

// Where a token that is no byte stands: its line and its text.
GammaTextToken TokenAt(std::string_view text, size_t start, size_t end) {
    GammaTextToken at;
    // The line number is one more than the number of line ends before the token.
    at.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    std::string_view token = text.substr(start, end - start);
    const size_t lineEnd = token.find_first_of("\r\n");
    // runsOn means the token continues onto another line with more text. Example: "0xzz\n0x10,"
    // has no comma until after 0x10, so it is shown as "0xzz...".
    const bool runsOn = lineEnd != std::string_view::npos && token.find_first_not_of(" \t\r\n", lineEnd) !=
                                                                  std::string_view::npos;
    token = token.substr(0, lineEnd);
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t')) token.remove_suffix(1);
    at.text = std::string(token) + (runsOn ? "..." : "");
    return at;
}

}  // namespace

int GammaByteCount(int type) {
    // The new layout has 128 triples for levels 0 to 255 plus three extra bytes that repeat the
    // last level; the old layout has only the triples.
    if (type == kGammaNew) return 387;
    if (type == kGammaOld) return 384;
    return 0;
}

const char* GammaChannelName(int channel) {
    static constexpr const char* kNames[] = {"R", "G", "B"};
    return (channel >= 0 && channel < kGammaChannels) ? kNames[channel] : "";
}

GammaChannelRange GammaChannelsOf(int channel) {
    if (channel == kGammaAllChannels) return {0, kGammaChannels};
    // An invalid channel gives an empty range, so every loop over it runs zero times.
    if (channel < 0 || channel >= kGammaChannels) return {0, 0};
    return {channel, channel + 1};
}

bool GammaValuesPackable(const GammaValues& values, int channel, int type) {
    const GammaChannelRange range = GammaChannelsOf(channel);
    for (int c = range.first; c < range.end; ++c) {
        const auto& v = values[c];
        for (int k = 0; k < kGammaLevels; ++k) {
            if (v[k] < 0 || v[k] > kGammaMaxValue) return false;
        }
        if (type != kGammaOld) continue;
        // The old layout stores the step inside a pair in 6 bits. Example: v[0] = 100 and v[1] =
        // 170 give a step of 70, which is rejected.
        for (int k = 0; k < kGammaLevels; k += 2) {
            const int step = v[k + 1] - v[k];
            if (step < 0 || step > 63) return false;
        }
    }
    return true;
}

void GammaValuesToBytes(const GammaValues& values, GammaBytes& bytes, int channel, int type) {
    if (type != kGammaNew && type != kGammaOld) return;
    const GammaChannelRange range = GammaChannelsOf(channel);
    for (int c = range.first; c < range.end; ++c) {
        const auto& v = values[c];
        auto& b = bytes[c];
        for (int k = 0, i = 0; k < kGammaLevels; k += 2, i += 3) {
            if (type == kGammaNew) {
                // Example: v[k] = 0x3A5 and v[k + 1] = 0x1C7 pack to 0x3A, 0x51, 0xC7.
                b[i] = static_cast<uint8_t>(v[k] >> 4);
                b[i + 1] = static_cast<uint8_t>(((v[k] & 0x0F) << 4) | ((v[k + 1] >> 8) & 0x0F));
                b[i + 2] = static_cast<uint8_t>(v[k + 1] & 0xFF);
            } else {
                // Example: v[k] = 0x3A5 and v[k + 1] = 0x3B9 give 0xE9 and then (1 << 6) + 20 =
                // 0x54. The third byte holds the step to the next pair, kept modulo 256, and is 0
                // for the last triple.
                b[i] = static_cast<uint8_t>(v[k] >> 2);
                b[i + 1] = static_cast<uint8_t>(((v[k] & 3) << 6) + (v[k + 1] - v[k]));
                b[i + 2] = k + 2 < kGammaLevels ? static_cast<uint8_t>(v[k + 2] - v[k + 1]) : 0;
            }
        }
        if (type == kGammaNew) {
            // The tail holds the last level again, as its high 6 bits and its low nibble shifted
            // up. Unpacking does not read it.
            b[384] = static_cast<uint8_t>(v[255] >> 4);
            b[385] = static_cast<uint8_t>((v[255] & 0x0F) << 4);
            b[386] = 0;
        }
    }
}

void GammaBytesToValues(const GammaBytes& bytes, GammaValues& values, int channel, int type) {
    if (type != kGammaNew && type != kGammaOld) return;
    const GammaChannelRange range = GammaChannelsOf(channel);
    for (int c = range.first; c < range.end; ++c) {
        const auto& b = bytes[c];
        auto& v = values[c];
        for (int k = 0, i = 0; k < kGammaLevels; k += 2, i += 3) {
            if (type == kGammaNew) {
                // Reverse of the new packing: 0x3A, 0x51, 0xC7 give 0x3A5 and 0x1C7, with only the
                // low 2 bits of the middle byte used for the second value.
                v[k] = ((b[i] & 0x3F) << 4) | (b[i + 1] >> 4);
                v[k + 1] = ((b[i + 1] & 0x03) << 8) | b[i + 2];
            } else {
                v[k] = (b[i] << 2) | (b[i + 1] >> 6);
                // The old layout's third byte is not read back; each pair is rebuilt from its own
                // base value and step.
                v[k + 1] = v[k] + (b[i + 1] & 0x3F);
            }
        }
    }
}

std::vector<std::string> GammaFirmwareLines(const GammaBytes& bytes, int channel, int type) {
    std::vector<std::string> lines;
    const GammaChannelRange range = GammaChannelsOf(channel);
    const bool newType = type == kGammaNew;
    // Any type other than the new one is formatted as the old layout with 384 bytes.
    const int count = GammaByteCount(newType ? kGammaNew : kGammaOld);
    char comment[32];
    for (int c = range.first; c < range.end; ++c) {
        const char* name = GammaChannelName(c);
        // One line per triple: 129 lines per channel for the new layout and 128 for the old.
        for (int j = 0; 3 * j < count; ++j) {
            std::string line;
            for (int i = 3 * j; i < 3 * j + 3; ++i) line += ByteToken(bytes[c][i]);
            if (!newType) {
                std::snprintf(comment, sizeof comment, "//%s  %d", name, j + 1);
            } else if (j < 128) {
                std::snprintf(comment, sizeof comment, "//%s %d, %d", name, 2 * j, 2 * j + 1);
            } else {
                std::snprintf(comment, sizeof comment, "//%s %d", name, 256);
            }
            lines.push_back(line + comment);
        }
        // With all channels, each channel's block is followed by an empty line.
        if (channel == kGammaAllChannels) lines.emplace_back();
    }
    return lines;
}

GammaTextRead GammaFirmwareTextToBytes(std::string_view text, GammaBytes& bytes, int channel, int type,
                                       GammaTextToken* notAByte) {
    // Any type other than the new one reads 384 bytes per channel.
    const int size = type == kGammaNew ? 387 : 384;
    const bool all = channel == kGammaAllChannels;
    int current = all ? 0 : channel;
    // An invalid channel returns Converted and leaves the bytes as they were.
    if (current < 0 || current >= kGammaChannels) return GammaTextRead::Converted;
    // Read into a copy: a token that is no byte leaves the tables as they were.
    GammaBytes read = bytes;
    const auto done = [&](GammaTextRead result) {
        bytes = read;
        return result;
    };
    int place = 0;
    bool anyByte = false;
    size_t pos = 0;
    while (true) {
        // Only "0x" marks a byte, so comments and blanks between tokens are skipped.
        const size_t start = text.find("0x", pos);
        if (start == std::string_view::npos) break;
        const size_t tokenStart = start + 2;
        // A token runs to the next comma, or to the end of the text if there is none.
        size_t tokenEnd = text.find(',', tokenStart);
        if (tokenEnd == std::string_view::npos) tokenEnd = text.size();
        const std::optional<uint8_t> byte = TokenByte(text.substr(tokenStart, tokenEnd - tokenStart));
        if (!byte) {
            if (notAByte != nullptr) *notAByte = TokenAt(text, start, tokenEnd);
            // This returns without done, so no byte read so far is stored.
            return GammaTextRead::NotAByte;
        }
        read[current][place++] = *byte;
        anyByte = true;
        pos = tokenEnd;
        if (place < size) continue;
        if (all) {
            // With all channels, the bytes fill R, G and B in turn. Once the third channel is
            // complete, the rest of the text is not checked.
            if (++current == kGammaChannels) return done(GammaTextRead::Converted);
            place = 0;
            continue;
        }
        const size_t skip = type == kGammaNew ? kNewSkip : kOldSkip;
        // Digits within the skip window after the last byte are ignored. Example: in "0x00, //R
        // 256" the comment's digits fall inside 20 characters.
        const size_t rest = pos + skip < text.size() ? pos + skip : text.size();
        for (size_t i = rest; i < text.size(); ++i) {
            if (text[i] >= '0' && text[i] <= '9') return done(GammaTextRead::TooLong);
        }
        return done(GammaTextRead::Converted);
    }
    // The text ran out before the channels were full. The bytes read so far are still stored.
    return done(anyByte ? GammaTextRead::TooShort : GammaTextRead::NoCode);
}

std::string GammaFileText(const GammaValues& values) {
    std::string text;
    char line[64];
    for (int k = 0; k < kGammaLevels; ++k) {
        // Each value is right-aligned in 4 characters and each line ends with CRLF, for example "
        // 100, 512,1023".
        std::snprintf(line, sizeof line, "%4d,%4d,%4d\r\n", values[0][k], values[1][k], values[2][k]);
        text += line;
    }
    return text;
}

namespace {

// A field of the file: blanks, then 1-4 decimal digits of a value 0-1023.
bool ReadGammaField(std::string_view field, int32_t& value) {
    size_t i = 0;
    while (i < field.size() && field[i] == ' ') ++i;
    // An empty field, a field of blanks only, or more than four characters after the blanks is
    // rejected. A trailing blank also fails, because it is not a digit.
    if (i == field.size() || field.size() - i > 4) return false;
    int32_t number = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
        number = number * 10 + (field[i] - '0');
    }
    if (number > kGammaMaxValue) return false;
    value = number;
    return true;
}

}  // namespace

GammaFileRead GammaFileParse(std::string_view text, GammaValues& values) {
    GammaValues read{};
    size_t pos = 0;
    for (int row = 0; row < kGammaLevels; ++row) {
        const size_t end = text.find_first_of("\r\n", pos);
        // Every row, the last one included, needs a line end. A final row without one gives
        // TooShort, unless one of its fields before a comma is bad.
        if (end == std::string_view::npos) {
            // The text ends inside this line: a bad field says so first.
            const std::string_view line = text.substr(pos);
            size_t fieldStart = 0;
            for (int col = 0; col < kGammaChannels; ++col) {
                const size_t comma = line.find(',', fieldStart);
                if (comma == std::string_view::npos) break;
                int32_t value = 0;
                if (!ReadGammaField(line.substr(fieldStart, comma - fieldStart), value)) return GammaFileRead::BadNumber;
                fieldStart = comma + 1;
            }
            return GammaFileRead::TooShort;
        }
        const std::string_view line = text.substr(pos, end - pos);
        size_t fieldStart = 0;
        for (int col = 0; col < kGammaChannels; ++col) {
            const size_t comma = line.find(',', fieldStart);
            const bool last = col == kGammaChannels - 1;
            // The last field runs to the line end; a comma there starts a fourth.
            if (last ? comma != std::string_view::npos : comma == std::string_view::npos) {
                return GammaFileRead::BadNumber;
            }
            const size_t fieldEnd = last ? line.size() : comma;
            // Values go into read, so a failed parse leaves the caller's values unchanged.
            if (!ReadGammaField(line.substr(fieldStart, fieldEnd - fieldStart), read[col][row])) {
                return GammaFileRead::BadNumber;
            }
            fieldStart = fieldEnd + 1;
        }
        pos = end + 1;
        // CRLF counts as one line end, and so does a lone CR or LF. A blank line in between is
        // read as a row and fails as BadNumber.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    values = read;
    // Up to three characters may follow the last row. With more, TooLong is returned, but the
    // values have already been stored.
    return text.size() - pos > 3 ? GammaFileRead::TooLong : GammaFileRead::Loaded;
}

}  // namespace vex
