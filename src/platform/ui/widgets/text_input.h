#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ui/widgets/text_edit.h"
#include "platform/ui/window.h"

namespace tolva::platform::ui::widgets {

// A caller's own key behaviour for an input it built: tried before the
// input's, true when it took the key. It may edit the input's text.
using KeyHook = Fn<bool(const KeyDown&, TextEdit&)>;

template <class F>
KeyHook keyHook(Context& c, F&& f) {
    return KeyHook::make(c.arena(), std::forward<F>(f));
}

struct TextInputOptions {
    std::string_view placeholder = {};
    std::string_view label = {};  // accessible label
    bool invalid = false;
    bool noFocusRing = false;
    bool grow = false;    // fills the room along its row
    float width = 200;    // when not growing
    bool escape = false;  // Escape without modifiers is the input's (reported as `escaped`)
    KeyHook onKey = {};
};

// What happened to an input since the last build.
struct TextInputResult {
    El el;
    bool changed = false;    // its text was edited
    bool submitted = false;  // Enter was pressed
    Mods submitMods = 0;     // with these modifiers
    bool escaped = false;    // Escape was pressed (with `escape` set)
};

// A one-line text input bound to `value`: edits write it at once, and a text
// changed by the caller shows in the next build. Keys: characters and words
// (Ctrl) with Left and Right, Home and End, Shift to select, Backspace and
// Delete (Ctrl: a word), Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z and
// Ctrl+Shift+Z or Ctrl+Y; the edit actions of the menu's edit roles; the
// input method composes at the caret.
TextInputResult textInput(Context& c, Key key, std::string& value,
                          const TextInputOptions& options = {});

// Selects characters [from, to) of the input keyed `key` when it is next built.
void selectTextRange(Context& c, Key key, std::int64_t from, std::int64_t to);

namespace detail {

struct TextInputState {
    TextEdit edit;
    std::string synced;  // the bound value as last seen
    bool seen = false;
    std::optional<std::pair<std::int64_t, std::int64_t>> selectRange;
    float scrollX = 0;
    bool dragging = false;
    bool changed = false;
    bool submitted = false;
    Mods submitMods = 0;
    bool escaped = false;
    // The caret blinks from here: it shows whenever it moves, the text
    // changes or the focus arrives.
    Time blinkFrom{};
    std::size_t blinkCaret = 0;
    std::string blinkText;
    bool blinkFocused = false;
};

}  // namespace detail

}  // namespace tolva::platform::ui::widgets
