#pragma once
// The read-all dump: every register of the scaler model, all pages and every
// sub-register of its access ports, as the text of "ReadAllRegister.txt".
// Free of widgets: it reads through the board link and reports its progress
// to a callback, which the window uses to move its bar and repaint.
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
#include <span>
#include <string>
#include <vector>

namespace platform {
class Clock;
}

namespace vex {

class BoardLink;

inline constexpr const char* kReadAllDumpName = "ReadAllRegister.txt";

// The link check of the dump on registers 0x00-0x0F read in one run: a bus
// that answers nothing gives the same byte for registers 1 to 8, or 0 to 7
// counting up by one (0xFF is never followed).
bool ReadAllLinkAnswers(std::span<const uint8_t, 16> registers);

// Register reg of a page is read bank by bank: 0xE6/0xE7 on page 0 of the
// ScalerType 4-7 family, 0xC9/0xCA on page 7 of the 8-10 family.
bool IsBankedPortReg(uint8_t scalerType, int reg, int page);

// The lines of the format, without their line ends.
std::string DumpHeaderLine(int32_t modelSlot);
std::string DumpRegisterLine(int reg, uint8_t value);
std::string DumpPortLine(int dataRegister, std::span<const uint8_t> values);

class ReadAllDump {
public:
    // The percentage done, at 0 %, at each multiple of 5 % and at 100 %.
    // Never called while the bus is held.
    using Progress = std::function<void(int percent)>;

    ReadAllDump(BoardLink& link, platform::Clock& clock);

    // Halts the MCU over `linkChoice` and checks that registers 0x00-0x0F
    // read as a chip would give them.
    bool CheckLink(int linkChoice);

    // Dumps the model of scalerType (ModelSlot modelSlot): the text of the
    // file. A ScalerType outside 0-10 dumps as the 17-page family.
    std::string Run(uint8_t scalerType, int32_t modelSlot, const Progress& progress);

    // One port's sub-registers: selects the page (models with a page
    // register only), writes the start value to the index register and reads
    // length bytes from the data register.
    std::vector<uint8_t> DumpAccessPort(int page, uint8_t startValue, uint8_t indexRegister, int length);
    // A banked port of the family, bank 0 to 3 one after the other; empty
    // for a ScalerType without one. Restores the bank register.
    std::vector<uint8_t> DumpBankedPort(uint8_t scalerType);

private:
    struct Section {
        int first;
        int last;
        uint32_t pageMask;
        int portPage;    // the page the ports select
        int bankedPage;  // the page the banked test sees
    };
    void DumpSection(const Section& section, std::string& out, const Progress& progress);
    void DumpPort(int reg, const Section& section, std::string& out);
    uint8_t ReadOne(uint8_t reg);
    void Step(const Progress& progress);

    BoardLink& link_;
    platform::Clock& clock_;
    uint8_t scalerType_ = 0;
    int32_t slot_ = 0;
    float progressStep_ = 0;
    float progressDone_ = 0;
};

}  // namespace vex
