/*
 * The tests check how firmware companion files are found next to a bank-0 file. They cover the
 * name rule and the patterns that mark a file as an extend file, and the searches that fill bank
 * paths for the serial flash, the KSX7310 and the KSX7320 windows. FakeFolder supplies the
 * listing, existence and text-length functions through DiscoveryFiles, so that listing order and
 * file sizes are set per case. One last test runs the default search on a real temporary folder
 * and checks how it counts text characters.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "isp/BankFileDiscovery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"

namespace {

using vex::DiscoveryFiles;
using vex::ExtendFile;
using ExtendWindow = vex::ExtendFile::Window;

// A folder "/fw/" whose listing order is the order the names are given in;
// each file yields the given number of text characters.
struct FakeFolder {
    // Each entry is a name and its text length, kept in listing order; all entries live in "/fw/".
    std::vector<std::pair<std::string, size_t>> entries;

    // The lambdas capture this, so the FakeFolder must outlive the DiscoveryFiles returned. Only
    // "/fw/" lists anything. textLength caps at the limit, so a 4000-character file asked with a
    // limit of 2048 reports 2048.
    DiscoveryFiles Files() const {
        DiscoveryFiles files;
        files.list = [this](const std::string& folder) {
            std::vector<std::string> names;
            if (folder == "/fw/")
                for (const auto& [name, size] : entries) names.push_back(name);
            return names;
        };
        files.exists = [this](const std::string& path) { return Size(path).has_value(); };
        files.textLength = [this](const std::string& path, size_t limit) -> std::optional<size_t> {
            const auto size = Size(path);
            if (!size) return std::nullopt;
            return std::min(*size, limit);
        };
        return files;
    }

    // Linear search by full path; with duplicate names, the first entry wins.
    std::optional<size_t> Size(const std::string& path) const {
        for (const auto& [name, size] : entries)
            if ("/fw/" + name == path) return size;
        return std::nullopt;
    }
};

TEST(ExtendFileTest, NameRule) {
    struct Case {
        const char* name;
        bool serialFlash, ksx7310, ksx7320;
    };
    const Case cases[] = {
        {"Board_e.hex", true, true, true},
        {"Release_e.hex", false, false, false},  // its first "e" is not the one before ".hex"
        {"FW_EXTEND.HEX", false, false, false},  // ".hex" must be lower case
        {"Main_extend.hex", true, true, true},
        {"mainext.hex", true, true, true},
        {"Release_Ext_v1.hex", false, true, false},  // only the 7310 takes "Ext" anywhere
        {"Mon.hex", false, false, false},
        {"x.hex", false, false, false},  // too short for any word
        {"Main.hex", false, false, false},
        {"Board_exten.hex.bak", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three windows judge the same names against the bank-0 name "Main.hex". Only the 7310
        // window also accepts "Ext" anywhere in the name.
        EXPECT_EQ(ExtendFile::IsCandidate(c.name, "Main.hex", ExtendWindow::SerialFlash), c.serialFlash);
        EXPECT_EQ(ExtendFile::IsCandidate(c.name, "Main.hex", ExtendWindow::Ksx7310), c.ksx7310);
        EXPECT_EQ(ExtendFile::IsCandidate(c.name, "Main.hex", ExtendWindow::Ksx7320), c.ksx7320);
    }
    // The bank-0 file itself is never its own extend file in the MCU windows.
    EXPECT_FALSE(ExtendFile::IsCandidate("Main_e.hex", "Main_e.hex", ExtendWindow::Ksx7310));
    EXPECT_FALSE(ExtendFile::IsCandidate("Main_e.hex", "Main_e.hex", ExtendWindow::Ksx7320));
    // The serial flash window accepts the bank-0 file's own name, while the MCU windows reject it.
    EXPECT_TRUE(ExtendFile::IsCandidate("Main_e.hex", "Main_e.hex", ExtendWindow::SerialFlash));
}

TEST(ExtendFileTest, NamePatterns) {
    struct Case {
        const char* bank0;
        bool ksx7310;
        const char* prefix;
        const char* suffix;
        const char* matching;
    };
    // The prefix is the part of the bank-0 name before the word, and the suffix is the part after
    // it. Matching ignores case: "Mon_Series_V2.hex" gives "Mon_" and "_V2.hex", which
    // "Mon_Extend_V2.hex" matches. An "H00"-style extension becomes ".hex" in the suffix.
    const Case cases[] = {
        {"Mon_Series_V2.hex", true, "Mon_", "_V2.hex", "Mon_Extend_V2.hex"},
        {"Main.hex", true, "Main", ".hex", "Main_extend.hex"},
        {"Main.hex", true, "Main", ".hex", "mainext.hex"},
        {"MonSer1.hex", true, "Mon", "1.hex", "Monextend1.hex"},
        {"A_series_B_SERIES_C.hex", true, "A_", "_B_SERIES_C.hex", "a__e_b_series_c.hex"},  // a later word overrides
        {"Mon_Series_V2.H00", false, "Mon_", "_V2.hex", "MON_EXT_V2.HEX"},
        {"MonSer1.H00", false, "MonSer1", ".hex", "MonSer1_e.hex"},  // the 7320 cuts only at "Series"
        {"X.H", false, "", ".hex", "ext.hex"},                          // a short name reads nothing outside
        {"Ser", true, "", "", "_e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bank0);
        const auto pattern = c.ksx7310 ? ExtendFile::Pattern7310(c.bank0) : ExtendFile::Pattern7320(c.bank0);
        EXPECT_EQ(pattern.Prefix(), c.prefix);
        EXPECT_EQ(pattern.Suffix(), c.suffix);
        EXPECT_TRUE(pattern.Matches(c.matching));
    }
    // A name with another prefix fails even though it is an extend file by the name rule.
    EXPECT_FALSE(ExtendFile::Pattern7310("Mon_Series_V2.hex").Matches("Other_extend.hex"));
}

TEST(BankFilesTest, SerialFlashTakesCompanionsThenTheExtendFile) {
    struct Case {
        const char* name;
        std::string bank0;
        FakeFolder folder;
        std::array<std::string, 8> paths;  // banks 1-7 after the call
    };
    // Companions ".H01".."H07" go to the bank with their number, whatever the listing order. The
    // extend file takes the next bank after them, and is searched for only while a bank is free. A
    // candidate needs at least 2,048 characters, and the first in listing order whose name starts
    // with the stem, in any case, is taken.
    const Case cases[] = {
        {"two companions, the extend file to bank 3",
         "/fw/Board.H00",
         {{{"Board.H00", 9}, {"Board_e.hex", 4000}, {"Board.H02", 9}, {"Board.H01", 9}}},
         {"", "/fw/Board.H01", "/fw/Board.H02", "/fw/Board_e.hex"}},
        {"lower-case set: lower-case companions",
         "/fw/board.h00",
         {{{"board.h00", 9}, {"board.h01", 9}}},
         {"", "/fw/board.h01"}},
        {"all seven companions: no extend search",
         "/fw/B.H00",
         {{{"B.H01", 1}, {"B.H02", 1}, {"B.H03", 1}, {"B.H04", 1}, {"B.H05", 1}, {"B.H06", 1}, {"B.H07", 1},
           {"B_e.hex", 5000}}},
         {"", "/fw/B.H01", "/fw/B.H02", "/fw/B.H03", "/fw/B.H04", "/fw/B.H05", "/fw/B.H06", "/fw/B.H07"}},
        {"a single short candidate is passed over", "/fw/Board.H00", {{{"Board_e.hex", 2047}}}, {}},
        {"2,048 characters are enough", "/fw/Board.H00", {{{"Board_e.hex", 2048}}}, {"", "/fw/Board_e.hex"}},
        {"several: the first beginning with the stem and long enough",
         "/fw/Board.H00",
         {{{"Other_e.hex", 4000}, {"board_ext.hex", 100}, {"BOARD_extend.hex", 4000}, {"Board_e.hex", 4000}}},
         {"", "/fw/BOARD_extend.hex"}},
        {"a path ending after .H00 builds from its first part",
         "/fw/Board.H00.bak",
         {{{"Board.H00.H01", 1}}},
         {"", "/fw/Board.H00.H01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestDialogs dialogs;
        // The preset values show two things: bank 0 is never written, and every bank the search
        // does not fill is reset to "".
        std::array<std::string, 8> paths{"bank0", "old1", "old2", "old3", "old4", "old5", "old6", "old7"};
        EXPECT_TRUE(vex::IspFindBankFiles6690(c.bank0, paths, dialogs, c.folder.Files()));
        auto expected = c.paths;
        expected[0] = "bank0";
        EXPECT_EQ(paths, expected);
        EXPECT_TRUE(dialogs.Messages().empty());
    }
}

// A bank-0 name without ".H00" fails. IspFindBankFiles6690 then leaves the paths untouched, while
// IspFindBankFiles7320 clears bank1 and extend. Each of the four failing calls shows the same
// message once.
TEST(BankFilesTest, OnlyAnH00FileStartsASet) {
    FakeFolder folder{{{"Board.hex", 9}, {"Board.H01", 9}}};
    testing_support::TestDialogs dialogs;
    std::array<std::string, 8> paths{"", "keep1", "keep2"};
    EXPECT_FALSE(vex::IspFindBankFiles6690("/fw/Board.hex", paths, dialogs, folder.Files()));
    EXPECT_EQ(paths[1], "keep1");
    std::string bank1 = "x", extend = "y";
    EXPECT_FALSE(vex::IspFindBankFiles7320("/fw/Board.hex", bank1, extend, dialogs, folder.Files()));
    EXPECT_EQ(bank1, "");
    EXPECT_EQ(extend, "");
    // Names too short to hold ".H00" or to lose four characters.
    EXPECT_FALSE(vex::IspFindBankFiles6690("H00", paths, dialogs, folder.Files()));
    EXPECT_FALSE(vex::IspFindBankFiles7320("", bank1, extend, dialogs, folder.Files()));
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>(4, "Please select *.H00 file!!"));
}

// Only the first twenty candidates in listing order are weighed, so the match at index 20 is
// missed until the swap moves it to index 19.
TEST(BankFilesTest, OnlyTheFirstTwentyCandidatesCount) {
    // Twenty other candidates come first in listing order: the matching 21st is never seen.
    FakeFolder folder;
    for (int i = 0; i < 20; ++i) folder.entries.push_back({"Alt" + std::to_string(i) + "_e.hex", 4000});
    folder.entries.push_back({"Mon_Extend_V2.hex", 4000});
    std::string extend = "old";
    EXPECT_FALSE(vex::IspFindExtendFile7310("/fw/Mon_Series_V2.hex", extend, folder.Files()));
    EXPECT_EQ(extend, "");

    std::swap(folder.entries[19], folder.entries[20]);
    EXPECT_TRUE(vex::IspFindExtendFile7310("/fw/Mon_Series_V2.hex", extend, folder.Files()));
    EXPECT_EQ(extend, "/fw/Mon_Extend_V2.hex");
}

TEST(BankFilesTest, Ksx7310ExtendFile) {
    struct Case {
        const char* name;
        FakeFolder folder;
        bool found;
        const char* path;
    };
    // A single candidate is taken without any pattern test. With several, the pattern chosen from
    // the bank-0 name decides, and if none matches, extend is reset to "".
    const Case cases[] = {
        {"the pattern decides among several, whatever their order",
         {{{"Other_extend.hex", 1}, {"Mon_Extend_V2.hex", 1}}}, true, "/fw/Mon_Extend_V2.hex"},
        {"the same in the other order", {{{"Mon_Extend_V2.hex", 1}, {"Other_extend.hex", 1}}}, true,
         "/fw/Mon_Extend_V2.hex"},
        {"a single candidate without any name test", {{{"Other_extend.hex", 1}}}, true, "/fw/Other_extend.hex"},
        {"several and none matching", {{{"Other_extend.hex", 1}, {"Alt_e.hex", 1}}}, false, ""},
        {"no candidate; the bank-0 file is not its own", {{{"Mon_Series_V2.hex", 1}, {"Board.H01", 1}}}, false, ""},
        {"through Ext anywhere", {{{"Release_Ext_v1.hex", 1}}}, true, "/fw/Release_Ext_v1.hex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string extend = "old";
        EXPECT_EQ(vex::IspFindExtendFile7310("/fw/Mon_Series_V2.hex", extend, c.folder.Files()), c.found);
        EXPECT_EQ(extend, c.path);
    }
}

TEST(BankFilesTest, Ksx7320BankOneAndExtendFile) {
    struct Case {
        const char* name;
        const char* bank0;
        FakeFolder folder;
        bool found;
        const char* bank1;
        const char* extend;
    };
    // The companion ".H01", in the same case as the bank-0 name, comes first. Without it, no
    // extend search runs and both outputs are "". With it, the companion is kept even when no
    // extend file matches.
    const Case cases[] = {
        {"companion and matching extend", "/fw/Mon.H00", {{{"Mon.H01", 1}, {"Alt_e.hex", 1}, {"Mon_ext.hex", 1}}},
         true, "/fw/Mon.H01", "/fw/Mon_ext.hex"},
        {"lower-case companion", "/fw/mon.h00", {{{"mon.h01", 1}, {"mon_e.hex", 1}}}, true, "/fw/mon.h01",
         "/fw/mon_e.hex"},
        {"no companion: no extend search", "/fw/Mon.H00", {{{"Mon_e.hex", 1}}}, false, "", ""},
        {"companion kept when the extend search fails", "/fw/Mon.H00",
         {{{"Mon.H01", 1}, {"A_e.hex", 1}, {"B_e.hex", 1}}}, false, "/fw/Mon.H01", ""},
        {"no 7310 extra words", "/fw/Mon.H00", {{{"Mon.H01", 1}, {"Mon_Ext_v1.hex", 1}}}, false, "/fw/Mon.H01",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestDialogs dialogs;
        std::string bank1 = "old1", extend = "old2";
        EXPECT_EQ(vex::IspFindBankFiles7320(c.bank0, bank1, extend, dialogs, c.folder.Files()), c.found);
        EXPECT_EQ(bank1, c.bank1);
        EXPECT_EQ(extend, c.extend);
    }
}

// The default listing must return every entry, including names without a dot. The default text
// length counts each CR LF as one character: 1024 + 1023 pairs read as 2047.
TEST(BankFilesTest, RealFolderListsEveryEntryAndCountsCrLfAsOne) {
    testing_support::TempFolder folder;
    {
        std::ofstream(folder / "Board.H00") << "x";
        std::ofstream(folder / "Board.H01") << "x";
        std::ofstream(folder / "noext_e") << "x";  // no dot: a "*.*" filter would drop it, we list it
        // 1,024 CR LF pairs are 1,024 characters: too short; 2,048 pairs are enough.
        std::string crlf;
        for (int i = 0; i < 1024; ++i) crlf += "\r\n";
        std::ofstream(folder / "Board_e.hex", std::ios::binary) << crlf << crlf.substr(0, 2 * 1023);
    }
    const auto files = DiscoveryFiles::Real();
    const auto names = files.list(folder.path().string());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"Board.H00", "Board.H01", "Board_e.hex", "noext_e"}));
    const std::string bank0 = (folder / "Board.H00").string();
    EXPECT_EQ(files.textLength((folder / "Board_e.hex").string(), 2048), 2047u);

    testing_support::TestDialogs dialogs;
    std::array<std::string, 8> paths;
    EXPECT_TRUE(vex::IspFindBankFiles6690(bank0, paths, dialogs));
    EXPECT_EQ(paths[1], (folder / "Board.H01").string());
    // The extend file falls one character short, so bank 2 stays empty until the appended "z"
    // brings it to 2,048.
    EXPECT_EQ(paths[2], "");

    std::ofstream(folder / "Board_e.hex", std::ios::app | std::ios::binary) << "z";
    EXPECT_TRUE(vex::IspFindBankFiles6690(bank0, paths, dialogs));
    EXPECT_EQ(paths[2], (folder / "Board_e.hex").string());
}

}  // namespace
