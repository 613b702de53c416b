#include "editor/view/measure/measure_wraps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/editor.h"
#include "editor/state.h"
#include "editor/view/measure/line_layout.h"
#include "editor/view/measure/line_view.h"
#include "editor/view/measure/rows.h"
#include "editor/view/measure/view_testing.h"
#include "editor/view/measure/wrap_rows.h"
#include "editor/view/widget.h"
#include "platform/text/fake_text_system.h"
#include "platform/ui/element.h"
#include "platform/ui/harness.h"

namespace tolva::editor {
namespace {

using std::chrono::nanoseconds;

rope::Text linesOf(int64_t count, const std::string& line) {
    std::string s;
    for (int64_t i = 0; i < count; i++)
        s += line + "\n";
    if (!s.empty()) s.pop_back();
    return rope::Text().Replace(0, 0, s);
}

// Row counts from a list, each measurement taking a microsecond of a manual clock.
struct WrapMeasuring {
    explicit WrapMeasuring(int64_t lines) : text(linesOf(lines, "x")) { counts.reset(lines, true); }

    bool run(int64_t anchor, nanoseconds budget, std::vector<LineSpan> hidden = {}) {
        return measureWraps(counts, scan, text, hidden, anchor, budget, clock,
                            [this](int64_t line, int64_t, std::string_view) {
                                measured.push_back(line);
                                clock.advance(nanoseconds(1000));
                                return int64_t{2};
                            });
    }

    rope::Text text;
    WrapRows counts;
    WrapScan scan;
    ManualClock clock;
    std::vector<int64_t> measured;
};

TEST(MeasureWraps, AnchorWindowIsAlwaysDone) {
    WrapMeasuring m(10'000);
    EXPECT_FALSE(m.run(5000, nanoseconds(0)));
    for (int64_t line = 4800; line < 5200; line++)
        EXPECT_TRUE(m.counts.measured(line)) << line;
    EXPECT_FALSE(m.counts.measured(4799));
    EXPECT_FALSE(m.counts.measured(5200));
    // A budget of 0 goes on for one stretch of 256 lines beyond it.
    EXPECT_EQ(m.scan.at, 256);
    EXPECT_EQ(m.counts.known(), 400 + 256);
}

TEST(MeasureWraps, OnwardStopsAtTheFirstCheckPastTheBudget) {
    WrapMeasuring m(10'000);
    // 300 µs: the check after 256 lines (256 µs) goes on, the one after 512 stops.
    EXPECT_FALSE(m.run(0, nanoseconds(300'000)));
    EXPECT_EQ(m.scan.at, 512);
    m.measured.clear();
    EXPECT_FALSE(m.run(0, nanoseconds(300'000)));
    EXPECT_EQ(m.measured.front(), 512);  // resumes where it stopped
    for (int i = 0; i < 100 && !m.run(0, nanoseconds(300'000)); i++) {
    }
    EXPECT_EQ(m.counts.known(), 10'000);
    EXPECT_EQ(m.counts.before(10'000), 10'000);
    m.measured.clear();
    EXPECT_TRUE(m.run(0, nanoseconds(300'000)));
    EXPECT_TRUE(m.measured.empty());
}

TEST(MeasureWraps, LongLinesLookAtTheClockSooner) {
    WrapMeasuring m(0);
    m.text = linesOf(1000, std::string(40'000, 'x'));
    m.counts.reset(1000, true);
    // The window is two lines of 64 KiB either way; then a look after every second line.
    EXPECT_FALSE(m.run(0, nanoseconds(5000)));
    EXPECT_EQ(m.scan.at, 6);
}

TEST(MeasureWraps, HiddenLinesAreSkippedAndNewSpansStartAgain) {
    WrapMeasuring m(1000);
    const std::vector<LineSpan> hidden = {{10, 989}};
    EXPECT_TRUE(m.run(0, nanoseconds(1'000'000'000), hidden));
    EXPECT_EQ(m.counts.known(), 20);
    EXPECT_FALSE(m.counts.measured(500));
    m.measured.clear();
    EXPECT_FALSE(m.run(0, nanoseconds(0), {{10, 20}}));  // unfolded: from the top again
    EXPECT_EQ(m.measured.front(), 21);
    EXPECT_EQ(m.scan.at, 267);
    EXPECT_GT(m.counts.known(), 20);
}

TEST(MeasureWraps, OffIsAlwaysDone) {
    WrapMeasuring m(100);
    m.counts.reset(100, false);
    EXPECT_TRUE(m.run(0, nanoseconds(0)));
    EXPECT_TRUE(m.measured.empty());
}

TEST(MeasureWraps, EstimatesShowTabsAndWidgets) {
    platform::text::FakeTextSystem sys;
    ViewState v;
    setTextSystem(v, &sys);
    setStyle(v, {}, 4, 1.5, 1);
    v.wrap = true;
    v.wrapWidth = 65;  // ten cells
    v.text = rope::Text().Replace(0, 0, "abcdefgh\nabcd\tefgh\nab");
    EXPECT_EQ(estimateRows(v, 0), 1);
    EXPECT_EQ(estimateRows(v, 1), 2);  // the tab's four spaces push it over
    Replacement r;
    r.Start = 19;
    r.End = 20;
    r.Content = [](platform::ui::Context&, platform::ui::El, const Replacement&) {};
    r.Width = 100;
    v.repls = {r};
    v.replCross = {false};
    EXPECT_EQ(estimateRows(v, 2), 2);
    // The widget's run does not stay behind in the layout reused for the next line.
    EXPECT_EQ(estimateRows(v, 0), 1);
}

// Lines told apart by their bytes alone count what their display text laid
// out counts: tabs at every column, wide characters, lengths about the wrap
// width, a tab size of 1 and of 8, and a line holding an inlay.
TEST(MeasureWraps, EstimatesFromBytesMatchTheDisplayText) {
    platform::text::FakeTextSystem sys;
    for (uint64_t seed : tolva::testing::seeds(1, 40)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        ViewState v;
        setTextSystem(v, &sys);
        setStyle(v, {}, static_cast<int>(rng.pick({1, 4, 8})), 1.5, 1);
        v.wrap = true;
        v.wrapWidth = 65;  // ten cells
        std::string text;
        for (int i = 0; i < 60; i++) {
            text += rng.pick({std::string("a"), std::string("\t"), std::string(" "),
                              std::string("\xE6\xB3\xA8")});
            text.append(static_cast<size_t>(rng.below(8)), 'b');
            text += rng.below(3) == 0 ? "\n" : "";
        }
        v.text = rope::Text().Replace(0, 0, text);
        if (rng.below(2) == 0) {
            ShownInlay in;
            in.at = v.text.LineEnd(0);
            in.text = "inlay";
            v.inlays = {in};
        }
        for (int64_t line = 0; line < v.text.LineCount(); line++) {
            LineLayout l;
            l.n = line;
            l.start = v.text.LineStart(line);
            l.text = v.text.Slice(l.start, v.text.LineEnd(line));
            display(v, l);
            const auto laidOut = static_cast<int64_t>(wrapBreaks(v, l.disp, {}, false).size()) + 1;
            EXPECT_EQ(estimateRows(v, line), laidOut) << "line " << line << ": " << l.text;
        }
    }
}

TEST(MeasureWraps, TheViewLaysStyledLinesOutInFull) {
    platform::text::FakeTextSystem sys;
    Editor e;
    setTextSystem(e.view, &sys);
    e.init(NewBuffer("aaa bbb\naaa bbb\naaa bbb"), {}, {});
    setWrap(e.view, true, 60);  // the base font's 6.5 px cells fit a line
    LineStyle big;
    big.Line = 1;
    big.Font.size = 26;  // 13 px cells: "aaa " and "bbb"
    e.setLineStyles({big});
    refreshLineHeights(e.view);
    ManualClock clock;
    EXPECT_TRUE(measureWraps(e.view, 0, nanoseconds(0), clock));
    const WrapRows& wraps = e.view.layout->lineHeights().wraps;
    EXPECT_EQ(wraps.known(), 3);
    EXPECT_EQ(wraps.extra(0), 0);
    EXPECT_EQ(wraps.extra(1), 1);
    EXPECT_EQ(wraps.extra(2), 0);
    EXPECT_FALSE(lineViewOf(e.view)->cache().has(0));  // plain lines are only estimated
}

// The editors of one window share the time its frame has spare for measuring
// ahead: once an element painted before them spent it, each still moves on
// by one stretch of 256 lines a frame, and no further.
TEST(MeasureWraps, EditorsOfAWindowShareItsSpareTime) {
    std::string text;
    for (int i = 0; i < 5000; i++)
        text += "x\n";
    std::vector<State> states(4);
    for (State& s : states) {
        s.Document = NewBuffer(text);
        s.SoftWrap = true;
    }
    platform::ui::Harness h(
        [&](platform::ui::Context& c) {
            platform::ui::El col = platform::ui::column().child(
                platform::ui::painter([](platform::ui::Painter&, const platform::ui::PaintArgs& a) {
                    while (a.spare() > Clock::Duration::zero()) {
                    }
                }).height(1));
            for (State& s : states)
                col.child(View(c, s).grow());
            return col;
        },
        {800, 800});
    for (int frame = 0; frame < 3; frame++) {
        std::vector<int64_t> before;
        for (State& s : states)
            before.push_back(s.editor->lineHeights().wraps.known());
        h.window().requestFrame();
        h.frame();
        for (size_t i = 0; i < states.size(); i++)
            EXPECT_EQ(states[i].editor->lineHeights().wraps.known(), before[i] + 256)
                << "editor " << i << ", frame " << frame;
    }
    // The rest comes in later steps, which the window is woken for.
    EXPECT_TRUE(h.window().wakeAt().has_value());
}

// A soft-wrapped view in an 800 x 600 harness of `count` lines of `line`,
// each with its break.
struct WrappedView {
    static State wrapped(int count, const std::string& line) {
        std::string text;
        for (int i = 0; i < count; i++)
            text += line + "\n";
        State s;
        s.Document = NewBuffer(text);
        s.SoftWrap = true;
        return s;
    }
    WrappedView(int count, const std::string& line)
        : s(wrapped(count, line)),
          h([this](platform::ui::Context& c) { return View(c, s).grow(); }, {800, 600}) {}
    State s;
    platform::ui::Harness h;
};

// A narrower window measures every line again, not only those around the
// anchor: the painter goes on from the view's scan, which the reset moved back.
TEST(MeasureWraps, APaintedViewMeasuresAgainAfterAResize) {
    WrappedView v(3000, "aaaa bbbb cccc dddd");
    State& s = v.s;
    platform::ui::Harness& h = v.h;
    const WrapRows* wraps = nullptr;
    // Frames a tenth of a second apart, the onward steps' pace, until every
    // line is measured.
    auto settle = [&] {
        h.frame();
        wraps = &s.editor->lineHeights().wraps;
        for (int i = 0; i < 1000 && wraps->known() < wraps->lines(); i++)
            h.step(std::chrono::milliseconds(100));
    };
    settle();
    ASSERT_EQ(wraps->known(), 3001);
    EXPECT_EQ(wraps->extra(2500), 0);
    h.resize({120, 600});
    settle();
    EXPECT_EQ(wraps->known(), 3001);
    EXPECT_GT(wraps->extra(2500), 0);
}

// A key's frame leaves the onward step for later: the next step is a gap
// after the key, so the frame that shows it measures one stretch at most.
TEST(MeasureWraps, AKeysFrameTakesNoOnwardStep) {
    WrappedView v(200000, "x");
    State& s = v.s;
    platform::ui::Harness& h = v.h;
    h.frame();
    h.click(platform::ui::Point{100, 100});  // the editor takes the keys
    const WrapRows& wraps = s.editor->lineHeights().wraps;
    ASSERT_LT(wraps.known(), wraps.lines()) << "the text outlasts one step";
    // A step is due again when the key comes, before any frame draws.
    h.clock().advance(std::chrono::milliseconds(100));
    const int64_t before = wraps.known();
    h.type("y");  // draws its frame
    EXPECT_LE(wraps.known(), before + 256);
    h.step(std::chrono::milliseconds(100));
    EXPECT_GT(wraps.known(), before + 256) << "the step comes after the gap";
}

// Before any line is measured, lines of one length already stand where
// measuring puts them; other texts guess the rows of their average line.
TEST(MeasureWraps, UnmeasuredLinesCountTheGuess) {
    struct Case {
        std::string line;
        int64_t lines;
        float width;
        int64_t guess;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc", 300, 65, 1},  // ten cells: two rows each
        {"aaaa bbbb", 300, 65, 0},       // fits
        {"aaaa bbbb cccc dddd eeee ffff", 300, 65, 2},
        {"", 300, 65, 0},
        {"aaaa bbbb cccc", 300, 130, 0},
    };
    platform::text::FakeTextSystem sys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + " at " + std::to_string(c.width));
        Editor e;
        setTextSystem(e.view, &sys);
        e.init(NewBuffer(linesOf(c.lines, c.line).String()), {}, {});
        setWrap(e.view, true, c.width);
        WrapRows& wraps = e.view.layout->lineHeights().wraps;
        EXPECT_EQ(wraps.guess(), c.guess);
        EXPECT_EQ(wraps.known(), 0);
        const int64_t guessed = wraps.before(c.lines);
        ManualClock clock;
        EXPECT_TRUE(measureWraps(e.view, 0, std::chrono::hours(1), clock));
        EXPECT_EQ(wraps.before(c.lines), guessed);
    }
}

// Measured in steps between random edits that split, join and change lines,
// every line ends up counting what a full measurement of the last text
// counts, and a line not measured meanwhile counts the guess.
TEST(MeasureWraps, GuessedThenMeasuredMatchesAFullMeasurement) {
    platform::text::FakeTextSystem sys;
    for (uint64_t seed : tolva::testing::seeds(1, 30)) {
        TOLVA_SEED_TRACE(seed);
        tolva::testing::TestRng rng(seed);
        auto words = [&rng] {
            std::string s;
            for (int64_t w = rng.below(7); w > 0; w--)
                s += std::string(static_cast<size_t>(rng.between(1, 6)), 'a') + " ";
            return s;
        };
        std::string text;
        for (int64_t i = rng.between(1, 700); i > 0; i--)
            text += words() + "\n";
        Editor e;
        setTextSystem(e.view, &sys);
        e.init(NewBuffer(text), {}, {});
        setWrap(e.view, true, 65);
        ManualClock clock;
        WrapRows& wraps = e.view.layout->lineHeights().wraps;
        for (int step = 0; step < 12; step++) {
            const int64_t lines = e.view.text.LineCount();
            measureWraps(e.view, rng.below(lines), nanoseconds(0), clock);
            const int64_t len = e.view.text.Len();
            const int64_t a = rng.between(0, len), b = std::min(len, a + rng.below(80));
            std::string put = rng.below(2) == 0 ? words() : words() + "\n" + words();
            testing::editBuffer(*e.view.buf, {{a, b, put}});
            e.sync();
            const int64_t line = rng.below(e.view.text.LineCount());
            if (!wraps.measured(line)) {
                EXPECT_EQ(wraps.extra(line), wraps.guess()) << "line " << line;
            }
        }
        EXPECT_TRUE(measureWraps(e.view, 0, std::chrono::hours(1), clock));
        const int64_t lines = e.view.text.LineCount();
        ASSERT_EQ(wraps.lines(), lines);
        int64_t sum = 0;
        for (int64_t line = 0; line < lines; line++) {
            ASSERT_EQ(wraps.before(line), sum) << "line " << line;
            const int64_t rows = estimateRows(e.view, line);
            EXPECT_EQ(wraps.extra(line), rows - 1) << "line " << line;
            sum += rows - 1;
        }
        EXPECT_EQ(wraps.before(lines), sum);
    }
}

}  // namespace
}  // namespace tolva::editor
