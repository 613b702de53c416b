#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// JSON with comments and trailing commas, as project files are written, and
// the raw-text view of it that keeps numbers and escapes exactly as the file
// has them. No function here recurses: nesting costs a counter, not a frame.
namespace tolva::app::project {

// `bytes` without a leading byte-order mark, comments and trailing commas,
// strings left alone. A block comment leaves one space; an unclosed one runs
// to the end. A comma followed only by white space to the end stays.
std::string projStripJSONC(std::string_view bytes);

// Whether `text` is one JSON document (nlohmann's strict parser, no
// extensions); the error carries the parser's text.
Result<void> checkJSON(std::string_view text);

// A byte range [begin, end) of a text.
struct Span {
    size_t begin = 0;
    size_t end = 0;
    bool operator==(const Span&) const = default;
};

// One member of an object: its decoded key and the span of its raw value.
struct RawMember {
    std::string key;
    Span value;
};

// The span of the first value in `text` from `at` (white space skipped);
// the text must be valid JSON from there.
Span valueAt(std::string_view text, size_t at);

// The members of the object whose span is `object`, in order (duplicates
// kept); the text must be valid JSON.
std::vector<RawMember> objectMembers(std::string_view text, Span object);
// The element spans of the array whose span is `array`.
std::vector<Span> arrayElements(std::string_view text, Span array);

// The decoded text of the JSON string `raw`; an error when it is not one.
Result<std::string> decodeString(std::string_view raw);
// `s` as a JSON string: quotes, backslashes and control characters escaped,
// and "<", ">", "&", U+2028, U+2029 as \u escapes so the file is safe to
// embed; bytes that are not UTF-8 become \ufffd.
std::string quoteJSON(std::string_view s);

// The valid JSON value `raw` laid out again: white space dropped, then one
// member or element per line, indented by `depth` + 1 tabs inside (`depth`
// for the closing bracket); empty objects and arrays stay "{}" and "[]".
// Numbers and escapes stay as written; inside strings "<", ">", "&", U+2028
// and U+2029 are escaped.
std::string relayJSON(std::string_view raw, int depth);

}  // namespace tolva::app::project
