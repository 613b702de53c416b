#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/regex/regex.h"

namespace tolva::editor {
class Buffer;
}

// The find-in-files matcher: one immutable object per search, shared by all
// workers at once. It knows no window.
namespace tolva::app::project {

// A match [start, end) of a searched text; never empty.
struct Match {
    int64_t start = 0;
    int64_t end = 0;
    bool operator==(const Match&) const = default;
};

// The matches of one line.
struct LineHit {
    // 0-based; lines end at "\n".
    int64_t line = 0;
    // The line without its "\n", copied so a kept hit holds no whole file.
    std::string text;
    // Offsets within the line, in order; a match over a line break is cut at
    // the end of its first line.
    std::vector<Match> spans;
    bool operator==(const LineHit&) const = default;
};

class FindMatcher {
public:
    // Builds the matcher of a query (not empty). A regular expression runs
    // in multi-line mode ("^" and "$" at every line); an expression that does
    // not compile fails with the engine's text. A literal query is searched
    // as such, its U+FFFD matching U+FFFD or one byte that is not UTF-8.
    static Result<FindMatcher> make(std::string_view query, bool regex, bool caseSens,
                                    bool wholeWord);

    // At most `count` matches, leftmost first, non-overlapping; none when
    // count <= 0.
    std::vector<Match> find(std::string_view text, int64_t count) const;

    // The hits of `find(text, limit)` grouped by line, and how many matches
    // there were.
    std::pair<std::vector<LineHit>, int64_t> lines(std::string_view text, int64_t limit) const;

    // Replaces every match in the buffer as one edit batch: with the
    // expression option, `replacement` is a template ("$1", "${name}",
    // "$$"); else it is inserted as it stands. Returns the number of edits.
    int64_t replace(editor::Buffer& buffer, std::string_view replacement) const;

private:
    std::vector<Match> findLiteral(std::string_view text, int64_t count) const;
    std::vector<Match> findFold(std::string_view text, int64_t count) const;
    std::vector<Match> findRegex(std::string_view text, int64_t count) const;
    bool equal(char32_t a, char32_t b) const;

    std::optional<platform::regex::Regex> re_;
    std::string lit_;
    std::string lower_;
    std::string upper_;
    std::vector<char32_t> litRunes_;
    std::vector<std::string> firstFolds_;
    bool asciiLit_ = false;
    bool caseSens_ = false;
    bool wholeWord_ = false;
    bool regex_ = false;
    // A literal holding U+FFFD: compared rune by rune, so a byte that is not
    // UTF-8 counts as U+FFFD.
    bool runeWise_ = false;
};

// No word rune ("_", a letter or a decimal digit) touches [start, end) of
// `text` on either side.
bool wholeWordAt(std::string_view text, int64_t start, int64_t end);

}  // namespace tolva::app::project
