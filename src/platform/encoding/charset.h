#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tolva::platform::encoding {

// The encodings other than UTF-8 that files are converted from and to.
enum class Charset : uint8_t {
    utf16le,
    utf16be,
    windows1252,
    latin1,
    gbk,
    gb18030,
    big5,
    shiftJis,
    eucKr,
};

// Every charset, in declaration order.
std::span<const Charset> allCharsets();

// The charset's common name ("Shift_JIS").
std::string_view charsetName(Charset c);

// The exact converter table behind a multi-byte or UTF-16 charset, named by
// its canonical ICU name so that no alias can move it to another table; empty
// for the single-byte charsets, which use tables of our own.
std::string_view icuTable(Charset c);

}  // namespace tolva::platform::encoding
