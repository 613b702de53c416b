#pragma once

#include <optional>
#include <span>
#include <vector>

#include "editor/edit/commands.h"
#include "platform/ui/event.h"

namespace tolva::editor {

using platform::ui::KeyCode;
using platform::ui::Mods;

// One key binding: a stroke, or a chord of two strokes, and its command. In
// a host table a binding to Command::none masks the key.
struct Binding {
    platform::ui::Mods Mods = 0;
    platform::ui::KeyCode Key = 0;
    platform::ui::Mods ThenMods = 0;
    platform::ui::KeyCode ThenKey = 0;  // 0 for a single stroke
    tolva::editor::Command Command = tolva::editor::Command::none;

    bool chord() const { return ThenKey != 0; }
    bool operator==(const Binding&) const = default;
};

// The built-in tables for platforms whose shortcut modifier is Ctrl and for
// those whose shortcut modifier is Super. Each call builds a fresh list.
std::vector<Binding> pcCodeBindings();
std::vector<Binding> macCodeBindings();
// The table matching the platform's primary shortcut modifier.
std::vector<Binding> DefaultBindings();

struct BindingMatch {
    std::optional<Binding> binding;
    // The stroke starts a chord: it becomes the pending first stroke.
    bool prefix = false;
};

// Looks a stroke up in the host table, then in the defaults. With a pending
// first stroke only chords completing it match. A single stroke in a table
// wins over that table's chords starting with it; a table in which the
// stroke only starts chords ends the search, so a host chord hides a
// default single stroke.
BindingMatch lookup(std::span<const Binding> host, std::span<const Binding> defaults,
                    const std::optional<Binding>& pending, Mods mods, KeyCode key);

}  // namespace tolva::editor
