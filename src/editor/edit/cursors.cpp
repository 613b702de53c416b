/*
 * Changes an editor's set of selections by finding text, stepping rows or widening ranges.
 * Selections are told apart by id: an added one takes the next id, which also makes it the
 * primary. Going through setSels ends whole-word mode, the run of added carets and the recorded
 * growth steps, so selectNext and selectLarger put back what they still need afterwards, while
 * addCursor and selectSmaller write the selections directly and merge them themselves. The
 * operations return false when they find nothing to do.
 */
#include "editor/edit/cursors.h"

#include <algorithm>

#include "editor/edit/brackets.h"
#include "editor/edit/words.h"
#include "editor/editor.h"
#include "editor/syntax/highlighter.h"
#include "editor/view/decorations/replacements.h"

namespace tolva::editor {

namespace {

// Despite its name, `skip` returns true for a match to keep; an empty function accepts everything.
bool acceptable(std::string_view text, int64_t at, size_t n, bool whole, std::string_view extra,
                const MatchTest& skip) {
    if (whole && !isWholeWord(text, at, at + static_cast<int64_t>(n), extra)) return false;
    return !skip || skip(at);
}

// The first acceptable occurrence starting in [lo, hi).
int64_t firstIn(std::string_view text, std::string_view needle, int64_t lo, int64_t hi, bool whole,
                std::string_view extra, const MatchTest& skip) {
    // Only the start is bounded by `hi`, so a match may run past it. The needle must not be empty;
    // both public searches check that first.
    size_t p = static_cast<size_t>(lo);
    while (static_cast<int64_t>(p) < hi) {
        const size_t at = text.find(needle, p);
        if (at == std::string_view::npos || static_cast<int64_t>(at) >= hi) return -1;
        if (acceptable(text, static_cast<int64_t>(at), needle.size(), whole, extra, skip))
            return static_cast<int64_t>(at);
        // One byte on, not a needle's length, so that an overlapping occurrence is still tried: in
        // "aaaa" with 1 rejected, "aa" is found at 2.
        p = at + 1;
    }
    return -1;
}

// The last acceptable occurrence starting in [lo, hi).
int64_t lastIn(std::string_view text, std::string_view needle, int64_t lo, int64_t hi, bool whole,
               std::string_view extra, const MatchTest& skip) {
    int64_t before = hi;  // candidates start before this
    while (before > lo) {
        // rfind takes the highest start allowed, hence `before - 1`; the loop condition keeps that
        // from going below zero.
        const size_t at = text.rfind(needle, static_cast<size_t>(before - 1));
        if (at == std::string_view::npos || static_cast<int64_t>(at) < lo) return -1;
        if (acceptable(text, static_cast<int64_t>(at), needle.size(), whole, extra, skip))
            return static_cast<int64_t>(at);
        before = static_cast<int64_t>(at);
    }
    return -1;
}

// Ranges that only touch do not overlap, and a caret counts only when strictly inside: against
// 2..5 a caret at 3 overlaps, one at 2 does not.
bool overlapsAny(const std::vector<Sel>& sels, int64_t start, int64_t end) {
    return std::any_of(sels.begin(), sels.end(),
                       [&](const Sel& s) { return s.start() < end && s.end() > start; });
}

// Whether [s, e) holds start..end and is longer.
bool strictlyAround(int64_t s, int64_t e, int64_t start, int64_t end) {
    return s <= start && end <= e && e - s > end - start;
}

}  // namespace

int64_t searchFwd(std::string_view text, std::string_view needle, int64_t from, bool whole,
                  std::string_view extra, const MatchTest& skip) {
    if (needle.empty()) return -1;
    const auto len = static_cast<int64_t>(text.size());
    from = std::clamp<int64_t>(from, 0, len);
    const int64_t found = firstIn(text, needle, from, len, whole, extra, skip);
    // The second pass covers the starts the first left out, so each start is tried once at most.
    // An out-of-range `from` is clamped: -5 searches like 0.
    return found >= 0 ? found : firstIn(text, needle, 0, from, whole, extra, skip);
}

int64_t searchBack(std::string_view text, std::string_view needle, int64_t from, bool whole,
                   std::string_view extra, const MatchTest& skip) {
    if (needle.empty()) return -1;
    const auto len = static_cast<int64_t>(text.size());
    from = std::clamp<int64_t>(from, 0, len);
    const int64_t found = lastIn(text, needle, 0, from, whole, extra, skip);
    return found >= 0 ? found : lastIn(text, needle, from, len, whole, extra, skip);
}

bool selectNext(Editor& e, bool backwards) {
    const size_t pi = primaryIndex(e.sels);
    const Sel p = e.sels[pi];
    const rope::Text& text = e.view.text;
    if (p.empty()) {
        const auto [s, end] = wordAt(text, p.head, e.wordChars());
        if (s == end) return false;
        std::vector<Sel> next = e.sels;
        // Keeping the id leaves this selection the primary, so the next call searches from it.
        next[pi] = {s, end, -1, p.id};
        e.setSels(std::move(next), Reveal::keep);
        // Set after setSels, which would clear it.
        e.wholeWord = true;
        return true;
    }
    const std::string whole = text.String();
    const std::string_view needle = std::string_view(whole).substr(
        static_cast<size_t>(p.start()), static_cast<size_t>(p.end() - p.start()));
    const auto n = static_cast<int64_t>(needle.size());
    const std::vector<Sel>& sels = e.sels;
    // Reads the live selections, the primary included, so the search cannot return what is already
    // selected and gives -1 once every occurrence is taken.
    const MatchTest free = [&sels, n](int64_t at) { return !overlapsAny(sels, at, at + n); };
    const std::string extra = e.wordChars();
    // Backwards from 0..2 in "ab cd ab cd ab" the first pass has no starts to try, so the search
    // wraps and finds 12.
    const int64_t m = backwards ? searchBack(whole, needle, p.start(), e.wholeWord, extra, free)
                                : searchFwd(whole, needle, p.end(), e.wholeWord, extra, free);
    if (m < 0) return false;
    std::vector<Sel> next = e.sels;
    next.push_back({m, m + n, -1, ++e.nextID});
    // setSels resets the mode, yet the following call must still match whole words if this one
    // did.
    const bool wholeWord = e.wholeWord;
    e.setSels(std::move(next), Reveal::keep);
    e.wholeWord = wholeWord;
    return true;
}

bool selectAllMatches(Editor& e) {
    const Sel p = e.primary();
    const rope::Text& text = e.view.text;
    bool whole = e.wholeWord;
    Sel range = p;
    const std::string extra = e.wordChars();
    if (p.empty()) {
        const auto [s, end] = wordAt(text, p.head, extra);
        // Also keeps the needle non-empty, without which the loop below would never advance.
        if (s == end) return false;
        range = {s, end, p.goal, p.id};
        whole = true;
    }
    const std::string all = text.String();
    const std::string_view needle = std::string_view(all).substr(
        static_cast<size_t>(range.start()), static_cast<size_t>(range.end() - range.start()));
    std::vector<Sel> next;
    size_t pos = 0;
    while (true) {
        const size_t at = all.find(needle, pos);
        if (at == std::string::npos) break;
        // Steps over the whole match, so the occurrences collected do not overlap one another.
        pos = at + needle.size();
        const auto s = static_cast<int64_t>(at);
        // The primary's own occurrence is added after the loop instead, with its anchor and head
        // as they were; a backward selection stays backward.
        if (s == range.start()) continue;
        if (whole && !isWholeWord(all, s, s + static_cast<int64_t>(needle.size()), extra)) continue;
        next.push_back({s, static_cast<int64_t>(pos), -1, ++e.nextID});
    }
    // Added last to get the highest id, which keeps it primary among the new selections.
    next.push_back({range.anchor, range.head, p.goal, ++e.nextID});
    e.setSels(std::move(next), Reveal::none);
    return true;
}

bool addCursor(Editor& e, int direction) {
    const int d = direction < 0 ? -1 : 1;
    // `addDir` is set only when the stack is empty, so it holds the direction of the current run.
    // Three calls down and two up pop two ids and leave one added caret.
    if (e.addDir == -d && !e.addStack.empty()) {
        const int64_t id = e.addStack.back();
        e.addStack.pop_back();
        std::vector<Sel> rest = e.sels;
        std::erase_if(rest, [id](const Sel& s) { return s.id == id; });
        if (rest.empty()) return false;
        mergeSels(rest);
        e.sels = std::move(rest);
        e.reveal.level = std::max(e.reveal.level, Reveal::keep);
        return true;
    }
    if (e.addStack.empty()) e.addDir = d;
    const rope::Text& text = e.view.text;
    const Sel& p = e.primary();
    float goal = p.goal;
    auto heads = [](const Sel& a, const Sel& b) { return a.head < b.head; };
    const int64_t b = d < 0 ? std::min_element(e.sels.begin(), e.sels.end(), heads)->head
                            : std::max_element(e.sels.begin(), e.sels.end(), heads)->head;
    const int64_t line = text.LineOf(b);
    if ((d < 0 && line == 0) || (d > 0 && line == text.LineCount() - 1)) return false;
    const auto blocks = replsIn(e.view, p.head, p.head);
    const bool blockAtHead = std::any_of(blocks.begin(), blocks.end(), [&p](const Replacement& r) {
        return r.Start == p.head && r.Content;
    });
    // A negative goal means no column is set yet. When a replacement with content starts at the
    // head, the goal is the left edge; otherwise it is the caret's x, if it has a box.
    if (goal < 0 && blockAtHead) {
        goal = 0;
    } else if (goal < 0) {
        const CaretBox box = e.caretRect(p.head);
        if (box.present) goal = box.x;
    }
    const int64_t at = e.verticalMove(b, d, goal).offset;
    const int64_t id = ++e.nextID;
    e.addStack.push_back(id);
    // The caret stores the goal, and as the new primary hands it to the next call, so a run
    // passing through a short line returns to its column.
    e.sels.push_back({at, at, goal, id});
    mergeSels(e.sels);
    e.reveal.level = std::max(e.reveal.level, Reveal::keep);
    return true;
}

// Adjoining String and Escape tokens are joined into one run, and a byte is taken off each end for
// the quotes. A run at 11..18 of its line gives the contents 12..17. The range passed in may
// include the quotes, so the result can be smaller than it.
std::optional<std::pair<int64_t, int64_t>> stringAround(Editor& e, int64_t start, int64_t end) {
    const rope::Text& text = e.view.text;
    const int64_t line = text.LineOf(start);
    if (text.LineOf(end) != line) return std::nullopt;
    const int64_t ls = text.LineStart(line);
    const std::string body = text.Line(line);
    const std::span<const Token> toks = lineTokens(e, line, body);
    auto stringy = [](TokenKind k) { return k == TokenKind::String || k == TokenKind::Escape; };
    // Tokens carry only their end, so each one starts where the one before it ended.
    int64_t tokStart = 0;
    for (size_t i = 0; i < toks.size();) {
        if (!stringy(toks[i].Kind)) {
            tokStart = toks[i].End;
            i++;
            continue;
        }
        size_t j = i;
        while (j + 1 < toks.size() && stringy(toks[j + 1].Kind))
            j++;
        const int64_t runStart = ls + tokStart, runEnd = ls + toks[j].End;
        // A shorter run starting inside this one cannot hold what this one
        // does not.
        if (runStart <= start && end <= runEnd && runEnd - runStart > 1)
            return std::pair{runStart + 1, runEnd - 1};
        tokStart = toks[j].End;
        i = j + 1;
    }
    return std::nullopt;
}

// Tries candidates from the narrowest kind to the widest and returns the first that grows the
// range. With the whole text selected it returns the same range, which selectLarger takes as no
// growth.
std::pair<int64_t, int64_t> larger(Editor& e, int64_t start, int64_t end) {
    const rope::Text& text = e.view.text;
    if (Highlighter* hl = takeHighlighter(e)) {
        if (auto* syntax = dynamic_cast<SyntaxSelector*>(hl)) {
            if (auto r = syntax->Enclosing(start, end);
                r && strictlyAround(r->Start, r->End, start, end))
                return {r->Start, r->End};
        }
    }
    const std::string extra = e.wordChars();
    if (start == end) {
        const auto [s, we] = wordAt(text, start, extra);
        // wordAt can also return a run that is not a word, so the class of its first rune decides.
        if (we > s && classOf(text.RuneAt(s).rune, extra) == classWord) return {s, we};
    }
    if (auto str = stringAround(e, start, end)) {
        const auto [cs, ce] = *str;
        // Contents that are already selected in full fail this test, and the next one then adds
        // the quotes: 14..19 becomes 13..20.
        if (cs <= start && end <= ce && (cs < start || ce > end)) return {cs, ce};
        if (start <= cs && ce <= end && cs > text.LineStart(text.LineOf(cs)) &&
            strictlyAround(cs - 1, ce + 1, start, end))
            return {cs - 1, ce + 1};
    }
    std::optional<BracketRanges> pair = bracketsAround(e, start, end);
    // The selection is exactly a bracket pair, so the search restarts one byte to its left to find
    // the pair outside it.
    if (pair && pair->Open.Start == start && pair->Close.End == end)
        pair = start > 0 ? bracketsAround(e, start - 1, start - 1) : std::nullopt;
    if (pair) {
        const int64_t in = pair->Open.End, out = pair->Close.Start;
        // Contents first, brackets second: in "aa (bb)" a caret at 5 would give 4..6, and 4..6
        // gives 3..7.
        if (in <= start && end <= out && (in < start || end < out)) return {in, out};
        return {pair->Open.Start, pair->Close.End};
    }
    const int64_t ls = text.LineStart(text.LineOf(start));
    const int64_t le = text.LineEnd(text.LineOf(end));
    if (strictlyAround(ls, le, start, end)) return {ls, le};
    return {0, text.Len()};
}

bool selectLarger(Editor& e) {
    std::vector<Sel> next = e.sels;
    std::vector<Sel> before;
    for (Sel& s : next) {
        const auto [ls, le] = larger(e, s.start(), s.end());
        // A selection that cannot grow records no step, so selectSmaller will not touch it on
        // account of this call.
        if (ls >= s.start() && le <= s.end()) continue;
        before.push_back({s.anchor, s.head, 0, s.id});
        s.anchor = ls;
        s.head = le;
    }
    if (before.empty()) return false;
    // Copied before setSels, which forgets the recorded steps, and stored again after it.
    std::vector<Sel> kept = e.larged;
    kept.insert(kept.end(), before.begin(), before.end());
    e.setSels(std::move(next), Reveal::keep);
    e.larged = std::move(kept);
    return true;
}

bool selectSmaller(Editor& e) {
    if (e.larged.empty()) return false;
    std::vector<Sel> next = e.sels;
    bool restored = false;
    for (Sel& s : next) {
        // Searched from the newest entry, and the entry used is erased, so each call undoes one
        // step per selection. Steps of a selection that was merged away match no id and stay
        // unused.
        for (size_t i = e.larged.size(); i-- > 0;) {
            if (e.larged[i].id != s.id) continue;
            s.anchor = e.larged[i].anchor;
            s.head = e.larged[i].head;
            e.larged.erase(e.larged.begin() + static_cast<std::ptrdiff_t>(i));
            restored = true;
            break;
        }
    }
    if (!restored) return false;
    mergeSels(next);
    // Assigned directly because setSels would drop the steps still to be taken back.
    e.sels = std::move(next);
    e.reveal.level = std::max(e.reveal.level, Reveal::keep);
    return true;
}

}  // namespace tolva::editor
