#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "editor/document/selection.h"
#include "rope/text.h"

namespace tolva::editor {

// Where the go-to-line bar's text points: a 0-based line and a byte column.
struct LineTarget {
    int64_t line = 0;
    int64_t col = 0;
    bool ok = false;

    bool operator==(const LineTarget&) const = default;
};

// The go-to-line bar's state.
struct GoToLine {
    bool open = false;
    std::string text;
    // Asks the bar to focus its input; the bar clears it.
    bool focus = false;
    // Scroll position when the bar opened, restored on cancel.
    double savedY = 0;
    float savedX = 0;
    // Line last scrolled to as a preview; -1 none.
    int64_t preview = -1;

    // Reads `text` as "N", "+N", "-N", each optionally followed by ":column"
    // (1-based, in characters). Relative targets count from the line of the
    // primary selection's head. The line is clamped to the text.
    LineTarget target(const rope::Text& doc, std::span<const Sel> sels) const;
};

}  // namespace tolva::editor
