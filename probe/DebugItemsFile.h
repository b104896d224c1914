#pragma once
// The debug-item tables of "Initial.csv": the KSX7310 items and the PLQ830
// and PLQ840 items that the register debug windows list, with the version
// the file states.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace probe {

struct KsxDebugItem {
    std::string name;
    int16_t unused = 0;
    int16_t startSubAddress = 0;
    int16_t lastIndex = 0;
};

struct PlqDebugItem {
    std::string name;
    int16_t readTarget = 0;
    int16_t writeTarget = 0;
    int16_t startSubAddress = 0;
    int16_t lastIndex = 0;
};

struct DebugItemTables {
    std::string InitVersion;
    int16_t KsxDebugItemLast = -1;
    std::array<KsxDebugItem, 51> KsxDebugItems{};
    int16_t PlqDebugItemLast = -1;
    std::array<PlqDebugItem, 21> PlqDebugItems{};
};

// Reads the tables; stops quietly at the end of the file or at an item past
// a table's room, keeping what was read. A last index never goes past the
// items stored. yieldToWindows runs at the start of each set of tables.
// Returns why a file that is there was not read at all (a FIFO, a folder, a
// file past the settings bound), empty otherwise.
std::string ReadInitialFile(DebugItemTables& tables, const std::filesystem::path& file,
                     const std::function<void()>& yieldToWindows = {});

}  // namespace probe
