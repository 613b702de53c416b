#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/model/settings/settings.h"
#include "base/error.h"

// `settings.json` as bytes: the lenient reader and the exact writer. Pure
// functions; any thread.
namespace tolva::app {

// A file read over the defaults, and the error that stopped it (none when it
// read to the end).
struct DecodedSettings {
    Settings set;
    std::optional<Error> err;
};

// Reads `bytes`, strict JSON holding one object, over the defaults. Members
// are taken in file order: a key names its field exactly or, failing that,
// under simple case folding; a later member for a field wins; unknown keys
// are ignored. The first malformed byte or wrong-typed value stops the
// reading: what came before stays, the rest keeps its defaults. When the
// whole file read, a missing `terminal_font` or `terminal_font_size` (that
// exact key) takes the value of `content_font` or `font_size`, and a missing
// `terminal_split` reads as 0, as it was written. No repairs
// (`Settings::migrate`, which makes that split 68) are applied here.
DecodedSettings decodeSettings(std::string_view bytes);

// The file for `s`: keys in field order, one tab per level, one final
// newline; `terminal_split` left out when 0, `translate_tabs_to_spaces` and
// the exclude lists when absent, `keys` and `color_scheme` when empty.
// Floats are the shortest text that reads back to the same value. Fails on a
// text that is not UTF-8 or a float that is not finite.
Result<std::string> encodeSettings(const Settings& s);

}  // namespace tolva::app
