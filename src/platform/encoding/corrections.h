#pragma once

#include <span>
#include <string_view>

#include "platform/encoding/charset.h"

// Where a pinned ICU table parts from Windows' code page and every other
// reference (Python's codecs, glibc's iconv), the mappings the conversions use
// instead of the table's.
namespace tolva::platform::encoding::detail {

struct Correction {
    char32_t rune;
    std::string_view bytes;
};

// Bytes read as `rune` whatever the table says. Each is one byte that never
// takes part in a longer sequence, so the input may be cut at it.
std::span<const Correction> readCorrections(Charset c);

// Characters written as `bytes` whatever the table says.
std::span<const Correction> writeCorrections(Charset c);

}  // namespace tolva::platform::encoding::detail
