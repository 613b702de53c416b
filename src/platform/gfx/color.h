#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolva::platform::gfx {

// An sRGB colour with 8-bit channels; alpha 0 counts as unset.
struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool isSet() const { return a != 0; }
    bool operator==(const Color&) const = default;
};

inline constexpr Color kWhite{255, 255, 255, 255};
inline constexpr Color kBlack{0, 0, 0, 255};

// The channel-wise linear mix of two colours, alpha alike: with t clamped to 0..1 each
// channel is the truncation of a × (1 − t) + b × t + 0.5, in single precision.
Color mix(Color a, Color b, float t);

// The colour at a fraction of its alpha: A = truncation of 255 × (A / 255 × f) + 0.5,
// clamped to 0..255.
Color scaleAlpha(Color c, float fraction);

// "#rrggbb" (opaque) or "#rrggbbaa".
std::optional<Color> parseHex(std::string_view text);

struct LinearRgb {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;  // 0..1
};

struct Oklab {
    float l = 0;
    float a = 0;
    float b = 0;
    float alpha = 0;  // 0..1
};

float srgbToLinear(float channel);  // 0..1 both ways
float linearToSrgb(float channel);

LinearRgb toLinear(Color c);
Color fromLinear(const LinearRgb& c);  // clamped and rounded
Oklab toOklab(const LinearRgb& c);
LinearRgb oklabToLinear(const Oklab& c);
Oklab toOklab(Color c);
Color oklabToColor(const Oklab& c);

}  // namespace tolva::platform::gfx
