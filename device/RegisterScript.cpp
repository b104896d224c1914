#include "device/RegisterScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

#include "device/BoardBusLink.h"
#include "link/HexText.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {

constexpr int kScriptWriteWait = 120;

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

// A byte as two lower-case hex digits, as the script files write them.
std::string Hex2(unsigned value) { return platform::HexText(value, 2, platform::HexCase::Lower); }

std::string LineText(int line) { return "Line " + std::to_string(line) + ": "; }

// A run another program's hold of the printer port stopped at record
// `stopped` (its refusal told in the link's box): where, and which records
// before it were sent; nothing more when none was.
std::string StoppedByPortText(const std::vector<ScriptRecord>& records, size_t stopped) {
    if (stopped == 0) return {};
    const std::string sent =
        stopped == 1 ? "The line before it (line " + std::to_string(records[0].line) + ") was sent."
                     : "The " + std::to_string(stopped) + " lines before it (lines " + std::to_string(records[0].line) +
                           " to " + std::to_string(records[stopped - 1].line) + ") were sent.";
    return LineText(records[stopped].line) +
           "the printer port is in use by another program, so the script stopped there. " + sent;
}

// A token after "0x" is a value when it starts with a hex digit and its
// second character is one too or a separator (a one-digit value "0x5,").
bool IsHexToken(const std::string& token) {
    if (token.empty() || platform::HexDigitOf(token[0]) < 0) return false;
    const char second = token.size() > 1 ? token[1] : ',';
    const bool separator = !std::isalnum(static_cast<unsigned char>(second)) && second != '_';
    return platform::HexDigitOf(second) >= 0 || separator;
}

// Reads the records of a checked script; each read step either succeeds or
// sets error, naming the line.
class RecordReader {
public:
    explicit RecordReader(ScriptReader& reader) : reader_(reader) {}

    const std::string& Error() const { return error_; }

    // The next record; false at "END", at the end of the text, or with an
    // error.
    bool Next(ScriptRecord& record) {
        if (!reader_.SkipToMarker("_")) return false;
        record = ScriptRecord{};
        record.line = reader_.LineAt(reader_.Position() - 1);
        const std::string word = reader_.Read(3);
        if (word == "END") return false;
        if (word.size() < 3) return Fail(record.line, "the script ends inside a record word.");
        if (word != "SET" && word != "OUT") {
            return Fail(record.line, "\"_" + word + "\" is not a record: a record is _SET, _OUT or _END.");
        }
        record.write = word == "SET";
        if (!Value(record, kCountToken, record.count) || !Flag(record) || !Value(record, kRegisterToken, record.reg)) {
            return false;
        }
        if (!record.write) return true;
        // A count of 0 still writes one byte.
        const int bytes = std::max<int>(record.count, 1);
        for (int i = 0; i < bytes; ++i) {
            uint8_t value = 0;
            if (!Value(record, i + 1, value)) {
                return false;
            }
            record.data.push_back(value);
        }
        return true;
    }

private:
    bool Fail(int line, const std::string& what) {
        error_ = LineText(line) + what;
        return false;
    }

    // The value tokens of a record: its count, its register, or its data
    // byte n (from 1). The name is made only for a message.
    static constexpr int kCountToken = -1;
    static constexpr int kRegisterToken = 0;
    static std::string TokenName(const ScriptRecord& record, int token) {
        if (token == kCountToken) return "count";
        if (token == kRegisterToken) return "register";
        return "data byte " + std::to_string(token) + " of " + std::to_string(std::max<int>(record.count, 1));
    }

    // The two characters after the next "0x". The search may not pass the
    // start of another record: then this one is cut short.
    bool Value(const ScriptRecord& record, int token, uint8_t& value) {
        const size_t from = reader_.Position();
        const bool found = reader_.SkipToMarker("0x");
        const std::string_view skipped = reader_.Text().substr(from, reader_.Position() - from);
        if (!found || skipped.find('_') != std::string_view::npos) return CutShort(record, TokenName(record, token));
        const size_t at = reader_.Position() - 1;
        const std::string text = reader_.Read(2);
        if (!IsHexToken(text)) {
            return Fail(reader_.LineAt(at), "\"0x" + text + "\" is not a hex value (" + TokenName(record, token) + ").");
        }
        value = static_cast<uint8_t>(ParseHex(text.c_str(), 2));
        return true;
    }

    // The character after the next "_": 'A' counts up, any other stays.
    bool Flag(ScriptRecord& record) {
        const size_t from = reader_.Position();
        const bool found = reader_.SkipToMarker("_");
        const std::string_view skipped = reader_.Text().substr(from, reader_.Position() - from);
        if (!found || skipped.find("0x") != std::string_view::npos) return CutShort(record, "_A or _N");
        const std::string flag = reader_.Read(1);
        if (flag.empty()) return CutShort(record, "_A or _N");
        record.autoIncrement = flag[0] == 'A';
        return true;
    }

    bool CutShort(const ScriptRecord& record, const std::string& missing) {
        return Fail(record.line, std::string("the ") + (record.write ? "_SET" : "_OUT") +
                                     " record is cut short: its " + missing + " is missing.");
    }

    ScriptReader& reader_;
    std::string error_;
};

}  // namespace

std::string TextModeContents(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(bytes[i]);
    }
    return text;
}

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
    const size_t count = std::min(n, text_.size() - at_);
    std::string chars(text_.substr(at_, count));
    at_ += count;
    return chars;
}

int ScriptReader::LineAt(size_t position) const {
    position = std::min(position, text_.size());
    if (position < countedTo_) {
        countedTo_ = 0;
        newlinesBefore_ = 0;
    }
    const std::string_view between = text_.substr(countedTo_, position - countedTo_);
    newlinesBefore_ += static_cast<int>(std::count(between.begin(), between.end(), '\n'));
    countedTo_ = position;
    return 1 + newlinesBefore_;
}

CheckedScript CheckRegisterScript(std::string_view fileBytes) {
    CheckedScript checked;
    const std::string text = TextModeContents(fileBytes);
    ScriptReader reader(text);
    // Without the end of the header there are no records.
    if (!reader.SkipToMarker("*/\n")) return checked;
    RecordReader records(reader);
    ScriptRecord record;
    while (records.Next(record)) checked.records.push_back(record);
    if (!records.Error().empty()) {
        checked.records.clear();
        checked.error = records.Error();
    }
    return checked;
}

std::optional<uint8_t> RegWriteRun(BoardBus bus, uint8_t reg, bool autoIncrement, int count,
                                   const uint8_t* data) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    int i = 0;
    do {
        const uint8_t target = autoIncrement ? static_cast<uint8_t>(reg + i) : reg;
        const bool wrote = link.RegWrite(target, data[i]);
        link.pacer().BusyWait(kScriptWriteWait);
        if (!wrote) return target;
        ++i;
    } while (i < count);
    return std::nullopt;
}

std::string_view ScriptOutputHeader() { return {kHeader, sizeof kHeader - 1}; }

std::string PatternLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes) {
    std::string line = autoIncrement ? "10 " : "30 ";
    line += Hex2(count) + " ";
    line += Hex2(reg) + " ";
    for (int i = 0; i < count; ++i) line += Hex2(bytes[i]) + " ";
    return line + "\r\n";
}

std::string ScriptRecordLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes) {
    std::string line = "_SET,  ";
    line += "0x" + Hex2(count) + ",  ";
    line += autoIncrement ? "_A,  " : "_N,  ";
    line += "0x" + Hex2(reg) + ",  ";
    for (int i = 0; i < count; ++i) line += "0x" + Hex2(bytes[i]) + ",  ";
    return line + "\r\n";
}

ScriptRun RunRegisterScript(std::string_view fileBytes, BoardBus bus,
                            const std::function<ScriptOutput()>& chooseOutput, std::string& output) {
    output.clear();
    const CheckedScript script = CheckRegisterScript(fileBytes);
    if (!script.error.empty()) return {false, script.error + " Nothing was written."};

    bool asked = false;
    ScriptOutput format = ScriptOutput::None;
    std::optional<std::string> failure;
    for (size_t at = 0; at < script.records.size(); ++at) {
        const ScriptRecord& record = script.records[at];
        // A record the port was kept from failed for that, not for the board.
        const auto stopped = [&](const std::string& linkFailure) {
            failure = bus.PortRefusedInAction() ? StoppedByPortText(script.records, at) : linkFailure;
        };
        if (record.write) {
            const std::optional<uint8_t> failed = RegWriteRun(bus, record.reg, record.autoIncrement, record.count,
                                                              record.data.data());
            if (failed) {
                stopped(LineText(record.line) + "the write of register 0x" + HexByte(*failed) +
                        " failed; the script stopped there.");
                break;
            }
            continue;
        }
        std::array<uint8_t, 256> read{};
        if (record.count > 0 && !LinkBehind(bus).RegRead(record.reg, record.count, record.autoIncrement, read)) {
            stopped(LineText(record.line) + "the read of " + std::to_string(record.count) + " registers from 0x" +
                    HexByte(record.reg) + " failed; the script stopped there.");
            break;
        }
        if (!asked) {
            asked = true;
            format = chooseOutput ? chooseOutput() : ScriptOutput::None;
            if (format == ScriptOutput::Script) output.append(ScriptOutputHeader());
        }
        if (format == ScriptOutput::Pattern) {
            output += PatternLine(record.autoIncrement, record.count, record.reg, read.data());
        } else if (format == ScriptOutput::Script && record.count > 0) {
            // A record of count 0 would take the next record's count as its
            // data when replayed: it is left out.
            output += ScriptRecordLine(record.autoIncrement, record.count, record.reg, read.data());
        }
    }
    if (failure) {
        // A capture cut short would pass for a whole one ("_END," and all).
        output.clear();
        return {false, *failure};
    }
    if (format == ScriptOutput::Script) output += "_END,";
    return {true, {}};
}

}  // namespace vex
