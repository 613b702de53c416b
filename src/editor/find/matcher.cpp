/*
 * Looks for a query in a stretch of text, by byte comparison where possible and with the regex
 * engine otherwise. `make` settles the kind once, and `scan` then finds candidates, filters them
 * and reports them in document offsets. For the lowered kind the caller must pass text that went
 * through `lowerASCII`; as that keeps every length, the offsets also hold for the original.
 */
#include "editor/find/matcher.h"

#include <string.h>

#include <algorithm>

#include "editor/edit/words.h"

namespace tolva::editor {

namespace {

bool isASCII(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool inScope(const std::vector<Sel>& scope, int64_t start, int64_t end) {
    // The scope is sorted and disjoint: only the last selection starting at
    // or before the match can hold it.
    auto it = std::upper_bound(scope.begin(), scope.end(), start,
                               [](int64_t at, const Sel& s) { return at < s.start(); });
    if (it == scope.begin()) return false;
    --it;
    return it->start() <= start && end <= it->end();
}

}  // namespace

void lowerASCII(std::span<char> s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

Result<Matcher> Matcher::make(std::string_view query, bool caseSens, bool regex) {
    Matcher m;
    if (regex) {
        std::string pattern = caseSens ? "(?m)" : "(?m)(?i)";
        pattern += query;
        auto re = platform::regex::Regex::compile(pattern);
        if (!re) return std::unexpected(re.error());
        m.kind_ = Kind::pattern;
        m.re_ = std::move(*re);
        return m;
    }
    if (caseSens) {
        m.kind_ = Kind::plain;
        m.needle_ = query;
        return m;
    }
    if (isASCII(query)) {
        m.kind_ = Kind::lowered;
        m.needle_ = query;
        lowerASCII(m.needle_);
        return m;
    }
    // Ignoring case beyond ASCII, as between "É" and "é", is left to the engine. Quoting keeps
    // characters such as "." literal.
    auto re = platform::regex::Regex::compile("(?i)" + platform::regex::Regex::quote(query));
    if (!re) return std::unexpected(re.error());
    m.kind_ = Kind::literal;
    m.re_ = std::move(*re);
    return m;
}

bool Matcher::scan(std::string_view piece, int64_t at, const Filter& f, Sink report) const {
    auto passes = [&](int64_t s, int64_t e) {
        // The word test works on offsets within `piece`, the scope test on document offsets, hence
        // the added `at`.
        if (f.wholeWord && !isWholeWord(piece, s, e, f.extra)) return false;
        return !f.scope || inScope(*f.scope, at + s, at + e);
    };
    if (!re_) {
        const auto n = static_cast<int64_t>(needle_.size());
        // An empty needle would never move `pos` forward, and the loop would not end.
        if (n == 0) return true;
        const auto len = static_cast<int64_t>(piece.size());
        int64_t pos = 0;
        while (pos + n <= len) {
            const void* hit = memmem(piece.data() + pos, static_cast<size_t>(len - pos),
                                     needle_.data(), needle_.size());
            if (!hit) break;
            const int64_t s = static_cast<const char*>(hit) - piece.data();
            // Goes on behind the hit even if a filter refuses it, so hits never overlap: "aa" in
            // "aaa" gives only 0-2.
            pos = s + n;
            if (passes(s, s + n) && !report(at + s, at + s + n, {})) return false;
        }
        return true;
    }
    const bool groups = kind_ == Kind::pattern;
    bool stopped = false;
    int64_t found = 0;
    std::vector<int64_t> moved;
    re_->eachMatch(piece, 0, groups, [&](std::span<const int64_t> m) {
        const int64_t s = m[0], e = m[1];
        // Empty matches are never results and must not use up the cap, or a
        // pattern that also matches empty would hide later real matches.
        if (s == e) return true;
        // Counts matches before the filters. Reaching the cap ends the engine's run but leaves
        // `stopped` false, so the caller may go on with the next stretch.
        if (++found > kEngineCap) return false;
        if (!passes(s, e)) return true;
        std::span<const int64_t> offsets;
        if (groups) {
            // The buffer is reused for each match, so `report` must copy the offsets it wants to
            // keep. The -1 of an absent group stays as it is.
            moved.assign(m.begin(), m.end());
            for (int64_t& o : moved) {
                if (o >= 0) o += at;
            }
            offsets = moved;
        }
        if (!report(at + s, at + e, offsets)) {
            stopped = true;
            return false;
        }
        return true;
    });
    return !stopped;
}

}  // namespace tolva::editor
