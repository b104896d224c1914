#pragma once
// Register scripts (".pro"): a header ended by "*/" and a newline, then
// records, each an underscore and a record word:
//   _SET, 0xCC, _A|_N, 0xRR, 0xDD, ...   writes CC data bytes from RR on
//   _OUT, 0xCC, _A|_N, 0xRR,             reads CC registers from RR and logs them
// and any other word ends the script. Tokens are found by searching forward
// for their marker ("_" or "0x"), so everything between them is skipped.
// What the "OUT" records read goes to a test-pattern file (".pat") or to a new
// script that writes the values back (".pro").

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vex {

class BoardLink;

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

private:
    std::string_view text_;
    size_t at_ = 0;
};

// Writes count bytes of data (at least one, even for a count of 0) from
// register reg on, or all to reg without auto-increment; each write is
// followed by a wait of 120 delay units.
void RegWriteRun(BoardLink& link, uint8_t reg, bool autoIncrement, int count, const uint8_t* data);

// The output's fixed parts.
std::string_view ScriptOutputHeader();  // 20 lines, CR LF, Big5
std::string PatternLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes);
std::string ScriptRecordLine(bool autoIncrement, uint8_t count, uint8_t reg, const uint8_t* bytes);

// Runs a script (the file's bytes) against the chip. chooseOutput is asked
// once, at the first "OUT" record; the output file's bytes collect in output
// (left empty when no "OUT" record came or no output was chosen). A record
// that the end of the text cuts short ends the run without its bus access.
void RunRegisterScript(std::string_view fileBytes, BoardLink& link, const std::function<ScriptOutput()>& chooseOutput,
                       std::string& output);

}  // namespace vex
