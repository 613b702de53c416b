/*
 * Runs textInput() inside a Harness that stands in for the window: clicks, typing, keys and
 * compositions go in, and the bound value, the clipboard, the drawn operations and the
 * accessibility tree are checked. InputForm holds the bound value and counts what the builds
 * report, so a test can see that each event is reported once. Options are read while building, so
 * a test that changes them asks for a rebuild and a frame before it goes on. Pointer and caret
 * tests compute their positions from the fixed character width.
 */
#include "platform/ui/widgets/text_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "platform/ui/harness.h"

namespace tolva::platform::ui::widgets {
namespace {

// A form with one input; the fake text system gives every character
// 6.5 px at the theme's 13 px.
struct InputForm {
    std::string value;
    TextInputOptions options;
    TextInputResult last;
    int submits = 0;
    Mods submitMods = 0;
    int escapes = 0;
    int changes = 0;
    std::optional<std::pair<int, int>> ask;  // a selection to request
    // Declared last, so the members its build function uses are initialised before it and
    // destroyed after it.
    Harness h{[this](Context& c) {
        // Asked before textInput() runs, so the same build applies it. Clearing `ask` makes it a
        // single request.
        if (ask) selectTextRange(c, "field", ask->first, ask->second);
        ask.reset();
        last = textInput(c, "field", value, options);
        // The flags last for one build, so a later build without a new event adds nothing to the
        // counts.
        if (last.submitted) ++submits, submitMods = last.submitMods;
        if (last.escaped) ++escapes;
        if (last.changed) ++changes;
        return column().padding(10).child(last.el);
    }};

    // The click gives the field the focus, which the keys and the typing in the tests depend on.
    InputForm() { h.click("field"); }
    Window& w() { return h.window(); }
    Node* node() { return h.find("field"); }
};

TEST(TextInput, TypingEditsTheBoundValueAndReportsChanges) {
    InputForm f;
    EXPECT_EQ(f.w().focusedId(), Key("field").hash());
    EXPECT_TRUE(f.w().wantsTextInput());
    EXPECT_TRUE(f.w().inputMethodEnabled());
    f.h.type("hello");
    f.h.type(" w\xC3\xB6rld");
    EXPECT_EQ(f.value, "hello w\xC3\xB6rld");
    // One change for each call of type(), not one for each character.
    EXPECT_EQ(f.changes, 2);
    // Removes "w\xC3\xB6rld" as one word, with its two-byte letter, and keeps the blank.
    f.h.key(keys::Backspace, mods::Ctrl);
    EXPECT_EQ(f.value, "hello ");
    f.h.key(keys::Backspace);
    EXPECT_EQ(f.value, "hello");
    // A value the caller changes shows in the next build, caret at its end.
    f.value = "reset";
    f.w().rebuild();
    f.h.frame();
    f.h.type("!");
    EXPECT_EQ(f.value, "reset!");
    // Two typings, two deletions and the "!". The caller's own "reset" is not reported as a
    // change.
    EXPECT_EQ(f.changes, 5);
}

TEST(TextInput, MotionSelectionAndClipboard) {
    InputForm f;
    f.h.type("alpha beta gamma");
    f.h.key(keys::Left, mods::Ctrl);
    // The first step went from 16 to 11, the start of "gamma". This one goes on to 6 with the
    // anchor at 11, which selects "beta " with its blank.
    f.h.key(keys::Left, mods::Ctrl | mods::Shift);
    f.h.key(keys::C, mods::Ctrl);
    EXPECT_EQ(f.w().clipboard().text(), "beta ");
    f.h.key(keys::X, mods::Ctrl);
    EXPECT_EQ(f.value, "alpha gamma");
    f.h.key(keys::End);
    f.h.key(keys::V, mods::Ctrl);
    EXPECT_EQ(f.value, "alpha gammabeta ");
    f.h.key(keys::Home);
    f.h.key(keys::Right, mods::Shift);
    f.h.key(keys::Right, mods::Shift);
    // Typing replaces the two characters selected from the start.
    f.h.type("AL");
    EXPECT_EQ(f.value, "ALpha gammabeta ");
    f.h.key(keys::A, mods::Ctrl);
    f.h.key(keys::Delete);
    EXPECT_EQ(f.value, "");
    // Undo and redo of the input's own edits, by keys and by edit actions.
    f.h.key(keys::Z, mods::Ctrl);
    EXPECT_EQ(f.value, "ALpha gammabeta ");
    f.h.editAction("undo");
    EXPECT_EQ(f.value, "alpha gammabeta ");
    f.h.key(keys::Z, mods::Ctrl | mods::Shift);
    EXPECT_EQ(f.value, "ALpha gammabeta ");
    f.h.editAction("selectAll");
    f.h.editAction("copy");
    EXPECT_EQ(f.w().clipboard().text(), "ALpha gammabeta ");
    // The line break turns into a blank when pasted, as the field has one line.
    f.w().clipboard().setText("line one\nline two");
    f.h.editAction("paste");
    EXPECT_EQ(f.value, "line one line two");
}

TEST(TextInput, PointerPlacesCaretAndSelectsWords) {
    InputForm f;
    f.h.type("one two three");
    Rect r = f.h.rect("field");
    // The text starts after the border and padding: 1 + 8 px in.
    float x0 = r.x + 9;
    // Aims 1 px past the left edge of character `ch`, so that the nearest caret place is the one
    // before it. For 4 that is 9 + 26 + 1 = 36 px into the field.
    auto at = [&](int ch) { return Point{x0 + 6.5f * float(ch) + 1, r.y + r.h / 2}; };
    f.h.click(at(4));
    f.h.type("X");
    EXPECT_EQ(f.value, "one Xtwo three");
    // Character 10 is the "h" of "three", now that the "X" has moved the word to 9. The double
    // click selects all of it.
    f.h.click(at(10), buttons::Primary, 2);
    f.h.type("Y");
    EXPECT_EQ(f.value, "one Xtwo Y");
    // From before character 0 to before character 3: "one".
    f.h.drag(at(0), at(3));
    f.h.type("Z");
    EXPECT_EQ(f.value, "Z Xtwo Y");
    f.h.click(at(1), buttons::Primary, 3);
    f.h.type("all");
    EXPECT_EQ(f.value, "all");
}

TEST(TextInput, SubmitAndEscape) {
    InputForm f;
    // Enter is taken with modifiers as well, and they reach the caller with the report.
    f.h.key(keys::Enter, mods::Ctrl);
    EXPECT_EQ(f.submits, 1);
    EXPECT_EQ(f.submitMods, mods::Ctrl);
    // Without `escape` an Escape is left to the window (it closes overlays).
    EXPECT_FALSE(f.h.key(keys::Escape));
    EXPECT_EQ(f.escapes, 0);
    f.options.escape = true;
    f.w().rebuild();
    f.h.frame();
    EXPECT_TRUE(f.h.key(keys::Escape));
    EXPECT_EQ(f.escapes, 1);
    // Shift+Escape stays with the window even when the input has claimed Escape.
    EXPECT_FALSE(f.h.key(keys::Escape, mods::Shift));
    EXPECT_EQ(f.escapes, 1);
}

TEST(TextInput, CompositionWithMultiByteTextAndUtf16Cursor) {
    InputForm f;
    f.h.type("ab");
    // Puts the caret between the two letters, so the marked text has to appear in the middle.
    f.h.key(keys::Left);
    // "😀世" with the cursor after the surrogate pair (two UTF-16 units).
    f.h.compose("\xF0\x9F\x98\x80\xE4\xB8\x96", 2, 2);
    EXPECT_EQ(f.value, "ab");  // marked text is not the value yet
    // The drawn text holds the marked characters while the value above doesn't.
    EXPECT_EQ(f.h.displayList().texts().back(),
              "a\xF0\x9F\x98\x80\xE4\xB8\x96"
              "b");
    // The candidate window sits at the caret: after "a" and "😀" (one wide
    // glyph), 6.5 + 13 px into the text.
    Rect field = f.h.rect("field");
    Rect caret = f.w().textInputRect();
    EXPECT_FLOAT_EQ(caret.x, field.x + 9 + 6.5f + 13);
    // Keys belong to the input method while it composes.
    EXPECT_FALSE(f.h.key(keys::Left));
    // Ends the composition without text; the final characters then come as ordinary typing.
    f.h.compose("", 0, 0);
    f.h.type("\xE4\xB8\x96\xE7\x95\x8C");
    EXPECT_EQ(f.value,
              "a\xE4\xB8\x96\xE7\x95\x8C"
              "b");
    // Both characters came in one insertion, so a single undo removes them and leaves nothing of
    // the composition behind.
    f.h.key(keys::Z, mods::Ctrl);
    EXPECT_EQ(f.value, "ab");
}

TEST(TextInput, PlaceholderLabelStatesAndSelectionRequests) {
    InputForm f;
    f.options.placeholder = "Search";
    f.options.label = "Query";
    f.options.invalid = true;
    f.w().rebuild();
    f.h.frame();
    auto texts = f.h.displayList().texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Search"), texts.end());
    const AccessNode* a = f.h.accessibility().findByLabel("Query");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role, Role::TextInput);
    EXPECT_EQ(a->placeholder, "Search");
    EXPECT_TRUE(a->states & states::Invalid);
    EXPECT_TRUE(a->states & states::Focused);
    ASSERT_EQ(a->lineBoxes.size(), 1u);
    // The line box starts inside the border and padding, 1 + 8 px from the field's edge.
    EXPECT_EQ(a->lineBoxes[0].x, a->bounds.x + 9);

    f.h.type("h\xC3\xA9llo");
    // A range in characters, applied once.
    f.ask = std::pair{1, 3};
    f.w().rebuild();
    f.h.frame();
    a = f.h.accessibility().findByLabel("Query");
    // Counted in characters: "\xC3\xA9l" is 1 to 3 here but bytes 1 to 4 in the text. Typing "E"
    // then replaces both.
    EXPECT_EQ(a->selectionStart, 1);
    EXPECT_EQ(a->selectionEnd, 3);
    Harness& h = f.h;
    h.type("E");
    EXPECT_EQ(f.value, "hElo");
    // Another build must not apply the old range again. The caret stays behind the "E", so the "!"
    // goes in there.
    f.w().rebuild();
    h.frame();
    h.type("!");
    EXPECT_EQ(f.value, "hE!lo");
}

TEST(TextInput, KeyHookRunsFirst) {
    std::string value;
    int tabs = 0;
    Harness h([&](Context& c) {
        TextInputOptions o;
        // The hook is made in the arena during each build, from the context it is given.
        o.onKey = keyHook(c, [&](const KeyDown& k, TextEdit& e) {
            if (k.code() == keys::Tab) {
                ++tabs;
                // The hook edits only the TextEdit. Returning true makes the input copy the text
                // to the bound value.
                e.insert("    ");
                return true;
            }
            // The caret doesn't move to the start, so the "c" lands at the end of the text.
            if (k.code() == keys::Home) return true;  // swallowed
            return false;
        });
        return column().child(textInput(c, "in", value, o).el);
    });
    h.click("in");
    h.type("ab");
    EXPECT_TRUE(h.key(keys::Tab));
    h.key(keys::Home);
    h.type("c");
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(value, "ab    c");
}

TEST(TextInput, LongTextScrollsToKeepTheCaretInside) {
    InputForm f;
    f.options.width = 100;
    f.w().rebuild();
    f.h.frame();
    // 60 characters take 390 px, and a field of 100 px has 82 inside its borders and padding.
    f.h.type(std::string(60, 'x'));
    Rect field = f.h.rect("field");
    Rect caret = f.w().textInputRect();
    EXPECT_LE(caret.right(), field.right());
    EXPECT_GE(caret.x, field.x);
    // Going to the start takes the scroll back to 0, so the caret is at the plain inset again.
    f.h.key(keys::Home);
    caret = f.w().textInputRect();
    EXPECT_FLOAT_EQ(caret.x, field.x + 9);
}

// The caret and the selection as drawn: rectangles one pixel wide in the
// text colour, and rectangles in a selection colour.
struct Drawn {
    int carets = 0;
    int selections = 0, inactiveSelections = 0;
};
Drawn drawn(Harness& h) {
    const Theme& t = h.window().theme();
    Drawn d;
    for (const DrawOp& op : h.displayList().ops()) {
        auto* r = std::get_if<DrawRect>(&op);
        if (!r) continue;
        // Each comparison adds 0 or 1. The width tells the caret from other fills in the text
        // colour, such as the line under marked text.
        d.carets += r->rect.w == 1 && r->color == t.text;
        d.selections += r->color == t.selection;
        d.inactiveSelections += r->color == t.inactiveSelection;
    }
    return d;
}

TEST(TextInput, TheCaretBlinksAndShowsAgainOnTyping) {
    InputForm f;
    Time start = f.h.clock().now();
    auto blink = std::chrono::milliseconds(f.w().theme().caretBlinkMs);
    EXPECT_EQ(drawn(f.h).carets, 1);
    // Frames are asked for when the caret turns, not before.
    EXPECT_EQ(f.w().wakeAt(), start + blink);
    EXPECT_FALSE(f.w().needsFrame());
    f.h.step(blink);
    EXPECT_EQ(drawn(f.h).carets, 0);
    // One blink time in, the phase is 1: hidden until the second turn.
    EXPECT_EQ(f.w().wakeAt(), start + 2 * blink);
    f.h.step(blink);
    EXPECT_EQ(drawn(f.h).carets, 1);
    f.h.step(blink);
    EXPECT_EQ(drawn(f.h).carets, 0);
    // Typed while the caret is hidden. The change restarts the blinking at the current time, so
    // the caret shows at once and for a full period.
    f.h.type("a");
    EXPECT_EQ(drawn(f.h).carets, 1);
    EXPECT_EQ(f.w().wakeAt(), f.h.clock().now() + blink);
    // Without the focus: no caret, no frames asked for.
    f.h.click(Point{700, 500});
    EXPECT_EQ(drawn(f.h).carets, 0);
}

TEST(TextInput, AFieldWithoutTheFocusDrawsItsSelectionInTheInactiveColour) {
    InputForm f;
    f.h.type("hello");
    f.h.editAction("selectAll");
    EXPECT_GT(drawn(f.h).selections, 0);
    EXPECT_EQ(drawn(f.h).inactiveSelections, 0);
    // Losing the focus keeps the selection and changes only its colour.
    f.h.click(Point{700, 500});
    EXPECT_EQ(drawn(f.h).selections, 0);
    EXPECT_GT(drawn(f.h).inactiveSelections, 0);
    // With equal colours the two counts above couldn't be told apart.
    EXPECT_NE(f.w().theme().selection, f.w().theme().inactiveSelection);
}

}  // namespace
}  // namespace tolva::platform::ui::widgets
