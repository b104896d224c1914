#include "ui/FileFilter.h"

namespace ui {

namespace {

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

}  // namespace

std::vector<std::string> QtNameFilters(std::string_view windowsFilter) {
    std::vector<std::string> filters;
    if (windowsFilter.empty()) return filters;
    const std::vector<std::string_view> parts = Split(windowsFilter, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            pattern = Trim(pattern);
            if (pattern.empty()) continue;
            if (!patterns.empty()) patterns += ' ';
            patterns += pattern == "*.*" ? std::string("*") : std::string(pattern);
        }
        if (patterns.empty()) continue;
        // Qt reads the patterns from the parentheses at the end of the text;
        // patterns the description shows itself make way for them.
        std::string_view description = Trim(parts[i]);
        const size_t open = description.rfind('(');
        if (!description.empty() && description.back() == ')' && open != std::string_view::npos) {
            description = Trim(description.substr(0, open));
        }
        filters.push_back(std::string(description) + " (" + patterns + ")");
    }
    return filters;
}

}  // namespace ui
