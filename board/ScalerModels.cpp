#include "board/ScalerModels.h"

#include <array>
#include <cstddef>

namespace board {

namespace {

// Eight pages switched at 0xA0; registers 0xA1-0xDF follow the page.
ScalerModel EightPages(uint8_t id) { return {id, 8, 0xA0, 0xA1, 0xDF}; }
// 16 or 17 pages switched at 0x9F; registers 0xA0-0xFF follow the page.
ScalerModel HighPages(uint8_t id, int pages) { return {id, pages, 0x9F, 0xA0, 0xFF}; }
ScalerModel OnePage(uint8_t id) {
    ScalerModel model;
    model.id = id;
    return model;
}

}  // namespace

ScalerModel ModelPreset(int scalerType) {
    const std::array<ScalerModel, kModelPresetCount> presets{
        OnePage(0x92),        // 0 6610A: ids 0x90-0x9F
        OnePage(0x25),        // 1 6620K/6620M: ids 0x10-0x2F
        OnePage(0xA3),        // 2 6630P: ids 0xA0-0xAF
        OnePage(0x34),        // 3 6640K: ids 0x30-0x3F
        OnePage(0x45),        // 4 6650K: ids 0x40-0x4F
        EightPages(0x60),     // 5 6660F: no id of its own
        EightPages(0xD2),     // 6 6670W: ids 0xD0-0xDF
        EightPages(0xE1),     // 7 6680F/6681W: ids 0xE0-0xEF
        HighPages(0x07, 16),  // 8 6690F: ids 0x01-0x0F but 0x03
        HighPages(0x03, 17),  // 9 6695HF: 0x03 and every unlisted id
        HighPages(0x51, 17),  // 10 6650KR: no id of its own
    };
    if (scalerType < 0 || scalerType >= kModelPresetCount) return ScalerModel{};
    return presets[static_cast<std::size_t>(scalerType)];
}

}  // namespace board
