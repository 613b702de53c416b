#pragma once

namespace tolva::platform::text::detail {

// Characters set two cells wide in East Asian text (and most emoji): lines may break
// before and after each of them.
inline bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
           (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// Characters shaped as nothing: C0 controls (a tab is placed apart) and DEL.
inline bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

}  // namespace tolva::platform::text::detail
