/*
 * Sends single events through `input` to editors built from marked text and compares the return
 * value, the marks afterwards and the buffer. The return value matters as much as the effect,
 * since false hands the event on to the host. The fixture supplies an in-memory clipboard and a
 * host hook that counts its calls and declines. Later tests replace the hook, the bindings or the
 * buffer's contents to see who gets an event first and what state, such as a pending chord,
 * survives between two events.
 */
#include "editor/view/input/input.h"

#include <gtest/gtest.h>

#include "editor/edit/clipboard.h"
#include "editor/edit/editing_testing.h"
#include "platform/ui/clipboard.h"

namespace tolva::editor {
namespace {

namespace ui = platform::ui;
namespace k = ui::keys;
namespace m = ui::mods;

using testing::drawnEditor;
using testing::showMarks;

// The same code fills both key fields, so these tests do not cover a layout where the two differ.
ui::Event press(ui::KeyCode code, ui::Mods mods = 0) {
    return ui::KeyDown{code, code, mods, false, {}};
}

// `resetClipboard` takes no editor, so its state outlives one; resetting before and after keeps a
// copy in one test from turning up in the next paste.
class Input : public ::testing::Test {
protected:
    void SetUp() override { resetClipboard(); }
    void TearDown() override { resetClipboard(); }

    // An editor on the drawn text whose host hook counts what it is offered.
    std::unique_ptr<Editor> make(std::string_view marked, bool readOnly = false) {
        auto e = drawnEditor(marked);
        e->options.readOnly = readOnly;
        e->services.clipboard = &system;
        // Returning false lets the editor handle the event after the count. The hook captures the
        // fixture, so an editor from `make` must not be used after its test ends.
        e->options.onInput = [this](const ui::Event&) {
            offered++;
            return false;
        };
        return e;
    }

    // Editors hold a plain pointer to this clipboard, so it has to live as long as they do.
    ui::MemoryClipboard system;
    int offered = 0;
};

struct InputCase {
    const char* name;
    ui::Event event;
    bool handled;
    const char* after;
};

// Two kinds of refusal are told apart here. A refused key or typed text returns false, while a
// known edit action returns true although the text stays the same.
TEST_F(Input, ReadOnlyRefusesEditsAndPassesThemOn) {
    system.setText("pasted");
    const InputCase cases[] = {
        {"paste key", press(k::V, m::Ctrl), false, "a«bc»d\nef"},
        {"cut key", press(k::X, m::Ctrl), false, "a«bc»d\nef"},
        {"undo key", press(k::Z, m::Ctrl), false, "a«bc»d\nef"},
        {"redo key", press(k::Y, m::Ctrl), false, "a«bc»d\nef"},
        {"backspace", press(k::Backspace), false, "a«bc»d\nef"},
        {"enter", press(k::Enter), false, "a«bc»d\nef"},
        {"tab", press(k::Tab), false, "a«bc»d\nef"},
        {"comment", press(k::Slash, m::Ctrl), false, "a«bc»d\nef"},
        {"typed text", ui::TextInput{"x", {}}, false, "a«bc»d\nef"},
        // Motions, selection and copying still work.
        {"copy key", press(k::C, m::Ctrl), true, "a«bc»d\nef"},
        {"move right", press(k::Right), true, "abc|d\nef"},
        {"select all", press(k::A, m::Ctrl), true, "«abcd\nef»"},
        // Actions are known names: they count as handled, and the editing
        // commands refuse by themselves.
        {"delete action", ui::EditAction{"delete", {}}, true, "a«bc»d\nef"},
        {"paste action", ui::EditAction{"paste", {}}, true, "a«bc»d\nef"},
        {"cut action", ui::EditAction{"cut", {}}, true, "a«bc»d\nef"},
        {"unknown action", ui::EditAction{"frobnicate", {}}, false, "a«bc»d\nef"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new editor for each case, since the motions and "select all" would otherwise change
        // the marks the next case starts from.
        auto e = make("a«bc»d\nef", true);
        EXPECT_EQ(input(*e, c.event), c.handled);
        EXPECT_EQ(showMarks(*e), c.after);
        // The marks depend on the selection as well, so the buffer is compared on its own to prove
        // that no edit slipped through.
        EXPECT_EQ(e->view.buf->String(), "abcd\nef");
    }
}

TEST_F(Input, CopyRunsInReadOnlyEditors) {
    auto e = make("a«bc»d", true);
    EXPECT_TRUE(input(*e, press(k::C, m::Ctrl)));
    EXPECT_EQ(system.text(), "bc");
    EXPECT_TRUE(input(*e, ui::EditAction{"copy", {}}));
}

// The same marked text "a«bc»d" starts each case, so typing replaces "bc", and backspace and the
// "delete" action both remove just the selection.
TEST_F(Input, EditingRoutes) {
    const InputCase cases[] = {
        {"typed text", ui::TextInput{"xy", {}}, true, "axy|d"},
        {"backspace", press(k::Backspace), true, "a|d"},
        {"delete action deletes backwards", ui::EditAction{"delete", {}}, true, "a|d"},
        {"cut action", ui::EditAction{"cut", {}}, true, "a|d"},
        {"paste key", press(k::V, m::Ctrl), true, "apasted|d"},
        {"paste and match style", ui::EditAction{"pasteAndMatchStyle", {}}, true, "apasted|d"},
        {"select all action", ui::EditAction{"selectAll", {}}, true, "«abcd»"},
        {"key without a code", press(k::None, m::Ctrl), false, "a«bc»d"},
        {"key up", ui::KeyUp{k::Right, k::Right, 0, {}}, false, "a«bc»d"},
        {"unbound key", press(k::F12, m::Ctrl | m::Alt | m::Shift), false, "a«bc»d"},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in each round, because the cut case puts its own text on the clipboard and the
        // paste cases after it expect "pasted".
        system.setText("pasted");
        auto e = make("a«bc»d");
        EXPECT_EQ(input(*e, c.event), c.handled);
        EXPECT_EQ(showMarks(*e), c.after);
    }
}

TEST_F(Input, UndoAndRedoActions) {
    auto e = make("ab|");
    ASSERT_TRUE(input(*e, ui::TextInput{"c", {}}));
    EXPECT_TRUE(input(*e, ui::EditAction{"undo", {}}));
    EXPECT_EQ(showMarks(*e), "ab|");
    EXPECT_TRUE(input(*e, ui::EditAction{"redo", {}}));
    EXPECT_EQ(showMarks(*e), "abc|");
}

// The return value has to follow what the command did, not whether a binding exists: Escape is
// bound in both of its cases, but only the one with two carets consumes it.
TEST_F(Input, CommandsThatDidNothingPassOn) {
    struct PassCase {
        const char* name;
        const char* before;
        ui::Event event;
        bool withDefinition;
        bool handled;
        const char* after;
    };
    const PassCase cases[] = {
        {"escape with nothing to cancel", "ab|c", press(k::Escape), false, false, "ab|c"},
        // The primary (the last made) stays.
        {"escape collapses carets", "a|b|c", press(k::Escape), false, true, "ab|c"},
        {"tab indents", "|ab", press(k::Tab), false, true, "    |ab"},
        {"definition without a host", "ab|c", press(k::F12), false, false, "ab|c"},
        {"definition with a host", "ab|c", press(k::F12), true, true, "ab|c"},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = make(c.before);
        // -1 can't be an offset, so it shows that the definition handler was not called.
        int64_t asked = -1;
        if (c.withDefinition) e->options.onDefinition = [&](int64_t at) { asked = at; };
        EXPECT_EQ(input(*e, c.event), c.handled);
        EXPECT_EQ(showMarks(*e), c.after);
        // In "ab|c" the caret is at offset 2, which is the offset the handler must be given.
        EXPECT_EQ(asked, c.withDefinition ? 2 : -1);
    }
}

// While the hook takes the event the text stays "ab|"; once it declines, the same input types the
// "x". It is called both times, so two events are recorded.
TEST_F(Input, HostHookComesFirst) {
    auto e = drawnEditor("ab|");
    std::vector<ui::Event> seen;
    bool take = true;
    e->options.onInput = [&](const ui::Event& ev) {
        seen.push_back(ev);
        return take;
    };
    EXPECT_TRUE(input(*e, ui::TextInput{"x", ui::Time{7}}));
    EXPECT_EQ(showMarks(*e), "ab|");
    take = false;
    EXPECT_TRUE(input(*e, ui::TextInput{"x", ui::Time{9}}));
    EXPECT_EQ(showMarks(*e), "abx|");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(std::get<ui::TextInput>(seen[1]).text, "x");
    // The event's time is the editor's "now" for blink and hover timing.
    EXPECT_EQ(e->frameNow, ui::Time{9});
}

TEST_F(Input, HostBindingsComeBeforeTheDefaults) {
    auto e = make("a«bc»d");
    // A binding lists the first stroke, the second stroke and the command. Zeros for the second
    // stroke make it a single key.
    e->options.bindings = {
        {m::Ctrl, k::C, 0, 0, Command::none},              // masks copy
        {m::Ctrl, k::J, 0, 0, Command::moveDocEnd},        // a key of the host's own
        {m::Alt, k::Z, 0, 0, Command::toggleLineNumbers},  // replaces soft wrap
    };
    // `Command::none` does not merely do nothing: the key counts as unconsumed, and the default
    // copy behind it is not tried, which the empty clipboard confirms.
    EXPECT_FALSE(input(*e, press(k::C, m::Ctrl)));
    EXPECT_TRUE(system.text().empty());
    EXPECT_TRUE(input(*e, press(k::J, m::Ctrl)));
    EXPECT_EQ(showMarks(*e), "abcd|");
    EXPECT_TRUE(input(*e, press(k::Z, m::Alt)));
    // Only the host's command may run. Had the default run as well, wrap would now be on.
    EXPECT_FALSE(e->view.wrap);
}

TEST_F(Input, ChordsSkipTheHostForTheSecondStroke) {
    auto e = make("ab|c\nd");
    // Ctrl+K starts chords in the default table.
    EXPECT_TRUE(input(*e, press(k::K, m::Ctrl)));
    // The first stroke is offered to the host like any key. The count then stays at 1 through the
    // second stroke, which the editor keeps to itself.
    EXPECT_EQ(offered, 1);
    ASSERT_TRUE(e->chord.has_value());
    EXPECT_EQ(e->chord->Key, k::K);
    EXPECT_EQ(e->chord->Mods, m::Ctrl);
    // An unbound second stroke is swallowed; the chord is over.
    EXPECT_TRUE(input(*e, press(k::Q)));
    EXPECT_EQ(offered, 1);
    EXPECT_FALSE(e->chord.has_value());
    EXPECT_EQ(showMarks(*e), "ab|c\nd");
    // The next key is an ordinary stroke again.
    EXPECT_TRUE(input(*e, ui::TextInput{"q", {}}));
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(showMarks(*e), "abq|c\nd");
}

TEST_F(Input, ChordCompletesItsCommandEvenWhenReadOnly) {
    // A host chord that deletes the line runs although the editor is read-only:
    // the filter applies to single strokes only.
    auto e = make("ab|c\nd", true);
    // With both strokes filled in this is a chord: Ctrl+K, then Ctrl+L.
    e->options.bindings = {{m::Ctrl, k::K, m::Ctrl, k::L, Command::selectLine}};
    EXPECT_TRUE(input(*e, press(k::K, m::Ctrl)));
    EXPECT_TRUE(input(*e, press(k::L, m::Ctrl)));
    // The selection covers the line and its newline, offsets 0 to 4, so its end lies at the start
    // of the next line.
    EXPECT_EQ(showMarks(*e), "«abc\n»d");
    // A modifier alone while a chord is pending goes to the host as usual.
    EXPECT_TRUE(input(*e, press(k::K, m::Ctrl)));
    // A press with no key code must not use up the chord: it is offered, raising the count by one,
    // and `chord` stays set for the real second stroke.
    const int before = offered;
    EXPECT_FALSE(input(*e, press(k::None, m::Ctrl)));
    EXPECT_EQ(offered, before + 1);
    EXPECT_TRUE(e->chord.has_value());
}

// `input` has to bring the selections up to the buffer's present text before typing. The caret was
// at 2; "zz\n" in front moves it to 5, and there "c" goes in. Without that step the "c" would land
// inside the new line.
TEST_F(Input, TypingCatchesUpWithEditsMadeElsewhere) {
    auto e = make("ab|");
    // Another editor of the same buffer adds a line in front.
    auto other = std::make_unique<Editor>();
    other->view.buf = e->view.buf;
    other->sync();
    other->sels = {{0, 0, -1, 1}};
    other->insert("zz\n");
    EXPECT_TRUE(input(*e, ui::TextInput{"c", {}}));
    EXPECT_EQ(e->view.buf->String(), "zz\nabc");
    EXPECT_EQ(showMarks(*e), "zz\nabc|");
}

// A release is consumed only if it ended something. The first and last find neither a gesture nor
// a bar drag and return false; the middle one clears both flags at once.
TEST_F(Input, ReleaseEndsGestureAndBarDrag) {
    auto e = make("ab|");
    EXPECT_FALSE(input(*e, ui::PointerUp{}));
    e->gesture.active = true;
    e->scrollbar.active = true;
    EXPECT_TRUE(input(*e, ui::PointerUp{}));
    EXPECT_FALSE(e->gesture.active);
    EXPECT_FALSE(e->scrollbar.active);
    EXPECT_FALSE(input(*e, ui::PointerUp{}));
}

}  // namespace
}  // namespace tolva::editor
