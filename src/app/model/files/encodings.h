#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/messages.h"
#include "base/error.h"
#include "platform/encoding/charset.h"

namespace tolva::app {

// Text decoded from a file's bytes, and whether the decoding is exact: the
// text encodes back to exactly those bytes.
struct DecodedText {
    std::string text;
    bool exact = false;
};

// One encoding a document's file can be in: one row of `encodingTable`.
struct FileEncoding {
    std::string_view name;  // fixed; its identity in command ids, settings and sessions
    std::string (Messages::*label)() const = nullptr;    // none: shown by `name`
    std::optional<platform::encoding::Charset> charset;  // none: the bytes are UTF-8
    std::string_view bom;                                // written before the text

    // The localised name, else `name`.
    std::string title(const Messages& m) const;
    // "reopen " and "save " followed by the name.
    std::string reopenID() const;
    std::string saveID() const;

    // The text of file bytes: the row's own mark is stripped when they begin
    // with it; without a charset the rest is kept as it is; with one, a
    // failed conversion gives empty text. Exact only when the text encodes
    // back to the bytes, mark included: a row with a mark never accepts
    // bytes without it; one without a charset accepts any other bytes.
    DecodedText decode(std::string_view bytes) const;
    // File bytes for UTF-8 text, mark first. With a charset, text that isn't
    // UTF-8 or holds a character the charset lacks fails.
    Result<std::string> encode(std::string_view text) const;
};

// The eleven encodings, in the order of detection, commands and menus:
// UTF-8, UTF-8 with BOM, UTF-16 LE and BE with BOM, Windows 1252,
// ISO 8859-1, GBK, GB18030, Big5, Shift JIS, EUC-KR. Constant data: rows
// never move, so a pointer to one stays valid and any thread may read them.
std::span<const FileEncoding> encodingTable();

// Row 0, "UTF-8": what a document without an encoding is in.
const FileEncoding& utf8Encoding();

// The row whose name is exactly `name`, or none.
const FileEncoding* encodingNamed(std::string_view name);

}  // namespace tolva::app
