/*
 * Finds the row of the icon rule that fits a path, with the lowest row winning. When the index is
 * built, each file-name pattern is taken apart into whole names, endings and a remaining regex;
 * the first two go into hash buckets keyed in lower case. A lookup asks the buckets first and then
 * runs only those regexes that stand before the best row so far and whose hint strings occur in
 * the subject. Regexes are compiled on first use and kept behind a shared mutex, so lookups may
 * come from several threads. Hints and buckets only save work: each shortcut has to give the same
 * row as trying the patterns one by one.
 */
#include "app/ui/fileicons/index.h"

#include <mutex>

namespace tolva::app::fileicons {

namespace {

using platform::regex::Regex;

// Going over a limit costs speed, not correctness. A branch with too many literals stays a regex,
// a group with too many hints is not used as a source, and a pattern with too many hints in all
// gets none, so its regex runs each time.
constexpr std::size_t kMaxLiterals = 16;
constexpr std::size_t kMaxGroupHints = 16;
constexpr std::size_t kMaxHints = 24;
constexpr int kMaxHintDepth = 3;

// Characters whose escaped form stands for the character itself. Any other escape, such as "\d" or
// "\b", counts as not literal.
bool escapable(char c) {
    return std::string_view("#$+-./@_~").find(c) != std::string_view::npos;
}

// Characters with a meaning of their own in a pattern. "(", "[" and "\" are left out because both
// callers deal with them before they ask.
bool special(char c) {
    return std::string_view("$)*+.?]^{|}").find(c) != std::string_view::npos;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowerKey(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// The long s and the Kelvin sign fold to "s" and "k" under case-insensitive
// matching, which the lower-case keys and ASCII hints do not see.
bool hasAsciiFoldingRune(std::string_view s) {
    return s.find("\xC5\xBF") != std::string_view::npos ||
           s.find("\xE2\x84\xAA") != std::string_view::npos;
}

// The index of the ")" closing the "(" at `open`, skipping escapes and
// classes; npos when there is none.
std::size_t groupEnd(std::string_view t, std::size_t open) {
    // The first character is the "(" itself and raises the depth to 1, so the ")" that brings it
    // back to 0 is the partner: for "(a(b)c)" from 0 the answer is 6.
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\\') {
            ++i;
        } else if (c == '[') {
            i = t.find(']', i + 1);
            if (i == std::string_view::npos) return i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

// After `i`: whether a quantifier making the element optional follows, and
// the index past it.
bool optionalAt(std::string_view t, std::size_t& i) {
    if (i < t.size() && (t[i] == '*' || t[i] == '?')) {
        ++i;
        return true;
    }
    // The "{0" prefix covers "{0}" as well as "{0,3}". The index is clamped because substr throws
    // when it starts past the end.
    if (startsWith(t.substr(std::min(i, t.size())), "{0")) {
        const std::size_t close = t.find('}', i);
        i = close == std::string_view::npos ? t.size() : close + 1;
        return true;
    }
    return false;
}

// `lowered` is the subject lower-cased in ASCII; hints are lower-case.
bool matchesAnyHint(std::string_view lowered, std::uint64_t mask,
                    const std::vector<IconHint>& hints) {
    // No hints means that nothing is known about the pattern, not that it cannot match, so the
    // regex has to run.
    if (hints.empty()) return true;
    // The mask test comes first because it is cheap: a hint with a character that the subject
    // lacks cannot occur in it, and the substring search is skipped.
    for (const IconHint& h : hints)
        if ((h.mask & ~mask) == 0 && lowered.find(h.sub) != std::string_view::npos) return true;
    return false;
}

std::vector<IconHint> compileIconHints(const std::vector<std::string>& texts) {
    std::vector<IconHint> out;
    for (const std::string& t : texts)
        out.push_back({t, asciiHintMask(t)});
    return out;
}

// Gives strings of which at least one occurs in any text the branch matches, or nothing when no
// such set is found. The longest literal run wins if it has two characters or more. For
// "\.(jpe?g|png)$" the run is only ".", so the group answers with "jp" and "png"; the optional "e"
// ends the run after "jp".
std::vector<std::string> branchAsciiHints(std::string_view b, int depth) {
    std::string run, longest;
    std::optional<std::vector<std::string>> groups;
    const auto endRun = [&] {
        if (run.size() > longest.size()) longest = run;
        run.clear();
    };
    const auto literal = [&](char c, std::size_t& i) {
        // An optional character may be absent, so it joins no run, and the text before and after
        // it need not be adjacent.
        if (optionalAt(b, i))
            endRun();
        else
            run += lowerAscii(c);
    };
    std::size_t i = 0;
    while (i < b.size()) {
        const char c = b[i];
        if (c == '\\') {
            if (i + 1 >= b.size()) break;
            const char e = b[i + 1];
            i += 2;
            if (escapable(e)) {
                literal(e, i);
            } else {
                endRun();
            }
        } else if (c == '[') {
            endRun();
            std::size_t j = i + 1;
            // Steps over escapes so that "\]" does not end the class. A quantifier after the class
            // is handled as a special character on the next turn.
            while (j < b.size() && b[j] != ']')
                j += b[j] == '\\' ? 2 : 1;
            i = j + 1;
        } else if (c == '(') {
            endRun();
            const std::size_t end = groupEnd(b, i);
            if (end == std::string_view::npos) return {};
            std::string_view inside = b.substr(i + 1, end - i - 1);
            i = end + 1;
            // An optional group may match nothing, so its text is not required. The index already
            // stands behind the group, so skipping it here is enough.
            if (optionalAt(b, i) || depth >= kMaxHintDepth) continue;
            if (startsWith(inside, "?:"))
                inside.remove_prefix(2);
            else if (startsWith(inside, "?i:"))
                inside.remove_prefix(3);
            else if (startsWith(inside, "?"))
                continue;
            const auto alts = splitTopAlternation(inside);
            if (!alts) continue;
            std::vector<std::string> cand;
            bool all = true;
            for (std::string_view alt : *alts) {
                std::vector<std::string> h = branchAsciiHints(alt, depth + 1);
                // One alternative without a hint spoils the group, because a match through it
                // could contain none of the collected strings.
                if (h.empty()) {
                    all = false;
                    break;
                }
                cand.insert(cand.end(), h.begin(), h.end());
            }
            // Among several groups the one with the fewest strings is kept, as each string may
            // cost a search per lookup.
            if (all && cand.size() <= kMaxGroupHints && (!groups || cand.size() < groups->size()))
                groups = std::move(cand);
        } else if (c == '{') {
            // A counted repeat: its digits are no literal text.
            endRun();
            const std::size_t close = b.find('}', i);
            i = close == std::string_view::npos ? b.size() : close + 1;
        } else if (static_cast<unsigned char>(c) > 127 || special(c)) {
            endRun();
            ++i;
        } else {
            ++i;
            literal(c, i);
        }
    }
    endRun();
    // A single character filters too little to be worth a search, so it is dropped even when no
    // group offers anything better.
    if (longest.size() >= 2) return {longest};
    return groups.value_or(std::vector<std::string>{});
}

// A name pattern in parts that together match what the whole did. An empty rest means that the
// literals cover it completely; the caseless flag applies to the literals and is written into the
// rest as a prefix.
struct NameRuleParts {
    std::vector<std::string> exact;
    std::vector<std::string> endings;
    std::string rest;
    bool caseless = false;
};

// Whole names ("^…$") or endings ("\.…$") of a simple branch.
bool parseSimpleBranch(std::string_view b, NameRuleParts& out) {
    // An escaped "\$" at the end passes this test too, but the text handed on then ends in a lone
    // backslash, which the expansion refuses.
    if (b.empty() || b.back() != '$') return false;
    if (b.size() > 1 && b.front() == '^') {
        auto lits = expandSimpleLiterals(b.substr(1, b.size() - 2));
        if (!lits || lits->empty()) return false;
        out.exact.insert(out.exact.end(), lits->begin(), lits->end());
        return true;
    }
    if (b.size() < 3 || !startsWith(b, "\\.")) return false;
    auto lits = expandSimpleLiterals(b.substr(0, b.size() - 1));
    if (!lits || lits->empty()) return false;
    // Lookups try only suffixes that begin at a dot, so an ending without one would never be
    // found. "\.?foo$" expands to "foo" and ".foo", and the first sends the branch back to the
    // regex.
    for (const std::string& l : *lits)
        if (l.size() < 2 || l.front() != '.') return false;
    out.endings.insert(out.endings.end(), lits->begin(), lits->end());
    return true;
}

// Sorts the branches of one pattern. "(?i)^makefile$|\.mk$|^gnu.*$" gives the whole name
// "makefile", the ending ".mk" and the rest "(?i)^gnu.*$", because ".*" cannot be listed as
// literals.
NameRuleParts classifyNameRule(std::string_view pattern) {
    NameRuleParts out;
    out.caseless = pattern.size() > 3 && startsWith(pattern, "(?i)");
    const std::string_view body = out.caseless ? pattern.substr(4) : pattern;
    const auto branches = splitTopAlternation(body);
    // A pattern that cannot be split is kept whole as a regex, with its "(?i)" still in front.
    if (!branches) return {{}, {}, std::string(pattern), false};
    std::vector<std::string_view> remaining;
    for (std::string_view b : *branches)
        if (!parseSimpleBranch(b, out)) remaining.push_back(b);
    if (remaining.empty()) return out;
    // With no literal found, the rest is the full pattern, which lets the index use the rule's own
    // compiled regex and not a second one.
    if (out.exact.empty() && out.endings.empty()) {
        out.rest = pattern;
        return out;
    }
    out.rest = out.caseless ? "(?i)" : "";
    for (std::size_t k = 0; k < remaining.size(); ++k)
        out.rest += (k ? "|" : "") + std::string(remaining[k]);
    return out;
}

}  // namespace

// Cuts at each "|" outside groups and classes, and gives nullopt for unbalanced brackets. The
// pieces are views into the argument, so its text must outlive them. Empty branches are kept: "a|"
// gives "a" and "".
std::optional<std::vector<std::string_view>> splitTopAlternation(std::string_view t) {
    std::vector<std::string_view> out;
    int depth = 0;
    bool inClass = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // Escapes are skipped before anything else, inside classes too, so "\|", "\(" and "\]" are
        // never read as syntax.
        if (c == '\\') {
            ++i;
        } else if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) return std::nullopt;
        } else if (c == '|' && depth == 0) {
            out.push_back(t.substr(start, i - start));
            start = i + 1;
        }
    }
    if (depth != 0 || inClass) return std::nullopt;
    out.push_back(t.substr(start));
    return out;
}

// Lists each string the pattern can match, or gives nullopt when it is not a small, plain set. The
// list grows from one empty prefix: "jsx?" goes through "j" and "js" to "js" and "jsx". An empty
// pattern gives one empty string, which is what an empty alternative in a group needs.
std::optional<std::vector<std::string>> expandSimpleLiterals(std::string_view t) {
    std::vector<std::string> parts{""};
    const auto appendChoices = [&](const std::vector<std::string>& choices, bool optional) {
        std::vector<std::string> next;
        // For an optional element the prefixes without it stay in the list beside those with it.
        if (optional) next = parts;
        for (const std::string& p : parts)
            for (const std::string& c : choices)
                next.push_back(p + c);
        parts = std::move(next);
    };
    std::size_t i = 0;
    while (i < t.size()) {
        // An optional single character doubles the list without a check of its own, so the size is
        // looked at before each further element.
        if (parts.size() > kMaxLiterals) return std::nullopt;
        const char c = t[i];
        if (c == '(') {
            const std::size_t end = groupEnd(t, i);
            if (end == std::string_view::npos) return std::nullopt;
            std::string_view inside = t.substr(i + 1, end - i - 1);
            if (startsWith(inside, "?:"))
                inside.remove_prefix(2);
            else if (startsWith(inside, "?"))
                return std::nullopt;
            const auto alts = splitTopAlternation(inside);
            if (!alts) return std::nullopt;
            std::vector<std::string> group;
            for (std::string_view alt : *alts) {
                auto lits = expandSimpleLiterals(alt);
                if (!lits) return std::nullopt;
                group.insert(group.end(), lits->begin(), lits->end());
                if (group.size() > kMaxLiterals) return std::nullopt;
            }
            i = end + 1;
            // Only "?" is taken as a quantifier. A "*", "+" or "{" is met as a special character
            // on the next turn and ends the expansion.
            const bool optional = i < t.size() && t[i] == '?';
            i += optional;
            if (group.size() * parts.size() > kMaxLiterals) return std::nullopt;
            appendChoices(group, optional);
        } else if (c == '[') {
            const std::size_t close = t.find(']', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            const std::string_view cls = t.substr(i + 1, close - i - 1);
            // Only short classes of plain characters are listed. Negation, ranges, escapes and
            // bytes above 127 would need real class rules, so they are left to the regex.
            if (cls.empty() || cls.size() > 4 || cls.front() == '^') return std::nullopt;
            for (char k : cls)
                if (k == '\\' || k == '-' || static_cast<unsigned char>(k) > 127)
                    return std::nullopt;
            i = close + 1;
            const bool optional = i < t.size() && t[i] == '?';
            i += optional;
            // The optional case counts as one more choice: "[ch]?" after 4 prefixes gives (2 + 1)
            // * 4 = 12 strings, which is within the limit of 16.
            if ((cls.size() + optional) * parts.size() > kMaxLiterals) return std::nullopt;
            std::vector<std::string> choices;
            for (char k : cls)
                choices.emplace_back(1, k);
            appendChoices(choices, optional);
        } else {
            char ch = c;
            if (c == '\\') {
                if (i + 1 >= t.size() || !escapable(t[i + 1])) return std::nullopt;
                ch = t[++i];
            } else if (special(c)) {
                return std::nullopt;
            }
            ++i;
            const bool optional = i < t.size() && t[i] == '?';
            i += optional;
            appendChoices({std::string(1, ch)}, optional);
        }
    }
    return parts;
}

// Joins the hints of all top-level branches, since a match may come through any one of them. For
// the same reason a single branch without hints empties the whole result.
std::vector<std::string> requiredAsciiHints(std::string_view pattern) {
    if (startsWith(pattern, "(?i)")) pattern.remove_prefix(4);
    const auto branches = splitTopAlternation(pattern);
    if (!branches) return {};
    std::vector<std::string> all;
    for (std::string_view b : *branches) {
        std::vector<std::string> h = branchAsciiHints(b, 0);
        if (h.empty()) return {};
        all.insert(all.end(), h.begin(), h.end());
        if (all.size() > kMaxHints) return {};
    }
    return all;
}

// One bit per kind of character: letters take bits 0 to 25, digits 26 to 35, then ".", "-", "_"
// and "/". "a.c" sets bits 0, 2 and 36. Other characters set no bit, so a mask can rule a hint out
// but never prove that it occurs.
std::uint64_t asciiHintMask(std::string_view text) {
    std::uint64_t mask = 0;
    for (char raw : text) {
        const char c = lowerAscii(raw);
        int bit = -1;
        if (c >= 'a' && c <= 'z')
            bit = c - 'a';
        else if (c >= '0' && c <= '9')
            bit = 26 + (c - '0');
        else if (c == '.')
            bit = 36;
        else if (c == '-')
            bit = 37;
        else if (c == '_')
            bit = 38;
        else if (c == '/')
            bit = 39;
        if (bit >= 0) mask |= std::uint64_t{1} << bit;
    }
    return mask;
}

// Takes off one "~orig" or "~previous" and then, if exactly two dots remain, a template ending.
// "config.h.in~orig" becomes "config.h.in" and then "config.h".
std::string stripFileIconSuffixes(std::string_view name) {
    std::string_view rest = name;
    if (rest.ends_with("~orig"))
        rest.remove_suffix(5);
    else if (rest.size() > 8 && rest.ends_with("~previous"))
        rest.remove_suffix(9);
    const std::size_t first = rest.find('.');
    const std::size_t last = rest.rfind('.');
    const bool twoDots =
        first != std::string_view::npos && last != first && rest.find('.', first + 1) == last;
    // A leading dot or an empty middle part prevents the cut, so ".a.in" and "a..in" stay as they
    // are.
    if (twoDots && first != 0 && last != first + 1) {
        const std::string tail = lowerKey(rest.substr(last + 1));
        static constexpr std::string_view kTemplates[] = {"in",   "inc",  "tdy",  "tmp", "tpl",
                                                          "dist", "temp", "tidy", "tmpl"};
        for (std::string_view t : kTemplates)
            if (tail == t) return std::string(rest.substr(0, last));
    }
    return std::string(rest);
}

// Rows are added in rising order, so each bucket and both regex lists end up sorted by row. The
// early exits in the lookups depend on that order.
IconIndex::IconIndex(std::span<const FileIconRule> rules) : rules_(rules), compiled_(rules.size()) {
    exact_.reserve(256);
    ext_.reserve(1600);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const int row = int(i);
        const FileIconRule& r = rules[i];
        if (r.matchPath) {
            // Path rules are not taken apart, since their patterns run on the full path and not on
            // a name. The empty pattern field means the rule's own regex.
            pathRules_.push_back({row, {}, compileIconHints(requiredAsciiHints(r.pattern))});
            continue;
        }
        NameRuleParts parts = classifyNameRule(r.pattern);
        // One rule can enter both bucket maps and the regex list. The key is in lower case for
        // each entry; the raw spelling is kept for rules that care about case.
        for (const std::string& s : parts.exact)
            exact_[lowerKey(s)].push_back({row, !parts.caseless, s});
        for (const std::string& s : parts.endings)
            ext_[lowerKey(s)].push_back({row, !parts.caseless, s});
        if (parts.rest.empty()) continue;
        const bool hadLiterals = !parts.exact.empty() || !parts.endings.empty();
        std::vector<IconHint> hints = compileIconHints(requiredAsciiHints(parts.rest));
        nameRules_.push_back({row, hadLiterals ? parts.rest : std::string(), std::move(hints)});
    }
}

// Lowers best when the bucket holds an earlier row for this text, and otherwise leaves it alone.
void IconIndex::scanBucket(const Buckets& buckets, std::string_view text, int& best) {
    const auto it = buckets.find(lowerKey(text));
    if (it == buckets.end()) return;
    for (const LitEntry& e : it->second) {
        // The entries behind this one have rows at least as high, so none of them can improve the
        // result.
        if (e.idx >= best) return;
        // The bucket was found by the lower-cased key, so a case-sensitive entry still has to
        // agree with the text as written.
        if (!e.cs || e.raw == text) {
            best = e.idx;
            return;
        }
    }
}

int IconIndex::matchName(std::string_view name) const {
    // Such a name could match a regex while missing its bucket key and hints, so the patterns are
    // tried directly.
    if (hasAsciiFoldingRune(name)) return matchLinear(name, false);
    int best = int(rules_.size());
    scanBucket(exact_, name, best);
    // Tries each suffix that starts at a dot: "a.tar.gz" asks for ".tar.gz" and then ".gz". The
    // lowest row wins, not the longest ending.
    for (std::size_t dot = name.find('.'); dot != std::string_view::npos;
         dot = name.find('.', dot + 1))
        scanBucket(ext_, name.substr(dot), best);
    const std::uint64_t mask = asciiHintMask(name);
    // Lowered once, so each rule's hints are plain substring searches.
    const std::string lowered = lowerKey(name);
    for (const RegexEntry& e : nameRules_) {
        // From here on each rule has a row no lower than the one already found.
        if (e.idx >= best) break;
        if (matchesAnyHint(lowered, mask, e.hints) && matches(e, name)) {
            best = e.idx;
            break;
        }
    }
    // The number of rules serves as the "nothing yet" value, one past the last row, so that each
    // real row compares as better.
    return best == int(rules_.size()) ? -1 : best;
}

int IconIndex::matchPath(std::string_view path) const {
    if (hasAsciiFoldingRune(path)) return matchLinear(path, true);
    const std::uint64_t mask = asciiHintMask(path);
    const std::string lowered = lowerKey(path);
    for (const RegexEntry& e : pathRules_)
        if (matchesAnyHint(lowered, mask, e.hints) && matches(e, path)) return e.idx;
    return -1;
}

// The plain form of the lookup, without buckets or hints. It uses the full patterns of one kind of
// rule in row order, so its answer follows the same rule of lowest row first.
int IconIndex::matchLinear(std::string_view subject, bool pathRules) const {
    for (std::size_t i = 0; i < rules_.size(); ++i) {
        if (rules_[i].matchPath != pathRules) continue;
        const auto re = regex(int(i));
        if (re && re->search(subject)) return int(i);
    }
    return -1;
}

bool IconIndex::matches(const RegexEntry& e, std::string_view subject) const {
    const auto re = entryRegex(e);
    return re && re->search(subject);
}

// Gives the compiled pattern of a row as a copy, so the caller searches with it after the lock is
// released.
std::optional<Regex> IconIndex::regex(int row) const {
    {
        std::shared_lock lock(compiledMu_);
        if (compiled_[std::size_t(row)]) return compiled_[std::size_t(row)];
    }
    // Compiling happens outside the lock so that other lookups are not held up. Two threads may
    // compile the same row; the check under the exclusive lock keeps the first result.
    auto re = Regex::compile(rules_[std::size_t(row)].pattern);
    if (!re) return std::nullopt;  // every shipped pattern compiles (tested)
    std::unique_lock lock(compiledMu_);
    if (!compiled_[std::size_t(row)]) compiled_[std::size_t(row)] = std::move(*re);
    return compiled_[std::size_t(row)];
}

// An entry has its own pattern only when literals were split off its rule. Those regexes are
// cached apart from the full ones, because matchLinear needs the full pattern for the same row.
std::optional<Regex> IconIndex::entryRegex(const RegexEntry& e) const {
    if (e.pat.empty()) return regex(e.idx);
    {
        std::shared_lock lock(compiledMu_);
        if (partialRe_)
            if (auto it = partialRe_->find(e.idx); it != partialRe_->end()) return it->second;
    }
    auto re = Regex::compile(e.pat);
    if (!re) return std::nullopt;
    std::unique_lock lock(compiledMu_);
    if (!partialRe_) partialRe_ = std::make_unique<std::unordered_map<int, Regex>>();
    // try_emplace leaves a regex that another thread stored in the meantime and gives back that
    // one.
    return partialRe_->try_emplace(e.idx, std::move(*re)).first->second;
}

// Built by the first call and shared from then on; the language makes this initialization safe
// when several threads arrive at once.
const IconIndex& iconIndex() {
    static const IconIndex index(iconRules());
    return index;
}

// Gives the rule row for a path, or -1. Path rules come first, then the name without backup and
// template suffixes, then in some cases the full name. Trailing slashes do not count for the name,
// so "/p/dir/" is looked up as "dir".
int matchFileIcon(std::string_view path) {
    const IconIndex& index = iconIndex();
    std::string_view trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    std::string base;
    if (path.empty())
        base = ".";
    else if (trimmed.empty())
        base = "/";
    else
        base = std::string(trimmed.substr(trimmed.rfind('/') + 1));
    const std::string stripped = stripFileIconSuffixes(base);
    // The added slash lets a pattern that expects "/" before a directory name match the first part
    // of a relative path too.
    const std::string full = startsWith(path, "/") ? std::string(path) : "/" + std::string(path);
    int r = index.matchPath(full);
    if (r < 0) r = index.matchName(stripped);
    // A match of priority 1 or more stands. Below that, the suffix itself may say more about the
    // file, so the name is looked up again with it.
    if (stripped != base && (r < 0 || iconRules()[std::size_t(r)].priority < 1))
        r = index.matchName(base);
    return r;
}

// Remembers the row for each path as it was spelled, including -1, so a path without a rule is not
// searched again. No lock is taken here, so calls on one object must not overlap.
int IconMatches::match(std::string_view path) {
    std::string key(path);
    if (auto it = rows_.find(key); it != rows_.end()) return it->second;
    const int r = matchFileIcon(path);
    rows_.emplace(std::move(key), r);
    return r;
}

}  // namespace tolva::app::fileicons
