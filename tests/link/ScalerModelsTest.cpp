// The model table: the facts every lookup derives from must agree with each
// other, and detection must name each model by its own identification.

#include "link/ScalerModels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using vex::ScalerModelRow;
using vex::ScalerModelTable;

TEST(ScalerModelTable, EveryRowIsConsistentInItself) {
    std::set<int32_t> slots;
    for (const ScalerModelRow& model : ScalerModelTable()) {
        SCOPED_TRACE(model.name);
        EXPECT_TRUE(slots.insert(model.modelSlot).second) << "each model has its own metadata row";
        EXPECT_GE(model.modelSlot, 0);
        EXPECT_LE(model.modelSlot, 11);
        EXPECT_NE(model.modelSlot, 8) << "row 8 of the metadata tables is empty";
        EXPECT_LE(model.crystal, 2) << "an item of the crystal list";
        for (const vex::IdRange& range : model.ids) EXPECT_LE(range.first, range.last);
        if (model.Paged()) {
            EXPECT_GT(model.pageCount, 1);
            EXPECT_EQ(static_cast<int>(model.pageNames.size()), model.pageCount) << "one name per page";
            EXPECT_TRUE(model.pageSelectRegister == 0xA0 || model.pageSelectRegister == 0x9F);
        } else {
            EXPECT_EQ(model.pageCount, 1);
            EXPECT_TRUE(model.pageNames.empty());
        }
        if (model.firstMcuPage >= 0) {
            EXPECT_TRUE(model.Paged());
            EXPECT_LE(model.firstMcuPage, model.lastMcuPage);
            EXPECT_LT(model.lastMcuPage, model.pageCount) << "the MCU pages are pages of the model";
            for (int page = model.firstMcuPage; page <= model.lastMcuPage; ++page) {
                EXPECT_NE(std::string(model.pageNames[static_cast<size_t>(page)]).find("MCU"), std::string::npos);
            }
        }
    }
}

TEST(ScalerModelTable, IdentificationValuesNameOneModelEachAndTheChipIsFoundAsItsModel) {
    int owners[256] = {};
    for (const ScalerModelRow& model : ScalerModelTable()) {
        for (const vex::IdRange& range : model.ids) {
            for (int id = range.first; id <= range.last; ++id) ++owners[id];
        }
    }
    for (int id = 0; id < 256; ++id) EXPECT_LE(owners[id], 1) << "id " << id << " names one model at most";

    for (int type = 0; type < vex::kScalerModelCount; ++type) {
        const ScalerModelRow& model = ScalerModelTable()[static_cast<size_t>(type)];
        SCOPED_TRACE(model.name);
        // The list-only models carry an id that selects another model.
        const bool listOnly = model.ids.empty();
        EXPECT_EQ(vex::ScalerTypeForId(model.chipId) == type, !listOnly);
    }
}

TEST(ScalerModelTable, TwoReadingsNameAModelOnlyWhenTheyAgreeAndAreNotZero) {
    struct Case {
        uint8_t first, second, type;
        bool agreed;
    };
    const Case cases[] = {
        {0x25, 0x25, 1, true},   {0x25, 0x26, 9, false}, {0x00, 0x00, 9, false}, {0x25, 0x00, 9, false},
        {0x03, 0x03, 9, true},   {0x07, 0x07, 8, true},  {0x00, 0x01, 9, false}, {0x51, 0x51, 9, true},
        {0xFF, 0xFF, 9, true},   {0xE0, 0xE0, 7, true},
    };
    for (const Case& c : cases) {
        const vex::DetectedModel detected = vex::ScalerTypeForReadings(c.first, c.second);
        EXPECT_EQ(detected.scalerType, c.type) << int{c.first} << "/" << int{c.second};
        EXPECT_EQ(detected.agreed, c.agreed) << int{c.first} << "/" << int{c.second};
    }
    EXPECT_EQ(vex::ModelSlotFor(vex::kNoScalerType), 10);
    EXPECT_EQ(vex::PageSelectRegisterFor(vex::kNoScalerType), 0);
    EXPECT_EQ(vex::ScalerModelRowOf(vex::kNoScalerType), nullptr);
}

}  // namespace
