/*
 * Checks how elements animate between frames, by changing the model a view reads, rebuilding,
 * stepping a simulated clock and inspecting the display list. The usual pattern is to look at the
 * start, halfway and the end of a 150 ms transition, where easing out puts halfway at 7/8 of the
 * distance. Laid-out rectangles take their new values at once, while the display list shows the
 * moving ones, so many tests compare the two. The last test makes random changes and expects the
 * settled picture to equal that of a newly made window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

using std::chrono::milliseconds;

constexpr Color kBlack = Color::rgb(0x000000);
constexpr Color kWhite = Color::rgb(0xFFFFFF);

// The fills of a colour-independent size, to find an element's background.
std::vector<DrawRect> fillsOfSize(const DisplayList& l, float w, float h) {
    std::vector<DrawRect> out;
    for (const DrawOp& op : l.ops())
        if (auto* r = std::get_if<DrawRect>(&op); r && r->rect.w == w && r->rect.h == h)
            out.push_back(*r);
    return out;
}

// Empty both when nothing matches and when several fills do, so an element drawn twice fails a
// test just as a missing one does.
std::optional<DrawRect> fillOfSize(const DisplayList& l, float w, float h) {
    auto all = fillsOfSize(l, w, h);
    if (all.size() != 1) return std::nullopt;
    return all[0];
}

// Opacities in drawing order. The tests also use an empty result to show that nothing is being
// faded.
std::vector<float> layerOpacities(const DisplayList& l) {
    std::vector<float> out;
    for (const DrawOp& op : l.ops())
        if (auto* p = std::get_if<PushLayer>(&op)) out.push_back(p->opacity);
    return out;
}

// Clips in drawing order, so an enclosing clip comes before the ones nested in it.
std::vector<PushClip> clips(const DisplayList& l) {
    std::vector<PushClip> out;
    for (const DrawOp& op : l.ops())
        if (auto* c = std::get_if<PushClip>(&op)) out.push_back(*c);
    return out;
}

// Holds its own copy of the characters, so a result does not depend on the display list it was
// read from.
struct TextDrawn {
    std::string text;
    Color color;
};
std::vector<TextDrawn> textsDrawn(const DisplayList& l) {
    std::vector<TextDrawn> out;
    for (const DrawOp& op : l.ops())
        if (auto* t = std::get_if<DrawText>(&op))
            out.push_back({std::string(l.textOf(*t)), t->color});
    return out;
}

// Changes the model, then builds the frame at the current time.
template <class F>
void change(Harness& h, F&& f) {
    // The model must change before the rebuild, since the view reads it while building. The clock
    // is not moved, so checks made straight after this see a transition at its very start.
    f();
    h.window().rebuild();
    h.frame();
}

TEST(Transition, LookMovesFromOldToNewEasingOut) {
    // The view captures these by reference, so assigning to them and rebuilding gives the element
    // new values to move to.
    Color fill = kBlack, edge = kBlack, ink = kBlack;
    float alpha = 1;
    Harness h([&](Context&) {
        return column().child(box()
                                  .key("b")
                                  .size(40, 30)
                                  .background(fill)
                                  .border(2, edge)
                                  .opacity(alpha)
                                  .transition()
                                  .child(text("x").color(ink)));
    });
    // Needs exactly one fill of 40 by 30, as the optional is read without a check.
    auto background = [&] { return fillOfSize(h.displayList(), 40, 30)->color; };
    EXPECT_EQ(background(), kBlack);
    // The first build has no earlier look to move from, so nothing is animated.
    EXPECT_FALSE(h.window().needsFrame());

    change(h, [&] {
        fill = edge = kWhite;
        alpha = 0.5f;
    });
    EXPECT_EQ(background(), kBlack);  // at the start the old look is on screen
    EXPECT_TRUE(h.window().needsFrame());

    h.step(milliseconds(75));  // half the time, 7/8 of the way when easing out
    // 255 × 0.875 is 223.1, drawn as 223.
    EXPECT_EQ(background(), (Color{223, 223, 223, 255}));
    const DrawBorder* border = nullptr;
    for (const DrawOp& op : h.displayList().ops())
        if (auto* b = std::get_if<DrawBorder>(&op)) border = b;
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->colors[0], (Color{223, 223, 223, 255}));
    ASSERT_EQ(layerOpacities(h.displayList()).size(), 1u);
    // The opacity has gone 7/8 of the way from 1 to 0.5, which is 0.5625.
    EXPECT_NEAR(layerOpacities(h.displayList())[0], 1 - 0.5f * 0.875f, 1e-4);
    EXPECT_TRUE(h.window().needsFrame());

    h.step(milliseconds(75));
    EXPECT_EQ(background(), kWhite);
    EXPECT_EQ(layerOpacities(h.displayList()), std::vector<float>{0.5f});
    // Once every value has arrived the window stops asking for frames.
    EXPECT_FALSE(h.window().needsFrame());

    // A change in the middle of a change starts from what is on screen.
    change(h, [&] { fill = kBlack; });
    h.step(milliseconds(75));
    change(h, [&] { fill = kWhite; });
    // Halfway to black leaves 255 × 0.125, about 32. The move back to white starts from that grey
    // and not from either end colour.
    EXPECT_EQ(background(), (Color{32, 32, 32, 255}));
}

TEST(Transition, TextColourAndFadeFromTransparentKeepTheHue) {
    // `fill` starts as a default colour, which stands for no background here.
    Color ink = kBlack, fill{};
    Harness h([&](Context&) {
        return column().child(
            text("label").key("t").size(60, 20).color(ink).background(fill).transition());
    });
    change(h, [&] {
        ink = Color::rgb(0x0000FF);
        fill = Color::rgb(0xFF0000);
    });
    h.step(milliseconds(75));
    auto texts = textsDrawn(h.displayList());
    ASSERT_EQ(texts.size(), 1u);
    // From black to blue only the blue channel moves, to 7/8 of 255.
    EXPECT_EQ(texts[0].color, (Color{0, 0, 223, 255}));
    // From no background: red throughout, only the alpha rises.
    EXPECT_EQ(fillOfSize(h.displayList(), 60, 20)->color, (Color{255, 0, 0, 223}));
}

TEST(Transition, InstantFrameAndUnanimatedElementsChangeAtOnce) {
    Color fill = kBlack;
    bool instant = false, animated = true;
    Harness h([&](Context& c) {
        if (instant) c.instantFrame();
        El b = box().key("b").size(40, 30).background(fill);
        if (animated) b.transition();
        return column().child(b);
    });
    // The colour and the instant flag change in the same build, so the new colour gets no
    // transition.
    change(h, [&] {
        fill = kWhite;
        instant = true;
    });
    EXPECT_EQ(fillOfSize(h.displayList(), 40, 30)->color, kWhite);
    EXPECT_FALSE(h.window().needsFrame());

    // The instant flag is off again, so it is the lack of a transition on the element that makes
    // this change immediate.
    change(h, [&] {
        fill = kBlack;
        instant = false;
        animated = false;
    });
    EXPECT_EQ(fillOfSize(h.displayList(), 40, 30)->color, kBlack);
    EXPECT_FALSE(h.window().needsFrame());

    // A transition with look switched off sets colours at once but still
    // moves the box.
    Color fill2 = kBlack;
    float x = 0;
    Harness h2([&](Context&) {
        return column().child(
            box().key("b").size(40, 30).marginLeft(x).background(fill2).transition(
                Transition().withLook(false).withLayout()));
    });
    change(h2, [&] {
        fill2 = kWhite;
        x = 100;
    });
    auto r = fillOfSize(h2.displayList(), 40, 30);
    EXPECT_EQ(r->color, kWhite);
    // Laid out at 100 but still drawn at 0, as no time has passed since the change; the colour
    // above is already the new one.
    EXPECT_EQ(r->rect.x, 0);
}

TEST(Transition, PositionsSlideAfterReorderWhileHitTestingUsesTheNewPlaces) {
    std::vector<int> order{0, 1, 2};
    Harness h([&](Context&) {
        El r = row();
        // The key follows the number and not the place in the row, so after a reorder each box is
        // matched with its earlier self. The colour follows it too, which is how xOf finds a box
        // in the display list.
        for (int i : order)
            r.child(box()
                        .key(std::uint64_t(100 + i))
                        .size(50, 20)
                        .background(Color::rgb(0x101010 * std::uint32_t(i + 1)))
                        .transition(Transition().withLayout()));
        return column().child(r);
    });
    auto xOf = [&](int i) {
        Color c = Color::rgb(0x101010 * std::uint32_t(i + 1));
        for (const DrawOp& op : h.displayList().ops())
            if (auto* r = std::get_if<DrawRect>(&op); r && r->color == c) return r->rect.x;
        // No expected position is negative, so a box that was not drawn fails the comparison.
        return -1.f;
    };
    change(h, [&] { order = {2, 1, 0}; });
    EXPECT_EQ(h.rect(Key(std::uint64_t(102))).x, 0);  // laid out at once
    EXPECT_EQ(xOf(2), 100);                           // drawn where it was
    EXPECT_EQ(xOf(0), 0);
    EXPECT_EQ(xOf(1), 50);
    h.step(milliseconds(75));
    // 100 − 87.5 is 12.5, which rounds to 13: moving boxes are drawn on whole pixels. The box
    // going the other way is at 87.5, rounded to 88.
    EXPECT_EQ(xOf(2), std::round(100 - 100 * 0.875f));
    EXPECT_EQ(xOf(0), std::round(100 * 0.875f));
    h.step(milliseconds(75));
    EXPECT_EQ(xOf(2), 0);
    EXPECT_EQ(xOf(0), 100);
    EXPECT_FALSE(h.window().needsFrame());
}

TEST(Transition, ChildrenMoveWithTheirParentButParentMovesDoNotAnimate) {
    // Only the box has a transition, and its place is measured within the row. That place is 0
    // before and after the padding grows, so there is nothing to animate.
    float pad = 0;
    Harness h([&](Context&) {
        return column()
            .padding(pad, 0, 0, pad)
            .child(row().key("r").child(box().key("c").size(30, 10).background(kBlack).transition(
                Transition().withLayout())));
    });
    change(h, [&] { pad = 40; });
    // The row moved; the box keeps its place within it, so it jumps along.
    EXPECT_EQ(fillOfSize(h.displayList(), 30, 10)->rect.x, 40);
    EXPECT_FALSE(h.window().needsFrame());
}

TEST(Transition, KeyedElementMovedToAnotherParentSlidesFromWhereItWas) {
    bool inSecond = false;
    Harness h([&](Context&) {
        // The key is the same under either column, so the move counts as the same element in a new
        // place and not as one leaving and another entering.
        El tab =
            box().key("tab").size(50, 20).background(kBlack).transition(Transition().withLayout());
        El first = column().key("g1").width(200).child(box().size(10, 10));
        El second = column().key("g2").width(200).child(box().size(10, 10));
        (inSecond ? second : first).child(tab);
        return row().child(first).child(second);
    });
    change(h, [&] { inSecond = true; });
    // The second column starts at 200, after the first one's width, and the tab sits below a box
    // 10 high.
    EXPECT_EQ(h.rect("tab"), (Rect{200, 10, 50, 20}));
    EXPECT_EQ(fillOfSize(h.displayList(), 50, 20)->rect.x, 0);
    h.step(milliseconds(75));
    // The slide runs from the old place in the window, 0, although the parent has changed: 7/8 of
    // 200 is 175.
    EXPECT_EQ(fillOfSize(h.displayList(), 50, 20)->rect.x, 175);
    h.step(milliseconds(75));
    EXPECT_EQ(fillOfSize(h.displayList(), 50, 20)->rect.x, 200);
}

TEST(Transition, EnteringElementFadesAndGrowsButNotInTheFirstFrame) {
    int count = 1;
    const Transition tabLike = Transition()
                                   .withLayout()
                                   .entering(Motion::fade().collapsedWidth())
                                   .leaving(Motion::fade().collapsedWidth());
    Harness h([&](Context&) {
        El r = row();
        // Each tab paints two fills of 80 by 20, its own background and its child's, so one tab
        // counts 2 and two tabs count 4.
        for (int i = 0; i < count; ++i)
            r.child(box()
                        .key(std::uint64_t(200 + i))
                        .size(80, 20)
                        .background(kBlack)
                        .transition(tabLike)
                        .child(box().size(80, 20).background(kWhite)));
        return column().child(r);
    });
    // Elements present in the window's first frame appear at once, without their entering motion.
    EXPECT_TRUE(layerOpacities(h.displayList()).empty());
    EXPECT_FALSE(h.window().needsFrame());

    change(h, [&] { count = 2; });
    // At the start the new tab has no opacity and no width, so it adds no fill.
    EXPECT_EQ(fillsOfSize(h.displayList(), 80, 20).size(), 2u);  // only the first tab
    EXPECT_TRUE(h.window().needsFrame());
    h.step(milliseconds(75));
    ASSERT_EQ(layerOpacities(h.displayList()).size(), 1u);
    EXPECT_NEAR(layerOpacities(h.displayList())[0], 0.875f, 1e-4);
    // The growing tab is cut by a clip at its place after the first tab, while its contents keep
    // their full size.
    auto cut = clips(h.displayList());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].rect.x, 80);
    EXPECT_EQ(cut[0].rect.w, 70);  // 7/8 of 80
    h.step(milliseconds(75));
    // After the motion both the layer and the clip are gone, and the tab draws like any other.
    EXPECT_TRUE(layerOpacities(h.displayList()).empty());
    EXPECT_TRUE(clips(h.displayList()).empty());
    EXPECT_EQ(fillsOfSize(h.displayList(), 80, 20).size(), 4u);
}

TEST(Transition, LeavingElementIsDrawnUntilItsExitEndsThenItsStateIsDropped) {
    std::vector<int> tabs{0, 1, 2};
    const Transition tabLike = Transition()
                                   .withLayout()
                                   .entering(Motion::fade().collapsedWidth())
                                   .leaving(Motion::fade().collapsedWidth());
    Harness h([&](Context& c) {
        El r = row().key("strip").clip();
        for (int i : tabs) {
            Key k(std::uint64_t(300 + i));
            // Gives each tab a state slot under its key, so the test can watch when that state is
            // dropped.
            c.state<int>(k) = i;
            r.child(box()
                        .key(k)
                        .size(60, 20)
                        .background(Color::rgb(0x202020 * std::uint32_t(i + 1)))
                        .transition(tabLike));
        }
        return column().child(r);
    });
    const Color middle = Color::rgb(0x404040);
    auto middleFill = [&]() -> std::optional<DrawRect> {
        for (const DrawOp& op : h.displayList().ops())
            if (auto* r = std::get_if<DrawRect>(&op); r && r->color == middle) return *r;
        return std::nullopt;
    };
    // Taken with all three tabs present and settled, as the count to compare with later.
    std::size_t before = h.window().stateCount();

    change(h, [&] { tabs = {0, 2}; });
    EXPECT_EQ(h.find(Key(std::uint64_t(301))), nullptr);  // not in the tree
    ASSERT_TRUE(middleFill());                            // but still drawn
    // The leaving tab keeps the place it had as the second of three, right after the first tab's
    // 60.
    EXPECT_EQ(middleFill()->rect.x, 60);
    EXPECT_EQ(h.window().stateCount(), before);  // its keyed state is kept
    // Drawn inside the strip's clip, after the tabs that stay.
    const auto& ops = h.displayList().ops();
    std::size_t stripClip = 0, ghost = 0, stripEnd = 0;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        // Stored as index plus one, so that 0 can mean none found yet. The first clip is the
        // strip's, and the last PopClip found closes it.
        if (std::holds_alternative<PushClip>(ops[i]) && !stripClip) stripClip = i + 1;
        if (auto* r = std::get_if<DrawRect>(&ops[i]); r && r->color == middle) ghost = i;
        if (std::holds_alternative<PopClip>(ops[i])) stripEnd = i;
    }
    EXPECT_LT(stripClip, ghost);
    EXPECT_LT(ghost, stripEnd);

    h.step(milliseconds(75));
    ASSERT_TRUE(middleFill());
    // Fading out leaves 1/8 of the opacity halfway through; the width shrinks alike, from 60 to
    // 7.5.
    EXPECT_NEAR(layerOpacities(h.displayList()).at(0), 0.125f, 1e-4);
    auto cut = clips(h.displayList());
    ASSERT_EQ(cut.size(), 2u);  // the strip's, then the collapsing tab's
    EXPECT_NEAR(cut[1].rect.w, 60 * 0.125f, 1e-3);
    EXPECT_TRUE(h.window().needsFrame());

    h.step(milliseconds(75));
    EXPECT_FALSE(middleFill());
    EXPECT_EQ(h.window().stateCount(), before - 2);  // its entry and its slot
    EXPECT_FALSE(h.window().needsFrame());
}

TEST(Transition, ElementBuiltAgainWhileLeavingComesBackAndInstantFrameEndsExits) {
    bool shown = true, instant = false;
    Harness h([&](Context& c) {
        if (instant) c.instantFrame();
        El r = row().key("strip");
        if (shown)
            r.child(box().key("gone").size(60, 20).background(kBlack).transition(
                Transition().leaving(Motion::fade())));
        return column().child(r);
    });
    change(h, [&] { shown = false; });
    // A third of the exit has passed, so the element is still being drawn as it leaves.
    h.step(milliseconds(50));
    ASSERT_TRUE(fillOfSize(h.displayList(), 60, 20));
    change(h, [&] { shown = true; });
    ASSERT_TRUE(fillOfSize(h.displayList(), 60, 20));  // once, not twice
    EXPECT_NE(h.find("gone"), nullptr);
    // It comes back at full opacity at once: this transition has no entering motion, and the fade
    // of the exit is dropped.
    EXPECT_TRUE(layerOpacities(h.displayList()).empty());

    change(h, [&] { shown = false; });
    ASSERT_TRUE(fillOfSize(h.displayList(), 60, 20));
    // Still counts the leaving element. The instant frame ends the exit and removes that one
    // entry; the view keeps no state of its own here.
    std::size_t leaving = h.window().stateCount();
    change(h, [&] { instant = true; });
    EXPECT_FALSE(fillOfSize(h.displayList(), 60, 20));
    EXPECT_EQ(h.window().stateCount(), leaving - 1);
}

TEST(Transition, LeavingElementReplaysEveryKindOfDrawingMovedByItsMotion) {
    bool shown = true;
    const GradientStop stops[] = {{0, kBlack}, {1, kWhite}};
    // A two-character line shaped by hand, so the text drawn by the painter needs no font.
    text::Line line;
    line.end = 2;
    line.glyphs = {{1, 0, 0, 0, 0, 5}, {2, 0, 1, 1, 5, 5}};
    auto runText = std::make_shared<const text::Layout>("ab", std::vector<text::Line>{line});
    // Two runs of different colours, so the replay has to carry the list of runs and not just a
    // single colour.
    const ColorRun runs[] = {{0, kBlack}, {1, kWhite}};
    Harness h([&](Context&) {
        El root = column();
        if (shown)
            root.child(
                painter([&](Painter& p, const PaintArgs& a) {
                    const Point line[] = {{a.box.x, a.box.y}, {a.box.x + 10, a.box.y + 5}};
                    p.stroke(line, 2, kBlack);
                    const Point tri[3] = {{0, 0}, {10, 0}, {0, 10}};
                    p.triangle(tri, 90, stops);
                    p.pushLayer(0.5f, a.box, std::initializer_list<MaskStop>{{0, 0}, {1, 1}});
                    p.popLayer();
                    p.text({a.box.x, a.box.y + 10}, runText, {}, runs);
                })
                    .key("art")
                    .size(50, 50)
                    .child(text("caption").key("caption"))
                    .transition(Transition().leaving(Motion().slid(0, 16))));
        return root;
    });
    // A copy and not a reference, because it is compared with the display list of a later frame.
    DisplayList before = h.displayList();
    change(h, [&] { shown = false; });
    EXPECT_EQ(h.displayList(), before);  // the first frame of the exit: where it was
    h.step(milliseconds(75));
    const DisplayList& l = h.displayList();
    EXPECT_EQ(l.texts(), (std::vector<std::string_view>{"ab", "caption"}));
    bool path = false, triangle = false, mask = false, colours = false;
    for (const DrawOp& op : l.ops()) {
        if (auto* p = std::get_if<DrawPath>(&op)) {
            path = true;
            ASSERT_EQ(l.pointsOf(*p).size(), 2u);
            // Halfway, the slide of 16 has covered 14, which is added to each vertical coordinate.
            EXPECT_EQ(l.pointsOf(*p)[1], (Point{10, 5 + 14}));
        }
        if (auto* t = std::get_if<DrawTriangle>(&op)) {
            triangle = true;
            EXPECT_EQ(t->points[2], (Point{0, 10 + 14}));
            ASSERT_EQ(l.stopsOf(*t).size(), 2u);
            EXPECT_EQ(l.stopsOf(*t)[1].color, kWhite);
        }
        if (auto* m = std::get_if<PushLayer>(&op)) {
            // This can only be the painter's own layer, as the exit slides without fading. Its
            // mask has to move with the drawing.
            mask = true;
            ASSERT_EQ(l.stopsOf(*m).size(), 2u);
            EXPECT_EQ(m->maskRect.y, 14);
        }
        if (auto* t = std::get_if<DrawText>(&op); t && l.textOf(*t) == "ab") {
            colours = true;
            EXPECT_TRUE(std::ranges::equal(l.runsOf(*t), runs));
        }
    }
    // Without this the checks inside the loop would pass unnoticed if a kind of drawing were
    // missing.
    EXPECT_TRUE(path && triangle && mask && colours);
    h.step(milliseconds(75));
    // With the exit over, the empty column is all that remains and it draws nothing.
    EXPECT_TRUE(h.displayList().ops().empty());
}

TEST(Transition, ExitMotionSlidesAndOverlaysLeaveAboveTheContent) {
    bool open = true;
    Harness h([&](Context&) {
        El root = column().child(box().size(400, 300).background(kWhite));
        // The overlay is not added as a child of `root`; it is drawn above the content all the
        // same.
        if (open)
            overlay().key("menu").at({10, 10}).size(100, 50).background(kBlack).transition(
                Transition()
                    .entering(Motion::fade().slid(0, 8))
                    .leaving(Motion::fade().slid(0, 8)));
        return root;
    });
    change(h, [&] { open = false; });
    h.step(milliseconds(75));
    auto menu = fillOfSize(h.displayList(), 100, 50);
    ASSERT_TRUE(menu);
    // 7/8 of the slide of 8 is 7, added to the menu's own 10.
    EXPECT_EQ(menu->rect.y, 10 + 7);
    // Above the window's content: drawn last.
    const auto& ops = h.displayList().ops();
    std::size_t last = 0;
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (auto* r = std::get_if<DrawRect>(&ops[i]); r && r->color == kBlack) last = i;
    // The fill is the last operation but one, so no content is drawn over the leaving menu.
    EXPECT_EQ(last + 2, ops.size());  // only the layer's end follows
}

TEST(Transition, ContentTransitionCrossFadesBetweenTexts) {
    std::string mark = "x";
    // Look is switched off, so only the change of characters is animated.
    Harness h([&](Context&) {
        return column().child(text(mark).key("mark").color(kBlack).transition(
            Transition().withLook(false).withContent()));
    });
    change(h, [&] { mark = "o"; });
    auto t = textsDrawn(h.displayList());
    ASSERT_EQ(t.size(), 1u);  // at the start only the old one shows
    EXPECT_EQ(t[0].text, "x");
    h.step(milliseconds(75));
    t = textsDrawn(h.displayList());
    // Both texts are drawn while they cross-fade, the old one first. Their alphas are 1/8 and 7/8
    // of 255, drawn as 32 and 223.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, "x");
    EXPECT_EQ(t[0].color.a, 32);
    EXPECT_EQ(t[1].text, "o");
    EXPECT_EQ(t[1].color.a, 223);
    h.step(milliseconds(75));
    t = textsDrawn(h.displayList());
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].text, "o");
    EXPECT_EQ(t[0].color, kBlack);
    EXPECT_FALSE(h.window().needsFrame());

    // Without the content transition a new text shows at once.
    std::string plain = "a";
    // The default transition animates the look but not the characters, so the new text replaces
    // the old one in the same frame.
    Harness h2([&](Context&) { return column().child(text(plain).key("p").transition()); });
    change(h2, [&] { plain = "b"; });
    ASSERT_EQ(textsDrawn(h2.displayList()).size(), 1u);
    EXPECT_EQ(textsDrawn(h2.displayList())[0].text, "b");
}

TEST(Transition, DurationComesFromTheElementOrTheTheme) {
    Color fill = kBlack;
    // Zero leaves the duration to the theme.
    int ms = 0;
    Harness h([&](Context&) {
        return column().child(
            box().key("b").size(40, 30).background(fill).transition(Transition().lasting(ms)));
    });
    Theme slow = h.window().theme();
    slow.transitionMs = 300;
    h.window().setTheme(slow);
    // Lets the new theme take effect before the colour changes.
    h.frame();
    change(h, [&] { fill = kWhite; });
    h.step(milliseconds(150));
    // 150 ms is half of the theme's 300, so the colour is 7/8 of the way; with a duration of 150
    // it would already be white.
    EXPECT_EQ(fillOfSize(h.displayList(), 40, 30)->color, (Color{223, 223, 223, 255}));
    change(h, [&] {
        fill = kBlack;
        ms = 20;
    });
    // The element's own 20 ms wins over the theme's 300, so the change is complete.
    h.step(milliseconds(20));
    EXPECT_EQ(fillOfSize(h.displayList(), 40, 30)->color, kBlack);
}

// Random additions, removals, reorders and colour changes of keyed tabs at
// random times: once the clock has run past every transition the picture is
// the one a window without history draws, and the state of every removed tab
// is gone.
TEST(Transition, RandomChangesSettleToTheUnanimatedPicture) {
    for (uint64_t first : tolva::testing::seeds(12345, 1)) {
        TOLVA_SEED_TRACE(first);
        struct Tab {
            int id;
            bool hot;
        };
        std::vector<Tab> tabs;
        // Combines moving, cross-fading, entering and leaving, so that they overlap in the random
        // rounds.
        const Transition tabLike = Transition()
                                       .withLayout()
                                       .withContent()
                                       .entering(Motion::fade().collapsedWidth())
                                       .leaving(Motion::fade().collapsedWidth().slid(0, 4));
        auto build = [&](Context& c) {
            El r = row().key("strip").clip();
            for (const Tab& t : tabs) {
                // The key comes from the id, so a tab that returns under an id still on its way
                // out is matched with the leaving one.
                Key k(std::uint64_t(1000 + t.id));
                c.state<int>(k) = t.id;
                r.child(box()
                            .key(k)
                            .size(30, 20)
                            .background(t.hot ? kWhite : Color::rgb(0x000010 * std::uint32_t(t.id)))
                            .transition(tabLike)
                            .child(text(t.hot ? "o" : "x").transition(tabLike)));
            }
            return column().child(r);
        };
        // Flattens a display list into strings that can be compared and printed. Rectangles give
        // their horizontal place, width, blue and alpha; texts their characters and horizontal
        // place; other operations only their kind, which still shows a layer or clip left behind.
        auto picture = [](const DisplayList& l) {
            std::vector<std::string> out;
            for (const DrawOp& op : l.ops()) {
                if (auto* r = std::get_if<DrawRect>(&op))
                    out.push_back("rect " + std::to_string(r->rect.x) + "," +
                                  std::to_string(r->rect.w) + " " + std::to_string(r->color.b) +
                                  "/" + std::to_string(r->color.a));
                else if (auto* t = std::get_if<DrawText>(&op))
                    out.push_back("text " + std::string(l.textOf(*t)) + " " +
                                  std::to_string(t->origin.x));
                else
                    out.push_back("op " + std::to_string(op.index()));
            }
            return out;
        };

        Harness h(build);
        std::uint32_t seed = static_cast<std::uint32_t>(first);
        auto next = [&](std::uint32_t n) {
            // Unsigned arithmetic wraps, so a seed gives the same sequence everywhere. The low
            // bits of such a generator repeat quickly, so they are shifted away before the
            // remainder is taken.
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        int nextId = 1;
        for (int round = 0; round < 300; ++round) {
            switch (next(5)) {
                case 0:
                    // The range of size + 1 allows inserting after the last tab. Ids run through
                    // 20 values, more than the 12 tabs allowed at once.
                    if (tabs.size() < 12)
                        tabs.insert(tabs.begin() + next(std::uint32_t(tabs.size() + 1)),
                                    {nextId++ % 20, false});
                    break;
                case 1:
                    if (!tabs.empty()) tabs.erase(tabs.begin() + next(std::uint32_t(tabs.size())));
                    break;
                case 2:
                    if (tabs.size() > 1)
                        std::swap(tabs[next(std::uint32_t(tabs.size()))], tabs.back());
                    break;
                // Two rounds in five change a colour and a text, without touching the order.
                default:
                    if (!tabs.empty()) tabs[next(std::uint32_t(tabs.size()))].hot ^= true;
                    break;
            }
            // Ids come back after a while: a tab may return while it still leaves.
            std::vector<int> seen;
            // Two tabs with one id would share a key, so only the first of them stays.
            std::erase_if(tabs, [&](const Tab& t) {
                bool dup = std::find(seen.begin(), seen.end(), t.id) != seen.end();
                seen.push_back(t.id);
                return dup;
            });
            h.window().rebuild();
            // From 0 to 119 ms, less than the 150 a transition takes, so new changes often arrive
            // while older ones are still running.
            h.step(milliseconds(next(120)));

            // Every 25th round, twelve times in all, the clock runs 200 ms further, long enough
            // for every transition to finish.
            if (round % 25 == 24) {
                h.step(milliseconds(200));
                EXPECT_FALSE(h.window().needsFrame()) << round;
                // A new window shows its first frame without entering motions, so it draws the
                // settled picture for the same tabs.
                Harness fresh(build);
                EXPECT_EQ(picture(h.displayList()), picture(fresh.displayList())) << round;
                // Equal counts show that the tabs removed along the way have left no state behind.
                EXPECT_EQ(h.window().stateCount(), fresh.window().stateCount()) << round;
            }
        }
    }
}

}  // namespace
}  // namespace tolva::platform::ui
