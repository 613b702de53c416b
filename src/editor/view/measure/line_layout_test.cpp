/*
 * Checks that display text and offset mapping agree, first on a table of small lines with the
 * expected bytes and offsets written out, then on random lines judged by properties: the segments
 * rebuild the display text, cover the source once, and map offsets in order and back. The last
 * tests check the face runs laid over such lines. Layouts are made by hand from a start and a
 * text, without the cache.
 */
#include "editor/view/measure/line_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/editor.h"
#include "platform/ui/element.h"

namespace tolva::editor {
namespace {

struct ToDisp {
    int64_t offset;
    bool after;
    int64_t want;
};

struct FromDisp {
    int64_t d;
    int64_t want;
};

// One line with its decorations and the results wanted. Inlays and replacements use offsets in the
// whole text, hence `start`; the offsets in `toDisp` and `fromDisp` count from the start of the
// line or of its display text.
struct DisplayCase {
    const char* name;
    std::string text;
    int64_t start;
    std::vector<ShownInlay> inlays;
    std::vector<Replacement> reps;
    std::string wantDisp;
    std::vector<ToDisp> toDisp;
    std::vector<FromDisp> fromDisp;
};

Replacement rep(int64_t start, int64_t end, std::string text) {
    Replacement r;
    r.Start = start;
    r.End = end;
    r.Text = std::move(text);
    return r;
}

// Carries a text as well as a content function, so the case fails if the text is shown in place of
// the object character.
Replacement widget(int64_t start, int64_t end) {
    Replacement r = rep(start, end, "ignored");
    r.Content = [](platform::ui::Context&, platform::ui::El, const Replacement&) {};
    return r;
}

ShownInlay inlay(int64_t at, std::string text, InlayKind kind = InlayKind::host) {
    ShownInlay in;
    in.at = at;
    in.text = std::move(text);
    in.kind = kind;
    return in;
}

// Puts the next character at column 256, the first where a tab is a single space; at a tab size of
// 4 the usual stop would make it four.
const std::string k256(256, 'a');

// A row ends with two lists: {source offset, after, display offset} and {display offset, source
// offset}. In the row giving "ab<R>f", the inlay at 2 stands before the replacement of [2, 5), the
// one at 3 is swallowed by it, and the one at 5 follows it. Offset 5 then gives 5 for both sides,
// because the text "f" starts there and is found before the inlay.
std::vector<DisplayCase> displayCases() {
    return {
        {"tab at column 0", "\tx", 0, {}, {}, "    x", {{1, false, 4}}, {{1, 0}, {2, 0}, {3, 1}}},
        {"tab at column 3", "abc\t", 0, {}, {}, "abc ", {{4, false, 4}}, {}},
        {"tab at column 256", k256 + "\t\tz", 0, {}, {}, k256 + "  z", {{258, false, 258}}, {}},
        {"tab after a two-byte letter",
         "\xC3\xA9\tz",
         0,
         {},
         {},
         "\xC3\xA9   z",
         {{3, false, 5}},
         {}},
        {"letter tab letter",
         "a\tb",
         0,
         {},
         {},
         "a   b",
         {{2, false, 4}, {2, true, 4}, {1, false, 1}},
         {{2, 1}, {3, 2}, {4, 2}, {9, 3}}},
        {"inline inlay at the line end",
         "hello",
         100,
         {inlay(105, "::x")},
         {},
         "hello::x",
         {{5, false, 5}, {5, true, 8}, {4, true, 4}},
         {{6, 5}, {8, 5}}},
        {"ghost at the line end",
         "hello",
         0,
         {inlay(5, "::x", InlayKind::suggestion)},
         {},
         "hello::x",
         {{5, false, 5}, {5, true, 5}},
         {}},
        {"trailing inlay at the line end",
         "hello",
         0,
         {inlay(5, "::x", InlayKind::hostTrailing)},
         {},
         "hello::x",
         {{5, false, 5}, {5, true, 5}},
         {}},
        {"inlay inside the line",
         "hello",
         0,
         {inlay(2, "[]")},
         {},
         "he[]llo",
         {{2, false, 4}, {2, true, 4}, {1, false, 1}},
         {{2, 2}, {3, 2}, {4, 2}, {5, 3}}},
        {"replacement over [2, 6)",
         "abcdefgh",
         0,
         {},
         {rep(2, 6, "X")},
         "abXgh",
         {{2, false, 2},
          {3, false, 2},
          {5, false, 2},
          {3, true, 3},
          {5, true, 3},
          {6, false, 3},
          {6, true, 3},
          {7, false, 4}},
         {{2, 2}, {3, 6}, {4, 7}}},
        {"wide replacement snaps at half",
         "ab\tc",
         0,
         {},
         {rep(0, 2, "WXYZ")},
         "WXYZ    c",
         {},
         {{1, 0}, {2, 0}, {3, 2}, {4, 2}, {6, 2}, {7, 3}, {8, 3}}},
        {"widget",
         "abcdef",
         0,
         {},
         {widget(1, 3)},
         "a\xEF\xBF\xBC"
         "def",
         {{2, true, 4}},
         {{1, 1}, {2, 1}, {3, 3}, {4, 3}}},
        {"replacement begun a line earlier",
         "xyz",
         10,
         {},
         {rep(5, 12, "R")},
         "z",
         {{0, false, 0}, {1, true, 0}, {2, false, 0}},
         {{0, 2}}},
        {"inlays in and at the end of a replaced range",
         "abcdef",
         0,
         {inlay(2, "<"), inlay(3, "!"), inlay(5, ">")},
         {rep(2, 5, "R")},
         "ab<R>f",
         {{2, false, 3}, {5, false, 5}, {5, true, 5}},
         {{3, 2}, {4, 5}, {5, 5}}},
        {"empty line with an inlay",
         "",
         7,
         {inlay(7, "hint")},
         {},
         "hint",
         {{0, false, 0}, {0, true, 4}},
         {{2, 0}}},
    };
}

TEST(Display, CasesOfTextOffsetsAndBack) {
    for (const DisplayCase& c : displayCases()) {
        SCOPED_TRACE(c.name);
        LineLayout l{.start = c.start, .text = c.text};
        // The table's widths assume this tab size of 4: a tab after one letter fills columns 1 to
        // 3.
        display(l, c.inlays, c.reps, 4);
        EXPECT_EQ(l.disp, c.wantDisp);
        for (const ToDisp& t : c.toDisp)
            EXPECT_EQ(l.toDisp(t.offset, t.after), t.want)
                << "toDisp(" << t.offset << ", " << t.after << ")";
        for (const FromDisp& f : c.fromDisp)
            EXPECT_EQ(l.fromDisp(f.d), f.want) << "fromDisp(" << f.d << ")";
    }
}

TEST(Display, PlainLineKeepsNoSegments) {
    LineLayout l{.text = "no tabs here"};
    display(l, {}, {}, 4);
    EXPECT_EQ(l.disp, l.text);
    EXPECT_TRUE(l.segs.empty());
    EXPECT_EQ(l.toDisp(3, true), 3);
    // Without segments the offset is only clamped, here to the 12 bytes of the text.
    EXPECT_EQ(l.fromDisp(99), 12);
}

TEST(Display, LetterTabLetterSegments) {
    LineLayout l{.text = "a\tb"};
    display(l, {}, {}, 4);
    // The tab's segment starts at 1 and ends where "b" starts, at 4, so its width of three spaces
    // is seen only through its neighbour.
    std::vector<DispSeg> want = {{.disp = 0, .from = 0, .to = 1},
                                 {.disp = 1, .from = 1, .to = 2, .kind = SegKind::tab},
                                 {.disp = 4, .from = 2, .to = 3}};
    EXPECT_EQ(l.segs, want);
}

TEST(Display, InvalidByteIsOneColumn) {
    LineLayout l{.text = "\xFF\t"};
    display(l, {}, {}, 4);
    // The malformed byte is kept as it is and counts as column 0, leaving three spaces up to the
    // stop at 4.
    EXPECT_EQ(l.disp, "\xFF   ");
}

// What each segment must show, checked against the segment list itself.
std::string expectedDisp(const LineLayout& l, std::span<const ShownInlay> inlays) {
    std::string out;
    for (size_t i = 0; i < l.segs.size(); i++) {
        const DispSeg& s = l.segs[i];
        // Each segment has to start exactly where the text of those before it ended.
        EXPECT_EQ(static_cast<int64_t>(out.size()), s.disp);
        switch (s.kind) {
            case SegKind::text:
                out +=
                    l.text.substr(static_cast<size_t>(s.from), static_cast<size_t>(s.to - s.from));
                break;
            case SegKind::tab: {
                const int64_t next = i + 1 < l.segs.size() ? l.segs[i + 1].disp
                                                           : static_cast<int64_t>(l.disp.size());
                // Takes the width from the segments, so this proves that a tab shows only spaces,
                // not that it reaches the right stop; the table covers the stops.
                out.append(static_cast<size_t>(next - s.disp), ' ');
                break;
            }
            case SegKind::inlay:
                out += inlays[static_cast<size_t>(s.inlay)].text;
                break;
            case SegKind::replacement: {
                const Replacement& r = l.reps[static_cast<size_t>(s.rep)];
                // Reads the text alone, which is enough because the random lines hold no widgets.
                out += r.Start < l.start ? "" : r.Text;
                break;
            }
        }
    }
    return out;
}

// Writes each segment as display start, kind number and source range, for the message of a failed
// check.
std::string segsOf(const LineLayout& l) {
    std::string out;
    for (const DispSeg& s : l.segs)
        out += "{" + std::to_string(s.disp) + " " + std::to_string(static_cast<int>(s.kind)) +
               " [" + std::to_string(s.from) + "," + std::to_string(s.to) + ")}";
    return out;
}

// Whether a segment touching display offset `d` begins or ends at source `at`.
bool endsAt(const LineLayout& l, int64_t d, int64_t at) {
    for (size_t i = 0; i < l.segs.size(); i++) {
        const DispSeg& s = l.segs[i];
        const int64_t next =
            i + 1 < l.segs.size() ? l.segs[i + 1].disp : static_cast<int64_t>(l.disp.size());
        // Both ends count, so when segments meet at `d`, or invisible ones lie there, each of them
        // can supply the match.
        if (s.disp <= d && d <= next && (s.from == at || s.to == at)) return true;
    }
    return false;
}

TEST(Display, RandomLinesRoundTripThroughTheirSegments) {
    for (uint64_t seed : tolva::testing::seeds(1, 300)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        // A start other than 0 catches places that mix up offsets in the text with offsets in the
        // line.
        const int64_t start = rng.below(3) * 10;
        std::string text;
        const int64_t chars = rng.below(20);
        for (int64_t i = 0; i < chars; i++)
            text += rng.pick<std::string>({"a", "\t", " ", "\xC3\xA9", "\xE4\xB8\x80"});
        const auto len = static_cast<int64_t>(text.size());
        // Starts of characters plus the end of the line. Ranges and inlays are placed only here,
        // so they do not cut a multi-byte character, and an empty line still has one bound.
        std::vector<int64_t> bounds;
        for (int64_t i = 0; i <= len; i++)
            if (i == len ||
                utf8::isRuneStart(static_cast<unsigned char>(text[static_cast<size_t>(i)])))
                bounds.push_back(i);
        auto anyBound = [&] {
            return bounds[static_cast<size_t>(rng.below(static_cast<int64_t>(bounds.size())))];
        };
        std::vector<Replacement> reps;
        size_t i = 0;
        const auto count = static_cast<int64_t>(bounds.size());
        if (count > 1 && rng.chance(0.3)) {  // begun on an earlier line
            i = static_cast<size_t>(1 + rng.below(count - 1));
            // Starts three bytes before the line. Its text must not show here, though the source
            // up to bounds[i] is still replaced.
            reps.push_back(rep(start - 3, start + bounds[i], rng.text(rng.below(3), "RS")));
        }
        // Each range begins at or after the end of the previous one, which keeps them sorted and
        // disjoint as display requires, while letting them touch.
        while (static_cast<int64_t>(i) + 1 < count) {
            if (!rng.chance(0.2)) {
                i++;
                continue;
            }
            const int64_t room = count - 1 - static_cast<int64_t>(i);
            // Covers one to three characters; `room` keeps the end within the bounds.
            const size_t j = i + static_cast<size_t>(1 + rng.below(std::min<int64_t>(3, room)));
            reps.push_back(rep(start + bounds[i], start + bounds[j], rng.text(rng.below(4), "RS")));
            i = j;
        }
        std::vector<ShownInlay> inlays;
        for (int64_t k = rng.below(4); k > 0; k--)
            inlays.push_back(inlay(start + anyBound(), rng.text(1 + rng.below(3), "ij"),
                                   static_cast<InlayKind>(rng.pick<int>({0, 1, 3}))));
        // Random positions come unordered, and the builder's single pass over the inlays would
        // drop one that came after a later offset.
        std::ranges::stable_sort(inlays, {}, &ShownInlay::at);

        LineLayout l{.start = start, .text = text};
        display(l, inlays, reps, 1 + static_cast<int>(rng.below(8)));
        // A line without tabs or decorations maps offsets to themselves and has no segments to
        // check.
        if (l.segs.empty()) continue;
        EXPECT_EQ(expectedDisp(l, inlays), l.disp);

        // The source is covered once, in order, by text, tabs and replacements.
        int64_t covered = 0;
        for (const DispSeg& s : l.segs) {
            if (s.kind == SegKind::inlay) {
                // An inlay stands for no source, so it must sit exactly where coverage has got to
                // and leave it unchanged.
                EXPECT_EQ(s.from, covered);
                continue;
            }
            EXPECT_EQ(s.from, covered);
            covered = s.to;
        }
        EXPECT_EQ(covered, len);

        int64_t lastBefore = 0, lastAfter = 0;
        for (int64_t o : bounds) {
            const int64_t before = l.toDisp(o, false), after = l.toDisp(o, true);
            // Moving right in the source must not move left on the display, on either side, and
            // the side before an inlay must not lie beyond the side after it.
            EXPECT_LE(lastBefore, before) << o;
            EXPECT_LE(lastAfter, after) << o;
            EXPECT_LE(before, after) << o;
            lastBefore = before;
            lastAfter = after;
            const Replacement* inside = nullptr;
            for (const Replacement& r : reps)
                if (std::max<int64_t>(r.Start - start, 0) <= o && o <= r.End - start) inside = &r;
            for (int64_t d : {before, after}) {
                const int64_t back = l.fromDisp(d);
                if (inside == nullptr) {
                    // Away from replacements the way there and back is exact, even at tabs and
                    // inlays, since a bound lies at the edge of a tab and an inlay returns its own
                    // offset.
                    EXPECT_EQ(back, o) << "offset " << o << " display " << d;
                } else {
                    // Replaced text maps to an end of its replacement or, where
                    // invisible replacements meet, of a segment shown at the same place.
                    const int64_t lo = std::max<int64_t>(inside->Start - start, 0),
                                  hi = inside->End - start;
                    EXPECT_TRUE(back == lo || back == hi || endsAt(l, d, back))
                        << "offset " << o << " gave " << back << " in " << segsOf(l);
                }
            }
        }
    }
}

TEST(FacesOf, WidgetsAreObjectsOfTheirWidthOrALineHeight) {
    ViewState v;
    v.lineHeight = 20;
    for (const float width : {0.F, 30.F}) {
        LineLayout l{.text = "ab"};
        Replacement w = widget(0, 1);
        w.Width = width;
        display(l, {}, std::vector<Replacement>{w}, 4);
        std::vector<FaceRun> runs;
        facesOf(v, l, runs);
        // The object character takes three bytes in UTF-8, so the run ends at 3. The "b" after it
        // has no run of its own, and a width of 0 falls back to the line height of 20.
        const std::vector<FaceRun> want = {{.end = 3, .obj = width > 0 ? width : 20}};
        EXPECT_EQ(runs, want) << width;
    }
}

TEST(FacesOf, TokenFacesOverDisplayOffsets) {
    ViewState v;
    v.styled = true;
    v.faces[static_cast<size_t>(TokenKind::Keyword)] = Face::bold;
    LineLayout l{.text = "if\tx = yy"};
    // The keyword ends at source offset 2, which is display offset 4 because the inlay adds two
    // bytes; the second token ends at 9, the end of the display text at 13.
    l.toks = {{.End = 2, .Kind = TokenKind::Keyword}, {.End = 9, .Kind = TokenKind::Text}};
    display(l, std::vector<ShownInlay>{inlay(1, "::")}, std::vector<Replacement>{rep(7, 9, "Y")},
            4);
    ASSERT_EQ(l.disp, "i::f    x = Y");
    std::vector<FaceRun> runs;
    facesOf(v, l, runs);
    // The inlay inside the keyword is in the base face; the replacement takes
    // the face of the token at its start.
    const std::vector<FaceRun> want = {
        {.end = 1, .face = Face::bold}, {.end = 3}, {.end = 4, .face = Face::bold}, {.end = 13}};
    EXPECT_EQ(runs, want);

    // The same vector is passed again, so this also shows that runs from an earlier call are
    // cleared.
    v.styled = false;
    facesOf(v, l, runs);
    EXPECT_TRUE(runs.empty());
}

}  // namespace
}  // namespace tolva::editor
