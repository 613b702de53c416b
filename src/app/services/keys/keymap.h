#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/model/keys/key_change.h"
#include "app/model/keys/keys.h"
#include "editor/edit/bindings.h"

// The keys in force: every command's default keys with the user's overrides
// applied, and the window and editor binding lists derived from them. A
// keymap is built whole and never changed; the application holds the current
// one and a change builds a new one (see README.md). UI thread.
namespace tolva::app {

struct Tolva;

// A command's keys, shared between the defaults and every keymap using them.
using KeyList = std::shared_ptr<const std::vector<AppKey>>;

using KeysById = std::unordered_map<std::string, KeyList, TextHash, std::equal_to<>>;

// Builds the default keys of every command, the editor-only rows and the
// reserved keys from the two key tables and the command table; a second call
// does nothing. Package initialisation, right after the command table.
void initKeys();
// Whether initKeys has built the defaults.
bool keysBuilt();
// Each command's default keys: its window table rows in order, then the keys
// the editor table files under it (chord false, id the command's).
const KeysById& defaultKeys();
// The editor table's rows whose editor command no command stands for.
std::span<const editor::Binding> editorOnlyKeys();
// The keys the shortcut recorder refuses: the editor-only keys and Alt+F4.
const std::unordered_set<KeyId, KeyIdHash>& reservedKeys();

struct Keymap {
    // Every command's keys: its defaults, or its override when it has one.
    KeysById keys;
    // The commands with an override entry in the settings.
    std::unordered_set<std::string, TextHash, std::equal_to<>> changed;
    // Every command listing a key, in rank order; the first owns it.
    std::unordered_map<KeyId, std::vector<std::string>, KeyIdHash> users;
    // The owned keys of commands without an editor command and every owned
    // chord, in rank order.
    std::vector<AppKey> window;
    // The owned single strokes of commands with an editor command, then the
    // editor-only rows, then the masking rows of rivoruvOnly.
    std::vector<editor::Binding> editor;
};

// The keymap of `overrides` (the settings' `keys` list) over the defaults.
// Entries of unknown ids are skipped; of several entries for one id the last
// counts; unreadable and repeated texts are dropped. Overridden commands rank
// first, the later entry first, then the others in command table order.
// Linear in the overrides and their texts.
std::shared_ptr<const Keymap> newKeymap(std::span<const KeyChange> overrides);
// The key map of the settings' key overrides; none until package
// initialisation has built the key tables.
std::shared_ptr<const Keymap> keymapOf(std::span<const KeyChange> overrides);

// The text of the first key of `id` that `id` owns; empty when it owns none.
std::string text(const Keymap& km, std::string_view id);
// The commands other than `id` listing `key` (its id ignored), in rank order.
std::vector<std::string> others(const Keymap& km, const AppKey& key, std::string_view id);

// Stores `keys` as the override of `id` in the settings, or with none drops
// the override; a list equal to the defaults leaves no entry, an empty one is
// stored. The edit runs once through the settings slot, then keysChanged.
void setKeys(Tolva& t, std::string_view id, const std::optional<std::vector<AppKey>>& keys);
// Replaces the application's keymap with one built from the settings' `keys`
// list, then refreshes the menu bar. After any edit of that list.
void keysChanged(Tolva& t);

}  // namespace tolva::app
