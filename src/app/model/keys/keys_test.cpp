/*
 * Checks the key name tables and the conversions between a key and its texts in both directions.
 * The tables are shared state that must exist before a name is looked up, so the fixture runs
 * package initialisation ahead of each test. The writers are compared with fixed strings and the
 * reader with accepted and refused texts; a sweep over the named keys then feeds the settings
 * writer's output back to the reader.
 */
#include "app/model/keys/keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/program/startup/package_init.h"

namespace tolva::app {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;

class KeyTexts : public ::testing::Test {
protected:
    // Runs before each test, so a test works alone or in any order; initKeyNames ignores a
    // repeated call.
    void SetUp() override { initPackage(); }
};

TEST_F(KeyTexts, NameTablesHoldTheirKeysInOrder) {
    auto table = keyNameTable();
    ASSERT_EQ(table.size(), 26u);
    EXPECT_EQ(table.front().name, "Left");
    EXPECT_EQ(table[14].name, "Insert");
    EXPECT_EQ(table[22].name, "`");
    EXPECT_EQ(table.back().name, "\\");
    auto names = keyNames();
    ASSERT_EQ(names.size(), 74u);
    // Each index is the start of a group: 26 letters fill 0 to 25, ten digits 26 to 35, twelve
    // function keys 36 to 47, and the 26 table rows 48 to 73, which makes 74.
    std::vector<std::string> firsts{names[0].name, names[26].name, names[36].name, names[48].name};
    EXPECT_EQ(firsts, (std::vector<std::string>{"a", "0", "f1", "left"}));
    EXPECT_EQ(names.back().name, "\\");
    // Two entries with one name but different codes would fail here, since a lookup can give only
    // one of the codes.
    for (const NamedKey& n : names) {
        EXPECT_EQ(keyByName(n.name), n.code) << n.name;
        EXPECT_FALSE(keyName(n.code).empty()) << n.name;
    }
}

TEST_F(KeyTexts, CodesWithoutANameHaveNone) {
    for (KeyCode code : {k::None, KeyCode(39), k::Back, k::Forward, KeyCode(78), KeyCode(65535)})
        EXPECT_EQ(keyName(code), "") << code;
    // The modifiers are written even when the key has no name. The text then ends in a plus, a
    // form the reader refuses (see "ctrl+" below).
    EXPECT_EQ(accelerator(m::Ctrl, k::Back), "Ctrl+");
    for (std::string_view text : {"back", "forward", "browserback", ""})
        EXPECT_EQ(keyByName(text), std::nullopt) << text;
}

// Every settings text written for a named key reads back as that key, plain
// and as a chord's stroke, under every set of modifiers.
TEST_F(KeyTexts, EverySettingsTextReadsBackAsItsKey) {
    // Mods 0 to 15 are the combinations of four bits, so 74 keys give 74 * 16 * 2 = 2368 round
    // trips. Among them is plain ctrl+k, which must read as a key and not as an unfinished chord.
    for (const NamedKey& n : keyNames())
        for (Mods mods = 0; mods < 16; ++mods)
            for (bool chord : {false, true}) {
                // The id stays empty because parseKey returns none and the comparison below
                // includes it.
                AppKey key{mods, n.code, chord, {}};
                std::string text = settingsText(key);
                auto back = parseKey(text);
                ASSERT_TRUE(back.has_value()) << text;
                EXPECT_EQ(*back, key) << text;
            }
}

// The accelerator takes no chord flag, so a chord's row has only its stroke there, while the other
// two texts carry the prefix.
struct TextCase {
    AppKey key;
    std::string_view accelerator, shown, settings;
};

TEST_F(KeyTexts, KeysAreWrittenInFourTexts) {
    const TextCase cases[] = {
        {{m::Ctrl | m::Alt | m::Shift, k::T},
         "Ctrl+Alt+Shift+T",
         "Ctrl+Alt+Shift+T",
         "ctrl+alt+shift+t"},
        {{m::Shift | m::Super | m::Ctrl, k::P},
         "Super+Ctrl+Shift+P",
         "Win+Ctrl+Shift+P",
         "super+ctrl+shift+p"},
        {{m::Super, k::Left}, "Super+Left", "Win+Left", "super+left"},
        {{m::Ctrl, k::B, true}, "Ctrl+B", "Ctrl+K Ctrl+B", "ctrl+k ctrl+b"},
        {{0, k::V, true}, "V", "Ctrl+K V", "ctrl+k v"},
        {{m::Super | m::Alt, k::Z, true}, "Super+Alt+Z", "Ctrl+K Win+Alt+Z", "ctrl+k super+alt+z"},
        {{m::Shift, k::PageUp}, "Shift+PageUp", "Shift+PageUp", "shift+pageup"},
        {{0, k::F5}, "F5", "F5", "f5"},
        {{m::Ctrl, k::Grave}, "Ctrl+`", "Ctrl+`", "ctrl+`"},
        {{m::Ctrl | m::Shift, k::Backslash}, "Ctrl+Shift+\\", "Ctrl+Shift+\\", "ctrl+shift+\\"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(accelerator(c.key.mods, c.key.key), c.accelerator);
        EXPECT_EQ(String(c.key), c.shown);
        EXPECT_EQ(settingsText(c.key), c.settings);
        // shortcutText takes no chord flag either: for the chord Ctrl+K Ctrl+B it would give just
        // Ctrl+B.
        if (!c.key.chord) {
            EXPECT_EQ(shortcutText(c.key.mods, c.key.key), c.shown);
        }
    }
}

struct ParseCase {
    std::string_view text;
    std::optional<AppKey> key;
};

TEST_F(KeyTexts, SettingsTextsReadAsKeysOrAreRefused) {
    const AppKey ctrlShiftP{m::Ctrl | m::Shift, k::P};
    // In "ctrl++" the second plus is a separator too and leaves an empty key name. "ctrl+ p" falls
    // apart at the space into "ctrl+" and "p", and the first part is not the chord prefix.
    // "ctrl+alt+k v" fails because the prefix must be ctrl+k with no further modifier.
    const ParseCase cases[] = {
        {"ctrl+shift+p", ctrlShiftP},
        {"shift+ctrl+p", ctrlShiftP},
        {"ctrl+ctrl+shift+p", ctrlShiftP},
        {"  ctrl+shift+p\t", ctrlShiftP},
        {"f4", AppKey{0, k::F4}},
        {"escape", AppKey{0, k::Escape}},
        {"super+`", AppKey{m::Super, k::Grave}},
        {"ctrl+k", AppKey{m::Ctrl, k::K}},
        {"ctrl+k ctrl+k", AppKey{m::Ctrl, k::K, true}},
        {"ctrl+k    v", AppKey{0, k::V, true}},
        {"ctrl+k\tshift+f4", AppKey{m::Shift, k::F4, true}},
        {"k+ctrl", std::nullopt},
        {"Ctrl+Shift+P", std::nullopt},
        {"ctrl+shift+P", std::nullopt},
        {"control+p", std::nullopt},
        {"ctrl+", std::nullopt},
        {"ctrl++", std::nullopt},
        {"+", std::nullopt},
        {"shift", std::nullopt},
        {"f13", std::nullopt},
        {"ctrl+ p", std::nullopt},
        {"alt+k v", std::nullopt},
        {"ctrl+alt+k v", std::nullopt},
        {"ctrl+k v x", std::nullopt},
        {"ctrl+k ctrl+k ctrl+k", std::nullopt},
        {"ctrl+k Ctrl+B", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parseKey(c.text), c.key) << '"' << c.text << '"';
}

TEST_F(KeyTexts, AStrokeCollectsItsModifiers) {
    auto s = parseStroke("super+alt+shift+ctrl+-");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->mods, m::Super | m::Alt | m::Shift | m::Ctrl);
    EXPECT_EQ(s->key, k::Minus);
    // Only parseKey splits a chord at white space; to parseStroke the space is part of an unknown
    // key name.
    EXPECT_FALSE(parseStroke("ctrl+k v").has_value());
}

}  // namespace
}  // namespace tolva::app
