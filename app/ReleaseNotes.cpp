/*
 * Holds each version's release notes in a fixed table and turns one version's entry into text
 * lines. AllNotes builds the table once, on its first call, as a function-local static.
 * ReleaseNoteLines searches it by exact version string and uses AddNumbered to number the
 * corrections and the new functions, each list from 1. A version not in the table gives no lines
 * at all.
 */
#include "app/ReleaseNotes.h"

namespace vex {

namespace {

// One version's notes: its name exactly as ReleaseNoteLines matches it, and its two lists in
// display order. The string_views point into string literals, so they stay valid for the whole
// program.
struct VersionNotes {
    std::string_view version;
    std::vector<std::string_view> corrections;
    std::vector<std::string_view> newFunctions;
};

// The table is built on the first call and shared by every later one; C++ makes that first
// initialization thread-safe. Versions are listed oldest first, and the search stops at the first
// match, so a name listed twice would only ever find its first entry.
const std::vector<VersionNotes>& AllNotes() {
    static const std::vector<VersionNotes> notes = {
        {"V5.0",
         {
             "A page read over the printer port stopped at the first register without acknowledge; "
             "the register is now marked and the read goes on.",
             "The Control Register grid kept the values of the previous page after a failed read; it is "
             "now cleared first.",
             "Register scripts written with lower-case hex digits were rejected.",
         },
         {
             "USB bridge link beside the printer port and RS-232.",
             "Page files: save a whole register page and load it back.",
             "Register help: the meaning of the selected register and its bits.",
             "Grid compare between the board and a saved page file.",
         }},
        {"V5.1",
         {
             "The baud rate chosen in the connection window was not kept for the next start.",
             "The IIC Device tab wrote one byte too many at the end of a block.",
         },
         {
             "Read-all dump: every page of the scaler into one text file.",
         }},
        {"V5.2",
         {
             "A USB bridge unplugged during a page read left the program waiting; the read now ends "
             "with \"No USB Device\".",
             "The bit editor showed bit 7 on the right.",
             "Timing measurement gave a wrong vertical frequency for interlaced inputs.",
         },
         {
             "Timing Control tab with the timing information panel.",
             "Bit-editor window for one register.",
             "Access-port window for the indirect registers.",
             "Compare-all windows: every page against a set of page files.",
         }},
        {"V6.0",
         {
             "The serial-flash ISP verified only the first 64 KB of the image.",
             "Model detection took an unpowered board for the first scaler model.",
         },
         {
             "Serial Flash window: erase, program and verify the scaler's flash over the bench link.",
             "MCU ISP with bank images and their checksums.",
         }},
        {"V6.1",
         {
             "The ISP window kept the buffer of a file that could not be read.",
             "The checksum of an image shorter than its bank now counts the 0xFF filling.",
         },
         {
             "EDID editor: read, edit and write the EDID EEPROM (base block, CEA-861 extension, "
             "detailed timings).",
             "1-to-4 writer: programs four boards in one run.",
         }},
        {"V6.2",
         {
             "The EDID editor wrote the extension block without its checksum byte.",
             "Closing the main window during an ISP run left the board in ISP mode.",
             "The register script runner stopped at the first blank line.",
         },
         {
             "Debug-message monitor: shows the MCU's debug messages while the bench works.",
             "Debug Message tab: filter the messages and save them to a file.",
             "HDCP key writer.",
             "Gamma and dither tools.",
         }},
        {"V6.3",
         {
             "The debug-message monitor and a page read could interleave their transfers on the bus; "
             "the bus now serves one at a time.",
             "The RS-232 link did not discard stale bytes before sending a new frame.",
             "The OSD window tool lost its position values after a model change.",
         },
         {
             "Phase Search tab: SDRAM phase search, with a window for setting the phase by hand.",
             "DCC tool.",
             "Overdrive table editor: load, edit, save and write the overdrive table.",
         }},
        {"V6.4",
         {
             "Choosing the USB link without a bridge now reports \"No USB Device\" instead of failing "
             "silently.",
             "The custom slave address of the connection window accepted more than two hex digits.",
             "Grid compare marked equal registers as different after a model change.",
         },
         {
             "Advanced-settings window.",
             "Compare write-back: writes the file's values of the differing registers to the board.",
             "Full register help, unlocked by a password.",
             "Hot key that opens the ISP window from the main window.",
         }},
    };
    return notes;
}

// Appends each item as "N. text", counting from 1 on each call, so corrections and new functions
// are numbered separately. An empty list adds no lines.
void AddNumbered(std::vector<std::string>& lines, const std::vector<std::string_view>& items) {
    int number = 1;
    for (std::string_view item : items) lines.push_back(std::to_string(number++) + ". " + std::string(item));
}

}  // namespace

// Matching is exact and case-sensitive: "V6.4" finds its entry, while "v6.4" or "6.4" gives an
// empty vector. For "V5.1" the result is eight lines: the heading "[V5.1 Patch Information]", a
// blank line, "Corrections:", two numbered items, a blank line, "New functions:" and one numbered
// item.
std::vector<std::string> ReleaseNoteLines(std::string_view version) {
    for (const VersionNotes& notes : AllNotes()) {
        if (notes.version != version) continue;
        std::vector<std::string> lines;
        lines.push_back("[" + std::string(version) + " Patch Information]");
        // Blank lines separate the heading from the corrections, and the corrections from the new
        // functions.
        lines.emplace_back();
        lines.emplace_back("Corrections:");
        AddNumbered(lines, notes.corrections);
        lines.emplace_back();
        lines.emplace_back("New functions:");
        AddNumbered(lines, notes.newFunctions);
        return lines;
    }
    return {};
}

}  // namespace vex
