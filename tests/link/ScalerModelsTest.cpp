// The model table: the facts every lookup derives from must agree with each
// other, and detection must name each model by its own identification.

#include "link/ScalerModels.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "link/AccessPortTable.h"

namespace {

using vex::ScalerModelRow;
using vex::ScalerModelTable;

// Every row is checked against its own fields: each slot must be unique and in [0,
// kAccessPortSlots) but not 8, the crystal index must be at most 2, and each id range must run
// upward. The page data must match whether the model is paged, and every port, page check and MCU
// page must refer to a page the model has.
TEST(ScalerModelTable, EveryRowIsConsistentInItself) {
    std::set<int32_t> slots;
    for (const ScalerModelRow& model : ScalerModelTable()) {
        SCOPED_TRACE(model.name);
        // set::insert reports false in .second when the slot is already present, so two rows
        // sharing a slot fail here.
        EXPECT_TRUE(slots.insert(model.modelSlot).second) << "each model has its own metadata row";
        EXPECT_GE(model.modelSlot, 0);
        EXPECT_LT(model.modelSlot, vex::kAccessPortSlots);
        EXPECT_NE(model.modelSlot, 8) << "row 8 of the metadata tables is empty";
        EXPECT_LE(model.crystal, 2) << "an item of the crystal list";
        for (const vex::IdRange& range : model.ids) EXPECT_LE(range.first, range.last);
        // A paged model needs more than one page and exactly one name per page. An unpaged model
        // has one page and no names.
        if (model.Paged()) {
            EXPECT_GT(model.pageCount, 1);
            EXPECT_EQ(static_cast<int>(model.pageNames.size()), model.pageCount) << "one name per page";
            EXPECT_TRUE(model.pageSelectRegister == 0xA0 || model.pageSelectRegister == 0x9F);
        } else {
            EXPECT_EQ(model.pageCount, 1);
            EXPECT_TRUE(model.pageNames.empty());
        }
        if (model.Paged()) {
            EXPECT_GT(model.lastPagedRegister, model.pageSelectRegister);
        }
        // A port or page check on a page the model has.
        if (model.bankedPort != nullptr && !model.bankedPort->global) {
            EXPECT_LT(model.bankedPort->page, model.pageCount);
        }
        if (model.gatedPort != nullptr) {
            EXPECT_LT(model.gatedPort->page, model.pageCount);
        }
        if (model.pageCheck != nullptr) {
            EXPECT_TRUE(model.Paged());
        }
        // A negative firstMcuPage means the model has no MCU pages. Otherwise the range has to lie
        // within the model's pages, and every page name in it must contain "MCU".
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
    // owners[id] counts the rows whose ranges include id. A count above one means two models claim
    // the same identification value.
    int owners[256] = {};
    for (const ScalerModelRow& model : ScalerModelTable()) {
        for (const vex::IdRange& range : model.ids) {
            for (int id = range.first; id <= range.last; ++id) ++owners[id];
        }
    }
    for (int id = 0; id < 256; ++id) EXPECT_LE(owners[id], 1) << "id " << id << " names one model at most";

    // Looking up a row's own chipId must give back its type exactly when the row lists ids. A
    // list-only row, with no ranges, must have its chipId lead to some other type.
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
    // Equal non-zero readings agree (0x25/0x25 gives type 1, 0x07/0x07 gives 8, 0xE0/0xE0 gives
    // 7). Differing readings or a zero reading do not agree and give 9. 0x03/0x03, 0x51/0x51 and
    // 0xFF/0xFF agree and still give 9, so agreement alone does not name a model.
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
    // With no scaler type there is still slot 10, but the page-select register is 0 and there is
    // no row.
    EXPECT_EQ(vex::ModelSlotFor(vex::kNoScalerType), 10);
    EXPECT_EQ(vex::PageSelectRegisterFor(vex::kNoScalerType), 0);
    EXPECT_EQ(vex::ScalerModelRowOf(vex::kNoScalerType), nullptr);
}

// Each model's traits spelt out as ranges of types and slots: a row that
// strays from them changes what the bench sends to its model.
TEST(ScalerModelTable, EachModelsTraitsAreThoseOfItsTypeAndSlotRanges) {
    using vex::ClockLayout;
    using vex::DitherLayout;
    using vex::DumpFilter;
    using vex::TimingGroup;
    // Each trait is recomputed from the type or slot and must equal the row's field. For example,
    // type 6 gives timing group C, clock PageOneFromAF, dither SelectIn6B, DCC pages,
    // odPageRegister 0xA0 and a device fetch wait of 3.
    constexpr int kRangedModels = 11;  // ScalerTypes 0-10
    for (int type = 0; type < kRangedModels; ++type) {
        const ScalerModelRow& model = ScalerModelTable()[static_cast<size_t>(type)];
        const int32_t slot = model.modelSlot;
        SCOPED_TRACE(model.name);
        // The slot lookup must return the address of this very table entry.
        EXPECT_EQ(vex::ScalerModelRowOfSlot(slot), &model);

        const TimingGroup group = type <= 1 ? TimingGroup::A : type <= 4 ? TimingGroup::B
                                : type <= 8 ? TimingGroup::C : TimingGroup::D;
        EXPECT_EQ(model.timingGroup, group);
        const ClockLayout clock = type <= 4 ? ClockLayout::RegisterPage
                                : type <= 7 ? ClockLayout::PageOneFromAF : ClockLayout::PageOneFromBF;
        EXPECT_EQ(model.clock, clock);
        EXPECT_EQ(model.dither, type <= 7 ? DitherLayout::SelectIn6B : DitherLayout::SelectIn6A);
        EXPECT_EQ(model.dccPages, type == 2 || type == 3 || type == 5 || type == 6 || type == 7);
        EXPECT_EQ(model.odPageRegister, type == 6 ? 0xA0 : 0x9F);
        EXPECT_EQ(model.deviceFetchWait, type == 8 ? 50 : 3);
        // The dump filter follows the slot, not the type: slots up to 7 give EightPage, slot 9
        // gives ThirteenPage, and any other slot gives SeventeenPage.
        const DumpFilter filter = slot <= 7 ? DumpFilter::EightPage : slot == 9 ? DumpFilter::ThirteenPage
                                : DumpFilter::SeventeenPage;
        EXPECT_EQ(model.dumpFilter, filter);
        EXPECT_EQ(model.lockedHelpTopic, slot == 10 ? 0xA21A0 : slot == 11 ? 0xB14CA : 0);

        // Types 8 and up are wide: their last paged register is 0xFF instead of 0xDF, and they
        // have a gated port on index 0xC3 and gate 0xC2 on page 2.
        const bool wide = type >= 8;
        EXPECT_EQ(model.HasGlobalRegisters(), type >= 5 && type <= 7);
        if (model.Paged()) {
            EXPECT_EQ(model.lastPagedRegister, wide ? 0xFF : 0xDF);
        }
        EXPECT_EQ(model.gatedPort != nullptr, wide);
        if (model.gatedPort != nullptr) {
            EXPECT_EQ(model.gatedPort->indexRegister, 0xC3);
            EXPECT_EQ(model.gatedPort->gateRegister, 0xC2);
            EXPECT_EQ(model.gatedPort->page, 2);
        }
        // Types 6 and 7 check page bits 0x07 and wide types check 0x0F. The other types have no
        // page check, which reads as 0 here. The two messages differ by one "!".
        const uint8_t pageBits = type == 6 || type == 7 ? 0x07 : wide ? 0x0F : 0;
        EXPECT_EQ(model.pageCheck != nullptr ? model.pageCheck->pageBits : 0, pageBits);
        if (model.pageCheck != nullptr) {
            EXPECT_STREQ(model.pageCheck->message, wide ? "not the same page!" : "not the same page!!");
        }

        const vex::BankedPort* port = model.bankedPort;
        // A banked port exists from type 4 on. Slots 0-3 use a global port on E4/E6/E7, and the
        // other slots use C7/C9/CA on page 7.
        EXPECT_EQ(port != nullptr, type >= 4);
        EXPECT_EQ(vex::BankedPortOfSlot(slot), port);
        // Types without a banked port skip the remaining port checks.
        if (port == nullptr) continue;
        const bool narrow = slot >= 0 && slot <= 3;
        EXPECT_EQ(port->global, narrow);
        EXPECT_EQ(port->bankRegister, narrow ? 0xE4 : 0xC7);
        EXPECT_EQ(port->indexRegister, narrow ? 0xE6 : 0xC9);
        EXPECT_EQ(port->dataRegister, narrow ? 0xE7 : 0xCA);
        if (!narrow) {
            EXPECT_EQ(port->page, 7);
        }
        // The bank lengths are {23,23,144,1} for slots 0-3, {23,26,144,1} for slot 9 and
        // {24,26,144,1} otherwise.
        const std::array<int, 4> lengths = narrow ? std::array{23, 23, 144, 1}
                                         : slot == 9 ? std::array{23, 26, 144, 1} : std::array{24, 26, 144, 1};
        EXPECT_EQ(port->bankLengths, lengths);
    }
    // No model: the fallback model's row stands in; slots of no model have no row.
    EXPECT_EQ(&vex::ScalerModelRowOrFallback(vex::kNoScalerType), vex::ScalerModelRowOf(vex::kFallbackScalerType));
    // Type 11, like no type at all, gets the fallback model's row.
    EXPECT_EQ(&vex::ScalerModelRowOrFallback(11), vex::ScalerModelRowOf(vex::kFallbackScalerType));
    // Slots outside the table, and slots 8, 12 and 15, have no row.
    for (const int32_t slot : {-1, 8, 12, 15, 255}) EXPECT_EQ(vex::ScalerModelRowOfSlot(slot), nullptr) << slot;
}

}  // namespace
