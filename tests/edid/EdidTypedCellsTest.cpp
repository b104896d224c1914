// A byte typed into the EDID grid without Enter is what its cell shows:
// every action on the window's image takes it as Enter would, or refuses
// as Write EEPROM does, so what is checked, saved, converted and written
// is one image. And the slave address edit names the part: one that shows
// no hex byte sends nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "edid/DescriptorEditor.h"
#include "edid/codec/EdidTextFile.h"
#include "link/LinkKind.h"
#include "tests/edid/EdidBench.h"
#include "tests/support/LinkNames.h"

namespace edid_typed_cells {

using testing_support::EdidBench;
using testing_support::LoadEdidFixture;

std::string TextOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int BlockSum(const std::vector<uint8_t>& bytes, size_t block) {
    return std::accumulate(bytes.begin() + static_cast<long>(128 * block),
                           bytes.begin() + static_cast<long>(128 * block + 128), 0) % 256;
}

// Open File, a byte of each block typed without Enter, UpdateCheckSum, Write
// EEPROM: the part holds the typed bytes and every block sums to zero; Save
// after the same steps writes the same bytes.
TEST(EdidTypedCells, UpdateCheckSumWriteAndSaveTakeTheByteTypedWithoutEnter) {
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        for (const int length : {128, 256}) {
            SCOPED_TRACE(testing_support::CommName(link) + ", " + std::to_string(length) + " bytes");
            EdidBench f(link);
            f.Use256(length == 256);
            f.LoadImage(LoadEdidFixture(length == 256 ? "digital256.hex" : "digital128.hex"));
            f.TypeAt(0x13, "5a");
            if (length == 256) f.TypeAt(0x93, "5a");
            f.Edid().UpdateCheckSumClick();
            f.Edid().WriteEEClick();
            EXPECT_EQ(f.Result(), "Write EDID OK!");
            EXPECT_TRUE(f.dialogs.Messages().empty());
            const std::vector<uint8_t> part(f.board.edidEeprom.Data().begin(),
                                            f.board.edidEeprom.Data().begin() + length);
            EXPECT_EQ(part[0x13], 0x5A);
            for (size_t block = 0; block < static_cast<size_t>(length / 128); ++block) {
                EXPECT_EQ(BlockSum(part, block), 0) << "block " << block;
            }
            if (length == 256) {
                EXPECT_EQ(part[0x93], 0x5A);
            }

            const std::filesystem::path file = f.systemFolder.path() / "typed.ksx";
            f.dialogs.AnswerSaveFile(file.string());
            f.Edid().tlSaveClick();
            EXPECT_EQ(edid::ReadEdidTextFile(TextOf(file), length), part);
        }
    }
}

// Each action on the image after a byte typed without Enter: typed as a
// user types it, the image takes it first (the grid's cell no longer
// pending); typed blank or with text that is no hex byte, the action does
// nothing, names the cell, and the image keeps its byte.
TEST(EdidTypedCells, EveryActionOnTheImageTakesTheTypedByteOrRefusesIt) {
    struct Action {
        const char* name;  // and what it does not do when refused
        // refused: the file dialog is not to be shown, so it gets no answer.
        std::function<void(EdidBench&, const std::filesystem::path&, bool refused)> act;
    };
    const Action actions[] = {
        {"UpdateCheckSum not done", [](EdidBench& f, auto&, bool) { f.Edid().UpdateCheckSumClick(); }},
        {"Save File not written",
         [](EdidBench& f, const std::filesystem::path& file, bool refused) {
             if (!refused) f.dialogs.AnswerSaveFile(file.string());
             f.Edid().tlSaveClick();
         }},
        {"GUI to BIN not done", [](EdidBench& f, auto&, bool) { f.Edid().GtoBClick(); }},
        {"BIN to GUI not done", [](EdidBench& f, auto&, bool) { f.Edid().BtoGClick(); }},
        {"Field change not stored",
         [](EdidBench& f, auto&, bool) { EdidBench::Pick(*f.Edid().Descriptor->cbDesAdd, 1); }},
        {"Write not sent", [](EdidBench& f, auto&, bool) { f.Edid().WriteEEClick(); }},
    };
    struct Typed {
        const char* text;
        std::string told;  // after "ACTION OUTCOME: "; empty when taken
    };
    const Typed typed[] = {
        {"5a", ""},
        {"5G", "offset 0x05 holds \"5G\", not a hex byte."},
        {" ", "the EDID holds no value at 0x05; read it, open a file or type it first"},
    };
    const auto fixture = LoadEdidFixture("digital128.hex");
    for (const Action& a : actions) {
        for (const Typed& t : typed) {
            SCOPED_TRACE(std::string(a.name) + ", typed \"" + t.text + "\"");
            EdidBench f;
            f.LoadImage(fixture);
            f.Edid().BtoGClick();  // the fields show the image
            f.TypeAt(0x05, t.text);
            f.ClearLogs();
            const std::filesystem::path file = f.systemFolder.path() / "saved.ksx";
            a.act(f, file, !t.told.empty());
            if (t.told.empty()) {
                EXPECT_TRUE(f.dialogs.Messages().empty());
                EXPECT_EQ(f.Image()[0x05], 0x5A);
                EXPECT_FALSE(f.Edid().EdidImage.Typed.any());
                continue;
            }
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{std::string(a.name) + ": " + t.told});
            EXPECT_EQ(f.Image()[0x05], fixture[0x05]);
            EXPECT_EQ(f.Cell(0x05), t.text) << "the cell left as typed";
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_TRUE(f.Transactions().empty());
            EXPECT_EQ(f.Result(), "");
        }
    }
}

// A slave address edit that shows no hex byte (emptied, spaces, a letter O
// for a zero) would send the EDID elsewhere, to the general call when
// emptied: Read, Write and Enter send nothing on either link and name it.
TEST(EdidTypedCells, ASlaveAddressThatIsNoHexByteSendsNothing) {
    struct Case {
        const char* action;
        const char* text;
        std::function<void(EdidBench&)> act;
    };
    const Case cases[] = {
        {"Read", "", [](EdidBench& f) { f.Edid().ReadEEClick(); }},
        {"Write", "  ", [](EdidBench& f) { f.Edid().WriteEEClick(); }},
        {"Write", "AO", [](EdidBench& f) { f.TypeAt(0x20, "11\r"); }},
    };
    for (const int link : {vex::kCommIic, vex::kCommUsb}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.action) + " \"" + c.text + "\" over " + testing_support::CommName(link));
            EdidBench f(link);
            f.LoadImage(LoadEdidFixture("digital128.hex"));
            const std::vector<uint8_t> held = f.board.edidEeprom.Data();
            f.Edid().slv_addr->SetText(c.text);
            f.ClearLogs();
            c.act(f);
            EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{std::string(c.action) +
                                                                     " not sent: Slave Address holds \"" + c.text +
                                                                     "\", not a hex byte."});
            EXPECT_TRUE(f.Transactions().empty());
            EXPECT_TRUE(f.board.usbBridge.OutBlocks().empty());
            EXPECT_EQ(f.board.edidEeprom.Data(), held);
            EXPECT_EQ(f.Result(), "");
        }
    }
}

}  // namespace edid_typed_cells
