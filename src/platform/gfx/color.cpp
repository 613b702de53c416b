/*
 * Does the arithmetic on 8-bit sRGB colours: mixing, fading, reading hex text, and converting to
 * linear light and Oklab. Floats carry the steps in between. The conversions come back to bytes
 * through toByte, which clamps and rounds, while mix and scaleAlpha add a half and truncate. Color
 * and Oklab meet through LinearRgb in both directions.
 */
#include "platform/gfx/color.h"

#include <algorithm>
#include <cmath>

namespace tolva::platform::gfx {
namespace {

// 20 and 40 at 0.25 give 15 + 10 + 0.5 = 25.5, stored as 25.
uint8_t mixChannel(uint8_t a, uint8_t b, float t) {
    float v = static_cast<float>(a) * (1 - t) + static_cast<float>(b) * t + 0.5f;
    return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f));
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t toByte(float unit) {
    return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.f, 1.f) * 255));
}

}  // namespace

Color mix(Color a, Color b, float t) {
    // std::clamp hands a NaN back, and converting one to a byte is undefined, so a NaN counts as 0
    // and yields `a`.
    t = std::isnan(t) ? 0 : std::clamp(t, 0.f, 1.f);
    return {mixChannel(a.r, b.r, t), mixChannel(a.g, b.g, t), mixChannel(a.b, b.b, t),
            mixChannel(a.a, b.a, t)};
}

Color scaleAlpha(Color c, float fraction) {
    float v = 255 * (static_cast<float>(c.a) / 255 * fraction) + 0.5f;
    c.a = static_cast<uint8_t>(std::isnan(v) ? 0 : std::clamp(std::trunc(v), 0.f, 255.f));
    return c;
}

std::optional<Color> parseHex(std::string_view text) {
    if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) {
        return std::nullopt;
    }
    uint8_t bytes[4] = {0, 0, 0, 255};
    // The length check leaves 6 or 8 digits, so text[i + 1] exists and k stays below 4; with 6 the
    // alpha keeps its 255.
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        int hi = hexDigit(text[i]);
        int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[k] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

float srgbToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Negative input takes the linear branch, so std::pow gets no negative base.
float linearToSrgb(float c) {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

LinearRgb toLinear(Color c) {
    return {srgbToLinear(c.r / 255.f), srgbToLinear(c.g / 255.f), srgbToLinear(c.b / 255.f),
            c.a / 255.f};
}

Color fromLinear(const LinearRgb& c) {
    return {toByte(linearToSrgb(c.r)), toByte(linearToSrgb(c.g)), toByte(linearToSrgb(c.b)),
            toByte(c.a)};
}

// Björn Ottosson's matrices from linear sRGB through LMS.
Oklab toOklab(const LinearRgb& c) {
    float l = 0.4122214708f * c.r + 0.5363325363f * c.g + 0.0514459929f * c.b;
    float m = 0.2119034982f * c.r + 0.6806995451f * c.g + 0.1073969566f * c.b;
    float s = 0.0883024619f * c.r + 0.2817188376f * c.g + 0.6299787005f * c.b;
    // The cube root, unlike std::pow, takes negative values, which out-of-gamut colours can give.
    l = std::cbrt(l);
    m = std::cbrt(m);
    s = std::cbrt(s);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s, c.a};
}

// Cubing undoes the cube roots of toOklab; results may leave 0..1 until fromLinear clamps them.
LinearRgb oklabToLinear(const Oklab& c) {
    float l = c.l + 0.3963377774f * c.a + 0.2158037573f * c.b;
    float m = c.l - 0.1055613458f * c.a - 0.0638541728f * c.b;
    float s = c.l - 0.0894841775f * c.a - 1.2914855480f * c.b;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    return {4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
            -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
            -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s, c.alpha};
}

Oklab toOklab(Color c) {
    return toOklab(toLinear(c));
}

Color oklabToColor(const Oklab& c) {
    return fromLinear(oklabToLinear(c));
}

}  // namespace tolva::platform::gfx
