/*
 * Tests row breaking, measuring, hit testing and the shortening of trailing inlays against a fake
 * text system with fixed advances, so that expected offsets and widths can be worked out by hand.
 * The first tests call `canBreak` and `lastBreak` directly. The later ones build a `WrapView`,
 * whose wrap fields they change freely, and either ask for breaks in a string or turn text into
 * display text first and lay out its rows.
 */
#include "editor/view/measure/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "editor/editor.h"
#include "editor/view/measure/line_layout.h"
#include "platform/text/fake_text_system.h"

namespace tolva::editor {
namespace {

// The tables in rows.cpp have internal linkage and cannot be reached from here, so a mark added
// there needs adding here too.
const std::vector<char32_t> kClosingMarks = {
    0x2019, 0x201D, 0x2025, 0x2026, 0x3001, 0x3002, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011,
    0x3015, 0x3017, 0x3019, 0x301B, 0x301E, 0x301F, 0x30FB, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E,
    0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65};
const std::vector<char32_t> kOpeningMarks = {0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E,
                                             0x3010, 0x3014, 0x3016, 0x3018, 0x301A, 0x301D,
                                             0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62};

// The blanks among the preceding characters matter: a blank normally allows a break, and the
// closing mark has to win.
TEST(CanBreak, NeverBeforeAClosingMark) {
    for (char32_t mark : kClosingMarks)
        for (char32_t prev : {U'a', U' ', U'\t', U'中', U'.'})
            EXPECT_FALSE(canBreak(prev, mark))
                << std::hex << uint32_t(mark) << " after " << uint32_t(prev);
}

TEST(CanBreak, NeverAfterAnOpeningMark) {
    for (char32_t mark : kOpeningMarks)
        for (char32_t next : {U'a', U'中', U'(', U'-'})
            EXPECT_FALSE(canBreak(mark, next))
                << std::hex << uint32_t(mark) << " before " << uint32_t(next);
}

// Probes code points just outside the listed ones: U+3003 follows the listed U+3002, U+3007
// precedes U+3008, and U+FF66 follows U+FF65.
TEST(CanBreak, MarksNextToTheListsStillBreak) {
    // Neighbours of the listed marks are ordinary wide characters.
    EXPECT_TRUE(canBreak(U'中', 0x3003));
    EXPECT_TRUE(canBreak(0x3007, U'中'));
    EXPECT_TRUE(canBreak(U'中', 0xFF66));
}

struct RowBreakCase {
    char32_t prev, next;
    bool want;
};

TEST(CanBreak, Rules) {
    // The range edges at the end use ">" as a probe. It is refused after a narrow character but
    // missing from the list for wide ones, so the answer shows on which side of the edge `prev`
    // falls.
    const RowBreakCase cases[] = {
        // After blanks, unless another blank follows.
        {' ', 'a', true},
        {'\t', '.', true},
        {' ', ' ', false},
        {' ', '\t', false},
        {'\t', U'中', true},
        // Narrow: only where a word starts or ends.
        {'a', 'b', false},
        {'a', '-', true},
        {'-', 'a', true},
        {'-', '+', false},
        {'a', '1', false},
        {'_', 'a', false},
        {U'é', 'x', false},
        {'a', U'é', false},
        // ...but never before a blank or trailing punctuation.
        {'a', ' ', false},
        {'a', '\t', false},
        {'a', '.', false},
        {'a', ',', false},
        {'a', ';', false},
        {'a', ':', false},
        {'a', ')', false},
        {'a', ']', false},
        {'a', '}', false},
        {'a', '>', false},
        {'a', '\'', false},
        {'a', '"', false},
        {'a', '(', true},
        {'a', '!', true},
        // Wide: everywhere, except before ".,;:!?)]}" and after "([{".
        {U'中', U'文', true},
        {U'中', 'a', true},
        {'a', U'中', true},
        {U'한', U'국', true},
        {U'中', '.', false},
        {U'中', ',', false},
        {U'中', ';', false},
        {U'中', ':', false},
        {U'中', '!', false},
        {U'中', '?', false},
        {U'中', ')', false},
        {U'中', ']', false},
        {U'中', '}', false},
        {U'中', '>', true},
        {'(', U'中', false},
        {'[', U'中', false},
        {'{', U'中', false},
        {'<', U'中', true},
        // Edges of the wide ranges: ">" follows a wide character only.
        {0x2E7F, '>', false},
        {0x2E80, '>', true},
        {0x9FFF, '>', true},
        {0xA000, '>', false},
        {0xABFF, '>', false},
        {0xAC00, '>', true},
        {0xD7AF, '>', true},
        {0xD7B0, '>', false},
        {0xF8FF, '>', false},
        {0xF900, '>', true},
        {0xFAFF, '>', true},
        {0xFB00, '>', false},
        {0xFEFF, '>', false},
        {0xFF00, '>', true},
        {0xFFEF, '>', true},
        {0xFFF0, '>', false},
    };
    for (const RowBreakCase& c : cases)
        EXPECT_EQ(canBreak(c.prev, c.next), c.want)
            << std::hex << uint32_t(c.prev) << " | " << uint32_t(c.next);
}

struct LastBreakCase {
    std::string text;
    int64_t a, b, want;
};

// In "中文。字" the candidates are 3, 6 and 9: 3 is allowed, 6 lies before the full stop, and 9 is
// allowed and later, so it wins. The last case passes a range beyond both ends, which is clamped
// to [0, 5).
TEST(LastBreak, LastOpportunityStrictlyInside) {
    const LastBreakCase cases[] = {
        {"hello world", 0, 11, 6},
        {"hello world", 0, 6, -1},  // the break at 6 is the range's end
        {"hello world", 6, 11, -1},
        {"a b c", 0, 5, 4},
        {"abcdef", 0, 6, -1},
        {"中文。字", 0, 12, 9},  // not before 。
        {"中文", 0, 6, 3},
        {"\xFF\xFF x", 0, 4, 3},  // invalid bytes are characters of their own
        {"", 0, 0, -1},
        {"ab cd", -5, 99, 3},
    };
    for (const LastBreakCase& c : cases)
        EXPECT_EQ(lastBreak(c.text, c.a, c.b), c.want)
            << c.text << " [" << c.a << ", " << c.b << ")";
}

// Half the 13 px font size, the advance of one ASCII character in the fake system.
constexpr float kRowCell = 6.5F;

// A view measuring with the fake text system at 13 px: ASCII 6.5 px, wide
// characters 13 px, wrapping at `width`.
struct WrapView {
    // Sets the wrap fields directly, so a test can switch them afterwards without further calls.
    explicit WrapView(float width) {
        setTextSystem(v, &sys);
        setStyle(v, {}, 4, 1.5, 1);
        v.wrap = true;
        v.wrapWidth = width;
    }

    // Declared before the view, which holds its address, and therefore destroyed after it.
    platform::text::FakeTextSystem sys;
    ViewState v;
};

struct WrapCase {
    const char* name;
    std::string text;
    float width;
    std::vector<int64_t> want;
};

// At 50 px seven characters of "hello world" fit, and the row goes back to the break at 6. In the
// ideograph case three characters take 39 of 40 px, but the full stop may not start a row, so the
// first row ends at 6 instead of 9.
TEST(WrapBreaks, Cases) {
    // Eight spaces are 52 px wide. At 100 px the indent is capped at 50, which leaves room for
    // seven letters on a continuation row: 8, 15, 22. At 80 px it is capped at 40, which leaves
    // room for six: 8, 14, 20, 26.
    const WrapCase cases[] = {
        {"fits", "hello world", 100, {}},
        {"two words", "hello world", 50, {6}},
        {"a word longer than the row", "abcdefghij", 20, {3, 6, 9}},
        {"never an empty row", "abc", 1, {1, 2}},
        {"indent of eight spaces", std::string(8, ' ') + std::string(20, 'a'), 100, {8, 15, 22}},
        {"indent capped at half the width",
         std::string(8, ' ') + std::string(20, 'a'),
         80,
         {8, 14, 20, 26}},
        {"between ideographs, never before the full stop", "中文字。中文", 40, {6, 15}},
        {"not before trailing punctuation", "ab.cd", 20, {3}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake advances add up to the shaped width, so the estimate alone and the confirmed
        // result must agree.
        for (bool exact : {false, true}) {
            // A fresh view for each mode, so no cached widths or shapes carry over.
            WrapView w(c.width);
            EXPECT_EQ(wrapBreaks(w.v, c.text, {}, exact), c.want) << "exact " << exact;
        }
    }
}

TEST(WrapBreaks, OffOrWithoutWidthNeverBreaks) {
    WrapView w(10);
    w.v.wrap = false;
    EXPECT_TRUE(wrapBreaks(w.v, "hello world", {}, true).empty());
    w.v.wrap = true;
    w.v.wrapWidth = 0;
    EXPECT_TRUE(wrapBreaks(w.v, "hello world", {}, true).empty());
}

// Tells the quick exit from the full walk by its side effect on the width table, as both return no
// breaks. The six bytes count as 39 px, which is below the 100 px limit.
TEST(WrapBreaks, MonospacedTextThatFitsIsNotWalked) {
    WrapView w(100);
    // A walk would measure the ideographs; the quick exit measures nothing.
    EXPECT_TRUE(wrapBreaks(w.v, "中文", {}, false).empty());
    // Must come before the exact call below, which fills the table.
    EXPECT_EQ(w.v.widths.otherCount(), 0U);
    // Exact wrapping of non-ASCII text looks at every character.
    EXPECT_TRUE(wrapBreaks(w.v, "中文", {}, true).empty());
    EXPECT_GT(w.v.widths.otherCount(), 0U);
}

TEST(WrapBreaks, ObjectRunsCountTheirWidth) {
    WrapView w(40);
    // Three objects of 15 px: two fit on a row.
    const std::vector<FaceRun> runs = {{.end = 9, .face = Face::base, .obj = 15}};
    // The widths add up to 15, 30 and 45, so the third object passes 40 px. No break is allowed
    // between these characters, so the row is cut right before the third, at byte 6.
    EXPECT_EQ(wrapBreaks(w.v, "\xEF\xBF\xBC\xEF\xBF\xBC\xEF\xBF\xBC", runs, false),
              std::vector<int64_t>{6});
    // The run covers [0, 9), so it overlaps the first range and spoils its sum. The second range
    // starts where the run ends and is plain base-face text.
    EXPECT_FALSE(summed(w.v, "abc", runs, 0, 3));
    EXPECT_TRUE(summed(w.v, "abcdefghijk", runs, 9, 11));
}

// Four spaces give 26 px, and trailing spaces add nothing. Two hundred spaces would be 1300 px and
// are held to half of 1000; that string has no other character, so it also covers the search that
// finds none.
TEST(WrapBreaks, IndentIsLeadingSpacesAtMostHalf) {
    WrapView w(1000);
    EXPECT_FLOAT_EQ(wrapIndent(w.v, "    x"), 26);
    EXPECT_FLOAT_EQ(wrapIndent(w.v, "x    "), 0);
    EXPECT_FLOAT_EQ(wrapIndent(w.v, std::string(200, ' ')), 500);
}

// `display` has to come first, since `layoutRows` cuts `l.disp` and not the source text.
LineLayout rowsOfText(ViewState& v, std::string text) {
    LineLayout l{.text = std::move(text)};
    display(l, {}, {}, 4);
    layoutRows(v, l);
    return l;
}

TEST(Rows, WrappedLineRowsAndHits) {
    WrapView w(50);
    LineLayout l = rowsOfText(w.v, "hello world");
    ASSERT_EQ(l.rows.size(), 2U);
    EXPECT_EQ(l.rows[0].from, 0);
    EXPECT_EQ(l.rows[0].to, 6);
    EXPECT_EQ(l.rows[1].to, 11);
    // Exact sums: no row was shaped.
    EXPECT_FALSE(l.rows[0].pieces[0].l);
    // The widest row is "hello ", whose trailing blank counts.
    EXPECT_FLOAT_EQ(l.width, 6 * kRowCell);
    // Offset 8 is two characters into the row that starts at 6. The line has no leading spaces, so
    // no indent is added.
    EXPECT_FLOAT_EQ(xOf(w.v, l, l.rows[1], 8), 2 * kRowCell);
    // An offset beyond the row is clamped to its end, 6.
    EXPECT_FLOAT_EQ(xOf(w.v, l, l.rows[0], 99), 6 * kRowCell);
    // Past the end of a wrapped row stays on it, before its last character.
    EXPECT_EQ(dispAt(w.v, l, l.rows[0], 1000), 5);
    EXPECT_EQ(dispAt(w.v, l, l.rows[0], 2 * kRowCell + 1), 2);
    // The last row has no successor, so its end is a valid hit and is not moved back.
    EXPECT_EQ(dispAt(w.v, l, l.rows[1], 1000), 11);
    EXPECT_EQ(dispAt(w.v, l, l.rows[1], -5), 6);
}

// The sum would be exact here as well, but `shapeRow` uses sums for short rows only when the line
// is wrapped.
TEST(Rows, UnwrappedShortLineIsShapedWhole) {
    WrapView w(50);
    w.v.wrap = false;
    LineLayout l = rowsOfText(w.v, "hello world");
    ASSERT_EQ(l.rows.size(), 1U);
    ASSERT_EQ(l.rows[0].pieces.size(), 1U);
    EXPECT_TRUE(l.rows[0].pieces[0].l);
    EXPECT_TRUE(l.rows[0].pieces[0].ascii);
    EXPECT_FLOAT_EQ(l.width, 11 * kRowCell);
}

TEST(Rows, LongRowsArePiecesCutAtCharacterStarts) {
    WrapView w(50);
    w.v.wrap = false;
    std::string ideographs;
    for (int i = 0; i < 1000; i++)
        ideographs += "中";
    LineLayout l = rowsOfText(w.v, ideographs);
    ASSERT_EQ(l.rows.size(), 1U);
    RowLayout& row = l.rows[0];
    ASSERT_EQ(row.pieces.size(), 2U);
    // The nominal cut at 2048 falls inside the ideograph that starts at 2046, so it moves to 2049,
    // the end of the 683rd character.
    EXPECT_EQ(row.pieces[0].to, 2049);
    EXPECT_EQ(row.pieces[1].from, 2049);
    EXPECT_EQ(row.pieces[1].to, 3000);
    EXPECT_FLOAT_EQ(row.pieces[1].x, 683 * 2 * kRowCell);
    EXPECT_FLOAT_EQ(row.width, 1000 * 2 * kRowCell);
    EXPECT_FALSE(row.pieces[0].l);
    EXPECT_FALSE(row.pieces[1].l);
    // One character into the second piece: 683 characters before it plus one, at 13 px each.
    EXPECT_FLOAT_EQ(xOf(w.v, l, row, 2049 + 3), 684 * 2 * kRowCell);
    EXPECT_FALSE(row.pieces[0].l);  // only the piece asked for is shaped
    EXPECT_TRUE(row.pieces[1].l);
    // One pixel past the boundary between two characters still rounds to that boundary.
    EXPECT_EQ(dispAt(w.v, l, row, 684 * 2 * kRowCell + 1), 2049 + 3);
}

// With no lead byte in the three bytes before a cut, `characterStart` leaves the cut where it is.
// The 5000 bytes therefore split into 2048, 2048 and the remaining 904.
TEST(Rows, StrayContinuationBytesNeverGrowAPiece) {
    WrapView w(50);
    w.v.wrap = false;
    LineLayout l = rowsOfText(w.v, std::string(5000, '\x80'));
    ASSERT_EQ(l.rows.size(), 1U);
    const RowLayout& row = l.rows[0];
    ASSERT_EQ(row.pieces.size(), 3U);
    EXPECT_EQ(row.pieces[0].to, 2048);
    EXPECT_EQ(row.pieces[1].to, 4096);
}

struct TrailingCase {
    const char* name;
    std::string text;
    std::string inlay;
    InlayKind kind;
    bool wrap;
    float width;
    std::string want;
    size_t rows;
};

// In the two-row case "world" takes 32.5 px and the whole inlay would reach 58.5, over the limit
// of 56. With the ellipsis the row is at 52, and one more character would again reach 58.5, so
// nothing of the inlay but its ellipsis remains. At 30 px the ellipsis needs 19.5 where 10.5 is
// left, and the inlay is dropped.
TEST(EllipsizeTrailing, Cases) {
    const TrailingCase cases[] = {
        {"fits", "abc", "0123456789", InlayKind::hostTrailing, true, 1000, "abc0123456789", 1},
        {"cut to fit", "abc", "0123456789", InlayKind::hostTrailing, true, 65, "abc0123...", 1},
        {"the ellipsis alone does not fit", "abc", "0123456789", InlayKind::hostTrailing, true, 30,
         "abc", 1},
        {"on the last row", "hello world", "xyzw", InlayKind::hostTrailing, true, 56,
         "hello world...", 2},
        {"not trailing", "abc", "0123456789", InlayKind::host, true, 65, "abc0123456789", 2},
        {"without wrap", "abc", "0123456789", InlayKind::hostTrailing, false, 65, "abc0123456789",
         1},
    };
    for (const TrailingCase& c : cases) {
        SCOPED_TRACE(c.name);
        WrapView w(c.width);
        w.v.wrap = c.wrap;
        ShownInlay in;
        in.at = static_cast<int64_t>(c.text.size());
        in.text = c.inlay;
        in.kind = c.kind;
        in.ellipsis = "...";
        w.v.inlays = {in};
        LineLayout l{.text = c.text};
        // The order is that of real use: the display text gets the inlay, the inlay is shortened,
        // and the rows are cut from the result.
        display(w.v, l);
        ellipsizeTrailing(w.v, l);
        EXPECT_EQ(l.disp, c.want);
        layoutRows(w.v, l);
        // Confirms that the shortened inlay adds no row, while the one of the other kind wraps
        // onto a second.
        EXPECT_EQ(l.rows.size(), c.rows);
        // Equal sizes mean the inlay was dropped, and then its segment must be gone as well,
        // leaving the text segment last.
        if (c.want.size() == c.text.size()) {
            EXPECT_EQ(l.segs.back().kind, SegKind::text);
        }
    }
}

}  // namespace
}  // namespace tolva::editor
