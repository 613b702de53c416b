/*
 * Compares newKeymap with a second, simpler implementation of the precedence rule on random
 * overrides. Each seed draws a list of entries, builds both the keymap and a PrecedenceModel from
 * it, and checkAgainstModel compares users, owners, key lists, shown texts and the two binding
 * lists. The model uses linear searches and ordered maps where the real code uses hash sets, so
 * the two share little beyond the tables and the key parser.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/program/startup/package_init.h"
#include "app/services/commands/command.h"
#include "app/services/keys/keymap.h"
#include "base/random_testing.h"
#include "editor/editor.h"

namespace tolva::app {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;

using ModelKey = std::tuple<Mods, KeyCode, bool>;

// A tuple has an ordering, so it can be the key of std::map and std::set; the id is left out, as
// ownership depends on the key alone.
ModelKey modelKey(const AppKey& key) {
    return {key.mods, key.key, key.chord};
}

// The precedence rule written plainly: each command's list, the rank order,
// and the owner of every key.
struct PrecedenceModel {
    std::map<std::string, std::vector<AppKey>> lists;
    std::vector<std::string> order;
    // Every command listing a key, in rank order; the first owns it.
    std::map<ModelKey, std::vector<std::string>> users;
    std::map<ModelKey, std::string> owner;
    // The number of overridden commands, which lead `order`.
    size_t overridden = 0;

    explicit PrecedenceModel(const std::vector<KeyChange>& overrides) {
        for (const Command& c : commandTable()) {
            auto it = defaultKeys().find(c.id);
            // Commands without default keys get an empty list here, while the keymap has no entry
            // for them; the check treats the two as equal.
            lists[c.id] = it == defaultKeys().end() ? std::vector<AppKey>{} : *it->second;
        }
        for (auto e = overrides.rbegin(); e != overrides.rend(); ++e) {
            // Going backwards, an id already in `order` was settled by a later entry, so this one
            // is ignored.
            if (!lists.contains(e->command) || std::ranges::count(order, e->command)) continue;
            std::vector<AppKey> list;
            for (const std::string& text : e->keys) {
                auto key = parseKey(text);
                if (!key) continue;
                key->id = e->command;
                if (std::ranges::none_of(
                        list, [&](const AppKey& k) { return k.keyId() == key->keyId(); }))
                    list.push_back(*key);
            }
            lists[e->command] = list;
            order.push_back(e->command);
        }
        overridden = order.size();
        // Searches just the overridden front part. The iterators are taken anew in each round
        // because push_back may move the storage.
        for (const Command& c : commandTable())
            if (std::find(order.begin(), order.begin() + long(overridden), c.id) ==
                order.begin() + long(overridden))
                order.push_back(c.id);
        for (const std::string& id : order)
            for (const AppKey& key : lists[id]) {
                users[modelKey(key)].push_back(id);
                // emplace keeps an existing value, so the first command in rank order stays the
                // owner.
                owner.emplace(modelKey(key), id);
            }
    }

    std::string shown(const std::string& id) const {
        for (const AppKey& key : lists.at(id))
            if (owner.at(modelKey(key)) == id) return String(key);
        return {};
    }
};

// The commands the draws favour, so that keys collide: window and editor
// commands, chords and families.
const char* const kFavoured[] = {
    "save",          "close",           "toggle_side_bar",  "toggle_comment",  "delete_line",
    "new_file",      "show_panel find", "expand_selection", "fold_by_level 3", "layout Single",
    "delete_to_eol", "upper_case",
};
// Near misses of real ids, such as another case or a trailing space, have to be skipped like any
// unknown id.
const char* const kUnknown[] = {"no_such_command", "", "SAVE", "save "};
// Keymap and model both read these with parseKey, so the test need not say which of them are
// readable.
const char* const kBadTexts[] = {"Ctrl+S", "ctrl+", "alt+k v", "", "ctrl+k a b", "control+w"};
const KeyCode kDrawnKeys[] = {k::S,  k::W, k::B,      k::Z,  k::D, k::Q,        k::Slash,
                              k::F4, k::K, k::Digit3, k::Up, k::U, k::Backspace};
const Mods kDrawnMods[] = {0, m::Ctrl, m::Ctrl | m::Shift, m::Alt, m::Ctrl | m::Alt};

std::string drawId(testing::TestRng& rng) {
    // Of ten draws about one is unknown, one is any command of the table and eight are favoured,
    // so that repeated ids are common.
    switch (rng.below(10)) {
        case 0:
            return kUnknown[rng.below(std::size(kUnknown))];
        case 1:
            return commandTable()[size_t(rng.below(int64_t(commandTable().size())))].id;
        default:
            return kFavoured[rng.below(std::size(kFavoured))];
    }
}

std::string drawText(testing::TestRng& rng, const std::vector<std::string>& earlier) {
    // Repeats an earlier text of the same entry about one time in five, to exercise the dropping
    // of duplicates.
    if (!earlier.empty() && rng.below(5) == 0)
        return earlier[size_t(rng.below(int64_t(earlier.size())))];
    if (rng.below(6) == 0) return kBadTexts[rng.below(std::size(kBadTexts))];
    AppKey key{kDrawnMods[rng.below(std::size(kDrawnMods))],
               kDrawnKeys[rng.below(std::size(kDrawnKeys))],
               rng.below(4) == 0,
               {}};
    return settingsText(key);
}

std::vector<KeyChange> drawOverrides(testing::TestRng& rng) {
    // Zero to eleven entries with zero to four keys each, so both an empty override list and an
    // entry without keys occur.
    std::vector<KeyChange> out(size_t(rng.below(12)));
    for (KeyChange& e : out) {
        e.command = drawId(rng);
        for (int64_t n = rng.below(5); n > 0; --n)
            e.keys.push_back(drawText(rng, e.keys));
    }
    return out;
}

void checkAgainstModel(const Keymap& km, const PrecedenceModel& model) {
    std::set<ModelKey> inForce;
    for (const auto& [key, users] : km.users) {
        ASSERT_FALSE(users.empty());
        EXPECT_EQ(users, model.users.at({key.mods, key.key, key.chord}));
        // The id matches no command, which shows that others looks only at the key itself.
        const AppKey probe{key.mods, key.key, key.chord, "ignored"};
        std::vector<std::string> rest(users.begin() + 1, users.end());
        EXPECT_EQ(others(km, probe, users.front()), rest);
        inForce.insert({key.mods, key.key, key.chord});
    }
    // Each key in force was found in the model above, so equal counts mean that the two sets are
    // equal.
    EXPECT_EQ(inForce.size(), model.owner.size());
    for (const auto& [id, list] : model.lists) {
        auto it = km.keys.find(id);
        EXPECT_EQ(it == km.keys.end() ? std::vector<AppKey>{} : *it->second, list) << id;
        EXPECT_EQ(text(km, id), model.shown(id)) << id;
    }
    // The window and the command part of the editor list hold each key in
    // force exactly once, with its owner's binding.
    std::multiset<ModelKey> listed;
    for (const AppKey& w : km.window) {
        listed.insert(modelKey(w));
        EXPECT_EQ(w.id, model.owner.at(modelKey(w)));
        // A command that has an editor command may appear in the window list only through a chord.
        EXPECT_TRUE(w.chord || findCommand(w.id)->ed == editor::Command::none) << w.id;
    }
    using Row = std::tuple<Mods, KeyCode, editor::Command>;
    std::multiset<Row> commandRows;
    for (const auto& [key, owner] : model.owner) {
        const auto [mods, code, chord] = key;
        const editor::Command ed = findCommand(owner)->ed;
        if (chord || ed == editor::Command::none) continue;
        listed.insert(key);
        commandRows.insert({mods, code, ed});
    }
    // Multisets, so a key listed twice fails as well as one that is missing.
    EXPECT_EQ(listed, std::multiset<ModelKey>(inForce.begin(), inForce.end()));
    // The editor list: the command rows, the editor-only rows, then masking
    // rows for distinct keys.
    const size_t n = commandRows.size(), only = editorOnlyKeys().size();
    // Stops here when the list is too short, since the loop and the subspan below index into it.
    ASSERT_GE(km.editor.size(), n + only);
    std::multiset<Row> firstRows;
    for (size_t i = 0; i < n; ++i)
        firstRows.insert({km.editor[i].Mods, km.editor[i].Key, km.editor[i].Command});
    // Compared without order, as the model walks its owners by key and not by rank. The
    // editor-only rows after them must match in order.
    EXPECT_EQ(firstRows, commandRows);
    EXPECT_TRUE(std::ranges::equal(std::span(km.editor).subspan(n, only), editorOnlyKeys()));
    std::set<std::pair<Mods, KeyCode>> masked;
    for (size_t i = n + only; i < km.editor.size(); ++i) {
        EXPECT_EQ(km.editor[i].Command, editor::Command::none);
        // insert reports false for a key already seen, so a second masking row for one key fails.
        EXPECT_TRUE(masked.insert({km.editor[i].Mods, km.editor[i].Key}).second);
    }
}

TEST(KeymapModel, RandomOverridesFollowThePrecedenceModel) {
    // The tables must be built first: newKeymap asserts that the default keys exist.
    initPackage();
    for (uint64_t seed : testing::seeds(1, 60)) {
        TOLVA_SEED_TRACE(seed);
        testing::TestRng rng(seed);
        auto overrides = drawOverrides(rng);
        auto km = newKeymap(overrides);
        PrecedenceModel model(overrides);
        checkAgainstModel(*km, model);
        // The first `overridden` ids of the model's order are exactly the commands with a valid
        // entry, which is what `changed` must hold.
        std::set<std::string> changed(model.order.begin(),
                                      model.order.begin() + long(model.overridden));
        EXPECT_EQ(std::set<std::string>(km->changed.begin(), km->changed.end()), changed);
    }
}

}  // namespace
}  // namespace tolva::app
