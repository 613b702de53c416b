/*
 * Checks how snippets are validated, inserted at several selections and stepped through with tab
 * and backtab. Editors are drawn from strings in which | is a caret and «» encloses a selection; a
 * test acts on such an editor and compares the drawing that comes out. Meanwhile `e->snippet`
 * tells whether a session is still running, that is, whether tab steps to the next stop or indents
 * as usual. Tables cover the ways a session ends and the malformed input, and a random test at the
 * end looks for copies that drift apart.
 */
#include "editor/edit/snippet.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "editor/edit/editing_testing.h"
#include "editor/edit/run.h"

namespace tolva::editor {
namespace {

using testing::drawnEditor;
using testing::showMarks;

// A rejected snippet is reported as a failure, yet an empty one is returned so that the caller can
// go on. The message is streamed only when the expectation fails, so `error()` is not asked of a
// good result.
Snippet make(std::string text, std::vector<SnippetField> fields, std::vector<int64_t> stops) {
    Result<Snippet> s = Snippet::make(std::move(text), std::move(fields), std::move(stops));
    EXPECT_TRUE(s.has_value()) << s.error().message;
    return s ? *s : Snippet{};
}

// "f(a, b)" with stops a, b and the end.
Snippet call() {
    // A field is {stop, start, end} in byte offsets of the text: {1, 2, 3} is the `a`, and {0, 7,
    // 7} the empty place after the closing bracket.
    return make("f(a, b)", {{1, 2, 3}, {2, 5, 6}, {0, 7, 7}}, {1, 2, 0});
}

// "v = v;" with the two v mirrored, then the end.
Snippet mirrored() {
    return make("v = v;", {{1, 0, 1}, {1, 4, 5}, {0, 6, 6}}, {1, 0});
}

// One edit per selection, each replacing the selection.
bool insertAtSels(Editor& e, const Snippet& s) {
    // The edits give ranges only. Their text stays empty, and what appears in the buffer is the
    // snippet's own text.
    std::vector<Edit> edits;
    for (const Sel& x : e.sels)
        edits.push_back({x.start(), x.end(), ""});
    return e.retry([&] { return insertSnippet(e, s, edits); });
}

TEST(Snippet, StopsAtTwoCursorsTypedTogetherAndEndOnTheLastStop) {
    auto e = drawnEditor("x|\ny|");
    ASSERT_TRUE(insertAtSels(*e, call()));
    EXPECT_EQ(showMarks(*e), "xf(«a», b)\nyf(«a», b)");
    ASSERT_TRUE(e->snippet);

    // Typing over `a` makes the first field two bytes wide, so the next tab has to find `b` one
    // byte further on than the snippet had it, and in the second copy two bytes further on.
    e->insert("zz");
    EXPECT_EQ(showMarks(*e), "xf(zz|, b)\nyf(zz|, b)");
    ASSERT_TRUE(e->snippet);

    EXPECT_TRUE(run(*e, Command::tab));
    EXPECT_EQ(showMarks(*e), "xf(zz, «b»)\nyf(zz, «b»)");
    e->insert("q");
    EXPECT_EQ(showMarks(*e), "xf(zz, q|)\nyf(zz, q|)");

    // Stop 0 is the last in the list. Reaching it places the carets and ends the session in the
    // same step.
    EXPECT_TRUE(run(*e, Command::tab));
    EXPECT_EQ(showMarks(*e), "xf(zz, q)|\nyf(zz, q)|");
    EXPECT_FALSE(e->snippet);

    // Without a session Tab indents again.
    EXPECT_TRUE(run(*e, Command::tab));
    // The text is 9 columns wide, so three spaces bring the caret to column 12.
    EXPECT_EQ(showMarks(*e), "xf(zz, q)   |\nyf(zz, q)   |");
}

TEST(Snippet, BackTabStaysOnTheFirstStopAndGoesBackFromLaterOnes) {
    auto e = drawnEditor("|");
    ASSERT_TRUE(insertAtSels(*e, call()));
    // On the first stop backtab still counts as handled, but it neither moves the selection nor
    // ends the session.
    EXPECT_TRUE(run(*e, Command::backtab));
    EXPECT_EQ(showMarks(*e), "f(«a», b)");
    EXPECT_TRUE(e->snippet);

    EXPECT_TRUE(run(*e, Command::tab));
    EXPECT_EQ(showMarks(*e), "f(a, «b»)");
    EXPECT_TRUE(run(*e, Command::backtab));
    EXPECT_EQ(showMarks(*e), "f(«a», b)");
    EXPECT_TRUE(e->snippet);
}

TEST(Snippet, MirroredFieldsAreSelectedAndEditedInEveryCopy) {
    auto e = drawnEditor("|\n|");
    ASSERT_TRUE(insertAtSels(*e, mirrored()));
    EXPECT_EQ(showMarks(*e), "«v» = «v»;\n«v» = «v»;");
    e->insert("name");
    EXPECT_EQ(showMarks(*e), "name| = name|;\nname| = name|;");
    // Deleting at the same place in every field keeps the fields apart.
    EXPECT_TRUE(run(*e, Command::backspace));
    EXPECT_EQ(showMarks(*e), "nam| = nam|;\nnam| = nam|;");
    ASSERT_TRUE(e->snippet);
    // The two mirrored fields belong to one stop, so a single tab leaves both and goes to the end.
    EXPECT_TRUE(run(*e, Command::tab));
    EXPECT_EQ(showMarks(*e), "nam = nam;|\nnam = nam;|");
    EXPECT_FALSE(e->snippet);
}

TEST(Snippet, PrimaryCursorKeepsItsFieldAsPrimary) {
    auto e = drawnEditor("|\n|");
    e->sels[0].id = 50;  // the first cursor is the primary
    ASSERT_TRUE(insertAtSels(*e, call()));
    // In the first copy `a` starts at 2 and `b` at 5. The second line starts at 8, which would
    // give 10 and 13, so these numbers tell the copies apart.
    EXPECT_EQ(e->primary().start(), 2);
    run(*e, Command::tab);
    EXPECT_EQ(e->primary().start(), 5);
}

TEST(Snippet, SessionEndsOnClickUndoForeignEditAndCancel) {
    struct EndCase {
        const char* name;
        std::function<void(Editor&)> act;
    };
    const std::vector<EndCase> cases = {
        {"click elsewhere",
         [](Editor& e) {
             // The snippet was put in at offset 2, so a caret at 0 is outside its fields.
             e.setSels({{0, 0, -1, e.nextID++}}, Reveal::keep);
         }},
        {"undo", [](Editor& e) { e.undo(false); }},
        {"edit from the host",
         [](Editor& e) {
             // This edit goes straight to the buffer. The editor learns of it in `sync`, which is
             // where the session gets dropped.
             const Edit edit{0, 0, "#"};
             e.view.buf->Edit(std::span(&edit, 1));
             e.sync();
         }},
        {"typing outside the fields",
         [](Editor& e) {
             e.setSels({{0, 0, -1, e.nextID++}}, Reveal::none);
             e.insert("w");
         }},
        {"cancel", [](Editor& e) { run(e, Command::cancel); }},
    };
    // Every case gets a fresh editor and a session that is known to run, so its end can only come
    // from the act.
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = drawnEditor("x |");
        ASSERT_TRUE(insertAtSels(*e, call()));
        ASSERT_TRUE(e->snippet);
        c.act(*e);
        EXPECT_FALSE(e->snippet);
    }
}

TEST(Snippet, UndoRemovesTheInsertionAsOneStep) {
    auto e = drawnEditor("a|b");
    ASSERT_TRUE(insertAtSels(*e, call()));
    e->insert("1");
    // The first undo takes back just the typed `1` and brings the placeholder `a` back. The second
    // one removes the entire snippet and restores the caret.
    EXPECT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.text.String(), "af(a, b)b");
    EXPECT_TRUE(e->undo(false));
    EXPECT_EQ(showMarks(*e), "a|b");
    EXPECT_FALSE(e->snippet);
}

TEST(Snippet, OverlappingRangesMakeOneInsertion) {
    auto e = drawnEditor("abcdef");
    // 1 to 3 and 2 to 4 overlap and act as 1 to 4: `bcd` goes, and one copy stands between `a` and
    // `ef`.
    const std::vector<Edit> edits = {{1, 3, ""}, {2, 4, ""}};
    ASSERT_TRUE(e->retry([&] { return insertSnippet(*e, call(), edits); }));
    EXPECT_EQ(showMarks(*e), "af(«a», b)ef");
}

TEST(Snippet, SnippetsWithoutStops) {
    struct Stopless {
        const char* before;
        Snippet snippet;
        const char* after;
    };
    const std::vector<Stopless> cases = {
        // The zero snippet deletes the selected text and leaves carets.
        {"«ab»c«de»", Snippet{}, "|c|"},
        {"a|b", Snippet{}, "a|b"},
        // Text without stops is inserted with the caret after it.
        {"«ab»c|", make("xy", {}, {}), "xy|cxy|"},
    };
    for (const Stopless& c : cases) {
        SCOPED_TRACE(c.before);
        auto e = drawnEditor(c.before);
        // The result is not checked here; the drawn text and the absence of a session decide the
        // case.
        insertAtSels(*e, c.snippet);
        EXPECT_EQ(showMarks(*e), c.after);
        EXPECT_FALSE(e->snippet);
    }
}

TEST(Snippet, OneStopLeavesCaretsOnItsFieldsWithoutSession) {
    auto e = drawnEditor("|");
    // The only stop is also the last one, so there is nowhere to step to: its `x` is selected and
    // no session is kept.
    ASSERT_TRUE(insertAtSels(*e, make("(x)", {{0, 1, 2}}, {0})));
    EXPECT_EQ(showMarks(*e), "(«x»)");
    EXPECT_FALSE(e->snippet);
}

TEST(Snippet, ReadOnlyInsertsNothingAndEndsTheSessionOnTab) {
    auto e = drawnEditor("|");
    e->options.readOnly = true;
    EXPECT_FALSE(insertAtSels(*e, call()));
    EXPECT_EQ(e->view.text.String(), "");

    auto f = drawnEditor("|");
    ASSERT_TRUE(insertAtSels(*f, call()));
    // Read-only is switched on while the session runs. The step then reports false and drops the
    // session as well.
    f->options.readOnly = true;
    EXPECT_FALSE(stepSnippet(*f, false));
    EXPECT_FALSE(f->snippet);
}

TEST(Snippet, CompletionItemInsertsItsSnippet) {
    auto e = drawnEditor("fo|");
    Completion item;
    item.Label = "foo";
    item.Snippet = std::make_shared<Snippet>(call());
    e->showCompletions(0, {item});
    ASSERT_TRUE(e->completing());
    // With the completion list open, tab accepts the item. The typed `fo` is replaced rather than
    // kept in front of the snippet.
    EXPECT_TRUE(run(*e, Command::tab));
    EXPECT_EQ(showMarks(*e), "f(«a», b)");
    EXPECT_TRUE(e->snippet);
}

TEST(Snippet, MakeRejectsMalformedSnippets) {
    struct Bad {
        const char* why;
        std::string text;
        std::vector<SnippetField> fields;
        std::vector<int64_t> stops;
    };
    // Besides the ranges, the stops and fields must match each other both ways, and the fields of
    // one stop must hold the same text: in `ab` stop 1 would cover both `a` and `b`. The last case
    // starts between the two bytes of one character.
    const std::vector<Bad> cases = {
        {"past the end", "ab", {{1, 1, 3}}, {1}},
        {"reversed", "ab", {{1, 2, 1}}, {1}},
        {"overlapping", "abc", {{1, 0, 2}, {2, 1, 3}}, {1, 2}},
        {"out of order", "abc", {{1, 2, 3}, {2, 0, 1}}, {1, 2}},
        {"field without stop", "ab", {{7, 0, 1}}, {1}},
        {"stop without field", "ab", {{1, 0, 1}}, {1, 2}},
        {"stop twice", "ab", {{1, 0, 1}}, {1, 1}},
        {"mirrors differ", "ab", {{1, 0, 1}, {1, 1, 2}}, {1}},
        {"field twice", "ab", {{1, 1, 1}, {1, 1, 1}}, {1}},
        {"inside a character", "\xC3\xA9", {{1, 1, 2}}, {1}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(Snippet::make(c.text, c.fields, c.stops).has_value());
    }
    // The counterpart of the last case: 1 to 3 covers the two-byte character completely and is
    // accepted.
    EXPECT_EQ(make("a\xC3\xA9", {{1, 1, 3}}, {1}).Text(), "a\xC3\xA9");
}

// Random typing, deleting and stepping at several cursors: every copy of the
// snippet stays alike, and while the session lives the selections are its
// current fields.
TEST(Snippet, RandomEditsKeepCopiesAlike) {
    for (uint64_t seed : tolva::testing::seeds(20261215, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        // The two-byte character makes byte and character counts differ, and the empty word is an
        // insert that adds nothing.
        const std::string words[] = {"x", "yy", "", "\xC3\xA9"};
        for (int round = 0; round < 60; round++) {
            const int cursors = 1 + static_cast<int>(rng() % 3);
            std::string start;
            for (int i = 0; i < cursors; i++)
                start += "##|;\n";
            auto e = drawnEditor(start);
            ASSERT_TRUE(insertAtSels(*e, rng() % 2 ? call() : mirrored()));
            // Stops once the session is over, because tab would indent from then on.
            for (int step = 0; step < 12 && e->snippet; step++) {
                switch (rng() % 4) {
                    case 0:
                        e->insert(words[rng() % 4]);
                        break;
                    case 1:
                        run(*e, Command::backspace);
                        break;
                    case 2:
                        run(*e, Command::tab);
                        break;
                    default:
                        run(*e, Command::backtab);
                        break;
                }
                if (e->snippet) {
                    EXPECT_TRUE(e->snippet->contains(e->sels));
                }
            }
            const std::string text = e->view.text.String();
            std::vector<std::string> lines;
            // Relies on each line ending with a line break, the last one too, as the start text
            // provides. Nothing is added for the empty rest after the final break.
            for (size_t at = 0; at < text.size();) {
                const size_t nl = text.find('\n', at);
                lines.push_back(text.substr(at, nl - at));
                at = nl + 1;
            }
            ASSERT_EQ(lines.size(), static_cast<size_t>(cursors));
            for (const std::string& line : lines)
                EXPECT_EQ(line, lines[0]) << text;
        }
    }
}

}  // namespace
}  // namespace tolva::editor
