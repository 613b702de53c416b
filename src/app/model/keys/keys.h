#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/event.h"

// Window key bindings and the three texts a key is written in: the menu's
// accelerator, the text the user reads and the settings text, with the
// reader of the settings text. Pure; the two name tables are built once by
// package initialisation and read-only afterwards (see README.md).
namespace tolva::app {

using platform::ui::KeyCode;
using platform::ui::Mods;

// The chord prefix every chord starts with: the primary modifier and K.
inline constexpr Mods kChordMods = platform::ui::mods::Primary;
inline constexpr KeyCode kChordKey = platform::ui::keys::K;

// A key without a command: what two bindings are compared by.
struct KeyId {
    Mods mods = 0;
    KeyCode key = 0;
    // The stroke follows the chord prefix.
    bool chord = false;
    bool operator==(const KeyId&) const = default;
};

// A string hash that also takes views, for maps looked up by std::string_view.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct KeyIdHash {
    size_t operator()(const KeyId& k) const {
        return std::hash<uint32_t>{}(uint32_t(k.mods) << 17 | uint32_t(k.chord) << 16 | k.key);
    }
};

// One window key binding: a stroke, or the stroke after the chord prefix,
// and the command id it runs (empty when the value only names a key).
struct AppKey {
    Mods mods = 0;
    KeyCode key = 0;
    bool chord = false;
    std::string id{};

    KeyId keyId() const { return {mods, key, chord}; }
    // Equal in every field, the id included.
    bool operator==(const AppKey&) const = default;
};

// One row of the key name table.
struct KeyNameRow {
    KeyCode code;
    std::string_view name;
};

// The 26 named keys that are not letters, digits or function keys, in their
// fixed order (built by initKeyNames).
std::span<const KeyNameRow> keyNameTable();
// A lower-case key name and its code.
struct NamedKey {
    std::string name;
    KeyCode code;
};

// The 74 lower-case key names in the order they were added: letters, digits,
// function keys, then the key name table (built by initKeyNames).
std::span<const NamedKey> keyNames();
// The code of a lower-case key name ("a", "0", "f5", "pageup", "-"); none
// for any other text.
std::optional<KeyCode> keyByName(std::string_view name);
// Builds both name tables; a second call does nothing. Package initialisation.
void initKeyNames();

// The key's name: "A", "7", "F5", "PageUp", "-"; empty for a code without one
// (0, Back, Forward, anything past them).
std::string keyName(KeyCode key);
// The menu's text: "Super+", "Ctrl+", "Alt+", "Shift+" for the bits set, in
// that order whatever the bits, then the key's name (Ctrl+Alt+Shift+T).
std::string accelerator(Mods mods, KeyCode key);
// What the user reads: the accelerator with "Super+" shown as "Win+".
std::string shortcutText(Mods mods, KeyCode key);
// The key as the user reads it; a chord is "Ctrl+K " and its stroke.
std::string String(const AppKey& k);
// The key as the settings store it: its accelerator lower-cased, a chord
// "ctrl+k " and its stroke (ctrl+shift+p, ctrl+k ctrl+b, f5).
std::string settingsText(const AppKey& k);

// One stroke of a settings text.
struct Stroke {
    Mods mods = 0;
    KeyCode key = 0;
};

// Reads one stroke: modifier words ("alt", "ctrl", "shift", "super", lower
// case, any order, repeats allowed) joined by "+", then a key name of
// keyByName. None for anything else, an empty part included.
std::optional<Stroke> parseStroke(std::string_view text);
// Reads a settings key text: one stroke, or exactly "ctrl+k" and a stroke
// separated by white space (a chord). The result's id is empty; none when
// the text is refused.
std::optional<AppKey> parseKey(std::string_view text);

}  // namespace tolva::app
