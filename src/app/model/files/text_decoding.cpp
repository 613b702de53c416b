/*
 * Picks the encoding for a file's bytes and decodes them, for a first opening or a reread. Both
 * ways in start from detectEncoding and accept a row's decoding only when it is exact. Rows are
 * compared by address, so callers must pass the table's own rows and not copies.
 */
#include "app/model/files/text_decoding.h"

#include <algorithm>

#include "platform/encoding/codec.h"

namespace tolva::app {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

bool hasHighByte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

const FileEncoding& detectEncoding(std::string_view bytes, std::string_view fallback) {
    auto table = encodingTable();
    for (const auto& row : table) {
        // An empty mark is a prefix of everything, so without the first test the first row lacking
        // a mark would win.
        if (!row.bom.empty() && bytes.starts_with(row.bom)) return row;
    }
    if (platform::encoding::isUtf8(bytes)) return utf8Encoding();
    for (const auto& row : table) {
        if (sameIgnoringCase(row.name, fallback)) return row;
    }
    return *encodingNamed("Western (Windows 1252)");
}

OpenedText openText(std::string_view bytes, std::string_view fallback) {
    const FileEncoding& row = detectEncoding(bytes, fallback);
    auto decoded = row.decode(bytes);
    if (decoded.exact) return {std::move(decoded.text), &row};
    return {std::string(bytes), &utf8Encoding()};
}

OpenedText reopenText(std::string_view bytes, const FileEncoding& current,
                      std::string_view fallback) {
    // With the current name as fallback, bytes that have no mark and are not UTF-8 are detected as
    // `current` itself.
    const FileEncoding& detected = detectEncoding(bytes, current.name);
    if (&detected != &current) {
        // The bytes "abc" are detected as UTF-8, yet a document in Windows 1252 without a mark
        // keeps its encoding, because no byte is high.
        bool freshChoice =
            !current.bom.empty() || &detected != &utf8Encoding() || hasHighByte(bytes);
        if (freshChoice) return openText(bytes, fallback);
    }
    auto decoded = current.decode(bytes);
    if (decoded.exact) return {std::move(decoded.text), &current};
    return openText(bytes, fallback);
}

}  // namespace tolva::app
