#include "platform/encoding/corrections.h"

namespace tolva::platform::encoding::detail {
namespace {

// ibm-943 swaps the PC control codes round (0x1A reads as U+001C, 0x1C as
// U+007F, 0x7F as U+001A), as IBM's PC tables do; Windows 932 maps each to
// itself, so a file ending in Ctrl-Z keeps it.
constexpr Correction kShiftJisControls[] = {
    {0x1A, "\x1A"},
    {0x1C, "\x1C"},
    {0x7F, "\x7F"},
};

// windows-950-2000 writes four box-drawing characters at their ETEN
// duplicates (F9F9, F9E9, F9EA, F9EB); Windows and the references write the
// standard Big5 positions, which then read back to the same bytes.
constexpr Correction kBig5BoxDrawing[] = {
    {0x2550, "\xA2\xA4"},
    {0x255E, "\xA2\xA5"},
    {0x256A, "\xA2\xA6"},
    {0x2561, "\xA2\xA7"},
};

}  // namespace

std::span<const Correction> readCorrections(Charset c) {
    if (c == Charset::shiftJis) return kShiftJisControls;
    return {};
}

std::span<const Correction> writeCorrections(Charset c) {
    if (c == Charset::shiftJis) return kShiftJisControls;
    if (c == Charset::big5) return kBig5BoxDrawing;
    return {};
}

}  // namespace tolva::platform::encoding::detail
