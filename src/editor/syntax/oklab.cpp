// Mixing colours in the Oklab space (Björn Ottosson's published transform).

#include <algorithm>
#include <array>
#include <cmath>

#include "editor/syntax/theme.h"

namespace tolva::editor {

namespace {

using Vec = std::array<double, 3>;

// Undoes the sRGB transfer curve for a channel scaled to 0..1. The curve is a straight line near
// black and a power above it; both ends stay put, 0 at 0 and 1 at 1.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

Vec toOklab(Color c) {
    double r = toLinear(c.r / 255.0), g = toLinear(c.g / 255.0), b = toLinear(c.b / 255.0);
    // The cube roots taken here are undone by the cubes in toLinearRGB.
    double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {
        0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
        1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
        0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s,
    };
}

// Linear sRGB of an Oklab colour, unclamped.
Vec toLinearRGB(const Vec& lab) {
    double l = lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2];
    double m = lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2];
    double s = lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2];
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    return {
        4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
        -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
        -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s,
    };
}

uint8_t toByte(double linear) {
    // The test is negated because every comparison with NaN is false, so `linear <= 0` would let
    // it through.
    if (!(linear > 0)) linear = 0;  // NaN too
    double v = fromLinear(std::min(linear, 1.0));
    // Adding 0.5 rounds to nearest, and the clamp above keeps the sum near 255.5 at most, which
    // truncates to 255.
    return static_cast<uint8_t>(v * 255 + 0.5);
}

}  // namespace

// A fraction of 0 gives `from` and 1 gives `to`. Alpha is mixed directly, outside Oklab: 0 and 255
// at one half give 127.5, plus 0.5 for rounding, so 128.
Color mixLab(Color from, Color to, float fraction) {
    Vec a = toOklab(from), b = toOklab(to);
    double f = fraction;
    Vec mixed;
    for (size_t i = 0; i < 3; ++i)
        mixed[i] = a[i] + (b[i] - a[i]) * f;
    Vec rgb = toLinearRGB(mixed);
    float alpha =
        (1 - fraction) * static_cast<float>(from.a) + fraction * static_cast<float>(to.a) + 0.5f;
    if (!(alpha > 0)) alpha = 0;  // NaN too
    return {toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2]),
            static_cast<uint8_t>(std::min(alpha, 255.0f))};
}

}  // namespace tolva::editor
