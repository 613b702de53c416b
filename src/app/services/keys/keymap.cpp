/*
 * Builds the keymap in two stages. initKeys files the rows of the key tables under command ids
 * once, and newKeymap later lays the user's overrides over those shared defaults. It ranks the
 * commands and places their keys in that order, so the first command to claim a key owns it and
 * later ones are only recorded as users. Edits go through setKeys, which changes the settings and
 * then has keysChanged build a whole new keymap.
 */
#include "app/services/keys/keymap.h"

#include <algorithm>

#include "app/model/keys/key_tables.h"
#include "app/services/commands/command.h"
#include "app/services/settings/lifecycle.h"
#include "base/assert.h"
#include "editor/editor.h"

namespace tolva::app {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;
using editor::Binding;

struct Defaults {
    KeysById keys;
    std::vector<Binding> editorOnly;
    std::unordered_set<KeyId, KeyIdHash> reserved;
};

Defaults& defaults() {
    static Defaults d;
    return d;
}

// The readable keys of an override entry, each once, filed under `id`.
std::vector<AppKey> overrideKeys(const KeyChange& entry, const std::string& id) {
    std::vector<AppKey> list;
    std::unordered_set<KeyId, KeyIdHash> seen;
    for (const std::string& text : entry.keys) {
        auto key = parseKey(text);
        // Compared after parsing, so two spellings of one key count once and the first keeps its
        // place in the list.
        if (!key || !seen.insert(key->keyId()).second) continue;
        key->id = id;
        list.push_back(std::move(*key));
    }
    return list;
}

// Puts the last entry of each known id into `km.keys` and `km.changed`;
// returns every command in rank order: the overridden ones, the later entry
// first, then the rest in table order.
std::vector<const Command*> applyOverrides(std::span<const KeyChange> overrides, Keymap& km) {
    std::vector<const Command*> order;
    // Walks from the back, so the first entry met for an id is its last one in the list; `changed`
    // then blocks the earlier ones.
    for (size_t i = overrides.size(); i-- > 0;) {
        const Command* c = findCommand(overrides[i].command);
        if (!c || km.changed.contains(c->id)) continue;
        // Stored even when the list is empty, which leaves the command without keys instead of
        // with its defaults.
        km.keys.insert_or_assign(
            c->id, std::make_shared<const std::vector<AppKey>>(overrideKeys(overrides[i], c->id)));
        km.changed.insert(c->id);
        order.push_back(c);
    }
    for (const Command& c : commandTable())
        if (!km.changed.contains(c.id)) order.push_back(&c);
    return order;
}

// Files `key` of command `c` under its users; a first user puts it in force.
void place(const Command& c, const AppKey& key, Keymap& km) {
    auto& users = km.users[key.keyId()];
    users.push_back(c.id);
    // Only the first user gets a binding. If overrides give A and then B the key Ctrl+S, B ranks
    // first: users are B, A and then any command with that default, and only B's binding is in
    // force.
    if (users.size() > 1) return;
    if (c.ed == editor::Command::none || key.chord)
        km.window.push_back(key);
    else
        km.editor.push_back({key.mods, key.key, 0, 0, c.ed});
}

}  // namespace

bool keysBuilt() {
    return !defaults().keys.empty();
}

void initKeys() {
    Defaults& d = defaults();
    // A filled key map doubles as the mark that the defaults are built; keysBuilt reads the same
    // sign.
    if (!d.keys.empty()) return;
    std::unordered_map<std::string, std::vector<AppKey>, TextHash, std::equal_to<>> lists;
    for (const AppKey& row : windowKeyTable())
        lists[row.id].push_back(row);
    std::unordered_map<editor::Command, std::string_view> commandOf;
    // When several commands share an editor command, the last one in the table gets its keys.
    for (const Command& c : commandTable())
        if (c.ed != editor::Command::none) commandOf.insert_or_assign(c.ed, c.id);
    for (const Binding& row : editorKeyTable()) {
        if (auto it = commandOf.find(row.Command); it != commandOf.end()) {
            std::string id(it->second);
            lists[id].push_back({row.Mods, row.Key, false, id});
        } else if (row.Command != editor::Command::none) {
            d.editorOnly.push_back(row);
            d.reserved.insert({row.Mods, row.Key, false});
        }
    }
    d.reserved.insert({m::Alt, k::F4, false});
    for (auto& [id, list] : lists)
        d.keys.emplace(id, std::make_shared<const std::vector<AppKey>>(std::move(list)));
}

const KeysById& defaultKeys() {
    return defaults().keys;
}

std::span<const Binding> editorOnlyKeys() {
    return defaults().editorOnly;
}

const std::unordered_set<KeyId, KeyIdHash>& reservedKeys() {
    return defaults().reserved;
}

std::shared_ptr<const Keymap> newKeymap(std::span<const KeyChange> overrides) {
    TOLVA_ASSERT(!defaults().keys.empty());
    auto km = std::make_shared<Keymap>();
    km->keys = defaultKeys();
    // The order matters: place gives a key to whichever command comes first.
    for (const Command* c : applyOverrides(overrides, *km)) {
        auto it = km->keys.find(c->id);
        if (it == km->keys.end()) continue;
        for (const AppKey& key : *it->second)
            place(*c, key, *km);
    }
    km->editor.insert(km->editor.end(), editorOnlyKeys().begin(), editorOnlyKeys().end());
    km->editor = rivoruvOnly(std::move(km->editor));
    return km;
}

std::string text(const Keymap& km, std::string_view id) {
    auto it = km.keys.find(id);
    if (it == km.keys.end()) return {};
    for (const AppKey& key : *it->second) {
        auto users = km.users.find(key.keyId());
        // A key taken by a higher ranked command is passed over, so the text shown is one that
        // really runs this command.
        if (users != km.users.end() && !users->second.empty() && users->second.front() == key.id)
            return String(key);
    }
    return {};
}

std::vector<std::string> others(const Keymap& km, const AppKey& key, std::string_view id) {
    std::vector<std::string> out;
    auto users = km.users.find(key.keyId());
    if (users == km.users.end()) return out;
    for (const std::string& user : users->second)
        if (user != id) out.push_back(user);
    return out;
}

void setKeys(Tolva& t, std::string_view id, const std::optional<std::vector<AppKey>>& keys) {
    auto edit = [&](std::vector<KeyChange>& list) {
        // Removes all entries of the id, so no earlier duplicate comes back into force once the
        // last is gone.
        std::erase_if(list, [&](const KeyChange& e) { return e.command == id; });
        if (!keys) return;
        auto d = defaultKeys().find(id);
        std::span<const AppKey> original;
        // Without default keys `original` stays empty, so an empty list then counts as equal and
        // leaves no entry.
        if (d != defaultKeys().end()) original = *d->second;
        if (std::ranges::equal(*keys, original)) return;
        KeyChange entry{std::string(id), {}};
        for (const AppKey& key : *keys)
            entry.keys.push_back(settingsText(key));
        // Appended last, which ranks the command first: a key just assigned wins over the other
        // users of it.
        list.push_back(std::move(entry));
    };
    if (t.slots.changeKeys) {
        t.slots.changeKeys(t, edit);
    } else if (t.set) {
        changeSettings(t, [&](Settings& s) { edit(s.Keys); });
    }
    // Must follow the edit, since the new keymap is read from the settings.
    keysChanged(t);
}

void keysChanged(Tolva& t) {
    t.keys = t.set ? newKeymap(t.set->Keys) : newKeymap({});
    t.slots.refreshMenu(t);
}

std::shared_ptr<const Keymap> keymapOf(std::span<const KeyChange> overrides) {
    // Checked first because newKeymap asserts that the defaults exist.
    return keysBuilt() ? newKeymap(overrides) : nullptr;
}

}  // namespace tolva::app
