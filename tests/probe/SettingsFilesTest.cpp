/*
 * Checks how the probe's settings files are read and saved. Open_Speed_File and Save_Speed_File
 * move Iic::IicSpeed to and from Speed.par, and ReadInitialFile fills a DebugItemTables from
 * Initial.csv. Each speed case builds a ManualClock, a VirtualDelayLoop over it and an Iic over
 * both, plus a SettingsSaves that takes a warnings stream and, in the folder tests, a callback for
 * text shown to the user. The folder tests run the open and the save under RunUnprivileged so that
 * folder or file permissions refuse them, and the last of them needs root and skips otherwise. The
 * Initial.csv cases check the tables' last indexes and version, which stay -1 and empty when
 * nothing is read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "platform/Clock.h"
#include "probe/DebugItemsFile.h"
#include "probe/SpeedFile.h"
#include "probe/port/IicDelay.h"
#include "probe/port/SettingsFolder.h"
#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"

namespace probe {
namespace {

using testing_support::Contents;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// "99" comes back as 10 and "-4" as 0, with the file left as written. "3\n7\n" gives the later 7.
// Text that is not a lone number, an empty or blank file, or no file at all gives 2, and the file
// is rewritten as " 2\r\n".
TEST(SettingsFilesTest, SpeedFileGivesItsNumberOrTwoAndAFreshFile) {
    const struct {
        const char* text;  // nullptr: no file
        int16_t speed;
        const char* after;
    } cases[] = {
        {" 5\r\n", 5, " 5\r\n"},   {"3\n7\n", 7, "3\n7\n"}, {"x", 2, " 2\r\n"},  {"", 2, " 2\r\n"},
        {"  \r\n", 2, " 2\r\n"},   {nullptr, 2, " 2\r\n"},   {"99", 10, "99"},    {"-4", 0, "-4"},
        {"5,y", 2, " 2\r\n"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder, so no case reads a file that an earlier case wrote.
        TempFolder folder;
        if (c.text != nullptr) WriteBytes(folder / "Speed.par", c.text);
        platform::ManualClock clock;
        // Destruction runs in the reverse of this order, so iic goes before the loop and the clock
        // it was built from.
        VirtualDelayLoop loop(clock, nullptr);
        Iic iic(clock, loop);
        std::ostringstream warnings;
        SettingsSaves saves(warnings);
        Open_Speed_File(iic, folder / "Speed.par", saves);
        EXPECT_EQ(iic.IicSpeed, c.speed) << (c.text ? c.text : "none");
        EXPECT_EQ(Contents(folder / "Speed.par"), c.after);
        // In a writable folder, neither a rewrite nor an out-of-range value writes a warning.
        EXPECT_EQ(warnings.str(), "");
    }
}

// An installed program's "Edid Init" belongs to root: a user's start gets
// speed 2, a line on the warnings for each save that names the file and how
// to move the folder, and the first save of the run told to the user once,
// with the remedy.
TEST(SettingsFilesTest, ASettingsFolderTheUserMayNotWriteIsToldOnWarningsAndOnceToTheUser) {
    TempFolder folder;
    const std::filesystem::path settings = folder / "Edid Init";
    std::filesystem::create_directory(settings);
    // The folder is kept from writing and the open and save run unprivileged, so creating the
    // temporary file beside Speed.par fails; the lambda's returned string comes back as told.
    testing_support::KeepFromWriting(settings);
    const std::string told = testing_support::RunUnprivileged([&] {
        platform::ManualClock clock;
        VirtualDelayLoop loop(clock, nullptr);
        Iic iic(clock, loop);
        std::ostringstream warnings;
        std::string shown;
        // Each shown text ends in "|", so the expected string can count how many times text was
        // shown.
        SettingsSaves saves(warnings, [&shown](const std::string& text) { shown += text + "|"; });
        Open_Speed_File(iic, settings / "Speed.par", saves);
        Save_Speed_File(iic, settings / "Speed.par", saves);
        return std::to_string(iic.IicSpeed) + "|" + warnings.str() + shown;
    });
    const std::string cannot = "Cannot write " + (settings / "Speed.par").string() +
                               ": cannot create a temporary file in its folder: Permission denied";
    const std::string line = cannot + " (BENCHDESK_PROGDIR names a folder that holds another \"Edid Init\")\n";
    // There are two identical warning lines, one for the open's rewrite and one for the explicit
    // save, but only one shown text, for the first failure.
    EXPECT_EQ(told, "2|" + line + line + cannot +
                        "\n\nThe settings are not kept after this run. Copy the folder \"Edid Init\" into a folder of "
                        "your own and name that folder in BENCHDESK_PROGDIR (see the README).|");
    // The refused saves leave no Speed.par behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(settings / "Speed.par"));
}

// The user's own copy of "Edid Init" that a run with sudo made or took
// over: a file it left that the user may not read, and a save, are told
// with whose the folder is and the command that gives it back, not with a
// copy of the folder. Run as root, the user is "nobody".
TEST(SettingsFilesTest, AFolderOrFileARunWithSudoTookOverIsToldWithTheCommandThatGivesItBack) {
    if (!testing_support::TestsRunAsRoot()) GTEST_SKIP() << testing_support::kNeedsRoot;
    TempFolder folder;
    // The temporary folder is handed to nobody, while Edid Init and Speed.par, made below as root,
    // stay root's; owner_read alone then keeps nobody from reading the file.
    ASSERT_EQ(::chown(folder.path().c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    const std::filesystem::path settings = folder / "Edid Init";
    std::filesystem::create_directory(settings);
    WriteBytes(settings / "Speed.par", "3\r\n");
    std::filesystem::permissions(settings / "Speed.par", std::filesystem::perms::owner_read);
    const std::string told = testing_support::RunUnprivileged([&] {
        platform::ManualClock clock;
        VirtualDelayLoop loop(clock, nullptr);
        Iic iic(clock, loop);
        std::ostringstream warnings;
        std::string shown;
        SettingsSaves saves(warnings, [&shown](const std::string& text) { shown += text + "|"; });
        Open_Speed_File(iic, settings / "Speed.par", saves);
        Save_Speed_File(iic, settings / "Speed.par", saves);
        return shown;
    });
    const std::string user = testing_support::NobodysName();
    const std::string speedPar = (settings / "Speed.par").string();
    const std::string giveBack = settings.string() +
                                 " belongs to root, not to you (a run with sudo leaves its files so). Give it back "
                                 "with:\nsudo chown -R " + user + ": '" + settings.string() + "'";
    // There are two shown texts, each ending in the same give-back command: first the read failure
    // with speed 2 used, then the write failure with the note that the settings are not kept.
    EXPECT_EQ(told, "Cannot read " + speedPar + ": Permission denied; speed 2 is used\n" + giveBack + "|Cannot write " +
                        speedPar + ": cannot create a temporary file in its folder: Permission denied\n\nThe settings "
                        "are not kept after this run. " + giveBack + "|");
}

// A quoted field keeps its comma, and hex targets are read in either letter case. The KSX last
// index, 2, stands on its own line after the header, while the PLQ one, 1, follows PLQ830 on the
// same line. A line may end in "\n" alone.
const char kInitial[] =
    "Software Init Version,\"V1.02\",KSX7310,Last\r\n"
    "2\r\n"
    "\"Brightness, contrast\",0,16,7\r\n"
    "Colour,1,32,15\r\n"
    "Gamma,2,48,3\r\n"
    "PLQ830,1\r\n"
    "OSD,8A,8B,0,31\r\n"
    "ADC,c0,C1,64,7\n"
    "\n";

TEST(SettingsFilesTest, InitialFileFillsBothItemTables) {
    TempFolder folder;
    WriteBytes(folder / "Initial.csv", kInitial);
    DebugItemTables tables;
    int yields = 0;
    ReadInitialFile(tables, folder / "Initial.csv", [&] { ++yields; });
    // The callback runs once over this whole file.
    EXPECT_EQ(yields, 1);
    EXPECT_EQ(tables.InitVersion, "V1.02");
    EXPECT_EQ(tables.KsxDebugItemLast, 2);
    EXPECT_EQ(tables.KsxDebugItems[0].name, "Brightness, contrast");
    EXPECT_EQ(tables.KsxDebugItems[1].startSubAddress, 32);
    EXPECT_EQ(tables.KsxDebugItems[2].lastIndex, 3);
    EXPECT_EQ(tables.PlqDebugItemLast, 1);
    EXPECT_EQ(tables.PlqDebugItems[0].readTarget, 0x8A);
    EXPECT_EQ(tables.PlqDebugItems[1].readTarget, 0xC0);
    EXPECT_EQ(tables.PlqDebugItems[1].writeTarget, 0xC1);
    EXPECT_EQ(tables.PlqDebugItems[1].startSubAddress, 64);
    EXPECT_EQ(tables.PlqDebugItems[1].lastIndex, 7);
}

TEST(SettingsFilesTest, InitialFileKeepsWhatWasReadAndLastIndexesFollowTheItemsStored) {
    // The header declares last index 60 and 61 items follow, yet the expected KSX last index is
    // 50.
    std::string tooMany = "v,V2,x,y,60\n";
    for (int i = 0; i <= 60; ++i) tooMany.append("K").append(std::to_string(i)).append(",0,0,0\n");
    const struct {
        std::string text;
        int16_t ksxLast;
        int16_t plqLast;
        const char* version;
    } cases[] = {
        {"v,V2,x,y,3\nA,0,0,0\nB,0,0,0\n", 1, -1, "V2"},  // the file ends inside the table
        {tooMany, 50, -1, "V2"},
        {"v,V3,x,y,0\nA,0,0,0\np,25\n" + std::string(25 * 10, ','), 0, 20, "V3"},
        {"", -1, -1, ""},
    };
    // Each case's file is read into fresh tables. A file that ends inside a table gives the index
    // of the last item stored: 1 of a declared 3.
    for (const auto& c : cases) {
        TempFolder folder;
        WriteBytes(folder / "Initial.csv", c.text);
        DebugItemTables tables;
        ReadInitialFile(tables, folder / "Initial.csv");
        EXPECT_EQ(tables.KsxDebugItemLast, c.ksxLast) << c.text.substr(0, 30);
        EXPECT_EQ(tables.PlqDebugItemLast, c.plqLast) << c.text.substr(0, 30);
        EXPECT_EQ(tables.InitVersion, c.version);
    }
    DebugItemTables tables;
    // A missing file leaves the defaults: an empty version and a last index of -1.
    ReadInitialFile(tables, "/nonexistent/Initial.csv");
    EXPECT_EQ(tables.InitVersion, "");
    EXPECT_EQ(tables.KsxDebugItemLast, -1);
}

}  // namespace
}  // namespace probe
