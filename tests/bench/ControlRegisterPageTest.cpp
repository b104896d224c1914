// The Control Register tab's page view on the simulated board: Read, the
// choice of a page, the MCU-page guard, "Get Type", the locked model list
// and the crystal list.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "app/ConnectionWindow.h"
#include "link/LinkKind.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/LinkNames.h"

namespace {

using testing_support::MainWindowBench;
using vex::TfMainForm;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

// The exact message the guard must give when it refuses an MCU page.
constexpr const char* kMcuPageRefused = "MCU register can not be read, please switch to IIC Device page.";

// Returns the writes from index mark to the end of the board's write list. The mark is the list's
// size taken before an action, so with 15 writes and mark 12 the last three writes are returned.
RegisterWrites WritesSince(const MainWindowBench& f, size_t mark) {
    const auto& all = f.board.scaler.Writes();
    return {all.begin() + static_cast<long>(mark), all.end()};
}

// True when any write in the list stores page into pageRegister, so a test only needs the page
// selection to appear somewhere among the writes.
bool WritesPage(const RegisterWrites& writes, uint8_t pageRegister, uint8_t page) {
    return std::find(writes.begin(), writes.end(), std::make_pair(pageRegister, page)) != writes.end();
}

TEST(ControlRegisterRead, ReadFillsTheGridFromTheBoardAndTheFirstKeepsNoPreviousImage) {
    MainWindowBench f;  // model 1: one page, no page register
    TfMainForm& main = f.Main();
    // The mark is taken before the first Read, so every register write the Read makes can be
    // checked.
    const size_t mark = f.board.scaler.Writes().size();

    main.controlRegister->bbRead->Click();
    EXPECT_EQ(f.GridCells(), f.HexCells(f.ScalerView()));
    EXPECT_EQ(f.Main().bench.PageImage, f.ScalerView());
    // After the first Read, PrevImage stays all zero and FirstReadPending drops to 0.
    EXPECT_EQ(f.Main().bench.PrevImage, (std::array<uint8_t, 256>{})) << "the first Read keeps no previous image";
    EXPECT_EQ(main.controlRegister->FirstReadPending, 0);
    EXPECT_EQ(main.controlRegister->lbStatus->Caption(), "  O.K.");
    EXPECT_TRUE(main.controlRegister->bbRead->Enabled());
    EXPECT_EQ(f.Transactions().front(), "S @6A+ 80+ 01+ P") << "the live link's halt comes first";
    // The model changed from the one "Configuration" set: its list is rebuilt.
    EXPECT_EQ(f.app.link.ScalerType(), 1);
    EXPECT_EQ(f.Main().controlRegister->ModelSlot, 7);
    // Model 1 has one page: the page list is empty and disabled, the mask is bit 0, and every
    // write goes to 0x52, never to a page register.
    EXPECT_EQ(main.controlRegister->PageSelect->ItemCount(), 0);
    EXPECT_FALSE(main.controlRegister->PageSelect->Enabled());
    EXPECT_FALSE(main.controlRegister->Label102->Enabled());
    EXPECT_EQ(f.Main().controlRegister->PageMask, 1u);
    for (const auto& write : WritesSince(f, mark)) EXPECT_EQ(write.first, 0x52) << "no page register on this model";

    const auto first = f.Main().bench.PageImage;
    // Register 0x31 sits in column 0x31 % 16 + 1 = 2 and row 0x31 / 16 + 1 = 4 of sgCR. The second
    // Read therefore shows 9C there and keeps the first image as PrevImage.
    f.board.scaler.Set(0x31, 0x9C);
    main.controlRegister->bbRead->Click();
    EXPECT_EQ(f.Main().bench.PrevImage, first);
    EXPECT_EQ(main.controlRegister->sgCR->Cells(2, 4), "9C");
}

TEST(ControlRegisterModel, GetTypeReArmsTimer3) {
    MainWindowBench f;
    // After 120 ms, Timer3 has 10000 - 120 = 9880 ms left, and Get Type starts it over at the full
    // 10000.
    f.clock.Advance(120);
    ASSERT_EQ(f.Main().Timer3.RemainingMs(), 9880);
    f.Main().controlRegister->gettype->Click();
    EXPECT_EQ(f.Main().Timer3.RemainingMs(), 10000);
    EXPECT_TRUE(f.Main().Timer3.Running());
}

TEST(ControlRegisterPageSelect, PagedModelWritesThePageRegisterAndReadsThatPage) {
    MainWindowBench f(8);
    TfMainForm& main = f.Main();
    main.controlRegister->bbRead->Click();
    ASSERT_EQ(f.app.link.ScalerType(), 8);
    // Model 8 lists 16 pages.
    ASSERT_EQ(main.controlRegister->PageSelect->ItemCount(), 16);
    const auto pageZero = f.Main().bench.PageImage;
    const size_t mark = f.board.scaler.Writes().size();

    // Picking page 6 writes 6 to 0x9F, reads that page into the grid and keeps page 0's image as
    // PrevImage. The mask becomes 1 << 6 = 64.
    MainWindowBench::Pick(*main.controlRegister->PageSelect, 6);
    EXPECT_TRUE(WritesPage(WritesSince(f, mark), 0x9F, 6));
    EXPECT_EQ(f.board.scaler.SelectedPage(), 6);
    EXPECT_EQ(f.GridCells(), f.HexCells(f.ScalerView()));
    // Register 0xA5 is at column 0xA5 % 16 + 1 = 6 and row 0xA5 / 16 + 1 = 11.
    EXPECT_EQ(main.controlRegister->sgCR->Cells(0xA5 % 16 + 1, 0xA5 / 16 + 1), f.HexCells(f.board.scaler.Page(6))[0xA5]);
    EXPECT_EQ(f.Main().bench.PrevImage, pageZero);
    EXPECT_EQ(f.Main().controlRegister->PageIndex, 6);
    EXPECT_EQ(f.Main().controlRegister->PageMask, 1u << 6);
    EXPECT_TRUE(f.dialogs.Calls().empty());
}

// One model together with the pages its list refuses.
struct McuPageCase {
    int model;
    std::vector<int> refused;
};

// Prints a case as its model number in gtest's failure output.
void PrintTo(const McuPageCase& c, std::ostream* os) { *os << "model " << c.model; }

class ControlRegisterMcuPages : public ::testing::TestWithParam<McuPageCase> {};

// Models 8 and 9 both refuse pages 13, 14 and 15, and the name generator turns them into Model8
// and Model9.
INSTANTIATE_TEST_SUITE_P(Models, ControlRegisterMcuPages,
                         ::testing::Values(McuPageCase{8, {13, 14, 15}}, McuPageCase{9, {13, 14, 15}}),
                         [](const auto& info) { return "Model" + std::to_string(info.param.model); });

TEST_P(ControlRegisterMcuPages, RefusedPagesReturnToTheRememberedPageAndReadNothing) {
    MainWindowBench f(GetParam().model);
    TfMainForm& main = f.Main();
    main.controlRegister->bbRead->Click();
    MainWindowBench::Pick(*main.controlRegister->PageSelect, 6);
    // Page 6 is picked first as the remembered page. Each refused pick returns the list to 6,
    // keeps the index and the mask, makes no transaction and shows the one message.
    for (int page : GetParam().refused) {
        SCOPED_TRACE(page);
        f.ClearLogs();
        MainWindowBench::Pick(*main.controlRegister->PageSelect, page);
        EXPECT_EQ(main.controlRegister->PageSelect->ItemIndex(), 6);
        EXPECT_EQ(f.Main().controlRegister->PageIndex, 6);
        EXPECT_EQ(f.Main().controlRegister->PageMask, 1u << 6);
        EXPECT_TRUE(f.Transactions().empty());
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{kMcuPageRefused});
    }

    // A Read forgets the page shown: the guard now returns to page 0.
    main.controlRegister->bbRead->Click();
    EXPECT_EQ(main.controlRegister->PageSelect->ItemIndex(), 6) << "an unchanged model keeps its list";
    // After a Read, a refused pick returns to page 0 rather than 6, even though the list still
    // showed 6.
    MainWindowBench::Pick(*main.controlRegister->PageSelect, GetParam().refused.back());
    EXPECT_EQ(main.controlRegister->PageSelect->ItemIndex(), 0);
}

TEST(ControlRegisterPageSelect, PageTenOfTheLargeModelsIsReadNotRefused) {
    MainWindowBench f(9);
    TfMainForm& main = f.Main();
    main.controlRegister->bbRead->Click();
    // Model 9 lists 17 pages, and the last index, 16, is read rather than refused.
    ASSERT_EQ(main.controlRegister->PageSelect->ItemCount(), 17);
    const size_t mark = f.board.scaler.Writes().size();
    MainWindowBench::Pick(*main.controlRegister->PageSelect, 16);
    EXPECT_TRUE(f.dialogs.Messages().empty());
    EXPECT_TRUE(WritesPage(WritesSince(f, mark), 0x9F, 16));
    EXPECT_EQ(f.GridCells(), f.HexCells(f.ScalerView()));
    // The mask of page 16 is 1 << 16 = 65536.
    EXPECT_EQ(f.Main().controlRegister->PageMask, 1u << 16);
}

TEST(ControlRegisterModel, GetTypeRebuildsTheListWithoutReadingAPage) {
    MainWindowBench f(8);
    TfMainForm& main = f.Main();
    main.controlRegister->bbRead->Click();
    MainWindowBench::Pick(*main.controlRegister->PageSelect, 3);
    const size_t mark = f.board.scaler.Writes().size();
    f.ClearLogs();
    f.app.models.TypeLock = {0, 0};  // this detection does not lock the model

    // Get Type rebuilds the 16-item list at index 0 without writing any register, while PageIndex
    // and PageMask still describe page 3.
    main.controlRegister->gettype->Click();
    EXPECT_EQ(main.controlRegister->PageSelect->ItemCount(), 16);
    EXPECT_EQ(main.controlRegister->PageSelect->ItemIndex(), 0);
    EXPECT_EQ(f.Main().controlRegister->PageMask, 1u << 3) << "the mask of the page shown before stays";
    EXPECT_EQ(f.Main().controlRegister->PageIndex, 3);
    EXPECT_TRUE(WritesSince(f, mark).empty());
    EXPECT_EQ(f.Transactions().size(), 3u) << "halt and two readings of the identification";
}

// "Get Type" on a board that does not answer (a silent bridge, a printer
// port without a board): it says so and changes nothing, neither the model
// nor the page list with the page shown.
TEST(ControlRegisterModel, GetTypeOnABoardThatDoesNotAnswerTellsItAndChangesNothing) {
    // Each link kind runs on a fresh bench, and the page is read and page 3 picked before the
    // board goes silent.
    for (const int link : {vex::kCommUsb, vex::kCommIic}) {
        SCOPED_TRACE(testing_support::CommName(link));
        MainWindowBench f(8);
        vex::ControlRegisterPage& page = *f.Main().controlRegister;
        f.app.fConfigForm->rgCom->SetItemIndex(link);
        vex::SetCommType(f.app.link, link);
        page.bbRead->Click();
        MainWindowBench::Pick(*page.PageSelect, 3);
        ASSERT_EQ(f.app.link.ScalerType(), 8);
        // The slot is kept to show that the failed Get Type leaves it unchanged.
        const int32_t slot = page.ModelSlot;
        testing_support::StrikeLinkFault(f.board, link, testing_support::LinkFault::Silent);
        f.dialogs.ClearCalls();

        page.gettype->Click();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Get Type stopped: the board does not answer."});
        EXPECT_EQ(f.app.link.ScalerType(), 8);
        EXPECT_EQ(page.ComboBox1->ItemIndex(), 8);
        EXPECT_EQ(page.ModelSlot, slot);
        EXPECT_EQ(page.PageSelect->ItemCount(), 16);
        EXPECT_EQ(page.PageSelect->ItemIndex(), 3);
    }
}

TEST(ControlRegisterModel, LockedModelListReadsTheChosenModelFromPageZero) {
    MainWindowBench f(7);
    TfMainForm& main = f.Main();
    // Ticking the lock enables the model list and makes no transaction.
    main.controlRegister->ScalarTypeLock->SetChecked(true);
    EXPECT_TRUE(main.controlRegister->ComboBox1->Enabled());
    EXPECT_TRUE(f.Transactions().empty()) << "a locked model comes from the list";
    const size_t mark = f.board.scaler.Writes().size();

    // Picking model 7 from the list sets the model, builds its 8-page list and reads page 0, which
    // on this model is selected by writing 0 to 0xA0.
    MainWindowBench::Pick(*main.controlRegister->ComboBox1, 7);
    EXPECT_EQ(f.app.link.ScalerType(), 7);
    EXPECT_EQ(main.controlRegister->PageSelect->ItemCount(), 8);
    EXPECT_TRUE(WritesPage(WritesSince(f, mark), 0xA0, 0));
    EXPECT_EQ(f.GridCells(), f.HexCells(f.ScalerView()));
    EXPECT_EQ(f.Main().controlRegister->PageMask, 1u);
    EXPECT_EQ(f.Main().controlRegister->PageIndex, 0);

    // With TypeLock set to {7, 1}, unticking the lock disables the list and sets TypeLock[1] to 0.
    f.app.models.TypeLock = {7, 1};
    main.controlRegister->ScalarTypeLock->SetChecked(false);
    EXPECT_FALSE(main.controlRegister->ComboBox1->Enabled());
    EXPECT_EQ(f.app.models.TypeLock[1], 0);
}

TEST(ControlRegisterModel, CrystalChoiceIsRememberedForTheCurrentModelOnly) {
    MainWindowBench f;
    TfMainForm& main = f.Main();
    // The crystal choice is stored in CrystalIndexByType at the index of the current model.
    f.app.link.SetScalerType(8);
    MainWindowBench::Pick(*main.controlRegister->BoxScalerCrystal, 1);
    EXPECT_EQ(f.Main().controlRegister->CrystalIndexByType[8], 1);

    const auto before = f.Main().controlRegister->CrystalIndexByType;
    // With type 255, a pick changes no entry of the array.
    f.app.link.SetScalerType(255);  // no model selected
    MainWindowBench::Pick(*main.controlRegister->BoxScalerCrystal, 0);
    EXPECT_EQ(f.Main().controlRegister->CrystalIndexByType, before);
}

}  // namespace
