#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/window.h"

// The window's keys: the key map's window bindings registered with the
// toolkit every frame, so they run before the focused element sees the key;
// the two-stroke chords after the primary modifier with K; tab cycling, Back
// and Forward; and the narrower set while the terminal has focus. UI thread.
namespace tolva::app {

struct App;
struct Keymap;

namespace window {

// One registered window binding; its action runs the command `id`.
struct BoundShortcut {
    std::string id;
    platform::ui::Mods mods = 0;
    platform::ui::KeyCode key = 0;
};

// A window's shortcut lists and chord state.
struct Chords {
    // The key map the lists were built from, compared by identity.
    std::shared_ptr<const Keymap> boundKM;
    // Single strokes, and the second strokes of chords, in key-map order.
    std::vector<BoundShortcut> boundKeys;
    std::vector<BoundShortcut> boundChordKeys;
    // The prefix was pressed and the second stroke is awaited.
    bool chord = false;
    // A key that ended a chord without completing it, until it is released;
    // 0 for none. While it is held no shortcut is registered.
    platform::ui::KeyCode chordKeyUp = 0;
    // Runs a command by id on the window (the command table's `run`).
    std::function<void(std::string_view id)> run;
};

// Rebuilds the lists when `km` is not the object they were built from.
void ensureBoundShortcuts(Chords& ch, const std::shared_ptr<const Keymap>& km);

// What this frame's registration depends on besides the chord state.
struct ShortcutScope {
    // The terminal view has keyboard focus: only the terminal's and a few
    // window commands stay, no chord prefix, no Back and Forward.
    bool termFocused = false;
    // A key recording runs: nothing is registered.
    bool recording = false;
    // Whether the keys fire behind a modal overlay (the settings dialog);
    // false behind message boxes, where no window key may fire.
    bool global = true;
};

// Registers the frame's window shortcuts; once per frame before the tree is
// built. Cycling keys act on `a` while its tab cycle runs.
void shortcuts(platform::ui::Context& c, const std::shared_ptr<App>& a, Chords& ch,
               const std::shared_ptr<const Keymap>& km, ShortcutScope scope);

// The chord observer: attached to the root while a chord is pending, it sees
// every event. A key that no chord binding completes is noted in
// `chordKeyUp` (the next frame ends the chord); a pointer press or the
// window losing focus ends the chord at once. Whether it changed anything,
// so the caller asks for the frame that acts on it.
bool observeChord(Chords& ch, const platform::ui::Event& e);

// Whether a binding stays while the terminal view has focus: the terminal's
// commands, and a few window commands unless the key is Ctrl with a letter,
// which always goes to the shell.
bool keptForTerminal(const BoundShortcut& s);

}  // namespace window
}  // namespace tolva::app
