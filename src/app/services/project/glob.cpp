/*
 * Matches a whole name against a glob in two passes: the first checks that the pattern is well
 * formed, the second walks pattern and name together, going back to the last "*" on a mismatch.
 * Both read classes through the same parser, so they agree on where a class ends. The second pass
 * relies on the first and must not be given an unchecked pattern.
 */
#include "app/services/project/glob.h"

#include <optional>

#include "base/utf8.h"

namespace tolva::app::project {

namespace {

// One class bound: a rune, or an escaped rune; none when malformed.
std::optional<char32_t> classBound(std::string_view p, size_t& i) {
    // A bare "-" or "]" is no bound; escaped, as in "[\]]", it is.
    if (i >= p.size() || p[i] == '-' || p[i] == ']') return std::nullopt;
    if (p[i] == '\\') {
        if (++i >= p.size()) return std::nullopt;
    }
    const auto d = utf8::decode(p.substr(i));
    i += static_cast<size_t>(d.size);
    return d.rune;
}

// Parses the class opening at p[i] == '['; on success `i` is past its "]"
// and the result tells whether `r` is in it.
std::optional<bool> matchClass(std::string_view p, size_t& i, char32_t r) {
    i++;
    bool negated = false;
    if (i < p.size() && p[i] == '^') {
        negated = true;
        i++;
    }
    bool in = false;
    // Until one range is read, "]" does not close the class, so "[]" and "[^]" fail as malformed.
    int ranges = 0;
    for (;;) {
        if (i < p.size() && p[i] == ']' && ranges > 0) {
            i++;
            return in != negated;
        }
        auto lo = classBound(p, i);
        if (!lo) return std::nullopt;
        char32_t hi = *lo;
        if (i < p.size() && p[i] == '-') {
            i++;
            auto bound = classBound(p, i);
            if (!bound) return std::nullopt;
            hi = *bound;
        }
        // A hit does not end the loop: `i` still has to reach the closing "]". A reversed range
        // such as "z-a" holds nothing but is well formed.
        if (*lo <= r && r <= hi) in = true;
        ranges++;
    }
}

// Checked up front because `matchFrom` can give up before it reaches a malformed tail, and because
// it dereferences the class result unchecked.
bool wellFormed(std::string_view p) {
    for (size_t i = 0; i < p.size();) {
        if (p[i] == '\\') {
            if (i + 1 >= p.size()) return false;
            i += 1 + static_cast<size_t>(utf8::decode(p.substr(i + 1)).size);
        } else if (p[i] == '[') {
            // The rune 0 is arbitrary; only whether the class parses matters here.
            if (!matchClass(p, i, 0)) return false;
        } else {
            i++;
        }
    }
    return true;
}

// Backtracking over the last "*" only: "*" never crosses "/", so the classic
// two-pointer search is exact.
bool matchFrom(std::string_view p, std::string_view s) {
    size_t pi = 0, si = 0;
    size_t starP = std::string_view::npos, starS = 0;
    while (si < s.size() || pi < p.size()) {
        if (pi < p.size()) {
            const char c = p[pi];
            if (c == '*') {
                // With "*.c" and "a.c.c", the first ".c" matches but leaves name over, so the star
                // grows from "a" to "a.c" and the second ".c" ends the match.
                starP = ++pi;
                starS = si;
                continue;
            }
            if (si < s.size()) {
                const auto d = utf8::decode(s.substr(si));
                size_t next = pi;
                bool ok = false;
                if (c == '?') {
                    ok = d.rune != '/';
                    next = pi + 1;
                } else if (c == '[') {
                    ok = d.rune != '/' && *matchClass(p, next, d.rune);
                } else {
                    size_t at = pi;
                    if (c == '\\') at++;
                    const auto want = utf8::decode(p.substr(at));
                    // Compares the bytes rather than the decoded runes, so two different byte
                    // sequences never count as equal.
                    ok = want.size == d.size && p.substr(at, static_cast<size_t>(want.size)) ==
                                                    s.substr(si, static_cast<size_t>(d.size));
                    next = at + static_cast<size_t>(want.size);
                }
                if (ok) {
                    pi = next;
                    si += static_cast<size_t>(d.size);
                    continue;
                }
            }
        }
        // Let the last "*" take one more rune, unless that rune is "/".
        if (starP == std::string_view::npos || starS >= s.size() || s[starS] == '/') return false;
        starS += static_cast<size_t>(utf8::decode(s.substr(starS)).size);
        pi = starP;
        si = starS;
    }
    return true;
}

}  // namespace

bool globMatch(std::string_view pattern, std::string_view name) {
    return wellFormed(pattern) && matchFrom(pattern, name);
}

}  // namespace tolva::app::project
