#include "app/services/project/wildmatch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolva::app::project {

namespace {

enum class Outcome { match, noMatch, abortAll, abortToStarStar };

// Deep enough for any real pattern; a pattern with more runs of "*" than
// this matches nothing rather than exhausting the stack.
constexpr int kMaxDepth = 256;

// Calls made before the matcher starts remembering outcomes. Real patterns
// finish far below it without allocating; past it each (pattern, text)
// position is worked out once, which bounds every match polynomially.
constexpr size_t kCallsBeforeMemo = 256;

bool isAsciiByte(unsigned char c) {
    return c < 0x80;
}
bool isUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool isLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isAlpha(unsigned char c) {
    return isUpper(c) || isLower(c);
}
bool isSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isPrint(unsigned char c) {
    return c >= 0x20 && c <= 0x7e;
}
bool isPunct(unsigned char c) {
    return isPrint(c) && c != ' ' && !isAlpha(c) && !isDigit(c);
}
bool isXDigit(unsigned char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether `name` is a POSIX class that `c` belongs to; none when the name is
// unknown.
std::optional<bool> inNamedClass(std::string_view name, unsigned char c) {
    if (name == "alnum") return isAlpha(c) || isDigit(c);
    if (name == "alpha") return isAlpha(c);
    if (name == "blank") return c == ' ' || c == '\t';
    if (name == "cntrl") return c < 0x20 || c == 0x7f;
    if (name == "digit") return isDigit(c);
    if (name == "graph") return isAsciiByte(c) && c > 0x20 && c < 0x7f;
    if (name == "lower") return isLower(c);
    if (name == "print") return isPrint(c);
    if (name == "punct") return isPunct(c);
    if (name == "space") return isSpace(c);
    if (name == "upper") return isUpper(c);
    if (name == "xdigit") return isXDigit(c);
    return std::nullopt;
}

bool isGlobSpecial(char c) {
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

// The matcher works on NUL-terminated views: `p` and `t` index into them and
// reading at the end gives 0, as git's matcher expects. An outcome depends on
// (p, t) alone (the depth at a pattern position is the number of stars before
// it), so remembered outcomes are exact.
struct Matcher {
    std::string_view pattern;
    std::string_view text;
    bool pathname;
    size_t calls = 0;
    struct Memo {
        // Per pattern position that a call starts at (only those just after
        // stars), its row in `rows`; -1 while none.
        std::vector<int> rowOf;
        // Outcome + 1 per text position; 0 while not yet known.
        std::vector<std::vector<std::uint8_t>> rows;
    };
    // Made only for a pattern that needs it, so that the usual match
    // allocates nothing.
    std::unique_ptr<Memo> memo = nullptr;

    Outcome run(size_t p, size_t t, int depth) {
        if (++calls <= kCallsBeforeMemo || depth > kMaxDepth) return step(p, t, depth);
        return remembered(p, t, depth);
    }

    [[gnu::noinline]] Outcome remembered(size_t p, size_t t, int depth) {
        if (!memo)
            memo = std::make_unique<Memo>(Memo{std::vector<int>(pattern.size() + 1, -1), {}});
        if (memo->rowOf[p] < 0) {
            memo->rowOf[p] = static_cast<int>(memo->rows.size());
            memo->rows.emplace_back(text.size() + 1, 0);
        }
        std::uint8_t& known = memo->rows[static_cast<size_t>(memo->rowOf[p])][t];
        if (known == 0) known = static_cast<std::uint8_t>(step(p, t, depth)) + 1;
        return static_cast<Outcome>(known - 1);
    }

    unsigned char pat(size_t i) const {
        return i < pattern.size() ? static_cast<unsigned char>(pattern[i]) : 0;
    }
    unsigned char txt(size_t i) const {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    }
    bool slashFrom(size_t t) const { return text.find('/', t) != std::string_view::npos; }

    Outcome step(size_t p, size_t t, int depth) {
        if (depth > kMaxDepth) return Outcome::abortAll;
        for (unsigned char pc; (pc = pat(p)) != 0; t++, p++) {
            unsigned char tc = txt(t);
            if (tc == 0 && pc != '*') return Outcome::abortAll;
            switch (pc) {
                case '\\':
                    pc = pat(++p);
                    [[fallthrough]];
                default:
                    if (tc != pc) return Outcome::noMatch;
                    continue;
                case '?':
                    if (pathname && tc == '/') return Outcome::noMatch;
                    continue;
                case '*': {
                    bool matchSlash;
                    if (pat(++p) == '*') {
                        const size_t before = p - 1;  // the first "*"
                        while (pat(++p) == '*') {
                        }
                        const bool boundedBefore = before == 0 || pat(before - 1) == '/';
                        const bool boundedAfter =
                            pat(p) == 0 || pat(p) == '/' || (pat(p) == '\\' && pat(p + 1) == '/');
                        if (pathname && boundedBefore && boundedAfter) {
                            // "**/" may match no folder at all.
                            if (pat(p) == '/' && run(p + 1, t, depth + 1) == Outcome::match)
                                return Outcome::match;
                            matchSlash = true;
                        } else {
                            matchSlash = !pathname;
                        }
                    } else {
                        matchSlash = !pathname;
                    }
                    if (pat(p) == 0) {
                        // A trailing "*" takes the rest unless it holds a "/".
                        if (!matchSlash && slashFrom(t)) return Outcome::noMatch;
                        return Outcome::match;
                    }
                    if (!matchSlash && pat(p) == '/') {
                        // One "*" before "/" takes the rest of this folder name.
                        const size_t slash = text.find('/', t);
                        if (slash == std::string_view::npos) return Outcome::noMatch;
                        t = slash;
                        break;  // the loop's step consumes the "/"
                    }
                    for (;;) {
                        if (tc == 0) break;
                        if (!isGlobSpecial(static_cast<char>(pat(p)))) {
                            // Skip ahead to the literal that follows the star.
                            const unsigned char want = pat(p);
                            while ((tc = txt(t)) != 0 && (matchSlash || tc != '/')) {
                                if (tc == want) break;
                                t++;
                            }
                            // Not in the rest of the text: no later start of
                            // this or an earlier star finds it either. Stopped
                            // at a "/", only a "**" further back may go on.
                            if (tc != want)
                                return tc == '/' ? Outcome::abortToStarStar : Outcome::abortAll;
                        }
                        const Outcome inner = run(p, t, depth + 1);
                        if (inner != Outcome::noMatch) {
                            if (!matchSlash || inner != Outcome::abortToStarStar) return inner;
                        } else if (!matchSlash && tc == '/') {
                            return Outcome::abortToStarStar;
                        }
                        tc = txt(++t);
                    }
                    return Outcome::abortAll;
                }
                case '[': {
                    pc = pat(++p);
                    if (pc == '^') pc = '!';
                    const bool negated = pc == '!';
                    if (negated) pc = pat(++p);
                    unsigned char prev = 0;
                    bool matched = false;
                    do {
                        if (pc == 0) return Outcome::abortAll;
                        if (pc == '\\') {
                            pc = pat(++p);
                            if (pc == 0) return Outcome::abortAll;
                            if (tc == pc) matched = true;
                        } else if (pc == '-' && prev != 0 && pat(p + 1) != 0 && pat(p + 1) != ']') {
                            pc = pat(++p);
                            if (pc == '\\') {
                                pc = pat(++p);
                                if (pc == 0) return Outcome::abortAll;
                            }
                            if (tc <= pc && tc >= prev) matched = true;
                            pc = 0;  // a range ends; the next "-" starts none
                        } else if (pc == '[' && pat(p + 1) == ':') {
                            const size_t nameStart = p + 2;
                            size_t q = nameStart;
                            while (pat(q) != 0 && pat(q) != ']')
                                q++;
                            if (pat(q) == 0) return Outcome::abortAll;
                            if (q == nameStart || pat(q - 1) != ':') {
                                // No ":]": an ordinary "[" member.
                                pc = '[';
                                if (tc == pc) matched = true;
                                prev = pc;
                                pc = pat(++p);
                                continue;
                            }
                            const auto in =
                                inNamedClass(pattern.substr(nameStart, q - 1 - nameStart), tc);
                            if (!in) return Outcome::abortAll;
                            if (*in) matched = true;
                            p = q;
                            pc = 0;
                        } else if (tc == pc) {
                            matched = true;
                        }
                        prev = pc;
                        pc = pat(++p);
                    } while (pc != ']');
                    if (matched == negated || (pathname && tc == '/')) return Outcome::noMatch;
                    continue;
                }
            }
        }
        return txt(t) != 0 ? Outcome::noMatch : Outcome::match;
    }
};

}  // namespace

bool wildmatch(std::string_view pattern, std::string_view text, bool pathname) {
    // Embedded NULs would end git's strings early; such names never occur.
    if (pattern.find('\0') != std::string_view::npos || text.find('\0') != std::string_view::npos)
        return false;
    Matcher matcher{pattern, text, pathname};
    return matcher.run(0, 0, 0) == Outcome::match;
}

}  // namespace tolva::app::project
