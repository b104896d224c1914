/*
 * Builds the read-all dump text register by register: Run sets the model, resets the failure and
 * the progress, then calls DumpSection for the registers before the pages, for each page after
 * writing the page register, and for the global section. DumpSection reads plain registers one at
 * a time and hands each access-port register pair to DumpPort. DumpPort saves the index, reads the
 * sub-registers through DumpAccessPort or DumpBankedPort, and restores what it changed. Every
 * transfer goes through ReadOne, ReadMany or Write, which record the first failure in failure_;
 * each loop checks it and stops, and Run then returns no text.
 */
#include "device/ReadAllDump.h"

#include <algorithm>
#include <mutex>

#include "device/BoardBusLink.h"
#include "link/AccessPortTable.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"

namespace vex {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr int kPortPageWaitMs = 1;
constexpr int kDumpBankStepWaitMs = 5;

}  // namespace

// Same needs bytes 2-8 all equal to byte 1; counting needs bytes 0-7 each one above the byte
// before. The sum is compared as int, so 0xFF+1 is 256 and never matches a following 0x00.
// Example: 0x10,0x11,...,0x17 counts up and fails the check; bytes 9-15 are never looked at.
bool ReadAllLinkAnswers(std::span<const uint8_t, 16> r) {
    bool same = true;
    for (int i = 2; i <= 8; ++i) same = same && r[i] == r[1];
    bool counting = true;
    for (int i = 1; i <= 7; ++i) counting = counting && r[i] == r[i - 1] + 1;
    return !same && !counting;
}

bool IsBankedPortReg(uint8_t scalerType, int reg, int page) {
    const BankedPort* port = ScalerModelRowOrFallback(scalerType).bankedPort;
    if (port == nullptr) return false;
    // The non-paged run and the global section are read as page 0.
    const int bankedPage = port->global ? 0 : port->page;
    return (reg == port->indexRegister || reg == port->dataRegister) && page == bankedPage;
}

namespace {
// "0x" and a byte's two lower-case digits, as the dump file writes them.
std::string DumpByte(unsigned value) { return "0x" + platform::HexText(value & 0xFF, 2, platform::HexCase::Lower); }
}  // namespace

// DumpByte keeps the low byte only: slot 10 gives "_ScalerType 0x0a#", and slot 0x10A gives the
// same line.
std::string DumpHeaderLine(int32_t modelSlot) { return "_ScalerType " + DumpByte(static_cast<unsigned>(modelSlot)) + "#"; }

std::string DumpRegisterLine(int reg, uint8_t value) { return "_" + DumpByte(static_cast<unsigned>(reg)) + ":" + DumpByte(value); }

std::string DumpPortLine(int dataRegister, std::span<const uint8_t> values) {
    std::string line = "_" + DumpByte(static_cast<unsigned>(dataRegister)) + ":";
    // Five characters per value: "0x", two digits and a comma, with one comma fewer than there are
    // values.
    line.reserve(line.size() + 5 * values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += ',';
        line += DumpByte(values[i]);
    }
    return line;
}

std::string DumpFailureText(const DumpFailure& failure) {
    std::string text = (failure.access == DumpFailure::Access::Write ? "Write" : "Read");
    text += " failed at register 0x" + HexByte(static_cast<uint8_t>(failure.reg));
    switch (failure.section) {
        case DumpFailure::Section::Page:
            text += " on page " + std::to_string(failure.page);
            break;
        case DumpFailure::Section::Global:
            text += " in the global section";
            break;
        // The registers before the pages name only the register, with no section.
        case DumpFailure::Section::Common:
            break;
    }
    return text + ": the dump stopped there and wrote no file.";
}

ReadAllDump::ReadAllDump(BoardBus bus, platform::Clock& clock) : link_(LinkBehind(bus)), clock_(clock) {}

bool ReadAllDump::CheckLink(LinkKind linkChoice) {
    link_.McuStop(linkChoice);
    std::array<uint8_t, 16> registers{};
    const bool read = link_.RegRead(0x00, 16, true, registers);
    return read && ReadAllLinkAnswers(registers);
}

// McuStopAndCheck comes first, and each CheckLink halts again before its read, so the retry halts
// twice before it reads 0x00-0x0F once more.
bool ReadAllDump::HaltAndCheckLink(LinkKind linkChoice) {
    link_.McuStopAndCheck(linkChoice);
    if (CheckLink(linkChoice)) return true;
    link_.McuStop(linkChoice);
    return CheckLink(linkChoice);
}

bool ReadAllDump::Failed(uint8_t reg, DumpFailure::Access access) {
    // The first failure is where the dump stopped; the restores after it
    // may fail as well.
    if (!failure_) {
        // at_ carries the section and page that DumpSection or Run set; only reg and access come
        // from the transfer itself.
        failure_ = at_;
        failure_->reg = reg;
        failure_->access = access;
    }
    // Always false, so a caller's `link call || Failed(...)` gives false on failure.
    return false;
}

bool ReadAllDump::ReadMany(uint8_t reg, std::span<uint8_t> values) {
    return link_.RegReadLong(reg, static_cast<int>(values.size()), false, values) ||
           Failed(reg, DumpFailure::Access::Read);
}

bool ReadAllDump::ReadOne(uint8_t reg, uint8_t& value) {
    // One register per request: a longer USB read would also touch the
    // registers after it, and a port's data register among them would move
    // its index.
    std::array<uint8_t, 1> one{};
    const bool read = ReadMany(reg, one);
    value = one[0];
    return read;
}

bool ReadAllDump::Write(uint8_t reg, uint8_t value) {
    return link_.RegWrite(reg, value) || Failed(reg, DumpFailure::Access::Write);
}

std::vector<uint8_t> ReadAllDump::DumpAccessPort(int page, uint8_t startValue, uint8_t indexRegister, int length) {
    // DumpPort already holds this lock when it calls here, so BusMutex must allow the same thread
    // to take it again.
    std::lock_guard lock(link_.BusMutex());
    // Models without a page register have a plain register at 0xA0: a
    // read-only dump must not write to it.
    if (AccessPortPageCount(slot_) > 1) {
        if (!Write(ScalerModelRowOrFallback(scalerType_).pageSelectRegister, static_cast<uint8_t>(page))) return {};
        clock_.Sleep(kPortPageWaitMs);
    }
    if (!Write(indexRegister, startValue)) return {};
    // A negative length reads nothing and gives an empty data line. A failed ReadMany still
    // returns the vector, but failure_ is then set and DumpPort writes no lines.
    std::vector<uint8_t> values(static_cast<size_t>(std::max(length, 0)));
    if (!values.empty()) ReadMany(static_cast<uint8_t>(indexRegister + 1), values);
    return values;
}

std::vector<uint8_t> ReadAllDump::DumpBankedPort() {
    const BankedPort* port = ScalerModelRowOrFallback(scalerType_).bankedPort;
    if (port == nullptr) return {};
    std::lock_guard lock(link_.BusMutex());
    uint8_t savedBank = 0;
    if (!ReadOne(port->bankRegister, savedBank)) return {};
    clock_.Sleep(kDumpBankStepWaitMs);
    std::vector<uint8_t> values;
    for (int bank = 0; bank < 4; ++bank) {
        // Only the bank bits change, and the register's other bits keep their saved value: bank 2
        // with a saved 0xF1 writes (0xF1 & ~kBankBits) | 2.
        if (!Write(port->bankRegister, static_cast<uint8_t>((savedBank & ~kBankBits) | bank))) break;
        clock_.Sleep(kDumpBankStepWaitMs);
        if (!Write(port->indexRegister, 0)) break;
        clock_.Sleep(kDumpBankStepWaitMs);
        const int length = port->bankLengths[static_cast<size_t>(bank)];
        std::vector<uint8_t> bankValues(static_cast<size_t>(length));
        if (!ReadMany(port->dataRegister, bankValues)) break;
        values.insert(values.end(), bankValues.begin(), bankValues.end());
        if (bank < 3) clock_.Sleep(kDumpBankStepWaitMs);
    }
    // Written back even after a break, so the chip returns to its saved bank; a failure here is
    // recorded only if none came before it.
    Write(port->bankRegister, savedBank);
    return values;
}

void ReadAllDump::DumpPort(int reg, const Section& section, std::string& out) {
    // The whole port is one bus operation: no other transfer may move its
    // index between the selection and the reads.
    std::lock_guard lock(link_.BusMutex());
    const auto index = static_cast<uint8_t>(reg);
    uint8_t savedIndex = 0;
    if (!ReadOne(index, savedIndex)) return;
    std::vector<uint8_t> values;
    if (IsBankedPortReg(scalerType_, reg, section.bankedPage)) {
        values = DumpBankedPort();
    } else {
        const AccessPortFound port = FindAccessPort(slot_, section.pageMask, reg);
        const GatedPort* gate = ScalerModelRowOrFallback(scalerType_).gatedPort;
        // Only the gate's index register on the gate's page is gated: bit 0 of the gate register
        // is cleared for the read, and the saved value is written back after it.
        const bool gated = gate != nullptr && section.portPage == gate->page && reg == gate->indexRegister;
        uint8_t savedGate = 0;
        if (gated) {
            if (!ReadOne(gate->gateRegister, savedGate)) return;
            Write(gate->gateRegister, static_cast<uint8_t>(savedGate & ~0x01));
        }
        // Skipped when clearing the gate failed; the gate is still written back.
        if (!failure_) values = DumpAccessPort(section.portPage, port.startValue, index, port.length);
        if (gated) Write(gate->gateRegister, savedGate);
    }
    uint8_t indexAfter = 0;
    // The index is read again after the port, so its line shows where the reads left it, not the
    // saved value. Both lines are left out after any failure.
    if (!failure_ && ReadOne(index, indexAfter)) {
        out += DumpRegisterLine(reg, indexAfter);
        out += kLineEnd;
        out += DumpPortLine(reg + 1, values);
        out += kLineEnd;
    }
    // Given back also after a failure: the port's selection may have moved it.
    Write(index, savedIndex);
}

void ReadAllDump::Step(const Progress& progress) {
    progressDone_ += progressStep_;
    const int percent = static_cast<int>(progressDone_);
    // percent is the truncated running total, so the callback fires on every register while the
    // total stays at a multiple of 5. At 0 % it runs for each register until the total reaches 1.
    if (percent % 5 == 0 && progress) progress(percent);
}

void ReadAllDump::DumpSection(const Section& section, std::string& out, const Progress& progress) {
    // The failure location for this section; Failed fills in reg.
    at_ = {0, section.name, section.page};
    int reg = section.first;
    while (reg <= section.last && !failure_) {
        if (IsAccessPortReg(slot_, reg, section.pageMask)) {
            DumpPort(reg, section, out);
            // Index and data registers are one port: the data register is never read as a plain
            // register, and a port does not advance the progress.
            reg += 2;
            continue;
        }
        uint8_t value = 0;
        if (!ReadOne(static_cast<uint8_t>(reg), value)) return;
        out += DumpRegisterLine(reg, value);
        out += kLineEnd;
        Step(progress);
        ++reg;
    }
}

DumpResult ReadAllDump::Run(uint8_t scalerType, int32_t modelSlot, const Progress& progress) {
    scalerType_ = scalerType;
    slot_ = modelSlot;
    failure_.reset();
    const int pages = AccessPortPageCount(modelSlot);
    // A ScalerType of none is dumped as the model its slot names, the
    // fallback model.
    const ScalerModelRow& model = ScalerModelRowOrFallback(scalerType);
    // The paged range: from the page register (0xA0-0xDF with global
    // registers after it, or 0x9F-0xFF, wide).
    const bool wide = model.Paged() && !model.HasGlobalRegisters();
    const int pagedFirst = model.pageSelectRegister;
    const int pagedLast = model.lastPagedRegister;
    // Step adds 100/units per plain register. A non-wide 17-page model gives 64*17+192 = 1280
    // units and a step of 0.078125 %.
    const float units = wide ? 96.0f * pages + 160.0f : 64.0f * pages + 192.0f;
    progressStep_ = 100.0f / units;
    progressDone_ = 0;

    using Name = DumpFailure::Section;
    std::string out = DumpHeaderLine(modelSlot);
    out += kLineEnd;
    const bool sections = pages > 1;
    // The fields are first, last, pageMask, portPage, bankedPage, name and page. Without pages
    // this one section covers 0x00-0xFF.
    DumpSection({0x00, sections ? pagedFirst - 1 : 0xFF, 1, 0, 0, Name::Common, 0}, out, progress);
    if (sections) {
        const auto pageRegister = static_cast<uint8_t>(pagedFirst);
        for (int page = 0; page < pages && !failure_; ++page) {
            // The page's marker line goes out before its page-select write; on any failure the
            // whole text is dropped anyway.
            out += "_Page" + std::to_string(page) + ")";
            out += kLineEnd;
            at_ = {0, Name::Page, page};
            if (!Write(pageRegister, static_cast<uint8_t>(page))) break;
            DumpSection({pagedFirst, pagedLast, 1u << page, page, page, Name::Page, page}, out, progress);
        }
        if (!wide && !failure_) {
            // The global registers, read with the last page selected.
            const int last = pages - 1;
            out += "_Glo)";
            out += kLineEnd;
            // pageMask and portPage are those of the last page, which the loop left selected,
            // while bankedPage is 0, as for the non-paged run.
            DumpSection({pagedLast + 1, 0xFF, 1u << last, last, 0, Name::Global, 0}, out, progress);
        }
    }
    // A failed dump returns no text, and progress never reaches 100.
    if (failure_) return {std::string(), failure_};
    if (progress) progress(100);
    return {std::move(out), std::nullopt};
}

}  // namespace vex
