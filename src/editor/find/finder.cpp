/*
 * Keeps the list of matches for the find row in step with the text, query and options, and steps
 * through, selects or replaces them. Actions call `search` first, which does nothing when the
 * results are current, rescans changed lines when only those differ, and otherwise scans the whole
 * text. `moved` carries the matches across an edit and leaves the touched lines in `dirty` for the
 * next search. The match list stays sorted by start, since lookups use binary search, and for
 * expressions `subs` holds the group offsets at the same index as the match.
 */
#include "editor/find/finder.h"

#include <algorithm>

#include "editor/document/changelog.h"
#include "editor/document/line_ends.h"
#include "editor/document/sel_map.h"
#include "editor/edit/spans.h"
#include "editor/edit/words.h"
#include "editor/editor.h"
#include "editor/find/expand.h"
#include "editor/find/matcher.h"

namespace tolva::editor {

namespace {

// Whether the primary selection is exactly one of `f`'s matches, and they
// are up to date with the text, query and options.
bool selectsMatch(const Finder& f, const Editor& e) {
    const Sel& p = e.primary();
    // These tests come first because `matches` describes the present text only when they pass.
    if (p.empty() || f.stale || !f.dirty.empty() || !f.upToDate(e.view.version)) return false;
    const size_t i = f.nearest(p.start());
    return i < f.matches.size() && f.matches[i] == FindMatch{p.start(), p.end()};
}

// `search` compares this with `hiddenVer` to notice that the collapsed lines have changed while
// the text has not.
int64_t hiddenCounter(const Editor& e) {
    return e.options.decor ? e.options.decor->hideV : 0;
}

// The byte ranges of a comparison side's collapsed lines, each with the
// break after its last line, sorted and joined.
std::vector<FindMatch> hiddenRanges(const Editor& e) {
    std::vector<FindMatch> out;
    if (!e.options.decor) return out;
    const rope::Text& text = e.view.text;
    const int64_t last = text.LineCount() - 1;
    for (const LineSpan& span : e.options.decor->hide) {
        const int64_t from = std::clamp<int64_t>(span.from, 0, last);
        const int64_t to = std::clamp<int64_t>(span.to, 0, last);
        if (to < from) continue;
        const int64_t start = text.LineStart(from);
        // The last line has no break after it, so its range stops at the line's end.
        const int64_t end = to < last ? text.LineStart(to + 1) : text.LineEnd(to);
        if (end > start) out.push_back({start, end});
    }
    std::sort(out.begin(), out.end(),
              [](const FindMatch& a, const FindMatch& b) { return a.start < b.start; });
    std::vector<FindMatch> merged;
    for (const FindMatch& r : out) {
        // Ranges that merely touch are joined too: 0 to 5 and 5 to 9 become 0 to 9.
        if (!merged.empty() && r.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, r.end);
        else
            merged.push_back(r);
    }
    return merged;
}

bool hasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos;
}

}  // namespace

// Does not look at `stale`, `dirty` or the hidden lines; a caller that depends on those has to
// test them separately.
bool Finder::upToDate(uint64_t textVersion) const {
    return version == textVersion && searched == query && options == currentOptions();
}

// A selection within one line becomes the query; one that spans lines leaves the query alone. With
// only a caret, the word under it is used, but just when there is no query yet.
void Finder::show(Editor& e, bool replaceRow) {
    open = true;
    if (replaceRow) replacing = true;
    const Sel& p = e.primary();
    const rope::Text& text = e.view.text;
    if (!p.empty()) {
        // A selection the query found (a match stepped to) keeps the query:
        // a regular expression would otherwise become the text it matched.
        if (text.LineOf(p.start()) == text.LineOf(p.end()) && !selectsMatch(*this, e))
            query = text.Slice(p.start(), p.end());
    } else if (query.empty()) {
        const auto [s, end] = wordAt(text, p.head, e.wordChars());
        if (end > s) query = text.Slice(s, end);
    }
    // Dropping the scope makes the next search take it from the selections of that moment.
    if (inSelection) scope.reset();
    focusQuery = true;
    stale = true;
    scrollTo = true;
    e.reveal.last = -1;
    e.needsBuild = true;
}

void Finder::update(Editor& e) {
    if (query != typed) {
        typed = query;
        scrollTo = true;
    }
    search(e);
    // With no match `scrollTo` stays set, so a later update that does find one still moves to it.
    if (!scrollTo || matches.empty()) return;
    scrollTo = false;
    current = static_cast<int64_t>(nearest(e.primary().start()));
    select(e, static_cast<size_t>(current), Reveal::centre);
    // A comparison reveals for the editors that share its scroll.
    if (!e.options.sharedScroll) e.doReveal();
}

Result<std::shared_ptr<const Matcher>> Finder::matcherFor() {
    const FindOptions opts = currentOptions();
    // Whole-word and in-selection are not part of the key, because `scan` applies them as a filter
    // on a matcher that can be reused.
    if (!matcher_ || matcherQuery_ != query || matcherOptions_.caseSens != opts.caseSens ||
        matcherOptions_.regex != opts.regex) {
        // Reset before compiling, so a query that fails to compile leaves no earlier matcher
        // behind to be returned.
        matcher_.reset();
        auto m = Matcher::make(query, caseSens, regex);
        if (!m) return std::unexpected(m.error());
        matcher_ = std::make_shared<const Matcher>(std::move(*m));
        matcherQuery_ = query;
        matcherOptions_ = opts;
    }
    return matcher_;
}

namespace {

// Copies the text into `out`, reusing its storage: a fresh allocation of a
// large document costs more in page faults than the copy itself.
void copyText(const rope::Text& text, std::string& out, bool lowered) {
    const auto len = static_cast<size_t>(text.Len());
    if (out.capacity() < len) {
        // Some room to grow, without the doubling `reserve` would do.
        std::string().swap(out);
        out.reserve(len + len / 8);
    }
    out.clear();
    text.Chunks(0, text.Len(), [&](std::string_view piece) {
        const size_t at = out.size();
        out.append(piece);
        // Only the piece just appended is lowered. The change is made in place and keeps the
        // length, so offsets found in the lowered copy also hold in the original text.
        if (lowered) lowerASCII(std::span<char>(out).subspan(at));
        return true;
    });
}

}  // namespace

// The view points into `flat_` and lasts until a call with a different text refills it.
std::string_view Finder::flatText(const rope::Text& text) {
    if (!flatValid_ || !flatOf_.Same(text)) {
        copyText(text, flat_, false);
        flatOf_ = text;
        flatValid_ = true;
    }
    return flat_;
}

std::string_view Finder::loweredText(const rope::Text& text, uint64_t textVersion) {
    // An empty `lower` beside a text that is not empty counts as out of date, even when the
    // version and the text agree.
    if (lowerVer != textVersion || !lowerOf_.Same(text) || (lower.empty() && text.Len() > 0)) {
        copyText(text, lower, true);
        lowerVer = textVersion;
        lowerOf_ = text;
    }
    return lower;
}

// Scans the parts of `text` between hidden ranges one by one, so no match can reach into or across
// collapsed lines. `base` is the document offset of the first byte of `text`, and offsets are
// reported relative to the document. With 20 to 30 hidden in a text of 100 bytes, the pieces are 0
// to 20 and 30 to 100.
void Finder::scan(const Editor& e, std::string_view text, int64_t base, const Matcher& m,
                  Found report) const {
    const std::string extra = wholeWord ? e.wordChars() : std::string();
    Matcher::Filter f{wholeWord, extra, inSelection && scope ? &*scope : nullptr};
    const int64_t end = base + static_cast<int64_t>(text.size());
    auto piece = [&](int64_t from, int64_t to) {
        return m.scan(text.substr(static_cast<size_t>(from - base), static_cast<size_t>(to - from)),
                      from, f, report);
    };
    int64_t pos = base;
    for (const FindMatch& h : hiddenRanges(e)) {
        // `searchLines` passes a slice from the middle of the document, so ranges before it are
        // skipped.
        if (h.end <= pos) continue;
        if (h.start >= end) break;
        // A false result means the receiver wants no more matches, which ends the whole scan and
        // not just this piece.
        if (h.start > pos && !piece(pos, h.start)) return;
        pos = std::max(pos, h.end);
    }
    if (pos < end) piece(pos, end);
}

void Finder::clampCurrent() {
    const auto n = static_cast<int64_t>(matches.size());
    // An empty list gives 0, so the upper bound never drops below the lower one.
    current = std::clamp<int64_t>(current, 0, std::max<int64_t>(n - 1, 0));
}

void Finder::search(Editor& e) {
    const FindOptions opts = currentOptions();
    const int64_t hidden = hiddenCounter(e);
    const bool same = upToDate(e.view.version);
    if (same && !stale && hidden == hiddenVer) {
        // Nothing but edited lines differs here, so the other matches are kept.
        if (!dirty.empty()) searchLines(e);
        return;
    }
    // When only the collapsed lines changed, the index is found again from the selection below,
    // since matches may have appeared or vanished ahead of it.
    const bool onlyHidden = same && !stale;
    if (options.inSelection != opts.inSelection) scope.reset();
    stale = false;
    dirty.clear();
    // What is searched for is recorded before the early returns, so an empty query or a failed
    // compile is not tried again until something changes.
    version = e.view.version;
    searched = query;
    options = opts;
    hiddenVer = hidden;
    matches.clear();
    subs.clear();
    err.reset();
    if (query.empty()) {
        current = 0;
        return;
    }
    // The ranges are captured once and kept, because stepping replaces the selection with a match
    // and would otherwise shrink the scope to it. Without a non-empty selection there is no scope
    // and the whole text is searched.
    if (inSelection && !scope) {
        std::vector<Sel> chosen;
        for (const Sel& s : e.sels) {
            if (!s.empty()) chosen.push_back(s);
        }
        if (!chosen.empty()) scope = std::move(chosen);
    }
    auto m = matcherFor();
    if (!m) {
        err = m.error();
        current = 0;
        return;
    }
    const Matcher& how = **m;
    // A matcher of the lowered kind has to be given lowered text; the others see the text as it
    // is.
    const std::string_view text = how.how() == Matcher::Kind::lowered
                                      ? loweredText(e.view.text, e.view.version)
                                      : flatText(e.view.text);
    scan(e, text, 0, how, [this](int64_t s, int64_t end, std::span<const int64_t> groups) {
        matches.push_back({s, end});
        if (!groups.empty()) subs.emplace_back(groups.begin(), groups.end());
        // Returning false at the limit stops the scan, which bounds both time and memory for very
        // common queries.
        return matches.size() < kMaxMatches;
    });
    if (onlyHidden)
        current = static_cast<int64_t>(nearest(e.primary().start()));
    else
        clampCurrent();
}

// Replaces the matches of the edited lines only. `moved` sends expressions to a full search, so
// there are no group offsets to maintain here.
void Finder::searchLines(Editor& e) {
    std::vector<LineSpan> spans = mergeSpans(std::move(dirty));
    dirty.clear();
    auto m = matcherFor();
    if (!m) return;
    const Matcher& how = **m;
    const rope::Text& text = e.view.text;
    const int64_t last = text.LineCount() - 1;
    auto startsBefore = [](const FindMatch& r, int64_t at) { return r.start < at; };
    for (const LineSpan& span : spans) {
        const int64_t a = text.LineStart(std::clamp<int64_t>(span.from, 0, last));
        const int64_t b = text.LineEnd(std::clamp<int64_t>(span.to, 0, last));
        if (b < a) continue;
        auto lo = std::lower_bound(matches.begin(), matches.end(), a, startsBefore);
        // The bound is `b + 1` so that a match starting exactly at the line's end is removed as
        // well.
        auto hi = std::lower_bound(lo, matches.end(), b + 1, startsBefore);
        // Kept as an index because the insertion below may move the vector's storage and
        // invalidate iterators.
        const auto at = matches.erase(lo, hi) - matches.begin();
        std::string piece = text.Slice(a, b);
        if (how.how() == Matcher::Kind::lowered) lowerASCII(piece);
        std::vector<FindMatch> found;
        scan(e, piece, a, how, [&found](int64_t s, int64_t end, std::span<const int64_t>) {
            found.push_back({s, end});
            return true;
        });
        // The new matches go in where the old ones were taken out, which keeps the list sorted for
        // the next span and for later lookups.
        matches.insert(matches.begin() + at, found.begin(), found.end());
    }
    if (matches.size() > kMaxMatches) matches.resize(kMaxMatches);
    clampCurrent();
}

// Expects the changes in text order, with old offsets from before the edit and new ones from after
// it.
void Finder::moved(const std::vector<AppliedChange>& changes) {
    // A change can affect matches of an expression or of a query with a line break beyond the
    // lines it touched, so these need a full search.
    if (stale || regex || query.empty() || hasLineBreak(query)) {
        stale = true;
        return;
    }
    if (changes.empty()) return;
    // Both lists are sorted: one walk drops the matches a change touches (at
    // either end too) and shifts the others by the changes before them.
    // Matches that end before the first change stay as they are.
    auto first = std::lower_bound(matches.begin(), matches.end(), changes.front().oldStart,
                                  [](const FindMatch& m, int64_t at) { return m.end < at; });
    auto out = first;
    size_t ci = 0;
    int64_t delta = 0;
    for (auto it = first; it != matches.end(); ++it) {
        while (ci < changes.size() && changes[ci].oldEnd < it->start) {
            // Both ends are document offsets, so the difference already includes earlier changes
            // and is assigned, not added. Replacing 2 to 4 with five bytes gives a new end of 7
            // and a shift of 3, taking a match at 10 to 13.
            delta = changes[ci].newEnd - changes[ci].oldEnd;
            ci++;
        }
        if (ci < changes.size() && changes[ci].oldStart <= it->end) continue;
        *out++ = {it->start + delta, it->end + delta};
    }
    matches.erase(out, matches.end());
    // Lines still waiting from an earlier edit are renumbered before the new ones join them;
    // otherwise the next search would rescan the wrong lines.
    for (LineSpan& span : dirty) {
        span.from = mapLine(span.from, changes);
        span.to = mapLine(span.to, changes);
    }
    for (const AppliedChange& c : changes)
        dirty.push_back({c.newLine, c.newEndLine});
}

// Gives the first match starting at or after `offset`, wrapping to 0 past the last. It also gives
// 0 for an empty list, so callers must check for that before indexing.
size_t Finder::nearest(int64_t offset) const {
    auto it = std::lower_bound(matches.begin(), matches.end(), offset,
                               [](const FindMatch& m, int64_t at) { return m.start < at; });
    return it == matches.end() ? 0 : static_cast<size_t>(it - matches.begin());
}

// `index` must be within `matches`; the callers make sure of it.
void Finder::select(Editor& e, size_t index, Reveal revealLevel) {
    const FindMatch m = matches[index];
    e.setSels({Sel{m.start, m.end, -1, ++e.nextID}}, revealLevel);
    e.reveal.last = m.start;
    e.reveal.boxAt = m.start;
}

bool Finder::step(Editor& e, int dir) {
    search(e);
    if (matches.empty()) return false;
    const Sel& p = e.primary();
    size_t index;
    if (dir > 0) {
        // Looking from the selection's end passes over a selected match that has text. With
        // matches at 0 to 3 and 5 to 8 and the second selected, a forward step looks from 8 and
        // wraps to the first.
        index = nearest(p.end());
    } else {
        auto it = std::lower_bound(matches.begin(), matches.end(), p.start(),
                                   [](const FindMatch& m, int64_t at) { return m.start < at; });
        index = it == matches.begin() ? matches.size() - 1
                                      : static_cast<size_t>(it - matches.begin()) - 1;
    }
    current = static_cast<int64_t>(index);
    select(e, index, Reveal::centre);
    return true;
}

std::string_view Finder::textForReplacing(const Editor& e) {
    // Without groups the replacement is plain text, which saves making a flat copy of the
    // document.
    if (!regex || subs.empty()) return {};
    return flatText(e.view.text);
}

std::string Finder::replacement(std::string_view whole, size_t index) const {
    if (!regex || index >= subs.size()) return replace;
    auto m = Matcher::make(query, caseSens, true);
    return expand(m ? m->engine() : nullptr, whole, index);
}

std::string Finder::expand(const platform::regex::Regex* engine, std::string_view whole,
                           size_t index) const {
    // A missing engine or missing groups fall back to the replacement as typed, with its dollars
    // left alone.
    if (!regex || index >= subs.size() || !engine) return replace;
    return expandTemplate(replace, whole, subs[index],
                          [engine](std::string_view name) { return engine->groupNamed(name); });
}

void Finder::replaceOne(Editor& e) {
    search(e);
    const Sel& p = e.primary();
    const auto it = std::find_if(matches.begin(), matches.end(), [&p](const FindMatch& m) {
        return m.start == p.start() && m.end == p.end();
    });
    // When the selection is not exactly a match, this only moves to the next one, so the user sees
    // a match before it is replaced.
    if (it == matches.end()) {
        step(e, 1);
        return;
    }
    const auto index = static_cast<size_t>(it - matches.begin());
    const FindMatch m = *it;
    std::string text = readEnds(replacement(textForReplacing(e), index)).text;
    const auto length = static_cast<int64_t>(text.size());
    const int64_t id = ++e.nextID;
    e.applyEnds({Edit{m.start, m.end, std::move(text)}}, EditKind::none,
                [&](const Editor::OffsetMap& map) {
                    // The caret goes after the inserted text, so the step below does not find a
                    // match inside it: after replacing "a" with "aa", the search goes on behind
                    // both letters.
                    const int64_t at = map(m.start, false) + length;
                    return std::optional<std::vector<Sel>>({Sel{at, at, -1, id}});
                });
    search(e);
    // `step` overwrites this if a match is left; with none, it leaves 0.
    current = static_cast<int64_t>(std::min(index, matches.empty() ? 0 : matches.size() - 1));
    step(e, 1);
}

void Finder::replaceAll(Editor& e) {
    search(e);
    if (matches.empty()) return;
    // This view must stay valid until the last replacement is expanded, so the edits are collected
    // first and applied afterwards.
    const std::string_view whole = textForReplacing(e);
    // One compile for every match.
    std::optional<Matcher> m;
    if (regex) {
        if (auto made = Matcher::make(query, caseSens, true)) m = std::move(*made);
    }
    const platform::regex::Regex* engine = m ? m->engine() : nullptr;
    std::vector<Edit> batch;
    batch.reserve(matches.size());
    for (size_t i = 0; i < matches.size(); i++)
        batch.push_back({matches[i].start, matches[i].end, expand(engine, whole, i)});
    // Applied as one batch because the offsets all refer to the text before the first replacement.
    e.applyEnds(std::move(batch), EditKind::none);
}

std::string Finder::status(const Texts& texts) const {
    // Tested before the empty list, since a failed compile leaves no matches either.
    if (err) return texts.Invalid();
    if (query.empty()) return {};
    if (matches.empty()) return texts.NoResults();
    const auto total = static_cast<int64_t>(matches.size());
    // At the limit the scan stopped early and the total may be too low, so another wording is
    // used. `current` counts from 0, the display from 1.
    if (matches.size() < kMaxMatches) return texts.Matches(current + 1, total);
    return texts.MatchesMore(current + 1, total);
}

void Finder::selectAll(Editor& e) {
    search(e);
    if (matches.empty()) return;
    std::vector<Sel> next;
    next.reserve(matches.size());
    for (const FindMatch& m : matches)
        next.push_back({m.start, m.end, -1, ++e.nextID});
    // The selections take the matches' order, each with a fresh id, before the find row closes and
    // focus is asked for again.
    e.setSels(std::move(next), Reveal::keep);
    open = false;
    e.refocus = true;
}

}  // namespace tolva::editor
