#pragma once

#include <string_view>
#include <vector>

#include "platform/text/layout.h"
#include "platform/text/text_system.h"

namespace tolva::platform::text::detail {

// One shaped line of a whole text, cut into the lines a fit asks for.
struct LineShape {
    std::vector<Glyph> glyphs;  // x from 0, clusters ascending
    float width = 0;
    float ascent = 0;
    float descent = 0;
    float height = 0;
};

std::vector<Line> fitLines(std::string_view text, LineShape shaped,
                           const std::vector<Glyph>& ellipsis, const Fit& fit);

}  // namespace tolva::platform::text::detail
