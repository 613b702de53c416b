/*
 * Exercises the replaced ranges of an editor, from the host's list through to caret motions. Tests
 * build an editor over ASCII text, so offsets are easy to count, hand it a list through
 * setReplacements, and then read the stored state in e.view or call the lookups and motions on it.
 * Two of them put in a layout that records which lines it was told to forget, which shows how far
 * an update spreads. The last one applies random edits and checks after each that the list is
 * still ordered, disjoint and inside the text.
 */
#include "editor/view/decorations/replacements.h"

#include <gtest/gtest.h>

#include <random>

#include "base/random_testing.h"
#include "editor/edit/assist_testing.h"
#include "platform/ui/element.h"

namespace tolva::editor {
namespace {

using testing::caret;
using testing::editorWith;

// A layout that notes which lines it was told to forget.
class RecordingLayout final : public ViewServices {
public:
    Heights& lineHeights() override { return lines; }
    const Heights& lineHeights() const override { return lines; }
    // Geometry queries give fixed answers; the tests using this layout look at the recorded lines
    // and the Heights instead.
    int64_t offsetAt(const rope::Text&, float, double) const override { return 0; }
    CaretBox caretRect(const rope::Text&, int64_t) const override { return {}; }
    VerticalTarget verticalMove(const rope::Text&, int64_t offset, int64_t, float) const override {
        return {offset, -1};
    }
    void forget(int64_t first, int64_t last) const override { forgotten.push_back({first, last}); }

    // Mutable because the interface declares forget const. Spans stay in call order with repeats,
    // so a line forgotten twice shows up twice.
    mutable std::vector<LineSpan> forgotten;
    // Handed out by reference, so a test can fill in wrap rows and see forgetLines clear them.
    Heights lines;
};

// Without a text the result is invisible, as it has no Content either.
Replacement repl(int64_t start, int64_t end, std::string text = {}) {
    Replacement r;
    r.Start = start;
    r.End = end;
    r.Text = std::move(text);
    return r;
}

// Keeps the stored order, so comparing the result also checks the sorting.
std::vector<std::pair<int64_t, int64_t>> ranges(const Editor& e) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const Replacement& r : e.view.repls)
        out.push_back({r.Start, r.End});
    return out;
}

using Ranges = std::vector<std::pair<int64_t, int64_t>>;

TEST(Replacements, HostListIsClampedSortedAndFreedOfOverlaps) {
    Editor e = editorWith(std::string(100, 'x'));
    // Clamping gives [50, 100) and [0, 2), and the empty [5, 5) goes. In start order A [10, 20)
    // stays, B [15, 30) overlaps it and is dropped, and C at 30 starts past A's end, so it stays.
    setReplacements(e, {repl(50, 900), repl(30, 40, "C"), repl(15, 30, "B"), repl(10, 20, "A"),
                        repl(5, 5, "D"), repl(-4, 2, "E")});
    EXPECT_EQ(ranges(e), (Ranges{{0, 2}, {10, 20}, {30, 40}, {50, 100}}));
    EXPECT_EQ(e.view.repls[1].Text, "A");
    EXPECT_EQ(e.view.repls[2].Text, "C");
    // A fresh replacement counts as crossing lines until replacedLines has looked at it.
    EXPECT_EQ(e.view.replCross, (std::vector<bool>{true, true, true, true}));

    // With equal starts the host's order decides, so sorting must not swap the two.
    setReplacements(e, {repl(10, 20, "first"), repl(10, 30, "second")});
    ASSERT_EQ(e.view.repls.size(), 1u);
    EXPECT_EQ(e.view.repls[0].Text, "first");
}

TEST(Replacements, OnlyChangedReplacementsForgetTheirLines) {
    Editor e = editorWith("l0\nl1\nl2\nl3\nl4\nl5\n");
    auto layout = std::make_shared<RecordingLayout>();
    e.view.layout = layout;
    Replacement shown = repl(3, 7, "…");
    Replacement element = repl(12, 14);
    element.Content = [](platform::ui::Context&, platform::ui::El, const Replacement&) {};
    setReplacements(e, {shown, element});
    EXPECT_EQ(layout->forgotten, (std::vector<LineSpan>{{1, 2}, {4, 4}}));
    EXPECT_EQ(e.view.contents, 1);
    const uint64_t version = e.view.replVersion;

    layout->forgotten.clear();
    shown.Label = "new label";
    shown.Interactive = true;
    setReplacements(e, {shown, element});
    EXPECT_TRUE(layout->forgotten.empty());
    EXPECT_EQ(e.view.replVersion, version);
    EXPECT_EQ(e.view.repls[0].Label, "new label");  // taken over all the same

    shown.Text = "~";
    setReplacements(e, {shown});
    // The changed one forgets its lines twice (old and new), the gone one once.
    EXPECT_EQ(layout->forgotten, (std::vector<LineSpan>{{1, 2}, {1, 2}, {4, 4}}));
    EXPECT_GT(e.view.replVersion, version);
    EXPECT_EQ(e.view.contents, 0);
}

TEST(Replacements, ForgettingLinesForgetsAllTheyKnow) {
    Editor e = editorWith("l0\nl1\nl2\nl3");
    auto layout = std::make_shared<RecordingLayout>();
    e.view.layout = layout;
    WrapRows& wraps = layout->lines.wraps;
    wraps.reset(4, true);
    for (int64_t line = 0; line < 4; line++) {
        wraps.set(line, 2);
        e.view.measured.set(line, 10);
    }
    e.view.wrapScan.at = 4;
    e.view.replHiddenOK = true;
    forgetLines(e.view, 4, 6);  // "l1" through the start of "l2"
    EXPECT_EQ(layout->forgotten, (std::vector<LineSpan>{{1, 2}}));
    EXPECT_EQ(wraps.known(), 2);
    EXPECT_TRUE(wraps.measured(0));
    EXPECT_FALSE(wraps.measured(1));
    EXPECT_FALSE(wraps.measured(2));
    EXPECT_EQ(wraps.before(4), 2);
    EXPECT_EQ(e.view.measured.entries().size(), 2U);
    EXPECT_EQ(e.view.wrapScan.at, 1);
    EXPECT_FALSE(e.view.replHiddenOK);
}

TEST(Replacements, FollowEdits) {
    struct Case {
        const char* name;
        Edit edit;
        Ranges want;
    };
    // "0123456789" with a replacement over [3, 6).
    const Case cases[] = {
        {"typing at Start inserts before", {3, 3, "ab"}, {{5, 8}}},
        {"typing at End inserts after", {6, 6, "ab"}, {{3, 6}}},
        {"typing inside widens", {4, 4, "ab"}, {{3, 8}}},
        {"deleting the whole range removes it", {2, 7, ""}, {}},
        {"deleting exactly the range removes it", {3, 6, ""}, {}},
        {"a change covering the start", {1, 4, "xyz"}, {{4, 6}}},
        {"a change before shifts it", {0, 1, ""}, {{2, 5}}},
    };
    // For the change over [1, 4), three bytes replace three, so the end stays at 6 and the start
    // lands behind "xyz", at 4. Typing at 4 moves just the end, from 6 to 8.
    for (const Case& c : cases) {
        Editor e = editorWith("0123456789");
        setReplacements(e, {repl(3, 6)});
        // A new replacement starts out marked as crossing, so the flag is cleared here to see
        // whether the edit sets it.
        e.view.replCross = {false};
        ASSERT_TRUE(e.applyEnds({c.edit}, EditKind::none));
        EXPECT_EQ(ranges(e), c.want) << c.name;
        if (!c.want.empty()) {
            // Only an edit strictly inside [Start, End) marks it as crossed.
            const bool inside = c.edit.Start < 6 && c.edit.End > 3;
            EXPECT_EQ(e.view.replCross[0], inside) << c.name;
        }
    }
}

TEST(Replacements, ReplacedLines) {
    // Lines of 10 bytes: "line n...\n".
    std::string text;
    for (int i = 0; i < 10; i++)
        text += "line " + std::to_string(i) + "...\n";
    Editor e = editorWith(text);
    auto at = [](int line, int col) { return line * 10 + col; };

    setReplacements(e, {repl(at(3, 4), at(6, 4), "…")});
    EXPECT_EQ(replacedLines(e.view), (std::vector<LineSpan>{{4, 5}}));

    setReplacements(e, {repl(at(3, 0), at(6, 0))});
    EXPECT_EQ(replacedLines(e.view), (std::vector<LineSpan>{{3, 5}}));

    setReplacements(e, {repl(at(3, 0), at(6, 0), "shown")});
    EXPECT_EQ(replacedLines(e.view), (std::vector<LineSpan>{{4, 5}}));

    setReplacements(e, {repl(at(2, 1), at(2, 5)), repl(at(7, 1), at(7, 9), "x")});
    EXPECT_TRUE(replacedLines(e.view).empty());
    // Known to lie within one line now.
    EXPECT_EQ(e.view.replCross, (std::vector<bool>{false, false}));

    // Touching spans merge, and the editor's hidden lines include them.
    setReplacements(e, {repl(at(1, 2), at(4, 0)), repl(at(4, 0), at(6, 1))});
    EXPECT_EQ(replacedLines(e.view), (std::vector<LineSpan>{{2, 5}}));
    e.folds = {{5, 8}};
    EXPECT_EQ(e.hiddenLines(), (std::vector<LineSpan>{{2, 8}}));
}

TEST(Replacements, Lookups) {
    Editor e = editorWith("0123456789abcdef");
    setReplacements(e, {repl(2, 4), repl(4, 6, "x"), repl(10, 12)});
    // End > 4 rules out [2, 4), while Start <= 10 lets in the one beginning right at 10.
    auto in = replsIn(e.view, 4, 10);
    ASSERT_EQ(in.size(), 2u);
    EXPECT_EQ(in[0].Start, 4);
    EXPECT_EQ(in[1].Start, 10);
    EXPECT_EQ(replsIn(e.view, 6, 9).size(), 0u);
    EXPECT_EQ(replsIn(e.view, 0, 100).size(), 3u);

    // Both edges count as outside: of the offsets 2, 3 and 4, just 3 lies strictly within [2, 4).
    EXPECT_EQ(replaced(e.view, 2), nullptr);
    EXPECT_EQ(replaced(e.view, 3)->Start, 2);
    EXPECT_EQ(replaced(e.view, 4), nullptr);
    EXPECT_EQ(replaced(e.view, 11)->Start, 10);
    EXPECT_EQ(replacementAt(e.view, 4)->End, 6);
    EXPECT_EQ(replacementAt(e.view, 5), nullptr);

    EXPECT_TRUE(hides(e.view, e.view.repls[0]));
    EXPECT_FALSE(hides(e.view, e.view.repls[1]));
}

TEST(Replacements, RunsOfInvisibleReplacementsCountAsNoDistance) {
    Editor e = editorWith("abcdef\nghij");
    setReplacements(e, {repl(1, 2), repl(2, 4), repl(4, 5, "t"), repl(6, 8)});
    // The two invisible ranges touch, so the way leads from 1 over 2 to 4, where the text
    // replacement ends the run. Backward the same run leads from 4 to 1.
    EXPECT_EQ(passHidden(e.view, 1, true).offset, 4);
    EXPECT_TRUE(passHidden(e.view, 1, true).any);
    EXPECT_EQ(passHidden(e.view, 4, false).offset, 1);
    EXPECT_FALSE(passHidden(e.view, 4, true).any);  // a text replacement stops it
    // One that takes a line break is not within one line.
    EXPECT_FALSE(passHidden(e.view, 6, true).any);
}

// One-byte motions that don't clamp to the text, so a result other than head plus or minus one
// comes from the replacements or the hidden-lines rule.
const auto right = [](int64_t, int64_t head, int64_t, float) -> int64_t { return head + 1; };
const auto left = [](int64_t, int64_t head, int64_t, float) -> int64_t { return head - 1; };
const auto noHiddenLines = [](int64_t, int64_t target) -> int64_t { return target; };

TEST(Replacements, CaretsPassInvisibleReplacements) {
    Editor e = editorWith("a foo b");
    setReplacements(e, {repl(2, 5)});
    struct Case {
        int64_t from;
        bool forward;
        int64_t want;
    };
    // From 1 the motion gives 2, which passes on to 5. From 2 the caret first passes to 5 and then
    // moves to 6. Backward, 5 passes to 2 and moves to 1, and 6 moves to 5 and passes to 2.
    for (const Case& c : {Case{1, true, 5}, Case{2, true, 6}, Case{5, false, 1}, Case{6, false, 2},
                          Case{0, true, 1}}) {
        EXPECT_EQ(stepTo(e, c.from, c.from, 1, c.forward ? MotionRule(right) : MotionRule(left), -1,
                         noHiddenLines),
                  c.want)
            << c.from;
    }
}

TEST(Replacements, CaretsNeverRestInsideAReplacedRange) {
    Editor e = editorWith("a foo b");
    setReplacements(e, {repl(2, 5, "F")});
    // The motion lands on 3, inside [2, 5), and is carried on to the end; from 5 it lands on 4 and
    // is carried to the start. Landing on the edge at 2 needs no correction.
    EXPECT_EQ(stepTo(e, 2, 2, 1, right, -1, noHiddenLines), 5);
    EXPECT_EQ(stepTo(e, 5, 5, 1, left, -1, noHiddenLines), 2);
    EXPECT_EQ(stepTo(e, 1, 1, 1, right, -1, noHiddenLines), 2);
    // The hidden-lines rule runs before the replacement rule.
    auto intoRange = [](int64_t, int64_t) -> int64_t { return 3; };
    // The rule answers 3, which must still be moved to 5; in the opposite order the caret would
    // rest at 3.
    EXPECT_EQ(stepTo(e, 0, 0, 1, right, -1, intoRange), 5);
    // A selection being extended keeps its anchor.
    int64_t seen = -1;
    auto extend = [&seen](int64_t anchor, int64_t head, int64_t, float) -> int64_t {
        seen = anchor;
        return head + 1;
    };
    Editor hidden = editorWith("a foo b");
    setReplacements(hidden, {repl(2, 5)});
    // The head passes from 2 to 5 before the motion adds one.
    EXPECT_EQ(stepTo(hidden, 0, 2, 1, extend, -1, noHiddenLines), 6);
    EXPECT_EQ(seen, 0);
}

TEST(Replacements, DeletionsTakeVisibleRangesWholeAndStepOverInvisibleOnes) {
    Editor e = editorWith("a foo b");
    setReplacements(e, {repl(2, 5, "F")});
    // The motion reaches 3 or 4, inside the visible range, so the deletion grows to its far edge.
    EXPECT_EQ(deletion(e, 2, 2, 1, right, -1), (std::pair<int64_t, int64_t>{2, 5}));
    EXPECT_EQ(deletion(e, 5, 5, 1, left, -1), (std::pair<int64_t, int64_t>{2, 5}));
    setReplacements(e, {repl(2, 5)});
    // The caret first passes to the other side and deletes one byte there, so the hidden "foo"
    // survives.
    EXPECT_EQ(deletion(e, 2, 2, 1, right, -1), (std::pair<int64_t, int64_t>{5, 6}));
    EXPECT_EQ(deletion(e, 5, 5, 1, left, -1), (std::pair<int64_t, int64_t>{1, 2}));
}

TEST(Replacements, RandomEditsKeepTheListSortedAndDisjoint) {
    for (uint64_t seed : tolva::testing::seeds(15, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        auto pick = [&rng](int64_t lo, int64_t hi) {
            return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
        };
        for (int round = 0; round < 40; round++) {
            Editor e = editorWith(std::string(60, 'x') + "\n" + std::string(60, 'y'));
            std::vector<Replacement> list;
            for (int i = 0; i < 12; i++) {
                // The text has 121 bytes, so ranges can begin before it, reach past it, be empty
                // or overlap.
                const int64_t s = pick(-5, 125);
                list.push_back(repl(s, s + pick(0, 15), i % 3 ? "" : "t"));
            }
            setReplacements(e, list);
            for (int step = 0; step < 10; step++) {
                const int64_t len = e.view.text.Len();
                const int64_t a = pick(0, len);
                const int64_t b = std::min(len, a + pick(0, 8));
                e.applyEnds({{a, b, std::string(static_cast<size_t>(pick(0, 3)), 'z')}},
                            EditKind::none);
                const auto& rs = e.view.repls;
                // The two lists run in parallel by index, so an edit that removes a replacement
                // must remove its flag as well.
                ASSERT_EQ(rs.size(), e.view.replCross.size());
                for (size_t i = 0; i < rs.size(); i++) {
                    // Strict, because a replacement whose text was deleted must be gone, not left
                    // empty.
                    ASSERT_LT(rs[i].Start, rs[i].End);
                    ASSERT_LE(rs[i].End, e.view.text.Len());
                    if (i > 0) {
                        // Touching neighbours are allowed.
                        ASSERT_LE(rs[i - 1].End, rs[i].Start);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace tolva::editor
