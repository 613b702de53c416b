#pragma once

#include <cstdint>
#include <string_view>

// Spaces and tabs at the edges of a line, as indentation and line operations
// see them.
namespace tolva::editor {

inline int64_t leadingBlanks(std::string_view s) {
    const size_t n = s.find_first_not_of(" \t");
    return static_cast<int64_t>(n == std::string_view::npos ? s.size() : n);
}

inline std::string_view trimBlanksLeft(std::string_view s) {
    return s.substr(static_cast<size_t>(leadingBlanks(s)));
}

inline std::string_view trimBlanksRight(std::string_view s) {
    const size_t end = s.find_last_not_of(" \t");
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// Columns of the leading spaces and tabs; a tab advances to the next stop.
inline int64_t indentColumns(std::string_view s, int64_t tabSize) {
    int64_t width = 0;
    for (char c : s) {
        if (c == ' ') {
            width++;
        } else if (c == '\t') {
            width = (width / tabSize + 1) * tabSize;
        } else {
            break;
        }
    }
    return width;
}

// Whether the line holds nothing but spaces and tabs.
inline bool onlyBlanks(std::string_view s) {
    return leadingBlanks(s) == static_cast<int64_t>(s.size());
}

}  // namespace tolva::editor
