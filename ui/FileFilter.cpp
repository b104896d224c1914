/*
 * Parses a Windows-style filter into description-and-patterns pairs, builds for each pair a Qt
 * name filter that matches either case, and maps a dialog's selection back to an index. Both
 * public functions go through NameFilters, so an index counts the same kept filters QtNameFilters
 * returns. A pair without patterns is dropped and not counted.
 */
#include "ui/FileFilter.h"

#include <utility>

namespace ui {

namespace {

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Each letter outside a [set] becomes the set of its two cases.
std::string EitherCase(std::string_view pattern) {
    std::string out;
    bool inSet = false;
    for (const char c : pattern) {
        // Letters between '[' and ']' are copied as they stand, since the set already says what
        // matches.
        if (c == '[') inSet = true;
        if (c == ']') inSet = false;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (inSet || !letter) {
            out += c;
            continue;
        }
        // Setting bit 0x20 lowers an ASCII capital, so 'T' and 't' both give "[tT]".
        const char lower = static_cast<char>(c | 0x20);
        out += '[';
        out += lower;
        out += static_cast<char>(lower - 'a' + 'A');
        out += ']';
    }
    return out;
}

// One Qt name filter: its description and the whole filter text.
struct NameFilter {
    std::string description;
    std::string filter;
};

std::vector<NameFilter> NameFilters(std::string_view windowsFilter) {
    std::vector<NameFilter> filters;
    if (windowsFilter.empty()) return filters;
    const std::vector<std::string_view> parts = Split(windowsFilter, '|');
    // Steps pair by pair; a description left over at the end fails i + 1 < size and is skipped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            pattern = Trim(pattern);
            if (pattern.empty()) continue;
            if (!patterns.empty()) patterns += ' ';
            // "*.*" becomes "*", so that names without a dot match too. "*.txt" becomes
            // "*.[tT][xX][tT]".
            patterns += pattern == "*.*" ? std::string("*") : EitherCase(pattern);
        }
        if (patterns.empty()) continue;
        std::string_view description = Trim(parts[i]);
        // With no description, the patterns as typed stand in: "|*.txt" gives "*.txt
        // (*.[tT][xX][tT])".
        if (description.empty()) description = Trim(parts[i + 1]);
        filters.push_back({std::string(description), std::string(description) + " (" + patterns + ")"});
    }
    return filters;
}

}  // namespace

std::vector<std::string> QtNameFilters(std::string_view windowsFilter) {
    std::vector<std::string> filters;
    for (NameFilter& filter : NameFilters(windowsFilter)) filters.push_back(std::move(filter.filter));
    return filters;
}

int NameFilterIndex(std::string_view windowsFilter, std::string_view selected) {
    const std::vector<NameFilter> filters = NameFilters(windowsFilter);
    for (size_t i = 0; i < filters.size(); ++i) {
        // An exact match of the whole name filter wins before descriptions are tried.
        if (filters[i].filter == selected) return static_cast<int>(i) + 1;
    }
    int found = 0;
    const std::string_view shown = Trim(selected);
    for (size_t i = 0; i < filters.size(); ++i) {
        if (filters[i].description != shown) continue;
        // A second filter with the same description makes the answer ambiguous, so 0 is returned.
        if (found != 0) return 0;
        found = static_cast<int>(i) + 1;
    }
    return found;
}

}  // namespace ui
