/*
 * Checks how key overrides from the settings combine with the default key tables, and how changed
 * keys are stored again. newKeymap turns a list of overrides into a keymap whose parts the tests
 * read side by side: a window list, an editor list, a key list per command, the commands using
 * each key and the ids that changed. Small helpers turn settings texts into keys and find rows in
 * those lists. The later tests go through an application with a recording settings slot, then run
 * the editor list in a real editor state.
 */
#include "app/services/keys/keymap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/keys/key_tables.h"
#include "app/model/workspace/application.h"
#include "app/model/workspace/model_slots.h"
#include "app/program/startup/package_init.h"
#include "app/services/commands/command.h"
#include "app/services/slots/services.h"
#include "editor/editor.h"
#include "editor/state.h"

namespace tolva::app {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;
using editor::Binding;

// The fixture is built anew for each test, so in a run of the whole binary initPackage is called
// many times in one process.
class KeymapTest : public ::testing::Test {
protected:
    void SetUp() override { initPackage(); }
};

// A text that does not parse fails the test but does not stop it: a fatal assertion cannot be used
// in a function that returns a value, so an empty key goes back instead.
AppKey keyOf(std::string_view text) {
    auto key = parseKey(text);
    EXPECT_TRUE(key.has_value()) << text;
    return key.value_or(AppKey{});
}

// The keys of `id` that the editor table gives it: those after its window rows.
std::vector<std::string> editorKeysOf(std::string_view id) {
    // The number of window rows with this id is the index where the editor's keys begin. This
    // holds only while a default list puts its window rows first, which the end of the next test
    // checks for delete_to_bol.
    size_t windowRows = size_t(std::ranges::count(windowKeyTable(), id, &AppKey::id));
    std::vector<std::string> out;
    // An id with no default list makes at() throw, so callers pass ids taken from defaultKeys().
    const auto& list = *defaultKeys().at(std::string(id));
    for (size_t i = windowRows; i < list.size(); ++i) {
        // Editor rows filed under a command are single strokes, and they carry that command's id
        // like its window rows do.
        EXPECT_FALSE(list[i].chord);
        EXPECT_EQ(list[i].id, id);
        out.push_back(settingsText(list[i]));
    }
    return out;
}

TEST_F(KeymapTest, TheDefaultsFileEditorKeysUnderTheirCommands) {
    const std::map<std::string, std::vector<std::string>> expected{
        {"add_cursor_above", {"ctrl+alt+up"}},
        {"add_cursor_below", {"ctrl+alt+down"}},
        {"insert_line_after", {"ctrl+enter"}},
        {"insert_line_before", {"ctrl+shift+enter"}},
        {"soft_undo", {"ctrl+u"}},
        {"soft_redo", {"ctrl+shift+u"}},
        {"split_selection_into_lines", {"ctrl+shift+l"}},
        {"indent", {"ctrl+]"}},
        {"unindent", {"ctrl+["}},
        {"select_line", {"ctrl+l"}},
        {"expand_selection", {"ctrl+shift+space", "ctrl+shift+a", "ctrl+shift+m"}},
        {"move_to_bracket", {"ctrl+m"}},
        {"goto_definition", {"f12"}},
        {"auto_complete", {"ctrl+space"}},
        {"next_modification", {"alt+."}},
        {"prev_modification", {"alt+,"}},
        {"swap_line_up", {"ctrl+shift+up"}},
        {"swap_line_down", {"ctrl+shift+down"}},
        {"delete_to_bol", {"ctrl+shift+backspace"}},
        {"delete_to_eol", {"ctrl+shift+delete"}},
        {"delete_line", {"ctrl+shift+k"}},
        {"toggle_comment", {"ctrl+/"}},
        {"toggle_block_comment", {"ctrl+shift+/"}},
        {"join_lines", {"ctrl+shift+j"}},
        {"duplicate_line", {"ctrl+shift+d"}},
        {"transpose", {"ctrl+t"}},
        {"sort_lines", {"f9"}},
        {"sort_lines_case_sensitive", {"ctrl+f9"}},
        {"fold", {"ctrl+shift+["}},
        {"unfold", {"ctrl+shift+]"}},
    };
    // Commands without editor keys are left out, so comparing the whole map finds a key filed
    // under the wrong command as well as a missing one.
    std::map<std::string, std::vector<std::string>> filed;
    for (const auto& [id, list] : defaultKeys())
        if (auto keys = editorKeysOf(id); !keys.empty()) filed[id] = keys;
    EXPECT_EQ(filed, expected);
    // A command's window rows come first: delete_to_bol's chord, then its key.
    EXPECT_EQ(settingsText(defaultKeys().at("delete_to_bol")->front()), "ctrl+k ctrl+backspace");
}

TEST_F(KeymapTest, EditorOnlyRowsAreReserved) {
    // Rebuilds the editor-only list from the two tables: a row belongs to it when no command in
    // the command table stands for its editor command. Order counts, as the comparison goes
    // element by element.
    ASSERT_EQ(editorOnlyKeys().size(), 51u);
    std::vector<Binding> expected;
    for (const Binding& row : editorKeyTable()) {
        // A command whose editor command is none must not count as a match, or it would claim
        // every editor row that also has none.
        const bool filed = std::ranges::any_of(commandTable(), [&](const Command& c) {
            return c.ed != editor::Command::none && c.ed == row.Command;
        });
        if (!filed && row.Command != editor::Command::none) expected.push_back(row);
    }
    EXPECT_TRUE(std::ranges::equal(editorOnlyKeys(), expected));
    // The 52 reserved keys are the 51 editor-only rows and Alt+F4, which belongs to no editor row
    // and is looked up by itself.
    EXPECT_EQ(reservedKeys().size(), 52u);
    EXPECT_TRUE(reservedKeys().contains({m::Alt, k::F4, false}));
    for (const Binding& row : editorOnlyKeys())
        EXPECT_TRUE(reservedKeys().contains({row.Mods, row.Key, false}));
}

// One keymap case: its overrides and what they give.
struct KeymapCase {
    const char* name{};
    // Entries in settings order. Order matters: the later entry wins, both for one id and for one
    // key.
    std::vector<KeyChange> overrides{};
    // Expected changed ids, written in sorted order because only the actual ones are sorted. Left
    // empty in a case that has overrides, it is not checked at all.
    std::vector<std::string> changed{};
    // Command id and the text it shows.
    std::vector<std::pair<std::string, std::string>> texts{};
    // Settings text of a key and the command in force on it in the window list.
    std::vector<std::pair<std::string, std::string>> window{};
    // Keys that must have no window row, either because nothing uses them now or because they went
    // to the editor list.
    std::vector<std::string> notInWindow{};
    // Settings text and the editor command the first editor row of it runs.
    std::vector<std::pair<std::string, std::string>> editor{};
    // Key, command, and the other commands listing the key.
    struct Others {
        std::string key{}, id{};
        std::vector<std::string> others{};
    };
    std::vector<Others> others{};
    std::vector<std::pair<std::string, size_t>> listSizes{};
    // Left unset where the case does not care about the total number of window rows.
    std::optional<size_t> windowSize{};
};

// Finds the first single-stroke row for a key, whatever command it runs, so a row with none is
// returned too and tells a masked key from an absent one. The pointer leads into km.editor and is
// good only while that keymap lives.
const Binding* firstEditorRow(const Keymap& km, const AppKey& key) {
    auto it = std::ranges::find_if(km.editor, [&](const Binding& b) {
        return b.Mods == key.mods && b.Key == key.key && !b.chord();
    });
    return it == km.editor.end() ? nullptr : &*it;
}

// Matches on the key alone and ignores the command id, so the caller can check which command won
// the key. The pointer leads into km.window.
const AppKey* windowRow(const Keymap& km, const AppKey& key) {
    auto it =
        std::ranges::find_if(km.window, [&](const AppKey& w) { return w.keyId() == key.keyId(); });
    return it == km.window.end() ? nullptr : &*it;
}

TEST_F(KeymapTest, OverridesResolveByRank) {
    // Some numbers traced: unbinding toggle_side_bar takes away ctrl+b and ctrl+k ctrl+b, so 93
    // window rows become 91. When save takes ctrl+w, close falls back to its other key and shows
    // Ctrl+F4, yet others() still names close as a user of ctrl+w. A chord given to an editor
    // command goes to the window list while its single key goes to the editor list, and the
    // replaced default ctrl+/ stays there as a none row.
    const KeymapCase cases[] = {
        {.name = "no overrides",
         .texts = {{"close", "Ctrl+W"},
                   {"show_panel find", "Ctrl+F"},
                   {"toggle_comment", "Ctrl+/"}},
         .window = {{"ctrl+d", "find_under_expand"}, {"ctrl+k ctrl+3", "fold_by_level 3"}},
         .editor = {{"ctrl+d", "none"}, {"ctrl+shift+k", "deleteLine"}, {"ctrl+z", "undo"}},
         .windowSize = 93},
        {.name = "unbound",
         .overrides = {{"toggle_side_bar", {}}},
         .changed = {"toggle_side_bar"},
         .texts = {{"toggle_side_bar", ""}},
         .notInWindow = {"ctrl+b", "ctrl+k ctrl+b"},
         .listSizes = {{"toggle_side_bar", 0}},
         .windowSize = 91},
        {.name = "the later of two entries for one id",
         .overrides = {{"save", {"ctrl+q"}}, {"save", {"ctrl+alt+s"}}},
         .changed = {"save"},
         .texts = {{"save", "Ctrl+Alt+S"}},
         .window = {{"ctrl+alt+s", "save"}},
         .notInWindow = {"ctrl+q", "ctrl+s"}},
        {.name = "an override takes a default's key",
         .overrides = {{"save", {"ctrl+w"}}},
         .changed = {"save"},
         .texts = {{"save", "Ctrl+W"}, {"close", "Ctrl+F4"}},
         .window = {{"ctrl+w", "save"}, {"ctrl+f4", "close"}},
         .notInWindow = {"ctrl+s"},
         .others = {{"ctrl+w", "close", {"save"}}, {"ctrl+w", "save", {"close"}}}},
        {.name = "two overrides on one key",
         .overrides = {{"new_file", {"ctrl+alt+n"}}, {"prompt_open", {"ctrl+alt+n"}}},
         .changed = {"new_file", "prompt_open"},
         .texts = {{"prompt_open", "Ctrl+Alt+N"}, {"new_file", ""}},
         .window = {{"ctrl+alt+n", "prompt_open"}},
         .others = {{"ctrl+alt+n", "prompt_open", {"new_file"}}}},
        {.name = "an editor command with a chord and a key",
         .overrides = {{"toggle_comment", {"ctrl+k ctrl+x", "ctrl+q"}}},
         .changed = {"toggle_comment"},
         .texts = {{"toggle_comment", "Ctrl+K Ctrl+X"}},
         .window = {{"ctrl+k ctrl+x", "toggle_comment"}},
         .notInWindow = {"ctrl+q"},
         .editor = {{"ctrl+q", "toggleComment"}, {"ctrl+/", "none"}}},
        {.name = "an editor-only key for a window command",
         .overrides = {{"save", {"ctrl+z"}}},
         .window = {{"ctrl+z", "save"}},
         .editor = {{"ctrl+z", "undo"}}},
        {.name = "a repeated text",
         .overrides = {{"toggle_side_bar", {"ctrl+b", "ctrl+b"}}},
         .texts = {{"toggle_side_bar", "Ctrl+B"}},
         .listSizes = {{"toggle_side_bar", 1}}},
        {.name = "unknown ids and unreadable texts",
         .overrides = {{"no_such_command", {"ctrl+s"}},
                       {"", {"ctrl+o"}},
                       {"save", {"Ctrl+Q", "ctrl+q", "", "ctrl+k alt+k v"}}},
         .changed = {"save"},
         .texts = {{"save", "Ctrl+Q"}, {"new_file", "Ctrl+N"}, {"prompt_open", "Ctrl+O"}},
         .listSizes = {{"save", 1}}},
    };
    for (const KeymapCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto km = newKeymap(c.overrides);
        // A case with overrides but no expected ids skips this check; the case without overrides
        // is still checked, and there the empty list means that nothing changed.
        if (!c.changed.empty() || c.overrides.empty()) {
            std::vector<std::string> changed(km->changed.begin(), km->changed.end());
            // The ids are copied out and sorted so that the result does not depend on the order in
            // which the keymap holds them.
            std::ranges::sort(changed);
            EXPECT_EQ(changed, c.changed);
        }
        for (const auto& [id, shown] : c.texts)
            EXPECT_EQ(text(*km, id), shown) << id;
        for (const auto& [key, id] : c.window) {
            const AppKey* row = windowRow(*km, keyOf(key));
            // Fatal, because the next line reads through the pointer. It ends the whole test, so
            // the cases after this one do not run.
            ASSERT_NE(row, nullptr) << key;
            EXPECT_EQ(row->id, id) << key;
        }
        for (const auto& key : c.notInWindow)
            EXPECT_EQ(windowRow(*km, keyOf(key)), nullptr) << key;
        for (const auto& [key, command] : c.editor) {
            const Binding* row = firstEditorRow(*km, keyOf(key));
            ASSERT_NE(row, nullptr) << key;
            EXPECT_EQ(editor::String(row->Command), command) << key;
        }
        for (const auto& o : c.others)
            EXPECT_EQ(others(*km, keyOf(o.key), o.id), o.others) << o.key;
        // Sizes are taken after reading the texts: ctrl+b given twice counts once, and of the four
        // texts given to save in the last case one key remains.
        for (const auto& [id, size] : c.listSizes)
            EXPECT_EQ(km->keys.at(id)->size(), size) << id;
        if (c.windowSize) {
            EXPECT_EQ(km->window.size(), *c.windowSize);
        }
    }
}

TEST_F(KeymapTest, WithoutOverridesEveryDefaultIsInForceOnce) {
    auto km = newKeymap({});
    EXPECT_TRUE(km->changed.empty());
    // Fixes the number of default window rows; the case table above relies on the same 93.
    ASSERT_EQ(km->window.size(), 93u);
    // Keys come in command table order, so compare sorted lists.
    auto sortedKeys = [](std::vector<AppKey> rows) {
        // The sort key takes in the id, modifiers, key and chord, so two rows that differ in any
        // of these stay apart in the comparison.
        std::ranges::sort(rows, {},
                          [](const AppKey& k) { return std::tuple(k.id, k.mods, k.key, k.chord); });
        return rows;
    };
    auto window = windowKeyTable();
    EXPECT_EQ(sortedKeys(km->window), sortedKeys({window.begin(), window.end()}));
    // The same rows as the editor's own table, though in another order, hence the sorted
    // comparison below.
    ASSERT_EQ(km->editor.size(), 103u);
    auto table = editorKeyTable();
    auto sorted = [](std::vector<Binding> rows) {
        std::ranges::sort(rows, {},
                          [](const Binding& b) { return std::tuple(b.Mods, b.Key, b.Command); });
        return rows;
    };
    EXPECT_EQ(sorted(km->editor), sorted({table.begin(), table.end()}));
    // Position matters here: 32 rows come first, the 51 editor-only rows follow in their table
    // order, and the last 20 of the 103 close the list.
    EXPECT_TRUE(std::ranges::equal(std::span(km->editor).subspan(32, 51), editorOnlyKeys()));
    // One user per key means that no two defaults compete, so no default needs ranking against
    // another.
    for (const auto& [key, users] : km->users)
        EXPECT_EQ(users.size(), 1u) << String({key.mods, key.key, key.chord, {}});
    // The default lists are shared, not copied.
    EXPECT_EQ(km->keys.at("close").get(), defaultKeys().at("close").get());
}

TEST_F(KeymapTest, ManyEntriesAreReadOnce) {
    std::vector<KeyChange> overrides;
    // Odd numbers give 10,000 entries for save, even ones 10,000 different unknown ids. Only save
    // and close may end up as changed, which makes two.
    for (int i = 0; i < 20000; ++i)
        overrides.push_back(
            {i % 2 ? "save" : "unknown " + std::to_string(i), {"ctrl+alt+s", "bad"}});
    // One entry that repeats the same text 20,000 times must still give a list of one key.
    overrides.push_back({"close", std::vector<std::string>(20000, "ctrl+alt+w")});
    auto km = newKeymap(overrides);
    EXPECT_EQ(km->changed.size(), 2u);
    EXPECT_EQ(km->keys.at("close")->size(), 1u);
    EXPECT_EQ(text(*km, "save"), "Ctrl+Alt+S");
}

// A recording settings slot over an application of its own.
struct KeySettingsFake {
    // Counts of calls to the changeKeys and refreshMenu slots. Tests compare them to see that one
    // change leads to one write and one menu refresh.
    int writes = 0, menus = 0;
    std::shared_ptr<Tolva> t;

    // The slots capture this object's address, so it has to stay where it was built: a copy or a
    // move would leave them counting into the old one.
    explicit KeySettingsFake(std::vector<KeyChange> entries) {
        ModelSlots slots;
        slots.changeKeys = [this](Tolva& app, const auto& edit) {
            ++writes;
            // The edit is applied at once to the settings in memory, so a test can read the stored
            // entries from t->set->Keys right after the call.
            edit(app.set->Keys);
        };
        slots.refreshMenu = [this](Tolva&) { ++menus; };
        Settings settings;
        settings.Keys = std::move(entries);
        t = newTolva("", std::move(settings), std::move(slots));
    }
};

// Puts the command's id on each parsed key, since the result is compared with the keymap's own
// lists, whose rows carry ids.
std::vector<AppKey> keysOf(std::string_view id, std::vector<std::string_view> texts) {
    std::vector<AppKey> out;
    for (auto text : texts) {
        out.push_back(keyOf(text));
        out.back().id = std::string(id);
    }
    return out;
}

TEST_F(KeymapTest, TheApplicationAndItsDocumentsStartWithTheKeyTables) {
    KeySettingsFake fake(std::vector<KeyChange>{{"save", {"ctrl+q"}}});
    ASSERT_NE(fake.t->keys, nullptr);
    EXPECT_EQ(text(*fake.t->keys, "save"), "Ctrl+Q");
    EXPECT_TRUE(fake.t->keys->changed.contains("save"));
    auto table = editorKeyTable();
    // A new document starts with the plain editor table even though this application has an
    // override; the keymap's editor list is not what newDoc hands out.
    EXPECT_EQ(newDoc("", "")->state.Bindings, std::vector<Binding>(table.begin(), table.end()));
    // Clearing the whole list by hand, then keysChanged: back on the defaults.
    fake.t->set->Keys.clear();
    // Clearing the list directly goes round the slot, so the keymap must be rebuilt by this call.
    // It refreshes the menu once and writes nothing.
    keysChanged(*fake.t);
    EXPECT_TRUE(fake.t->keys->changed.empty());
    EXPECT_EQ(text(*fake.t->keys, "save"), "Ctrl+S");
    EXPECT_EQ(fake.menus, 1);
    EXPECT_EQ(fake.writes, 0);
}

TEST_F(KeymapTest, SetKeysStoresOnlyWhatDiffersFromTheDefaults) {
    // Two bystanders: an entry for another command and one for an id nobody knows. Both must come
    // through each edit with their texts unchanged, even where those texts mean nothing here.
    const KeyChange other{"new_file", {"ctrl+alt+n"}}, unknown{"no_such_command", {"ctrl+q", "x+"}};
    const std::vector<AppKey> saveDefaults = *defaultKeys().at("save");
    struct Case {
        const char* name;
        std::string id;
        // No value and an empty list differ: without a value the command goes back to its
        // defaults, while an empty list unbinds it and has to be stored.
        std::optional<std::vector<AppKey>> keys;
        // The entry left for the id; none when it has none.
        std::optional<KeyChange> entry;
    };
    const Case cases[] = {
        {"the defaults remove the entry", "save", saveDefaults, std::nullopt},
        {"no list removes the entry", "save", std::nullopt, std::nullopt},
        {"an empty list is stored", "save", std::vector<AppKey>{}, KeyChange{"save", {}}},
        {"other keys are stored as settings texts", "save",
         keysOf("save", {"ctrl+alt+s", "ctrl+k ctrl+s", "super+f5"}),
         KeyChange{"save", {"ctrl+alt+s", "ctrl+k ctrl+s", "super+f5"}}},
        {"a chord equal to the defaults stores nothing", "upper_case",
         keysOf("upper_case", {"ctrl+k ctrl+u"}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id has two entries, with the bystanders between and before them. An edit must remove
        // both, leaving other and unknown in that order, and put a new entry, if there is one, at
        // the end.
        KeySettingsFake fake({other, {c.id, {"ctrl+q"}}, unknown, {c.id, {"ctrl+e"}}});
        // Holding the old keymap keeps it alive, so the comparison below cannot be fooled by a new
        // keymap at the same address.
        auto before = fake.t->keys;
        setKeys(*fake.t, c.id, c.keys);
        EXPECT_EQ(fake.writes, 1);
        EXPECT_EQ(fake.menus, 1);
        std::vector<KeyChange> expected{other, unknown};
        if (c.entry) expected.push_back(*c.entry);
        EXPECT_EQ(fake.t->set->Keys, expected);
        ASSERT_NE(fake.t->keys, before);
        // Holders of the old keymap see it unchanged.
        EXPECT_EQ(text(*before, c.id), "Ctrl+E");
        // An id counts as changed exactly when an entry is left for it, so setting the default
        // keys again clears the mark.
        EXPECT_EQ(fake.t->keys->changed.contains(c.id), c.entry.has_value());
        if (c.keys) {
            std::vector<AppKey> now = *fake.t->keys->keys.at(c.id);
            EXPECT_EQ(now, *c.keys);
        }
    }
}

// The editor list resolves keys in a real editor with the editor's own lookup.
TEST_F(KeymapTest, AnEditorWithTheEditorListRunsAndMasksKeys) {
    auto km = newKeymap(std::vector<KeyChange>{{"toggle_comment", {"ctrl+q"}}});
    editor::State st;
    // The editor state gets its own copy of the list; the editor's stock bindings are passed to
    // the lookup separately.
    st.Bindings = km->editor;
    const auto defaults = editor::DefaultBindings();
    auto resolve = [&](std::string_view text) {
        AppKey key = keyOf(text);
        auto match = editor::lookup(st.Bindings, defaults, std::nullopt, key.mods, key.key);
        EXPECT_FALSE(match.prefix) << text;
        // toggleLineNumbers stands for "nothing found". Returning none there would make a key
        // without a row look like a masked one.
        return match.binding ? match.binding->Command : editor::Command::toggleLineNumbers;
    };
    // ctrl+/ is masked because the override moved toggle_comment to ctrl+q, and ctrl+d because a
    // window command has it by default.
    for (std::string_view masked : {"ctrl+d", "alt+up", "alt+z", "ctrl+/"})
        EXPECT_EQ(resolve(masked), editor::Command::none) << masked;
    EXPECT_EQ(resolve("ctrl+q"), editor::Command::toggleComment);
    // Fatal, since the same command is run on the buffer below.
    ASSERT_EQ(resolve("ctrl+shift+k"), editor::Command::deleteLine);
    st.Document = editor::NewBuffer("one\ntwo\nthree");
    st.GoTo({1, 1});
    EXPECT_TRUE(st.Run(resolve("ctrl+shift+k")));
    EXPECT_EQ(st.Document->String(), "one\nthree");
}

}  // namespace
}  // namespace tolva::app
