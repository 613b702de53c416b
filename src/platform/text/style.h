#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::platform::text {

// How a run of text is set. Zero fields take the text system's defaults.
struct TextStyle {
    std::string family;  // empty: "sans-serif"; "monospace" and "sans-serif" are the system's
    float size = 0;      // pixels; 0 or below: 13
    int weight = 0;      // 100..900; 0: 400
    bool italic = false;
    float lineHeight = 0;  // pixels; 0: the font's natural height
    float letterSpacing = 0;
    std::string features;  // OpenType switches: "calt=0,liga=0", "tnum", "-liga"
    std::string language;  // BCP 47 tag; empty: none
    int tabSize = 0;       // tab stops every tabSize spaces; 0: 8
    float tabStop = 0;     // tab stop distance in pixels; 0: tabSize spaces

    bool operator==(const TextStyle&) const = default;
};

inline constexpr float kDefaultSize = 13;
inline constexpr int kNormalWeight = 400;
inline constexpr int kBoldWeight = 700;

float effectiveSize(const TextStyle& style);
int effectiveWeight(const TextStyle& style);
size_t hashStyle(const TextStyle& style);

// Vertical measures of a style, in pixels: ascent above the baseline, descent below it.
struct Metrics {
    float ascent = 0;
    float descent = 0;
    float lineHeight = 0;

    bool operator==(const Metrics&) const = default;
};

// One styled span of a text. Spans follow each other: a span covers the characters
// from the previous span's end (0 for the first) to its own `end`; characters past the
// last span take the base style. A span with `objectWidth` above 0 shows inline objects:
// each of its characters counts that width instead of a glyph.
struct Span {
    int32_t end = 0;  // in characters
    int weight = 0;   // 0: the base style's
    bool italic = false;
    float objectWidth = 0;
    float objectAscent = 0;
    float objectDescent = 0;

    bool operator==(const Span&) const = default;
};

// A compact text form of a span list, equal exactly when the lists are equal, so that
// it serves as a cache key. Decoding takes what is well formed and ignores the rest.
std::string encodeSpans(const std::vector<Span>& spans);
std::vector<Span> decodeSpans(std::string_view encoded);

// An installed font family, as the system lists it.
struct FontFamily {
    std::string name;
    bool monospace = false;

    bool operator==(const FontFamily&) const = default;
};

}  // namespace tolva::platform::text
