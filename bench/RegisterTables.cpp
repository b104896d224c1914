#include "bench/RegisterTables.h"

#include <bit>

#include "link/ScalerModels.h"

namespace vex {
namespace {

bool IsTableRow(int32_t modelSlot) { return modelSlot >= 0 && modelSlot < kModelRows; }

bool IsRegister(int reg) { return reg >= 0 && reg <= 0xFF; }

// The port banked on a page (0xCA of page 7), whose help has four banks of
// topics; nullptr for a model without one.
const BankedPort* PageBankedPort(int32_t row) {
    const BankedPort* port = BankedPortOfSlot(row);
    return port != nullptr && !port->global ? port : nullptr;
}

// The topic of reg on a page: inside a range with a topic for the page, the
// page's own topic; else the page-0 topic. A page without a topic in the
// range (entry 0) falls back to the page-0 topic, as does a page beyond 16.
int32_t RegisterTopicOnPage(const HelpTopicRow& row, int reg, int page) {
    const int32_t pageZeroTopic = row.TopicBase + reg;
    if (page < 1 || page > kRangeTopicPages) return pageZeroTopic;
    for (int i = 0; i < row.RangeCount; ++i) {
        const RangeTopicEntry& range = row.Ranges[i];
        if (reg < range.First || reg > range.Last) continue;
        const int32_t firstTopic = range.PageTopics[page - 1];
        return firstTopic == 0 ? pageZeroTopic : firstTopic + (reg - range.First);
    }
    return pageZeroTopic;
}

// The port lookup shared by both entry points: the first entry for dataReg
// on a page of pageMask, or the entry bankOffset places after it.
std::optional<PortTopics> PortTopicsOf(const HelpTopicRow& row, int dataReg, int indexValue, int32_t pageMask,
                                       int bankOffset) {
    for (int i = 0; i < row.PortCount; ++i) {
        const PortTopicEntry& found = row.Ports[i];
        if (found.DataReg != dataReg || (found.PageMask & pageMask) == 0) continue;
        if (i + bankOffset >= row.PortCount) return std::nullopt;
        const PortTopicEntry& entry = row.Ports[i + bankOffset];
        const int start = indexValue & entry.IndexMask;
        if (entry.LastIndex < start) return std::nullopt;
        return PortTopics{entry.LastIndex - start + 1, entry.TopicBase + start};
    }
    return std::nullopt;
}

}  // namespace

const PortPairRow& PortPairRowOf(int32_t modelSlot) {
    static const PortPairRow empty{};
    return IsTableRow(modelSlot) ? PortPairList()[modelSlot] : empty;
}

const VolatileRangeRow& VolatileRangeRowOf(int32_t modelSlot) {
    static const VolatileRangeRow empty{};
    return IsTableRow(modelSlot) ? VolatileRanges()[modelSlot] : empty;
}

const HelpTopicRow& HelpTopicRowOf(int32_t modelSlot) {
    static const HelpTopicRow empty{};
    return IsTableRow(modelSlot) ? HelpTopicMap()[modelSlot] : empty;
}

bool IsPortPairReg(int reg, int32_t pageMask, int32_t modelSlot) {
    if (!IsRegister(reg)) return false;
    const PortPairRow& row = PortPairRowOf(modelSlot);
    for (int i = 0; i < row.Count; ++i) {
        const PortPair& pair = row.Pairs[i];
        if ((pair.IndexReg == reg || pair.DataReg == reg) && (pair.PageMask & pageMask) != 0) return true;
    }
    return false;
}

bool IsVolatileReg(int reg, int32_t pageMask, int32_t modelSlot) {
    if (!IsRegister(reg)) return false;
    const VolatileRangeRow& row = VolatileRangeRowOf(modelSlot);
    for (int i = 0; i < row.Count; ++i) {
        const VolatileRange& range = row.Ranges[i];
        if (range.First <= reg && reg <= range.Last && (range.PageMask & pageMask) != 0) return true;
    }
    return false;
}

int32_t PageMaskOf(int pageIndex, int32_t modelSlot) {
    if (pageIndex < 0 || pageIndex >= PortPairRowOf(modelSlot).PageCount) return -1;
    return int32_t{1} << pageIndex;
}

int MaskBitIndex(int32_t mask) {
    if (mask <= 0) return -1;
    return std::bit_width(static_cast<uint32_t>(mask)) - 1;
}

int32_t RegHelpTopic(int reg, int pageSelectIndex, int32_t modelSlot) {
    const int page = pageSelectIndex < 0 ? 0 : pageSelectIndex;
    return RegisterTopicOnPage(HelpTopicRowOf(modelSlot), reg, page);
}

int32_t RegHelpTopicOf(int32_t pageMask, uint8_t reg, int32_t row) {
    return RegisterTopicOnPage(HelpTopicRowOf(row), reg, MaskBitIndex(pageMask));
}

std::optional<PortTopics> PortHelpTopic(int dataReg, uint8_t indexValue, int32_t modelSlot, int32_t pageMask,
                                        int pageSelectIndex, uint8_t bankRegister) {
    const BankedPort* port = PageBankedPort(modelSlot);
    const bool banked = port != nullptr && pageSelectIndex == port->page && dataReg == port->dataRegister;
    const int bankOffset = banked ? (bankRegister & kBankBits) : 0;
    return PortTopicsOf(HelpTopicRowOf(modelSlot), dataReg, indexValue, pageMask, bankOffset);
}

std::optional<PortTopics> PortHelpTopicOf(int dataReg, int indexValue, int32_t pageMask, int bank, int32_t row) {
    const BankedPort* port = PageBankedPort(row);
    const bool banked =
        port != nullptr && pageMask == (int32_t{1} << port->page) && dataReg == port->dataRegister && bank != 0;
    const int bankOffset = !banked ? 0 : (bank == 1 || bank == 2) ? bank : 3;
    return PortTopicsOf(HelpTopicRowOf(row), dataReg, indexValue, pageMask, bankOffset);
}

}  // namespace vex
