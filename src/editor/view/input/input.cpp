#include "editor/view/input/input.h"

#include <utility>

#include "editor/edit/bindings.h"
#include "editor/edit/motions.h"
#include "editor/edit/run.h"
#include "editor/view/input/gesture.h"
#include "editor/view/input/ime.h"
#include "editor/view/input/pointer.h"
#include "editor/view/input/scroll_bar.h"
#include "editor/view/measure/measure_wraps.h"

namespace tolva::editor {

namespace ui = platform::ui;

namespace {

// Built on the first key press and kept for the process.
const std::vector<Binding>& defaults() {
    static const std::vector<Binding> table = DefaultBindings();
    return table;
}

// Commands whose result is the answer, so that a key that did nothing goes
// on to the host.
bool passesOn(Command c) {
    return c == Command::cancel || c == Command::tab || c == Command::backtab ||
           c == Command::goToDefinition;
}

// Ends a running gesture and scroll-bar drag; whether either ran.
bool release(Editor& e) {
    const bool was = e.gesture.active || e.scrollbar.active;
    if (!was) return false;
    e.gesture.active = false;
    e.scrollbar.active = false;
    endGroup(e);
    return true;
}

}  // namespace

bool refusedWhenReadOnly(Command c) {
    const auto n = uint16_t(c);
    return c == Command::undo || c == Command::redo || c == Command::cut ||
           (n >= uint16_t(Command::paste) && n <= uint16_t(Command::trimTrailingWhitespace)) ||
           c == Command::revertHunk;
}

bool key(Editor& e, const ui::KeyDown& k) {
    const std::vector<Binding>& table = defaults();
    const std::optional<Binding> pending = std::exchange(e.chord, std::nullopt);
    const BindingMatch m = lookup(e.options.bindings, table, pending, k.mods, k.code());
    if (pending) {
        // The second stroke of a chord is consumed whether or not it
        // completes one; a completed chord is the user's explicit choice.
        if (m.binding && m.binding->Command != Command::none) run(e, m.binding->Command);
        return true;
    }
    if (m.prefix && !m.binding) {
        e.chord = Binding{k.mods, k.code()};
        return true;
    }
    if (!m.binding || m.binding->Command == Command::none) return false;
    const Command c = m.binding->Command;
    if (e.options.readOnly && refusedWhenReadOnly(c)) return false;
    const bool acted = run(e, c);
    return passesOn(c) ? acted : true;
}

bool editAction(Editor& e, std::string_view name) {
    static constexpr std::pair<std::string_view, Command> actions[] = {
        {"copy", Command::copy},
        {"cut", Command::cut},
        {"paste", Command::paste},
        {"pasteAndMatchStyle", Command::paste},
        {"selectAll", Command::selectAll},
        {"undo", Command::undo},
        {"redo", Command::redo},
        // The menu's "delete" removes the selection, as Backspace does.
        {"delete", Command::backspace},
    };
    for (const auto& [action, command] : actions) {
        if (action == name) {
            run(e, command);
            return true;
        }
    }
    return false;
}

bool dispatch(Editor& e, const ui::Event& ev) {
    e.frameNow = ui::timeOf(ev);
    holdOnward(e.view.wrapScan, e.frameNow);
    return std::visit(
        [&e]<class T>(const T& v) -> bool {
            if constexpr (std::is_same_v<T, ui::KeyDown>) {
                // During a composition the input method's own events edit the
                // text: no key reaches a binding.
                if (e.markedActive) return true;
                return v.code() != ui::keys::None && key(e, v);
            } else if constexpr (std::is_same_v<T, ui::TextInput>) {
                if (e.options.readOnly) return false;
                // Commits a running composition, else types.
                replaceTextInRetry(e, std::nullopt, v.text);
                return true;
            } else if constexpr (std::is_same_v<T, ui::Composition>) {
                return compose(e, v);
            } else if constexpr (std::is_same_v<T, ui::EditAction>) {
                return editAction(e, v.name);
            } else if constexpr (std::is_same_v<T, ui::PointerDown>) {
                return pointerDown(e, v);
            } else if constexpr (std::is_same_v<T, ui::PointerUp>) {
                return release(e);
            } else if constexpr (std::is_same_v<T, ui::PointerMove>) {
                return pointerMove(e, v);
            } else if constexpr (std::is_same_v<T, ui::Wheel>) {
                return wheel(e, v);
            } else {
                return false;
            }
        },
        ev);
}

bool input(Editor& e, const ui::Event& ev) {
    const auto* k = std::get_if<ui::KeyDown>(&ev);
    const bool secondStroke = e.chord && k && k->code() != ui::keys::None;
    if (!secondStroke && e.options.onInput) {
        // A copy of both: the host may replace its hook or keep the event.
        const auto hook = e.options.onInput;
        const ui::Event copy = ev;
        if (hook(copy)) return true;
    }
    return e.retry([&] { return dispatch(e, ev); });
}

}  // namespace tolva::editor
