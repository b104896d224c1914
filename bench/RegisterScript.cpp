/*
 * Parses a register script with a forward-searching reader, writes each complete SET record to the
 * chip under the link's bus mutex, and reads each OUT record back, formatting the values as
 * pattern lines or as SET records of a new script. RunRegisterScript fixes the order: skip the
 * header, then handle records until an unknown word or the end of the text; the output format is
 * chosen once, at the first OUT.
 */
#include "bench/RegisterScript.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

#include "link/BoardLink.h"
#include "link/HexText.h"

namespace vex {

namespace {

// The delay handed to BusyWait after every single register write.
constexpr int kScriptWriteWait = 120;
// The largest value of a one-byte count, so a SET buffer holds any record.
constexpr size_t kMaxRecordBytes = 255;

// The output script's header: eight rules for hand-written scripts, in
// Traditional Chinese (Big5), as the bench has always written it.
constexpr char kHeader[] =
    "/*\r\n"
    "\xb3W\xabh\r\n"
    "\r\n"
    "1.\xb2\xc4\xa4@\xb5\xa7\xb8\xea\xae\xc6\xb6}\xc0Y\xac\xb0\xa4U\xa9\xb3\xbdu'_',\xa5i\xb1\xb5\xa4T\xad\xd3\xab\xfc\xa5O 'SET'\xa4U\xa8\xecscale register,'OUT'\xc5\xaascaler register\xa8\xc3\xbf\xe9\xa5X\xa8\xec" "file,'END'\xb5\xb2\xa7\xf4\r\n"
    "\r\n"
    "2.\xb2\xc4\xa4G\xb5\xa7\xac\xb0\xb8\xea\xae\xc6\xaa\xf8\xab\xd7(\xa4\xa3\xa7t_A, \xa4\xceregister)\r\n"
    "\r\n"
    "3.\xa9\xd2\xa6\xb3\xb8\xea\xae\xc6\xab\xe1\xa4@\xa9w\xadn\xa5H','\xb5\xb2\xa7\xc0\r\n"
    "\r\n"
    "4.\xb2\xc4\xa4T\xb5\xa7\xac\xb0\xb2\xd6\xa5[ '_A'\xa9\xce\xa4\xa3\xb2\xd6\xa5['_N'\r\n"
    "\r\n"
    "5.\xb2\xc4\xa5|\xb5\xa7\xac\xb0\xadn\xa7@\xb0\xca\xa7@\xaa\xbaregister\r\n"
    "\r\n"
    "6.register,\xb8\xea\xae\xc6\xaa\xf8\xab\xd7 \xa9M data\xa4@\xa9w\xadn\xa5H0x \xb6}\xc0Y \xa5H16\xb6i\xa8\xee\xac\xb0\xb3\xe6\xa6\xec\r\n"
    "\r\n"
    "7.PROGRAM \xb8\xea\xae\xc6\xb5\xb2\xa7\xf4\xa5H'_END'\r\n"
    "\r\n"
    "8.\xa6p\xb8\xea\xae\xc6\xa4\xa4\xa6\xb3\xb2\xc4\xa4@\xb5\xa7\xac\xb0'_OUT',\xb7|\xb8\xf5\xa5X\xa5t\xa4@\xb5\xf8\xb5\xa1\xa8\xc3\xb1N\xb8\xea\xae\xc6\xa6s\xc0\xc9,\xaa\xfe\xc0\xc9\xa6Wpat\xac\xb0test patten format,\xaa\xfe\xc0\xc9\xa6W\xac\xb0pro\xac\xb0" "BENCH DESK\xa5i\xa4\xe4\xb4\xa9\xae\xe6\xa6\xa1\r\n"
    "*/\r\n"
    "\r\n";

// Formats one value with a printf format; 16 chars fit the longest format used, "0x%02x,  ".
std::string Hex2(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The record's count, flag and register; false when the text ended first.
struct RecordHead {
    uint8_t count = 0;
    // Only the flag's first character is tested: 'A' turns auto-increment on, any other letter
    // leaves it off.
    bool autoIncrement = false;
    uint8_t reg = 0;
};

// The two characters after the next "0x", as a hex byte.
bool ReadHexToken(ScriptReader& reader, uint8_t& value) {
    // A token cut short by the end of the text fails rather than parsing one digit.
    if (!reader.SkipToMarker("0x")) return false;
    const std::string token = reader.Read(2);
    if (token.size() < 2) return false;
    value = static_cast<uint8_t>(ParseHex(token.c_str(), 2));
    return true;
}

// Reads the fields in record order (count, flag, register); any failure leaves the record
// unusable.
bool ReadHead(ScriptReader& reader, RecordHead& head) {
    if (!ReadHexToken(reader, head.count)) return false;
    if (!reader.SkipToMarker("_")) return false;
    const std::string flag = reader.Read(2);
    if (flag.size() < 2) return false;
    head.autoIncrement = flag[0] == 'A';
    return ReadHexToken(reader, head.reg);
}

}  // namespace

std::string TextModeContents(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Drops only a CR directly before an LF: "a\r\r\nb" becomes "a\r\nb", keeping the first
        // CR.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(bytes[i]);
    }
    return text;
}

// On success the reader sits just past the marker; on failure it sits at the end of the text.
bool ScriptReader::SkipToMarker(std::string_view marker) {
    size_t matched = 0;
    while (matched < marker.size()) {
        if (at_ >= text_.size()) return false;
        const char byte = text_[at_++];
        matched = byte == marker[matched] ? matched + 1 : 0;
    }
    return true;
}

std::string ScriptReader::Read(size_t n) {
    // Clamped to what is left, so at the end it returns an empty string.
    const size_t count = std::min(n, text_.size() - at_);
    std::string chars(text_.substr(at_, count));
    at_ += count;
    return chars;
}

void RegWriteRun(BoardLink& link, uint8_t reg, bool autoIncrement, int count, const uint8_t* data) {
    // The lock spans the whole run, so no other bus user holding BusMutex comes between the writes
    // of one record.
    std::lock_guard lock(link.BusMutex());
    int i = 0;
    do {
        // The uint8_t cast wraps: reg 0xFE, count 3 writes 0xFE, 0xFF, 0x00.
        const uint8_t target = autoIncrement ? static_cast<uint8_t>(reg + i) : reg;
        link.RegWrite(target, data[i]);
        link.pacer().BusyWait(kScriptWriteWait);
        ++i;
    } while (i < count);
}

// sizeof counts the terminating null, which is left out.
std::string_view ScriptOutputHeader() { return {kHeader, sizeof kHeader - 1}; }

std::string PatternLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes) {
    // The prefix tells auto-increment from fixed-register records in a pattern line.
    std::string line = autoIncrement ? "10 " : "30 ";
    line += Hex2("%02x ", count);
    line += Hex2("%02x ", reg);
    for (int i = 0; i < count; ++i) line += Hex2("%02x ", bytes[i]);
    return line + "\r\n";
}

// Writes the same SET syntax the reader parses, so the file can be replayed.
std::string ScriptRecordLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes) {
    std::string line = "_SET,  ";
    line += Hex2("0x%02x,  ", count);
    line += autoIncrement ? "_A,  " : "_N,  ";
    line += Hex2("0x%02x,  ", reg);
    for (int i = 0; i < count; ++i) line += Hex2("0x%02x,  ", bytes[i]);
    return line + "\r\n";
}

void RunRegisterScript(std::string_view fileBytes, BoardLink& link, const std::function<ScriptOutput()>& chooseOutput,
                       std::string& output) {
    // Cleared first, so nothing from an earlier run survives an early return.
    output.clear();
    const std::string text = TextModeContents(fileBytes);
    ScriptReader reader(text);
    // Without a header end nothing runs and output stays empty.
    if (!reader.SkipToMarker("*/\n")) return;

    bool asked = false;
    ScriptOutput format = ScriptOutput::None;
    for (;;) {
        if (!reader.SkipToMarker("_")) break;
        const std::string word = reader.Read(3);
        RecordHead head;
        if (word == "SET") {
            if (!ReadHead(reader, head)) break;
            std::array<uint8_t, kMaxRecordBytes> data{};
            bool complete = true;
            size_t n = 0;
            // The do-while reads one data token even for a count of 0, matching RegWriteRun's one
            // write.
            do {
                if (!ReadHexToken(reader, data[n])) {
                    complete = false;
                    break;
                }
                ++n;
            } while (n < head.count);
            if (!complete) break;  // cut short: nothing of it is written
            RegWriteRun(link, head.reg, head.autoIncrement, head.count, data.data());
        } else if (word == "OUT") {
            if (!ReadHead(reader, head)) break;
            // 256 bytes cover any count up to 255; with count 0 nothing is read and the buffer
            // stays zero.
            std::array<uint8_t, 256> read{};
            if (head.count > 0) link.RegRead(head.reg, head.count, head.autoIncrement, read);
            if (!asked) {
                asked = true;
                // An empty chooseOutput means no output; the header goes in only once, before the
                // first Script record.
                format = chooseOutput ? chooseOutput() : ScriptOutput::None;
                if (format == ScriptOutput::Script) output.append(ScriptOutputHeader());
            }
            // Pattern lines are written even for count 0, holding only the prefix, count and
            // register.
            if (format == ScriptOutput::Pattern) {
                output += PatternLine(head.autoIncrement, head.count, head.reg, read.data());
            } else if (format == ScriptOutput::Script && head.count > 0) {
                // A record of count 0 would take the next record's count as
                // its data when replayed: it is left out.
                output += ScriptRecordLine(head.autoIncrement, head.count, head.reg, read.data());
            }
        } else {
            // Any other word, "END" included, ends the run.
            break;
        }
    }
    // The closing record is appended however the loop ended, but only for Script output.
    if (format == ScriptOutput::Script) output += "_END,";
}

}  // namespace vex
