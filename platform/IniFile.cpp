/*
 * Reads and edits INI files by parsing the bytes into one IniLine per line, with views pointing
 * into those bytes, then searching the parsed lines for sections and keys. Nothing is cached: each
 * public call reads the file again, through ReadBytes or ReadFileIfPresent. Writes copy each
 * line's text, change, insert or drop lines, and write the whole file again with CR LF line ends.
 * lastError_ is cleared when a call starts its read, and is set by a failed read or a refused
 * name.
 */
#include "platform/IniFile.h"

#include <utility>

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// One line of the file as the profile functions see it. The views point into
// the file's bytes, which outlive the parsed lines.
struct IniLine {
    // Other covers blank lines, ';' comments, a '[' line with no ']', and lines with no '=' or an
    // empty key; writes keep them as text but lookups never match them.
    enum class Kind { Section, Entry, Other };
    Kind kind = Kind::Other;
    std::string_view text;   // the whole line without its line end
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // entry value, trimmed, quotes still on
};

IniLine ParseLine(std::string_view text) {
    IniLine line;
    line.text = text;
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty() || trimmed.front() == ';') return line;
    if (trimmed.front() == '[') {
        // The last ']' closes the name, so "[ Main ] x" names "Main" and whatever follows the ']'
        // is ignored.
        const size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = IniLine::Kind::Section;
            line.name = TrimBlanks(trimmed.substr(1, close - 1));
        }
        return line;
    }
    // Only the first '=' splits, so "k = a=b" gives key "k" and value "a=b".
    const size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return line;
    line.name = TrimBlanks(trimmed.substr(0, equals));
    if (line.name.empty()) return line;
    line.kind = IniLine::Kind::Entry;
    line.value = TrimBlanks(trimmed.substr(equals + 1));
    return line;
}

// The views point into bytes, so each caller declares its bytes string before the parsed lines and
// keeps it alive while they are used.
std::vector<IniLine> ParseLines(std::string_view bytes) {
    std::vector<IniLine> lines;
    for (std::string_view text : SplitLines(bytes)) lines.push_back(ParseLine(text));
    return lines;
}

bool IsSection(const IniLine& line, std::string_view section) {
    return line.kind == IniLine::Kind::Section && EqualsIgnoreAsciiCase(line.name, section);
}

bool IsEntry(const IniLine& line, std::string_view key) {
    return line.kind == IniLine::Kind::Entry && EqualsIgnoreAsciiCase(line.name, key);
}

// Index one past the last line of the section whose header is at `header`.
size_t SectionEnd(const std::vector<IniLine>& lines, size_t header) {
    // A section ends at the next header of any name; entries above the first header belong to no
    // section and are never found.
    size_t end = header + 1;
    while (end < lines.size() && lines[end].kind != IniLine::Kind::Section) ++end;
    return end;
}

// Index of the key's first line in the first section (of that name) that has
// it; lines.size() when there is none.
size_t FindEntry(const std::vector<IniLine>& lines, std::string_view section, std::string_view key) {
    // Every section with this name is searched in order, so a key in a later copy is found when
    // earlier copies lack it.
    for (size_t header = 0; header < lines.size(); ++header) {
        if (!IsSection(lines[header], section)) continue;
        const size_t end = SectionEnd(lines, header);
        for (size_t i = header + 1; i < end; ++i) {
            if (IsEntry(lines[i], key)) return i;
        }
    }
    return lines.size();
}

std::string_view Unquoted(std::string_view value) {
    // Only one enclosing pair is removed: a value of ""x"" gives "x" with its quotes, and a lone
    // '"' is kept.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool HasLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

IniFile::IniFile(fs::path file) : file_(std::move(file)) {}

std::string IniFile::ReadBytes() const {
    std::string bytes;
    lastError_.clear();
    // A failed read leaves bytes empty, so lookups fall back to their defaults while lastError_
    // keeps the reason.
    if (!ReadFileIfPresent(file_, bytes, &lastError_, kMaxSettingsFileBytes)) bytes.clear();
    return bytes;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    const std::string bytes = ReadBytes();
    const std::vector<IniLine> lines = ParseLines(bytes);
    const size_t at = FindEntry(lines, TrimBlanks(section), TrimBlanks(key));
    if (at == lines.size()) return std::string(fallback);
    return std::string(Unquoted(lines[at].value));
}

int IniFile::ReadInt(std::string_view section, std::string_view key, int fallback) const {
    // Both a missing key and an empty value reach ProfileInt as "", which returns fallback.
    return ProfileInt(ReadString(section, key, {}), fallback);
}

int ProfileInt(std::string_view text, int fallback) {
    // Blanks alone are not empty: they yield no digits and give 0, not fallback.
    if (text.empty()) return fallback;
    std::string_view rest = TrimBlanks(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    // Example: "4294967297" wraps, because 429496729 times 10 plus 7 is 4294967297, which is 1
    // modulo 2 to the 32, so the result is 1.
    uint32_t magnitude = 0;  // unsigned, so an overlong number wraps as on Windows
    for (char c : rest) {
        // Digits stop at the first other character, so "12abc" reads 12 and "1 2" reads 1.
        if (c < '0' || c > '9') break;
        magnitude = magnitude * 10u + static_cast<uint32_t>(c - '0');
    }
    return static_cast<int>(negative ? 0u - magnitude : magnitude);
}

std::vector<std::string> IniFile::Keys(std::string_view section) const {
    const std::string bytes = ReadBytes();
    const std::vector<IniLine> lines = ParseLines(bytes);
    std::vector<std::string> keys;
    for (size_t header = 0; header < lines.size(); ++header) {
        if (!IsSection(lines[header], TrimBlanks(section))) continue;
        const size_t end = SectionEnd(lines, header);
        for (size_t i = header + 1; i < end; ++i) {
            if (lines[i].kind != IniLine::Kind::Entry) continue;
            bool seen = false;
            // Keys from every copy of the section are compared without regard to ASCII case, and
            // the first spelling seen is kept.
            for (const std::string& key : keys) seen = seen || EqualsIgnoreAsciiCase(key, lines[i].name);
            if (!seen) keys.emplace_back(lines[i].name);
        }
    }
    return keys;
}

namespace {

// Every line gets CR LF, the last one too, so LF-only files or a file with no final line end are
// rewritten in CR LF.
bool WriteLines(const fs::path& file, const std::vector<std::string>& lines, std::string& error) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return WriteFileAtomically(file, bytes, &error);
}

std::vector<std::string> Texts(const std::vector<IniLine>& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const IniLine& line : lines) texts.emplace_back(line.text);
    return texts;
}

std::string RefusedName(std::string_view section, std::string_view key) {
    if (section.empty() || HasLineEnd(section)) return "the section name is empty or has a line end";
    if (key.empty() || HasLineEnd(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';') {
        return "the key name is empty, has a line end or '=', or starts with '[' or ';'";
    }
    return {};
}

}  // namespace

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    std::string refused = RefusedName(section, key);
    // The value is checked only when both names pass, so the message gives the first problem
    // found.
    if (refused.empty() && HasLineEnd(value)) refused = "the value has a line end";
    if (!refused.empty()) {
        lastError_ = "Cannot write " + file_.string() + ": " + refused;
        return false;
    }

    lastError_.clear();
    std::string bytes;
    // Unlike ReadBytes, a file that is there but cannot be read stops the write, so it is never
    // replaced by a file holding only the new entry.
    if (!ReadFileIfPresent(file_, bytes, &lastError_, kMaxSettingsFileBytes)) return false;
    const std::vector<IniLine> lines = ParseLines(bytes);
    std::vector<std::string> texts = Texts(lines);

    const size_t at = FindEntry(lines, section, key);
    if (at != lines.size()) {
        // Only the first copy of the key changes and its spelling is kept; the line becomes
        // name=value, and blanks around '=' are dropped.
        texts[at] = std::string(lines[at].name) + "=" + std::string(value);
        return WriteLines(file_, texts, lastError_);
    }

    const std::string entry = std::string(key) + "=" + std::string(value);
    // A new key goes only into the first section with this name.
    for (size_t header = 0; header < lines.size(); ++header) {
        if (!IsSection(lines[header], section)) continue;
        // After the section's last non-blank line, so blank lines that
        // separate it from the next section stay where they are.
        size_t insertAt = header + 1;
        const size_t end = SectionEnd(lines, header);
        for (size_t i = header + 1; i < end; ++i) {
            if (!TrimBlanks(lines[i].text).empty()) insertAt = i + 1;
        }
        // Example: header at 0, then "a=1", a blank line and "[next]": end is 3 and insertAt is 2,
        // so the entry lands before the blank line.
        texts.insert(texts.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        return WriteLines(file_, texts, lastError_);
    }

    // With no such section the header and entry go at the end; on a missing file this creates the
    // file.
    texts.push_back("[" + std::string(section) + "]");
    texts.push_back(entry);
    return WriteLines(file_, texts, lastError_);
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    lastError_.clear();
    std::string bytes;
    if (!ReadFileIfPresent(file_, bytes, &lastError_, kMaxSettingsFileBytes)) return false;
    const std::vector<IniLine> lines = ParseLines(bytes);

    std::vector<std::string> kept;
    bool removed = false;
    bool inSection = false;
    for (const IniLine& line : lines) {
        // inSection changes only at headers, so lines above the first header are never removed,
        // while matches in every section with this name are.
        if (line.kind == IniLine::Kind::Section) inSection = IsSection(line, section);
        if (inSection && IsEntry(line, key)) {
            removed = true;
            continue;
        }
        kept.emplace_back(line.text);
    }
    // When nothing matched, the file is left untouched and true is returned, even when the file is
    // missing.
    if (!removed) return true;
    return WriteLines(file_, kept, lastError_);
}

}  // namespace platform
