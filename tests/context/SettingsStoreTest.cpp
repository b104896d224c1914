#include <gtest/gtest.h>

#include <filesystem>

#include "context/SettingsStore.h"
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

TEST_F(SettingsStoreTest, UnreadableRegistryLoadsEveryValueAsMissing) {
    fs::create_directories(folder / "registry.txt");  // a folder where the file should be
    EXPECT_EQ(store.Load("Communication Type"), vex::kMissingSetting);
    store.Store("Communication Type", 1);  // lost without a message
    EXPECT_EQ(store.Load("Communication Type"), vex::kMissingSetting);
}

}  // namespace
