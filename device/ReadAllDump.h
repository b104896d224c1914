#pragma once
// The read-all dump: every register of the scaler model, all pages and every
// sub-register of its access ports, as the text of "ReadAllRegister.txt".
// Free of widgets: it reads through the board's handle and reports its progress
// to a callback, which the window uses to move its bar and repaint. A read
// or write the link reports as failed ends the dump there, with no text: a
// value that did not come through is never written to the file.
//
// The text, one line each, every line ending in CR LF:
//   _ScalerType 0x0a#            the ModelSlot
//   _0x12:0x34                   a plain register and its value
//   _0x8b:0x05                   a port's index register, read after the port
//   _0x8c:0x01,0x02,...          its data register and the sub-registers
//   _Page3)                      a page section (models with pages)
//   _Glo)                        the global section of the 8-page models
// A data line of a port of length 0 ends at the colon.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

class BoardLink;
class LinkKind;

inline constexpr const char* kReadAllDumpName = "ReadAllRegister.txt";

// The link check of the dump on registers 0x00-0x0F read in one run: a bus
// that answers nothing gives the same byte for registers 1 to 8, or 0 to 7
// counting up by one (0xFF is never followed).
bool ReadAllLinkAnswers(std::span<const uint8_t, 16> registers);

// Register reg of a page is read bank by bank: it is the index or data
// register of the model's banked port on its page (page 0 standing for the
// non-paged run and the global section).
bool IsBankedPortReg(uint8_t scalerType, int reg, int page);

// The lines of the format, without their line ends.
std::string DumpHeaderLine(int32_t modelSlot);
std::string DumpRegisterLine(int reg, uint8_t value);
std::string DumpPortLine(int dataRegister, std::span<const uint8_t> values);

// Where a dump stopped: the register whose read or write failed (a write:
// a page select, a port's index, gate or bank), and the section it was in (a
// page, the global section of the 8-page models, or the registers before
// the pages).
struct DumpFailure {
    enum class Section { Common, Page, Global };
    enum class Access { Read, Write };
    int reg = 0;
    Section section = Section::Common;
    int page = 0;
    Access access = Access::Read;
};
// The message for the user: "Read failed at register 0x3C on page 5: ...",
// or "Write failed at register 0x9F on page 5: ..." for a write.
std::string DumpFailureText(const DumpFailure& failure);

// A dump's file text, or where it failed (and then no text).
struct DumpResult {
    std::string text;
    std::optional<DumpFailure> failure;
};

class ReadAllDump {
public:
    // The percentage done, at 0 %, at each multiple of 5 % and at 100 %.
    // Never called while the bus is held.
    using Progress = std::function<void(int percent)>;

    ReadAllDump(BoardBus bus, platform::Clock& clock);

    // The dump's start: the halt with the link check, then CheckLink, tried
    // once more after another halt; false when the link does not answer.
    bool HaltAndCheckLink(LinkKind linkChoice);

    // Dumps the model of scalerType (ModelSlot modelSlot): the text of the
    // file, or where it stopped. A ScalerType outside 0-10 dumps as the
    // 17-page family. A port whose read failed still gets back the index,
    // bank and gate registers saved before.
    DumpResult Run(uint8_t scalerType, int32_t modelSlot, const Progress& progress);

private:
    // Halts the MCU over `linkChoice` and checks that registers 0x00-0x0F
    // came through and read as a chip would give them.
    bool CheckLink(LinkKind linkChoice);

    struct Section {
        int first;
        int last;
        uint32_t pageMask;
        int portPage;    // the page the ports select
        int bankedPage;  // the page the banked test sees
        DumpFailure::Section name;
        int page;  // of a Page section
    };
    void DumpSection(const Section& section, std::string& out, const Progress& progress);
    void DumpPort(int reg, const Section& section, std::string& out);
    // One port's sub-registers: selects the page (models with a page
    // register only), writes the start value to the index register and reads
    // length bytes from the data register.
    std::vector<uint8_t> DumpAccessPort(int page, uint8_t startValue, uint8_t indexRegister, int length);
    // The family's banked port, bank 0 to 3 one after the other; empty for a
    // ScalerType without one. Restores the bank register.
    std::vector<uint8_t> DumpBankedPort();
    // The transfers: each notes the first one that failed (and where),
    // after which the dump stops; false when this one failed.
    bool ReadOne(uint8_t reg, uint8_t& value);
    bool ReadMany(uint8_t reg, std::span<uint8_t> values);
    bool Write(uint8_t reg, uint8_t value);
    bool Failed(uint8_t reg, DumpFailure::Access access);
    void Step(const Progress& progress);

    BoardLink& link_;
    platform::Clock& clock_;
    uint8_t scalerType_ = 0;
    int32_t slot_ = 0;
    float progressStep_ = 0;
    float progressDone_ = 0;
    // The section being dumped, and the first transfer that failed.
    DumpFailure at_;
    std::optional<DumpFailure> failure_;
};

}  // namespace vex
