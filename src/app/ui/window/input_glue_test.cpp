/*
 * Checks the layer between the toolkit's events and the editor element. The first tests call its
 * parts by hand: a press is rewritten in place, a flag carries a column drag from one event to the
 * next, and a subtracting press is delivered as a plain one before the selections are put right.
 * Most later tests send harness input through `input` in GlueFixture, whose element records what
 * arrives, while the shared `Chords`, `GlueSlots` and document show the side effects. Where keys
 * are tested, a click gives the element the focus first.
 */
#include "app/ui/window/input_glue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/ui/window/shortcuts.h"
#include "editor/edit/clipboard.h"
#include "platform/ui/harness.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;
namespace mods = ui::mods;
namespace buttons = ui::buttons;

// The fields up to `clicks` describe the press going in, `want` is the gesture returned, and the
// fields ending in 2 say how the same press must look afterwards.
struct GestureCase {
    const char* name;
    ui::Button button;
    ui::Mods mods;
    int clicks;
    Gesture want;
    ui::Button button2;
    ui::Mods mods2;
    int clicks2;
};

// Column gestures come out in one form, Primary with Alt and Shift and a click count of 1: the
// middle button with Ctrl and 3 clicks ends there too. A press answered `unchanged` keeps its
// button, modifiers and count, so the plain double click still has 2.
TEST(InputGlue, GesturesByButtonAndModifiers) {
    const ui::Mods cas = mods::Ctrl | mods::Alt | mods::Shift;
    const ui::Mods as = mods::Alt | mods::Shift;
    const GestureCase cases[] = {
        {"plain click", buttons::Primary, 0, 2, Gesture::unchanged, buttons::Primary, 0, 2},
        {"ctrl click adds a caret", buttons::Primary, mods::Ctrl, 1, Gesture::altClick,
         buttons::Primary, mods::Alt, 1},
        {"alt click subtracts", buttons::Primary, mods::Alt, 1, Gesture::subtract, buttons::Primary,
         mods::Alt, 1},
        {"ctrl alt shift selects columns", buttons::Primary, cas, 2, Gesture::columns,
         buttons::Primary, as, 1},
        {"shift click", buttons::Primary, mods::Shift, 1, Gesture::unchanged, buttons::Primary,
         mods::Shift, 1},
        {"ctrl shift click", buttons::Primary, mods::Ctrl | mods::Shift, 1, Gesture::unchanged,
         buttons::Primary, mods::Ctrl | mods::Shift, 1},
        {"middle selects columns", buttons::Middle, 0, 1, Gesture::columns, buttons::Primary, as,
         1},
        {"middle with ctrl too", buttons::Middle, mods::Ctrl, 3, Gesture::columns, buttons::Primary,
         as, 1},
        {"shift right selects columns", buttons::Secondary, mods::Shift, 1, Gesture::columns,
         buttons::Primary, as, 1},
        {"right click reaches the editor", buttons::Secondary, 0, 1, Gesture::unchanged,
         buttons::Secondary, 0, 1},
        {"ctrl right click", buttons::Secondary, mods::Ctrl, 1, Gesture::unchanged,
         buttons::Secondary, mods::Ctrl, 1},
        {"a fourth button", 3, mods::Alt, 1, Gesture::unchanged, 3, mods::Alt, 1},
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Not const: rewriteGesture edits the press it is given, and the checks below read the
        // result from it.
        ui::PointerDown d{{5, 6}, c.button, c.clicks, c.mods, {}};
        EXPECT_EQ(rewriteGesture(d), c.want);
        EXPECT_EQ(d.button, c.button2);
        EXPECT_EQ(d.mods, c.mods2);
        EXPECT_EQ(d.clicks, c.clicks2);
    }
}

TEST(InputGlue, AColumnDragStaysPrimaryAndEndsOnRelease) {
    bool columns = true;
    // The middle button is what the toolkit reports throughout the drag, although the press was
    // already passed on as Primary.
    ui::Event move = ui::PointerMove{{1, 1}, 0, {}, buttons::Middle};
    followColumns(move, columns);
    EXPECT_EQ(std::get<ui::PointerMove>(move).button, buttons::Primary);
    EXPECT_TRUE(columns);
    ui::Event up = ui::PointerUp{{1, 1}, buttons::Middle, 1, 0, {}};
    followColumns(up, columns);
    EXPECT_EQ(std::get<ui::PointerUp>(up).button, buttons::Primary);
    EXPECT_FALSE(columns);
}

// The editor stand-in puts a caret at the offset x of a plain press.
struct SubtractCase {
    const char* name;
    // A pair may run backward, as {9, 6} does, and two equal offsets are a caret.
    std::vector<editor::Selection> before;
    float x;
    std::vector<editor::Selection> after;
};

// With {0, 3} and {6, 9}, a press at 3 touches the end of the first, so {6, 9} is left; a press at
// 5 touches neither and both stay. A lone caret at 4 pressed at 4 would leave nothing, so a caret
// at 4 remains: the list never becomes empty.
TEST(InputGlue, SubtractDropsTheSelectionsUnderThePointer) {
    const SubtractCase cases[] = {
        {"inside one of two", {{0, 3}, {6, 9}}, 7, {{0, 3}}},
        {"at an end, which counts", {{0, 3}, {6, 9}}, 3, {{6, 9}}},
        {"a backward selection", {{9, 6}, {0, 2}}, 8, {{0, 2}}},
        {"outside all: unchanged", {{0, 3}, {6, 9}}, 5, {{0, 3}, {6, 9}}},
        {"every one holds it: a caret there", {{4, 4}}, 4, {{4, 4}}},
        {"two carets, one clicked", {{2, 2}, {8, 8}}, 8, {{2, 2}}},
    };
    for (const SubtractCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor::State st;
        st.Document = editor::NewBuffer("0123456789\n");
        st.SetSelections(c.before);
        std::vector<std::string> seen;
        auto deliver = [&](const ui::Event& e) {
            if (const auto* d = std::get_if<ui::PointerDown>(&e)) {
                // The press goes in below with Alt and a count of 2, but must arrive as a plain
                // single one, or the editor would treat it as another gesture.
                EXPECT_EQ(d->mods, 0);
                EXPECT_EQ(d->clicks, 1);
                seen.push_back("down");
                const auto at = static_cast<int64_t>(d->pos.x);
                // This wipes the selections there were, so the survivors in `after` have to come
                // from a list taken before the press was delivered.
                st.SetSelections({{at, at}});
            } else if (std::holds_alternative<ui::PointerUp>(e)) {
                seen.push_back("up");
            }
            return true;
        };
        subtract(st, ui::PointerDown{{c.x, 0}, buttons::Primary, 2, mods::Alt, {}}, deliver);
        // One press and one release, in that order: the release is made up by `subtract`, which
        // was handed just the press.
        EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
        EXPECT_EQ(st.Selections(), c.after);
    }
}

// The glue in front of an element that records what reaches it.
struct GlueFixture {
    std::shared_ptr<Doc> doc = newDoc("", "text");
    Chords chords;
    GlueSlots slots;
    int releases = 0;
    std::vector<ui::Event> reached;
    // Declared last because the build function uses the members above: they are constructed before
    // it and destroyed after it.
    ui::Harness h{[this](ui::Context&) {
        ui::El inner = ui::box().key("ed").size(200, 100).focusable().onInput(
            [this](const ui::Event& e, const ui::Rect&) {
                reached.push_back(e);
                return true;
            });
        return ui::column().child(input(inner, doc, chords, slots));
    }};

    GlueFixture() {
        // Set before the first frame, which builds the tree that the tests then send their input
        // to.
        slots.scheduleRelease = [this] { ++releases; };
        h.frame();
    }
};

TEST(InputGlue, AKeyOrPressEndsAPendingChordAndTheKeyIsSwallowed) {
    GlueFixture f;
    // The click focuses the element; its events are then cleared so that the counts below start
    // from zero.
    f.h.click(ui::Point{10, 10});
    f.reached.clear();
    f.chords.chord = true;
    EXPECT_TRUE(f.h.keyDown(ui::keys::A));
    EXPECT_FALSE(f.chords.chord);
    EXPECT_TRUE(f.reached.empty()) << "the editor does not see the key";
    f.h.keyDown(ui::keys::A);
    EXPECT_EQ(f.reached.size(), 1u) << "with no chord the key goes on";
    f.chords.chord = true;
    f.h.press({10, 10});
    EXPECT_FALSE(f.chords.chord);
}

TEST(InputGlue, AClosedTabTakesNoEvents) {
    GlueFixture f;
    f.h.click(ui::Point{10, 10});
    f.reached.clear();
    // Drops the fixture's handle without running a frame, so the old tree is still the one that
    // receives the key.
    f.doc.reset();
    EXPECT_FALSE(f.h.keyDown(ui::keys::A)) << "the tree of the last frame holds only a weak handle";
    EXPECT_TRUE(f.reached.empty());
}

TEST(InputGlue, TheColumnFlagFollowsADragAndIsClearAfterRelease) {
    GlueFixture f;
    f.h.press({10, 10}, buttons::Middle);
    EXPECT_TRUE(f.doc->columns);
    f.h.move({40, 30});
    f.h.release({40, 30}, buttons::Middle);
    EXPECT_FALSE(f.doc->columns);
    // At least a press, a move and a release. The checks use the first and last events, so extra
    // moves in between do no harm.
    ASSERT_GE(f.reached.size(), 3u);
    const auto& down = std::get<ui::PointerDown>(f.reached.front());
    EXPECT_EQ(down.button, buttons::Primary);
    EXPECT_EQ(down.mods, mods::Alt | mods::Shift);
    EXPECT_EQ(std::get<ui::PointerUp>(f.reached.back()).button, buttons::Primary);
}

TEST(InputGlue, TheClipboardRecordIsEmptiedPast16MiB) {
    GlueFixture f;
    f.h.click(ui::Point{10, 10});
    // The record is filled by hand. The element behind the glue copies nothing on Ctrl+C, so what
    // changes here is the glue's doing.
    editor::clipboard().text.assign(kClipboardLimit, 'x');
    editor::clipboard().pieces = {"x"};
    editor::clipboard().lines = {false};
    f.h.keyDown(ui::keys::C, mods::Ctrl);
    EXPECT_EQ(editor::clipboard().text.size(), kClipboardLimit) << "exactly 16 MiB is kept";
    EXPECT_EQ(f.releases, 0);
    // One character past the limit is enough: the next key empties the text, pieces and lines
    // together and asks once for the release.
    editor::clipboard().text.push_back('x');
    f.h.keyDown(ui::keys::C, mods::Ctrl);
    EXPECT_TRUE(editor::clipboard().text.empty());
    EXPECT_TRUE(editor::clipboard().pieces.empty());
    EXPECT_TRUE(editor::clipboard().lines.empty());
    EXPECT_EQ(f.releases, 1);
}

TEST(InputGlue, AWaitingChordSwallowsTextAndComposition) {
    Chords ch;
    ch.chord = true;
    EXPECT_TRUE(chordSwallows(ch, ui::TextInput{"a", {}}));
    EXPECT_TRUE(chordSwallows(ch, ui::Composition{"n", 0, 1, {}}));
    // A key is not swallowed here even while a chord waits; this function answers for text and
    // composition, which would otherwise type the second stroke into the document.
    EXPECT_FALSE(chordSwallows(ch, ui::KeyDown{ui::keys::A, 0, 0, false, {}}));
    ch.chord = false;
    EXPECT_FALSE(chordSwallows(ch, ui::TextInput{"a", {}}));
}

}  // namespace
}  // namespace tolva::app::window
