#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/text/layout.h"

namespace tolva::platform::text::detail {

// Embedding levels of the characters of a line (as the UTF-8 helpers split them), set
// with a left-to-right base direction: even levels run left to right, odd ones right to
// left. Empty when every character is at level 0, which a quick scan tells for most
// text without running the bidirectional algorithm.
std::vector<uint8_t> bidiLevels(std::string_view text);

// Puts the glyphs of a line, given in reading order with x along it, into visual order
// with x from the left edge, and records their level runs. `levels` are per character;
// a glyph whose character has none (the ellipsis) is at level 0.
void orderVisually(Line& line, std::span<const uint8_t> levels);

}  // namespace tolva::platform::text::detail
