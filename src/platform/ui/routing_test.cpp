/*
 * Drives a harness window with made-up key presses, text, pointer moves, wheel turns and drops,
 * and checks which handlers run and in what order. Handlers append to a log that is compared as a
 * whole at the end, so an extra, missing or reordered call fails the test. State offered while
 * building, such as the pointer's or the dragged payload, is copied into a local by the build
 * function and inspected after the event. The build functions and handlers hold references to
 * those locals, which are therefore declared before the harness. A changed local reaches the tree
 * once the build function runs again, hence the calls to `rebuild` and `frame` between steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// A log of what handlers saw, for the routing tests.
struct Log {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
};

// Three registrations compete for the same chord, and one of them answers each press: the earliest
// registered, unless a later one asks to go ahead.
TEST(Shortcuts, BeatTheFocusedElementInRegistrationOrder) {
    Log log;
    bool registerAhead = false;
    Harness h([&](Context& c) {
        c.shortcut(mods::Ctrl, keys::S, [&] { log.add("window ctrl+s"); });
        c.shortcut(mods::Ctrl, keys::S, [&] { log.add("second ctrl+s"); });
        // Registered last, but the final `true` puts it before the two above, so the last press
        // logs "overlay" and not "window ctrl+s".
        if (registerAhead)
            c.shortcut(
                mods::Ctrl, keys::S, [&] { log.add("overlay"); }, true);
        return column().child(
            box().key("field").size(100, 20).focusable().onInput([&](const Event& e, const Rect&) {
                // The field takes whatever it is offered, so the true returned by `h.key` does not
                // tell who handled the press; the log does.
                if (std::holds_alternative<KeyDown>(e)) log.add("field key");
                return true;
            }));
    });
    // The click gives the field the focus; without it the plain S below would have no element to
    // go to.
    h.click("field");
    EXPECT_TRUE(h.key(keys::S, mods::Ctrl));
    EXPECT_TRUE(h.key(keys::S));
    // Modifiers compare exactly.
    EXPECT_TRUE(h.key(keys::S, mods::Ctrl | mods::Shift));
    // The flag is read while building, so the overlay's shortcut exists after the next frame, not
    // from this line on.
    registerAhead = true;
    h.window().rebuild();
    h.frame();
    EXPECT_TRUE(h.key(keys::S, mods::Ctrl));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"window ctrl+s", "field key", "field key", "overlay"}));
}

TEST(Shortcuts, LastOneFrameAndFallBackToThePhysicalCode) {
    Log log;
    int frames = 0;
    Harness h([&](Context& c) {
        // The postfix increment makes this true in the first build alone. Shortcuts do not carry
        // over from one build to the next.
        if (frames++ == 0) c.shortcut(mods::None, keys::F3, [&] { log.add("f3"); });
        // Registered in every build, so it is still there for the last press, after F3 has gone.
        c.shortcut(mods::Ctrl, keys::K, [&] { log.add("ctrl+k"); });
        return box();
    });
    // Registered in the first frame only; the frame after the first key no longer has it.
    EXPECT_TRUE(h.key(keys::F3));
    EXPECT_FALSE(h.key(keys::F3));
    // A layout that gives no logical code for the key matches by position.
    EXPECT_TRUE(h.send(KeyDown{keys::None, keys::K, mods::Ctrl, false, {}}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"f3", "ctrl+k"}));
}

// A key starts at the focused field and climbs to the editor when the field declines it. At the
// editor its shortcuts come before its input handler: F3 logs "editor f3" and no "editor key".
TEST(Keys, BubbleFromTheFocusedElementThroughElementShortcuts) {
    Log log;
    Harness h([&](Context&) {
        El field =
            box().key("field").size(100, 20).focusable().onInput([&](const Event& e, const Rect&) {
                auto* k = std::get_if<KeyDown>(&e);
                if (k && k->key == keys::Enter) {
                    log.add("field enter");
                    return true;
                }
                return false;
            });
        El editor = column()
                        .key("editor")
                        .shortcut(mods::None, keys::F3, [&] { log.add("editor f3"); })
                        .onInput([&](const Event& e, const Rect&) {
                            if (std::holds_alternative<KeyDown>(e)) log.add("editor key");
                            // Text is logged but not taken, as the return below is true for key
                            // presses alone; that is how the test tells being asked from
                            // answering.
                            if (std::holds_alternative<TextInput>(e)) log.add("editor text");
                            return std::holds_alternative<KeyDown>(e);
                        })
                        .child(field);
        return column().child(editor);
    });
    h.click("field");
    EXPECT_TRUE(h.key(keys::F3));
    // Enter stops at the field, so the editor logs nothing for it; the A that follows is declined
    // there and reaches the editor.
    EXPECT_TRUE(h.key(keys::Enter));
    EXPECT_TRUE(h.key(keys::A));
    EXPECT_FALSE(h.type("x"));  // the editor saw it and declined
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"editor f3", "field enter", "editor key", "editor text"}));
}

// A key press and the text it produces arrive as two events. If a shortcut or the field takes the
// first, the second must not be typed, or Alt+V would also insert a "v".
TEST(Keys, ATakenKeyPressTakesItsTextAlong) {
    Log log;
    Harness h([&](Context& c) {
        c.shortcut(mods::None, keys::F2, [&] { log.add("f2"); });
        c.shortcut(mods::Alt, keys::V, [&] { log.add("alt+v"); });
        El field =
            box().key("field").size(100, 20).focusable().onInput([&](const Event& e, const Rect&) {
                const auto* t = std::get_if<TextInput>(&e);
                if (t) log.add("typed " + t->text);
                // A key the field handles itself: its text is dropped too.
                const auto* k = std::get_if<KeyDown>(&e);
                // Takes Q as a key and any text. Were Q's text delivered, the log would show
                // "typed q".
                return (k && k->key == keys::Q) || t;
            });
        return column().child(field);
    });
    h.click("field");
    EXPECT_TRUE(h.typeKey(keys::V, "v", mods::Alt));
    EXPECT_TRUE(h.typeKey(keys::F2, "§"));
    EXPECT_TRUE(h.typeKey(keys::Q, "q"));
    // The result speaks for the key press, not the text: nobody takes a plain V, so this is false
    // although the field then takes the text and logs "typed v".
    EXPECT_FALSE(h.typeKey(keys::V, "v"));
    // Text of no key press (an input method's commit) is typed even after a
    // taken key.
    EXPECT_TRUE(h.keyDown(keys::F2));
    EXPECT_TRUE(h.type("世"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"alt+v", "f2", "typed v", "f2", "typed 世"}));
}

// The root's input handler would take anything, yet it stays silent: without a focused element
// there is no path for a key to climb.
TEST(Keys, WithNothingFocusedOnlyShortcutsAndObserversSeeThem) {
    Log log;
    Harness h([&](Context& c) {
        c.shortcut(mods::None, keys::Escape, [&] { log.add("escape"); });
        return column()
            .observe([&](const Event& e) {
                if (std::holds_alternative<KeyDown>(e)) log.add("observed");
            })
            .onInput([&](const Event&, const Rect&) {
                log.add("root handler");
                return true;
            });
    });
    // The observer sees this key, but observing does not count as handling, so the result is
    // false.
    EXPECT_FALSE(h.key(keys::A));
    EXPECT_TRUE(h.key(keys::Escape));
    // The second "observed" stands before "escape": observers hear a key even when a shortcut
    // takes it, and hear it first.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"observed", "observed", "escape"}));
}

// One handler is asked for a press: that of the deepest element under the pointer that has one.
// Its refusal does not send the press on to the elements behind it.
TEST(Pointer, DeepestHandlerOnlyAndPassThrough) {
    Log log;
    Harness h([&](Context&) {
        auto handler = [&](const char* name, bool answer) {
            // `name` and `answer` are copied because they are parameters of a call that has
            // returned by the time the handler runs; the log outlives it and is held by reference.
            return [&log, name, answer](const Event& e, const Rect&) {
                // A click also brings other events; logging the press alone keeps it to one line a
                // click.
                if (std::holds_alternative<PointerDown>(e)) log.add(name);
                return answer;
            };
        };
        return box()
            .key("editor")
            .onInput(handler("editor", true))
            .child(box()
                       .key("shield")
                       .absolute()
                       .top(0)
                       .left(0)
                       .size(100, 100)
                       .onInput(handler("shield", false))
                       .child(box().key("label").size(50, 50)))
            .child(
                box().key("ghost").absolute().top(0).left(200).size(100, 100).passThrough().child(
                    box().key("button").size(20, 20).onInput(handler("button", true))));
    });
    // Declined by the shield: it still does not reach the editor.
    h.click({10, 10});
    // Over the pass-through box but not its child: the editor below gets it.
    h.click({250, 50});
    // The ghost starts at x 200 and its button is 20 wide, so x 205 is on the button: passing
    // through applies to the box itself, not to its children.
    h.click({205, 5});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"shield", "editor", "button"}));
}

TEST(Pointer, HoverPressClickAndMiddleRelease) {
    Log log;
    PointerInfo seen;
    Harness h([&](Context& c) {
        // Refreshed in each build, so the checks below also rely on every pointer event leading to
        // a new build before they read it.
        seen = c.pointer("tab");
        return row().child(
            box()
                .key("tab")
                .size(100, 30)
                .child(box().key("inner").size(10, 10))
                .onClick([&](int clicks) { log.add("click " + std::to_string(clicks)); })
                .onMiddleClick([&] { log.add("middle"); }));
    });
    h.move({5, 5});
    EXPECT_TRUE(seen.hovered);  // over a child counts
    h.press({50, 10});
    EXPECT_TRUE(seen.pressed);
    h.release({50, 10});
    EXPECT_FALSE(seen.pressed);
    EXPECT_TRUE(seen.released);
    // A click with a count of 2 adds the single line "click 2", not a "click 1" before it.
    h.click({50, 10}, buttons::Primary, 2);
    // A middle press released outside does nothing.
    h.press({50, 10}, buttons::Middle);
    h.release({300, 10}, buttons::Middle);
    // Of the three middle presses this is the one both pressed and released on the tab without an
    // interruption, hence the one "middle" in the log.
    h.click({50, 10}, buttons::Middle);
    // A press cancelled by the window losing focus.
    h.press({50, 10}, buttons::Middle);
    h.focusWindow(false);
    // Released over the tab, so the position would allow a middle click; the lost focus has
    // already dropped the press.
    h.release({50, 10}, buttons::Middle);
    h.move({300, 200});
    EXPECT_FALSE(seen.hovered);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"click 1", "click 2", "middle"}));
}

TEST(Pointer, DragStateWithThresholdAndRelease) {
    std::vector<PointerInfo> frames;
    Harness h([&](Context& c) {
        frames.push_back(c.pointer("tab"));
        return row().child(box().key("tab").size(100, 30).dragSource("tab", 7).onClick([](int) {}));
    });
    // Drops the builds from before the press. `back()` below needs at least one build since then,
    // as it must not be called on an empty vector.
    frames.clear();
    h.press({10, 10});
    h.move({12, 11});
    // Two across and one down from the press is still within the threshold; the next move, 20
    // across, is past it.
    EXPECT_FALSE(frames.back().dragging);
    h.move({30, 12});
    EXPECT_TRUE(frames.back().dragging);
    EXPECT_EQ(frames.back().window, (Point{30, 12}));
    // Equal to the window position because the tab sits at the window's top left corner.
    EXPECT_EQ(frames.back().local, (Point{30, 12}));
    EXPECT_EQ(frames.back().pressAt, (Point{10, 10}));
    h.release({30, 12});
    EXPECT_FALSE(frames.back().pressed);
    EXPECT_TRUE(frames.back().released);
    // Being released lasts for one build: another one without any input already reads false.
    h.window().rebuild();
    h.frame();
    EXPECT_FALSE(frames.back().released);
}

TEST(DragAndDrop, TheDraggedPayloadIsVisibleWhileBuilding) {
    std::optional<Payload> seen;
    std::string type;
    Harness h([&](Context& c) {
        seen = c.dragging();
        // Written while a payload is present and never cleared, so it keeps the last type seen
        // after the drag has ended.
        if (seen) type = std::string(seen->type);
        return row().child(box().key("src").size(50, 50).dragSource("tab", 9));
    });
    h.press({10, 10});
    // One unit is too short to start a drag, so no payload is offered yet.
    h.move({11, 10});
    EXPECT_FALSE(seen);
    h.move({40, 10});
    ASSERT_TRUE(seen);
    EXPECT_EQ(type, "tab");
    EXPECT_EQ(seen->value, 9u);
    h.release({40, 10});
    EXPECT_FALSE(seen);
}

TEST(TextInput, FocusedElementAsksForTheInputMethodAtItsCaret) {
    bool ime = true;
    Harness h([&](Context&) {
        return column()
            .child(box().size(10, 30))
            .child(box().key("edit").size(200, 40).focusable().textInput(ime, {12, 3, 1, 16}));
    });
    EXPECT_FALSE(h.window().wantsTextInput());
    h.click("edit");
    EXPECT_TRUE(h.window().wantsTextInput());
    EXPECT_TRUE(h.window().inputMethodEnabled());
    // The caret is given relative to the element and reported in the window: the box above is 30
    // high, so y is 30 + 3 = 33.
    EXPECT_EQ(h.window().textInputRect(), (Rect{12, 33, 1, 16}));
    ime = false;
    h.window().rebuild();
    h.frame();
    // Turning the input method off does not end text input: the focused element still wants text,
    // just without composition.
    EXPECT_TRUE(h.window().wantsTextInput());
    EXPECT_FALSE(h.window().inputMethodEnabled());
}

TEST(DragAndDrop, TypedPayloadAndFiles) {
    Log log;
    Harness h([&](Context&) {
        // The row lays out the source at x 0 to 50, the target at 50 to 150 and the other box at
        // 150 to 200. "doc tab" names two accepted types separated by a space.
        return row()
            .child(box().key("src").size(50, 50).dragSource("tab", 42))
            .child(box()
                       .key("target")
                       .size(100, 100)
                       .onDrop("doc tab",
                               [&](const Payload& p, Point) {
                                   log.add(std::string(p.type) + " " + std::to_string(p.value));
                               })
                       .child(box().key("inner").size(20, 20)))
            .child(box().key("other").size(50, 50).onDrop(
                "file", [&](const Payload&, Point) { log.add("wrong type"); }))
            .onFileDrop([&](std::span<const std::string> paths, Point) {
                log.add("files " + std::to_string(paths.size()));
            });
    });
    // Lands on the target's inner box, which has no drop handler, so the target around it gets the
    // payload. The next drag ends on the box that accepts "file" and drops nothing.
    h.drag({10, 10}, {60, 10});
    h.drag({10, 10}, {160, 10});
    h.drop({300, 200}, {"/a", "/b"});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"tab 42", "files 2"}));
}

// A payload dragged down across three rows that accept it, past one that
// does not: each row hears enter, over with the pointer's positions and
// leave, in order, and the drop lands on the row under the pointer.
TEST(DragAndDrop, TargetsHearEnterOverAndLeave) {
    Log log;
    Harness h([&](Context&) {
        // Everything is 30 high: the source covers y 0 to 30, the rows 30 to 60, 60 to 90 and 90
        // to 120, and the box that refuses the type 120 to 150.
        El rows = column().child(box().key("src").size(100, 30).dragSource("file", 5));
        for (int i = 0; i < 3; ++i) {
            // Captured by value below, since this string dies at the end of the iteration while
            // the handlers run later.
            std::string name = "row" + std::to_string(i);
            rows.child(box()
                           .size(100, 30)
                           .onDrop("file",
                                   [&log, name](const Payload& p, Point at) {
                                       log.add("drop " + std::to_string(p.value) + " on " + name +
                                               " at " + std::to_string(int(at.y)));
                                   })
                           .onDragOver([&log, name](const DragOver& d) {
                               // Indexed by the phase's numeric value, so the words must stay in
                               // the order of the enumerators.
                               const char* phase[] = {"enter", "over", "leave"};
                               log.add(name + " " + phase[int(d.phase)] + " " +
                                       std::to_string(int(d.at.y)));
                           }));
        }
        rows.child(box().size(100, 30).onDrop(
            "tab", [&](const Payload&, Point) { log.add("wrong type"); }));
        return rows;
    });
    h.press({50, 10});
    for (float y : {20.f, 45.f, 50.f, 75.f, 110.f, 130.f, 100.f})
        h.move({50, y});
    h.release({50, 100});
    // Positions are the window's: row0 starts at 30 and hears 45, not 15. Entering is followed at
    // once by an "over" at the same point, a row is left before the next is entered, and the drop
    // comes before the final leave.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "row0 enter 45", "row0 over 45", "row0 over 50", "row0 leave 75",
                             "row1 enter 75", "row1 over 75", "row1 leave 110", "row2 enter 110",
                             "row2 over 110", "row2 leave 130", "row2 enter 100", "row2 over 100",
                             "drop 5 on row2 at 100", "row2 leave 100"}));
}

// The inner view shows 100 of 150, so it can scroll by 50.
TEST(Wheel, InnermostScrollViewThatCanScroll) {
    Harness h([&](Context&) {
        El inner = scroll().key("inner").height(100);
        inner.child(box().height(150));
        El outer = scroll().key("outer").height(200);
        outer.child(inner).child(box().height(400));
        return column().child(outer);
    });
    h.wheel({10, 10}, {0, 30});
    EXPECT_EQ(h.find("inner")->scroll.y, 30);
    EXPECT_EQ(h.find("outer")->scroll.y, 0);
    // 20 of the 100 are left to scroll. The other 80 are lost rather than handed on, or the outer
    // view would stand at 120 instead of 40 after the next turn.
    h.wheel({10, 10}, {0, 100});
    EXPECT_EQ(h.find("inner")->scroll.y, 50);  // clamped at its end
    // At its end the inner view passes the wheel to the outer one.
    h.wheel({10, 10}, {0, 40});
    EXPECT_EQ(h.find("inner")->scroll.y, 50);
    EXPECT_EQ(h.find("outer")->scroll.y, 40);
    // A horizontal delta finds no horizontal scroll view.
    EXPECT_FALSE(h.wheel({10, 10}, {20, 0}));
}

TEST(Wheel, AHandlerTakesItFirst) {
    int wheels = 0;
    Harness h([&](Context&) {
        El s = scroll().key("s").height(100);
        // The content is five times the view's height, so an unhandled wheel would scroll it and
        // the final check for 0 means something.
        s.child(box().height(500).onInput([&](const Event& e, const Rect&) {
            wheels += std::holds_alternative<Wheel>(e);
            return std::holds_alternative<Wheel>(e);
        }));
        return column().child(s);
    });
    EXPECT_TRUE(h.wheel({10, 10}, {0, 30}));
    EXPECT_EQ(wheels, 1);
    EXPECT_EQ(h.find("s")->scroll.y, 0);
}

TEST(ContextMenu, SecondaryPressNotTakenOpensTheNearestMenu) {
    Log log;
    Harness h([&](Context&) {
        return column()
            .onContextMenu([&](Point p) { log.add("menu at " + std::to_string(int(p.x))); })
            .child(box().key("text").size(100, 100).onInput(
                [](const Event&, const Rect&) { return false; }));
    });
    // The text box declines the press, so it climbs to the column's menu. The primary click after
    // it is declined too but opens no menu.
    h.click({30, 30}, buttons::Secondary);
    h.click({30, 30});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"menu at 30"}));
}

// A click handler around the menu's element (a dialog's box keeping its
// clicks) takes the primary button, not the secondary one.
TEST(ContextMenu, AClickHandlerAroundDoesNotSwallowIt) {
    Log log;
    Harness h([&](Context&) {
        return column()
            .onClick([&](int) { log.add("click"); })
            .child(box().key("area").size(100, 100).onContextMenu([&](Point) { log.add("menu"); }));
    });
    // The menu is on the inner box and the click handler on the column around it; each button
    // finds its own handler, whichever element is deeper.
    h.click({30, 30}, buttons::Secondary);
    h.click({30, 30});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"menu", "click"}));
}

}  // namespace
}  // namespace tolva::platform::ui
