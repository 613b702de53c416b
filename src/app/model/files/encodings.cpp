#include "app/model/files/encodings.h"

#include <array>

#include "platform/encoding/codec.h"

namespace tolva::app {
namespace {

namespace enc = platform::encoding;
using enc::Charset;

constexpr std::array<FileEncoding, 11> kEncodings{{
    {"UTF-8", nullptr, std::nullopt, ""},
    {"UTF-8 with BOM", nullptr, std::nullopt, "\xEF\xBB\xBF"},
    {"UTF-16 LE with BOM", nullptr, Charset::utf16le, "\xFF\xFE"},
    {"UTF-16 BE with BOM", nullptr, Charset::utf16be, "\xFE\xFF"},
    {"Western (Windows 1252)", &Messages::EncodingWindows1252, Charset::windows1252, ""},
    {"Western (ISO 8859-1)", &Messages::EncodingISO88591, Charset::latin1, ""},
    {"GBK", nullptr, Charset::gbk, ""},
    {"GB18030", nullptr, Charset::gb18030, ""},
    {"Big5", nullptr, Charset::big5, ""},
    {"Shift JIS", nullptr, Charset::shiftJis, ""},
    {"EUC-KR", nullptr, Charset::eucKr, ""},
}};

}  // namespace

std::string FileEncoding::title(const Messages& m) const {
    return label ? (m.*label)() : std::string(name);
}

std::string FileEncoding::reopenID() const {
    return "reopen " + std::string(name);
}

std::string FileEncoding::saveID() const {
    return "save " + std::string(name);
}

DecodedText FileEncoding::decode(std::string_view bytes) const {
    // Saving writes the mark, so only bytes that begin with it can read back
    // exactly; without this a file would gain a mark on an unchanged save.
    const bool marked = bytes.starts_with(bom);
    if (marked) bytes.remove_prefix(bom.size());
    if (!charset) return {std::string(bytes), marked};
    auto text = enc::decode(*charset, bytes);
    if (!text) return {};
    // A single-byte charset reads back by construction: checking it cost a
    // second pass over a large file, more than the decode itself.
    bool exact =
        marked && (enc::decodesExactly(*charset) || enc::encodesTo(*charset, *text, bytes));
    return {std::move(*text), exact};
}

Result<std::string> FileEncoding::encode(std::string_view text) const {
    std::string out(bom);
    if (!charset) return out.append(text);
    if (!enc::isUtf8(text)) return fail("text isn't UTF-8");
    auto bytes = enc::encode(*charset, text);
    if (!bytes) return std::unexpected(bytes.error());
    return out.append(*bytes);
}

std::span<const FileEncoding> encodingTable() {
    return kEncodings;
}

const FileEncoding& utf8Encoding() {
    return kEncodings[0];
}

const FileEncoding* encodingNamed(std::string_view name) {
    for (const auto& row : kEncodings) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

}  // namespace tolva::app
