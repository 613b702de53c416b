#pragma once

#include <cstdint>

#include "rope/text.h"

// Simplified grapheme clusters: combining marks, variation selectors, skin
// tones, tags, joiner sequences, regional-indicator pairs and CR LF.
namespace tolva::editor {

// Whether the rune continues the cluster before it.
bool extends(char32_t r);

// Regional-indicator runes immediately before the offset.
int64_t regionalBefore(const rope::Text& text, int64_t offset);

// End of the cluster that starts at the offset.
int64_t graphemeRight(const rope::Text& text, int64_t offset);

// Start of the cluster that ends at the offset.
int64_t graphemeLeft(const rope::Text& text, int64_t offset);

}  // namespace tolva::editor
