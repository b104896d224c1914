// The EDID grid and the field pages are two views of one image. After every
// action that changes the image the grid shows it; Write EEPROM and Save
// File take what the grid shows; no field page puts back its older copy of
// a byte typed or entered in the grid since the page showed it; and a hex
// field that shows no number refuses its store and names itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "edid/DescriptorEditor.h"
#include "edid/codec/EdidTextFile.h"
#include "link/LinkKind.h"
#include "tests/edid/EdidBench.h"
#include "tests/support/LinkNames.h"
#include "ui/NoValueCells.h"
#include "ui/UpDown.h"

namespace edid_one_image {

using Bytes = std::vector<uint8_t>;
using testing_support::EdidBench;
using testing_support::LoadEdidFixture;
using ui::UpDownButton;

// The 256-byte fixture with its extension's data blocks in the order many
// monitors have them: audio first, the vendor block before the speaker
// block. The bytes are the same, so both checksums still hold.
Bytes UnorderedImage() {
    Bytes image = LoadEdidFixture("digital256.hex");
    const auto at = [&image](int from, int count) {
        return Bytes(image.begin() + from, image.begin() + from + count);
    };
    const Bytes video = at(132, 8), audio = at(140, 4), speaker = at(144, 4), vendor = at(148, 6);
    Bytes blocks = audio;
    for (const Bytes* b : {&video, &vendor, &speaker}) blocks.insert(blocks.end(), b->begin(), b->end());
    std::copy(blocks.begin(), blocks.end(), image.begin() + 132);
    return image;
}

// What the grid shows: each cell's hex byte, none for a blank cell.
std::vector<std::optional<uint8_t>> GridShows(EdidBench& f) {
    std::vector<std::optional<uint8_t>> shown;
    for (int i = 0; i < 256; ++i) {
        const auto value = ui::HexValueOf(f.Cell(i));
        shown.push_back(value ? std::optional<uint8_t>(static_cast<uint8_t>(*value)) : std::nullopt);
    }
    return shown;
}

// Every cell that shows a byte and is not being typed into shows the
// image's byte.
void ExpectGridShowsImage(EdidBench& f, const std::string& when) {
    const auto shown = GridShows(f);
    std::vector<int> differ;
    for (int i = 0; i < 256; ++i) {
        if (f.Edid().EdidImage.Typed.test(static_cast<size_t>(i)) || !shown[static_cast<size_t>(i)]) continue;
        if (*shown[static_cast<size_t>(i)] != f.Image()[static_cast<size_t>(i)]) differ.push_back(i);
    }
    EXPECT_EQ(differ, std::vector<int>{}) << "offsets where the grid differs from the image " << when;
}

Bytes FileBytes(const std::filesystem::path& file, int length) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return edid::ReadEdidTextFile(text.str(), length);
}

// A byte put in through the grid: typed only, or typed and entered.
struct GridEdit {
    int offset;
    uint8_t value;
    bool enter;
};

constexpr int kBaseByte = 0x10;    // week of manufacture: GUI to BIN stores it
constexpr int kSlotByte = 0x47;    // base slot 0's last byte: every store of the slot writes it
constexpr int kVideoByte = 0x85;   // shown as the audio format byte before the re-lay; the first SVD after it
constexpr int kAudioByte = 0x8D;   // the first SAD's first byte after the re-lay
constexpr int kExtSlotByte = 0xAB; // extension slot 0's last byte (d = 0x1A)

// Every action that changes the image, after a byte of the base block, of a
// descriptor slot and of a CEA data block typed or entered, on both links
// and both lengths: the grid shows the image, and after UpdateCheckSum the
// part and the saved file hold what the grid shows, the bytes the user put
// in among them (unless the action loaded another image), every block
// summing to zero. A blank typed into the unused second block of a 128-byte image
// refuses nothing.
TEST(EdidOneImage, EveryActionLeavesTheGridShowingWhatIsWrittenAndSaved) {
    struct Row {
        const char* action;
        int link;
        int length;
        int ceaByte;
        bool enterFirst;  // the base byte entered, the slot byte typed; else the other way round
        bool keepsEdits;  // false for the actions that load another image
        std::function<void(EdidBench&)> act;
    };
    const auto pick = [](ui::ComboBox& box, int index) { EdidBench::Pick(box, index); };
    const Row rows[] = {
        {"Open File", vex::kCommIic, 256, kVideoByte, true, false,
         [](EdidBench& f) { f.LoadImage(UnorderedImage()); }},
        {"Read EEPROM", vex::kCommUsb, 128, kVideoByte, false, false, [](EdidBench& f) { f.Edid().ReadEEClick(); }},
        {"BIN to GUI", vex::kCommUsb, 256, kVideoByte, true, true, [](EdidBench& f) { f.Edid().BtoGClick(); }},
        {"GUI to BIN", vex::kCommIic, 256, kVideoByte, false, true, [](EdidBench& f) { f.Edid().GtoBClick(); }},
        {"GUI to BIN", vex::kCommUsb, 128, kVideoByte, true, true, [](EdidBench& f) { f.Edid().GtoBClick(); }},
        {"base slot change", vex::kCommIic, 128, kVideoByte, false, true,
         [&](EdidBench& f) { pick(*f.Edid().Descriptor->cbDesAdd, 1); }},
        {"standard timing arrow", vex::kCommUsb, 256, kVideoByte, true, true,
         [](EdidBench& f) {
             vex::DescriptorEditor& e = *f.Edid().Descriptor;
             e.rgDES1->SetItemIndex(1);
             e.rgDTS->SetItemIndex(vex::DescriptorEditor::kStandardTimingsItem);
             e.UpDown3->Click(UpDownButton::Up);
         }},
        {"extension slot change", vex::kCommIic, 256, kExtSlotByte, false, true,
         [&](EdidBench& f) { pick(*f.Edid().Descriptor_e->cbDesAdd, 1); }},
        {"SVD arrow", vex::kCommUsb, 256, kVideoByte, false, true,
         [](EdidBench& f) { f.Edid().UpDown1->Click(UpDownButton::Up); }},
        {"VIC combo", vex::kCommIic, 256, kVideoByte, true, true, [&](EdidBench& f) { pick(*f.Edid().VIDC, 4); }},
        {"SAD arrow", vex::kCommIic, 256, kAudioByte, true, true,
         [](EdidBench& f) { f.Edid().UpDown2->Click(UpDownButton::Up); }},
        {"audio format combo", vex::kCommUsb, 256, kAudioByte, false, true,
         [&](EdidBench& f) { pick(*f.Edid().cbAFC, 2); }},
        {"UpdateCheckSum", vex::kCommIic, 128, kVideoByte, true, true,
         [](EdidBench& f) { f.Edid().UpdateCheckSumClick(); }},
        {"Enter", vex::kCommUsb, 256, kVideoByte, false, true, [](EdidBench& f) { f.TypeAt(0x20, "11\r"); }},
    };
    const Bytes image = UnorderedImage();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.action) + " over " + testing_support::CommName(r.link) + ", " +
                     std::to_string(r.length) + " bytes");
        EdidBench f(r.link);
        std::copy(image.begin(), image.end(), f.board.edidEeprom.Data().begin());
        f.Use256(r.length == 256);
        f.LoadImage(image);
        f.Edid().BtoGClick();
        ExpectGridShowsImage(f, "after the data blocks were laid anew");

        // The CEA byte is entered when the base byte is, so each row has
        // both kinds and each place gets both over the table.
        const GridEdit edits[] = {
            {kBaseByte, 0x5A, r.enterFirst},
            {kSlotByte, 0x5B, !r.enterFirst},
            {r.ceaByte, 0x5C, r.enterFirst},
        };
        for (const GridEdit& e : edits) f.TypeAt(e.offset, platform::HexByte(e.value) + (e.enter ? "\r" : ""));
        if (r.length == 128) f.TypeAt(0xF0, " ");
        f.ClearLogs();

        r.act(f);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{});
        ExpectGridShowsImage(f, "after the action");
        f.Edid().UpdateCheckSumClick();
        f.Edid().WriteEEClick();
        EXPECT_EQ(f.Result(), "Write EDID OK!");
        const std::filesystem::path file = f.systemFolder.path() / "saved.ksx";
        f.dialogs.AnswerSaveFile(file.string());
        f.Edid().tlSaveClick();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{});

        const auto shown = GridShows(f);
        const auto length = static_cast<size_t>(r.length);
        const Bytes part(f.board.edidEeprom.Data().begin(), f.board.edidEeprom.Data().begin() + r.length);
        std::vector<std::optional<uint8_t>> written(part.begin(), part.end());
        EXPECT_EQ(written, std::vector<std::optional<uint8_t>>(shown.begin(), shown.begin() + r.length));
        EXPECT_EQ(FileBytes(file, r.length), part);
        if (r.keepsEdits) {
            for (const GridEdit& e : edits) {
                if (e.offset < r.length) {
                    EXPECT_EQ(part[static_cast<size_t>(e.offset)], e.value) << "offset " << e.offset;
                }
            }
        }
        for (size_t block = 0; block < length / 128; ++block) {
            EXPECT_EQ(std::accumulate(part.begin() + static_cast<long>(128 * block),
                                      part.begin() + static_cast<long>(128 * block + 128), 0) % 256, 0)
                << "block " << block;
        }
    }
}

// A hex field typed "1O" (a letter O for a zero) refuses the store that
// reads it and names the field: the image, the grid and the page's slot
// stay as they were.
TEST(EdidOneImage, AHexFieldThatShowsNoNumberRefusesItsStoreAndNamesIt) {
    struct Case {
        std::function<ui::Edit*(vex::TfEDID&)> field;
        std::function<void(EdidBench&)> store;
        const char* told;
    };
    const auto changeSlot = [](EdidBench& f) { EdidBench::Pick(*f.Edid().Descriptor->cbDesAdd, 2); };
    const auto guiToBin = [](EdidBench& f) { f.Edid().GtoBClick(); };
    const Case cases[] = {
        {[](vex::TfEDID& e) { return e.Descriptor->Edit15; }, changeSlot,
         "Field change not stored: Flag(1 byte) at byte 2 holds \"1O\", not a hex byte."},
        {[](vex::TfEDID& e) { return e.ID_code1; }, guiToBin,
         "GUI to BIN not done: ID Product code(2 Bytes) holds \"1O\", not a hex number."},
        {[](vex::TfEDID& e) { return e.VendorEdits[0]; }, guiToBin,
         "GUI to BIN not done: Vendor Specific byte 1 holds \"1O\", not a hex byte."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        EdidBench f;
        f.Use256(true);
        f.LoadImage(UnorderedImage());
        f.Edid().BtoGClick();
        EdidBench::Pick(*f.Edid().Descriptor->cbDesAdd, 1);  // the range limits descriptor
        const auto image = f.Image();
        const auto shown = GridShows(f);
        c.field(f.Edid())->SetText("1O");
        f.ClearLogs();
        c.store(f);
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.told});
        EXPECT_EQ(f.Image(), image);
        EXPECT_EQ(GridShows(f), shown);
        EXPECT_EQ(f.Edid().Descriptor->cbDesAdd->ItemIndex(), 1);
    }
}

}  // namespace edid_one_image
