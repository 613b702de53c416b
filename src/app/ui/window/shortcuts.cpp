/*
 * Turns the key map and the chord state into the shortcuts of one frame. `shortcuts` first brings
 * the binding lists up to date, then waits for a key that broke a chord to be released, and after
 * that registers either the second strokes of a pending chord or the normal set, narrowed by
 * keptForTerminal when the terminal has focus. The registered actions and observeChord write to
 * the same `Chords`, which the next frame reads, so `Chords` must outlive those actions.
 */
#include "app/ui/window/shortcuts.h"

#include <algorithm>
#include <array>

#include "app/model/workspace/window.h"
#include "app/services/keys/keymap.h"

namespace tolva::app::window {
namespace {

namespace ui = platform::ui;
namespace keys = ui::keys;
namespace mods = ui::mods;

// Kept whatever their key is, Ctrl with a letter included. The sizes here and below are written
// out: a size larger than the list would add empty ids.
constexpr std::array<std::string_view, 9> kTerminalCommands = {
    "new_terminal",     "next_terminal",      "prev_terminal",
    "clear_terminal",   "close_terminal",     "toggle_terminal",
    "find_in_terminal", "toggle_bottom_dock", "toggle_terminal_zoom",
};

// These give way to the shell on Ctrl with a letter. Ids are compared whole, so a command with an
// argument needs its full text here.
constexpr std::array<std::string_view, 13> kThroughTerminal = {
    "close",
    "next_view",
    "prev_view",
    "new_window",
    "close_window",
    "show_settings",
    "reset_font_size",
    "toggle_git_panel",
    "decrease_font_size",
    "increase_font_size",
    "toggle_files_panel",
    "show_command_palette",
    "show_panel find_in_files",
};

bool listed(std::span<const std::string_view> ids, std::string_view id) {
    return std::ranges::find(ids, id) != ids.end();
}

// Modifiers must match exactly: for a binding on Ctrl+U, Ctrl+Shift+U completes nothing.
bool completesChord(const Chords& ch, ui::Mods m, ui::KeyCode k) {
    return std::ranges::any_of(ch.boundChordKeys,
                               [&](const BoundShortcut& s) { return s.mods == m && s.key == k; });
}

// Registers for this frame, behind a modal overlay too when `global`.
template <class F>
void add(ui::Context& c, bool global, ui::Mods m, ui::KeyCode k, F&& action) {
    if (global)
        c.globalShortcut(m, k, std::forward<F>(action));
    else
        c.shortcut(m, k, std::forward<F>(action));
}

// Step 3.1: with no element focused nothing sees the keys, so a held key
// that completes no chord ends it here. True when it did.
bool abortedByHeldKey(ui::Context& c, Chords& ch) {
    for (ui::KeyCode k : c.keysHeld()) {
        // K is usually still down from the prefix itself and must not end the chord it has just
        // begun.
        if (k == keys::K) continue;
        if (completesChord(ch, c.modsHeld(), k)) continue;
        // Plain Escape is left to the cancelling shortcut that registerChord adds.
        if (k == keys::Escape && c.modsHeld() == mods::None) continue;
        ch.chord = false;
        // Remembered so that the key, still held, does not run its own single-stroke binding in
        // the frames that follow.
        ch.chordKeyUp = k;
        c.requestFrame();
        return true;
    }
    return false;
}

void registerChord(ui::Context& c, Chords& ch, bool global) {
    Chords* chords = &ch;
    for (const BoundShortcut& s : ch.boundChordKeys) {
        // The action keeps a view, so the text is copied to the arena: a view into `s.id` would
        // dangle once ensureBoundShortcuts clears the list.
        std::string_view id = c.arena().copy(s.id);
        add(c, global, s.mods, s.key, [chords, id] {
            // Cleared before the command runs, and also when `run` is empty, so the chord ends
            // either way.
            chords->chord = false;
            if (chords->run) chords->run(id);
        });
    }
    for (ui::KeyCode k : {keys::Escape, keys::K})
        add(c, global, mods::None, k, [chords] { chords->chord = false; });
}

void registerCycle(ui::Context& c, const std::shared_ptr<App>& a, bool global) {
    // A weak handle, so a registered action does not keep the app alive; once it is gone the keys
    // do nothing.
    std::weak_ptr<App> w = a;
    auto step = [w](int by) {
        return [w, by] {
            if (auto a = w.lock()) a->cycleTabs(by);
        };
    };
    auto cancel = [w] {
        if (auto a = w.lock()) a->cancelCycle();
    };
    auto commit = [w] {
        if (auto a = w.lock()) a->commitCycle();
    };
    // Both with and without Ctrl, so the cycle can still be steered after Ctrl is released.
    for (ui::Mods m : {mods::Ctrl, mods::None}) {
        add(c, global, m, keys::Down, step(+1));
        add(c, global, m, keys::Up, step(-1));
        add(c, global, m, keys::Escape, cancel);
        add(c, global, m, keys::Enter, commit);
    }
}

}  // namespace

bool keptForTerminal(const BoundShortcut& s) {
    if (listed(kTerminalCommands, s.id)) return true;
    // Only Ctrl alone counts: Ctrl+W is a shell key here, Ctrl+Shift+W is not. The range test
    // needs the codes from A to Z to be contiguous.
    bool ctrlLetter = s.mods == mods::Ctrl && s.key >= keys::A && s.key <= keys::Z;
    return !ctrlLetter && listed(kThroughTerminal, s.id);
}

void ensureBoundShortcuts(Chords& ch, const std::shared_ptr<const Keymap>& km) {
    // Holding the map in `boundKM` also keeps its address from being reused by a new map, which
    // would pass for the old one. Two null handles are equal too, and the lists are then left as
    // they are.
    if (ch.boundKM == km) return;
    ch.boundKM = km;
    ch.boundKeys.clear();
    ch.boundChordKeys.clear();
    if (!km) return;
    for (const AppKey& k : km->window)
        (k.chord ? ch.boundChordKeys : ch.boundKeys).push_back({k.id, k.mods, k.key});
}

void shortcuts(ui::Context& c, const std::shared_ptr<App>& a, Chords& ch,
               const std::shared_ptr<const Keymap>& km, ShortcutScope scope) {
    ensureBoundShortcuts(ch, km);
    // Comes before the recording test, so a broken chord is cleared up even while a recording
    // runs.
    if (ch.chordKeyUp != 0) {
        ch.chord = false;
        // A key released while the window had no focus never reports its
        // release: losing the focus forgets it too.
        if (c.windowFocused() && c.keyHeld(ch.chordKeyUp)) return;
        ch.chordKeyUp = 0;
    }
    if (scope.recording) return;
    // Single strokes are left out while a chord waits, so a key bound both ways runs its chord
    // command.
    if (ch.chord) {
        if (!c.anyFocus() && abortedByHeldKey(c, ch)) return;
        registerChord(c, ch, scope.global);
        return;
    }
    // `a` may be null, and a cycle with fewer than two entries has nothing to step through.
    if (a && a->cycle && a->cycle->size() > 1) registerCycle(c, a, scope.global);
    Chords* chords = &ch;
    if (!scope.termFocused) {
        add(c, scope.global, mods::Primary, keys::K, [chords] { chords->chord = true; });
        add(c, scope.global, mods::None, keys::Back, [chords] {
            if (chords->run) chords->run("jump_back");
        });
        add(c, scope.global, mods::None, keys::Forward, [chords] {
            if (chords->run) chords->run("jump_forward");
        });
    }
    for (const BoundShortcut& s : ch.boundKeys) {
        if (scope.termFocused && !keptForTerminal(s)) continue;
        std::string_view id = c.arena().copy(s.id);
        add(c, scope.global, s.mods, s.key, [chords, id] {
            if (chords->run) chords->run(id);
        });
    }
}

bool observeChord(Chords& ch, const ui::Event& e) {
    if (const auto* k = std::get_if<ui::KeyDown>(&e)) {
        // An event that names no key leaves the chord waiting.
        if (k->code() == keys::None) return false;
        // The shortcut registered for this stroke ends the chord and runs the command.
        if (completesChord(ch, k->mods, k->key)) return false;
        // Plain Escape and K are noted here too unless a chord binds them, so they block shortcuts
        // until released. The physical key stands in when the layout yields none.
        ch.chordKeyUp = k->key != keys::None ? k->key : k->physical;
        return true;
    }
    if (std::holds_alternative<ui::PointerDown>(e)) {
        ch.chord = false;
        return true;
    }
    if (const auto* f = std::get_if<ui::WindowFocus>(&e); f && !f->focused) {
        ch.chord = false;
        ch.chordKeyUp = 0;
        return true;
    }
    return false;
}

}  // namespace tolva::app::window
