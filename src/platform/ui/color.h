#pragma once

#include <cstdint>

namespace tolva::platform::ui {

// 8-bit sRGB with straight alpha; alpha 0 counts as unset.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    bool set() const { return a != 0; }
    static constexpr Color rgb(std::uint32_t hex, std::uint8_t alpha = 255) {
        return {std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), alpha};
    }
    friend bool operator==(Color, Color) = default;
};

// Every channel, alpha too, moved `t` (0 … 1) of the way from `a` to `b`.
constexpr Color mix(Color a, Color b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        return std::uint8_t(float(x) * (1 - t) + float(y) * t + 0.5f);
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

// The colour with its alpha scaled by `f`.
constexpr Color withAlpha(Color c, float f) {
    float a = 255 * (float(c.a) / 255 * f) + 0.5f;
    c.a = std::uint8_t(a < 0 ? 0 : (a > 255 ? 255 : a));
    return c;
}

}  // namespace tolva::platform::ui
