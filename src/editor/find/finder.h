#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/function_ref.h"
#include "editor/document/change.h"
#include "editor/document/selection.h"
#include "editor/edit/spans.h"
#include "editor/view/texts.h"
#include "platform/regex/regex.h"
#include "rope/text.h"

namespace tolva::editor {

class Editor;
class Matcher;
enum class Reveal : uint8_t;

// A half-open byte range of the text.
struct FindMatch {
    int64_t start = 0;
    int64_t end = 0;

    bool operator==(const FindMatch&) const = default;
};

struct FindOptions {
    bool caseSens = false;
    bool wholeWord = false;
    bool regex = false;
    bool inSelection = false;

    bool operator==(const FindOptions&) const = default;
};

// The find-and-replace state of one editor. The application reads and writes
// `query`, the options and `stale` directly to keep its own find bar in step;
// after changing any of them it sets `stale`.
class Finder {
public:
    static constexpr size_t kMaxMatches = 100000;

    bool open = false;
    bool replacing = false;
    std::string query;
    std::string replace;
    bool caseSens = false;
    bool wholeWord = false;
    bool regex = false;
    bool inSelection = false;
    // The selections an in-selection search keeps to; none until captured.
    std::optional<std::vector<Sel>> scope;
    bool focusQuery = false;
    // The query as `update` last saw it.
    std::string typed;

    // Sorted, never empty, never overlapping, at most kMaxMatches.
    std::vector<FindMatch> matches;
    // Regular expressions only: per match the offsets of the match and its
    // groups in the whole text, -1 for a group that took no part.
    std::vector<std::vector<int64_t>> subs;
    // Lines changed since the last search, still to be scanned again.
    std::vector<LineSpan> dirty;
    int64_t current = 0;
    bool stale = false;
    // What the matches were found for.
    uint64_t version = 0;
    std::string searched;
    FindOptions options;
    int64_t hiddenVer = 0;
    std::optional<Error> err;
    // The text with A-Z lowered, for case-insensitive ASCII queries.
    std::string lower;
    uint64_t lowerVer = 0;
    bool scrollTo = false;
    float builtW = 0;

    FindOptions currentOptions() const { return {caseSens, wholeWord, regex, inSelection}; }

    // Opens the bar and seeds the query from the primary selection.
    void show(Editor& e, bool replace);
    // Searches again; a newly typed query selects the match nearest the caret.
    void update(Editor& e);
    // Brings `matches` up to date: a full search, or a scan of dirty lines.
    void search(Editor& e);
    // Whether the matches belong to `textVersion` with the current query and
    // options.
    bool upToDate(uint64_t textVersion) const;
    // Keeps the matches across one batch of changes when a plain query allows
    // it; otherwise marks the finder stale.
    void moved(const std::vector<AppliedChange>& changes);
    // The first match starting at or after `offset`; 0 when none does.
    size_t nearest(int64_t offset) const;
    // Selects the next (dir > 0) or previous match; false without matches.
    bool step(Editor& e, int dir);
    // Replaces the match under the primary selection and steps on; without
    // one only steps to the next match.
    void replaceOne(Editor& e);
    // Replaces every match in one undo step.
    void replaceAll(Editor& e);
    // The whole text when regular-expression groups are in use, else empty;
    // valid until the next search.
    std::string_view textForReplacing(const Editor& e);
    // The replacement for match `index`; `whole` is the text its group
    // offsets refer to.
    std::string replacement(std::string_view whole, size_t index) const;
    std::string status(const Texts& texts) const;
    // Makes every match a selection and closes the bar.
    void selectAll(Editor& e);

private:
    using Found = FunctionRef<bool(int64_t, int64_t, std::span<const int64_t>)>;
    void scan(const Editor& e, std::string_view text, int64_t base, const Matcher& m,
              Found report) const;
    void searchLines(Editor& e);
    void clampCurrent();
    std::string expand(const platform::regex::Regex* engine, std::string_view whole,
                       size_t index) const;
    void select(Editor& e, size_t index, Reveal revealLevel);
    std::string_view flatText(const rope::Text& text);
    std::string_view loweredText(const rope::Text& text, uint64_t textVersion);
    Result<std::shared_ptr<const Matcher>> matcherFor();

    // Caches: the text of one version in one piece (with the rope it came
    // from, so another buffer at the same version is not taken for it), the
    // rope `lower` was made from, and the matcher of one query and options.
    std::string flat_;
    rope::Text flatOf_;
    bool flatValid_ = false;
    rope::Text lowerOf_;
    std::shared_ptr<const Matcher> matcher_;
    std::string matcherQuery_;
    FindOptions matcherOptions_;
};

}  // namespace tolva::editor
