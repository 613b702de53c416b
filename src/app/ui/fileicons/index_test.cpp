/*
 * Checks the icon rule lookup from two sides. Small tables of inputs pin the helpers that split
 * patterns, expand them into literals, pull out guard texts and strip name suffixes, and a few
 * paths pin which rule wins. The remaining lookups are compared with a plain scan of the same
 * rules, over names built from the rule table itself and over the files installed on the machine,
 * so a shortcut that changes an answer shows up without a hand-written expectation. The last tests
 * cover first use from several threads and the per-path memory.
 */
#include "app/ui/fileicons/index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "app/ui/fileicons/rules.h"
#include "base/random_testing.h"

namespace tolva::app::fileicons {
namespace {

// The vectors are compared in order, so the order of expansion is part of what is pinned: an
// optional element yields the string without it first ("yml" before "yaml"), and class members
// follow the pattern. The limit is on the product of the choices: four two-way classes give
// 2*2*2*2 = 16 and pass, while a five-way group times a four-way one gives 20 and is refused.
TEST(IconIndexPieces, ExpandSimpleLiterals) {
    using L = std::vector<std::string>;
    const struct {
        std::string_view text;
        std::optional<L> want;
    } cases[] = {
        {"abc", L{"abc"}},
        {"\\.tar\\.gz", L{".tar.gz"}},
        {"ya?ml", L{"yml", "yaml"}},
        {"(?:a|bc)d", L{"ad", "bcd"}},
        {"x(?:\\.in)?", L{"x", "x.in"}},
        {"[ch]pp", L{"cpp", "hpp"}},
        {"[ch]?x", L{"x", "cx", "hx"}},
        {"a.b", std::nullopt},      // an unescaped "."
        {"\\d", std::nullopt},      // a class escape
        {"(?i:a)", std::nullopt},   // a flag group
        {"[a-z]", std::nullopt},    // a range
        {"[^a]", std::nullopt},     // a negated class
        {"[abcde]", std::nullopt},  // more than four in a class
        {"(a", std::nullopt},       // an open group
        {"a*", std::nullopt},       // a repeat
        {"[ab][ab][ab][ab]", L{"aaaa", "aaab", "aaba", "aabb", "abaa", "abab", "abba", "abbb",
                               "baaa", "baab", "baba", "babb", "bbaa", "bbab", "bbba", "bbbb"}},
        {"[ab][ab][ab][ab][ab]", std::nullopt},  // 32 strings
        {"(?:a|b|c|d|e)(?:a|b|c|d)", std::nullopt},
        {"a?b?c?d?e?f", std::nullopt},  // 32 strings before the fifth element's check passes
    };
    for (const auto& c : cases) {
        const auto got = expandSimpleLiterals(c.text);
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(IconIndexPieces, SplitTopAlternation) {
    using V = std::vector<std::string_view>;
    // A "|" inside parentheses, inside a class or behind a backslash does not cut. The parentheses
    // around V{...} are needed because the macro would otherwise take the commas between the
    // braces as argument separators.
    EXPECT_EQ(splitTopAlternation("a|b(c|d)|[|]e|\\|f"), (V{"a", "b(c|d)", "[|]e", "\\|f"}));
    EXPECT_EQ(splitTopAlternation("abc"), (V{"abc"}));
    EXPECT_EQ(splitTopAlternation("(a|b"), std::nullopt);
    // A stray closing parenthesis is refused just like an unclosed one.
    EXPECT_EQ(splitTopAlternation("a)|b"), std::nullopt);
    EXPECT_EQ(splitTopAlternation("[ab"), std::nullopt);
}

TEST(IconIndexPieces, RequiredHints) {
    using V = std::vector<std::string>;
    // A guard may be used to skip a pattern, so it has to hold for every way of matching. That is
    // why one branch without a text empties the whole list: "ab|." can match "z", which contains
    // no "ab". Likewise "(?:ab|c)x" gives nothing, since "c" and "x" are one character each.
    const struct {
        std::string_view pattern;
        V want;
    } cases[] = {
        {"(?i)config|settings|option|pref", {"config", "settings", "option", "pref"}},
        {"(?i)\\.Swp$", {".swp"}},
        {"^\\.", {}},                        // one character is no guard
        {"abc?d", {"ab"}},                   // an optional character cuts the run
        {"x{10}y", {}},                      // counted repeats give no text
        {"(?:foo|bar)\\d", {"foo", "bar"}},  // a required group's alternatives
        {"(?:foo|bar)?baz", {"baz"}},        // an optional group is skipped
        {"(?:ab|c)x", {}},                   // an alternative without a hint
        {"ab|.", {}},                        // a branch without a hint
        {"\\.ssh[\\/\\\\][^\\/\\\\\\s]+$", {".ssh"}},
        {"(?i)/roles/[^/]+/(?:tasks|handlers|tests)/.*\\.ya?ml$", {"/roles/"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requiredAsciiHints(c.pattern), c.want) << c.pattern;
    // Letters share a bit across case, so "Z" sets bit 25; "9" is 26 + 9 = 35, and the four
    // punctuation characters fill 36 to 39. The two bytes of "é" set no bit.
    EXPECT_EQ(asciiHintMask("aZ9.-_/é"), (1ull << 0) | (1ull << 25) | (1ull << 35) | (1ull << 36) |
                                             (1ull << 37) | (1ull << 38) | (1ull << 39));
}

TEST(IconIndexPieces, StripSuffixes) {
    // An ending such as ".in" goes only when text stands between the first dot and the last:
    // "foo.c.in" has "c" there, "Makefile.in" has a single dot and "a..in" has nothing between. A
    // "~orig" or "~previous" tail needs no such dots and is taken off once, which is why
    // "a.c~orig~orig" keeps one.
    const struct {
        std::string_view name, want;
    } cases[] = {
        {"foo.c.in", "foo.c"},
        {"config.h.in", "config.h"},
        {"Makefile.in", "Makefile.in"},
        {"x.tar.gz~orig", "x.tar.gz"},
        {"a.b.TMPL", "a.b"},
        {"a.b.dist", "a.b"},
        {"a.b.c.in", "a.b.c.in"},
        {".b.in", ".b.in"},  // three dots; a dot at 0
        {"a..in", "a..in"},  // the last dot right after the first
        {"a.b.x", "a.b.x"},
        {"a.b.inx", "a.b.inx"},
        {"n.txt~previous", "n.txt"},
        {"a~previous", "a"},
        {"a.c~orig", "a.c"},
        {"a.c~orig~orig", "a.c~orig"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripFileIconSuffixes(c.name), c.want) << c.name;
    // "~previous" goes only from names longer than 8 bytes: itself is 9.
    EXPECT_EQ(stripFileIconSuffixes("~previous"), "");
    EXPECT_EQ(stripFileIconSuffixes("previous"), "previous");
}

int rowOf(std::string_view icon, std::string_view pattern) {
    const auto rules = iconRules();
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i].icon == icon && rules[i].pattern == pattern) return int(i);
    // Differs from the lookup's own -1, so a rule that was renamed or removed from the table makes
    // a case fail instead of agreeing with "no match".
    return -2;
}

TEST(IconLookup, TellingCases) {
    const int c = rowOf("c", R"((?i)\.c$)");
    const int sshKey = rowOf("key", R"(\.ssh[\/\\][^\/\\\s]+$)");
    const int alias = rowOf("database", R"((?i)(?:^|\.)fonts\.(?:dir|scale|alias)$)");
    const int gear = rowOf("gear", R"(^\.)");
    const int header = rowOf("c-header", R"(\.h$)");
    ASSERT_GE(c, 0);
    ASSERT_GE(sshKey, 0);
    // The two id_rsa paths share a file name, so their different rows show that the folder decided
    // the first one.
    const struct {
        std::string_view path;
        int want;
    } cases[] = {
        {"src/foo.c.in", c},
        {"/x/foo.c", c},
        {"/x/FOO.C", c},  // "(?i)"
        {"/x/config.h.in", header},
        {"/x/x.H", rowOf("cpp-header", R"((?i)\.(?:hh|hpp|hxx|h\+\+|inl)$|\.H$)")},
        {"/home/u/.ssh/id_rsa", sshKey},  // the path rule before the name rule
        {"/home/u/keys/id_rsa", rowOf("key", R"(^id_(?:rsa|dsa|ecdsa|ed25519)(?:\.pub)?$)")},
        {"/x/fonts.alias", alias},
        {"/x/FONTS.ALIAS", alias},
        {"", gear},  // the name "." against "/"
        {"/x/.hidden", gear},
        {"/x/\xE2\x84\xAA.C", c},  // the Kelvin sign then a plain name
    };
    for (const auto& k : cases)
        EXPECT_EQ(matchFileIcon(k.path), k.want) << k.path;
    EXPECT_EQ(matchFileIcon("/x/nothing-here"), -1);
}

// The names a test throws at the index: the table's literals and endings in
// mixed case, with suffixes the lookup strips, the two runes that fold to
// ASCII, and random Unicode.
std::vector<std::string> generatedNames(std::mt19937& rng) {
    std::vector<std::string> seeds;
    for (const FileIconRule& r : iconRules()) {
        // The flag and the anchors are peeled off because they are not text the expansion can turn
        // into a name. For example "(?i)\.swp$" becomes "\.swp", which yields the seed ".swp" once
        // as a literal and once as a hint.
        std::string_view body = r.pattern;
        if (body.starts_with("(?i)")) body.remove_prefix(4);
        const auto branches = splitTopAlternation(body);
        if (!branches) continue;
        for (std::string_view b : *branches) {
            if (b.starts_with("^")) b.remove_prefix(1);
            if (b.ends_with("$")) b.remove_suffix(1);
            if (auto lits = expandSimpleLiterals(b))
                for (const std::string& l : *lits)
                    seeds.push_back(l);
            // Hints also give seeds for branches the expansion refuses, so those rules still meet
            // names that pass their guard.
            for (const std::string& h : requiredAsciiHints(b))
                seeds.push_back(h);
        }
    }
    const std::string_view extras[] = {"", ".in", "~orig", "~previous", ".tmpl", ".x", ".TMP"};
    const std::string_view runes[] = {"\xC5\xBF", "\xE2\x84\xAA", "\xC3\xA9", "\xE4\xB8\xAD",
                                      "\xF0\x9F\x98\x80"};
    std::vector<std::string> out;
    for (const std::string& s : seeds) {
        for (int k = 0; k < 3; ++k) {
            std::string n = s;
            // The cast keeps bytes above 127 from reaching toupper as negative values, which would
            // be undefined.
            for (char& ch : n)
                if (rng() % 2) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            // A prefix turns a whole-name literal into a mere ending, so rules for whole names and
            // rules for endings are told apart.
            if (rng() % 2) n = "name" + n;
            n += extras[rng() % std::size(extras)];
            if (rng() % 4 == 0) {
                // Swaps the first s or k for the long s or the Kelvin sign. A case-folding pattern
                // can accept these where a byte comparison does not, so the map lookups have to
                // account for them.
                const std::size_t at = n.find_first_of("skSK");
                if (at != std::string::npos)
                    n.replace(at, 1, (n[at] | 0x20) == 's' ? runes[0] : runes[1]);
            }
            // The position counts bytes, so the insert can split a rune placed just above and
            // leave invalid UTF-8. The + 1 allows the end of the name and keeps the modulus above
            // zero for an empty one.
            if (rng() % 4 == 0) n.insert(rng() % (n.size() + 1), runes[rng() % std::size(runes)]);
            out.push_back(std::move(n));
        }
    }
    return out;
}

// Compares row numbers, not icons, so picking a later rule that happens to have the same icon
// still fails.
void expectSameAsLinear(const IconIndex& index, std::string_view name, std::string_view path) {
    EXPECT_EQ(index.matchName(name), index.matchLinear(name, false)) << "name " << name;
    EXPECT_EQ(index.matchPath(path), index.matchLinear(path, true)) << "path " << path;
}

TEST(IconLookup, MatchesTheLinearScanForGeneratedNames) {
    for (uint64_t seed : tolva::testing::seeds(194, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const IconIndex& index = iconIndex();
        const std::string_view dirs[] = {"/home/u/.ssh/",
                                         "/srv/roles/web/tasks/",
                                         "/p/.github/workflows/",
                                         "/etc/",
                                         "/p/.vscode/",
                                         "/p/.git/",
                                         "/p/tests/",
                                         "/p/src/",
                                         "/p/.SSH\\"};
        for (const std::string& n : generatedNames(rng))
            expectSameAsLinear(index, n, std::string(dirs[rng() % std::size(dirs)]) + n);
    }
}

TEST(IconLookup, MatchesTheLinearScanForInstalledFiles) {
    namespace fs = std::filesystem;
    const IconIndex& index = iconIndex();
    std::size_t seen = 0;
    for (const char* root : {"/usr/share", "/usr/include"}) {
        std::error_code ec;
        fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                            ec);
        // A root that cannot be opened sets ec and is passed over, and an error while stepping
        // ends that root. The count runs on across both roots.
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string path = it->path().string();
            expectSameAsLinear(index, it->path().filename().string(), path);
            if (++seen >= 400000) break;
        }
    }
    // Keeps the test from passing after comparing next to nothing.
    EXPECT_GT(seen, 1000u);
}

TEST(IconLookup, BuiltOnceFromManyThreads) {
    std::vector<std::thread> threads;
    // The start value -5 is neither a row nor "no match", so a thread that did not write is
    // visible. Each thread writes its own element, and the joins come before the reads.
    std::vector<int> rows(8, -5);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&rows, t] { rows[std::size_t(t)] = iconIndex().matchName("x.go"); });
    for (std::thread& t : threads)
        t.join();
    for (int r : rows)
        EXPECT_EQ(r, rows[0]);
    EXPECT_GE(rows[0], 0);
}

// The program's remembered rows answer as the index does, one entry a path.
TEST(IconLookup, RememberedRowsAnswerAsTheIndex) {
    IconMatches matches;
    const std::vector<std::string> paths = {"a.go", "src/Makefile", "x.c.in", "", "/", "a.go"};
    for (const std::string& p : paths)
        EXPECT_EQ(matches.match(p), matchFileIcon(p)) << p;
    // Six paths with "a.go" twice leave five entries; "" and "/" are kept apart.
    EXPECT_EQ(matches.size(), paths.size() - 1);
}

}  // namespace
}  // namespace tolva::app::fileicons
