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

}  // namespace tolva::platform::ui
