#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/random_testing.h"
#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

TEST(Focus, PressFocusesTheNearestFocusableAndKeepFocusLeavesIt) {
    Harness h([&](Context&) {
        return column()
            .child(box().key("field").size(100, 20).focusable().child(box().key("in").size(5, 5)))
            .child(box().key("toggle").size(20, 20).keepFocus().onClick([](int) {}))
            .child(box().key("blank").size(20, 20));
    });
    h.click(Point{2, 2});  // on the child: its focusable parent takes focus
    EXPECT_EQ(h.window().focusedId(), Key("field").hash());
    h.click("toggle");
    EXPECT_EQ(h.window().focusedId(), Key("field").hash());
    h.click("blank");
    EXPECT_EQ(h.window().focusedId(), 0u);
}

TEST(Focus, HandlesGiveFocusAndAnswerForTheLastFrame) {
    Handle a, b;
    bool selectAll = false;
    Harness h([&](Context& c) {
        selectAll = c.takeSelectAll("b") || selectAll;
        return column()
            .key("form")
            .child(box().key("a").size(100, 20).focusable().handle(a))
            .child(box().key("b").size(100, 20).focusable().handle(b));
    });
    EXPECT_EQ(b.bounds(), (Rect{0, 20, 100, 20}));
    EXPECT_FALSE(b.focused());
    b.giveFocus(true);
    h.window().rebuild();
    h.frame();
    EXPECT_TRUE(b.focused());
    EXPECT_TRUE(b.focusWithin());
    EXPECT_FALSE(a.focused());
    h.window().rebuild();
    h.frame();
    EXPECT_TRUE(selectAll);
    h.click("a");
    EXPECT_TRUE(a.focused());
    EXPECT_FALSE(b.focused());
}

TEST(Focus, FocusWithinAndTakeFocus) {
    bool within = false, editorFocused = false;
    bool take = false;
    Harness h([&](Context& c) {
        within = c.focusWithin("editor");
        editorFocused = c.hasFocus("editor");
        return column()
            .child(column().key("editor").focusable().child(
                box().key("find").size(100, 20).focusable().takeFocus(take)))
            .child(box().key("other").size(100, 20).focusable());
    });
    h.click("find");
    h.frame();
    EXPECT_TRUE(within);
    EXPECT_FALSE(editorFocused);
    h.click("other");
    h.frame();
    EXPECT_FALSE(within);
    take = true;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().focusedId(), Key("find").hash());
}

// Two editors whose focus is bound to the window's focused place and who ask
// for focus while they are that place.
TEST(Focus, BoundPlaceAndAutoFocus) {
    int place = 1;
    bool dialog = false;
    Harness h([&](Context&) {
        El root = column();
        for (int i = 1; i <= 2; ++i)
            root.child(
                box()
                    .key(std::string("editor") + char('0' + i))
                    .size(100, 50)
                    .focusable()
                    .bindFocus(place, i)
                    .autoFocus(place == i)
                    .child(box().key(std::string("bar") + char('0' + i)).size(50, 10).focusable()));
        if (dialog)
            root.child(
                overlay().key("dialog").at({200, 200}).focusOnOpen().child(box().size(10, 10)));
        return root;
    });
    EXPECT_EQ(h.window().focusedId(), Key("editor1").hash());
    h.click(Point{50, 75});
    EXPECT_EQ(place, 2);
    EXPECT_EQ(h.window().focusedId(), Key("editor2").hash());
    // Focus moving inside the current place is not taken back.
    h.click("bar2");
    h.frame();
    EXPECT_EQ(h.window().focusedId(), Key("bar2").hash());
    // The place changed by the model: that editor takes focus.
    place = 1;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().focusedId(), Key("editor1").hash());
    // A dialog takes focus when it opens; when it closes, the place takes it back.
    dialog = true;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().focusedId(), Key("dialog").hash());
    dialog = false;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().focusedId(), Key("editor1").hash());
}

// A picker's field, read after the editor of the shown tab was built, opens
// another tab and asks for the build to be redone: the new tab's editor takes
// the focus, and the first pass, whose field is gone, gives no focus back to
// the old place.
TEST(Focus, APickThatMovesThePlaceWhileBuildingFocusesTheNewPlace) {
    int place = 1;
    bool picker = false, entered = false;
    Harness h([&](Context& c) {
        const int shown = place;
        El root = column().child(box()
                                     .key(std::string("editor") + char('0' + shown))
                                     .size(100, 50)
                                     .focusable()
                                     .bindFocus(place, shown)
                                     .autoFocus(place == shown));
        if (std::exchange(entered, false)) {
            picker = false;
            place = 2;
            c.rebuild();
        }
        if (picker) root.child(box().key("field").size(100, 20).focusable().focusOnOpen());
        return root;
    });
    picker = true;
    h.window().rebuild();
    h.frame();
    ASSERT_EQ(h.window().focusedId(), Key("field").hash());
    entered = true;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(place, 2);
    EXPECT_EQ(h.window().focusedId(), Key("editor2").hash());
}

// A box that opens in a frame its builder builds twice: its default button,
// focused in the first pass only, keeps the focus over the opening box.
TEST(Focus, TheFirstPassFocusHoldsInTheSecond) {
    bool open = false, shown = false;
    Harness h([&](Context& c) {
        El root = column().child(box().size(100, 50));
        if (!open) return root;
        root.child(overlay()
                       .key("box")
                       .at({200, 200})
                       .focusOnOpen()
                       .child(box().key("default").size(40, 20).focusable().takeFocus(!shown)));
        if (!shown) c.rebuild();
        shown = true;
        return root;
    });
    open = true;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().focusedId(), Key("default").hash());
}

TEST(Focus, FocusedElementThatDisappearsLeavesNoFocus) {
    bool show = true;
    Harness h([&](Context&) {
        El c = column();
        if (show) c.child(box().key("f").size(10, 10).focusable());
        return c;
    });
    h.click("f");
    EXPECT_NE(h.window().focusedId(), 0u);
    show = false;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().focusedId(), 0u);
}

TEST(KeyedState, SurvivesAReparentAndIsDroppedWhenUnseen) {
    int parent = 0;
    bool built = true;
    int* counter = nullptr;
    Harness h([&](Context& c) {
        El groups[2] = {column().key("g0"), column().key("g1")};
        if (built) {
            counter = &c.state<int>("doc");
            ++*counter;
            El s = scroll().key("doc").height(50);
            s.child(box().height(500));
            groups[parent].child(s);
        }
        return row().child(groups[0].width(100)).child(groups[1].width(100));
    });
    EXPECT_EQ(*counter, 1);
    h.wheel({10, 10}, {0, 120});
    EXPECT_EQ(h.find("doc")->scroll.y, 120);
    EXPECT_EQ(*counter, 2);  // the wheel asked for a frame
    parent = 1;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.rect("doc").x, 100);
    EXPECT_EQ(h.find("doc")->scroll.y, 120);
    EXPECT_EQ(*counter, 3);
    built = false;
    h.window().rebuild();
    h.frame();
    built = true;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(h.find("doc")->scroll.y, 0);
}

TEST(KeyedState, TypeChangeReplacesTheSlot) {
    bool asString = false;
    std::string seen;
    Harness h([&](Context& c) {
        if (asString)
            seen = c.state<std::string>("k");
        else
            c.state<int>("k") = 5;
        return box();
    });
    asString = true;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(seen, "");
}

TEST(KeyedState, DuplicateKeysStayDistinct) {
    Harness h([&](Context&) {
        return column().child(box().key("x").height(10)).child(box().key("x").height(20));
    });
    // The first keeps the key; the second is still laid out and routed.
    EXPECT_EQ(h.rect("x").h, 10);
    EXPECT_EQ(h.window().root()->last->rect.h, 20);
    EXPECT_NE(h.window().root()->last->id, Key("x").hash());
}

// A widget that builds fixed names, as an editor builds "code caret": two of
// it in one window scope the names in their own keys.
El scopedEditor(Context& c, Key scope) {
    int& clicks = c.state<int>(scope / "clicks");
    return column()
        .key(scope)
        .width(100)
        .child(box().key(scope / "code input").size(100, 20).focusable().onClick([&clicks](int) {
            ++clicks;
        }))
        .child(box().key(scope / "code caret").size(1, 10));
}

TEST(KeyedState, ScopedKeysOfTwoWidgetsNeverMeet) {
    const Key left("left"), right("right");
    Harness h([&](Context& c) {
        return row().child(scopedEditor(c, left)).child(scopedEditor(c, right));
    });
    Node* a = h.find(left / "code caret");
    Node* b = h.find(right / "code caret");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(h.rect(left / "code caret").x, 0);
    EXPECT_EQ(h.rect(right / "code caret").x, 100);
    EXPECT_EQ(h.find("code caret"), nullptr) << "nothing built the unscoped name";

    h.click(right / "code input");
    h.click(right / "code input");
    Context c(h.window());
    EXPECT_TRUE(c.hasFocus(right / "code input"));
    EXPECT_FALSE(c.hasFocus(left / "code input"));
    EXPECT_EQ(c.state<int>(right / "clicks"), 2);
    EXPECT_EQ(c.state<int>(left / "clicks"), 0);

    // Scoping keeps order and depth apart, and never meets a plain key.
    const Key keys[] = {Key("a") / "b",
                        Key("b") / "a",
                        Key("a") / "b" / "c",
                        Key("a") / Key("b"
                                       "/c"),
                        Key("a/b"),
                        Key("b"),
                        Key("a") / 7,
                        Key(7) / "a",
                        Key("a") / Key()};
    for (std::size_t i = 0; i < std::size(keys); ++i)
        for (std::size_t j = i + 1; j < std::size(keys); ++j)
            EXPECT_NE(keys[i], keys[j]) << i << " " << j;
    EXPECT_EQ(Key("a") / "b", Key::within("a", "b"));
}

TEST(ScrollIntoView, NearestEdge) {
    Handle item;
    int target = 10;
    Harness h([&](Context&) {
        El s = scroll().key("s").height(100);
        for (int i = 0; i < 30; ++i) {
            El row = box().height(20);
            if (i == target) row.handle(item);
            s.child(row);
        }
        return column().child(s);
    });
    item.scrollIntoView();
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.find("s")->scroll.y, 120);  // its bottom at the viewport's bottom
    EXPECT_EQ(item.bounds().y, 80);
    target = 2;
    item.scrollIntoView();
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.find("s")->scroll.y, 40);  // its top at the viewport's top
}

}  // namespace
}  // namespace tolva::platform::ui

namespace tolva::platform::ui {
namespace {

// Random frames build random keys under random parents; each key's counter
// must count the consecutive frames it was built in, whatever its parent.
TEST(KeyedState, RandomFramesAgainstAModel) {
    for (uint64_t seed : tolva::testing::seeds(1234, 1)) {
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        constexpr int kKeys = 24;
        std::vector<bool> built(kKeys);
        std::vector<int> parentOf(kKeys);
        std::map<int, int> model;  // key → frames built in a row
        std::map<int, int> seen;
        Harness h([&](Context& c) {
            El parents[3] = {column(), row(), box().child(column())};
            for (int k = 0; k < kKeys; ++k) {
                if (!built[k]) continue;
                seen[k] = ++c.state<int>(std::uint64_t(k + 1));
                parents[parentOf[k]].child(box().key(std::uint64_t(k + 1)).size(4, 4));
            }
            return column().child(parents[0]).child(parents[1]).child(parents[2]);
        });
        for (int frame = 0; frame < 200; ++frame) {
            for (int k = 0; k < kKeys; ++k) {
                built[k] = rng() % 4 != 0;
                parentOf[k] = int(rng() % 3);
                model[k] = built[k] ? model[k] + 1 : 0;
            }
            seen.clear();
            h.window().rebuild();
            h.frame();
            for (int k = 0; k < kKeys; ++k) {
                if (built[k]) {
                    ASSERT_EQ(seen[k], model[k]) << "frame " << frame << " key " << k;
                    ASSERT_NE(h.find(std::uint64_t(k + 1)), nullptr);
                } else {
                    ASSERT_EQ(h.find(std::uint64_t(k + 1)), nullptr);
                }
            }
        }
        // Nothing is kept for keys no longer built.
        std::fill(built.begin(), built.end(), false);
        h.window().rebuild();
        h.frame();
        EXPECT_LE(h.window().stateCount(), 1u);
    }
}

// Tab and Shift+Tab in tree order: nested stops, opted-out and hidden
// elements passed by, overlays after the main tree, wrapping at both ends.
TEST(Focus, TabMovesThroughStopsInTreeOrder) {
    Harness h([&](Context&) {
        El nested = row()
                        .child(box().key("b1").size(20, 20).focusable())
                        .child(box().key("b2").size(20, 20).focusable().skipTab())
                        .child(box().key("b3").size(20, 20).focusable());
        overlay().key("pop").at({300, 300}).child(box().key("o").size(20, 20).focusable());
        return column()
            .child(box().key("a").size(20, 20).focusable())
            .child(nested)
            .child(box().key("hidden").size(0, 0).focusable())
            .child(box().key("c").size(20, 20).focusable());
    });
    struct Step {
        const char* start;  // clicked first; empty: nothing focused
        bool back;
        const char* expect;
    };
    const Step steps[] = {
        {"", false, "a"},   {"", true, "o"},     {"a", false, "b1"}, {"b1", false, "b3"},
        {"b3", false, "c"}, {"c", false, "o"},   {"o", false, "a"},  {"a", true, "o"},
        {"b3", true, "b1"}, {"b2", false, "b3"}, {"b2", true, "b1"},
    };
    for (const Step& s : steps) {
        if (*s.start)
            h.click(s.start);
        else
            h.click(Point{700, 10});  // on nothing: no focus
        h.key(keys::Tab, s.back ? mods::Shift : mods::None);
        EXPECT_EQ(h.window().focusedId(), Key(s.expect).hash())
            << "from '" << s.start << "'" << (s.back ? " back" : "");
    }
}

TEST(Focus, AnElementThatTakesTabKeepsIt) {
    int tabs = 0;
    Harness h([&](Context&) {
        return column()
            .child(box().key("editor").size(50, 50).focusable().onInput(
                [&](const Event& e, const Rect&) {
                    auto* k = std::get_if<KeyDown>(&e);
                    return k && k->code() == keys::Tab && ++tabs;
                }))
            .child(box().key("next").size(20, 20).focusable());
    });
    h.click("editor");
    h.key(keys::Tab);
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(h.window().focusedId(), Key("editor").hash());
}

}  // namespace
}  // namespace tolva::platform::ui
