// Scaler model detection and the page read, on the simulated board through
// the whole program: the readings of the identification register, the
// auto-lock, and a page read over every link with the traffic around it.


#include <QMetaObject>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "link/HexText.h"
#include "board/SimBoard.h"
#include "link/LinkKind.h"
#include "link/ScalerModels.h"
#include "tests/support/LinkNames.h"
#include "tests/support/SimModels.h"
#include "tests/support/VexFixture.h"

namespace {

using testing_support::VexFixture;
using vex::kCommDdcci;
using vex::kCommIic;
using vex::kCommRs232;
using vex::kCommUsb;
using RegisterWrites = std::vector<std::pair<uint8_t, uint8_t>>;

using testing_support::CommName;

using vex::HexByte;

// The started program on a board with a scaler of the given model, talking
// over the given link, with a distinct crystal per model and clean logs.
struct Bench : VexFixture {
    // Starts the program on a board with the given model and link. Logs are cleared last, so a
    // test sees only its own traffic and none from startup.
    explicit Bench(int model = 1, int link = kCommIic) : VexFixture(model) {
        Start();
        // The timing panel's port reads change registers after the page read.
        app.fMainForm->controlRegister->Timinginfo->SetChecked(false);
        vex::SetCommType(app.link, link);
        // The table has eleven entries, one per model slot 0..10, giving crystals 0, 1, 2 in turn.
        Main().controlRegister->CrystalIndexByType = {0, 1, 2, 0, 1, 2, 0, 1, 2, 1, 0};
        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();
        board.serialPeer.ClearReceivedFrames();
    }

    vex::TfMainForm& Main() { return *app.fMainForm; }

    // The scaler's register writes since the mark.
    RegisterWrites WritesSince(size_t mark) const {
        const auto& all = board.scaler.Writes();
        return {all.begin() + static_cast<long>(mark), all.end()};
    }

    std::vector<std::string> Transactions() const { return board.pcBus.Transactions(); }
    std::array<uint8_t, 256> ScalerView() const { return board.scaler.View(); }

    void ExpectGridShows(const std::array<uint8_t, 256>& image) {
        // Grid cells are offset by one for the header row and column: register r * 16 + c sits at
        // column c + 1, row r + 1, so 0xAB is at column 12, row 11.
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                ASSERT_EQ(Main().controlRegister->sgCR->Cells(c + 1, r + 1), HexByte(image[r * 16 + c])) << "register " << r * 16 + c;
            }
        }
    }
};

// ---- detection ----

struct IdReadings {
    // Value the identification register gives on the first read.
    uint8_t first;
    uint8_t second;
    // Model number Detect must return for these two readings.
    uint8_t type;
};

// Each model owns a range of identification values, and the pairs at each range's ends are listed.
// Differing readings, a zero reading and values outside every range fall back to 9.
TEST(ModelDetect, TheTwoReadingsNameTheModel) {
    const IdReadings cases[] = {
        {0x00, 0x00, 9}, {0x25, 0x25, 1}, {0x25, 0x26, 9}, {0x03, 0x03, 9}, {0x07, 0x07, 8},
        {0x25, 0x00, 9}, {0x00, 0x25, 9},  // one reading of 0 or a change: fallback
        {0x90, 0x90, 0}, {0x9F, 0x9F, 0}, {0x10, 0x10, 1}, {0x2F, 0x2F, 1}, {0xA3, 0xA3, 2},
        {0x30, 0x30, 3}, {0x4F, 0x4F, 4}, {0xD0, 0xD0, 6}, {0xEF, 0xEF, 7}, {0x01, 0x01, 8},
        {0x0F, 0x0F, 8}, {0x51, 0x51, 9}, {0x8F, 0x8F, 9}, {0xB0, 0xB0, 9}, {0xCF, 0xCF, 9},
        {0xF0, 0xF0, 9}, {0xFF, 0xFF, 9},
    };
    Bench f;
    auto& main = f.Main();
    for (const auto& c : cases) {
        SCOPED_TRACE(HexByte(c.first) + "/" + HexByte(c.second));
        // Model 5 is never detected, so this remembered type never counts.
        f.app.models.TypeLock = {5, 1};
        // The model list, the crystal list and the crystal box's enabled state are reset on each
        // pass, so every case must select and enable them anew.
        main.controlRegister->ComboBox1->SetItemIndex(-1);
        main.controlRegister->BoxScalerCrystal->SetItemIndex(-1);
        main.controlRegister->BoxScalerCrystal->SetEnabled(false);
        // The scaler returns these two values on its next two reads of the identification
        // register.
        f.board.scaler.SetIdReadings({c.first, c.second});

        EXPECT_EQ(f.app.models.Detect(), c.type);
        EXPECT_EQ(f.app.link.ScalerType(), c.type);
        EXPECT_EQ(main.controlRegister->ComboBox1->ItemIndex(), c.type);
        // Detection enables the crystal box and picks the crystal stored for the detected type in
        // CrystalIndexByType.
        EXPECT_TRUE(main.controlRegister->BoxScalerCrystal->Enabled());
        EXPECT_EQ(main.controlRegister->BoxScalerCrystal->ItemIndex(),
                  f.Main().controlRegister->CrystalIndexByType[c.type]);
        // A type that differs from the remembered 5 leaves the lock pair as it was and the lock
        // box unchecked.
        EXPECT_EQ(f.app.models.TypeLock, (std::array<int32_t, 2>{5, 1}));
        EXPECT_FALSE(main.controlRegister->ScalarTypeLock->Checked());
    }
}

// For model 7, detection makes three transactions: one halt followed by two identical
// identification reads.
TEST(ModelDetect, HaltsTheMcuAndReadsTheIdTwiceOverThePort) {
    Bench f(7);
    EXPECT_EQ(f.app.models.Detect(), 7);
    const std::string idRead = "S @6A+ 41+ 00+ Sr @6A+ 00+ Sr @6B+ rE1- P";
    EXPECT_EQ(f.Transactions(), (std::vector<std::string>{"S @6A+ 80+ 01+ P", idRead, idRead}));
}

class ModelDetectPerLink : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Links, ModelDetectPerLink, ::testing::Values(kCommIic, kCommRs232, kCommDdcci, kCommUsb),
                         [](const auto& info) { return CommName(info.param); });

// Detection halts the MCU once over whichever link is live and still finds model 6. On RS-232 the
// frame is checked after waiting, since it arrives asynchronously.
TEST_P(ModelDetectPerLink, HaltsOverTheLiveLinkAndFindsTheModel) {
    Bench f(6, GetParam());
    EXPECT_EQ(f.app.models.Detect(), 6);
    if (GetParam() == kCommRs232) {
        ASSERT_TRUE(f.board.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
        EXPECT_EQ(f.board.serialPeer.ReceivedFrames()[0], (board::McuSerialPeer::Frame{0x5A, 0x01, 0x02, 0x03, 0x04}));
    }
    EXPECT_EQ(f.board.mcu.HaltRequests(), std::vector<bool>{true});
    EXPECT_EQ(f.board.usbBridge.OutBlocks().empty(), GetParam() != kCommUsb);
}

// The debug slave, silent from a given addressing on.
class FallsSilent : public board::I2cDevice {
public:
    // answers is how many addressings (Begin calls) are still passed on to the wrapped device.
    FallsSilent(board::I2cDevice& inner, int answers) : inner_(inner), answers_(answers) {}
    // The post-decrement forwards the first answers calls, and && keeps inner_ from being touched
    // afterwards. With 4, calls one to four reach inner_ and the fifth returns false.
    bool Begin(bool read) override { return answers_-- > 0 && inner_.Begin(read); }
    bool Write(uint8_t byte) override { return inner_.Write(byte); }
    uint8_t Read() override { return inner_.Read(); }
    void MasterAck(bool ack) override { inner_.MasterAck(ack); }
    void Stop() override { inner_.Stop(); }

private:
    board::I2cDevice& inner_;
    int answers_;
};

// A reading the link reports as failed names no model, also when only the
// second one fails: the model, its list and crystal and the lock stay.
TEST(ModelDetect, ASilentBusOrAFailedSecondReadingNamesNoModel) {
    // Type 6 is set up in the link, the list and the lock beforehand, so any change made by a
    // failed detection would show.
    Bench f;
    f.app.link.SetScalerType(6);
    f.Main().controlRegister->ComboBox1->SetItemIndex(6);
    f.app.models.TypeLock = {6, 1};
    // With no device answering at 0x6A, even the halt fails and Detect returns nullopt.
    f.board.pcBus.SetAbsent(0x6A, true);
    EXPECT_EQ(f.app.models.Detect(), std::nullopt);
    f.board.pcBus.SetAbsent(0x6A, false);

    // Halt (1 addressing) and the first reading (3) get answers; the second
    // reading fails.
    FallsSilent slave(f.board.debugSlave, 4);
    // The real slave is detached before the wrapper takes its address, and it is attached again
    // afterwards so that later reads use it.
    f.board.pcBus.Detach(0x6A);
    f.board.pcBus.Attach(0x6A, &slave);
    EXPECT_EQ(f.app.models.Detect(), std::nullopt);
    f.board.pcBus.Detach(0x6A);
    f.board.pcBus.Attach(0x6A, &f.board.debugSlave);
    EXPECT_EQ(f.app.link.ScalerType(), 6);
    EXPECT_EQ(f.Main().controlRegister->ComboBox1->ItemIndex(), 6);
    EXPECT_EQ(f.app.models.TypeLock, (std::array<int32_t, 2>{6, 1}));
}

// With the lock box checked, Detect returns the list's selection without any bus traffic. An empty
// selection (-1) comes back as 255 and leaves the crystal box as it was.
TEST(ModelDetect, LockedModelComesFromTheListWithoutBusTraffic) {
    Bench f;
    auto& main = f.Main();
    main.controlRegister->ScalarTypeLock->SetChecked(true);
    main.controlRegister->BoxScalerCrystal->SetItemIndex(1);
    main.controlRegister->BoxScalerCrystal->SetEnabled(false);
    f.app.models.TypeLock = {0, 0};
    f.board.pcBus.ClearLog();

    main.controlRegister->ComboBox1->SetItemIndex(-1);
    EXPECT_EQ(f.app.models.Detect(), 255);
    EXPECT_EQ(f.app.link.ScalerType(), 255);
    EXPECT_EQ(main.controlRegister->BoxScalerCrystal->ItemIndex(), 1);
    EXPECT_FALSE(main.controlRegister->BoxScalerCrystal->Enabled());
    f.Main().controlRegister->SelectModelSlot();
    // The 255 type maps to model slot 10.
    EXPECT_EQ(f.Main().controlRegister->ModelSlot, 10);

    main.controlRegister->ComboBox1->SetItemIndex(8);
    EXPECT_EQ(f.app.models.Detect(), 8);
    // A real list entry, 8, gets its crystal from the table and enables the box.
    EXPECT_EQ(main.controlRegister->BoxScalerCrystal->ItemIndex(), f.Main().controlRegister->CrystalIndexByType[8]);
    EXPECT_TRUE(main.controlRegister->BoxScalerCrystal->Enabled());

    EXPECT_TRUE(f.board.pcBus.Log().empty());
    EXPECT_TRUE(f.board.mcu.HaltRequests().empty());
}

// A detection that agrees with the remembered type locks the model. It checks the lock box,
// enables the list on that type and resets the count to 0, while a differing type is ignored.
TEST(ModelDetect, AutoLockAtTheFirstLaterAgreeingDetection) {
    Bench f(6);
    auto& main = f.Main();
    EXPECT_EQ(f.app.models.Detect(), 6);
    EXPECT_EQ(f.app.models.TypeLock, (std::array<int32_t, 2>{6, 1}));

    // Writing register 0 of page 0 directly changes what the next identification reads return.
    f.board.scaler.Page(0)[0] = 0x45;
    EXPECT_EQ(f.app.models.Detect(), 4);
    EXPECT_EQ(f.app.models.TypeLock, (std::array<int32_t, 2>{6, 1})) << "a different type is ignored";
    EXPECT_FALSE(main.controlRegister->ScalarTypeLock->Checked());

    f.board.scaler.Page(0)[0] = 0xD2;
    EXPECT_EQ(f.app.models.Detect(), 6);
    EXPECT_TRUE(main.controlRegister->ScalarTypeLock->Checked());
    EXPECT_TRUE(main.controlRegister->ComboBox1->Enabled());
    EXPECT_EQ(main.controlRegister->ComboBox1->ItemIndex(), 6);
    EXPECT_EQ(f.app.link.ScalerType(), 6);
    EXPECT_EQ(f.app.models.TypeLock[1], 0);
}

// A remembered count of 3 locks on the current detection even though its type (1) differs from the
// remembered 4.
TEST(ModelDetect, CountOfThreeOrMoreLocksWhateverTheType) {
    Bench f;
    f.app.models.TypeLock = {4, 3};
    EXPECT_EQ(f.app.models.Detect(), 1);
    EXPECT_TRUE(f.Main().controlRegister->ScalarTypeLock->Checked());
    EXPECT_TRUE(f.Main().controlRegister->ComboBox1->Enabled());
    EXPECT_EQ(f.app.models.TypeLock[1], 0);
}

TEST(ModelDetect, EveryModelsScalerIsFoundAsItsModel) {
    // A fresh board is built for each model, with a lock of {5, 1} so no earlier detection can
    // feed the auto-lock.
    for (int model = 0; model < vex::kScalerModelCount; ++model) {
        Bench f(model);
        f.app.models.TypeLock = {5, 1};
        // 6660F and 6650KR are known only from the model list.
        const int expected = model == 5 || model == 10 ? 9 : model;
        EXPECT_EQ(f.app.models.Detect(), expected) << model;
    }
}

// The simulated scaler on a paged model: 0x9F selects the page, registers such as 0x52 always live
// on page 0, and 0xA0 follows the selected page. A page number past the model's last page is
// refused, register 0 cannot be written, and a one-page model keeps 0xA0 as an ordinary register.
TEST(PageReadScaler, PagedRangeFollowsThePageAndTheRestStaysOnPageZero) {
    board::Scaler scaler(testing_support::SimScalerOf(9));
    scaler.Set(0x9F, 5);
    EXPECT_EQ(scaler.SelectedPage(), 5);
    EXPECT_EQ(scaler.Get(0x9F), 5);
    scaler.Set(0x52, 0x40);
    EXPECT_EQ(scaler.Page(0)[0x52], 0x40);
    scaler.Set(0xA0, 0x11);
    EXPECT_EQ(scaler.Page(5)[0xA0], 0x11);
    EXPECT_NE(scaler.Page(0)[0xA0], 0x11);
    scaler.Set(0x9F, 17);
    EXPECT_EQ(scaler.SelectedPage(), 5) << "there is no page 17";
    EXPECT_EQ(scaler.Get(0x9F), 5);
    scaler.Set(0x00, 0x99);
    EXPECT_EQ(scaler.Get(0x00), 0x03) << "the identification register is read-only";

    board::Scaler onePage(testing_support::SimScalerOf(4));
    onePage.Set(0xA0, 3);
    EXPECT_EQ(onePage.Get(0xA0), 3) << "no page register on a one-page model";
    EXPECT_EQ(onePage.SelectedPage(), 0);
}

// ---- page read ----

struct PageCase {
    int link;
    int model;
    uint8_t page;
    // Register that selects the page on this model: 0x9F for models 9 and 8, 0xA0 for model 6.
    uint8_t pageRegister;
};

class PageReadPerLink : public ::testing::TestWithParam<PageCase> {};

INSTANTIATE_TEST_SUITE_P(Links, PageReadPerLink,
                         ::testing::Values(PageCase{kCommIic, 9, 0x10, 0x9F}, PageCase{kCommDdcci, 6, 7, 0xA0},
                                           PageCase{kCommUsb, 8, 0x0F, 0x9F}),
                         [](const auto& info) { return CommName(info.param.link); });

// A page read sets register 0x52's read bit and selects the page. It then restores both and fills
// the image, the shadow and the grid with the page's values.
TEST_P(PageReadPerLink, ReadsThePageIntoImageShadowAndGrid) {
    const PageCase c = GetParam();
    Bench f(c.model, c.link);
    auto& main = f.Main();
    f.app.link.SetScalerType(static_cast<uint8_t>(c.model));
    // 0x12 in register 0x52 becomes 0x12 | 0x40 = 0x52 once the read bit is set, which is the
    // value the expected writes below show.
    f.board.scaler.Page(0)[0x52] = 0x12;
    f.board.scaler.Page(c.page)[0xAB] = 0xAB;
    const size_t mark = f.board.scaler.Writes().size();

    // What the label shows in the one message pass during the read.
    std::vector<std::string> shownWhileReading;
    // The queued call runs in the first event pass, which happens during the read, so it records
    // the label as it stands mid-read.
    QMetaObject::invokeMethod(
        &main, [&] { shownWhileReading.push_back(main.controlRegister->lbStatus->Caption()); }, Qt::QueuedConnection);

    f.Main().controlRegister->RegReadPage(c.page);

    EXPECT_EQ(shownWhileReading, std::vector<std::string>{"Reading"});
    EXPECT_EQ(main.controlRegister->lbStatus->Caption(), "  O.K.");
    EXPECT_EQ(f.WritesSince(mark),
              (RegisterWrites{{0x52, 0x52}, {c.pageRegister, c.page}, {0x52, 0x52}, {c.pageRegister, c.page}}));
    // The USB link reads without halting the MCU; the other two links halt it once.
    EXPECT_EQ(f.board.mcu.HaltRequests(), c.link == kCommUsb ? std::vector<bool>{} : std::vector<bool>{true});
    if (c.link == kCommIic) {
        const auto t = f.Transactions();
        ASSERT_GE(t.size(), 2u);
        EXPECT_EQ(t[0], "S @6A+ 80+ 01+ P");
        EXPECT_EQ(t[1], "S @6A+ 41+ 52+ P");
    }

    const auto& image = f.Main().bench.PageImage;
    EXPECT_EQ(image, f.ScalerView());
    // Registers 0xA1..0xDF must come from the chosen page and differ from page 0, which proves the
    // page really was selected.
    for (int r = 0xA1; r <= 0xDF; ++r) {
        ASSERT_EQ(image[r], f.board.scaler.Page(c.page)[r]) << "paged register " << r;
        ASSERT_NE(image[r], f.board.scaler.Page(0)[r]) << "page 0 would give the same " << r;
    }
    EXPECT_EQ(f.Main().bench.PageShadow, image);
    // Register 0xAB holds the marker, and register 0x52 shows its value after the read bit was
    // set.
    EXPECT_EQ(main.controlRegister->sgCR->Cells(0xB + 1, 0xA + 1), "AB");
    EXPECT_EQ(main.controlRegister->sgCR->Cells(0x2 + 1, 0x5 + 1), "52");
    f.ExpectGridShows(image);
}

// Over RS-232 the read sends one opening frame plus sixteen row frames, whose third byte steps by
// 16 (0x00, 0x10 … 0xF0). 0x52 and the page register are written once each and not restored.
TEST(PageRead, OverRs232ReadsSixteenRowFramesAndRestoresNothing) {
    Bench f(9, kCommRs232);
    auto& main = f.Main();
    f.app.link.SetScalerType(9);
    f.board.scaler.Page(0)[0x52] = 0x12;
    f.board.scaler.Page(2)[0xAB] = 0xAB;
    // Filling the shadow with 0xEE shows that the RS-232 read leaves it untouched.
    f.Main().bench.PageShadow.fill(0xEE);
    const size_t mark = f.board.scaler.Writes().size();

    f.Main().controlRegister->RegReadPage(2);

    ASSERT_TRUE(f.board.serialPeer.WaitForFrames(17, std::chrono::seconds(2)));
    std::vector<board::McuSerialPeer::Frame> frames{{0x5A, 0x01, 0x02, 0x03, 0x04}};
    for (int row = 0; row < 16; ++row) frames.push_back({0x5C, 0x74, static_cast<uint8_t>(row * 16), 0x10, 0x00});
    EXPECT_EQ(f.board.serialPeer.ReceivedFrames(), frames);
    EXPECT_EQ(f.WritesSince(mark), (RegisterWrites{{0x52, 0x52}, {0x9F, 2}}));
    EXPECT_EQ(f.Main().bench.PageImage, f.ScalerView());
    EXPECT_EQ(f.Main().bench.PageImage[0xAB], 0xAB);
    f.ExpectGridShows(f.Main().bench.PageImage);
    EXPECT_EQ(f.Main().bench.PageShadow[0], 0xEE) << "no shadow copy over RS-232";
    EXPECT_EQ(main.controlRegister->lbStatus->Caption(), "  O.K.");
}

TEST(PageRead, AShortSerialReplySaysTheReadFailed) {
    Bench f(9, kCommRs232);
    f.app.link.SetScalerType(9);
    // The short reply timeout makes the failed frame give up quickly.
    f.app.link.SetFrameReplyTimeout(20);
    f.board.serialPeer.SetShortReply(9);
    EXPECT_FALSE(f.Main().controlRegister->RegReadPage(0));
    EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  Read failed");
}

TEST(PageRead, ABridgeWhoseEchoNeverMatchesWritesNoBadValueBack) {
    Bench f(9, kCommUsb);
    f.app.link.SetScalerType(9);
    f.board.scaler.Page(0)[0x52] = 0x12;
    // 1000 wrong echoes keep every retry of the read failing.
    f.board.usbBridge.SetWrongEchoTries(1000);
    const size_t mark = f.board.scaler.Writes().size();

    EXPECT_FALSE(f.Main().controlRegister->RegReadPage(2));
    // Neither 0x52's reply without its echo nor the page's thirtieth bad
    // reply is written back into it.
    EXPECT_EQ(f.WritesSince(mark), (RegisterWrites{{0x9F, 2}, {0x9F, 2}}));
    EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  Read failed");
}

// A board linked to the PC by one link only: the page read over that link
// ends "  O.K." with the right cells whatever the others do; with that link
// silent (the others answering) it ends "  Read failed".
TEST(PageRead, EachLinkReadsThePageOnItsOwnAndFailsWhenItIsSilent) {
    using Link = board::SimBoard::Link;
    struct Case {
        int comm;
        Link link;
    };
    // Each comm setting is paired with the physical board link it travels over.
    const Case cases[] = {{kCommIic, Link::PrinterPort}, {kCommRs232, Link::Serial}, {kCommUsb, Link::Usb}};
    const Link all[] = {Link::PrinterPort, Link::Serial, Link::Usb};
    for (const Case& c : cases) {
        SCOPED_TRACE(CommName(c.comm));
        // With alone true, only the link under test is connected. With alone false, that link is
        // cut and every other link is connected.
        for (const bool alone : {true, false}) {
            Bench f(9, c.comm);
            f.app.link.SetScalerType(9);
            // Only a reply that is not coming (the link under test cut) is
            // given up on soon.
            if (!alone) f.app.link.SetFrameReplyTimeout(20);
            for (const Link other : all) f.board.SetLinkConnected(other, alone ? other == c.link : other != c.link);
            // Filling the image with 0xEE means a passing check reflects this read.
            f.Main().bench.PageImage.fill(0xEE);
            const bool read = f.Main().controlRegister->RegReadPage(0);
            EXPECT_EQ(read, alone);
            EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), alone ? "  O.K." : "  Read failed");
            if (alone) {
                EXPECT_EQ(f.Main().bench.PageImage, f.ScalerView());
                f.ExpectGridShows(f.ScalerView());
            }
        }
    }
}

// A one-page model gets the read bit written twice and no page register. If 0x52 held 0x12,
// control would be 0x52, and the image keeps that set bit.
TEST(PageRead, OnePageModelWritesNoPageRegister) {
    Bench f(4);
    f.app.link.SetScalerType(4);
    const size_t mark = f.board.scaler.Writes().size();
    const auto before = f.ScalerView();
    f.Main().controlRegister->RegReadPage(2);
    const uint8_t control = before[0x52] | 0x40;
    EXPECT_EQ(f.WritesSince(mark), (RegisterWrites{{0x52, control}, {0x52, control}}));
    auto expected = before;
    expected[0x52] = control;
    EXPECT_EQ(f.Main().bench.PageImage, expected);
}

// Without a model type, only register 0x52 is written and the scaler stays on page 0.
TEST(PageRead, WithoutAModelNoPageRegisterIsWritten) {
    Bench f(9);
    f.app.link.SetScalerType(vex::kNoScalerType);
    const size_t mark = f.board.scaler.Writes().size();
    f.Main().controlRegister->RegReadPage(2);
    for (const auto& [reg, value] : f.WritesSince(mark)) EXPECT_EQ(reg, 0x52);
    EXPECT_EQ(f.board.scaler.SelectedPage(), 0);
}

struct DeadBusCase {
    const char* name;
    // Values written into registers 0..4 of page 0 before the read.
    std::array<uint8_t, 5> first;
    bool dead;
};

// Five equal bytes, or five bytes counting up by one, reset the auto-lock count from 1 to 0. A
// wrap past 0xFF, steps of two or one differing byte keep it, and the read still reports "  O.K.".
TEST(PageRead, DeadBusPatternResetsTheAutoLockCount) {
    const DeadBusCase cases[] = {
        {"all equal", {0x33, 0x33, 0x33, 0x33, 0x33}, true},
        {"counting", {0x10, 0x11, 0x12, 0x13, 0x14}, true},
        {"counting through a wrap", {0xFE, 0xFF, 0x00, 0x01, 0x02}, false},
        {"steps of two", {0x10, 0x12, 0x14, 0x16, 0x18}, false},
        {"one byte off", {0x33, 0x33, 0x33, 0x33, 0x34}, false},
    };
    Bench f;
    f.Main().controlRegister->Timinginfo->SetChecked(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int r = 0; r < 5; ++r) f.board.scaler.Page(0)[r] = c.first[r];
        f.app.models.TypeLock = {1, 1};
        f.Main().controlRegister->RegReadPage(0);
        EXPECT_EQ(f.app.models.TypeLock[1], c.dead ? 0 : 1);
        EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  O.K.");
    }
}

// The bytes a silent debug slave gives (its address) reset the model's
// auto-lock, but they are no page: the grid shows no value and the image
// keeps the page read before.
TEST(PageRead, SilentDebugSlaveResetsTheCountShowsNothingAndSaysTheReadFailed) {
    // A good read of page 3 is made first. The silent read that follows must leave that image
    // intact, blank every grid cell and drop the count from 1 to 0.
    Bench f(9);
    f.app.link.SetScalerType(9);
    f.app.models.TypeLock = {9, 1};
    ASSERT_TRUE(f.Main().controlRegister->RegReadPage(3));
    const std::array<uint8_t, 256> before = f.Main().bench.PageImage;
    f.app.models.TypeLock = {9, 1};
    f.board.pcBus.SetAbsent(0x6A, true);
    EXPECT_FALSE(f.Main().controlRegister->RegReadPage(3));
    EXPECT_EQ(f.Main().bench.PageImage, before);
    for (int reg = 0; reg < 256; ++reg) {
        ASSERT_EQ(f.Main().controlRegister->sgCR->Cells(reg % 16 + 1, reg / 16 + 1), "") << reg;
    }
    EXPECT_EQ(f.app.models.TypeLock, (std::array<int32_t, 2>{9, 0}));
    EXPECT_EQ(f.Main().controlRegister->lbStatus->Caption(), "  Read failed");
}

struct InputCase {
    bool timingShown;
    uint8_t reg49;
    int before;
    int after;
};

// With the timing panel shown, the two low bits of register 0x49 pick the input list item: 0x05
// gives 1, 0x04 gives 0 and 0x06 gives 2. Both bits set (0x03, 0x07) leaves the list as it was,
// and a hidden panel leaves it alone.
TEST(PageRead, TimingInputListFollowsTheLowBitsOfRegister49) {
    const InputCase cases[] = {
        {true, 0x05, 0, 1},   // "VIDEO8"
        {true, 0x04, 2, 0},   // "TMDS"
        {true, 0x06, 0, 2},   // "VGA"
        {true, 0x03, 2, 2},   // 3 leaves the list
        {true, 0x07, 0, 0},   // so does any value with both low bits set
        {false, 0x05, 0, 0},  // panel off: list untouched
    };
    Bench f;
    auto& main = f.Main();
    for (const auto& c : cases) {
        SCOPED_TRACE(HexByte(c.reg49) + (c.timingShown ? " shown" : " hidden"));
        main.controlRegister->Timinginfo->SetChecked(c.timingShown);
        main.controlRegister->ComboBox4->SetItemIndex(c.before);
        f.board.scaler.Page(0)[0x49] = c.reg49;
        f.Main().controlRegister->RegReadPage(0);
        EXPECT_EQ(main.controlRegister->ComboBox4->ItemIndex(), c.after);
    }
}

}  // namespace
