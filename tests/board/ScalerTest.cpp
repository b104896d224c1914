#include "board/Scaler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace board {
namespace {

// Which registers follow the page, as a scaler built from the derived model
// shows them once page 1 is selected.
TEST(ScalerTest, ModelOfDerivesThePagedRangeFromThePageSelectRegister) {
    const struct {
        int pageCount;
        uint8_t pageSelect;
        std::vector<uint8_t> paged;  // of the probes below, the select register left out
    } cases[] = {
        {8, 0xA0, {0xA1, 0xDF}},
        {17, 0x9F, {0xA0, 0xA1, 0xDF, 0xE0, 0xFF}},
        {1, 0xA0, {}},
        {1, 0x9F, {}},
        {1, 0x00, {}},  // a one-page model may name no page-select register
    };
    const uint8_t probes[] = {0x01, 0x9E, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xFF};
    for (const auto& c : cases) {
        const ScalerModel model = ScalerModelOf(0x42, c.pageCount, c.pageSelect);
        EXPECT_EQ(model.id, 0x42);
        EXPECT_EQ(model.pageCount, c.pageCount);
        Scaler scaler(model);
        scaler.Set(c.pageSelect, 1);
        std::vector<uint8_t> paged;
        for (uint8_t reg : probes) {
            if (reg != c.pageSelect && scaler.Get(reg) != scaler.Page(0)[reg]) paged.push_back(reg);
        }
        EXPECT_EQ(paged, c.paged) << c.pageCount << " pages at " << int(c.pageSelect);
    }
}

TEST(ScalerTest, ModelOfRefusesPagesSwitchedAtAnUnknownRegister) {
    try {
        ScalerModelOf(0x42, 8, 0xA1);
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no scaler switches its pages at register 0xA1");
    }
}

}  // namespace
}  // namespace board
