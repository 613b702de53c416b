#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/function_ref.h"
#include "editor/document/selection.h"
#include "platform/regex/regex.h"

namespace tolva::editor {

// How a find query is looked for in the text.
class Matcher {
public:
    enum class Kind {
        plain,    // the query's bytes
        lowered,  // the query with A-Z lowered, in a text lowered the same way
        literal,  // the escaped query, case-insensitively, for non-ASCII queries
        pattern,  // the query as a regular expression, "^" and "$" at line ends
    };

    // The matcher for a non-empty query; an invalid regular expression fails
    // with the engine's reason.
    static Result<Matcher> make(std::string_view query, bool caseSens, bool regex);

    Kind how() const { return kind_; }
    // The regular expression of the two engine kinds; none for byte searches.
    const platform::regex::Regex* engine() const { return re_ ? &*re_ : nullptr; }

    // Scans one visible stretch whose first byte lies at `at` in the document:
    // `piece` is that stretch, already lowered for the lowered kind. Each match
    // that passes the filters goes to `report` with document offsets; false
    // when `report` asked to stop.
    struct Filter {
        bool wholeWord = false;
        std::string_view extra;
        // When set, a match must lie inside one of these sorted selections.
        const std::vector<Sel>* scope = nullptr;
    };
    // (start, end, group offsets or empty) -> whether to go on.
    using Sink = FunctionRef<bool(int64_t, int64_t, std::span<const int64_t>)>;
    bool scan(std::string_view piece, int64_t at, const Filter& f, Sink report) const;

    // Engine calls stop after this many matches in one stretch.
    static constexpr int64_t kEngineCap = 100000;

private:
    Kind kind_ = Kind::plain;
    std::string needle_;
    std::optional<platform::regex::Regex> re_;
};

// Lowers A-Z in place and leaves every other byte alone, so offsets stay put.
void lowerASCII(std::span<char> s);

}  // namespace tolva::editor
