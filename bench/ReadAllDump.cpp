/*
 * Reads every register of a scaler into the dump text, walking ranges and pages in a fixed order.
 * Run stores the effective ScalerType and ModelSlot in scalerType_ and slot_, which DumpSection
 * and DumpPort then rely on, so those two only work inside a Run. DumpSection reads plain
 * registers one at a time and hands each access-port index register to DumpPort. DumpPort holds
 * the bus mutex while it saves the index, reads the sub-registers through DumpBankedPort or
 * DumpAccessPort, writes both lines and puts the index back.
 */
#include "bench/ReadAllDump.h"

#include <algorithm>
#include <mutex>

#include "link/AccessPortTable.h"
#include "link/BoardLink.h"
#include "platform/Clock.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr int kPortPageWaitMs = 1;
constexpr int kDumpBankStepWaitMs = 5;
constexpr uint8_t kPortGateRegister = 0xC2;  // bit 0 closes the page-2 port at 0xC3
constexpr uint8_t kGatedPort = 0xC3;
constexpr int kGatedPortPage = 2;

// The two families with pages, and a ScalerType of none counted as the
// model its slot names (the 17-page 6695HF).
constexpr uint8_t kFirstWideFamily = 8;
constexpr uint8_t kStandInType = 9;

// Any ScalerType above 10 is handled as 9, which puts it in the wide family with 9's banked port.
uint8_t EffectiveType(uint8_t scalerType) { return scalerType <= 10 ? scalerType : kStandInType; }
bool IsWideFamily(uint8_t scalerType) { return EffectiveType(scalerType) >= kFirstWideFamily; }

struct BankedPort {
    uint8_t bankRegister;
    uint8_t indexRegister;
    uint8_t dataRegister;
    std::array<int, 4> lengths;
};

// The banked port of a ScalerType's family, nullptr for none.
const BankedPort* BankedPortOf(uint8_t scalerType) {
    // Each entry gives the bank, index and data register, then the byte count of banks 0 to 3; a
    // narrow read gives 23+23+144+1 = 191 bytes. The two wide entries differ only in bank 0, 23
    // against 24.
    static constexpr BankedPort kNarrow{0xE4, 0xE6, 0xE7, {23, 23, 144, 1}};
    static constexpr BankedPort kWide6690{0xC7, 0xC9, 0xCA, {23, 26, 144, 1}};
    static constexpr BankedPort kWide{0xC7, 0xC9, 0xCA, {24, 26, 144, 1}};
    const uint8_t type = EffectiveType(scalerType);
    if (type >= 4 && type <= 7) return &kNarrow;
    if (type == 8) return &kWide6690;
    if (type == 9 || type == 10) return &kWide;
    return nullptr;
}

}  // namespace

// Registers reading 0x10, 0x11 … 0x17 count up and fail, as does one byte repeated at 1 to 8; r[i
// - 1] + 1 is an int, so 0xFF then 0x00 breaks a count.
bool ReadAllLinkAnswers(std::span<const uint8_t, 16> r) {
    bool same = true;
    for (int i = 2; i <= 8; ++i) same = same && r[i] == r[1];
    bool counting = true;
    for (int i = 1; i <= 7; ++i) counting = counting && r[i] == r[i - 1] + 1;
    return !same && !counting;
}

bool IsBankedPortReg(uint8_t scalerType, int reg, int page) {
    const uint8_t type = EffectiveType(scalerType);
    if (type >= 4 && type <= 7) return (reg == 0xE6 || reg == 0xE7) && page == 0;
    if (type >= 8 && type <= 10) return (reg == 0xC9 || reg == 0xCA) && page == 7;
    return false;
}

namespace {
// "0x" and a byte's two lower-case digits, as the dump file writes them.
std::string DumpByte(unsigned value) { return "0x" + platform::HexText(value & 0xFF, 2, platform::HexCase::Lower); }
}  // namespace

std::string DumpHeaderLine(int32_t modelSlot) { return "_ScalerType " + DumpByte(static_cast<unsigned>(modelSlot)) + "#"; }

std::string DumpRegisterLine(int reg, uint8_t value) { return "_" + DumpByte(static_cast<unsigned>(reg)) + ":" + DumpByte(value); }

// Each value adds at most five characters ("0x", two digits, a comma), hence the reserve.
std::string DumpPortLine(int dataRegister, std::span<const uint8_t> values) {
    std::string line = "_" + DumpByte(static_cast<unsigned>(dataRegister)) + ":";
    line.reserve(line.size() + 5 * values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += ',';
        line += DumpByte(values[i]);
    }
    return line;
}

ReadAllDump::ReadAllDump(BoardLink& link, platform::Clock& clock) : link_(link), clock_(clock) {}

bool ReadAllDump::CheckLink(int linkChoice) {
    link_.McuStop(linkChoice);
    std::array<uint8_t, 16> registers{};
    link_.RegRead(0x00, 16, true, registers);
    return ReadAllLinkAnswers(registers);
}

uint8_t ReadAllDump::ReadOne(uint8_t reg) {
    // One register per request: a longer USB read would also touch the
    // registers after it, and a port's data register among them would move
    // its index.
    std::array<uint8_t, 1> value{};
    link_.RegReadLong(reg, 1, false, value);
    return value[0];
}

// The page register written is the one Run uses for the family, 0x9F wide or 0xA0 narrow. A length
// of 0 or less reads nothing.
std::vector<uint8_t> ReadAllDump::DumpAccessPort(int page, uint8_t startValue, uint8_t indexRegister, int length) {
    std::lock_guard lock(link_.BusMutex());
    // Models without a page register have a plain register at 0xA0: a
    // read-only dump must not write to it.
    if (AccessPortPageCount(slot_) > 1) {
        link_.RegWrite(IsWideFamily(scalerType_) ? 0x9F : 0xA0, static_cast<uint8_t>(page));
        clock_.Sleep(kPortPageWaitMs);
    }
    link_.RegWrite(indexRegister, startValue);
    std::vector<uint8_t> values(static_cast<size_t>(std::max(length, 0)));
    if (!values.empty()) {
        link_.RegReadLong(static_cast<uint8_t>(indexRegister + 1), length, false, values);
    }
    return values;
}

std::vector<uint8_t> ReadAllDump::DumpBankedPort(uint8_t scalerType) {
    const BankedPort* port = BankedPortOf(scalerType);
    if (port == nullptr) return {};
    std::lock_guard lock(link_.BusMutex());
    const uint8_t savedBank = ReadOne(port->bankRegister);
    clock_.Sleep(kDumpBankStepWaitMs);
    std::vector<uint8_t> values;
    for (int bank = 0; bank < 4; ++bank) {
        // Only the low two bits pick the bank and the upper six keep their saved value: a saved
        // 0x4D writes 0x4C to 0x4F in turn and 0x4D again at the end.
        link_.RegWrite(port->bankRegister, static_cast<uint8_t>((savedBank & 0xFC) | bank));
        clock_.Sleep(kDumpBankStepWaitMs);
        link_.RegWrite(port->indexRegister, 0);
        clock_.Sleep(kDumpBankStepWaitMs);
        const int length = port->lengths[static_cast<size_t>(bank)];
        std::vector<uint8_t> bankValues(static_cast<size_t>(length));
        link_.RegReadLong(port->dataRegister, length, false, bankValues);
        values.insert(values.end(), bankValues.begin(), bankValues.end());
        if (bank < 3) clock_.Sleep(kDumpBankStepWaitMs);
    }
    link_.RegWrite(port->bankRegister, savedBank);
    return values;
}

void ReadAllDump::DumpPort(int reg, const Section& section, std::string& out) {
    // The whole port is one bus operation: no other transfer may move its
    // index between the selection and the reads.
    std::lock_guard lock(link_.BusMutex());
    const auto index = static_cast<uint8_t>(reg);
    // Read first so the last write can restore it; the dump logs the value read after the port.
    const uint8_t savedIndex = ReadOne(index);
    std::vector<uint8_t> values;
    if (IsBankedPortReg(scalerType_, reg, section.bankedPage)) {
        values = DumpBankedPort(scalerType_);
    } else {
        const AccessPortFound port = FindAccessPort(slot_, section.pageMask, reg);
        // Only port 0xC3 on page 2 of the wide family is gated: bit 0 of 0xC2 is cleared for the
        // read and the whole saved byte written back after.
        const bool gated = IsWideFamily(scalerType_) && section.portPage == kGatedPortPage && reg == kGatedPort;
        uint8_t savedGate = 0;
        if (gated) {
            savedGate = ReadOne(kPortGateRegister);
            link_.RegWrite(kPortGateRegister, static_cast<uint8_t>(savedGate & ~0x01));
        }
        values = DumpAccessPort(section.portPage, port.startValue, index, port.length);
        if (gated) link_.RegWrite(kPortGateRegister, savedGate);
    }
    const uint8_t indexAfter = ReadOne(index);
    out += DumpRegisterLine(reg, indexAfter);
    out += kLineEnd;
    out += DumpPortLine(reg + 1, values);
    out += kLineEnd;
    link_.RegWrite(index, savedIndex);
}

void ReadAllDump::Step(const Progress& progress) {
    progressDone_ += progressStep_;
    // The share is truncated and reported whenever it is a multiple of 5, so a value can repeat:
    // with a step of 100 / 256, percent 0 is reported after each of the first two registers.
    const int percent = static_cast<int>(progressDone_);
    if (percent % 5 == 0 && progress) progress(percent);
}

void ReadAllDump::DumpSection(const Section& section, std::string& out, const Progress& progress) {
    int reg = section.first;
    while (reg <= section.last) {
        // A port's index and data register are taken as a pair, so the walk skips two and counts
        // no progress for them; a port at section.last still reads one register past it.
        if (IsAccessPortReg(slot_, reg, section.pageMask)) {
            DumpPort(reg, section, out);
            reg += 2;
            continue;
        }
        out += DumpRegisterLine(reg, ReadOne(static_cast<uint8_t>(reg)));
        out += kLineEnd;
        Step(progress);
        ++reg;
    }
}

std::string ReadAllDump::Run(uint8_t scalerType, int32_t modelSlot, const Progress& progress) {
    scalerType_ = EffectiveType(scalerType);
    slot_ = modelSlot;
    const int pages = AccessPortPageCount(modelSlot);
    const bool wide = IsWideFamily(scalerType_);
    // The paged range of the family: 0xA0-0xDF behind register 0xA0, or
    // 0x9F-0xFF behind register 0x9F.
    const int pagedFirst = wide ? 0x9F : 0xA0;
    const int pagedLast = wide ? 0xFF : 0xDF;
    // One unit per plain register: with one page it is 256 for either family; a paged narrow model
    // has 160 below 0xA0, 64 per page and 32 global registers.
    const float units = wide ? 96.0f * pages + 160.0f : 64.0f * pages + 192.0f;
    progressStep_ = 100.0f / units;
    progressDone_ = 0;

    std::string out = DumpHeaderLine(modelSlot);
    out += kLineEnd;
    const bool sections = pages > 1;
    DumpSection({0x00, sections ? pagedFirst - 1 : 0xFF, 1, 0, 0}, out, progress);
    if (sections) {
        const auto pageRegister = static_cast<uint8_t>(pagedFirst);
        for (int page = 0; page < pages; ++page) {
            out += "_Page" + std::to_string(page) + ")";
            out += kLineEnd;
            // The page register is also the first register of each page section, so it is dumped
            // holding the page just written.
            link_.RegWrite(pageRegister, static_cast<uint8_t>(page));
            DumpSection({pagedFirst, pagedLast, 1u << page, page, page}, out, progress);
        }
        if (!wide) {
            // The global registers, read with the last page selected.
            const int last = pages - 1;
            out += "_Glo)";
            out += kLineEnd;
            // A bankedPage of 0 makes the narrow family's 0xE6/0xE7, which fall in this range,
            // read bank by bank here.
            DumpSection({0xE0, 0xFF, 1u << last, last, 0}, out, progress);
        }
    }
    if (progress) progress(100);
    return out;
}

}  // namespace vex
