/*
 * Decides which lines can fold and how far, adds or removes folds in the editor and keeps carets
 * out of hidden lines. A region comes from the highlighter when that can name folds itself,
 * otherwise from import blocks, then a bracket at the line's end, then deeper indentation.
 * FoldRules applies these rules to its own copy of the text, so it serves one operation during
 * which the text must not change. Carets are moved only after the new folds are stored, since the
 * hidden lines are worked out from them.
 */
#include "editor/edit/folding.h"

#include <algorithm>
#include <cstdint>

#include "editor/edit/blanks.h"
#include "editor/edit/brackets.h"
#include "editor/syntax/languages.h"
#include "platform/unicode/trim.h"

namespace tolva::editor {

namespace {

// The upward walk of `foldAt` stops after this many lines.
constexpr int64_t kFoldAtLines = 10000;
// `foldable` decides by the first non-blank line before this many lines ahead.
constexpr int64_t kFoldableLookahead = 50;

bool blankLine(std::string_view text) {
    return platform::unicode::trimSpace(text).empty();
}

bool hiddenIn(const std::vector<LineSpan>& spans, int64_t line, LineSpan* found = nullptr) {
    auto it = std::upper_bound(spans.begin(), spans.end(), line,
                               [](int64_t l, const LineSpan& s) { return l < s.from; });
    if (it == spans.begin()) return false;
    --it;
    if (line > it->to) return false;
    if (found) *found = *it;
    return true;
}

bool startsFold(const Editor& e, int64_t line) {
    return std::any_of(e.folds.begin(), e.folds.end(),
                       [line](const FoldedRegion& f) { return f.start == line; });
}

// What the rules read, taken once per operation: the text, the language, the
// buffer's highlighter and the tab size.
class FoldRules {
public:
    // `last_` is computed from `text_`, so `text_` has to stay declared before it. `folder_` is
    // null when the highlighter cannot name folds, and that selects the text rules.
    explicit FoldRules(Editor& e)
        : e_(e),
          text_(e.view.text),
          language_(e.view.buf ? e.view.buf->Language() : nullptr),
          folder_(dynamic_cast<Folder*>(takeHighlighter(e))),
          tabSize_(std::max<int64_t>(1, e.tabSize())),
          last_(text_.LineCount() - 1) {}

    int64_t last() const { return last_; }
    bool inText(int64_t line) const { return line >= 0 && line <= last_; }

    // Gives the last line to hide, the line itself staying visible. The last line of the text has
    // nothing below it and cannot fold.
    std::optional<int64_t> foldEnd(int64_t line) {
        if (line < 0 || line >= last_) return std::nullopt;
        if (folder_) {
            // a region must hide lines of this text
            auto end = folder_->FoldEnd(line);
            if (end && *end > line && *end <= last_) return end;
            return std::nullopt;
        }
        if (auto end = importsEnd(line)) return end;
        std::string own;
        const std::string_view text = lineText(line, own);
        if (blankLine(text)) return std::nullopt;
        if (auto column = trailingOpener(line, text)) {
            if (auto m = matchBracket(e_, text_.LineStart(line) + *column)) {
                const int64_t closer = text_.LineOf(m->close);
                if (closer > line + 1) return closer - 1;
                if (closer == line + 1) return std::nullopt;
            }
        }
        return indentEnd(line, text);
    }

    // A cheaper test than `foldEnd`, and only a hint: for "f(" followed by "  a)" the next line is
    // deeper, so this says yes, while `foldEnd` finds no line between the brackets and returns
    // nothing.
    bool foldable(int64_t line) {
        if (line < 0 || line >= last_) return false;
        if (auto* f = dynamic_cast<Folder*>(e_.view.highlighter.get()))
            return f->FoldEnd(line).has_value();
        if (memoised()) {
            const auto at = static_cast<size_t>(line);
            if (width_[at] < 0) return false;
            if (importsEnd(line)) return true;
            // Must agree with the walk below for the same line: both look no further than 49 lines
            // ahead.
            const int64_t next = next_[at];
            return next >= 0 && next < line + kFoldableLookahead &&
                   width_[static_cast<size_t>(next)] > width_[at];
        }
        std::string own;
        const std::string_view text = lineText(line, own);
        if (blankLine(text)) return false;
        if (importsEnd(line)) return true;
        const int64_t width = indentColumns(text, tabSize_);
        const int64_t stop = std::min(line + kFoldableLookahead, last_ + 1);
        for (int64_t i = line + 1; i < stop; i++) {
            std::string own;
            const std::string_view next = lineText(i, own);
            if (!blankLine(next)) return indentColumns(next, tabSize_) > width;
        }
        return false;
    }

    // Takes every line's indentation and indentation region in one pass, for
    // operations over the whole document: walking each region line by line
    // costs its nesting depth per line, which climbs with deep indentation.
    void memoise() {
        const auto lines = static_cast<size_t>(last_ + 1);
        whole_ = text_.String();
        starts_.clear();
        starts_.reserve(lines + 1);
        starts_.push_back(0);
        for (size_t at = whole_.find('\n'); at != std::string::npos; at = whole_.find('\n', at + 1))
            starts_.push_back(at + 1);
        starts_.push_back(whole_.size() + 1);
        imports_.assign(lines, -1);
        // Filling `width_` is what makes `memoised` true, so the text, the line starts and
        // `imports_` have to be ready before this; the loop below already reads lines from them.
        width_.assign(lines, -1);
        for (size_t i = 0; i < lines; i++) {
            std::string unused;
            const std::string_view text = lineText(static_cast<int64_t>(i), unused);
            if (!blankLine(text)) width_[i] = indentColumns(text, tabSize_);
        }
        // the non-blank lines before and after each line
        std::vector<int64_t> previous(lines, -1);
        next_.assign(lines, -1);
        int64_t seen = -1;
        for (size_t i = 0; i < lines; i++) {
            previous[i] = seen;
            if (width_[i] >= 0) seen = static_cast<int64_t>(i);
        }
        // The end of a region that no later line closes; blank lines at the end of the text stay
        // outside it.
        const int64_t lastNonBlank = seen;
        seen = -1;
        for (size_t i = lines; i-- > 0;) {
            next_[i] = seen;
            if (width_[i] >= 0) seen = static_cast<int64_t>(i);
        }
        // a region ends before the first later line that is not deeper
        indentEnd_.assign(lines, -1);
        std::vector<size_t> later;
        for (size_t i = lines; i-- > 0;) {
            if (width_[i] < 0) continue;
            while (!later.empty() && width_[later.back()] > width_[i])
                later.pop_back();
            const int64_t end = later.empty() ? lastNonBlank : previous[later.back()];
            if (end > static_cast<int64_t>(i)) indentEnd_[i] = end;
            later.push_back(i);
        }
    }

    // Returns the column of an opening bracket that ends the line, ignoring blanks and a line
    // comment after it: "f(a, { // x" gives 5. Both cuts are made on the right, so the length left
    // over still counts columns of the full line.
    std::optional<int64_t> trailingOpener(int64_t line, std::string_view text) {
        if (!language_) return std::nullopt;
        std::string_view s = trimBlanksRight(text);
        const std::string& marker = language_->LineComment;
        if (!marker.empty()) {
            // The token kind is checked because the marker may also stand inside a string, where
            // cutting would lose real text.
            const size_t at = s.rfind(marker);
            if (at != std::string_view::npos &&
                kindAt(line, text, static_cast<int64_t>(at)) == TokenKind::Comment) {
                s = trimBlanksRight(s.substr(0, at));
            }
        }
        // A trailing "<" is refused even if the language lists it as a bracket.
        if (s.empty() || s.back() == '<') return std::nullopt;
        for (const BracketPair& pair : language_->Brackets) {
            if (pair.Open.size() == 1 && pair.Open[0] == s.back()) {
                return static_cast<int64_t>(s.size()) - 1;
            }
        }
        return std::nullopt;
    }

    bool isImport(const Language* language, int64_t line) {
        if (!language || !language->Imports || !inText(line)) return false;
        // The cache holds answers for the buffer's own language only; a caller asking about
        // another one gets a fresh answer that is not stored.
        const bool cached = memoised() && language == language_;
        const auto at = static_cast<size_t>(line);
        if (cached && imports_[at] >= 0) return imports_[at] == 1;
        std::string own;
        const std::string_view text = lineText(line, own);
        bool found = language->Imports->search(text);
        // The pattern sees a line on its own, so the first non-empty token settles what it cannot:
        // a line that begins inside a string or comment is not an import.
        if (found) {
            for (const Token& t : lineTokens(e_, line, text)) {
                if (t.End > 0) {
                    found = t.Kind != TokenKind::String && t.Kind != TokenKind::Comment;
                    break;
                }
            }
        }
        if (cached) imports_[at] = found ? 1 : 0;
        return found;
    }

    bool endsInOpener(int64_t line) {
        std::string own;
        return trailingOpener(line, lineText(line, own)).has_value();
    }

    // The last line of a single import: the closer's line when the import ends in an opening
    // bracket with a match, otherwise the line itself.
    int64_t importEnd(int64_t line) {
        if (!inText(line)) return line;
        std::string own;
        if (auto column = trailingOpener(line, lineText(line, own))) {
            if (auto m = matchBracket(e_, text_.LineStart(line) + *column)) {
                return std::max(line, text_.LineOf(m->close));
            }
        }
        return line;
    }

    std::optional<int64_t> importsEnd(int64_t line) {
        if (!language_ || !language_->Imports || !isImport(language_, line)) return std::nullopt;
        // Only the first import of a block carries its region; without this each later import
        // would start a smaller one of its own.
        if (continuesImports(line)) return std::nullopt;
        const int64_t first = importEnd(line);
        int64_t end = first;
        for (int64_t i = first + 1; i <= last_;) {
            std::string own;
            if (blankLine(lineText(i, own))) {
                i++;
            } else if (isImport(language_, i)) {
                end = importEnd(i);
                i = end + 1;
            } else {
                break;
            }
        }
        if (end > first) return end;
        return std::nullopt;
    }

    // The region by indentation: the deeper lines that follow, blank lines
    // inside included, trailing ones not.
    std::optional<int64_t> indentEnd(int64_t line, std::string_view text) {
        // Walks that add up to more lines than the document holds cost more
        // than taking every region at once.
        if (!memoised() && walked_ > last_) memoise();
        if (memoised()) {
            const int64_t end = indentEnd_[static_cast<size_t>(line)];
            if (end >= 0) return end;
            return std::nullopt;
        }
        const int64_t width = indentColumns(text, tabSize_);
        int64_t end = line;
        for (int64_t i = line + 1; i <= last_; i++) {
            std::string own;
            const std::string_view next = lineText(i, own);
            walked_++;
            if (blankLine(next)) continue;
            if (indentColumns(next, tabSize_) <= width) break;
            end = i;
        }
        if (end > line) return end;
        return std::nullopt;
    }

private:
    // Relies on a text having at least one line, so a filled `width_` is not empty.
    bool memoised() const { return !width_.empty(); }

    // The text of a line: a view into the memoised text, else a copy held in
    // `own`.
    std::string_view lineText(int64_t line, std::string& own) const {
        // The view points into `own` here, so the caller's string must outlive it and must not be
        // reused for another line meanwhile.
        if (!memoised()) {
            own = text_.Line(line);
            return own;
        }
        const auto at = static_cast<size_t>(line);
        return std::string_view(whole_).substr(starts_[at], starts_[at + 1] - 1 - starts_[at]);
    }

    TokenKind kindAt(int64_t line, std::string_view text, int64_t column) {
        for (const Token& t : lineTokens(e_, line, text)) {
            // Tokens are in column order, so the first one ending after the column covers it.
            if (t.End > column) return t.Kind;
        }
        return TokenKind::Text;
    }

    // Whether the nearest non-blank line above is an import, or closes a
    // multi-line import.
    bool continuesImports(int64_t line) {
        for (int64_t i = line - 1; i >= 0; i--) {
            std::string own;
            const std::string_view above = lineText(i, own);
            const size_t lead = above.find_first_not_of(" \t");
            if (lead == std::string::npos) continue;
            if (isImport(language_, i)) return true;
            const int64_t at = text_.LineStart(i) + static_cast<int64_t>(lead);
            if (bracketPairs(e_).closers.find(above[lead]) != std::string::npos) {
                // The match must close at this very byte. For "import (", "  a", ")" and "import
                // b", the last line looks up at ")", finds the opener on an import line and so
                // counts as a continuation.
                if (auto m = matchBracket(e_, at); m && m->close == at) {
                    return isImport(language_, text_.LineOf(m->open));
                }
            }
            return false;
        }
        return false;
    }

    Editor& e_;
    // Never refreshed, as are the memos, while bracket matching and tokens read the editor itself;
    // the two agree only while the text is unchanged.
    rope::Text text_;
    const Language* language_;
    Folder* folder_;
    int64_t tabSize_;
    int64_t last_;
    // Lines visited by indentation walks so far.
    int64_t walked_ = 0;
    // Filled by `memoise`, per line: the indentation width (-1 when blank),
    // the next non-blank line and the end of the indentation region (-1 none).
    std::vector<int64_t> width_;
    std::vector<int64_t> next_;
    std::vector<int64_t> indentEnd_;
    // The text with the start of every line (and one past the end), and
    // whether each line is an import: -1 not asked yet.
    std::string whole_;
    std::vector<size_t> starts_;
    std::vector<int8_t> imports_;
};

}  // namespace

// Each of these wrappers builds its rules anew, so a loop over many lines should hold one
// FoldRules and share its memos, as `foldRanges` does.
std::optional<int64_t> foldEnd(Editor& e, int64_t line) {
    return FoldRules(e).foldEnd(line);
}

bool foldable(Editor& e, int64_t line) {
    return FoldRules(e).foldable(line);
}

std::optional<int64_t> importsEnd(Editor& e, int64_t line) {
    return FoldRules(e).importsEnd(line);
}

bool isImport(Editor& e, const Language* language, int64_t line) {
    return FoldRules(e).isImport(language, line);
}

int64_t importEnd(Editor& e, int64_t line) {
    return FoldRules(e).importEnd(line);
}

std::optional<int64_t> trailingOpener(Editor& e, int64_t line, std::string_view text) {
    return FoldRules(e).trailingOpener(line, text);
}

bool foldAt(Editor& e, int64_t offset) {
    FoldRules f(e);
    const int64_t below = e.view.text.LineOf(std::clamp<int64_t>(offset, 0, e.view.text.Len()));
    for (int64_t line = below; line >= 0 && line > below - kFoldAtLines; line--) {
        if (startsFold(e, line)) continue;
        if (auto end = f.foldEnd(line); end && *end >= below) {
            // `foldRecursive` reads this fold back as the last element, so it has to be appended
            // at the end.
            e.folds.push_back({line, *end});
            afterFold(e, line);
            return true;
        }
    }
    return false;
}

void afterFold(Editor& e, int64_t line) {
    e.needsBuild = true;
    const std::vector<LineSpan> hidden = e.hiddenSpans();
    const rope::Text& text = e.view.text;
    const int64_t end = text.LineEnd(std::clamp<int64_t>(line, 0, text.LineCount() - 1));
    bool moved = false;
    for (Sel& s : e.sels) {
        if (!hiddenIn(hidden, text.LineOf(s.head))) continue;
        // A selection whose head is hidden shrinks to a caret at the end of the fold's first line.
        // It keeps its id, and several may land on the same offset, hence the merge.
        s = {end, end, -1, s.id};
        moved = true;
    }
    if (moved) mergeSels(e.sels);
}

bool unfoldAt(Editor& e, int64_t offset, bool recursive) {
    const int64_t line = e.view.text.LineOf(std::clamp<int64_t>(offset, 0, e.view.text.Len()));
    auto around = [line](const FoldedRegion& f) {
        return f.start == line || (f.start < line && line <= f.end);
    };
    // Holds a copy, since erase_if moves the elements of `folds` while the test still needs it.
    std::optional<FoldedRegion> largest;
    for (const FoldedRegion& f : e.folds) {
        if (around(f) && (!largest || f.end - f.start > largest->end - largest->start)) {
            largest = f;
        }
    }
    const size_t removed = std::erase_if(e.folds, [&](const FoldedRegion& f) {
        return around(f) ||
               (recursive && largest && f.start >= largest->start && f.end <= largest->end);
    });
    e.needsBuild = true;
    return removed > 0;
}

FoldRegions foldRanges(Editor& e) {
    FoldRules f(e);
    // Every line is about to be asked, so the memo is taken up front.
    f.memoise();
    FoldRegions out;
    std::vector<FoldedRegion> open;
    for (int64_t line = 0; line < f.last(); line++) {
        while (!open.empty() && open.back().end < line)
            open.pop_back();
        // The second test catches brackets whose contents are not indented, which `foldable`
        // misses.
        if (!f.foldable(line) && !f.endsInOpener(line)) continue;
        if (auto end = f.foldEnd(line)) {
            out.regions.push_back({line, *end});
            out.depths.push_back(static_cast<int>(open.size()) + 1);
            open.push_back({line, *end});
        }
    }
    return out;
}

// Replaces all existing folds. Level 0 folds every region; any other level folds the regions of
// that depth and leaves the ones around them open.
bool foldLevel(Editor& e, int level) {
    const FoldRegions found = foldRanges(e);
    e.folds.clear();
    for (size_t i = 0; i < found.regions.size(); i++) {
        if (level == 0 || found.depths[i] == level) e.folds.push_back(found.regions[i]);
    }
    e.needsBuild = true;
    moveOutOfFolds(e);
    return true;
}

bool foldRecursive(Editor& e, int64_t offset) {
    if (!foldAt(e, offset)) return false;
    // Copied, as the loop appends to `folds` and may move its storage. The inner folds hide only
    // lines the outer one already hides, so no caret needs moving again.
    const FoldedRegion outer = e.folds.back();
    for (const FoldedRegion& r : foldRanges(e).regions) {
        if (r.start > outer.start && r.end <= outer.end && !startsFold(e, r.start)) {
            e.folds.push_back(r);
        }
    }
    return true;
}

void moveOutOfFolds(Editor& e) {
    const std::vector<LineSpan> hidden = e.hiddenSpans();
    const rope::Text& text = e.view.text;
    for (Sel& s : e.sels) {
        LineSpan span;
        if (!hiddenIn(hidden, text.LineOf(s.head), &span)) continue;
        // merged spans never touch, so the line above a span is visible
        const int64_t end = text.LineEnd(std::max<int64_t>(0, span.from - 1));
        s = {end, end, -1, s.id};
    }
    mergeSels(e.sels);
}

void toggleFoldLine(Editor& e, int64_t line) {
    if (startsFold(e, line)) {
        // Removing folds hides nothing new, so the carets can stay where they are.
        std::erase_if(e.folds, [line](const FoldedRegion& f) { return f.start == line; });
        e.needsBuild = true;
        return;
    }
    if (auto end = foldEnd(e, line)) {
        e.folds.push_back({line, *end});
        moveOutOfFolds(e);
        e.needsBuild = true;
    }
}

}  // namespace tolva::editor
