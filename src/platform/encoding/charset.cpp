#include "platform/encoding/charset.h"

#include <array>

namespace tolva::platform::encoding {
namespace {

struct Row {
    Charset charset;
    std::string_view name;
    std::string_view table;
};

// The tables are the Windows code pages, the ones files of these encodings
// are written with: GBK is code page 936, Big5 code page 950, Shift JIS
// code page 932 (ICU's ibm-943_P15A-2003, with ASCII at 0x5C and 0x7E and
// the NEC and IBM extensions), EUC-KR code page 949 (Unified Hangul Code, a
// superset of EUC-KR). These are also the tables web browsers decode those
// labels with, except that their Big5 adds the Hong Kong characters.
constexpr std::array kRows{
    Row{Charset::utf16le, "UTF-16LE", "UTF-16LE"},
    Row{Charset::utf16be, "UTF-16BE", "UTF-16BE"},
    Row{Charset::windows1252, "windows-1252", ""},
    Row{Charset::latin1, "ISO-8859-1", ""},
    Row{Charset::gbk, "GBK", "windows-936-2000"},
    Row{Charset::gb18030, "GB18030", "gb18030"},
    Row{Charset::big5, "Big5", "windows-950-2000"},
    Row{Charset::shiftJis, "Shift_JIS", "ibm-943_P15A-2003"},
    Row{Charset::eucKr, "EUC-KR", "windows-949-2000"},
};

constexpr std::array kCharsets{
    Charset::utf16le, Charset::utf16be, Charset::windows1252, Charset::latin1, Charset::gbk,
    Charset::gb18030, Charset::big5,    Charset::shiftJis,    Charset::eucKr,
};

constexpr bool inEnumOrder() {
    for (size_t i = 0; i < kRows.size(); ++i) {
        if (static_cast<size_t>(kRows[i].charset) != i || kCharsets[i] != kRows[i].charset)
            return false;
    }
    return true;
}
static_assert(inEnumOrder());

const Row& row(Charset c) {
    return kRows[static_cast<size_t>(c)];
}

}  // namespace

std::span<const Charset> allCharsets() {
    return kCharsets;
}

std::string_view charsetName(Charset c) {
    return row(c).name;
}

std::string_view icuTable(Charset c) {
    return row(c).table;
}

}  // namespace tolva::platform::encoding
