#include "diff/hunk_edit.h"

#include <algorithm>

namespace tolva::diff {
namespace {

int64_t lineBreaks(std::string_view text) {
    return std::count(text.begin(), text.end(), '\n');
}

// Offset of the start of line n; past the last line, the text's length.
int64_t lineStart(std::string_view text, int64_t n) {
    if (n <= 0) return 0;
    size_t at = 0;
    for (int64_t i = 0; i < n; ++i) {
        at = text.find('\n', at);
        if (at == std::string_view::npos) return static_cast<int64_t>(text.size());
        ++at;
    }
    return static_cast<int64_t>(at);
}

// Offset of the end of line n, before its line break.
int64_t lineEnd(std::string_view text, int64_t n) {
    return n < lineBreaks(text) ? lineStart(text, n + 1) - 1 : static_cast<int64_t>(text.size());
}

std::string slice(std::string_view text, int64_t from, int64_t to) {
    return std::string(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

}  // namespace

TextEdit hunkEdit(int64_t srcFrom, int64_t srcTo, int64_t dstFrom, int64_t dstTo,
                  std::string_view src, std::string_view dst, bool eol) {
    const auto dstSize = static_cast<int64_t>(dst.size());
    if (eol) {
        return TextEdit{lineStart(dst, dstFrom), lineStart(dst, dstTo),
                        slice(src, lineStart(src, srcFrom), lineStart(src, srcTo))};
    }
    const bool noLines = srcFrom >= srcTo;
    const std::string text =
        noLines ? std::string() : slice(src, lineStart(src, srcFrom), lineEnd(src, srcTo - 1));
    if (dstFrom < dstTo) {
        // Lines of the source replace the lines, even when they are all
        // empty; only no lines at all delete them.
        if (!noLines) return TextEdit{lineStart(dst, dstFrom), lineEnd(dst, dstTo - 1), text};
        if (dstTo <= lineBreaks(dst)) {
            return TextEdit{lineStart(dst, dstFrom), lineStart(dst, dstTo), ""};
        }
        if (dstFrom <= 0) return TextEdit{0, dstSize, ""};
        return TextEdit{lineEnd(dst, dstFrom - 1), dstSize, ""};
    }
    // An empty text has no line to put a break after; the break that ends the
    // source lines, when they have one, comes with them.
    if (dst.empty()) {
        const bool broken = !noLines && srcTo - 1 < lineBreaks(src);
        return TextEdit{0, 0, broken ? text + "\n" : text};
    }
    if (dstFrom <= lineBreaks(dst)) {
        const int64_t at = lineStart(dst, dstFrom);
        return TextEdit{at, at, text + "\n"};
    }
    return TextEdit{dstSize, dstSize, "\n" + text};
}

}  // namespace tolva::diff
