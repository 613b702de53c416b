#pragma once

#include <cstdint>
#include <string_view>

namespace tolva::editor {

// How a text indents; as an option, 0 means "as the language says" and 3
// "detect from the text".
enum class IndentStyle : uint8_t { none = 0, spaces = 1, tabs = 2, detect = 3 };

struct Indentation {
    IndentStyle Style = IndentStyle::none;
    // Columns per level with spaces, else 0.
    int64_t Width = 0;

    bool operator==(const Indentation&) const = default;
};

// Guesses the indentation of a text from the steps between the leading
// spaces of nested lines and the count of tab-indented lines. `hardTabs` (the
// language's preference) lets tabs win with fewer lines.
Indentation detectIndent(std::string_view text, bool hardTabs);

}  // namespace tolva::editor
