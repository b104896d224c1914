#include "device/DumpWriteBack.h"

#include <array>
#include <mutex>

#include "device/BoardBusLink.h"
#include "link/AccessPortTable.h"
#include "link/ScalerModels.h"
#include "platform/Clock.h"

namespace vex {

namespace {

constexpr int kPageWaitMs = 5;
constexpr int kReadBackWaitMs = 5;
constexpr int kPortStepWaitMs = 2;
constexpr int kBankStepWaitMs = 5;

// Nothing when the read did not come through.
std::optional<uint8_t> ReadBackRegister(BoardLink& link, uint8_t reg) {
    std::array<uint8_t, 1> value{};
    if (!link.RegRead(reg, 1, false, value)) return std::nullopt;
    return value[0];
}

// The write-back's writes: the first that fails is kept, naming its
// register; the caller stops there, except for the restores, which are all
// tried.
class CheckedWrites {
public:
    explicit CheckedWrites(BoardLink& link, WriteBackResult& result) : link_(link), result_(result) {}
    bool Write(uint8_t reg, uint8_t value) {
        if (link_.RegWrite(reg, value)) return true;
        if (!result_.failedWrite) result_.failedWrite = reg;
        return false;
    }

private:
    BoardLink& link_;
    WriteBackResult& result_;
};

}  // namespace

WriteBackResult WriteBackDumpValue(BoardBus bus, platform::Clock& clock, uint8_t reg, uint8_t value, int page,
                                uint8_t pageRegister, std::optional<uint8_t> portIndex) {
    BoardLink& link = LinkBehind(bus);
    WriteBackResult result;
    CheckedWrites writes(link, result);
    std::lock_guard lock(link.BusMutex());
    if (pageRegister != 0) {
        if (!writes.Write(pageRegister, static_cast<uint8_t>(page))) return result;
        clock.Sleep(kPageWaitMs);
    }
    if (!portIndex) {
        if (!writes.Write(reg, value)) return result;
        ReadBackRegister(link, reg);
        clock.Sleep(kReadBackWaitMs);
        result.readBack = ReadBackRegister(link, reg);
        return result;
    }
    const auto indexRegister = static_cast<uint8_t>(reg - 1);
    if (!writes.Write(indexRegister, *portIndex)) return result;
    clock.Sleep(kPortStepWaitMs);
    if (!writes.Write(reg, value)) return result;
    clock.Sleep(kPortStepWaitMs);
    if (!writes.Write(indexRegister, *portIndex)) return result;
    clock.Sleep(kPortStepWaitMs);
    ReadBackRegister(link, reg);
    clock.Sleep(kPortStepWaitMs);
    if (!writes.Write(indexRegister, *portIndex)) return result;
    clock.Sleep(kPortStepWaitMs);
    result.readBack = ReadBackRegister(link, reg);
    return result;
}

WriteBackResult WriteBackBankedDumpValue(BoardBus bus, platform::Clock& clock, const ScalerModelRow& model,
                                         int32_t slot, uint8_t dataRegister, int bank, uint8_t index, uint8_t value) {
    const BankedPort& port = *model.bankedPort;
    const uint8_t pageRegister = model.pageSelectRegister;
    const uint8_t bankRegister = port.bankRegister;
    // A port banked on a page is written there; the global one with the last
    // page selected, as the dump read it.
    const auto bankedPage = static_cast<uint8_t>(port.global ? model.pageCount - 1 : port.page);
    // The one-page 6650K has a plain register at 0xA0: no page to select.
    const bool paged = AccessPortPageCount(slot) > 1;
    const auto indexRegister = static_cast<uint8_t>(dataRegister - 1);

    BoardLink& link = LinkBehind(bus);
    WriteBackResult result;
    CheckedWrites writes(link, result);
    std::lock_guard lock(link.BusMutex());
    // The page, bank and index registers are put back afterwards: a value
    // that did not come through is never written back.
    std::optional<uint8_t> savedPage = 0;
    if (paged) {
        savedPage = ReadBackRegister(link, pageRegister);
        if (!savedPage) {
            result.unreadSaved = pageRegister;
            return result;
        }
        clock.Sleep(kBankStepWaitMs);
        writes.Write(pageRegister, bankedPage);
        clock.Sleep(kBankStepWaitMs);
    }
    if (!result.failedWrite) {
        const std::optional<uint8_t> savedBank = ReadBackRegister(link, bankRegister);
        clock.Sleep(kBankStepWaitMs);
        const std::optional<uint8_t> savedIndex = savedBank ? ReadBackRegister(link, indexRegister) : std::nullopt;
        clock.Sleep(kBankStepWaitMs);
        if (!savedBank || !savedIndex) {
            if (paged) link.RegWrite(pageRegister, *savedPage);
            result.unreadSaved = savedBank ? indexRegister : bankRegister;
            return result;
        }
        [&] {
            if (!writes.Write(bankRegister, static_cast<uint8_t>((*savedBank & ~kBankBits) | bank))) return;
            clock.Sleep(kBankStepWaitMs);
            if (!writes.Write(indexRegister, index)) return;
            clock.Sleep(kBankStepWaitMs);
            if (!writes.Write(dataRegister, value)) return;
            clock.Sleep(kBankStepWaitMs);
            if (!writes.Write(indexRegister, index)) return;
            clock.Sleep(kBankStepWaitMs);
            result.readBack = ReadBackRegister(link, dataRegister);
            clock.Sleep(kBankStepWaitMs);
        }();
        // Index and bank go back while the port's page is still selected, so
        // they reach the registers they were saved from; also after a write
        // that failed, which may have moved them. A restore that fails is
        // told too: the chip is then left on another page, bank or index.
        writes.Write(indexRegister, *savedIndex);
        clock.Sleep(kBankStepWaitMs);
        writes.Write(bankRegister, *savedBank);
    }
    // The page goes back last.
    if (paged) {
        clock.Sleep(kBankStepWaitMs);
        writes.Write(pageRegister, *savedPage);
    }
    return result;
}

}  // namespace vex
