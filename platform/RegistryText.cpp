/*
 * Converts between the registry file's text and a vector of keys, each holding named, typed
 * values. Parsing walks the lines, tracks the index of the current key, and passes each value line
 * to ParseValueLine, which reads the quoted name, then a type word and its data. A line that fails
 * any step is dropped rather than stopping the parse. Formatting writes the reverse: a [name]
 * header, then one "name"=type:data line per value. Quoted and TakeQuoted share one escape scheme,
 * so quoted text round-trips. KeyIndex and PutValue fold names that differ only in ASCII case into
 * the first entry.
 */
#include "platform/RegistryText.h"

#include <optional>

#include "platform/AsciiText.h"

namespace platform {

namespace {

// A byte as two lower-case hex digits, as the file writes escapes and binary data.
std::string LowerHexByte(uint8_t byte) { return HexText(byte, 2, HexCase::Lower); }

// Backslash, quote, CR, LF and tab get letter escapes; other control bytes become \xHH with
// lower-case digits (byte 0x01 gives \x01). Bytes 0x80 and up are copied unchanged because byte is
// unsigned.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x" + LowerHexByte(byte);
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

// Reads a quoted text at the start of `rest` and consumes it.
std::optional<std::string> TakeQuoted(std::string_view& rest) {
    // Fails unless rest starts with a quote. rest is consumed only on success, ending just past
    // the closing quote, and is unchanged on failure.
    if (rest.empty() || rest.front() != '"') return std::nullopt;
    std::string out;
    size_t i = 1;
    while (i < rest.size()) {
        const char c = rest[i++];
        if (c == '"') {
            rest.remove_prefix(i);
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last byte has no escape letter after it, so the text is refused.
        if (i >= rest.size()) return std::nullopt;
        const char escape = rest[i++];
        switch (escape) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // \x needs two hex digits after it; for example, \x7f gives 7*16+15 = 127.
                if (i + 2 > rest.size()) return std::nullopt;
                const int high = HexDigitOf(rest[i]);
                const int low = HexDigitOf(rest[i + 1]);
                if (high < 0 || low < 0) return std::nullopt;
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default: return std::nullopt;
        }
    }
    return std::nullopt;  // no closing quote
}

std::optional<uint32_t> ParseDword(std::string_view text) {
    // At most eight hex digits, so value*16 never passes 32 bits. For example, "00000003" gives 3,
    // while nine digits or a sign are refused.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitOf(c);
        if (digit < 0) return std::nullopt;
        value = value * 16u + static_cast<uint32_t>(digit);
    }
    return value;
}

std::optional<std::vector<uint8_t>> ParseBinary(std::string_view text) {
    std::vector<uint8_t> bytes;
    if (text.empty()) return bytes;
    for (;;) {
        const size_t comma = text.find(',');
        // Each comma-separated item must be exactly two hex digits after trimming. For example,
        // "01, 02,ff" gives 1, 2, 255, while a trailing comma leaves an empty item and fails the
        // whole value.
        const std::string_view item = TrimBlanks(text.substr(0, comma));
        if (item.size() != 2 || HexDigitOf(item[0]) < 0 || HexDigitOf(item[1]) < 0) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(HexDigitOf(item[0]) * 16 + HexDigitOf(item[1])));
        if (comma == std::string_view::npos) return bytes;
        text.remove_prefix(comma + 1);
    }
}

std::optional<RegistryData> ParseData(std::string_view type, std::string_view data) {
    if (EqualsIgnoreAsciiCase(type, "dword")) {
        if (auto value = ParseDword(data)) return RegistryData(*value);
    } else if (EqualsIgnoreAsciiCase(type, "string")) {
        std::optional<std::string> text = TakeQuoted(data);
        // Only blanks may follow the closing quote; anything else makes the string value invalid.
        if (text && TrimBlanks(data).empty()) return RegistryData(std::move(*text));
    } else if (EqualsIgnoreAsciiCase(type, "binary")) {
        if (auto bytes = ParseBinary(data)) return RegistryData(std::move(*bytes));
    }
    return std::nullopt;
}

// "name"=type:data
std::optional<RegistryValue> ParseValueLine(std::string_view line) {
    std::optional<std::string> name = TakeQuoted(line);
    if (!name) return std::nullopt;
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '=') return std::nullopt;
    line = TrimBlanks(line.substr(1));
    // The first colon splits type from data, so colons inside string data stay in the data.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::optional<RegistryData> data =
        ParseData(TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)));
    if (!data) return std::nullopt;
    return RegistryValue{std::move(*name), std::move(*data)};
}

std::string FormatData(const RegistryData& data) {
    if (const auto* dword = std::get_if<uint32_t>(&data)) {
        // Always eight lower-case hex digits (3 becomes 00000003), which fits ParseDword's limit.
        return "dword:" + HexText(*dword, 8, HexCase::Lower);
    }
    if (const auto* text = std::get_if<std::string>(&data)) return "string:" + Quoted(*text);
    std::string out = "binary:";
    const auto& bytes = std::get<std::vector<uint8_t>>(data);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ',';
        out += LowerHexByte(bytes[i]);
    }
    return out;
}

// Returns an index, not a pointer, because push_back may move the vector. A header naming a key
// already seen resumes that key.
size_t KeyIndex(std::vector<RegistryKey>& keys, std::string_view name) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (EqualsIgnoreAsciiCase(keys[i].name, name)) return i;
    }
    keys.push_back(RegistryKey{std::string(name), {}});
    return keys.size() - 1;
}

// A repeated value name replaces the earlier data in place, keeping the first spelling and
// position.
void PutValue(RegistryKey& key, RegistryValue value) {
    for (RegistryValue& existing : key.values) {
        if (EqualsIgnoreAsciiCase(existing.name, value.name)) {
            existing.data = std::move(value.data);
            return;
        }
    }
    key.values.push_back(std::move(value));
}

}  // namespace

std::vector<RegistryKey> ParseRegistryText(std::string_view text) {
    std::vector<RegistryKey> keys;
    constexpr size_t kNoKey = static_cast<size_t>(-1);
    size_t current = kNoKey;  // an index, as the vector grows
    for (std::string_view raw : SplitLines(text)) {
        const std::string_view line = TrimBlanks(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // No closing bracket, an empty "[]" or only blanks inside all give an empty name, e.g.
            // "[" or "[ ]".
            const std::string_view name =
                line.back() == ']' ? TrimBlanks(line.substr(1, line.size() - 2)) : std::string_view();
            // Values below a header that does not parse belong to no key.
            current = name.empty() ? kNoKey : KeyIndex(keys, name);
            continue;
        }
        if (current == kNoKey) continue;
        if (std::optional<RegistryValue> value = ParseValueLine(line)) {
            PutValue(keys[current], std::move(*value));
        }
    }
    return keys;
}

std::string FormatRegistryText(const std::vector<RegistryKey>& keys) {
    std::string out;
    for (const RegistryKey& key : keys) {
        // A blank line separates keys, but none comes before the first one; every written line
        // ends with a newline.
        if (!out.empty()) out += '\n';
        out += "[" + key.name + "]\n";
        for (const RegistryValue& value : key.values) {
            out += Quoted(value.name) + "=" + FormatData(value.data) + "\n";
        }
    }
    return out;
}

}  // namespace platform
