/*
 * Exercises overlays and the accessibility tree through a Harness, which takes a builder lambda
 * and, in the first test, a window size. The tests build small trees, some of them driven with
 * clicks and keys, and compare rectangles, focus, logs or overlay order with literal values. The
 * builders capture test locals by reference, so changing a flag changes what the next build
 * produces. Where a test flips the flag itself, it calls rebuild() and then frame() before looking
 * again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/harness.h"

namespace tolva::platform::ui {
namespace {

// `point` is the spot on the anchor's rectangle and `corner` the spot on the overlay that is laid
// on it. `expect` follows from the two as long as the result fits in the window.
struct AnchorCase {
    Rect anchor;
    Anchor point, corner;
    Rect expect;
};

TEST(Overlay, AnchorsAtNinePointsFlipsAndStaysInTheWindow) {
    // Second case: the anchor's top centre is (125, 100) and the overlay's bottom centre goes
    // there, so x = 125 - 40 = 85 and y = 100 - 40 = 60. Fourth case: from 290 the overlay would
    // end at 330, past the window's 300, so it moves to 270 - 40 = 230. Last case: the right side
    // would start at 400 and the left at -80, so x is held to 400 - 80 = 320.
    const AnchorCase cases[] = {
        // Below the anchor, left-aligned.
        {{100, 100, 50, 20}, Anchor::BottomLeft, Anchor::TopLeft, {100, 120, 80, 40}},
        // Centred above it.
        {{100, 100, 50, 20}, Anchor::Top, Anchor::Bottom, {85, 60, 80, 40}},
        // To its right, vertically centred.
        {{100, 100, 50, 20}, Anchor::Right, Anchor::Left, {150, 90, 80, 40}},
        // No room below: flipped above.
        {{100, 270, 50, 20}, Anchor::BottomLeft, Anchor::TopLeft, {100, 230, 80, 40}},
        // No room on the right: flipped to the left.
        {{360, 100, 30, 20}, Anchor::TopRight, Anchor::TopLeft, {280, 100, 80, 40}},
        // No room on the right: flipped to the anchor's left.
        {{380, 0, 20, 300}, Anchor::Right, Anchor::Left, {300, 130, 80, 40}},
        // No room on either side: kept inside the window.
        {{0, 0, 400, 300}, Anchor::Right, Anchor::Left, {320, 130, 80, 40}},
    };
    for (const auto& c : cases) {
        Harness h(
            [&](Context&) {
                El anchor = box()
                                .key("anchor")
                                .absolute()
                                .left(c.anchor.x)
                                .top(c.anchor.y)
                                .size(c.anchor.w, c.anchor.h);
                // The overlay is not added to a parent; calling overlay() during the build is
                // enough. It may name the anchor before the anchor has joined the tree on the next
                // line.
                overlay().key("pop").anchorTo(anchor, c.point, c.corner).child(box().size(80, 40));
                return box().child(anchor);
            },
            {400, 300});
        EXPECT_EQ(h.rect("pop"), c.expect) << "anchor " << c.anchor;
    }
}

TEST(Overlay, PlacedAtAPointAboveTheContentInBuildOrder) {
    std::vector<std::string> hits;
    Harness h([&](Context&) {
        auto record = [&](const char* name) {
            // Returns true for whatever event arrives, not just presses, so a hit stops at the
            // topmost element and each click logs one name.
            return [&hits, name](const Event& e, const Rect&) {
                if (std::holds_alternative<PointerDown>(e)) hits.push_back(name);
                return true;
            };
        };
        overlay().key("first").at({10, 10}).onInput(record("first")).child(box().size(100, 100));
        overlay().key("second").at({50, 50}).onInput(record("second")).child(box().size(100, 100));
        return box().onInput(record("content"));
    });
    EXPECT_EQ(h.rect("first"), (Rect{10, 10, 100, 100}));
    // (60, 60) lies in both overlays, as the first spans 10 to 110 and the second 50 to 150, and
    // the later one takes it. (20, 20) is in the first alone, and (300, 300) is in neither, so the
    // content gets it.
    h.click(Point{60, 60});
    h.click(Point{20, 20});
    h.click(Point{300, 300});
    EXPECT_EQ(hits, (std::vector<std::string>{"second", "first", "content"}));
    // Painted after the content, in order.
    ASSERT_EQ(h.window().overlays().size(), 2u);
    EXPECT_EQ(h.window().overlays()[0]->id, Key("first").hash());
}

TEST(Overlay, PressOutsideAndEscapeClose) {
    bool open = true;
    int outside = 0, escaped = 0, fieldKeys = 0;
    Harness h([&](Context&) {
        El field =
            box().key("field").size(200, 20).focusable().onInput([&](const Event& e, const Rect&) {
                // Adds 1 for a key press and 0 for other events. Returning false leaves the event
                // unhandled, so the counting does not swallow it.
                fieldKeys += std::holds_alternative<KeyDown>(e);
                return false;
            });
        if (open) {
            // Built inside the field, as an editor builds its popup.
            field.child(overlay()
                            .key("popup")
                            .anchorTo(field)
                            .focusOnOpen()
                            .onPressOutside([&](Point) { ++outside; })
                            .onEscape([&] {
                                ++escaped;
                                // Dropping the flag makes the next build leave the popup out,
                                // which the final find() relies on.
                                open = false;
                            })
                            .child(box().key("item").size(50, 50).focusable()));
        }
        return column().child(field);
    });
    EXPECT_EQ(h.window().focusedId(), Key("popup").hash());
    h.click("item");
    EXPECT_EQ(outside, 0);
    // Keys inside the overlay do not reach the element it was built in.
    h.key(keys::A);
    EXPECT_EQ(fieldKeys, 0);
    h.click(Point{300, 300});
    EXPECT_EQ(outside, 1);
    // The handler for outside presses just counts, so the popup is still open and this click lands
    // in it again before Escape is sent.
    h.click("item");
    h.key(keys::Escape);
    EXPECT_EQ(escaped, 1);
    EXPECT_EQ(h.find("popup"), nullptr);
}

TEST(Overlay, AnchorNotBuiltMeansNotShown) {
    Harness h([&](Context&) {
        // `lost` has a valid handle but is never made a child of the returned tree, so there is no
        // rectangle to anchor to.
        El lost = box().key("lost");
        overlay().key("pop").anchorTo(lost).child(box().size(10, 10));
        return column();
    });
    EXPECT_TRUE(h.window().overlays().empty());
}

// The order overlays are drawn and hit in, for builders that call them in
// every order: by band, then above the overlay they were built in or
// anchored to, then by build order.
TEST(Overlay, OrderByBandThenHostThenBuildOrder) {
    struct Case {
        const char* what;
        std::function<void()> build;
        // From the bottommost overlay to the topmost, as overlays() lists them.
        std::vector<const char*> order;
    };
    // Returns the overlay so that a case can still add a layer or a child. The position is the
    // same for each, which leaves order as the sole difference.
    auto at = [](const char* k) { return overlay().key(k).at({0, 0}).child(box().size(10, 10)); };
    const Case cases[] = {
        {"build order within a band",
         [&] {
             at("a");
             at("b");
         },
         {"a", "b"}},
        {"a higher band first built still lies above",
         [&] {
             // Called from the highest band down. `panel` names no layer and is expected below the
             // dialog.
             at("tip").layer(Layer::Tooltip);
             at("pop").layer(Layer::Popup);
             at("dlg").layer(Layer::Dialog);
             at("panel");
         },
         {"panel", "dlg", "pop", "tip"}},
        {"built inside another before it was made",
         [&] {
             // `inner` is made first and reaches `outer` through a plain box, yet it must come
             // right above `outer` and below `later`: the host decides, not the moment of the
             // call.
             El inner = at("inner");
             El body = box().child(inner);
             at("outer").child(body);
             at("later");
         },
         {"outer", "inner", "later"}},
        {"anchored into a dialog, in a lower band, rises to it",
         [&] {
             El field = box().key("field").size(40, 10);
             // `drop` names no layer, so by band alone it would lie under the dialog. Its anchor
             // ends up inside `dlg`, which lifts it just above.
             overlay().key("drop").anchorTo(field).child(box().size(10, 10));
             at("dlg").layer(Layer::Dialog).child(field);
             at("panel");
         },
         {"panel", "dlg", "drop"}},
    };
    for (const Case& c : cases) {
        Harness h([&](Context&) {
            c.build();
            return box();
        });
        // Comparing whole id lists checks the count as well as the order.
        std::vector<std::uint64_t> got, want;
        for (const Node* o : h.window().overlays())
            got.push_back(o->id);
        for (const char* k : c.order)
            want.push_back(Key(k).hash());
        EXPECT_EQ(got, want) << c.what;
    }
}

// A modal overlay holds back what lies outside it and below it.
TEST(Overlay, ModalHoldsBackShortcutsObserversFocusAndPointer) {
    bool modal = true;
    std::vector<std::string> log;
    Handle outside;
    Harness h([&](Context& c) {
        // Three kinds of shortcut are compared: a plain one, one with the trailing `true`, and a
        // global one. Under the modal the plain one must stay silent while the other two still
        // fire.
        c.shortcut(mods::Ctrl, keys::S, [&] { log.push_back("window"); });
        c.shortcut(
            mods::Ctrl, keys::P, [&] { log.push_back("ahead"); }, true);
        c.globalShortcut(mods::Ctrl, keys::Q, [&] { log.push_back("global"); });
        if (modal) {
            overlay()
                .key("modal")
                .modal()
                .at({100, 100})
                .observe([&](const Event& e) {
                    if (std::holds_alternative<KeyDown>(e)) log.push_back("modal sees");
                })
                .child(box().key("in").size(50, 50).focusable().focusOnOpen().onClick(
                    [&](int) { log.push_back("in"); }));
            // Above the modal: still reachable.
            overlay()
                .key("pop")
                .layer(Layer::Popup)
                .at({0, 0})
                .child(box().key("popped").size(20, 20).onClick(
                    [&](int) { log.push_back("popped"); }));
        }
        // The handle lets the test ask for focus on `behind` from outside the build.
        return column()
            .observe([&](const Event& e) {
                if (std::holds_alternative<KeyDown>(e)) log.push_back("root sees");
            })
            .child(box().key("behind").size(400, 400).focusable().handle(outside).onClick(
                [&](int) { log.push_back("behind"); }));
    });
    EXPECT_EQ(h.window().modalOverlay(), h.find("modal"));
    h.key(keys::S, mods::Ctrl);
    h.key(keys::P, mods::Ctrl);
    h.key(keys::Q, mods::Ctrl);
    h.click(Point{300, 300});  // over the element behind
    h.click("popped");
    h.click("in");
    // Asks for focus behind the modal. After a rebuild and a frame it must still be on `in`.
    outside.giveFocus();
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().focusedId(), Key("in").hash());
    // Ctrl+S leaves just the modal's observer entry; Ctrl+P and Ctrl+Q each add that entry and
    // then their own. The click at (300, 300) leaves no trace, as it falls outside the modal.
    EXPECT_EQ(log, (std::vector<std::string>{"modal sees", "modal sees", "ahead", "modal sees",
                                             "global", "popped", "in"}));

    log.clear();
    // With the modal gone, the root's observer hears the key before the window shortcut runs, and
    // the click reaches `behind`.
    modal = false;
    h.window().rebuild();
    h.frame();
    EXPECT_EQ(h.window().modalOverlay(), nullptr);
    h.key(keys::S, mods::Ctrl);
    h.click(Point{300, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"root sees", "window", "behind"}));
}

TEST(Accessibility, SmallForm) {
    bool checked = true;
    Harness h([&](Context&) {
        return column()
            .key("form")
            .role(Role::Dialog)
            .label("Settings")
            .child(text("Name").key("caption"))
            .child(box()
                       .key("name")
                       .size(200, 20)
                       .role(Role::TextInput)
                       .label("Name")
                       .value("Ada")
                       .focusable())
            .child(box()
                       .key("wrap")
                       .size(20, 20)
                       .role(Role::Checkbox)
                       .label("Word wrap")
                       .states(checked ? states::Checked : states::None))
            .child(box()
                       .key("editor")
                       .size(100, 100)
                       .role(Role::Document)
                       .accessibility([](AccessNode& n) {
                           // Adds to the states with |= and fills in fields that have no builder
                           // call here.
                           n.states |= states::MultiLine | states::ReadOnly;
                           n.value = "hello";
                           n.selectionStart = 1;
                           n.selectionEnd = 3;
                       }))
            .child(box().child(box().size(10, 10)));  // nothing to expose
    });
    // The click comes before the tree is read, so that the Focused state is there to find.
    h.click("name");
    const AccessTree& t = h.accessibility();
    // The dialog and its four children; the nested plain boxes add no node.
    ASSERT_EQ(t.nodes.size(), 5u);
    const AccessNode* dialog = t.findByLabel("Settings");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->role, Role::Dialog);
    EXPECT_EQ(dialog->children.size(), 4u);
    const AccessNode* name = t.findByRole(Role::TextInput).at(0);
    EXPECT_EQ(name->label, "Name");
    EXPECT_EQ(name->value, "Ada");
    EXPECT_TRUE(name->states & states::Focused);
    // The y is read from the layout because it depends on the height of the caption above.
    EXPECT_EQ(name->bounds, (Rect{0, h.rect("name").y, 200, 20}));
    EXPECT_TRUE(t.findByLabel("Word wrap")->states & states::Checked);
    const AccessNode* doc = t.findByRole(Role::Document).at(0);
    EXPECT_EQ(doc->states, states::MultiLine | states::ReadOnly);
    EXPECT_EQ(doc->value, "hello");
    EXPECT_EQ(doc->selectionEnd, 3);
    EXPECT_EQ(t.findByRole(Role::Text).at(0)->label, "Name");
    EXPECT_STREQ(roleName(Role::ComboBox), "combo box");
}

}  // namespace
}  // namespace tolva::platform::ui
