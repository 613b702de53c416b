#include "app/ui/window/shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/services/keys/keymap.h"
#include "app/ui/window/input_glue.h"
#include "base/random_testing.h"
#include "platform/ui/harness.h"
#include "platform/ui/widgets/dialog.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;
namespace keys = ui::keys;
namespace mods = ui::mods;
using ui::KeyCode;
using ui::Mods;

// A small key map: single strokes, chords with and without a modifier, a
// terminal command and the palette.
std::shared_ptr<const Keymap> smallKeymap() {
    // Seven single strokes and two chords. L is bound both ways, to show that a pending chord
    // wins, and X just as a single stroke, to show that a key breaking a chord does not run its
    // own command.
    auto km = std::make_shared<Keymap>();
    km->window = {
        {mods::Ctrl, keys::S, false, "save"},
        {mods::None, keys::X, false, "x_single"},
        {mods::None, keys::L, false, "l_single"},
        {mods::Ctrl, keys::U, true, "upper_chord"},
        {mods::None, keys::L, true, "l_chord"},
        {mods::Ctrl, keys::Grave, false, "toggle_terminal"},
        {mods::Ctrl, keys::T, false, "new_terminal"},
        {mods::Ctrl, keys::W, false, "close"},
        {mods::Ctrl | mods::Shift, keys::P, false, "show_command_palette"},
    };
    return km;
}

// A window whose one element is an editor stand-in behind the input glue,
// with the frame's shortcuts and the chord observer as the window view
// registers them.
struct ShortcutFixture {
    std::shared_ptr<const Keymap> km = smallKeymap();
    std::shared_ptr<Doc> doc = newDoc("", "");
    Chords chords;
    GlueSlots glue;
    ShortcutScope scope;
    bool focusEditor = true;
    bool modalBox = false;
    ui::widgets::MessageBoxes boxes;
    std::vector<std::string> ran;
    std::vector<KeyCode> typed;
    // Declared last, as its build function reads the members above on each frame.
    ui::Harness h{[this](ui::Context& c) {
        // There is no app here, so the tab cycle's keys are never registered.
        shortcuts(c, nullptr, chords, km, scope);
        ui::El ed = ui::box().key("ed").size(200, 100).focusable().autoFocus(true).onInput(
            [this](const ui::Event& e, const ui::Rect&) {
                if (const auto* k = std::get_if<ui::KeyDown>(&e)) typed.push_back(k->key);
                return true;
            });
        // Without the editor nothing holds the focus.
        ui::El root = ui::column().child(focusEditor ? input(ed, doc, chords, glue) : ui::box());
        // Attached only when the chord was already pending as the tree was built, so the prefix
        // stroke is not itself observed and cannot break the chord it starts.
        if (chords.chord)
            root.observe([this, inv = c.invalidator()](const ui::Event& e) {
                // A rebuild is asked for only on a change; the frame it brings reads the new state
                // and registers the matching set.
                if (observeChord(chords, e)) inv.rebuild();
            });
        boxes.build(c, "boxes");
        return root;
    }};

    ShortcutFixture() {
        // Set before the first frame. `shortcuts` tolerates an empty `run`, but then nothing would
        // be recorded.
        chords.run = [this](std::string_view id) { ran.emplace_back(id); };
        h.frame();
    }
    // K is released again, so tests start their second stroke with no key held; the chord survives
    // the release.
    void chord() { h.keyDown(keys::K, mods::Ctrl), h.keyUp(keys::K); }
    void tap(KeyCode k, Mods m = mods::None) { h.keyDown(k, m), h.keyUp(k); }
};

// Each row gives the strokes, then the commands run, the keys that reached the editor, and whether
// a chord still waits at the end. Swallowed keys show up as two empty lists, which tells them
// apart from keys that were typed.
TEST(Shortcuts, TheChordCasesOfTheWindow) {
    struct Case {
        const char* name;
        std::function<void(ShortcutFixture&)> act;
        std::vector<std::string> ran;
        std::vector<KeyCode> typed;
        bool chord;
    };
    const Case cases[] = {
        {"a single stroke", [](auto& f) { f.tap(keys::S, mods::Ctrl); }, {"save"}, {}, false},
        {"an unbound key reaches the editor",
         [](auto& f) { f.tap(keys::A); },
         {},
         {keys::A},
         false},
        {"the prefix waits", [](auto& f) { f.chord(); }, {}, {}, true},
        {"prefix then a chord key with Ctrl",
         [](auto& f) { f.chord(), f.tap(keys::U, mods::Ctrl); },
         {"upper_chord"},
         {},
         false},
        {"prefix then a plain chord key beats its single stroke",
         [](auto& f) { f.chord(), f.tap(keys::L); },
         {"l_chord"},
         {},
         false},
        {"Escape ends it silently", [](auto& f) { f.chord(), f.tap(keys::Escape); }, {}, {}, false},
        {"K alone ends it silently", [](auto& f) { f.chord(), f.tap(keys::K); }, {}, {}, false},
        {"a click ends it",
         [](auto& f) {
             f.chord(), f.h.click(ui::Point{10, 10});
         },
         {},
         {},
         false},
        {"a key completing no chord is swallowed and ends it",
         [](auto& f) { f.chord(), f.tap(keys::A); },
         {},
         {},
         false},
        {"that key does not run its own binding while held",
         [](auto& f) {
             f.chord();
             f.h.keyDown(keys::X);
             // The first X broke the chord and was swallowed. This one is a repeat of the held
             // key: with no shortcut registered it goes to the editor as text, so X is in `typed`
             // and x_single has not run.
             f.h.keyDown(keys::X, mods::None, keys::None, true);
         },
         {},
         {keys::X},
         false},
        {"once released it does",
         [](auto& f) { f.chord(), f.tap(keys::X), f.tap(keys::X); },
         {"x_single"},
         {},
         false},
        {"losing the window's focus ends it",
         [](auto& f) { f.chord(), f.h.focusWindow(false), f.h.focusWindow(true); },
         {},
         {},
         false},
        {"F5: a key held when the focus went does not block the keys after",
         [](auto& f) {
             f.chord();
             f.h.keyDown(keys::A);
             // A is never released here. Losing the focus must forget it, or Ctrl+S below would
             // find no shortcut registered.
             f.h.focusWindow(false);
             f.h.focusWindow(true);
             f.tap(keys::S, mods::Ctrl);
         },
         {"save"},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, so no held key or pending chord carries over.
        ShortcutFixture f;
        c.act(f);
        EXPECT_EQ(f.ran, c.ran);
        EXPECT_EQ(f.typed, c.typed);
        EXPECT_EQ(f.chords.chord, c.chord);
    }
}

TEST(Shortcuts, WithNothingFocusedAHeldKeyEndsTheChord) {
    ShortcutFixture f;
    f.focusEditor = false;
    // Changing the member alone does nothing; the tree has to be built again without the focusable
    // element.
    f.h.window().rebuild();
    f.h.frame();
    ASSERT_FALSE(f.h.window().focusedNode());
    f.chord();
    ASSERT_TRUE(f.chords.chord);
    f.h.keyDown(keys::A);  // no element sees it: the frame after notices it held
    f.h.frame();
    EXPECT_FALSE(f.chords.chord);
    // The same end state as with a focused editor, reached by looking at the held keys during a
    // frame, not by an event passing through the glue.
    EXPECT_EQ(f.chords.chordKeyUp, keys::A);
    f.h.keyUp(keys::A);
    // The release only changes which keys are held; it is the following frame that resets
    // `chordKeyUp` to 0 and registers shortcuts again.
    f.h.frame();
    EXPECT_EQ(f.chords.chordKeyUp, 0);
    // Shows that shortcuts work again once the breaking key is up.
    f.tap(keys::S, mods::Ctrl);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"save"}));
}

TEST(Shortcuts, WhileTheTerminalHasFocus) {
    struct Row {
        KeyCode key;
        Mods mods;
        const char* ran;  // empty: the key reaches the focused element
    };
    // Ctrl+T and Ctrl+W are both Ctrl with a letter, yet only the first stays: new_terminal
    // belongs to the terminal's own commands, while `close` is kept only on other keys.
    const Row rows[] = {
        {keys::T, mods::Ctrl, "new_terminal"},
        {keys::Grave, mods::Ctrl, "toggle_terminal"},
        {keys::P, mods::Ctrl | mods::Shift, "show_command_palette"},
        {keys::W, mods::Ctrl, ""},  // Ctrl with a letter goes to the shell
        {keys::S, mods::Ctrl, ""},
        {keys::X, mods::None, ""},
        {keys::K, mods::Ctrl, ""},  // no chord prefix
        {keys::Back, mods::None, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ran);
        ShortcutFixture f;
        f.scope.termFocused = true;
        f.h.window().rebuild();
        f.h.frame();
        f.tap(r.key, r.mods);
        EXPECT_EQ(f.ran, std::string(r.ran).empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{r.ran});
        // For Ctrl+K this is the real check: `ran` would be empty even if the prefix had been
        // registered.
        EXPECT_FALSE(f.chords.chord);
    }
}

TEST(Shortcuts, TheTerminalFilter) {
    struct Row {
        // Order here is id, modifiers, key, unlike the key map's rows, which start with the
        // modifiers.
        BoundShortcut s;
        bool kept;
    };
    // The two `close` rows differ in Shift alone and get opposite answers. Ctrl with Equals or
    // PageDown is kept because those are not letters, and `save` is dropped even with Shift
    // because it is in neither list.
    const Row rows[] = {
        {{"new_terminal", mods::Ctrl, keys::T}, true},
        {{"toggle_terminal_zoom", mods::Ctrl | mods::Shift, keys::Z}, true},
        {{"close", mods::Ctrl, keys::W}, false},
        {{"close", mods::Ctrl | mods::Shift, keys::W}, true},
        {{"show_command_palette", mods::Ctrl | mods::Shift, keys::P}, true},
        {{"show_panel find_in_files", mods::Ctrl | mods::Shift, keys::F}, true},
        {{"increase_font_size", mods::Ctrl, keys::Equals}, true},
        {{"save", mods::Ctrl | mods::Shift, keys::S}, false},
        {{"next_view", mods::Ctrl, keys::PageDown}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s.id);
        EXPECT_EQ(keptForTerminal(r.s), r.kept);
    }
}

TEST(Shortcuts, ListsFollowTheKeymapObject) {
    Chords ch;
    auto km = smallKeymap();
    ensureBoundShortcuts(ch, km);
    EXPECT_EQ(ch.boundKeys.size(), 7u);
    ASSERT_EQ(ch.boundChordKeys.size(), 2u);
    EXPECT_EQ(ch.boundChordKeys[1].id, "l_chord");
    // Emptied by hand as a marker: a rebuild would fill the list again, so finding it empty proves
    // that none took place.
    ch.boundKeys.clear();
    ensureBoundShortcuts(ch, km);
    EXPECT_TRUE(ch.boundKeys.empty()) << "the same object: nothing rebuilt";
    // The same bindings in a new object. Identity decides, not content, so the lists are built
    // again and the seven come back.
    ensureBoundShortcuts(ch, smallKeymap());
    EXPECT_EQ(ch.boundKeys.size(), 7u);
}

TEST(Shortcuts, NoneBehindAMessageBoxNorWhileRecording) {
    ShortcutFixture f;
    ui::widgets::MessageBox box;
    box.title = "t";
    box.message = "m";
    // The answer is of no interest here; the box only has to be open while the key is pressed.
    f.boxes.ask(std::move(box), [](int) {});
    f.scope.global = false;  // as the window view says while a box shows
    f.h.window().rebuild();
    f.h.frame();
    f.tap(keys::S, mods::Ctrl);
    EXPECT_TRUE(f.ran.empty());
    // Closes the box, so that in the next part recording is the single reason for the key to do
    // nothing.
    f.boxes.answer(0);
    f.scope.global = true;
    f.scope.recording = true;
    f.h.window().rebuild();
    f.h.frame();
    f.tap(keys::S, mods::Ctrl);
    EXPECT_TRUE(f.ran.empty());
    f.scope.recording = false;
    f.h.window().rebuild();
    f.h.frame();
    f.tap(keys::S, mods::Ctrl);
    // One entry after three presses: the first two left no trace and were not held back to run
    // later.
    EXPECT_EQ(f.ran, (std::vector<std::string>{"save"}));
}

// The chord as the window's states describe it: none, pending, and a key
// to be released before any shortcut counts again (also forgotten when the
// window loses focus).
struct ChordModel {
    bool chord = false;
    // Matches `chordKeyUp`: the key that broke a chord, 0 for none.
    KeyCode keyUp = 0;
    std::set<KeyCode> held;
    // Whether the last frame attached the observer. It can differ from `chord`, which a key may
    // change before the next frame.
    bool observing = false;
    // The last frame registered no shortcuts because `keyUp` was still held.
    bool blocked = false;
    std::vector<std::string> ran;
    std::vector<KeyCode> typed;

    static const AppKey* find(bool chord, Mods m, KeyCode k) {
        // Static, so the pointers returned stay valid. It is another object than the fixture's
        // map, with the same bindings.
        static const auto km = smallKeymap();
        for (const AppKey& b : km->window)
            if (b.chord == chord && b.mods == m && b.key == k) return &b;
        return nullptr;
    }
    // Repeats the start of `shortcuts`. Every input ends by calling it, since the flags it sets
    // decide how the next key is treated.
    void frame() {
        blocked = false;
        if (keyUp) {
            chord = false;
            if (held.count(keyUp)) {
                blocked = true;
                // With no observer, a second key pressed while the first is held does not replace
                // `keyUp`.
                observing = false;
                return;
            }
            keyUp = 0;
        }
        observing = chord;
    }
    void press(Mods m, KeyCode k) {
        // Must come first: `frame` below looks in `held` to see whether the breaking key is still
        // down.
        held.insert(k);
        const bool pending = observing;
        // The observer sees the key before any shortcut does. After Ctrl+K, pressing A sets
        // `keyUp` to A; the chord then falls, and the frame is blocked until A is released. Escape
        // and plain K are noted the same way, although they also have a cancelling shortcut.
        if (observing && !find(true, m, k)) keyUp = k;
        if (!blocked && pending) {
            if (const AppKey* b = find(true, m, k)) {
                chord = false;
                ran.push_back(b->id);
                return frame();
            }
            if (m == mods::None && (k == keys::Escape || k == keys::K)) {
                chord = false;
                // `keyUp` was set above, so this frame blocks shortcuts until Escape or K is
                // released.
                return frame();
            }
        } else if (!blocked) {
            if (m == mods::Ctrl && k == keys::K) {
                chord = true;
                return frame();
            }
            if (const AppKey* b = find(false, m, k)) {
                ran.push_back(b->id);
                return frame();
            }
        }
        // Reached with a chord pending only when the key completed nothing. While blocked, `chord`
        // is already false, so the key is typed.
        if (chord)
            chord = false;  // the editor swallows it
        else
            typed.push_back(k);
        frame();
    }
    void release(KeyCode k) {
        held.erase(k);
        frame();
    }
    // Ends a pending chord but leaves `keyUp` alone: a key still held goes on blocking after a
    // click.
    void click() {
        chord = false;
        frame();
        frame();
    }
    void loseFocus() {
        chord = false;
        keyUp = 0;
        // The keys count as released when the focus goes, since no release will be reported for
        // them. One frame stands for losing the focus and one for regaining it.
        held.clear();
        frame();
        frame();
    }
};

TEST(Shortcuts, ChordModel) {
    struct Stroke {
        Mods m;
        KeyCode k;
    };
    // A mix of the prefix, both cancelling keys, both chords, single strokes and an unbound key,
    // so short runs often meet in the middle of a chord.
    const Stroke strokes[] = {{mods::Ctrl, keys::K},      {mods::None, keys::K},
                              {mods::Ctrl, keys::U},      {mods::None, keys::L},
                              {mods::None, keys::X},      {mods::Ctrl, keys::S},
                              {mods::None, keys::Escape}, {mods::None, keys::A}};
    for (uint64_t seed : testing::seeds(1, 40)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        ShortcutFixture f;
        ChordModel model;
        // Matches the frame that the fixture's constructor runs.
        model.frame();
        for (int64_t step = 0; step < testing::steps(60); ++step) {
            // Of ten values, 0 to 5 press a key, 6 and 7 release one, 8 clicks and 9 takes the
            // focus away and returns it.
            const int64_t what = rng.below(10);
            if (what < 6) {
                const Stroke s = strokes[rng.below(std::size(strokes))];
                // Pressing a held key again would be a repeat, which the model does not describe.
                // Ctrl+K and plain K count as the same key here.
                if (model.held.count(s.k)) continue;
                f.h.keyDown(s.k, s.m);
                model.press(s.m, s.k);
            } else if (what < 8) {
                // With nothing held there is no key to pick. The step is used up all the same.
                if (model.held.empty()) continue;
                // The set is ordered, so a seed picks the same keys on each run and a failure can
                // be repeated.
                const KeyCode k = *std::next(model.held.begin(), rng.below(model.held.size()));
                f.h.keyUp(k);
                model.release(k);
            } else if (what < 9) {
                f.h.click(ui::Point{10, 10});
                model.click();
            } else {
                f.h.focusWindow(false);
                f.h.focusWindow(true);
                model.loseFocus();
            }
            SCOPED_TRACE(step);
            // Compared after each step and ended at the first difference, as later steps would
            // only repeat it. `ran` and `typed` grow over the whole run, so an order mistake shows
            // too.
            ASSERT_EQ(f.chords.chord, model.chord);
            ASSERT_EQ(f.chords.chordKeyUp, model.keyUp);
            ASSERT_EQ(f.ran, model.ran);
            ASSERT_EQ(f.typed, model.typed);
        }
    }
}

}  // namespace
}  // namespace tolva::app::window
