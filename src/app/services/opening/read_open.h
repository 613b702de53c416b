#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/files/encodings.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/stamp.h"
#include "base/error.h"
#include "editor/document/line_ends.h"

// Reading a file that is being opened: what kind of tab it becomes and, for
// text, its bytes. Touches only the file system: any thread.
namespace tolva::app {

// The bytes classification looks at.
inline constexpr size_t kClassifyHead = 8000;

// A text read in pieces straight into its tree: UTF-8, its mark dropped.
struct FoldedFile {
    rope::Text text;
    editor::LineEnds ends;
    const FileEncoding* encoding = nullptr;  // a row of encodingTable
};

struct OpenedFile {
    DocKind kind = DocKind::text;  // text, image or binary
    std::string bytes;             // the whole file; text read whole only
    Stamp disk;
    std::optional<FoldedFile> folded;  // text read in pieces instead
};

// From this size on a text file is read in pieces straight into its tree
// while it is UTF-8, so it is never held twice (just over 16 MiB, where the
// change-gutter base stops). Replaceable in tests.
int64_t& largeTextSize();

// Whether the last element of `path` (after the last "/" or "\") ends in an
// image extension, ignoring case: ".png", ".jpg", ".jpeg", ".gif", ".webp",
// ".bmp".
bool isImagePath(std::string_view path);

// Whether the first bytes of a file mark it as binary: a zero byte in a head
// that does not begin with a UTF-16 mark.
bool isBinaryHead(std::string_view head);

// The most bytes a text file may have to be opened: ¾ of the memory the
// system has available, none when that is unknown. Replaceable in tests.
std::function<std::optional<int64_t>()>& openTextLimit();

// The file at `path` as it opens in a tab. An image is not read (only
// examined when `known` is zero); otherwise the first 8,000 bytes decide
// between binary (not read further) and text (read whole, or folded in
// pieces from `largeTextSize` on; one that turns out not to be UTF-8 is then
// read again whole). Anything but a
// regular file is refused before it is opened. `known` is the stamp the
// caller already has. A text file above `openTextLimit` is refused, saying
// so, before it is read whole.
Result<OpenedFile> readOpenWithStamp(const std::string& path, Stamp known);

}  // namespace tolva::app
