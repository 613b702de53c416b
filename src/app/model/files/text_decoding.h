#pragma once

#include <string>
#include <string_view>

#include "app/model/files/encodings.h"

// Choosing the encoding a file's bytes are read with. Every function uses
// only its arguments and the encoding table, so any thread may call them.
namespace tolva::app {

struct OpenedText {
    std::string text;
    const FileEncoding* encoding = nullptr;  // a row of encodingTable
};

// The row for file bytes: the first row whose byte-order mark they begin
// with; else UTF-8 when they are valid UTF-8 (an empty file is); else the
// row named `fallback` ignoring letter case; else Windows 1252.
const FileEncoding& detectEncoding(std::string_view bytes, std::string_view fallback);

// The text of a file being opened: decoded with the detected row when that
// is exact, else the bytes unchanged as UTF-8. No other row is tried.
OpenedText openText(std::string_view bytes, std::string_view fallback);

// The text of a file read again for a document in `current`: `current` is
// kept while the bytes still fit it; pure ASCII keeps an encoding without a
// mark; a mark, another detected charset or non-ASCII UTF-8 decides afresh.
// `current` is a row of encodingTable.
OpenedText reopenText(std::string_view bytes, const FileEncoding& current,
                      std::string_view fallback);

}  // namespace tolva::app
