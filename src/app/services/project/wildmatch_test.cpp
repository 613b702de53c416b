/*
 * Checks `wildmatch` from four sides: a hand-written table, patterns with many stars, the rows of
 * git's own shell test, and random short patterns compared with a second matcher. For git's rows,
 * `readGitRows` joins continued lines, `shellWords` splits them as a shell would, and the outcomes
 * with and without the pathname flag are compared. The random test builds a `ModelMatcher` for
 * each pattern and text and expects both matchers to agree. The model fills a full table instead
 * of backtracking, so it is slow but simple to reason about.
 */
#include "app/services/project/wildmatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/random_testing.h"

namespace tolva::app::project {
namespace {

// One expectation: `match` is the result wanted for exactly this `pathname` value, so a pattern
// that behaves differently under the flag needs two rows, as "f*" against "foo/bar" has.
struct WildCase {
    const char* pattern;
    const char* text;
    bool pathname;
    bool match;
};

TEST(Wildmatch, Cases) {
    // Rows come in near pairs that differ in one respect. In "a**b" the stars touch letters
    // instead of "/", so with the flag they act as one "*": "axxb" matches and "a/b" does not. In
    // "[]a]" the first "]" is a member and the second one closes the class.
    const WildCase cases[] = {
        {"foo", "foo", true, true},
        {"foo", "fo", true, false},
        {"f*", "foo/bar", true, false},
        {"f*", "foo/bar", false, true},
        {"*/bar", "foo/bar", true, true},
        {"?", "/", true, false},
        {"?", "/", false, true},
        {"foo/**/bar", "foo/bar", true, true},
        {"foo/**/bar", "foo/a/b/bar", true, true},
        {"**/foo", "foo", true, true},
        {"**/foo", "a/b/foo", true, true},
        // Without the flag "**" is "*": no folder may be left out.
        {"foo/**/bar", "foo/bar", false, false},
        {"foo/**/bar", "foo/a/b/bar", false, true},
        {"**/foo", "foo", false, false},
        {"**/foo", "a/foo", false, true},
        {"logs/**", "logs", true, false},
        {"logs/**", "logs/a/b", true, true},
        {"a**b", "a/b", true, false},
        {"a**b", "axxb", true, true},
        {"***/x", "a/b/x", true, true},
        {"[a-c]", "b", true, true},
        {"[a-c]", "d", true, false},
        {"[!a]", "b", true, true},
        {"[!a]", "a", true, false},
        {"[^a]", "a", true, false},
        {"[]a]", "]", true, true},
        {"[!]a]", "]", true, false},
        {"[!]a]", "b", true, true},
        {"[[:alpha:]]", "q", true, true},
        {"[[:digit:]x]", "x", true, true},
        {"[[:digit:]]", "q", true, false},
        {"[[:bogus:]]", "b", true, false},
        {"[a", "a", true, false},
        {"[/]", "/", true, false},
        {"[/]", "/", false, true},
        {"\\*", "*", true, true},
        {"\\*", "a", true, false},
        {"a\\", "a", true, false},
        {"[a-]", "-", true, true},
        {"[\\]]", "]", true, true},
        {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wildmatch(c.pattern, c.text, c.pathname), c.match)
            << c.pattern << " ~ " << c.text << " pathname " << c.pathname;
    }
}

// With every star taking nothing, the 5000 "a" of the pattern would line up with the 5000 of the
// text. The expected false therefore pins that a pattern this deep is refused, not that the two
// differ.
TEST(Wildmatch, DeepPatternMatchesNothingInsteadOfOverflowing) {
    std::string pattern, text;
    for (int i = 0; i < 5000; i++) {
        pattern += "*a";
        text += "a";
    }
    EXPECT_FALSE(wildmatch(pattern, text, true));
}

// Each star failing at every position of the rest once took time exponential
// in the number of stars; the test finishes only if it no longer does.
TEST(Wildmatch, ManyStarsThatCannotMatchAnswerAtOnce) {
    // The text ends in "b" after 60 "a", so a pattern ending in "a" or "c" has to fail however its
    // stars are spread. The last pattern differs from the first only by a final star, which takes
    // the "b" and makes it match.
    const std::string text = std::string(60, 'a') + "b";
    for (bool pathname : {true, false}) {
        EXPECT_FALSE(wildmatch("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a", text, pathname));
        EXPECT_FALSE(wildmatch("*a?*a?*a?*a?*a?*a?*a?*a?*a?*a?*a?*c", text, pathname));
        EXPECT_FALSE(wildmatch("**/**/**/**/**/**/**/**/**/**/**/**/c",
                               text + "/a/a/a/a/a/a/a/a/a/a/a", pathname));
        EXPECT_TRUE(wildmatch("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*", text, pathname));
    }
}

// The words of one row of git's table, as its shell reads them: quotes,
// backslashes and line continuations.
std::vector<std::string> shellWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (c == '\'') {
            // Nothing is special between single quotes, so the bytes up to the next quote are
            // copied as they are, backslashes included. The closing quote has to be on the same
            // logical line.
            const size_t end = line.find('\'', i + 1);
            word.append(line.substr(i + 1, end - i - 1));
            i = end;
            // Set even when the quotes hold nothing, so '' counts as an empty word. Without it a
            // row with an empty text would come out one word short and be reported as unreadable.
            inWord = true;
        } else if (c == '"') {
            for (i++; i < line.size() && line[i] != '"'; i++) {
                // Inside double quotes a backslash escapes only the listed bytes; before any other
                // byte it stays in the word, so "\a" gives two bytes while "\\" gives one.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos)
                    i++;
                // `readGitRows` puts a newline only after a backslash, so one seen here belongs to
                // a line continuation and is dropped.
                if (line[i] != '\n') word.push_back(line[i]);
            }
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            // Outside quotes the backslash goes and the next byte is taken literally. A backslash
            // before a newline adds nothing and does not start a word.
            if (line[++i] != '\n') {
                word.push_back(line[i]);
                inWord = true;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            // Runs of blanks yield no empty words, because `inWord` is false after the first
            // blank. The `clear` puts the moved-from string back into a known state.
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// `pathnameMatch` is the outcome expected with the pathname flag and `plainMatch` the one without
// it.
struct GitRow {
    std::string text;
    std::string pattern;
    bool pathnameMatch;
    bool plainMatch;
};

// The rows of git's t3070-wildmatch.sh: "match" and either four outcomes of
// the matcher (wildmatch, iwildmatch, pathmatch, ipathmatch) or those and
// four of git ls-files, then the text and the pattern.
std::vector<GitRow> readGitRows() {
    std::ifstream in(TOLVA_WILDMATCH_ROWS);
    std::vector<GitRow> rows;
    std::string line, logical;
    while (std::getline(in, line)) {
        logical += line;
        // The backslash is kept and a newline put behind it, so that `shellWords` sees the
        // continuation as the shell does and can treat it according to the quotes around it.
        if (!logical.empty() && logical.back() == '\\') {
            logical += '\n';
            continue;
        }
        if (logical.starts_with("match ")) {
            const auto words = shellWords(logical);
            // "match", four outcomes, text and pattern make 7 words; four more outcomes make 11.
            // Text and pattern are counted from the end, so they are found in both layouts: words
            // 5 and 6, or 9 and 10. Words 2 and 4 are the case-insensitive outcomes and are not
            // used.
            if (words.size() == 7 || words.size() == 11)
                rows.push_back(
                    {words[words.size() - 2], words.back(), words[1] == "1", words[3] == "1"});
            else
                ADD_FAILURE() << "unreadable row: " << logical;
        }
        logical.clear();
    }
    return rows;
}

TEST(Wildmatch, GitTable) {
    const auto rows = readGitRows();
    // A file that cannot be opened reads as no rows at all, and the loop below would then pass
    // without checking anything. The exact count also catches rows lost in parsing; it has to
    // change along with the table.
    ASSERT_EQ(rows.size(), 189u) << TOLVA_WILDMATCH_ROWS;
    for (const auto& row : rows) {
        EXPECT_EQ(wildmatch(row.pattern, row.text, true), row.pathnameMatch)
            << "wildmatch '" << row.text << "' '" << row.pattern << "'";
        EXPECT_EQ(wildmatch(row.pattern, row.text, false), row.plainMatch)
            << "pathmatch '" << row.text << "' '" << row.pattern << "'";
    }
}

// A plain dynamic-programming matcher over the pieces the randomized test
// draws: literals, "?", "[ab]", "[!a]", "*" and runs of stars.
class ModelMatcher {
public:
    // Splits the pattern into pieces once, so `matches` need not look at pattern syntax. A "["
    // must have its "]". The text is only viewed, so it has to outlive the matcher.
    ModelMatcher(std::string_view pattern, std::string_view text, bool pathname)
        : text_(text), pathname_(pathname) {
        for (size_t i = 0; i < pattern.size();) {
            if (pattern[i] == '[') {
                const size_t end = pattern.find(']', i);
                pieces_.push_back({Kind::oneOf, std::string(pattern.substr(i + 1, end - i - 1))});
                i = end + 1;
            } else if (pattern[i] == '*') {
                size_t end = i;
                while (end < pattern.size() && pattern[end] == '*')
                    end++;
                const bool boundedBefore = i == 0 || pattern[i - 1] == '/';
                // A run of two or more stars is special only with the flag and after "/" or at the
                // start. "a**" fails the second test and "**a" has neither "/" nor the end behind
                // it, so both become `inFolder`.
                const bool run = end - i >= 2 && pathname && boundedBefore;
                if (run && end + 1 <= pattern.size() && end < pattern.size() &&
                    pattern[end] == '/') {
                    // "**/": no folder, or any text that ends in "/".
                    pieces_.push_back({Kind::folders, ""});
                    end++;
                } else if (run && end == pattern.size()) {
                    pieces_.push_back({Kind::anything, ""});
                } else {
                    pieces_.push_back({pathname ? Kind::inFolder : Kind::anything, ""});
                }
                i = end;
            } else {
                pieces_.push_back({pattern[i] == '?' ? Kind::oneChar : Kind::literal,
                                   std::string(1, pattern[i])});
                i++;
            }
        }
    }

    bool matches() const {
        // at[i][j]: pieces from i match the text from j.
        const size_t n = pieces_.size(), m = text_.size();
        std::vector<std::vector<bool>> at(n + 1, std::vector<bool>(m + 1, false));
        // No pieces left match only an empty rest of the text, which makes the whole text count
        // and not just a prefix.
        at[n][m] = true;
        // Both loops run backwards because a cell reads the row of the next piece and, for stars,
        // the next column of its own row. `more` guards each read at j + 1.
        for (size_t i = n; i-- > 0;) {
            const Piece& piece = pieces_[i];
            for (size_t j = m + 1; j-- > 0;) {
                const bool more = j < m;
                const char c = more ? text_[j] : '\0';
                switch (piece.kind) {
                    case Kind::literal:
                        at[i][j] = more && c == piece.chars[0] && at[i + 1][j + 1];
                        break;
                    case Kind::oneChar:
                        at[i][j] = more && !(pathname_ && c == '/') && at[i + 1][j + 1];
                        break;
                    case Kind::oneOf: {
                        const bool negated = piece.chars[0] == '!';
                        const bool in = piece.chars.find(c, negated ? 1 : 0) != std::string::npos;
                        at[i][j] =
                            more && in != negated && !(pathname_ && c == '/') && at[i + 1][j + 1];
                        break;
                    }
                    case Kind::inFolder:
                        // The star either takes nothing and hands over to the next piece, or takes
                        // one byte and stays the current piece.
                        at[i][j] = at[i + 1][j] || (more && c != '/' && at[i][j + 1]);
                        break;
                    case Kind::anything:
                        at[i][j] = at[i + 1][j] || (more && at[i][j + 1]);
                        break;
                    case Kind::folders:
                        // Empty here, or up to and including some later "/".
                        at[i][j] = at[i + 1][j];
                        // For the text "a/b/x" from 0, the slashes at 1 and 3 let the next piece
                        // start at 2 or 4. The loop stops at the first start that works.
                        for (size_t k = j; k < m && !at[i][j]; k++)
                            at[i][j] = text_[k] == '/' && at[i + 1][k + 1];
                        break;
                }
            }
        }
        return at[0][0];
    }

private:
    enum class Kind { literal, oneChar, oneOf, inFolder, anything, folders };
    // `chars` holds the byte of a literal or the inside of a class with its leading "!"; the star
    // pieces leave it empty.
    struct Piece {
        Kind kind;
        std::string chars;
    };
    std::string_view text_;
    bool pathname_;
    std::vector<Piece> pieces_;
};

TEST(Wildmatch, AgreesWithAPlainDynamicProgramOnShortPatterns) {
    for (uint64_t seed : tolva::testing::seeds(1, 20)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        for (int64_t step = 0; step < tolva::testing::steps(2000); step++) {
            std::string pattern;
            // Adjacent draws merge, so "*" and "**" also give longer runs. Classes are drawn
            // whole, so no malformed pattern reaches the model, which has no rule for one.
            for (int64_t n = rng.below(8); n > 0; n--)
                pattern += rng.pick<std::string>({"a", "b", "/", "*", "**", "?", "[ab]", "[!a]"});
            const std::string text = rng.text(rng.below(9), "ab/");
            for (bool pathname : {true, false}) {
                ASSERT_EQ(wildmatch(pattern, text, pathname),
                          ModelMatcher(pattern, text, pathname).matches())
                    << "'" << pattern << "' ~ '" << text << "' pathname " << pathname;
            }
        }
    }
}

}  // namespace
}  // namespace tolva::app::project
