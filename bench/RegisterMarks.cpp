/*
 * Decides each grid cell's mark from the bench's diff list and page images, then maps the mark to
 * a fill colour; MarkOf tests the rules in the header's order, so a compare that found differences
 * hides every other mark.
 */
#include "bench/RegisterMarks.h"

#include "bench/RegisterTables.h"

namespace vex {

RegisterMark MarkOf(int reg, const BenchState& bench, const MarkSettings& settings) {
    if (settings.compareMarking && bench.DiffCount > 0) {
        // Only the first 256 entries of DiffList are searched, even when DiffCount is larger.
        const int count = bench.DiffCount < 256 ? bench.DiffCount : 256;
        for (int i = 0; i < count; ++i) {
            if (bench.DiffList[static_cast<size_t>(i)] == reg) return RegisterMark::CompareDifference;
        }
        return RegisterMark::None;
    }
    if (!settings.colorMarkEnabled || settings.firstReadPending) return RegisterMark::None;
    const auto mask = static_cast<int32_t>(settings.pageMask);
    if (IsPortPairReg(reg, mask, settings.modelSlot)) return RegisterMark::PortPair;
    // Tested after the port-pair rule, so a register that is both stays sky blue.
    if (IsVolatileReg(reg, mask, settings.modelSlot)) return RegisterMark::None;
    // Only the low byte indexes the images: register 0x1A3 compares entry 0xA3.
    const auto r = static_cast<size_t>(reg & 0xFF);
    return bench.PrevImage[r] != bench.PageImage[r] ? RegisterMark::Changed : RegisterMark::None;
}

ui::BgrColor MarkColor(RegisterMark mark) {
    switch (mark) {
        case RegisterMark::CompareDifference: return ui::Bgr(255, 0, 255);
        case RegisterMark::PortPair: return ui::Bgr(166, 202, 240);
        case RegisterMark::Changed: return ui::Bgr(255, 0, 0);
        case RegisterMark::None: break;
    }
    return ui::Bgr(255, 255, 255);
}

}  // namespace vex
