#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolva::diff {

// A replacement of bytes [start, end) of a text by `text`.
struct TextEdit {
    int64_t start = 0;
    int64_t end = 0;
    std::string text;

    bool operator==(const TextEdit&) const = default;
};

// The edit of `dst` that replaces its lines [dstFrom, dstTo) by lines
// [srcFrom, srcTo) of `src`. With `eol` lines carry their line breaks;
// without it a text of L breaks has L + 1 lines and the breaks between the
// replaced lines and their neighbours are kept or made as needed.
TextEdit hunkEdit(int64_t srcFrom, int64_t srcTo, int64_t dstFrom, int64_t dstTo,
                  std::string_view src, std::string_view dst, bool eol);

}  // namespace tolva::diff
