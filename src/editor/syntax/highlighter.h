#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "editor/document/change.h"
#include "editor/document/changelog.h"
#include "editor/syntax/token.h"

namespace tolva::editor {

struct Language;

// Turns a document into tokens line by line, incrementally. Callers use the
// three operations in this order: Edit when the text moved on, Highlight to
// work ahead, Tokens for the lines they lay out. Used on the UI thread only.
class Highlighter {
public:
    virtual ~Highlighter() = default;

    // The text moved from `old` to `now` by `changes` (ascending, offsets of
    // the old and the new text); the highlighter adopts `now`.
    virtual void Edit(const Snapshot& old, const Snapshot& now,
                      std::span<const Change> changes) = 0;
    // Works until line `upTo` can be tokenized exactly or `budget` is spent;
    // true when no work up to `upTo` remains.
    virtual bool Highlight(int64_t upTo, Clock::Duration budget) = 0;
    // Appends the tokens of one line (its text without the line break) to
    // `buf`; true when they come from a trustworthy start state.
    virtual bool Tokens(int64_t line, std::string_view text, std::vector<Token>& buf) = 0;
};

// A byte range of the current text.
struct Range {
    int64_t Start = 0;
    int64_t End = 0;

    bool operator==(const Range&) const = default;
};

struct BracketRanges {
    Range Open;
    Range Close;

    bool operator==(const BracketRanges&) const = default;
};

// Operations a highlighter may offer besides the contract; the editor asks for
// each by dynamic_cast and uses its own rules when it is missing or answers
// none.
class Folder {
public:
    virtual ~Folder() = default;
    // The last line of the fold region that starts at `line`.
    virtual std::optional<int64_t> FoldEnd(int64_t line) = 0;
};

class Indenter {
public:
    virtual ~Indenter() = default;
    // Indent levels to add after a line break typed at `offset`.
    virtual std::optional<int> IndentAfter(int64_t offset) = 0;
};

class SyntaxSelector {
public:
    virtual ~SyntaxSelector() = default;
    // The syntax node around the selection start..end.
    virtual std::optional<Range> Enclosing(int64_t start, int64_t end) = 0;
};

class BracketMatcher {
public:
    virtual ~BracketMatcher() = default;
    // The bracket pair around the selection start..end.
    virtual std::optional<BracketRanges> EnclosingBrackets(int64_t start, int64_t end) = 0;
};

// The default highlighter over a line tokenizer: it keeps the tokenizer state
// at the start of every line it has reached and recomputes tokens on demand.
// Bracket and fold lookups read `states` directly.
class TokenHighlighter final : public Highlighter {
public:
    // Lines longer than this are never tokenized.
    static constexpr int64_t kMaxLineBytes = 10000;
    // The clock is read every kClockLines lines, or once kClockBytes bytes
    // were tokenized since the last reading.
    static constexpr int64_t kClockLines = 64;
    static constexpr int64_t kClockBytes = 16384;

    // `t` and `clock` must outlive the highlighter.
    TokenHighlighter(const Tokenizer& t, Snapshot text, const Clock& clock = Clock::system());

    void Edit(const Snapshot& old, const Snapshot& now, std::span<const Change> changes) override;
    bool Highlight(int64_t upTo, Clock::Duration budget) override;
    bool Tokens(int64_t line, std::string_view text, std::vector<Token>& buf) override;

    const Snapshot& text() const { return text_; }
    // Entry i is the state at the start of line i; entry 0 is always 0. It may
    // be shorter than the text's line count, never longer.
    const std::vector<uint64_t>& states() const { return states_; }
    // Lines below the frontier have trustworthy start states; at least 1.
    int64_t frontier() const { return frontier_; }
    // Where the last completed Highlight call stopped, carried through edits:
    // the states below it are reused when recomputation meets them again.
    int64_t confirmed() const { return confirmed_; }
    // The last line an edit touched since highlighting passed it; -1 for none.
    int64_t dirty() const { return dirty_; }

private:
    bool advance(int64_t upTo, Clock::Duration budget);
    void adopt(const Snapshot& now);

    const Tokenizer& t_;
    const Clock& clock_;
    Snapshot text_;
    std::vector<int64_t> restarts_;  // of text_
    std::vector<uint64_t> states_{0};
    int64_t frontier_ = 1;
    int64_t confirmed_ = 1;
    int64_t dirty_ = -1;
    std::vector<Token> scratch_;
    std::string lines_;  // the batch of lines being read
};

// The language's own highlighter when it has a factory (handed `text` and
// `wake`), else a TokenHighlighter over its tokenizer; none when it has
// neither. `clock` must outlive the result.
std::shared_ptr<Highlighter> newHighlighter(const Language& language, const Snapshot& text,
                                            std::function<void()> wake,
                                            const Clock& clock = Clock::system());

}  // namespace tolva::editor
