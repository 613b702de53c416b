/*
 * Checks how an editor shows, updates, commits and cancels an input method's uncommitted text,
 * through InputClient and through platform events passed to input. A test builds an editor,
 * usually from a string with marks, acts on it and compares the outcome; | is a caret and « »
 * enclose a selection, with » at its head. What carries a composition from one call to the next
 * sits in the editor, as markedActive and the list marked. Client offsets are UTF-16 units, while
 * the editor's selections and marked list count UTF-8 bytes, so the two differ once a text leaves
 * ASCII.
 */
#include "editor/view/input/ime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

#include "base/clock.h"
#include "base/random_testing.h"
#include "editor/document/line_ends.h"
#include "editor/edit/editing_testing.h"
#include "editor/view/input/input.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;

using std::chrono::seconds;
using testing::drawnEditor;
using testing::showMarks;

// Longer than any typing pause that would still merge undo steps.
constexpr auto kPause = seconds(5);

// An editor on the marked text whose buffer runs on the clock.
std::unique_ptr<Editor> onClock(std::string_view marks, const Clock& clock) {
    testing::DrawnText m = testing::parseMarks(marks);
    auto e = std::make_unique<Editor>();
    // The buffer goes in before the sync and the selections after it, because their offsets count
    // in the new text.
    e->view.buf = NewBuffer(m.text, clock);
    e->sync();
    // A text without marks keeps the selections the editor has after the sync; the random test
    // relies on this and then sets its own carets.
    if (!m.sels.empty()) e->sels = m.sels;
    return e;
}

// The two ways compositions arrive: the client protocol called directly, and
// the platform's events through the editor's input entry.
struct Driver {
    const char* name;
    // The range is the selection inside the marked text, in UTF-16 units of the text as passed,
    // before line breaks are folded.
    std::function<void(Editor&, std::string_view, TextRange)> mark;
    std::function<void(Editor&, std::string_view)> commit;
};

const Driver drivers[] = {
    {"client",
     [](Editor& e, std::string_view text, TextRange inside) {
         // A fresh client for each call is enough: it holds nothing but the editor reference, so
         // the composition goes on from the editor's own state.
         InputClient(e).SetMarkedText(std::nullopt, text, inside);
     },
     [](Editor& e, std::string_view text) { InputClient(e).ReplaceText(std::nullopt, text); }},
    {"events",
     [](Editor& e, std::string_view text, TextRange inside) {
         // The expectation is part of the driver, so it suits only editors that consume the event.
         // A read-only editor, or an empty text while nothing composes, returns false here and
         // would fail the test; those cases call input directly.
         EXPECT_TRUE(input(e, ui::Composition{std::string(text), inside.Start, inside.End, {}}));
     },
     [](Editor& e, std::string_view text) {
         EXPECT_TRUE(input(e, ui::TextInput{std::string(text), {}}));
     }},
};

// The clock moves past the merge pause between updates, so steps joined merely by quick typing
// would split here. One undo must still lead from the committed text back to the state before the
// first update.
TEST(Ime, CompositionAtThreeCaretsIsOneUndoStepAtAnyDelay) {
    for (const Driver& d : drivers) {
        SCOPED_TRACE(d.name);
        ManualClock clock;
        auto e = onClock("a|b|c|", clock);
        d.mark(*e, "k", {1, 1});
        clock.advance(kPause);
        d.mark(*e, "ka", {2, 2});
        clock.advance(kPause);
        d.mark(*e, "kan", {0, 3});
        // The inner range {0, 3} selects the whole of each copy. The letters are one unit each, so
        // the copies lie at 1 to 4, 5 to 8 and 9 to 12.
        EXPECT_EQ(showMarks(*e), "a«kan»b«kan»c«kan»");
        EXPECT_TRUE(e->markedActive);
        // The copy at the primary cursor, the last one here.
        EXPECT_EQ(InputClient(*e).MarkedRange().range, (TextRange{9, 12}));
        clock.advance(kPause);
        d.commit(*e, "漢");
        EXPECT_EQ(showMarks(*e), "a漢|b漢|c漢|");
        EXPECT_FALSE(e->markedActive);
        EXPECT_FALSE(InputClient(*e).MarkedRange().present);
        EXPECT_TRUE(e->undo(false));
        EXPECT_EQ(showMarks(*e), "a|b|c|");
        // Nothing is left to undo, so neither the three updates nor the commit left a step of its
        // own behind.
        EXPECT_FALSE(e->view.buf->CanUndo());
        // The next composition is a step of its own.
        d.mark(*e, "x", {1, 1});
        d.commit(*e, "x");
        clock.advance(kPause);
        d.mark(*e, "y", {1, 1});
        d.commit(*e, "y");
        // Only the y composition goes; the x committed before it stays at the three carets, which
        // shows that a commit closes its step.
        EXPECT_TRUE(e->undo(false));
        EXPECT_EQ(showMarks(*e), "ax|bx|cx|");
    }
}

TEST(Ime, MarkedRangeIsTheCopyAtThePrimaryCursor) {
    auto e = drawnEditor("|ab|cd|");
    e->sels[1].id = 10;  // the middle caret is primary
    InputClient c(*e);
    EXPECT_FALSE(c.MarkedRange().present);
    c.SetMarkedText(std::nullopt, "xy", {2, 2});
    EXPECT_EQ(showMarks(*e), "xy|abxy|cdxy|");
    // Three copies of two units start at 0, 4 and 8, each pushed on by the copies before it; the
    // middle one is 4 to 6.
    EXPECT_EQ(c.MarkedRange().range, (TextRange{4, 6}));
    EXPECT_TRUE(c.MarkedRange().present);
    // A marked list shorter than the selections reports its last entry.
    e->marked.resize(1);
    // The primary selection has index 1, past the end of the one-entry list, so the answer falls
    // back to entry 0, the copy at 0 to 2.
    EXPECT_EQ(c.MarkedRange().range, (TextRange{0, 2}));
}

TEST(Ime, EmptyingTheMarkedTextRemovesIt) {
    struct EmptyCase {
        const char* before;
        const char* marked;  // the composition before it is emptied
        const char* after;
        // Whether an undo step remains once the marked text is emptied. It does when the
        // composition replaced selected text, since the document then differs from what it was.
        bool stepLeft;
    };
    const EmptyCase cases[] = {
        // Inserted at carets only: the document is as before and no step is left.
        {"ab|cd", "ab«x»cd", "ab|cd", false},
        {"|ab|cd|", "«x»ab«x»cd«x»", "|ab|cd|", false},
        // It replaced selected text: that stays removed, as a step of its own.
        {"a«bc»d", "a«x»d", "a|d", true},
        {"«a»b|c", "«x»b«x»c", "|b|c", true},
    };
    for (const Driver& d : drivers) {
        for (const EmptyCase& c : cases) {
            SCOPED_TRACE(std::string(d.name) + " " + c.before);
            ManualClock clock;
            auto e = onClock(c.before, clock);
            d.mark(*e, "x", {0, 1});
            EXPECT_EQ(showMarks(*e), c.marked);
            clock.advance(kPause);
            d.mark(*e, "", {0, 0});
            EXPECT_EQ(showMarks(*e), c.after);
            EXPECT_FALSE(e->markedActive);
            EXPECT_TRUE(e->marked.empty());
            EXPECT_EQ(e->view.buf->CanUndo(), c.stepLeft);
            if (c.stepLeft) {
                EXPECT_TRUE(e->undo(false));
                // The undo brings back the removed text together with the selections, as the marks
                // in the expected string show.
                EXPECT_EQ(showMarks(*e), c.before);
            }
        }
    }
}

// Cancelling a composition has to drop its own step and no other. If it took one too many, the
// typed c would vanish with the x; if it left one, the single undo would not reach \"ab\".
TEST(Ime, EmptyingAfterTypingLeavesTheTypingStep) {
    auto e = drawnEditor("ab|");
    e->insert("c");
    InputClient c(*e);
    c.SetMarkedText(std::nullopt, "x", {1, 1});
    c.SetMarkedText(std::nullopt, "", {0, 0});
    EXPECT_EQ(showMarks(*e), "abc|");
    EXPECT_TRUE(e->undo(false));
    EXPECT_EQ(showMarks(*e), "ab|");
    EXPECT_FALSE(e->view.buf->CanUndo());
}

TEST(Ime, CommitGoesToTheHostHookOutsideAComposition) {
    struct HookCase {
        const char* name;
        bool composing;
        std::optional<TextRange> range;
        bool hookTakes;
        // How many events the hook must see: one when the text goes to the selection outside a
        // composition, none when it goes to another range or ends a composition.
        int offered;
        const char* after;
    };
    // The range {3, 1} is the selection 1 to 3 with its ends swapped and still counts as the
    // selection. Where the hook takes the text the document stays as it was, because this hook
    // edits nothing itself.
    const HookCase cases[] = {
        {"no range, taken", false, std::nullopt, true, 1, "a«bc»d"},
        {"the selection's range, taken", false, TextRange{3, 1}, true, 1, "a«bc»d"},
        {"no range, declined: typed", false, std::nullopt, false, 1, "aq|d"},
        {"another range: replaced there", false, TextRange{0, 1}, true, 0, "q|bcd"},
        {"during a composition: committed", true, std::nullopt, true, 0, "aq|d"},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = drawnEditor("a«bc»d");
        std::vector<ui::Event> seen;
        e->options.onInput = [&](const ui::Event& ev) {
            seen.push_back(ev);
            return c.hookTakes;
        };
        InputClient client(*e);
        if (c.composing) client.SetMarkedText(std::nullopt, "k", {1, 1});
        client.ReplaceText(c.range, "q");
        ASSERT_EQ(int(seen.size()), c.offered);
        if (c.offered > 0) {
            const auto* typed = std::get_if<ui::TextInput>(&seen[0]);
            ASSERT_NE(typed, nullptr);
            EXPECT_EQ(typed->text, "q");
            // The client has no platform event to take a time from, so the event it makes for the
            // hook carries the zero time.
            EXPECT_EQ(typed->time, ui::Time{});
        }
        EXPECT_EQ(showMarks(*e), c.after);
    }
}

TEST(Ime, ARangeOfItsOwnReplacesOnlyThatRange) {
    // A reconversion with several cursors: the other cursors follow the edit.
    auto e = drawnEditor("|ab|cd|ef");
    e->sels[0].id = 10;  // the first caret is primary
    InputClient c(*e);
    c.SetMarkedText(TextRange{4, 6}, "XYZ", {1, 2});
    EXPECT_EQ(e->view.buf->String(), "abcdXYZ");
    // The carets start at 0, 2 and 4, the first being primary. The primary moves into the new copy
    // and selects Y at 5 to 6, the caret at 2 lies before the edit and stays, and the one at 4,
    // where the replaced range begins, ends up behind the copy at 7.
    EXPECT_EQ(showMarks(*e), "ab|cdX«Y»Z|");
    EXPECT_EQ(e->marked, (std::vector<std::pair<int64_t, int64_t>>{{4, 7}}));
    EXPECT_EQ(c.MarkedRange().range, (TextRange{4, 7}));
    // Updating the marked range by its range replaces just that copy.
    c.SetMarkedText(TextRange{4, 7}, "Q", {1, 1});
    // The copy shrinks from 4 to 7 down to 4 to 5, so the caret that stood behind it at 7 comes to
    // 5, where the primary caret is too; they show as one mark.
    EXPECT_EQ(showMarks(*e), "ab|cdQ|");
    // With no range given, the commit replaces the single marked copy and not the selections, so
    // the caret at 2 gets no R.
    c.ReplaceText(std::nullopt, "R");
    EXPECT_EQ(showMarks(*e), "ab|cdR|");
    EXPECT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.buf->String(), "abcdef");
}

TEST(Ime, SurrogatePairsInUnitOffsets) {
    // Units: a 0, the emoji 1-2, b 3, the break 4, the emoji 5-6, c 7.
    auto e = drawnEditor("a😀b\n😀c");
    e->frame.textX = 30;
    e->frame.viewH = 100;
    InputClient c(*e);

    struct TextCase {
        TextRange asked;
        const char* text;
        TextRange covered;
    };
    // An offset inside a pair moves back to the pair's start, so {2, 3} covers 1 to 3 and the
    // empty {2, 2} becomes {1, 1}. Swapped ends are put in order, and offsets outside the text are
    // clipped to 0 and 8.
    const TextCase texts[] = {
        {{1, 3}, "😀", {1, 3}},  {{2, 3}, "😀", {1, 3}},        {{3, 2}, "😀", {1, 3}},
        {{2, 2}, "", {1, 1}},   {{0, 99}, "a😀b\n😀c", {0, 8}}, {{-5, 1}, "a", {0, 1}},
        {{6, 8}, "😀c", {5, 8}},
    };
    for (const TextCase& t : texts) {
        SCOPED_TRACE(::testing::Message() << t.asked.Start << ".." << t.asked.End);
        const InputClient::TextAt got = c.TextForRange(t.asked);
        EXPECT_EQ(got.text, t.text);
        EXPECT_EQ(got.range, t.covered);
    }

    // These are bytes: the anchor at 5 is just behind the four-byte emoji and the head at 1 just
    // before it. In units that is 1 to 3, and it runs backwards.
    e->sels = {{5, 1, -1, 1}};
    EXPECT_EQ(c.Selection().range, (TextRange{1, 3}));
    EXPECT_TRUE(c.Selection().backwards);
    // Unit 6 moves back to 5 and unit 2 to 1, which are bytes 7 and 1. The first end becomes the
    // anchor and the second the head, so the order of the ends decides the direction.
    c.SetTextSelection({6, 2});  // both inside pairs
    EXPECT_EQ(showMarks(*e), "a»😀b\n«😀c");
    EXPECT_TRUE(c.Selection().backwards);
    EXPECT_EQ(c.Selection().range, (TextRange{1, 5}));

    struct BoundsCase {
        TextRange asked;
        bool present;
        ui::Rect rect;
    };
    // A cell is 8 wide, a row 20 high and the text starts at x 30. So b, in column 2, has x 30 +
    // 16 = 46, and the three cells of {0, 4} are 24 wide.
    const BoundsCase bounds[] = {
        {{1, 3}, true, {38, 0, 8, 20}},   // the emoji's one cell
        {{2, 3}, true, {38, 0, 8, 20}},   // from inside the pair
        {{0, 4}, true, {30, 0, 24, 20}},  // a, the emoji and b
        {{3, 6}, true, {46, 0, 1, 20}},   // onto the next row: width 1
        {{5, 7}, true, {30, 20, 8, 20}}, {{7, 7}, true, {38, 20, 1, 20}},
    };
    for (const BoundsCase& b : bounds) {
        SCOPED_TRACE(::testing::Message() << b.asked.Start << ".." << b.asked.End);
        const InputClient::BoundsAt got = c.BoundsForRange(b.asked);
        // The range comes back as it was asked, even {2, 3} with its start inside a pair, whereas
        // TextForRange reports the range moved to whole characters.
        EXPECT_EQ(got.range, b.asked);
        EXPECT_EQ(got.present, b.present);
        EXPECT_EQ(got.rect.x, b.rect.x);
        EXPECT_EQ(got.rect.y, b.rect.y);
        EXPECT_EQ(got.rect.w, b.rect.w);
        EXPECT_EQ(got.rect.h, b.rect.h);
    }

    struct PointCase {
        ui::Point p;
        int64_t units;
    };
    // The nearer cell edge wins. At x 41 the point is 11 into the text, closer to 8 than to 16,
    // which is unit 1; at x 43 it is 13 in, closer to 16, which is unit 3 behind the pair. A point
    // past the row's end gives the end, 8.
    const PointCase points[] = {
        {{30, 5}, 0}, {{41, 5}, 1}, {{43, 5}, 3}, {{33, 25}, 5}, {{41, 25}, 7}, {{99, 25}, 8},
    };
    for (const PointCase& p : points) {
        SCOPED_TRACE(::testing::Message() << p.p.x << "," << p.p.y);
        EXPECT_EQ(c.IndexForPoint(p.p), p.units);
    }

    // Marked text with a pair: the caret offsets inside it are units too.
    auto m = drawnEditor("a|b");
    InputClient mc(*m);
    mc.SetMarkedText(std::nullopt, "😀x", {2, 3});
    EXPECT_EQ(showMarks(*m), "a😀«x»b");
    EXPECT_EQ(mc.MarkedRange().range, (TextRange{1, 4}));
    // The caret may not split the pair, so offset 1 goes back to the start of the copy. The text
    // appears once because this update replaces the earlier marked text.
    mc.SetMarkedText(std::nullopt, "😀x", {1, 1});  // inside the pair
    EXPECT_EQ(showMarks(*m), "a|😀xb");
}

TEST(Ime, BoundsFollowTheScrollAndVanishOutOfView) {
    auto e = drawnEditor("ab\ncd\nef\ngh");
    e->frame.textX = 10;
    e->frame.viewH = 40;
    InputClient c(*e);
    struct ScrollCase {
        double scrollY;
        float scrollX;
        TextRange asked;
        bool present;
        float x, y;
    };
    const ScrollCase cases[] = {
        {0, 0, {4, 4}, true, 18, 20},   {20, 0, {4, 4}, true, 18, 0},
        {30, 0, {1, 1}, false, 0, 0},    // the row lies above the view
        {0, 0, {10, 10}, false, 0, 0},   // and below it
        {10, 0, {1, 1}, true, 18, -10},  // partly in view
        {0, 8, {4, 4}, true, 10, 20},
    };
    for (const ScrollCase& s : cases) {
        SCOPED_TRACE(::testing::Message() << s.scrollY << " " << s.asked.Start);
        e->scroll.y = s.scrollY;
        e->scroll.x = s.scrollX;
        const InputClient::BoundsAt got = c.BoundsForRange(s.asked);
        EXPECT_EQ(got.present, s.present);
        EXPECT_EQ(got.rect.x, s.x);
        EXPECT_EQ(got.rect.y, s.y);
        e->scroll.y = 0;
        e->scroll.x = 0;
    }
    e->scroll.y = 20;
    e->scroll.x = 8;
    EXPECT_EQ(c.IndexForPoint({10, 5}), 4);  // content (8, 25): line 1, column 1
}

// The buffer holds CR LF and a lone CR as one LF, so marked text can be shorter there than as
// given. \"x\\r\\ny\" is four units but takes up three; a marked range of four would swallow the c
// at the next update.
TEST(Ime, BreaksInMarkedTextLeaveTheFollowingTextIntact) {
    struct BreakCase {
        const char* before;
        const char* marked;
        TextRange inside;
        const char* shown;  // after the first update
        const char* after;  // after the next update and the commit
    };
    // The inner offsets count the text as given: in \"\\r\\n\\r\\n\" the range 2 to 4 is the
    // second break, which is 1 to 2 once folded.
    const BreakCase cases[] = {
        {"ab|cd", "x\r\ny", {4, 4}, "abx\ny|cd", "abzcd"},
        {"ab|cd", "x\ry", {3, 3}, "abx\ny|cd", "abzcd"},
        {"ab|cd", "\r\n\r\n", {2, 4}, "ab\n«\n»cd", "abzcd"},
        // A caret between CR and LF stands after the folded break.
        {"ab|cd", "x\r\ny", {2, 2}, "abx\n|ycd", "abzcd"},
        {"|a\r\nb|c|", "p\r\nq", {0, 4}, "«p\nq»a\r\nb«p\nq»c«p\nq»", "za\r\nbzcz"},
    };
    for (const Driver& d : drivers) {
        for (const BreakCase& c : cases) {
            SCOPED_TRACE(std::string(d.name) + " " + c.marked);
            auto e = drawnEditor(c.before);
            d.mark(*e, c.marked, c.inside);
            std::string shown = c.shown;
            // The document's own breaks are folded too.
            shown = readEnds(shown).text;
            EXPECT_EQ(showMarks(*e), shown);
            // This second update is the real check, since it replaces whatever range the first one
            // recorded as marked.
            d.mark(*e, "z", {1, 1});
            d.commit(*e, "z");
            EXPECT_EQ(e->view.buf->String(), readEnds(c.after).text);
        }
    }
    // A commit with breaks is folded the same way.
    for (const Driver& d : drivers) {
        SCOPED_TRACE(d.name);
        auto e = drawnEditor("ab|cd");
        d.mark(*e, "x", {1, 1});
        d.commit(*e, "p\r\nq\rr");
        EXPECT_EQ(showMarks(*e), "abp\nq\nr|cd");
    }
}

TEST(Ime, ReadOnlyInsertsAndMarksNothing) {
    auto e = drawnEditor("a«bc»d");
    e->options.readOnly = true;
    InputClient c(*e);
    c.SetMarkedText(std::nullopt, "x", {1, 1});
    c.ReplaceText(std::nullopt, "y");
    c.ReplaceText(TextRange{0, 1}, "y");
    EXPECT_FALSE(input(*e, ui::Composition{"x", 1, 1, {}}));
    EXPECT_FALSE(input(*e, ui::TextInput{"y", {}}));
    EXPECT_EQ(showMarks(*e), "a«bc»d");
    // The flag must stay off as well as the text unchanged: while it is set, dispatch swallows key
    // presses, and the editor would stop answering its bindings.
    EXPECT_FALSE(e->markedActive);
    EXPECT_TRUE(e->marked.empty());
    EXPECT_FALSE(e->view.buf->CanUndo());
}

TEST(Ime, CompositionEventsThroughTheInputEntry) {
    struct EventCase {
        const char* name;
        const char* before;
        std::vector<ui::Event> events;
        // Runs parallel to events, one entry for each, and holds what input must return: whether
        // the event was consumed.
        std::vector<bool> handled;
        const char* after;
        bool composing;
    };
    // The idle case guards the selection: an empty text treated as a replacement would delete bc,
    // so the event must pass on unconsumed.
    const EventCase cases[] = {
        {"marked text shows with its caret",
         "a|b",
         {ui::Composition{"xyz", 1, 2, {}}},
         {true},
         "ax«y»zb",
         true},
        {"typed text commits it",
         "a|b",
         {ui::Composition{"xyz", 3, 3, {}}, ui::TextInput{"X", {}}},
         {true, true},
         "aX|b",
         false},
        {"an empty composition cancels it",
         "a|b",
         {ui::Composition{"xyz", 3, 3, {}}, ui::Composition{"", 0, 0, {}}},
         {true, true},
         "a|b",
         false},
        // Input methods also send empty texts when nothing composes.
        {"an empty composition while idle keeps the selection",
         "a«bc»d",
         {ui::Composition{"", 0, 0, {}}},
         {false},
         "a«bc»d",
         false},
        {"typing without a composition", "a|b", {ui::TextInput{"q", {}}}, {true}, "aq|b", false},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = drawnEditor(c.before);
        int offered = 0;
        e->options.onInput = [&](const ui::Event&) {
            offered++;
            return false;
        };
        for (size_t i = 0; i < c.events.size(); i++)
            EXPECT_EQ(input(*e, c.events[i]), c.handled[i]) << i;
        // Equal counts also rule out a second offer. Typed text reaches the hook in input, and
        // dispatch then uses replaceTextInRetry, which types it without asking the hook again.
        EXPECT_EQ(offered, int(c.events.size()));  // the host saw each first
        EXPECT_EQ(showMarks(*e), c.after);
        EXPECT_EQ(e->markedActive, c.composing);
    }

    // The host's hook can take the events for itself.
    auto e = drawnEditor("a|b");
    e->options.onInput = [](const ui::Event&) { return true; };
    EXPECT_TRUE(input(*e, ui::Composition{"x", 1, 1, {}}));
    EXPECT_EQ(showMarks(*e), "a|b");

    // With the input method off compositions pass on and the marked state drops.
    auto off = drawnEditor("a|b");
    EXPECT_TRUE(input(*off, ui::Composition{"x", 1, 1, {}}));
    // The option changes in mid-composition. The x already shown stays as ordinary text, and the
    // update to xy is not applied.
    off->options.noInputMethod = true;
    EXPECT_FALSE(input(*off, ui::Composition{"xy", 2, 2, {}}));
    EXPECT_EQ(showMarks(*off), "ax|b");
    EXPECT_FALSE(off->markedActive);
}

// The clock stands still throughout, so no pause separates the two compositions. Only the ending
// of the first one can make them two undo steps, which the two undos at the end take back one by
// one.
TEST(Ime, UnmarkAndSetTextSelectionEndTheComposition) {
    ManualClock clock;
    auto e = onClock("a|b", clock);
    InputClient c(*e);
    c.SetMarkedText(std::nullopt, "xy", {2, 2});
    c.UnmarkText();
    EXPECT_FALSE(e->markedActive);
    EXPECT_FALSE(c.MarkedRange().present);
    // The next composition starts afresh at the caret and is a step of its own.
    c.SetMarkedText(std::nullopt, "z", {1, 1});
    EXPECT_EQ(showMarks(*e), "axyz|b");
    c.SetTextSelection({0, 1});
    EXPECT_EQ(showMarks(*e), "«a»xyzb");
    EXPECT_FALSE(e->markedActive);
    EXPECT_EQ(e->reveal.level, Reveal::keep);
    EXPECT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.buf->String(), "axyb");
    EXPECT_TRUE(e->undo(false));
    EXPECT_EQ(e->view.buf->String(), "ab");
}

// Both editors work on one buffer but keep their own selections and marked list, so an edit in one
// leaves the other's positions behind until it catches up.
TEST(Ime, MarkedTextFollowsEditsOfAnotherView) {
    auto e = drawnEditor("ab|cd");
    Editor other;
    other.view.buf = e->view.buf;
    other.sync();
    other.sels = {{0, 0, -1, 1}};
    InputClient c(*e);
    c.SetMarkedText(std::nullopt, "xy", {2, 2});
    other.retry([&] {
        other.insert("Q");
        return true;
    });
    ASSERT_EQ(e->view.buf->String(), "Qabxycd");
    // Q at the front moves the copy to 3 to 5, but MarkedRange only reads the stored list. The
    // next SetMarkedText catches up first; with the stale 2 to 4 it would replace bx instead of
    // xy.
    EXPECT_EQ(c.MarkedRange().range, (TextRange{2, 4}));  // not synced yet
    c.SetMarkedText(std::nullopt, "xyz", {3, 3});
    EXPECT_EQ(showMarks(*e), "Qabxyz|cd");
    c.ReplaceText(std::nullopt, "W");
    EXPECT_EQ(showMarks(*e), "QabW|cd");
}

// The byte offset in the folded text of a unit offset into the text as given.
int64_t foldedAt(std::string_view text, int64_t units) {
    // Folding just the part before the offset gives the position as its length. A cut between CR
    // and LF leaves a CR at the end, which folds to a break of its own: offset 2 in \"x\\r\\ny\"
    // gives 2, behind the break.
    const int64_t at = ui::utf16ByteOffset(text, std::max<int64_t>(units, 0));
    return int64_t(readEnds(std::string(text.substr(0, size_t(at)))).text.size());
}

// Random compositions at random carets, with breaks, pairs and random caret
// offsets: the document is always the text with the folded marked text at
// every caret, each caret stands where the input method put it in its copy,
// and the composition is one undo step, or none once cancelled.
TEST(Ime, RandomCompositionsKeepTheTextAroundThem) {
    // Characters of one to four bytes, one of them a pair in UTF-16, and the three kinds of break.
    // A \"\\r\" drawn just before a \"\\n\" joins it into a single break.
    const std::string pieces[] = {"a", "ü", "😀", "\r\n", "\r", "\n", "漢"};
    for (uint64_t seed : tolva::testing::seeds(20, 1)) {
        TOLVA_SEED_TRACE(seed);
        // One generator serves the 150 rounds of a seed, so a failing round comes up again only
        // when the rounds before it run too.
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
        auto randomText = [&](int least, int most) {
            std::string s;
            for (int n = least + pick(most - least + 1); n > 0; n--)
                s += pieces[pick(int(std::size(pieces)))];
            return s;
        };
        for (int round = 0; round < 150; round++) {
            SCOPED_TRACE(round);
            // The base is folded beforehand so that it equals what the buffer holds, and the fixed
            // ending keeps it from being empty.
            const std::string base = readEnds(randomText(0, 8)).text + "end";
            std::vector<int64_t> carets;
            for (int64_t at = 0; at <= int64_t(base.size()); at++) {
                // A byte of the form 10xxxxxx continues a UTF-8 character, and a caret there would
                // split it. The end of the text has no byte to test and is allowed.
                const bool runeStart =
                    at == int64_t(base.size()) || (base[size_t(at)] & 0xC0) != 0x80;
                if (runeStart && pick(3) == 0) carets.push_back(at);
            }
            if (carets.empty()) carets.push_back(0);
            // The 2 is the number of entries in drivers; another driver would need it raised to be
            // drawn.
            const Driver& d = drivers[pick(2)];
            ManualClock clock;
            auto e = onClock(base, clock);
            e->sels.clear();
            for (size_t i = 0; i < carets.size(); i++)
                e->sels.push_back({carets[i], carets[i], -1, int64_t(i) + 1});
            e->nextID = int64_t(carets.size());

            // Rebuilds the document from the base and the original caret positions, with the same
            // insertion at each caret. It needs the carets in ascending order, as the loop above
            // collects them.
            auto expected = [&](const std::string& inserted) {
                std::string want;
                int64_t prev = 0;
                for (int64_t at : carets) {
                    want += base.substr(size_t(prev), size_t(at - prev)) + inserted;
                    prev = at;
                }
                return want + base.substr(size_t(prev));
            };
            for (int step = pick(4) + 1; step > 0; step--) {
                const std::string text = randomText(1, 4);
                const int64_t units = utf8::count(text).units;
                // Offsets go from 0 to one past the text's length, in either order, so they may
                // also fall inside a pair, between CR and LF, or beyond the end.
                const TextRange inside{pick(int(units) + 2), pick(int(units) + 2)};
                d.mark(*e, text, inside);
                clock.advance(kPause);
                const std::string folded = readEnds(text).text;
                ASSERT_EQ(e->view.buf->String(), expected(folded)) << text;
                ASSERT_EQ(e->sels.size(), carets.size());
                ASSERT_EQ(e->marked.size(), carets.size());
                for (size_t i = 0; i < carets.size(); i++) {
                    // Copy i is pushed on by the i copies before it: with carets at 2 and 5 and
                    // three bytes of text, the copies start at 2 and 8.
                    const int64_t copy = carets[i] + int64_t(i * folded.size());
                    EXPECT_EQ(e->marked[i].first, copy);
                    EXPECT_EQ(e->sels[i].anchor, copy + foldedAt(text, inside.Start));
                    EXPECT_EQ(e->sels[i].head, copy + foldedAt(text, inside.End));
                }
            }
            // About one composition in four is cancelled. It was inserted at carets without
            // replacing anything, so the base must return with no undo step left.
            if (pick(4) == 0) {
                d.mark(*e, "", {0, 0});
                EXPECT_EQ(e->view.buf->String(), base);
                EXPECT_FALSE(e->view.buf->CanUndo());
                continue;
            }
            const std::string commit = randomText(1, 3);
            d.commit(*e, commit);
            EXPECT_EQ(e->view.buf->String(), expected(readEnds(commit).text));
            // One undo must take back the commit and the one to four updates before it, though the
            // clock moved past the merge pause after each update.
            EXPECT_TRUE(e->undo(false));
            EXPECT_EQ(e->view.buf->String(), base);
            EXPECT_FALSE(e->view.buf->CanUndo());
        }
    }
}

}  // namespace
}  // namespace tolva::editor
