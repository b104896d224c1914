/*
 * Holds the constant descriptions of the scaler's serial-flash programmer and the two board MCUs,
 * built from the register and select codes, and returns them by reference. Each MCU row's spans
 * and writer pointers refer to file-local constant arrays and rows, so they stay valid for the
 * whole program run. McuIspChipRowOf finds an MCU row by its chip field, not by its position.
 */
#include "isp/chips/IspChips.h"

#include <algorithm>
#include <iterator>

namespace firmware {

namespace {

using namespace vex::mcu_isp;

constexpr SerialFlashChipRow kSerialFlash{
    .slaves = {.control = 0x94, .address = 0x96},
    .pageSubAddress = 0x92,
    .dataPort = 0x70,
    .busyRereads = 102,
    .bitWaitRereads = 202,
    .chipEraseRereads = 30000,
    .pauseMs = 2,
    .settleMs = 100,
    .protectTries = 31,
    .protectPauseMs = 100,
};

// KSX7310: a 64 KB bank 0 over erase pages 0-63, then the extend bank, whose erase starts at page
// 64 with bank 0's select. Both banks read their sum from registers (sumCommand 0) instead of by
// engine command.
constexpr McuBankRow kKsx7310Banks[] = {
    {.size = 65536, .extend = false, .select = kSelectBank0, .eraseSelect = kSelectBank0, .firstErasePage = 0,
     .erasePages = 64, .crcCommand = kCrc7310, .sumCommand = 0x00, .sumRegister = kBank0SumHigh},
    {.size = 32768, .extend = true, .select = kSelectExtend, .eraseSelect = kSelectBank0, .firstErasePage = 64,
     .erasePages = 0, .crcCommand = kCrc7310, .sumCommand = 0x00, .sumRegister = kBank1SumHigh},
};
// KSX7320: two 64 KB banks over pages 0-63 and 64-127, each with its own CRC and sum commands,
// then the extend bank, erased from page 0 with its own erase select.
constexpr McuBankRow kKsx7320Banks[] = {
    {.size = 65536, .extend = false, .select = kSelectBank0, .eraseSelect = kSelectBank0, .firstErasePage = 0,
     .erasePages = 64, .crcCommand = kCrc7320, .sumCommand = kSum7320, .sumRegister = 0x00},
    {.size = 65536, .extend = false, .select = kSelectBank1, .eraseSelect = kSelectBank0, .firstErasePage = 64,
     .erasePages = 64, .crcCommand = kCrc7320Bank1, .sumCommand = kSum7320Bank1, .sumRegister = 0x00},
    {.size = 32768, .extend = true, .select = kSelectExtend, .eraseSelect = kSelectExtendErase, .firstErasePage = 0,
     .erasePages = 0, .crcCommand = kCrc7320, .sumCommand = kSum7320, .sumRegister = 0x00},
};

// The KSX7310 offers one pair, the same as its default slaves, so its run has a single choice.
constexpr IspSlavePair kKsx7310Pairs[] = {{.control = 0x94, .address = 0x96}};
// "ISP Address": "0x90", "0x94".
constexpr IspSlavePair kKsx7320Pairs[] = {{.control = 0x90, .address = 0x92}, {.control = 0x94, .address = 0x96}};

constexpr Ksx7310WriterRow kKsx7310Writer{
    .keyRegister = kWriterKey,
    .keyTries = 10,
    .keyBurstPause = 3000,
    .eraseArm = kWriterArm,
    .dataPort = kWriterData,
    .pageRegister = {kWriterBank0Page, kWriterBank0Page + 1},
    .pagePause = {.port = 0, .bridge = 3},
    .finish = kWriterFinish,
};
constexpr Ksx7320WriterRow kKsx7320Writer{
    .m1 = {.control = 0x94, .address = 0x96},
    .m2 = {.control = 0x90, .address = 0x92},
    .imageSelect = {kSelectBank0, kSelectBank1},
    .paramPauses = 8,
    .paramPause = 6000,
    .runs = {.port = true, .bridge = false},
};

// Both MCU rows share these writer pauses.
constexpr WriterRunWaits kWriterWaits{.afterEntry = 3000, .afterErase = 6000, .afterBankFill = 600, .betweenImages = 300};

// Both MCUs enter ISP mode for the link check with bank 0 selected on the
// printer port and the extend bank through the bridge.
constexpr PerLink<uint8_t> kCheckSelect{.port = kSelectBank0, .bridge = kSelectExtend};
// Only the bridge waits after the writes that enter ISP mode, 20 BusyWait counts; the printer port
// does not wait.
constexpr PerLink<int> kEntryPause{.port = 0, .bridge = 20};
// Writes kLeaveIsp to kControl. The KSX7310 leaves this way on both links; the KSX7320 uses it
// only on the bridge and sends kFinishCommand to kFinish on the port.
constexpr ControlWrite kLeaveByControl{.reg = kControl, .value = kLeaveIsp};

// extendBank is the extend bank's index in banks: 1 of the KSX7310's two banks and 2 of the
// KSX7320's three.
const McuIspChipRow kMcus[] = {
    {
        .chip = McuChip::Ksx7310,
        .name = "KSX7310",
        .slaves = {.control = 0x94, .address = 0x96},
        .slaveChoices = kKsx7310Pairs,
        .banks = kKsx7310Banks,
        .extendBank = 1,
        .logLines = 14,
        .twoByteChecks = false,
        .checkSelect = kCheckSelect,
        .checkAnyModeBit = {.port = false, .bridge = false},
        .entryPause = kEntryPause,
        .engineEarlyEnd = {.port = true, .bridge = false},
        .leave = {.port = kLeaveByControl, .bridge = kLeaveByControl},
        .extendPagesWithinErase = {.port = true, .bridge = false},
        .requestPagePause = 0,
        .pageBusyRereads = 5002,
        .pollRereads = 15000,
        .sumPause = 500,
        .sumLeaveSeconds = 2,
        .writer7310 = &kKsx7310Writer,
        .writer7320 = nullptr,
        .writerWaits = kWriterWaits,
    },
    {
        .chip = McuChip::Ksx7320,
        .name = "KSX7320",
        .slaves = {.control = 0x94, .address = 0x96},
        .slaveChoices = kKsx7320Pairs,
        .banks = kKsx7320Banks,
        .extendBank = 2,
        .logLines = 44,
        .twoByteChecks = true,
        .checkSelect = kCheckSelect,
        .checkAnyModeBit = {.port = true, .bridge = false},
        .entryPause = kEntryPause,
        .engineEarlyEnd = {.port = true, .bridge = true},
        .leave = {.port = {.reg = kFinish, .value = kFinishCommand}, .bridge = kLeaveByControl},
        .extendPagesWithinErase = {.port = false, .bridge = false},
        .requestPagePause = 1,
        .pageBusyRereads = 5002,
        .pollRereads = 15000,
        .sumPause = 0,
        .sumLeaveSeconds = 0,
        .writer7310 = nullptr,
        .writer7320 = &kKsx7320Writer,
        .writerWaits = kWriterWaits,
    },
};

}  // namespace

const SerialFlashChipRow& SerialFlashChip() { return kSerialFlash; }

const McuIspChipRow& McuIspChipRowOf(McuChip chip) {
    // Both McuChip values have a row in kMcus, so the search finds one for either chip before the
    // result is dereferenced.
    return *std::find_if(std::begin(kMcus), std::end(kMcus), [chip](const McuIspChipRow& row) { return row.chip == chip; });
}

}  // namespace firmware
