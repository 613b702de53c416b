/*
 * Drives find and replace on an editor and checks the resulting byte ranges, selections, text and
 * status. The tests write the query and options straight into `e.find`, then call search, step,
 * update, show or a replace method. Edits made through `editElsewhere` bypass the editor, so its
 * text and matches follow only at `sync`; a one-line plain query then keeps its shifted matches
 * and a list of dirty lines, which the next search scans again. The random test holds this
 * shortcut against `fullSearch`, which starts from an empty finder.
 */
#include "editor/find/finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/editor.h"
#include "editor/syntax/languages.h"

namespace tolva::editor {
namespace {

using MatchRanges = std::vector<FindMatch>;

// Changes the buffer without telling the editor, whose view and finder stay on the old text until
// `sync` is called. The lock is held until the function returns.
void editElsewhere(Buffer& b, std::vector<Edit> batch) {
    Buffer::Locked l(b);
    b.editEnds(l, batch, {}, EditKind::none, nullptr, {});
}

// The selections go in after `sync`, so they must fit `text`. With `nextID` at 10, the first
// selection the finder makes gets ID 11, which the expected values below rely on.
Editor editorOn(std::string text, std::vector<Sel> sels = {{0, 0, -1, 1}}) {
    Editor e;
    e.view.buf = NewBuffer(std::move(text));
    e.sync();
    e.sels = std::move(sels);
    e.nextID = 10;
    return e;
}

// Searches are case-sensitive here unless a test says otherwise, the reverse of the finder's own
// default. Setting `stale` is the duty of whoever writes these fields directly.
void setQuery(Editor& e, std::string q, bool caseSens = true, bool wholeWord = false,
              bool regex = false) {
    e.find.query = std::move(q);
    e.find.caseSens = caseSens;
    e.find.wholeWord = wholeWord;
    e.find.regex = regex;
    e.find.stale = true;
}

// What a search from scratch finds in the editor's current text.
MatchRanges fullSearch(const Editor& e) {
    // A new editor has no earlier matches or dirty lines to build on, so its search must read the
    // whole text. The in-selection option is not carried over, so the result is comparable only
    // for searches of the whole text.
    Editor fresh;
    fresh.view = e.view;
    fresh.sels = e.sels;
    fresh.find.query = e.find.query;
    fresh.find.caseSens = e.find.caseSens;
    fresh.find.wholeWord = e.find.wholeWord;
    fresh.find.regex = e.find.regex;
    fresh.find.search(fresh);
    return fresh.find.matches;
}

TEST(Finder, RegexSearchRecordsGroupsAndErrors) {
    Editor e = editorOn("k1=v1\nk2=v2 x=\n");
    setQuery(e, "(\\w+)=(\\w+)?", true, false, true);
    e.find.search(e);
    EXPECT_EQ(e.find.matches, (MatchRanges{{0, 5}, {6, 11}, {12, 14}}));
    ASSERT_EQ(e.find.subs.size(), 3u);
    // The third match is "x=" at 12-14: first the match itself, then group 1 at 12-13, then -1
    // twice because the optional group 2 took no part.
    EXPECT_EQ(e.find.subs[2], (std::vector<int64_t>{12, 14, 12, 13, -1, -1}));
    EXPECT_FALSE(e.find.err);

    setQuery(e, "(", true, false, true);
    e.find.search(e);
    EXPECT_TRUE(e.find.matches.empty());
    ASSERT_TRUE(e.find.err);
    EXPECT_EQ(e.find.status(Texts()), "Invalid");
    // With an invalid pattern there are no matches, so stepping reports failure and replacing must
    // leave the text as it was.
    EXPECT_FALSE(e.find.step(e, 1));
    e.find.replaceAll(e);
    EXPECT_EQ(e.view.text.String(), "k1=v1\nk2=v2 x=\n");

    // A changed query searches again and forgets the error.
    e.find.query = "k";
    e.find.regex = false;
    e.find.search(e);
    EXPECT_FALSE(e.find.err);
    EXPECT_EQ(e.find.matches.size(), 2u);
    // `current` counts from 0 but the status counts from 1, so index 0 of two matches reads "1 of
    // 2".
    EXPECT_EQ(e.find.status(Texts()), "1 of 2");
    EXPECT_EQ(e.find.status(Texts("zh-Hans")), "第 1 项，共 2 项");
}

TEST(Finder, StatusTexts) {
    Editor e = editorOn("abc");
    // Without a query the status is empty; "No results" appears only once a query has been
    // searched in vain.
    EXPECT_EQ(e.find.status(Texts()), "");
    setQuery(e, "z");
    e.find.search(e);
    EXPECT_EQ(e.find.status(Texts()), "No results");
    EXPECT_EQ(e.find.status(Texts("zh-Hans")), "没有结果");
}

// Tries one match below the cap, exactly the cap and five above it. A list that is exactly full
// already shows the "+", even though in the middle case the text holds no further match.
TEST(Finder, StatusAtTheCap) {
    for (const size_t count :
         {Finder::kMaxMatches - 1, Finder::kMaxMatches, Finder::kMaxMatches + 5}) {
        Editor e = editorOn(std::string(count, 'a'));
        setQuery(e, "a");
        e.find.search(e);
        const auto shown = static_cast<int64_t>(std::min(count, Finder::kMaxMatches));
        ASSERT_EQ(e.find.matches.size(), static_cast<size_t>(shown));
        const std::string want =
            count < Finder::kMaxMatches ? Texts().Matches(1, shown) : Texts().MatchesMore(1, shown);
        EXPECT_EQ(e.find.status(Texts()), want) << count;
        EXPECT_EQ(e.find.status(Texts()).back() == '+', count >= Finder::kMaxMatches);
    }
}

TEST(Finder, EmptyMatchesNeverFillTheCap) {
    // Far more places where the pattern matches empty than the cap allows,
    // and the real match comes last.
    std::string text;
    for (int i = 0; i < 30000; i++)
        text += "aaaa\n";
    text += "xbbx";
    Editor e = editorOn(text);
    setQuery(e, "b*", true, false, true);
    e.find.search(e);
    // The text is 30000 * 5 + 4 = 150004 bytes long, so "bb" starts at 150001, behind more empty
    // matches than the cap of 100000.
    const auto at = static_cast<int64_t>(text.size()) - 3;
    EXPECT_EQ(e.find.matches, (MatchRanges{{at, at + 2}}));
    EXPECT_EQ(e.find.status(Texts()), "1 of 1");
}

// The matches start at 0, 3 and 6. None starts at or after the caret at 10, so the first step
// wraps to index 0. No test line searches beforehand: `step` has to bring the matches up to date
// itself.
TEST(Finder, StepWrapsBothWays) {
    Editor e = editorOn("ab ab ab end", {{10, 10, -1, 1}});
    setQuery(e, "ab");
    ASSERT_TRUE(e.find.step(e, 1));
    EXPECT_EQ(e.sels, (std::vector<Sel>{{0, 2, -1, 11}}));
    EXPECT_EQ(e.find.current, 0);
    EXPECT_EQ(e.reveal.level, Reveal::centre);
    EXPECT_EQ(e.reveal.boxAt, 0);
    ASSERT_TRUE(e.find.step(e, 1));
    EXPECT_EQ(e.primary().start(), 3);
    // Back from the first match goes to the last.
    e.sels = {{0, 0, -1, 20}};
    ASSERT_TRUE(e.find.step(e, -1));
    // IDs come from the editor's counter, not from the selection being replaced: the two forward
    // steps took 11 and 12, so this one is 13 despite the 20 set by hand.
    EXPECT_EQ(e.sels, (std::vector<Sel>{{6, 8, -1, 13}}));
    EXPECT_EQ(e.find.current, 2);
    ASSERT_TRUE(e.find.step(e, -1));
    EXPECT_EQ(e.primary().start(), 3);
    setQuery(e, "zz");
    EXPECT_FALSE(e.find.step(e, 1));
}

TEST(Finder, ReplaceOneFirstSelectsThenReplacesAndSteps) {
    // The caret at 4 touches no match, so the first call only selects the one at 6-9. The second
    // call replaces that one and selects 12-15.
    Editor e = editorOn("foo x foo y foo", {{4, 4, -1, 1}});
    setQuery(e, "foo");
    e.find.replace = "bar";
    e.find.replaceOne(e);
    EXPECT_EQ(e.view.text.String(), "foo x foo y foo");
    EXPECT_EQ(e.primary().start(), 6);
    EXPECT_EQ(e.primary().end(), 9);
    e.find.replaceOne(e);
    EXPECT_EQ(e.view.text.String(), "foo x bar y foo");
    // On to the next match after the inserted text.
    EXPECT_EQ(e.sels.size(), 1u);
    EXPECT_EQ(e.primary().start(), 12);
    EXPECT_EQ(e.primary().end(), 15);
    e.find.replaceOne(e);
    EXPECT_EQ(e.view.text.String(), "foo x bar y bar");
    // Wraps to the first match.
    EXPECT_EQ(e.primary().start(), 0);
    // Only the first "foo" is left. Both replaced places now read "bar" and must have dropped out
    // of the matches.
    EXPECT_EQ(e.find.matches, (MatchRanges{{0, 3}}));
}

// The selection 0-9 is exactly the match, so a single call replaces it. In the template "$2" and
// "$1" swap the groups, "$$" yields a plain dollar sign, and the "\r\n" is written as the
// document's "\n".
TEST(Finder, ReplaceOneWithTemplateTakesTheDocumentsLineEnds) {
    Editor e = editorOn("key=value;", {{0, 9, -1, 1}});
    setQuery(e, "(\\w+)=(\\w+)", true, false, true);
    e.find.replace = "$2=$1\r\n$$1";
    e.find.replaceOne(e);
    EXPECT_EQ(e.view.text.String(), "value=key\n$1;");
}

TEST(Finder, ReplaceAllIsOneUndoStep) {
    Editor e = editorOn("a1 a22 a333", {{0, 0, -1, 1}});
    setQuery(e, "a(\\d+)", true, false, true);
    // The braces end the group number before the literal "x", so "a22" becomes "<22x>".
    e.find.replace = "<${1}x>";
    e.find.replaceAll(e);
    EXPECT_EQ(e.view.text.String(), "<1x> <22x> <333x>");
    // One undo brings back all three replaced matches, and a second finds nothing left to undo.
    ASSERT_TRUE(e.undo(false));
    EXPECT_EQ(e.view.text.String(), "a1 a22 a333");
    EXPECT_FALSE(e.undo(false));

    // Plain mode replaces literally: no template.
    setQuery(e, "a");
    e.find.replace = "$1";
    e.find.replaceAll(e);
    EXPECT_EQ(e.view.text.String(), "$11 $122 $1333");
}

// The selection already covers the match at 0-1, where `replaceOne` would normally replace. In a
// read-only editor it leaves the text alone and still steps on to the match at 1.
TEST(Finder, ReplacingAReadOnlyTextOnlySearches) {
    Editor e = editorOn("aa", {{0, 1, -1, 1}});
    e.options.readOnly = true;
    setQuery(e, "a");
    e.find.replace = "b";
    e.find.replaceOne(e);
    e.find.replaceAll(e);
    EXPECT_EQ(e.view.text.String(), "aa");
    EXPECT_EQ(e.primary().start(), 1);
}

// The three matches share their end points, as in 0-1 and 1-2, yet must stay three selections with
// IDs of their own. The last one becomes the primary.
TEST(Finder, SelectAllKeepsTouchingMatchesApart) {
    Editor e = editorOn("aaa");
    e.find.open = true;
    setQuery(e, "a");
    e.find.selectAll(e);
    EXPECT_EQ(e.sels, (std::vector<Sel>{{0, 1, -1, 11}, {1, 2, -1, 12}, {2, 3, -1, 13}}));
    EXPECT_EQ(primaryIndex(e.sels), 2u);
    EXPECT_FALSE(e.find.open);
    EXPECT_TRUE(e.refocus);
}

TEST(Finder, InSelectionKeepsToTheCapturedScope) {
    // The second selection runs backwards from 9 to 6 and must count as the range 6-9. The match
    // at 9-11 therefore falls outside the scope.
    Editor e = editorOn("ab ab ab ab", {{0, 5, -1, 1}, {9, 6, -1, 2}});
    setQuery(e, "ab");
    e.find.inSelection = true;
    e.find.search(e);
    EXPECT_EQ(e.find.matches, (MatchRanges{{0, 2}, {3, 5}, {6, 8}}));
    ASSERT_TRUE(e.find.scope);
    // The scope follows edits and stays after the selections change.
    e.sels = {{0, 0, -1, 3}};
    editElsewhere(*e.view.buf, {{0, 0, "ab "}});
    e.sync();
    // The three inserted bytes shift the scope from 0-5 and 6-9 to 3-8 and 9-12, so the new "ab"
    // at 0 is not found although it matches.
    e.find.stale = true;
    e.find.search(e);
    EXPECT_EQ(e.find.matches, (MatchRanges{{3, 5}, {6, 8}, {9, 11}}));
    // Switching the option off and on again captures anew; without a
    // non-empty selection the whole text is searched.
    e.find.inSelection = false;
    // The search made while the option is off drops the scope. Without it, switching the option
    // back on would keep the old ranges instead of capturing the selections anew.
    e.find.search(e);
    EXPECT_FALSE(e.find.scope);
    e.find.inSelection = true;
    e.find.search(e);
    EXPECT_FALSE(e.find.scope);
    EXPECT_EQ(e.find.matches.size(), 5u);
}

TEST(Finder, HiddenComparisonLinesAreSkipped) {
    Editor e = editorOn("x0\nx1\nx2\nx3\nx4", {{13, 13, -1, 1}});
    auto side = std::make_shared<SideDecor>();
    side->hide = {{1, 2}, {4, 9}};
    side->hideV = 1;
    e.options.decor = side;
    setQuery(e, "x");
    e.find.search(e);
    EXPECT_EQ(e.find.matches, (MatchRanges{{0, 1}, {9, 10}}));
    // Expanding the lines searches again and takes the match nearest the caret.
    side->hide = {};
    side->hideV = 2;
    e.find.search(e);
    EXPECT_EQ(e.find.matches.size(), 5u);
    EXPECT_EQ(e.find.current, 0);  // nothing starts after the caret: wraps
    e.sels = {{6, 6, -1, 2}};
    side->hide = {{0, 0}};
    side->hideV = 3;
    e.find.search(e);
    EXPECT_EQ(e.find.matches.size(), 4u);
    EXPECT_EQ(e.find.current, 1);
}

TEST(Finder, TypingNextToAMatchRescansItsLine) {
    Editor e = editorOn("foo bar\nfoo\nzzz foo", {{0, 0, -1, 1}});
    setQuery(e, "foo", true, true);
    e.find.search(e);
    ASSERT_EQ(e.find.matches, (MatchRanges{{0, 3}, {8, 11}, {16, 19}}));
    // "x" after the second match: no longer a whole word.
    editElsewhere(*e.view.buf, {{11, 11, "x"}});
    e.sync();
    EXPECT_FALSE(e.find.stale);
    EXPECT_EQ(e.find.matches, (MatchRanges{{0, 3}, {17, 20}}));
    EXPECT_EQ(e.find.dirty, (std::vector<LineSpan>{{1, 1}}));
    e.find.search(e);
    EXPECT_EQ(e.find.matches, (MatchRanges{{0, 3}, {17, 20}}));
    // A space makes it one again.
    editElsewhere(*e.view.buf, {{11, 11, " "}});
    e.sync();
    e.find.search(e);
    EXPECT_EQ(e.find.matches, (MatchRanges{{0, 3}, {8, 11}, {18, 21}}));
}

TEST(Finder, RegexOrMultiLineQueriesSearchAgainAfterEdits) {
    // These matches may reach across line ends, so scanning only the changed lines could miss
    // some. The edit must therefore mark the finder stale and lead to a full search, which finds
    // one match more.
    for (const auto& [query, regex] : {std::pair{"a", true}, std::pair{"a\nb", false}}) {
        Editor e = editorOn("a\nb a\nb");
        setQuery(e, query, true, false, regex);
        e.find.search(e);
        const size_t before = e.find.matches.size();
        editElsewhere(*e.view.buf, {{0, 0, "a\nb"}});
        e.sync();
        EXPECT_TRUE(e.find.stale) << query;
        e.find.search(e);
        EXPECT_EQ(e.find.matches.size(), before + 1) << query;
    }
}

TEST(Finder, IncrementalMatchesEqualAFullSearch) {
    for (uint64_t seed : tolva::testing::seeds(17, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        const char* alphabet[] = {"a", "b", "A", "B", " ", "\n", "ab", "Ab ", "é", "a-b", "\n\n"};
        const char* queries[] = {"ab", "a", "b a", "aB", "é", "a-b"};
        for (int round = 0; round < 60; round++) {
            std::string text;
            for (int i = 0; i < 80; i++)
                text += alphabet[rng() % std::size(alphabet)];
            Editor e = editorOn(text);
            if (round % 3 == 0) e.view.buf->SetLanguage(LanguageNamed("CSS"));
            // Even rounds are case-sensitive, and the first two of every four rounds ask for whole
            // words, so all four pairings occur.
            setQuery(e, queries[round % std::size(queries)], round % 2 == 0, round % 4 < 2);
            e.find.search(e);
            for (int step = 0; step < 12; step++) {
                const int64_t len = e.view.text.Len();
                std::vector<Edit> batch;
                int64_t at = 0;
                const int edits = 1 + static_cast<int>(rng() % 3);
                // Offsets refer to the text before the batch. The condition keeps the modulus at 1
                // or more, and `at = end + 1` keeps the edits sorted with at least one untouched
                // byte between them. An edit may begin or end inside the two bytes of "é".
                for (int k = 0; k < edits && at <= len; k++) {
                    const int64_t s =
                        at + static_cast<int64_t>(rng() % static_cast<uint64_t>(len - at + 1));
                    const int64_t end = std::min<int64_t>(len, s + static_cast<int64_t>(rng() % 4));
                    std::string ins;
                    for (uint64_t n = rng() % 3; n > 0; n--)
                        ins += alphabet[rng() % std::size(alphabet)];
                    batch.push_back({s, end, ins});
                    at = end + 1;
                }
                editElsewhere(*e.view.buf, batch);
                e.sync();
                // A stale finder would search the whole text again, and the comparison would no
                // longer say anything about the incremental path.
                ASSERT_FALSE(e.find.stale);
                // Searching after only about half of the batches lets dirty lines pile up over
                // several edits and be shifted by later ones.
                if (rng() % 2 == 0) {
                    e.find.search(e);
                    ASSERT_EQ(e.find.matches, fullSearch(e))
                        << "round " << round << " step " << step;
                }
            }
            // The last batches may have gone without a search, so what is still dirty is settled
            // here before the final comparison.
            e.find.search(e);
            ASSERT_EQ(e.find.matches, fullSearch(e)) << "round " << round;
        }
    }
}

TEST(Finder, UpdateSelectsTheMatchNearestTheCaret) {
    Editor e = editorOn("cat car cat car", {{5, 5, -1, 1}});
    e.find.query = "ca";
    // `stale` is not set here; `update` notices typing by comparing the query with `typed`. The
    // caret at 5 lies inside the match at 4-6, so the first one starting at or after it is at 8,
    // index 2.
    e.find.update(e);
    EXPECT_EQ(e.sels, (std::vector<Sel>{{8, 10, -1, 11}}));
    EXPECT_EQ(e.find.current, 2);
    // Further typing searches from the start of the chosen match.
    e.find.query = "car";
    e.find.update(e);
    EXPECT_EQ(e.sels, (std::vector<Sel>{{12, 15, -1, 12}}));
    // Without a change of query the selection stays.
    e.sels = {{0, 0, -1, 20}};
    e.find.update(e);
    EXPECT_EQ(e.sels, (std::vector<Sel>{{0, 0, -1, 20}}));
}

TEST(Finder, ShowSeedsTheQuery) {
    Editor e = editorOn("alpha beta\ngamma", {{6, 10, -1, 1}});
    e.find.show(e, false);
    EXPECT_EQ(e.find.query, "beta");
    EXPECT_TRUE(e.find.open && e.find.stale && e.find.focusQuery && e.find.scrollTo);
    EXPECT_FALSE(e.find.replacing);
    // A selection over lines leaves the query; a caret fills only an empty one.
    e.sels = {{3, 13, -1, 2}};
    e.find.show(e, true);
    EXPECT_EQ(e.find.query, "beta");
    EXPECT_TRUE(e.find.replacing);
    e.sels = {{13, 13, -1, 3}};
    e.find.show(e, false);
    EXPECT_EQ(e.find.query, "beta");
    // Passing false does not hide a replace row that is already showing.
    EXPECT_TRUE(e.find.replacing);
    e.find.query.clear();
    e.find.show(e, false);
    EXPECT_EQ(e.find.query, "gamma");
}

// A selection the query found keeps the query: a regular expression is not
// replaced by the text it matched. Any other selection seeds it.
TEST(Finder, ShowKeepsTheQueryThatFoundTheSelection) {
    struct Case {
        const char* label;
        const char* query;
        bool regex;
        Sel sel;
        bool edited;  // the text changed after the search
        const char* seeded;
    };
    const Case cases[] = {
        {"a regex match", "b[a-z]+a", true, {6, 10, -1, 1}, false, "b[a-z]+a"},
        {"a case-blind match", "BETA", false, {6, 10, -1, 1}, false, "BETA"},
        {"part of a match", "b[a-z]+a", true, {6, 8, -1, 1}, false, "be"},
        {"no match", "zz", false, {6, 10, -1, 1}, false, "beta"},
        {"a match of an older text", "b[a-z]+a", true, {6, 10, -1, 1}, true, "beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Editor e = editorOn("alpha beta\ngamma beta");
        setQuery(e, c.query, false, false, c.regex);
        e.find.search(e);
        e.sels = {c.sel};
        if (c.edited) {
            // The edit at 16 leaves "beta" at 6-10 untouched and only makes the matches belong to
            // an older text. The selection is set again afterwards, so the case does not depend on
            // what `sync` does to it.
            editElsewhere(*e.view.buf, {{16, 16, "x"}});
            e.sync();
            e.sels = {c.sel};
        }
        e.find.show(e, true);
        EXPECT_EQ(e.find.query, c.seeded);
    }
}

}  // namespace
}  // namespace tolva::editor
