#include "platform/ui/virtual_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

constexpr float kView = 300;
constexpr float kEstimate = 24;

// A list of rows whose heights only their content knows, 300 pixels high.
struct MeasuredList {
    // Declared before the harness, whose first frame reads them.
    std::vector<float> heights;  // what each row's content is
    std::vector<float> known;    // what the list can know: the height when last built
    std::set<std::size_t> built;
    float overscan = 100;
    Harness h{[this](Context&) {
                  built.clear();
                  ListRows rows;
                  rows.count = heights.size();
                  rows.estimate = kEstimate;
                  rows.overscan = overscan;
                  auto build = [this](std::size_t i) {
                      built.insert(i);
                      known[i] = heights[i];
                      return box().height(heights[i]);
                  };
                  auto key = [](std::size_t i) { return Key(7'000'000 + i); };
                  rows.build = build;
                  rows.key = key;
                  return column().child(virtualList("list", rows).height(kView));
              },
              {400, 600}};

    explicit MeasuredList(std::vector<float> hs)
        : heights(std::move(hs)), known(heights.size(), kEstimate) {
        settle();
    }
    // Frames until the list has measured what it shows.
    void settle() {
        for (int i = 0; i < 10 && (i == 0 || h.window().needsBuild()); ++i) {
            h.window().rebuild();
            h.frame();
        }
        ASSERT_FALSE(h.window().needsBuild());
    }
    double offset() {
        Context c(h.window());
        return listPosition(c, "list").offset;
    }
    std::vector<double> tops() const {
        std::vector<double> t(known.size() + 1, 0);
        for (std::size_t i = 0; i < known.size(); ++i)
            t[i + 1] = t[i] + known[i];
        return t;
    }
    float screenY(std::size_t row) { return h.rect(Key(7'000'000 + row)).y; }
};

// Random measured heights, scrolls and height changes over 100,000 rows:
// the rows built and where they lie agree with prefix sums of what the list
// could know, and a change above the view leaves the first row in view where
// it was.
TEST(VirtualList, MeasuredRowsAgreeWithAPrefixSumModel) {
    for (auto seed : testing::seeds(1, 3)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        std::vector<float> hs(100'000);
        for (float& x : hs)
            x = float(rng.between(8, 80));
        MeasuredList l(hs);
        for (int64_t step = 0; step < testing::steps(60); ++step) {
            std::vector<double> tops = l.tops();
            double off = l.offset();
            double maxOffset = std::max(0.0, tops.back() - kView);
            std::size_t anchor =
                std::size_t(std::upper_bound(tops.begin(), tops.end(), off) - tops.begin()) - 1;
            float anchorY = l.screenY(anchor);
            bool changedAbove = false;
            switch (rng.below(4)) {
                case 0:  // a wheel turn
                    l.h.wheel({10, 10}, {0, float(rng.between(-900, 900))});
                    break;
                case 1:  // a jump through the keys
                    l.h.click(Point{10, 10});
                    l.h.key(rng.pick({keys::PageDown, keys::PageUp, keys::End, keys::Home}));
                    break;
                default: {  // rows built above the view grow or shrink
                    std::size_t from = *l.built.begin();
                    for (std::size_t i = from; i < anchor; ++i) {
                        if (!rng.chance(0.5)) continue;
                        l.heights[i] = float(rng.between(8, 80));
                        changedAbove = true;
                    }
                    l.h.window().rebuild();
                }
            }
            l.settle();
            tops = l.tops();
            off = l.offset();
            ASSERT_EQ(off, std::floor(off));
            maxOffset = std::max(0.0, tops.back() - kView);
            ASSERT_LE(off, maxOffset);
            if (changedAbove && off < maxOffset) {
                ASSERT_EQ(l.screenY(anchor), anchorY);
            }
            // The rows built: those within the overscan of the view.
            auto rowAt = [&](double y) {
                if (y <= 0) return std::size_t(0);
                auto it = std::upper_bound(tops.begin(), tops.end(), y);
                return std::min(l.heights.size() - 1, std::size_t(it - tops.begin()) - 1);
            };
            std::size_t first = rowAt(off - l.overscan), last = rowAt(off + kView + l.overscan);
            ASSERT_EQ(*l.built.begin(), first);
            ASSERT_EQ(*l.built.rbegin(), last);
            ASSERT_EQ(l.built.size(), last - first + 1);
            for (std::size_t i : l.built) {
                Rect r = l.h.rect(Key(7'000'000 + i));
                ASSERT_EQ(double(r.y), tops[i] - off) << "row " << i;
                ASSERT_EQ(r.h, l.heights[i]) << "row " << i;
            }
        }
    }
}

// Ten million rows: the end is reached and every row there lies on whole
// pixels, flush with the next.
TEST(VirtualList, TenMillionRowsScrollToTheEndInWholePixels) {
    std::set<std::size_t> built;
    Harness h(
        [&](Context&) {
            built.clear();
            ListRows rows;
            rows.count = 10'000'000;
            rows.rowHeight = 21;
            rows.overscan = 0;
            auto build = [&](std::size_t i) {
                built.insert(i);
                return box();
            };
            auto key = [](std::size_t i) { return Key(9'000'000'000 + i); };
            rows.build = build;
            rows.key = key;
            return column().child(virtualList("list", rows).height(kView));
        },
        {400, 600});
    h.click(Point{10, 10});
    h.key(keys::End);
    ASSERT_EQ(*built.rbegin(), 9'999'999u);
    Rect last = h.rect(Key(9'000'000'000 + 9'999'999));
    EXPECT_EQ(last.bottom(), kView);
    for (std::size_t i : built) {
        Rect r = h.rect(Key(9'000'000'000 + i));
        EXPECT_EQ(r.y, std::floor(r.y)) << i;
        if (i + 1 < 10'000'000) {
            EXPECT_EQ(r.bottom(), h.rect(Key(9'000'000'000 + i + 1)).y) << i;
        }
    }
    // A wheel turn of one pixel moves the rows by one pixel.
    float before = last.y;
    h.wheel({10, 10}, {0, -1});
    EXPECT_EQ(h.rect(Key(9'000'000'000 + 9'999'999)).y, before + 1);
}

TEST(VirtualList, PagingKeysAndScrollToWithAlignment) {
    std::ptrdiff_t scrollTo = -1;
    RowAlign align = RowAlign::Nearest;
    Harness h(
        [&](Context&) {
            ListRows rows;
            rows.count = 1000;
            rows.rowHeight = 20;
            auto build = [](std::size_t) { return box(); };
            rows.build = build;
            rows.scrollTo = scrollTo;
            rows.align = align;
            return column().child(virtualList("list", rows).height(kView));
        },
        {400, 600});
    auto offset = [&] {
        Context c(h.window());
        return listPosition(c, "list").offset;
    };
    h.click(Point{10, 10});
    struct KeyCase {
        KeyCode key;
        double expect;
    };
    const KeyCase keysCases[] = {
        {keys::PageDown, 300},    {keys::PageDown, 600},         {keys::PageUp, 300},
        {keys::End, 20000 - 300}, {keys::PageDown, 20000 - 300}, {keys::Home, 0},
        {keys::PageUp, 0},
    };
    for (const KeyCase& k : keysCases) {
        h.key(k.key);
        EXPECT_EQ(offset(), k.expect) << "key " << k.key;
    }
    struct AlignCase {
        std::ptrdiff_t row;
        RowAlign align;
        double expect;
    };
    const AlignCase alignCases[] = {
        {100, RowAlign::Start, 2000},
        {100, RowAlign::Nearest, 2000},             // in view already
        {120, RowAlign::Nearest, 2400 + 20 - 300},  // below: its bottom at the view's
        {50, RowAlign::Nearest, 1000},              // above: its top at the view's
        {50, RowAlign::Center, 1000 + 10 - 150},
        {50, RowAlign::End, 1000 + 20 - 300},
        {0, RowAlign::End, 0},  // clamped to the list
        {999, RowAlign::Start, 20000 - 300},
    };
    for (const AlignCase& a : alignCases) {
        scrollTo = a.row;
        align = a.align;
        h.window().rebuild();
        h.frame();
        EXPECT_EQ(offset(), a.expect) << "row " << a.row << " align " << int(a.align);
    }
}

// 100,000 rows 20 high, each a text at size 10 (the fake text system: 5 per
// character, ideographs 10); row 3 holds ideographs.
struct TextRows {
    std::vector<std::string> texts;
    Harness h{[this](Context&) {
                  ListRows rows;
                  rows.count = texts.size();
                  rows.rowHeight = 20;
                  rows.overscan = 0;
                  auto build = [this](std::size_t i) {
                      return row().child(text(texts[i]).fontSize(10));
                  };
                  auto key = [](std::size_t i) { return Key(5'000'000 + i); };
                  auto textOf = [this](std::size_t i) -> std::string_view { return texts[i]; };
                  rows.build = build;
                  rows.key = key;
                  rows.text = textOf;
                  return column().child(virtualList("list", rows).height(kView));
              },
              {400, 600}};

    TextRows() {
        texts.reserve(100'000);
        for (std::size_t i = 0; i < 100'000; ++i)
            texts.push_back("row " + std::to_string(i));
        texts[3] = "\u4E2D\u6587\u884C";
        h.window().rebuild();
        h.frame();
    }
    // Just right of `x` in row `r`, unscrolled.
    Point at(std::size_t r, float x) const { return {x + 1, float(r) * 20 + 6}; }
};

TEST(VirtualList, TextIsSelectedAcrossRowsByThePointerAndCopied) {
    TextRows l;
    const Color sel = l.h.window().theme().selection;
    auto fills = [&] {
        std::vector<Rect> out;
        for (const DrawOp& op : l.h.displayList().ops())
            if (auto* r = std::get_if<DrawRect>(&op); r && r->color == sel) out.push_back(r->rect);
        return out;
    };
    struct Case {
        Point from, to;
        std::string want;
    };
    const Case cases[] = {
        {l.at(2, 5), l.at(5, 15), "ow 2\n\u4E2D\u6587\u884C\nrow 4\nrow"},
        {l.at(5, 15), l.at(2, 5), "ow 2\n\u4E2D\u6587\u884C\nrow 4\nrow"},
        {l.at(3, 10), l.at(3, 20), "\u6587"},
        {l.at(3, 12), l.at(4, 5), "\u6587\u884C\nr"},
        {l.at(1, 0), l.at(1, 200), "row 1"},
    };
    for (const Case& c : cases) {
        l.h.drag(c.from, c.to);
        EXPECT_TRUE(l.h.key(keys::C, mods::Primary));
        EXPECT_EQ(l.h.window().clipboard().text(), c.want) << c.from.y << "→" << c.to.y;
    }

    l.h.drag(l.at(2, 5), l.at(4, 10));
    std::vector<Rect> drawn = fills();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], (Rect{5, 40, 20, 12}));
    EXPECT_EQ(drawn[1], (Rect{0, 60, 30, 12}));
    EXPECT_EQ(drawn[2], (Rect{0, 80, 10, 12}));

    // A press without a drag selects nothing.
    l.h.click(l.at(6, 5));
    EXPECT_TRUE(fills().empty());
    EXPECT_FALSE(l.h.key(keys::C, mods::Primary));
}

TEST(VirtualList, DraggingPastTheEdgeScrollsAndSelectsFurtherRows) {
    TextRows l;
    l.h.press(l.at(1, 5));
    for (int i = 0; i < 5; ++i) {
        l.h.clock().advance(std::chrono::milliseconds(50));
        l.h.move({100, kView + 40});
    }
    l.h.release({100, kView + 40});
    Context c(l.h.window());
    double offset = listPosition(c, "list").offset;
    EXPECT_GT(offset, 0);
    l.h.key(keys::C, mods::Primary);
    std::string copied = l.h.window().clipboard().text();
    ASSERT_TRUE(copied.starts_with("ow 1\n")) << copied;
    // The last row selected is the last one shown, past the first view's 15.
    std::size_t lastRow = std::stoul(copied.substr(copied.rfind("row ") + 4));
    EXPECT_GT(lastRow, 15u);
    EXPECT_EQ(std::count(copied.begin(), copied.end(), '\n'), std::ptrdiff_t(lastRow - 1));
}

TEST(VirtualList, APointerHeldPastAnEdgeScrollsOnUntilReleasedOrTheEnd) {
    using std::chrono::milliseconds;
    TextRows l;
    Window& w = l.h.window();
    auto offset = [&] {
        Context c(w);
        return listPosition(c, "list").offset;
    };
    auto copied = [&] {
        l.h.key(keys::C, mods::Primary);
        return w.clipboard().text();
    };
    EXPECT_FALSE(w.wakeAt());  // nothing asked for at rest

    l.h.press(l.at(1, 5));
    l.h.move({100, kView + 40});
    EXPECT_EQ(offset(), 0);
    ASSERT_TRUE(w.wakeAt());
    // Held still: 40 out scrolls 600 a second; the selection reaches the row
    // at the view's bottom edge. 75 down, that is row 18 (360 to 380).
    l.h.step(milliseconds(125));
    EXPECT_EQ(offset(), 75);
    // Drawn in the frame that scrolled, at row 18's top.
    auto drawnAt = [&](float y) {
        const Color sel = w.theme().selection;
        return std::ranges::any_of(l.h.displayList().ops(), [&](const DrawOp& op) {
            auto* r = std::get_if<DrawRect>(&op);
            return r && r->color == sel && r->rect.y == y;
        });
    };
    EXPECT_TRUE(drawnAt(18 * 20 - 75));
    EXPECT_TRUE(copied().ends_with("\nrow 17\nrow 18")) << copied();
    l.h.step(milliseconds(125));
    EXPECT_EQ(offset(), 150);
    EXPECT_TRUE(copied().ends_with("\nrow 22")) << copied();
    // Farther out, faster; past the reach, no faster still.
    l.h.move({100, kView + 80});
    l.h.step(milliseconds(125));
    EXPECT_EQ(offset(), 300);
    l.h.move({100, kView + 1000});
    l.h.step(milliseconds(100));
    EXPECT_EQ(offset(), 750);
    // Back inside, it stops, and no frame is asked for once the last one came.
    l.h.move({100, kView - 10});
    l.h.step(milliseconds(100));
    EXPECT_EQ(offset(), 750);
    EXPECT_FALSE(w.wakeAt());
    EXPECT_FALSE(w.needsFrame());

    // Above the top it scrolls back, the selection's end on the top row.
    l.h.move({100, -40});
    l.h.step(milliseconds(1000));
    EXPECT_EQ(offset(), 150);
    EXPECT_TRUE(copied().starts_with("ow 1\n")) << copied();
    EXPECT_TRUE(copied().ends_with("\nrow 7")) << copied();
    // Released, it stops.
    l.h.release({100, -40});
    l.h.step(milliseconds(1000));
    EXPECT_EQ(offset(), 150);
    EXPECT_FALSE(w.wakeAt());

    // At the end of the list it stops asking for frames.
    l.h.press(l.at(1, 5));
    l.h.move({100, kView + 300});
    l.h.step(std::chrono::seconds(1000));
    EXPECT_EQ(offset(), 100'000 * 20 - kView);
    EXPECT_FALSE(w.wakeAt());
    EXPECT_TRUE(copied().ends_with("\nrow 99999")) << copied().size();
    l.h.release({100, kView + 300});
}

TEST(VirtualList, ADoubleClickInARowSelectsTheWordUnderIt) {
    TextRows l;
    // Ideographs are 10 wide, every other character 5.
    struct Case {
        const char* row;
        float x;  // just right of a character's left edge
        const char* want;
    } const cases[] = {
        {"hello, world", 0, "hello"},
        {"hello, world", 35, "world"},
        {"hello, world", 25, ","},
        {"a   b", 10, "   "},
        {"foo_bar.baz()", 0, "foo_bar"},
        {"foo_bar.baz()", 35, "."},
        {"foo_bar.baz()", 55, "()"},
        {"na\u00EFve caf\u00E9", 30, "caf\u00E9"},
        {"\u4E2D\u6587(\u6CE8)", 0, "\u4E2D\u6587"},
        {"\u4E2D\u6587(\u6CE8)", 20, "("},
        {"\u4E2D\u6587(\u6CE8)", 25, "\u6CE8"},
        {"\u6771\u4EAC \u5927\u962A", 25, "\u5927\u962A"},
    };
    for (const Case& c : cases) {
        l.texts[2] = c.row;
        l.h.window().rebuild();
        l.h.click(l.at(2, c.x), buttons::Primary, 2);
        EXPECT_TRUE(l.h.key(keys::C, mods::Primary)) << c.row << " at " << c.x;
        EXPECT_EQ(l.h.window().clipboard().text(), c.want) << c.row << " at " << c.x;
    }

    // Dragging on from a double-click takes whole words, keeping the first.
    l.texts[2] = "row 2";
    l.h.window().rebuild();
    l.h.press(l.at(4, 5), buttons::Primary, 2);
    l.h.move(l.at(2, 20));
    l.h.key(keys::C, mods::Primary);
    EXPECT_EQ(l.h.window().clipboard().text(), "2\n\u4E2D\u6587\u884C\nrow");
    l.h.move(l.at(5, 0));
    l.h.release(l.at(5, 0), buttons::Primary, 2);
    l.h.key(keys::C, mods::Primary);
    EXPECT_EQ(l.h.window().clipboard().text(), "row 4\nrow");
}

}  // namespace
}  // namespace tolva::platform::ui
