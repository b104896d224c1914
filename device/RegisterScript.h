#pragma once
// Register scripts (".pro"): a header ended by "*/" and a newline, then
// records, each an underscore and a record word:
//   _SET, 0xCC, _A|_N, 0xRR, 0xDD, ...   writes CC data bytes from RR on
//   _OUT, 0xCC, _A|_N, 0xRR,             reads CC registers from RR and logs them
//   _END                                 ends the script (so does the end of the text)
// Tokens are found by searching forward for their marker ("_" or "0x"), so
// everything between them is skipped. What the "OUT" records read goes to a
// test-pattern file (".pat") or to a new script that writes the values back
// (".pro"). Any other record word, a record cut short or a value that is not
// hex refuses the script before its first write.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/BoardBus.h"

namespace vex {

// The output a run writes for its "OUT" records.
enum class ScriptOutput : int { None = 0, Pattern = 1, Script = 2 };

// The file bytes as a text-mode read sees them: CR LF becomes LF.
std::string TextModeContents(std::string_view bytes);

// Reads a script's text one byte at a time, as the runner does.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view text) : text_(text) {}

    // Reads until the marker has just been read; false when the text ends
    // first. A byte that breaks a partial match is not tested again as the
    // start of a new match (in "00x" the marker "0x" is not found).
    bool SkipToMarker(std::string_view marker);
    // The next n characters; fewer at the end of the text.
    std::string Read(size_t n);
    // Where the next byte is read, and the line a position is on (from 1).
    // Lines are counted on from the position asked last, so asking in
    // order costs no more than one pass over the text.
    size_t Position() const { return at_; }
    int LineAt(size_t position) const;
    std::string_view Text() const { return text_; }

private:
    std::string_view text_;
    size_t at_ = 0;
    mutable size_t countedTo_ = 0;
    mutable int newlinesBefore_ = 0;
};

// One record of a script as the check read it.
struct ScriptRecord {
    bool write = true;  // "SET"; false: "OUT"
    bool autoIncrement = false;
    uint8_t count = 0;
    uint8_t reg = 0;
    std::vector<uint8_t> data;  // "SET": count bytes, at least one
    int line = 0;
};

// The whole script read and checked before anything runs: its records up to
// "END" or the end of the text, or what is wrong with it, naming the line
// (a record word other than SET, OUT and END, a record cut short, a value
// that is not hex). The records are empty when something is wrong.
struct CheckedScript {
    std::vector<ScriptRecord> records;
    std::string error;
};
CheckedScript CheckRegisterScript(std::string_view fileBytes);

// Writes count bytes of data (at least one, even for a count of 0) from
// register reg on, or all to reg without auto-increment; each write is
// followed by a wait of 120 delay units. Stops at a write that does not go
// through and gives its register; nothing when every write went.
std::optional<uint8_t> RegWriteRun(BoardBus bus, uint8_t reg, bool autoIncrement, int count,
                                   const uint8_t* data);

// The output's fixed parts.
std::string_view ScriptOutputHeader();  // 20 lines, CR LF, Big5
std::string PatternLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes);
std::string ScriptRecordLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes);

// Runs a script (the file's bytes) against the chip. The script is checked
// whole first: one that is wrong writes nothing. chooseOutput is asked once,
// at the first "OUT" record; the output file's bytes collect in output (left
// empty when no "OUT" record came or no output was chosen). A write or read
// that fails stops the run and leaves the output empty: only a whole run has
// an output to save. Each record is one bus operation: another program may
// take the printer port between two of them, and a record it keeps the port
// from stops the run there, the records before it sent.
struct ScriptRun {
    bool whole = false;
    // What to tell the user: what was wrong or what failed, naming the line;
    // "" for a whole run, and for a run that another program's hold of the
    // printer port stopped before it sent anything (the link told that).
    // One stopped so after some records names where and what was sent.
    std::string message;
};
ScriptRun RunRegisterScript(std::string_view fileBytes, BoardBus bus,
                            const std::function<ScriptOutput()>& chooseOutput, std::string& output);

}  // namespace vex
