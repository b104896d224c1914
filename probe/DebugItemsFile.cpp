/*
 * Parses Initial.csv as one flat run of fields. Each set holds four head fields, the second being
 * the version, then the KSX table, then one field that is skipped, then the PLQ table. Each table
 * starts with its declared last index, followed by four fields per KSX item or five per PLQ item.
 * Sets repeat until the stream ends, and each one overwrites the tables from index 0. A short read
 * or an overflowing table ends the parse quietly with an empty result.
 */
#include "probe/DebugItemsFile.h"

#include <algorithm>

#include "platform/FieldStream.h"

namespace probe {

namespace {

int16_t Decimal(const std::string& field) {
    // Values out of range are clamped, not wrapped: "70000" gives 32767.
    return static_cast<int16_t>(std::clamp<int64_t>(platform::LeadingDecimal(field), INT16_MIN, INT16_MAX));
}

// Only the low 16 bits are kept, so after the cast 0x8000 through 0xFFFF come out negative.
int16_t Hex(const std::string& field) { return static_cast<int16_t>(platform::LeadingHex(field) & 0xFFFF); }

// Reads a table's last index and its items into `items`; false when the
// reader must stop. `stored` counts the items read into the table.
template <typename Item, size_t N, typename ReadItem>
bool ReadTable(platform::FieldStream& stream, int16_t& last, std::array<Item, N>& items, ReadItem readItem) {
    const auto lastField = stream.Next();
    if (!lastField) return false;
    const int16_t declared = Decimal(*lastField);
    // last starts at -1, so a declared -1 leaves the table empty. A stop partway leaves last at
    // the final item stored.
    last = -1;
    for (int index = 0; index <= declared; ++index) {
        // A declared index past the array ends the reader. For the 51 KSX slots, a declared 60
        // stores items 0 to 50 and then returns false.
        if (index >= static_cast<int>(N)) return false;
        Item item;
        if (!readItem(item)) return false;
        // An item is stored only after all its fields were read, so a partly read item leaves its
        // slot as it was.
        items[static_cast<size_t>(index)] = item;
        last = static_cast<int16_t>(index);
    }
    return true;
}

}  // namespace

std::string ReadInitialFile(DebugItemTables& tables, const std::filesystem::path& file,
                            const std::function<void()>& yieldToWindows) {
    std::string refused;
    auto stream = platform::FieldStream::Open(file, &refused);
    if (!stream) return refused;
    const auto fields = [&](std::string* out, int count) {
        for (int i = 0; i < count; ++i) {
            auto field = stream->Next();
            if (!field) return false;
            out[i] = *field;
        }
        return true;
    };
    while (!stream->AtEnd()) {
        if (yieldToWindows) yieldToWindows();
        std::string head[4];
        if (!fields(head, 4)) return {};
        tables.InitVersion = head[1];
        const bool ksxRead = ReadTable(*stream, tables.KsxDebugItemLast, tables.KsxDebugItems, [&](KsxDebugItem& item) {
            std::string f[4];
            if (!fields(f, 4)) return false;
            item = {f[0], Decimal(f[1]), Decimal(f[2]), Decimal(f[3])};
            return true;
        });
        if (!ksxRead) return {};
        // The field between the two tables is read and thrown away; if it is missing, reading
        // stops.
        if (!stream->Next()) return {};
        const bool plqRead = ReadTable(*stream, tables.PlqDebugItemLast, tables.PlqDebugItems, [&](PlqDebugItem& item) {
            std::string f[5];
            if (!fields(f, 5)) return false;
            item = {f[0], Hex(f[1]), Hex(f[2]), Decimal(f[3]), Decimal(f[4])};
            return true;
        });
        if (!plqRead) return {};
    }
    return {};
}

}  // namespace probe
