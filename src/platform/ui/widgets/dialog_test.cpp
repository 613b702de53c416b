/*
 * Runs modal dialogs and message boxes in a harness: what closes them, where keys and focus go,
 * how popups stack above them, how queued boxes are answered and how a long detail scrolls.
 * `FormInDialog` and `Boxes` each hold a harness together with the data its build function reads
 * through `this`. Tests act through clicks and keys, then read the recorded values and the built
 * nodes. Where presses must fall within one frame, they go to the window directly.
 */
#include "platform/ui/widgets/dialog.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/harness.h"
#include "platform/ui/palette.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/menu.h"
#include "platform/ui/widgets/select.h"
#include "platform/ui/widgets/test_helpers.h"

namespace tolva::platform::ui::widgets {
namespace {

// Knows the backdrop by its look: the first rectangle drawn as wide as the window and with no red
// in it. Without one it returns a default colour.
Color backdropOf(Harness& h) {
    for (const DrawOp& op : h.displayList().ops())
        if (auto* r = std::get_if<DrawRect>(&op); r && r->rect.w == h.size().w && r->color.r == 0)
            return r->color;
    return {};
}

TEST(ModalDialog, BackdropClickAndEscapeCloseBoxClicksDoNot) {
    bool open = true;
    int inside = 0;
    Theme theme = defaultTheme(true);
    Harness h([&](Context& c) {
        modalDialog(
            c, "dlg", open,
            column().child(text("Body")).child(button(c, "inside", "Inside", [&] { ++inside; })),
            {.label = "Settings", .offset = {30, -20}});
        return column().child(box().key("behind").size(100, 100));
    });
    h.window().setTheme(theme);
    h.frame();
    // The alpha is compared as a byte: 0.45 × 255 = 114.75, so 115. The light theme's 0.25 gives
    // 63.75, so 64, further down.
    EXPECT_EQ(backdropOf(h), Color::rgb(0x000000, 115));
    Node* panel = h.findByLabel("Settings");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->access->role, Role::Dialog);
    // Centred, then moved by the offset.
    EXPECT_NEAR(panel->rect.x + panel->rect.w / 2, 400 + 30, 0.5);
    // The window's centre is at (400, 300), so the offset puts the middle of the box at (430,
    // 280).
    EXPECT_NEAR(panel->rect.y + panel->rect.h / 2, 300 - 20, 0.5);
    // Just inside the panel's corner, clear of its content: the click must neither reach the
    // backdrop nor close the dialog.
    h.click(Point{panel->rect.x + 4, panel->rect.y + 4});
    h.click("inside");
    EXPECT_TRUE(open);
    EXPECT_EQ(inside, 1);
    h.key(keys::Escape);
    EXPECT_FALSE(open);
    EXPECT_EQ(h.findByLabel("Settings"), nullptr);

    open = true;
    // The new theme makes the next frame build again, which also brings back the dialog whose flag
    // was just set.
    h.window().setTheme(defaultTheme(false));
    h.frame();
    EXPECT_EQ(backdropOf(h), Color::rgb(0x000000, 64));
    h.click(Point{5, 5});  // over the element behind: the backdrop takes it
    EXPECT_FALSE(open);
}

// The backdrop's alpha may be given whatever the theme, and a bare box is
// its content alone: no padding, no background of the dialog's own.
TEST(ModalDialog, GivenBackdropAndBareBox) {
    bool open = true;
    Harness h([&](Context& c) {
        modalDialog(c, "dlg", open, box().key("content").size(200, 100),
                    {.label = "Settings", .offset = {}, .backdrop = 0.35f, .bare = true});
        return column();
    });
    h.window().setTheme(defaultTheme(false));
    h.frame();
    // 0.35 × 255 = 89.25, so 89; the light theme's own alpha would have given 64.
    EXPECT_EQ(backdropOf(h), Color::rgb(0x000000, 89));
    const Node* panel = h.findByLabel("Settings");
    ASSERT_NE(panel, nullptr);
    // With no padding or border added, the panel and its content cover the same rectangle.
    EXPECT_EQ(panel->rect, h.rect("content"));
    EXPECT_FALSE(panel->background.set());
}

// A dialog holding a select, a combo box and a context menu, over a window
// with a shortcut of its own.
struct FormInDialog {
    // The data come before `h`: members are built in order and destroyed in reverse, so what the
    // build function reads exists before the harness and outlives it.
    const std::vector<std::string> kinds = {"Plain", "Rich", "Code"};
    bool open = true;
    std::size_t kind = 0;
    std::string combo;
    std::string picked;
    int windowSaves = 0, globalKeys = 0, behindClicks = 0;
    Harness h{[this](Context& c) {
        // The two shortcuts differ in scope: an open dialog holds back the first and lets the
        // second through, and each has its own counter to show it.
        c.shortcut(mods::Ctrl, keys::S, [this] { ++windowSaves; });
        c.globalShortcut(mods::Ctrl, keys::Q, [this] { ++globalKeys; });
        El area = contextMenu(c, "menu", box().key("area").size(120, 40), [this](Menu& m) {
            m.item("Copy", [this] { picked = "Copy"; });
            m.item("Paste", [this] { picked = "Paste"; });
        });
        El content =
            column()
                .gap(8)
                .child(select(c, "kind", kinds, kinds[kind], [this](std::size_t i) { kind = i; }))
                .child(comboBox(c, "combo", combo, kinds).el)
                .child(area)
                .child(button(c, "ok", "OK", [this] { open = false; }));
        modalDialog(c, "dlg", open, content, {.label = "Form", .offset = {}});
        return column().child(button(c, "behind", "Behind", [this] { ++behindClicks; }));
    }};
};

// Whether an element is drawn in an overlay after the dialog's.
bool above(Harness& h, Node* n) {
    // The overlays are taken in drawing order. `place` climbs from an element to the overlay
    // holding it and gives that one's index; an element in no overlay ends at null and gets the
    // index past the last, so pass only elements of popups.
    auto overlays = h.window().overlays();
    auto place = [&](const Node* x) {
        while (x && x->kind != Kind::Overlay)
            x = x->parent;
        return std::find(overlays.begin(), overlays.end(), x) - overlays.begin();
    };
    return place(n) > place(h.find("dlg"));
}

TEST(ModalDialog, PopupsInsideOpenAboveItAndPick) {
    FormInDialog f;
    Harness& h = f.h;
    h.click("kind");
    auto items = inOrder(h.findByRole(Role::MenuItem));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(above(h, items[2]));
    // The third item is "Code", index 2. The pick lands outside the panel but in a popup above it,
    // so it must not count as a backdrop click.
    h.click(centerOf(items[2]->rect));
    EXPECT_EQ(f.kind, 2u);
    EXPECT_TRUE(f.open);

    h.click("combo");
    // Of the three kinds only "Rich" has an "r", in either case, so the list has one row.
    h.type("r");
    auto options = inOrder(h.findByRole(Role::ListItem));
    ASSERT_EQ(options.size(), 1u);
    EXPECT_TRUE(above(h, options[0]));
    h.click(centerOf(options[0]->rect));
    EXPECT_EQ(f.combo, "Rich");
    EXPECT_TRUE(f.open);

    h.click(centerOf(h.rect("area")), buttons::Secondary);
    auto entries = inOrder(h.findByRole(Role::MenuItem));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(above(h, entries[1]));
    h.click(centerOf(entries[1]->rect));
    EXPECT_EQ(f.picked, "Paste");
    EXPECT_TRUE(f.open);
    // None of the picks fell through the dialog to the button behind it.
    EXPECT_EQ(f.behindClicks, 0);
}

TEST(ModalDialog, HoldsBackWindowKeysAndTrapsTab) {
    FormInDialog f;
    Harness& h = f.h;
    h.key(keys::S, mods::Ctrl);
    h.key(keys::Q, mods::Ctrl);
    EXPECT_EQ(f.windowSaves, 0);
    EXPECT_EQ(f.globalKeys, 1);
    // Tab goes round the dialog's fields and never to the button behind it.
    const std::uint64_t cycle[] = {Key("kind").hash(), Key("combo").hash(), Key("ok").hash()};
    std::vector<std::uint64_t> seen;
    // Six presses go round the three stops twice. The first lands on "kind", since the focus
    // starts on the panel, which is no stop itself.
    for (int i = 0; i < 6; ++i) {
        h.key(keys::Tab);
        seen.push_back(h.window().focusedId());
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], cycle[i % 3]) << "tab " << i;
    // The sixth Tab ended on "ok", so going back gives "combo", then "kind", then round the start
    // to "ok" again.
    h.key(keys::Tab, mods::Shift);
    EXPECT_EQ(h.window().focusedId(), Key("combo").hash());
    h.key(keys::Tab, mods::Shift);
    h.key(keys::Tab, mods::Shift);
    EXPECT_EQ(h.window().focusedId(), Key("ok").hash());
    // Closed, the window's keys and its button come back.
    h.click("ok");
    EXPECT_FALSE(f.open);
    h.key(keys::S, mods::Ctrl);
    EXPECT_EQ(f.windowSaves, 1);
    // The dialog is gone, so Tab reaches the button that it skipped before.
    h.key(keys::Tab);
    EXPECT_EQ(h.window().focusedId(), Key("behind").hash());
}

struct Boxes {
    MessageBoxes boxes;
    std::vector<int> answers;
    Harness h{[this](Context& c) {
        boxes.build(c, "msg");
        return column().child(box().key("behind").size(100, 100).focusable());
    }};

    // Queues a box and draws a frame with it: until it has been painted, presses do not answer it.
    // The answers collect in the order they are given.
    void ask(MessageBox b) {
        boxes.ask(std::move(b), [this](int i) { answers.push_back(i); });
        h.window().rebuild();
        h.frame();
    }
    Node* button(std::string_view label) { return h.findByLabel(label); }
};

// In the recorded answers 0 stands for "Revert", the default and destructive button, and 1 for
// "Cancel".
MessageBox revert() {
    MessageBox b;
    b.type = MessageType::Warning;
    b.message = "Revert notes.txt to the version on disk?";
    b.detail = "Unsaved changes are lost.";
    b.buttons = {"Revert", "Cancel"};
    b.defaultButton = 0;
    b.cancelButton = 1;
    b.destructive = {0};
    return b;
}

TEST(MessageBox, ButtonsAnswerThroughTheContinuation) {
    Boxes f;
    f.ask(revert());
    ASSERT_NE(f.button("Revert"), nullptr);
    auto texts = f.h.displayList().texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Unsaved changes are lost."), texts.end());
    // The box has no title, so the dialog takes its message as the accessible label.
    EXPECT_EQ(f.h.findByLabel("Revert notes.txt to the version on disk?")->access->role,
              Role::Dialog);
    // The destructive button is drawn in the danger colour.
    EXPECT_EQ(f.button("Revert")->background, f.h.window().theme().danger);
    EXPECT_TRUE(f.answers.empty());
    f.h.click(centerOf(f.button("Cancel")->rect));
    EXPECT_EQ(f.answers, (std::vector<int>{1}));
    EXPECT_FALSE(f.boxes.showing());
    EXPECT_EQ(f.button("Revert"), nullptr);
}

TEST(MessageBox, EnterPressesTheDefaultEscapeAndBackdropTheCancel) {
    Boxes f;
    f.ask(revert());
    EXPECT_EQ(f.h.window().focusedId(), f.button("Revert")->id);
    f.h.key(keys::Enter);
    f.ask(revert());
    f.h.key(keys::Escape);
    f.ask(revert());
    // The corner of the window lies outside the centred box, so this is the backdrop; like Escape
    // it gives the cancel index 1, while Enter gave 0.
    f.h.click(Point{2, 2});
    EXPECT_EQ(f.answers, (std::vector<int>{0, 1, 1}));
}

// Two presses in one batch, with no frame between them: the second was
// aimed at the first box and must not answer the next one.
TEST(MessageBox, APressForOneBoxNeverAnswersTheNext) {
    Boxes f;
    f.ask(revert());
    f.ask(revert());
    // Sent straight to the window, so no frame is drawn between them. The first Enter answers box
    // one; the second and the Escape meet a box not yet painted and are dropped.
    f.h.window().dispatch(KeyDown{keys::Enter});
    f.h.window().dispatch(KeyDown{keys::Enter});
    f.h.window().dispatch(KeyDown{keys::Escape});
    f.h.frame();
    EXPECT_EQ(f.answers, (std::vector<int>{0}));
    EXPECT_TRUE(f.boxes.showing());
    // The frame above has painted the second box, so now the same key answers it with 1.
    f.h.key(keys::Escape);
    EXPECT_EQ(f.answers, (std::vector<int>{0, 1}));
}

TEST(MessageBox, WithoutCancelOnlyAButtonAnswersAndBoxesQueue) {
    Boxes f;
    MessageBox q;
    q.type = MessageType::Question;
    q.message = "Restore the default shortcuts of all commands?";
    q.buttons = {"Restore All Defaults", "Keep"};
    // No button starts with the focus, and `cancelButton` stays at its -1, so Escape and the
    // backdrop have nothing to press.
    q.defaultButton = -1;
    f.ask(std::move(q));
    MessageBox e;
    e.type = MessageType::Error;
    e.title = "Could not save";
    e.message = "The disk is full.";
    // Asked while the first box shows, so it waits its turn; the presses below still belong to the
    // first.
    f.ask(std::move(e));
    f.h.key(keys::Escape);
    f.h.click(Point{2, 2});
    EXPECT_TRUE(f.answers.empty());
    f.h.click(centerOf(f.button("Keep")->rect));
    EXPECT_EQ(f.answers, (std::vector<int>{1}));
    // The next box shows; with no buttons it has an "OK" that also cancels.
    ASSERT_NE(f.button("OK"), nullptr);
    EXPECT_NE(f.h.findByLabel("Could not save"), nullptr);
    // The box was given no buttons, so its "OK" is also the cancel button and Escape answers 0.
    f.h.key(keys::Escape);
    EXPECT_EQ(f.answers, (std::vector<int>{1, 0}));
    EXPECT_FALSE(f.boxes.showing());
}

// A box grows with its detail up to the window's height; a longer detail,
// or one long line that wraps to as many, scrolls between the message and
// the buttons, which stay clear of every text.
TEST(MessageBox, ADetailBeyondTheWindowScrollsClearOfTheButtons) {
    // Joins `n` numbered copies of a line with no break after the last: two of "x" give "0 x", a
    // break, "1 x".
    auto lines = [](int n, std::string_view line) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += fmt::format("{}{} {}", i ? "\n" : "", i, line);
        return s;
    };
    struct Case {
        const char* name;
        std::string detail;
        bool scrolls;
    } cases[] = {
        {"a few lines", lines(3, "hint: see 'git help'"), false},
        {"a rejected push", lines(120, "! [rejected] main -> main (non-fast-forward)"), true},
        {"one unbroken line", std::string(9000, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Boxes f;
        MessageBox b;
        b.type = MessageType::Error;
        b.message = "The push was rejected.";
        b.detail = c.detail;
        f.ask(std::move(b));
        const Rect window{0, 0, f.h.size().w, f.h.size().h};
        auto dialogs = f.h.findByRole(Role::Dialog);
        ASSERT_EQ(dialogs.size(), 1u);
        const Rect box = dialogs[0]->rect;
        EXPECT_GE(box.y, window.y);
        EXPECT_LE(box.y + box.h, window.y + window.h);
        auto found = f.h.findByText(c.detail);
        ASSERT_EQ(found.size(), 1u);
        // The detail's text is the direct child of the scroll view, so its parent's rectangle is
        // the part that can be seen.
        const Node* view = found[0]->parent;
        ASSERT_EQ(view->kind, Kind::Scroll);
        // Rectangles are copied out, as the wheel below may lead to a new tree and the nodes found
        // here would no longer do.
        const Rect shown = view->rect, detail = found[0]->rect;
        const Rect ok = f.button("OK")->rect;
        EXPECT_GE(ok.y, shown.y + shown.h) << "the buttons lie below the detail";
        EXPECT_LE(ok.y + ok.h, box.y + box.h);
        for (const Node* t : f.h.findByText("The push was rejected."))
            EXPECT_LE(t->rect.y + t->rect.h, shown.y);
        // The detail scrolls when its text is taller than the view; half a pixel is allowed for
        // rounding.
        EXPECT_EQ(detail.h > shown.h + 0.5f, c.scrolls);
        if (!c.scrolls) {
            // A short detail must not stretch the box: the size limits are ceilings, not the size
            // it takes.
            EXPECT_LT(box.h, window.h / 2) << "the box fits its text";
            continue;
        }
        f.h.wheel(centerOf(shown), {0, 400});
        // Scrolling down moves the text up, so its top gets a smaller y, while the buttons outside
        // the view stay exactly where they were.
        EXPECT_LT(f.h.findByText(c.detail)[0]->rect.y, detail.y) << "the wheel scrolls the detail";
        EXPECT_EQ(f.button("OK")->rect, ok);
    }
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
