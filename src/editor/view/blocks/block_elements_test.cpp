/*
 * Places, builds, measures and describes the host's blocks and content replacements, and checks
 * each step against positions worked out by hand. Tests start from `laidOut`, which fixes the
 * sizes, then hand over blocks or replacements and either call placement directly or run an
 * `OverlayWindow`. In that window the order matters: building records in the editor what was
 * placed and built, layout gives the elements their size, and measuring feeds the heights back to
 * the line layout, so a change shows up only at the next build. With no blocks or hidden lines
 * before it, line k starts at 20 * k.
 */
#include "editor/view/blocks/block_elements.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/random_testing.h"
#include "editor/edit/editing_testing.h"
#include "editor/view/blocks/blocks.h"
#include "editor/view/decorations/replacements.h"
#include "editor/view/element_key.h"
#include "platform/ui/harness.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
using testing::drawnEditor;

// Builds a child of the given height into the block's element.
Block tall(int64_t line, bool above, float content, float height = 0, std::string label = {}) {
    Block b;
    b.Line = line;
    b.Above = above;
    b.Height = height;
    b.Label = std::move(label);
    // Set even for a child of height 0, since `setBlocks` drops a block without `Content`. The
    // child's height is what measuring finds later; `height` counts only until then.
    b.Content = [content](ui::Context&, ui::El el, const Block&) {
        el.child(ui::box().height(content));
    };
    return b;
}

std::string lines(int n) {
    std::string s;
    for (int i = 0; i < n; i++)
        s += std::to_string(i) + (i + 1 < n ? "\n" : "");
    return s;
}

// Twenty lines of 20 px in a view 600 wide and 200 high: the gutter 30 wide,
// the text from 40, characters 8 wide, a 10 px scroll-bar track.
std::unique_ptr<Editor> laidOut(int n = 20) {
    auto e = drawnEditor(lines(n));
    e->view.charWidth = 8;
    e->frame.laidW = 600;
    e->frame.viewH = 200;
    e->frame.gutterW = 30;
    e->frame.textX = 40;
    e->barStyle.trackWidth = 10;
    return e;
}

// The part of a `Placed` entry that differs between cases; x and width are the same for all of
// them and are checked in `blocksPlaced`.
struct PlacedBlock {
    int64_t index;
    float y, height;
    bool operator==(const PlacedBlock&) const = default;
};

// Lets GoogleTest print the values when a comparison fails; without it the message shows raw
// bytes.
std::ostream& operator<<(std::ostream& os, const PlacedBlock& p) {
    return os << "{" << p.index << ", " << p.y << ", " << p.height << "}";
}

// The range passed to placement is in document coordinates, while the y that comes back for a
// block is relative to the top of the view.
std::vector<PlacedBlock> blocksPlaced(Editor& e) {
    PlacedList list;
    placeBlocks(e, list, e.scroll.y, e.scroll.y + e.frame.viewH);
    std::vector<PlacedBlock> out;
    for (const Placed& p : list) {
        EXPECT_TRUE(p.block);
        EXPECT_EQ(p.rect.x, 0);
        EXPECT_EQ(p.rect.w, 546);  // 600 - 40 - 10 - 4
        out.push_back({p.blockIndex, p.rect.y, p.rect.h});
    }
    return out;
}

TEST(BlockElements, BlocksArePlacedBetweenTheirLines) {
    struct PlaceCase {
        const char* name;
        std::vector<Block> blocks;
        std::vector<FoldedRegion> folds;
        bool replaced;  // lines 3 to 5 replaced by nothing
        double scrollY;
        std::vector<PlacedBlock> want;
    };
    const PlaceCase cases[] = {
        {"below a line, one line high", {tall(1, false, 0)}, {}, false, 0, {{0, 40, 20}}},
        {"above a line, its own height", {tall(1, true, 0, 30)}, {}, false, 0, {{0, 20, 30}}},
        {"several on one line stack in order",
         {tall(2, false, 0, 15), tall(2, true, 0, 10), tall(2, false, 0, 5)},
         {},
         false,
         0,
         {{0, 40, 10}, {1, 70, 15}, {2, 85, 5}}},
        {"a folded line's block is not placed",
         {tall(2, false, 0), tall(5, false, 0)},
         {{0, 3}},
         false,
         0,
         {{1, 60, 20}}},
        {"a block standing in for replaced lines takes their place",
         {tall(4, false, 0, 30), tall(7, true, 0)},
         {},
         true,
         0,
         {{0, 60, 30}, {1, 110, 20}}},
        {"scrolled: y in the view, a block at its top edge in, those outside out",
         {tall(1, false, 0), tall(3, false, 0), tall(8, false, 0), tall(15, false, 0)},
         {},
         false,
         100,
         {{1, 0, 20}, {2, 120, 20}}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = laidOut();
        if (c.replaced) {
            Replacement r;
            r.Start = 6;
            r.End = 12;
            setReplacements(*e, {r});
        }
        setBlocks(*e, c.blocks);
        e->folds = c.folds;
        e->scroll.y = c.scrollY;
        EXPECT_EQ(blocksPlaced(*e), c.want);
    }
}

// Random blocks, folds, measured heights and a replacement some block may
// stand in for: every placed block lies in its line's slot, above or below
// the text rows as asked, in list order without overlaps, and every block of
// a line in view that the layout counts is placed.
TEST(BlockElements, RandomPlacementsFillTheirLinesSlots) {
    for (uint64_t seed : tolva::testing::seeds(7, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        // Gives 0 to n - 1 from the seeded generator, so a failing round can be replayed from the
        // traced seed.
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        for (int round = 0; round < 200; round++) {
            auto e = laidOut(30);
            if (pick(2)) {
                Replacement r;
                r.Start = 2 * pick(10);
                r.End = r.Start + 2 * (1 + pick(6));
                setReplacements(*e, {r});
            }
            std::vector<Block> list;
            for (int i = pick(7); i > 0; i--)
                list.push_back(tall(pick(30), pick(2), 0, float(pick(3) * 10)));
            setBlocks(*e, list);
            for (AppBlock& b : e->view.blocks.list) {
                if (pick(2)) continue;
                b.height = float(5 + pick(40));
                b.measured = true;
                // The heights are written straight into the list, so the rows must be marked out
                // of date by hand; otherwise `blockRows` could return rows with the old heights.
                e->view.blocks.stale = true;
            }
            for (int i = pick(3); i > 0; i--) {
                const int start = pick(28);
                e->folds.push_back({start, start + 1 + pick(5)});
            }
            e->scroll.y = pick(400);
            SCOPED_TRACE(round);

            PlacedList placedNow;
            placeBlocks(*e, placedNow, e->scroll.y, e->scroll.y + e->frame.viewH);
            const Heights& h = e->lineHeights();
            const auto& rows = e->view.blocks.rows;
            const int64_t first = h.lineAt(e->scroll.y),
                          last = h.lineAt(e->scroll.y + e->frame.viewH);
            size_t expected = 0;
            for (const LineBlock& row : rows) {
                // A block on a hidden line still takes room when its row is sticky, which
                // `blockRows` sets for a block standing in for the invisible replacement over its
                // line.
                const bool counted = !h.isHidden(row.line) || row.sticky;
                if (row.line >= first && row.line <= last && counted) expected++;
            }
            ASSERT_EQ(placedNow.size(), expected);
            // Lower than the top of a block can be in document coordinates, so the first one
            // passes the overlap check.
            double previousBottom = -1;
            for (const Placed& p : placedNow) {
                ASSERT_GE(p.blockIndex, 0);
                ASSERT_LT(p.blockIndex, int64_t(rows.size()));
                const LineBlock& row = rows[size_t(p.blockIndex)];
                const LineGeometry g = h.geometry(row.line);
                // Back to document coordinates, where the line geometry is given. A block that
                // crosses the view's top edge has a negative y in the view.
                const double top = double(p.rect.y) + e->scroll.y, bottom = top + p.rect.h;
                EXPECT_EQ(p.rect.h, row.height);
                EXPECT_GE(top, row.below ? g.textBottom : g.top);
                EXPECT_LE(bottom, row.below ? g.bottom : g.textTop);
                EXPECT_GE(top, previousBottom);
                previousBottom = bottom;
            }
        }
    }
}

TEST(BlockElements, BlockWidth) {
    struct WidthCase {
        int wrapColumn;
        bool fitContent, hideScrollbars;
        float laidW, want;
    };
    // The room is 600 - 40 - 10 - 4 = 546, or 556 without the scroll-bar track. A wrap column of
    // 20 caps it at 20 * 8 = 160. A width of 600.5 leaves 556.5, expected as the whole number 556.
    // A width of 50 leaves less than nothing, so the minimum of 8 * 8 = 64 applies.
    const WidthCase cases[] = {
        {0, false, false, 600, 546},   {20, false, false, 600, 160},  // at most the wrap column
        {0, true, false, 600, 556},  // no track when fitting the content
        {0, false, true, 600.5f, 556}, {0, false, false, 50, 64},  // at least eight characters
    };
    for (const WidthCase& c : cases) {
        auto e = laidOut();
        e->options.wrapColumn = c.wrapColumn;
        e->options.fitContent = c.fitContent;
        e->options.hideScrollbars = c.hideScrollbars;
        e->frame.laidW = c.laidW;
        setBlocks(*e, {tall(0, false, 0)});
        PlacedList list;
        placeBlocks(*e, list, 0, 200);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].rect.w, c.want) << c.wrapColumn << " " << c.laidW;
    }
}

// A window whose whole content is the editor's overlay; `ctx` is the
// window's context, kept for measuring after a frame.
struct OverlayWindow {
    explicit OverlayWindow(Editor& ed)
        : e(ed), h([this](ui::Context& c) {
              ctx = &c;
              builds++;
              ui::El root = ui::box().size(800, 600);
              // `buildElements` gives an empty element when nothing is in view, and only a real
              // one is added to the root.
              if (ui::El layer = buildElements(e, c)) root.child(layer);
              return root;
          }) {}

    // Builds, lays out and measures like the editor's paint does.
    void frame() {
        // The overlay is built first, then laid out, and only then measured, because measuring
        // reads the laid-out bounds of the elements from this build.
        h.window().rebuild();
        h.frame();
        measureBuiltBlocks(e, *ctx);
    }

    // `h` must stay the last member. Its constructor already runs the builder, which uses `e` and
    // sets `ctx`; were `ctx` declared after it, its initializer would put the pointer back to
    // null.
    Editor& e;
    ui::Context* ctx = nullptr;
    int builds = 0;
    ui::Harness h;
};

TEST(BlockElements, BlocksAreMeasuredAfterTheirFirstLayout) {
    auto e = laidOut();
    setBlocks(*e, {tall(1, false, 40), tall(3, true, 25, 10)});
    OverlayWindow w(*e);
    // Creating the window built and laid out the overlay but did not measure it, so this is the
    // first time the real heights reach the blocks.
    measureBuiltBlocks(*e, *w.ctx);
    // Placed with the heights assumed until measured.
    ASSERT_EQ(e->placed.size(), 2u);
    EXPECT_EQ(e->placed[0].rect, (ui::Rect{0, 40, 546, 20}));
    EXPECT_EQ(e->placed[1].rect, (ui::Rect{0, 80, 546, 10}));
    // The overlay starts at the gutter; a block at the text origin.
    EXPECT_EQ(w.h.rect(scopedKey(w.e, "code elements")), (ui::Rect{30, 0, 570, 200}));
    EXPECT_EQ(w.h.rect(scopedKey(w.e, "block 1")), (ui::Rect{40, 40, 546, 40}));
    EXPECT_EQ(w.h.rect(scopedKey(w.e, "block 2")), (ui::Rect{40, 80, 546, 25}));
    ASSERT_EQ(e->built.size(), 2u);
    EXPECT_EQ(e->built[1].id, 2);
    // Measured at 40 and 25: the rows are rebuilt and the lines below move.
    EXPECT_TRUE(e->view.blocks.stale);
    EXPECT_TRUE(elementsMoved(*e));
    EXPECT_EQ(e->lineHeights().top(2), 80);
    EXPECT_EQ(e->lineHeights().top(4), 145);
    w.frame();
    EXPECT_EQ(w.h.rect(scopedKey(w.e, "block 2")), (ui::Rect{40, 100, 546, 25}));
    // The second measuring finds 40 and 25 again, and an unchanged height does not mark the rows
    // out of date; otherwise each frame would ask for another.
    EXPECT_FALSE(e->view.blocks.stale);
    EXPECT_FALSE(elementsMoved(*e));
    // Scrolling moves them.
    e->scroll.y = 10;
    EXPECT_TRUE(elementsMoved(*e));
    w.frame();
    EXPECT_FALSE(elementsMoved(*e));
    EXPECT_EQ(w.h.rect(scopedKey(w.e, "block 1")), (ui::Rect{40, 30, 546, 40}));
}

TEST(BlockElements, MeasuringSkipsStaleIndexesAndGoneElements) {
    auto e = laidOut();
    setBlocks(*e, {tall(1, false, 40)});
    OverlayWindow w(*e);
    const int64_t id = e->view.blocks.list[0].id;
    const ui::Key key = scopedKey(w.e, "block " + std::to_string(id));
    struct MeasureCase {
        int64_t index, id;
        ui::Key element;
    };
    const MeasureCase ignored[] = {
        {1, id, key},                         // past the list
        {-1, id, key},                        // before it
        {0, id + 1, key},                     // another block there now
        {0, id, scopedKey(w.e, "block 99")},  // an element that was not built
    };
    // Each entry has exactly one thing wrong, so each guard in `measureBlock` is tried alone
    // before the valid call below succeeds with the same block.
    for (const MeasureCase& c : ignored) {
        measureBlock(*e, c.index, c.id, *w.ctx, c.element);
        EXPECT_FALSE(e->view.blocks.list[0].measured) << c.index << " " << c.id;
    }
    measureBlock(*e, 0, id, *w.ctx, key);
    EXPECT_TRUE(e->view.blocks.list[0].measured);
    EXPECT_EQ(e->view.blocks.list[0].height, 40);
    // An index out of date builds nothing.
    Placed entry;
    entry.block = true;
    entry.blockIndex = 3;
    // Starts as true so that the check fails if the builder never runs.
    bool built = true;
    ui::Harness h([&](ui::Context& c) {
        built = bool(buildBlock(*e, c, entry));
        return ui::box();
    });
    EXPECT_FALSE(built);
}

TEST(BlockElements, SwappedBlocksKeepTheirElementsByPosition) {
    auto e = laidOut();
    auto named = [](const char* name) {
        Block b = tall(2, false, 0);
        b.Content = [name](ui::Context&, ui::El el, const Block&) {
            el.child(ui::text(name).key(std::string("text ") + name));
        };
        return b;
    };
    setBlocks(*e, {named("A"), named("B")});
    OverlayWindow w(*e);
    ui::Node* first = w.h.find(scopedKey(w.e, "block 1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->first->text->text, "A");
    setBlocks(*e, {named("B"), named("A")});
    // The ids, places and heights match position by position, so the rows stay valid although the
    // contents changed; the next build calls the new `Content` under the old keys.
    EXPECT_FALSE(e->view.blocks.stale);
    w.frame();
    EXPECT_EQ(w.h.find(scopedKey(w.e, "block 1"))->first->text->text, "B");
    EXPECT_EQ(w.h.find(scopedKey(w.e, "block 2"))->first->text->text, "A");
}

TEST(BlockElements, ContentReplacementsArePlacedInTheirRows) {
    auto e = laidOut();
    std::vector<std::string> filled;
    auto element = [&](int64_t start, int64_t end, float width) {
        Replacement r;
        r.Start = start;
        r.End = end;
        r.Width = width;
        r.Content = [&filled](ui::Context&, ui::El el, const Replacement& self) {
            filled.push_back(std::to_string(self.Start));
            el.child(ui::box().size(4, 4));
        };
        return r;
    };
    Replacement plain;
    plain.Start = 30;
    plain.End = 31;
    plain.Text = "x";
    // Offsets 4 and 21 are the starts of lines 2 and 10 ("10" starts at 20).
    setReplacements(*e, {element(4, 5, 50), element(21, 22, 0), plain});
    e->scroll.x = 5;
    e->scroll.y = 20;
    OverlayWindow w(*e);
    ASSERT_EQ(e->placed.size(), 2u);
    EXPECT_EQ(e->placed[0], (Placed{4, 0, false, {0, 40, 50, 20}}));
    EXPECT_EQ(e->placed[1], (Placed{21, 0, false, {8, 200, 20, 20}}));
    EXPECT_EQ(filled, (std::vector<std::string>{"4", "21"}));
    // In the overlay: left at the text origin less the scroll, top in view.
    EXPECT_EQ(w.h.rect(scopedKey(w.e, "replacement 4")), (ui::Rect{35, 20, 50, 20}));
    EXPECT_EQ(w.h.rect(scopedKey(w.e, "replacement 21")), (ui::Rect{43, 180, 20, 20}));
    // Scrolled sideways the elements move.
    e->scroll.x = 0;
    EXPECT_TRUE(elementsMoved(*e));
    // A replacement gone since placing builds nothing: the first one's
    // builder drops the list.
    filled.clear();
    // Replaces the builder in place, leaving the list as it was. When it runs, the second entry is
    // already placed but not yet built, so its replacement must be looked up again by start and
    // not be found.
    e->view.repls[0].Content = [&](ui::Context&, ui::El, const Replacement&) {
        filled.push_back("first");
        setReplacements(*e, {});
    };
    w.frame();
    EXPECT_EQ(filled, (std::vector<std::string>{"first"}));
    EXPECT_EQ(w.h.find(scopedKey(w.e, "replacement 21")), nullptr);
}

TEST(BlockElements, NoOverlayWithoutElements) {
    struct EmptyCase {
        const char* name;
        bool block, contentReplacement, fitContent;
        float laidW;
    };
    const EmptyCase cases[] = {
        {"no block and no content replacement", false, false, false, 600},
        {"no width", true, true, false, 0},
        {"nothing in view", false, false, false, 600},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = laidOut();
        Replacement textOnly;
        textOnly.Start = 2;
        textOnly.End = 3;
        textOnly.Text = "x";
        std::vector<Replacement> repls{textOnly};
        if (c.contentReplacement) {
            Replacement r;
            r.Start = 4;
            r.End = 5;
            r.Content = [](ui::Context&, ui::El, const Replacement&) {};
            repls.push_back(r);
        }
        setReplacements(*e, repls);
        if (c.block) setBlocks(*e, {tall(1, false, 0)});
        e->frame.laidW = c.laidW;
        e->options.fitContent = c.fitContent;
        OverlayWindow w(*e);
        EXPECT_EQ(w.h.find(scopedKey(w.e, "code elements")), nullptr);
        EXPECT_TRUE(e->placed.empty());
        EXPECT_TRUE(e->built.empty());
        // Nothing to build is no reason for another frame.
        EXPECT_FALSE(elementsMoved(*e));
    }
    // A block far below the view: nothing placed, and once it scrolls into
    // view the elements moved.
    auto e = laidOut();
    setBlocks(*e, {tall(15, false, 0)});
    OverlayWindow w(*e);
    EXPECT_EQ(w.h.find(scopedKey(w.e, "code elements")), nullptr);
    EXPECT_FALSE(elementsMoved(*e));
    // The block lies at 320, outside the first view of 0 to 200 and inside the one of 200 to 400.
    e->scroll.y = 200;
    EXPECT_TRUE(elementsMoved(*e));
}

std::vector<ui::Wheel> wheels;
// A plain function cannot capture, so it records into the vector above, which outlives a test and
// is cleared before use. Returning true reports the wheel event as handled.
bool recordWheel(Editor&, const ui::Wheel& w) {
    wheels.push_back(w);
    return true;
}

TEST(BlockElements, ElementsAreDescribedForAccessibility) {
    auto e = laidOut();
    Block chart = tall(1, false, 30, 0, "Chart");
    Block button = tall(3, false, 30, 0, "Run");
    button.Interactive = true;
    Block bare = tall(5, false, 30);
    bare.Interactive = true;
    Replacement badge;
    badge.Start = 0;
    badge.End = 1;
    badge.Label = "Badge";
    badge.Content = [](ui::Context&, ui::El, const Replacement&) {};
    setReplacements(*e, {badge});
    // The blocks are already in line order, so they get the ids 1, 2 and 3, which the element keys
    // below use.
    setBlocks(*e, {chart, button, bare});
    OverlayWindow w(*e);
    const ui::AccessTree& tree = w.h.accessibility();
    ASSERT_NE(tree.findByLabel("Chart"), nullptr);
    EXPECT_EQ(tree.findByLabel("Chart")->role, ui::Role::Image);
    ASSERT_NE(tree.findByLabel("Run"), nullptr);
    EXPECT_EQ(tree.findByLabel("Run")->role, ui::Role::Group);
    ASSERT_NE(tree.findByLabel("Badge"), nullptr);
    EXPECT_EQ(tree.findByLabel("Badge")->role, ui::Role::Image);
    // Unlabelled: no role, but still the input of an interactive element.
    ui::Node* unnamed = w.h.find(scopedKey(w.e, "block 3"));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->access, nullptr);
    for (const char* key : {"block 2", "block 3"}) {
        ui::Node* n = w.h.find(scopedKey(w.e, key));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->cursor, ui::Cursor::Arrow) << key;
        ASSERT_NE(n->behavior, nullptr) << key;
        EXPECT_TRUE(n->behavior->keepFocus) << key;
        EXPECT_TRUE(bool(n->behavior->input)) << key;
    }
    ui::Node* still = w.h.find(scopedKey(w.e, "block 1"));
    EXPECT_EQ(still->cursor, ui::Cursor::Inherit);
    EXPECT_EQ(still->behavior, nullptr);

    // The wheel over an interactive block scrolls the editor; over another
    // block it stays with the element.
    wheels.clear();
    e->slots.wheelScroll = recordWheel;
    const ui::Rect runAt = w.h.rect(scopedKey(w.e, "block 2"));
    EXPECT_TRUE(w.h.wheel(ui::centerOf(runAt), {0, 30}));
    const ui::Rect chartAt = w.h.rect(scopedKey(w.e, "block 1"));
    EXPECT_FALSE(w.h.wheel(ui::centerOf(chartAt), {0, 30}));
    // Other input is the element's.
    EXPECT_FALSE(w.h.click(ui::centerOf(runAt)));
    e->slots.wheelScroll = nullptr;
    // With the slot empty nobody handles the wheel, and the count below stays at the one event
    // recorded before.
    EXPECT_FALSE(w.h.wheel(ui::centerOf(runAt), {0, 30}));
    ASSERT_EQ(wheels.size(), 1u);
    EXPECT_EQ(wheels[0].delta.y, 30);
}

}  // namespace
}  // namespace tolva::editor
