#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "context/SettingsStore.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest() : registry(folder / "registry.txt"), store(registry, folder, folder) {}

    // A folder of this run's own, never shared with a run side by side.
    testing_support::TempFolder temp;
    fs::path folder = temp.path();
    platform::Registry registry;
    vex::SettingsStore store;
};

TEST_F(SettingsStoreTest, LoadTakesUpToFourBytesOfAnyTypeAsTheNumber) {
    const char* key = vex::SettingsStore::kKey;
    registry.SetDword(key, "Communication Type", 3);
    registry.SetDword(key, "Stored Missing", 0xFFFFFFFE);
    registry.SetString(key, "Three Chars", "abc");    // 'a' 'b' 'c' and the terminating zero
    registry.SetString(key, "Four Chars", "abcd");    // five bytes with the zero
    registry.SetBinary(key, "Two Bytes", {0x34, 0x12});
    registry.SetBinary(key, "Five Bytes", {1, 2, 3, 4, 5});

    struct Case {
        const char* name;
        uint32_t expected;
    };
    const Case cases[] = {
        {"Communication Type", 3},
        {"communication type", 3},  // names are case-insensitive
        {"Stored Missing", vex::kMissingSetting},
        {"Three Chars", 0x00636261},
        {"Four Chars", vex::kMissingSetting},
        {"Two Bytes", 0x1234},
        {"Five Bytes", vex::kMissingSetting},
        {"Never Stored", vex::kMissingSetting},
    };
    for (const auto& c : cases) {
        uint32_t value = 12345;
        store.LoadParam(&value, c.name);
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST_F(SettingsStoreTest, SetParamStoresADwordAndIgnoresANullPointer) {
    int32_t minusTwo = -2;
    store.SetParam(&minusTwo, "IIC Rate");
    EXPECT_EQ(registry.GetDword(vex::SettingsStore::kKey, "IIC Rate"), 0xFFFFFFFEu);
    store.SetParam(static_cast<const int32_t*>(nullptr), "USB Rate");
    EXPECT_FALSE(registry.GetDword(vex::SettingsStore::kKey, "USB Rate").has_value());
    store.Store("USB Rate", 7);
    EXPECT_EQ(store.Load("USB Rate"), 7u);
}

// A settings file that cannot be written (here a folder stands in its place,
// which holds for root too): loads give the defaults, a stored value holds
// for the rest of the run, and the file and the reason are told once.
TEST_F(SettingsStoreTest, AValueThatCannotBeStoredHoldsForTheRunAndIsToldOnce) {
    std::vector<std::string> told;
    store.TellProblemsTo([&](const std::string& text) { told.push_back(text); });
    fs::create_directories(folder / "registry.txt");
    fs::create_directories(folder / "vexbench.ini");
    store.IniFilePath = store.DefaultIniFilePath();

    EXPECT_EQ(store.Load("Communication Type"), vex::kMissingSetting);
    store.Store("Communication Type", 1);
    store.Store("communication type", 2);  // the same value, in any case
    store.Store("USB Rate", 7);
    EXPECT_EQ(store.Load("Communication Type"), 2u);
    EXPECT_EQ(store.Load("USB Rate"), 7u);
    EXPECT_EQ(store.Load("IIC Rate"), vex::kMissingSetting);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Cannot read " + (folder / "registry.txt").string() + ": Is a directory.\n", 0), 0u)
        << told[0];

    vex::SettingsIni ini = store.Ini();
    EXPECT_FALSE(ini.WriteString("Help File Path", "FilePathName", "/opt/help.chm"));
    EXPECT_FALSE(ini.WriteString("ColorRef", "ColorRefOne", "255"));
    EXPECT_EQ(store.Ini().ReadString(" help file path ", "FILEPATHNAME", ""), "/opt/help.chm");
    EXPECT_EQ(store.Ini().ReadInt("ColorRef", "ColorRefOne", 0), 255);
    EXPECT_EQ(store.Ini().ReadString("ColorRef", "ColorRefTwo", "dflt"), "dflt");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].rfind("Cannot read " + (folder / "vexbench.ini").string() + ": Is a directory.\n", 0), 0u)
        << told[1];
    EXPECT_TRUE(fs::is_empty(folder / "registry.txt"));
    EXPECT_TRUE(fs::is_empty(folder / "vexbench.ini"));
}

// A disk that takes no more bytes: the stored values still read, a change
// holds for the run, and the write failure is told once; once the file can
// be written again the next change goes to it.
TEST_F(SettingsStoreTest, AFailedWriteKeepsTheChoiceUntilAWriteGoesThrough) {
    std::vector<std::string> told;
    store.TellProblemsTo([&](const std::string& text) { told.push_back(text); });
    store.Store("Baud Rate", 3);
    {
        const testing_support::FileSizeLimit full(0);
        store.Store("Baud Rate", 4);
        store.Store("Com Port", 5);
        EXPECT_EQ(store.Load("Baud Rate"), 4u);
        EXPECT_EQ(store.Load("Com Port"), 5u);
    }
    EXPECT_EQ(registry.GetDword(vex::SettingsStore::kKey, "Baud Rate"), 3u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Cannot write " + (folder / "registry.txt").string() + ": File too large.\n", 0), 0u)
        << told[0];
    EXPECT_NE(told[0].find("kept only until the program ends"), std::string::npos) << told[0];
    store.Store("Baud Rate", 2);
    EXPECT_EQ(registry.GetDword(vex::SettingsStore::kKey, "Baud Rate"), 2u);
    EXPECT_EQ(store.Load("Com Port"), 5u);
    EXPECT_EQ(told.size(), 1u);
}

}  // namespace
