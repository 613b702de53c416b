/*
 * Builds small element trees in a Harness, drives them with wheel, pointer, keyboard and clock
 * steps, and checks the result in node rectangles, drawing operations, focus and wake times. The
 * build lambdas capture test locals by reference, so a test changes a local and then needs a
 * rebuild before the tree reflects it. The harness has already built once when its constructor
 * returns. Timing tests use step to stop just before a deadline and then cross it. One test
 * exercises the arena directly, without a harness.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/harness.h"
#include "platform/ui/virtual_list.h"

namespace tolva::platform::ui {
namespace {

TEST(VirtualList, BuildsOnlyVisibleRowsWithVariableHeights) {
    std::set<std::size_t> built;
    std::ptrdiff_t scrollTo = -1;
    Harness h(
        [&](Context&) {
            // The set must hold the rows of the latest build alone; without clearing, rows from
            // before a scroll would stay in it and spoil the first and last checks.
            built.clear();
            ListRows rows;
            rows.count = 10000;
            // Even rows are 10 high and odd rows 30, so a pair takes 40 and row 2n starts at 40n.
            auto height = [](std::size_t i) { return i % 2 ? 30.f : 10.f; };
            auto build = [&](std::size_t i) {
                built.insert(i);
                return box();
            };
            // The large base keeps row keys apart from plain indices; row 3 is looked up below as
            // Key(1000003).
            auto key = [](std::size_t i) { return Key(1000000 + i); };
            rows.height = height;
            rows.build = build;
            rows.key = key;
            rows.scrollTo = scrollTo;
            // Without extra rows beyond the window, the built set matches the visible rows and
            // exact bounds can be tested.
            rows.overscan = 0;
            return column().child(virtualList("list", rows).height(100));
        },
        {400, 300});
    // The first frame guesses the window's height; the next knows the list's.
    h.window().rebuild();
    h.frame();
    // Rows of 10 and 30 pixels: 100 pixels hold rows 0 … 5.
    EXPECT_EQ(*built.begin(), 0u);
    // Rows 0 to 4 end at 10+30+10+30+10 = 90, so row 5 covers 90 to 120 and is partly visible. Row
    // 6 would start at 120, outside the 100 pixel view.
    EXPECT_EQ(*built.rbegin(), 5u);
    // Row 3 starts after 10+30+10 = 50 pixels and takes the full window width.
    EXPECT_EQ(h.rect(Key(1000003)), (Rect{0, 50, 400, 30}));
    // Twenty rows are ten pairs, 10 × 40 = 400, so row 20 lands exactly on the top edge.
    h.wheel({10, 10}, {0, 400});  // rows 20 … 25
    EXPECT_EQ(*built.begin(), 20u);
    EXPECT_EQ(*built.rbegin(), 25u);
    EXPECT_EQ(h.rect(Key(1000020)).y, 0);
    // The lambda reads scrollTo during a build, so the new value has no effect until the rebuild
    // requested next.
    scrollTo = 9999;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(*built.rbegin(), 9999u);
    // The last row is aligned with the bottom of the view rather than its top, so no empty space
    // follows it.
    EXPECT_EQ(h.rect(Key(1000000 + 9999)).bottom(), 100);
    // Reaching the far end must not build the thousands of rows passed over. Five rows cover the
    // last 100 pixels; the limit of 8 leaves a little room.
    EXPECT_LE(built.size(), 8u);
}

TEST(VirtualList, SectionHeaderStaysPinnedUntilPushedOut) {
    Harness h(
        [&](Context&) {
            ListRows rows;
            rows.count = 100;
            rows.rowHeight = 20;
            // Rows 0, 10, 20 and so on are headers. At 20 pixels a row, they lie 200 pixels apart.
            auto header = [](std::size_t i) { return i % 10 == 0; };
            auto build = [](std::size_t) { return box(); };
            auto key = [](std::size_t i) { return Key(5000 + i); };
            rows.isHeader = header;
            rows.build = build;
            rows.key = key;
            rows.overscan = 0;
            return column().child(virtualList("list", rows).height(100));
        },
        {400, 300});
    h.wheel({10, 10}, {0, 50});
    EXPECT_EQ(h.rect(Key(5000)).y, 0);  // pinned though its row scrolled away
    h.wheel({10, 10}, {0, 140});        // offset 190: the next header is 10 pixels down
    // Header 10 stands at 200 - 190 = 10. The pinned header is 20 high, so it has to move up to
    // -10 for the two to meet without overlapping.
    EXPECT_EQ(h.rect(Key(5000)).y, -10);
    EXPECT_EQ(h.rect(Key(5010)).y, 10);
}

TEST(DisplayList, LayersInOrderAndScaledToDevicePixels) {
    // Filled in while painting, so the painter's arguments can be compared after the frame.
    PaintArgs seen;
    Harness h(
        [&](Context&) {
            return column().padding(1).child(
                box()
                    .key("card")
                    .size(100.3f, 50)
                    .background(Color::rgb(0x112233))
                    .radius(4)
                    .borderBottom(1, Color::rgb(0xFF0000))
                    .shadow({{0, 2}, 8, 0, Color::rgb(0, 46)})
                    .opacity(0.5f)
                    .fadeMask({{0, 1}, {0.9f, 1}, {1, 0}})
                    .clip()
                    .child(painter([&](Painter& p, const PaintArgs& a) {
                               seen = a;
                               p.pushClip(a.box);  // left open on purpose
                               p.fill(a.box, Color::rgb(0x00FF00));
                           }).size(10, 10)));
        },
        {400, 300}, 2);
    const DisplayList& dl = h.displayList();
    std::vector<std::size_t> kinds;
    for (const auto& op : dl.ops())
        kinds.push_back(op.index());
    // layer, shadow, fill, clip, painter's clip and fill (unwound), clip end, border, layer end
    std::vector<std::size_t> want = {8, 2, 0, 6, 6, 0, 7, 7, 1, 9};
    EXPECT_EQ(kinds, want);
    auto& fill = std::get<DrawRect>(dl.ops()[2]);
    // At scale 2 the left edge is 1 × 2 = 2 and the right edge (1 + 100.3) × 2 = 202.6, rounded to
    // 203, which gives a width of 201. Rounding the width by itself would also give 201, but here
    // the edges decide.
    EXPECT_EQ(fill.rect, (Rect{2, 2, 201, 100}));  // edges rounded to device pixels
    EXPECT_EQ(fill.radii.topLeft, 8);
    auto& layer = std::get<PushLayer>(dl.ops()[0]);
    EXPECT_EQ(layer.opacity, 0.5f);
    EXPECT_EQ(dl.stopsOf(layer).size(), 3u);
    // The painter is given its box in unscaled units along with the scale, whereas the operations
    // in the list are in device pixels.
    EXPECT_EQ(seen.box, (Rect{1, 1, 10, 10}));
    EXPECT_EQ(seen.scale, 2);
}

TEST(DisplayList, TextAndFocusRing) {
    Harness h([&](Context&) {
        return column()
            .child(text("hello").key("t").color(Color::rgb(0x202020)))
            .child(box().key("b").size(10, 10).focusable())
            .child(box().key("quiet").size(10, 10).focusable().noFocusRing());
    });
    EXPECT_EQ(h.displayList().texts(), (std::vector<std::string_view>{"hello"}));
    // No element here sets a border, so a DrawBorder in the list can be counted as a focus ring.
    auto count = [&] {
        int n = 0;
        for (const auto& op : h.displayList().ops())
            n += std::holds_alternative<DrawBorder>(op);
        return n;
    };
    EXPECT_EQ(count(), 0);
    // The ring shows once the keyboard moves the focus, not after a press.
    h.click("b");
    EXPECT_EQ(count(), 0);
    h.key(keys::Tab);
    EXPECT_EQ(h.window().focusedId(), Key("quiet").hash());
    // The keyboard did move the focus, but this element opted out of the ring.
    EXPECT_EQ(count(), 0);
    h.key(keys::Tab, mods::Shift);
    EXPECT_EQ(h.window().focusedId(), Key("b").hash());
    EXPECT_EQ(count(), 1);
    h.click("quiet");
    // A press hides the ring again, even though the previous focus change came from the keyboard.
    EXPECT_EQ(count(), 0);
}

TEST(DisplayList, ASplitsDividerIsDrawnInTheBorderColour) {
    float width = 100;
    Harness h(
        [&](Context&) {
            return splitPixels(Axis::Horizontal, width, box().key("l"), box().key("r")).splitGap(2);
        },
        {400, 300});
    int dividers = 0;
    // Matching colour and rectangle together singles out the divider: it starts where the first
    // pane ends, at 100, and is as wide as the gap, 2.
    for (const auto& op : h.displayList().ops())
        if (auto* r = std::get_if<DrawRect>(&op);
            r && r->color == h.window().theme().border && r->rect == Rect{100, 0, 2, 300})
            ++dividers;
    EXPECT_EQ(dividers, 1);
}

TEST(DisplayList, ElementsOutsideTheViewAreSkipped) {
    Harness h([&](Context&) {
        El s = scroll().height(100);
        for (int i = 0; i < 100; ++i)
            s.child(box().height(20).background(Color::rgb(0xEEEEEE)));
        return column().child(s);
    });
    int fills = 0;
    for (const auto& op : h.displayList().ops())
        fills += std::holds_alternative<DrawRect>(op);
    // Rows 0 to 4 fill the 100 pixels. Row 5 starts exactly at the bottom edge, and touching it
    // does not count as visible.
    EXPECT_EQ(fills, 5);
}

TEST(Arena, ResetKeepsOneBlockAndStopsGrowing) {
    // The block starts far smaller than what one round allocates, so the arena has to grow in the
    // first round.
    Arena a(256);
    for (int frame = 0; frame < 3; ++frame) {
        for (int i = 0; i < 100; ++i) {
            // Forty characters exceed the inline buffer of common string implementations, so the
            // destructor has heap memory to free.
            a.create<std::string>(std::string(40, 'x'));  // destroyed at reset
            a.copy("some text to keep");
        }
        std::size_t cap = a.capacity();
        a.reset();
        // The first reset may change the capacity while blocks are merged into one. From the
        // second round on, the same load has to fit what was kept.
        if (frame > 0) {
            EXPECT_EQ(a.capacity(), cap);
        }
    }
    EXPECT_EQ(a.used(), 0u);
}

TEST(Frames, RepaintKeepsTheTreeAndTimedFramesRebuild) {
    int builds = 0, paints = 0;
    bool askLater = true;
    Harness h([&](Context& c) {
        ++builds;
        if (askLater) c.requestFrameAt(c.now() + std::chrono::milliseconds(500));
        // Asks for a timed frame just once, so the build caused by the resize is not mixed up with
        // another timer.
        askLater = false;
        return box().child(painter([&](Painter&, const PaintArgs&) { ++paints; }).size(10, 10));
    });
    EXPECT_EQ(builds, 1);
    h.frame();
    EXPECT_EQ(builds, 1);
    // One paint from construction and one from the explicit frame, which reused the tree.
    EXPECT_EQ(paints, 2);
    // The plain repaint in between has not dropped the pending request.
    EXPECT_EQ(h.window().wakeAt(), Time(std::chrono::milliseconds(500)));
    h.step(std::chrono::milliseconds(499));
    EXPECT_EQ(builds, 1);
    h.step(std::chrono::milliseconds(1));
    EXPECT_EQ(builds, 2);
    h.resize({100, 100});
    EXPECT_EQ(builds, 3);
}

}  // namespace
}  // namespace tolva::platform::ui

namespace tolva::platform::ui {
namespace {

TEST(Tooltip, ShowsAfterThePointerRestsAndHidesOnPress) {
    Harness h([&](Context&) {
        return row()
            .child(box()
                       .key("btn")
                       .size(50, 20)
                       .tooltip("Close tab")
                       .child(box().key("glyph").size(10, 10)))
            .child(box().key("plain").size(50, 20));
    });
    auto tip = [&] { return h.findByRole(Role::Tooltip); };
    // Time passing before the pointer arrives must not count towards the delay.
    h.step(std::chrono::seconds(1));
    // This point lies on the inner glyph, so the tooltip has to be found on the element around it.
    h.move({5, 5});
    EXPECT_TRUE(tip().empty());
    EXPECT_TRUE(h.window().wakeAt().has_value());
    // One millisecond short of the 600 after which the tooltip appears.
    h.step(std::chrono::milliseconds(599));
    EXPECT_TRUE(tip().empty());
    h.step(std::chrono::milliseconds(1));
    ASSERT_EQ(tip().size(), 1u);
    EXPECT_EQ(tip()[0]->access->label, "Close tab");
    // Five pixels below the button, whose bottom edge is at 20.
    EXPECT_EQ(tip()[0]->rect.y, 25);
    // It lets the pointer through to what lies below.
    EXPECT_EQ(h.accessibility().findByRole(Role::Tooltip).size(), 1u);
    h.move({6, 6});  // still on the same element
    EXPECT_EQ(tip().size(), 1u);
    h.press({6, 6});
    EXPECT_TRUE(tip().empty());
    h.release({6, 6});
    h.move({60, 5});
    h.step(std::chrono::seconds(2));
    EXPECT_TRUE(tip().empty());
}

// A key opens a modal dialog while the pointer rests on an element with a
// tooltip: the dialog's frame already has none, and it stays away; a
// tooltip inside the dialog still shows.
TEST(Tooltip, AModalOverlayCoversTheTooltipBelowIt) {
    bool open = false;
    Harness h([&](Context& c) {
        c.shortcut(mods::Ctrl, keys::D, [&] { open = true; });
        // The overlay is declared during the build and is not attached to the returned root.
        if (open)
            overlay()
                .key("dialog")
                .modal()
                .at({0, 0})
                .child(box().key("inside").size(40, 20).tooltip("Inside"))
                .child(box().size(200, 200));
        return box().key("btn").size(300, 300).tooltip("Close tab");
    });
    auto tips = [&] {
        std::vector<std::string> labels;
        for (Node* n : h.findByRole(Role::Tooltip))
            labels.emplace_back(n->access->label);
        return labels;
    };
    h.step(std::chrono::seconds(1));
    h.move({100, 100});
    h.step(std::chrono::seconds(1));
    ASSERT_EQ(tips(), std::vector<std::string>{"Close tab"});
    h.key(keys::D, mods::Ctrl);
    // The shortcut just sets a flag; the dialog comes into being with the next build.
    h.frame();
    EXPECT_TRUE(tips().empty());
    h.step(std::chrono::seconds(2));
    EXPECT_TRUE(tips().empty());
    // Moves from the dialog's large box onto its 40 by 20 element, which has its own tooltip.
    h.move({10, 10});
    h.step(std::chrono::seconds(1));
    EXPECT_EQ(tips(), std::vector<std::string>{"Inside"});
}

}  // namespace
}  // namespace tolva::platform::ui
