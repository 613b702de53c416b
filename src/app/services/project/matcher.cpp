/*
 * Finds the matches of one query in a text, groups them by line, or replaces them in a buffer.
 * `make` prepares the query once, and `find` then picks one of three searches: the regex engine, a
 * plain byte search, or a rune-wise search for ignored case and for queries holding U+FFFD.
 * `lines` and the literal branch of `replace` build on `find`, while regex replacement runs the
 * engine itself because templates need the groups. The searches skip empty matches and resume at
 * the end of a match even when the whole-word test refuses it.
 */
#include "app/services/project/matcher.h"

#include <string.h>

#include <algorithm>
#include <limits>

#include "app/services/project/rune_folds.h"
#include "base/utf8.h"
#include "editor/document/buffer.h"
#include "editor/edit/words.h"
#include "editor/find/expand.h"

namespace tolva::app::project {

namespace {

// Differs from -1, which marks a cursor that has not searched yet. Once a byte is known to be
// absent from the rest of the text, it is not searched for again.
constexpr int64_t kNoMore = -2;

utf8::Decoded runeAt(std::string_view text, int64_t at) {
    return utf8::decode(text.substr(static_cast<size_t>(at)));
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Keeps `cursor` at the next offset >= from holding `byte`, or kNoMore.
void advanceByteCursor(std::string_view text, int64_t from, int64_t& cursor, char byte) {
    // A cursor still ahead of `from` is reused: 7 stays for from 5, but from 8 searches again.
    // Keeping kNoMore is right only because callers never move `from` backwards.
    if (cursor == kNoMore || cursor >= from) return;
    const void* hit = memchr(text.data() + from, byte, text.size() - static_cast<size_t>(from));
    cursor = hit ? static_cast<const char*>(hit) - text.data() : kNoMore;
}

// Returns -1 when nothing is found. `from` must not exceed the text size, or the unsigned length
// would wrap.
int64_t findText(std::string_view text, int64_t from, std::string_view what) {
    const void* hit = memmem(text.data() + from, text.size() - static_cast<size_t>(from),
                             what.data(), what.size());
    return hit ? static_cast<const char*>(hit) - text.data() : -1;
}

}  // namespace

// The ends of the text count as boundaries. Only the neighbours are examined, not the match's own
// edges, so "(a" in "x(a" is refused because of the "x".
bool wholeWordAt(std::string_view text, int64_t start, int64_t end) {
    if (start > 0 &&
        editor::isWordRune(utf8::decodeLast(text.substr(0, static_cast<size_t>(start))).rune))
        return false;
    if (end < static_cast<int64_t>(text.size()) && editor::isWordRune(runeAt(text, end).rune))
        return false;
    return true;
}

Result<FindMatcher> FindMatcher::make(std::string_view query, bool regex, bool caseSens,
                                      bool wholeWord) {
    FindMatcher m;
    m.caseSens_ = caseSens;
    m.wholeWord_ = wholeWord;
    m.regex_ = regex;
    if (regex) {
        // The options stand in front of the query so that they apply to the whole expression.
        auto re = platform::regex::Regex::compile(std::string("(?m)") + (caseSens ? "" : "(?i)") +
                                                  std::string(query));
        if (!re) return std::unexpected(re.error());
        m.re_ = std::move(*re);
        return m;
    }
    m.lit_ = std::string(query);
    // A stray byte such as 0xFF decodes to U+FFFD but is spelled differently, so a byte search for
    // the query would miss it.
    m.runeWise_ = query.find("\xEF\xBF\xBD") != std::string_view::npos;
    if (caseSens && !m.runeWise_) return m;
    for (size_t i = 0; i < query.size();) {
        const auto d = utf8::decode(query.substr(i));
        m.litRunes_.push_back(d.rune);
        i += static_cast<size_t>(d.size);
    }
    if (caseSens) {
        // With case respected, the first rune has a single form. The query holds U+FFFD here, so
        // `front` has a rune to return.
        m.firstFolds_ = {utf8::encode(m.litRunes_.front())};
        return m;
    }
    m.asciiLit_ = utf8::isAscii(query);
    if (m.asciiLit_) {
        // Both strings stay index for index with `lit_`, which lets findFold compare a text byte
        // with its two cases directly.
        for (char c : query) {
            m.lower_ += asciiLower(c);
            m.upper_ += asciiUpper(c);
        }
    }
    if (!m.litRunes_.empty()) m.firstFolds_ = fifRuneFolds(m.litRunes_.front());
    return m;
}

std::vector<Match> FindMatcher::find(std::string_view text, int64_t count) const {
    if (count <= 0) return {};
    if (re_) return findRegex(text, count);
    if (caseSens_ && !runeWise_) return findLiteral(text, count);
    return findFold(text, count);
}

std::vector<Match> FindMatcher::findLiteral(std::string_view text, int64_t count) const {
    std::vector<Match> out;
    const auto len = static_cast<int64_t>(text.size());
    const auto n = static_cast<int64_t>(lit_.size());
    int64_t at = 0;
    // An empty query would never move `at`, hence the test of n.
    while (n > 0 && at + n <= len && static_cast<int64_t>(out.size()) < count) {
        const int64_t p = findText(text, at, lit_);
        if (p < 0) break;
        if (!wholeWord_ || wholeWordAt(text, p, p + n)) out.push_back({p, p + n});
        // Skips the hit even if it was refused: "aa" in "aaa a" is not tried again at offset 1.
        at = p + n;
    }
    return out;
}

bool FindMatcher::equal(char32_t a, char32_t b) const {
    return caseSens_ ? a == b : fifEqualFoldRune(a, b);
}

std::vector<Match> FindMatcher::findFold(std::string_view text, int64_t count) const {
    std::vector<Match> out;
    if (litRunes_.empty()) return out;
    const auto len = static_cast<int64_t>(text.size());
    const char32_t first = litRunes_.front();
    // How candidates are found: by byte cursors over the one-byte forms (and
    // the lead byte of a single longer form), by the text of a lone longer
    // form, or rune by rune.
    std::vector<char> cursorBytes;
    std::string_view lone;
    bool leadOnly = false;
    // U+FFFD must also match a stray byte, which neither a byte cursor nor a text search for its
    // encoding would find.
    bool runeByRune = first == utf8::kRuneError;
    if (!runeByRune) {
        size_t longer = 0;
        for (const auto& f : firstFolds_) {
            if (f.size() == 1) {
                cursorBytes.push_back(f[0]);
            } else {
                longer++;
            }
        }
        if (longer == 0) {
        } else if (longer == 1 && !cursorBytes.empty()) {
            // For "k" the forms are "k", "K" and the three-byte Kelvin sign, giving three cursors.
            // This relies on fifRuneFolds putting the longer form last.
            cursorBytes.push_back(firstFolds_.back()[0]);
            leadOnly = true;
        } else if (longer == 1 && firstFolds_.size() == 1) {
            lone = firstFolds_.front();
        } else {
            // Several longer forms, as for "é" and "É", leave the rune-by-rune scan.
            runeByRune = true;
        }
    }
    std::vector<int64_t> cursors(cursorBytes.size(), -1);
    // Runes of the query after the first: what `fifMatchFold` compares.
    const std::span<const char32_t> rest(litRunes_.data() + 1, litRunes_.size() - 1);
    // Compares the query after its first rune with the text at `at` and returns the end offset, or
    // -1. The end must come from the text, since folded forms differ in length: "ok" matches an
    // "o" plus Kelvin sign over four bytes.
    auto matchFold = [&](int64_t at) -> int64_t {
        for (char32_t want : rest) {
            if (at >= len) return -1;
            const auto d = runeAt(text, at);
            if (!equal(d.rune, want)) return -1;
            at += d.size;
        }
        return at;
    };

    int64_t pos = 0;
    while (pos < len && static_cast<int64_t>(out.size()) < count) {
        int64_t f = -1;
        // Byte length of the candidate's first rune, used to step past it.
        int64_t h = 1;
        if (runeByRune) {
            for (int64_t at = pos; at < len;) {
                const auto d = runeAt(text, at);
                if (equal(d.rune, first)) {
                    f = at;
                    h = d.size;
                    break;
                }
                at += d.size;
            }
        } else if (!lone.empty()) {
            f = findText(text, pos, lone);
            h = static_cast<int64_t>(lone.size());
        } else {
            for (;;) {
                int64_t best = kNoMore;
                size_t which = 0;
                for (size_t i = 0; i < cursors.size(); i++) {
                    advanceByteCursor(text, pos, cursors[i], cursorBytes[i]);
                    if (cursors[i] != kNoMore && (best == kNoMore || cursors[i] < best)) {
                        best = cursors[i];
                        which = i;
                    }
                }
                if (best == kNoMore) break;
                if (leadOnly && which + 1 == cursors.size()) {
                    // Other runes share this lead byte. The euro sign also starts with 0xE2, so it
                    // is decoded, found unequal to "k" and skipped whole.
                    const auto d = runeAt(text, best);
                    if (!equal(d.rune, first)) {
                        pos = best + d.size;
                        continue;
                    }
                    f = best;
                    h = d.size;
                } else {
                    f = best;
                    h = 1;
                }
                break;
            }
        }
        if (f < 0) break;

        int64_t end = -1;
        // Quick path for ASCII queries, byte against byte. `asciiLit_` stays false when case
        // matters, so accepting either case is correct here.
        if (asciiLit_ && h == 1) {
            const auto n = static_cast<int64_t>(lit_.size());
            int64_t i = 1;
            for (; i < n; i++) {
                if (f + i >= len) break;
                const char c = text[static_cast<size_t>(f + i)];
                if (c == lower_[static_cast<size_t>(i)] || c == upper_[static_cast<size_t>(i)])
                    continue;
                // A non-ASCII byte may begin a longer fold of the wanted letter, so the comparison
                // restarts by runes after the first one. A differing ASCII byte is a plain
                // mismatch.
                if (static_cast<unsigned char>(c) >= 0x80) end = matchFold(f + 1);
                break;
            }
            if (i == n) end = f + n;
        } else {
            end = matchFold(f + h);
        }
        if (end < 0) {
            // Moves on by one rune only, so "aab" in "aaab" fails at 0 and is still found at 1.
            pos = f + h;
            continue;
        }
        if (!wholeWord_ || wholeWordAt(text, f, end)) out.push_back({f, end});
        pos = end;
    }
    return out;
}

std::vector<Match> FindMatcher::findRegex(std::string_view text, int64_t count) const {
    std::vector<Match> out;
    // Each search sees the whole text before its start, so assertions about
    // what precedes a match hold however far the search has come.
    re_->eachMatch(text, 0, false, [&](std::span<const int64_t> m) {
        // Returning true continues the search, so "x*" passes over its empty matches without using
        // up `count`.
        if (m[0] == m[1]) return true;
        if (!wholeWord_ || wholeWordAt(text, m[0], m[1])) out.push_back({m[0], m[1]});
        return static_cast<int64_t>(out.size()) < count;
    });
    return out;
}

std::pair<std::vector<LineHit>, int64_t> FindMatcher::lines(std::string_view text,
                                                            int64_t limit) const {
    const auto matches = find(text, limit);
    std::vector<LineHit> hits;
    int64_t lineNo = 0;
    int64_t reached = 0;
    int64_t lineStart = 0;
    int64_t lineEnd = -1;
    for (const auto& m : matches) {
        // A match starting exactly at `lineEnd` begins on the line feed and still belongs to the
        // current line.
        if (hits.empty() || m.start > lineEnd) {
            const char* base = text.data();
            // Counts line feeds from the last counted offset, so no stretch of the text is counted
            // twice.
            lineNo += std::count(base + reached, base + m.start, '\n');
            reached = m.start;
            // Looks before the match, so a match starting on a line feed does not take that one as
            // its line's beginning. At offset 0 the subtraction would wrap, hence the separate
            // case.
            const size_t before = m.start == 0 ? std::string_view::npos
                                               : text.rfind('\n', static_cast<size_t>(m.start - 1));
            lineStart = before == std::string_view::npos ? 0 : static_cast<int64_t>(before) + 1;
            const size_t after = text.find('\n', static_cast<size_t>(m.start));
            lineEnd = after == std::string_view::npos ? static_cast<int64_t>(text.size())
                                                      : static_cast<int64_t>(after);
            hits.push_back({lineNo,
                            std::string(text.substr(static_cast<size_t>(lineStart),
                                                    static_cast<size_t>(lineEnd - lineStart))),
                            {}});
        }
        hits.back().spans.push_back({m.start - lineStart, std::min(m.end, lineEnd) - lineStart});
    }
    return {std::move(hits), static_cast<int64_t>(matches.size())};
}

int64_t FindMatcher::replace(editor::Buffer& buffer, std::string_view replacement) const {
    // Offsets of all edits refer to this text, so they are gathered first and handed over in one
    // batch.
    const std::string text = buffer.String();
    std::vector<editor::Edit> edits;
    if (regex_) {
        re_->eachMatch(text, 0, true, [&](std::span<const int64_t> groups) {
            if (groups[0] == groups[1]) return true;
            if (wholeWord_ && !wholeWordAt(text, groups[0], groups[1])) return true;
            edits.push_back(
                {groups[0], groups[1],
                 editor::expandTemplate(replacement, text, groups, [&](std::string_view name) {
                     return re_->groupNamed(name);
                 })});
            return true;
        });
    } else {
        for (const auto& m : find(text, std::numeric_limits<int64_t>::max()))
            edits.push_back({m.start, m.end, std::string(replacement)});
    }
    if (!edits.empty()) buffer.Edit(edits);
    return static_cast<int64_t>(edits.size());
}

}  // namespace tolva::app::project
