/*
 * Pins down command names and numbers, the contents of the default key tables and the rules for
 * looking up strokes. The name tests fix numbers that other code computes with, such as the offset
 * from move to select commands. The table tests check totals, duplicates and which commands lack a
 * key, then sample rows through lookup itself. The lookup tests pass in the pending stroke by hand
 * and lay small host tables over the pc defaults to show which side wins.
 */
#include "editor/edit/bindings.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace tolva::editor {
namespace {

namespace k = platform::ui::keys;
namespace m = platform::ui::mods;

// The literal numbers are deliberate checkpoints: inserting a command in the middle shifts those
// after it and fails here.
TEST(CommandNames, EveryNumberHasItsNameAndUnknownPastTheLast) {
    EXPECT_EQ(String(Command::none), "none");
    EXPECT_EQ(String(Command::moveLeft), "moveLeft");
    EXPECT_EQ(String(Command::selectLeft), "selectLeft");
    EXPECT_EQ(String(Command(18)), "selectLeft");
    EXPECT_EQ(String(Command(47)), "cancel");
    // The name is a C++ keyword, so the enumerator has to be spelled differently from the string.
    EXPECT_EQ(String(Command(54)), "delete");
    EXPECT_EQ(String(Command(99)), "foldLevel1");
    EXPECT_EQ(String(Command(107)), "foldLevel9");
    EXPECT_EQ(String(Command(108)), "find");
    EXPECT_EQ(String(Command(125)), "toggleLineNumbers");
    // The first number past the last command, followed by the largest one the type can hold.
    EXPECT_EQ(String(Command(126)), "unknown");
    EXPECT_EQ(String(Command(0xffff)), "unknown");
    std::set<std::string_view> names;
    // A set drops repeated names, so a size equal to the command count proves that no two commands
    // share one.
    for (uint16_t c = 0; c < kCommandCount; c++)
        names.insert(String(Command(c)));
    EXPECT_EQ(names.size(), kCommandCount);
    EXPECT_EQ(names.count("unknown"), 0u);
}

// Every select motion is its move motion 17 numbers on.
TEST(CommandNames, SelectMotionsFollowTheMoveMotions) {
    for (uint16_t c = uint16_t(Command::moveLeft); c <= uint16_t(Command::moveToBracket); c++) {
        auto move = std::string(String(Command(c)));
        auto select = std::string(String(Command(c + 17)));
        // Dropping the four letters of "move" leaves the motion: "moveLeft" gives "Left", which
        // must match "selectLeft".
        EXPECT_EQ("select" + move.substr(4), select);
    }
}

// One default table with its expected size and the modifier of its chord prefix.
struct TableCase {
    const char* name;
    std::vector<Binding> rows;
    // Includes the nine fold-level chords on top of the fixed strokes.
    size_t count;
    Mods prefix;
};

std::vector<TableCase> tables() {
    // 95 + 9 for pc and 124 + 9 for mac, in step with the compile-time checks beside the tables.
    return {{"pc", pcCodeBindings(), 104, m::Ctrl}, {"mac", macCodeBindings(), 133, m::Super}};
}

TEST(DefaultTables, CountsChordRowsAndNoDuplicateSingleStrokes) {
    for (const auto& t : tables()) {
        SCOPED_TRACE(t.name);
        // Has to stop the test on failure, because the fold-level check below indexes from the
        // expected count.
        ASSERT_EQ(t.rows.size(), t.count);
        // Single strokes and chords are kept apart, since a chord's first stroke is meant to
        // repeat across many chords.
        std::set<std::pair<Mods, KeyCode>> singles;
        std::set<std::tuple<Mods, KeyCode, Mods, KeyCode>> chords;
        for (const auto& b : t.rows) {
            EXPECT_NE(b.Command, Command::none);
            EXPECT_LT(uint16_t(b.Command), kCommandCount);
            // insert reports false in `second` when the keys are already there. A repeated key
            // would leave the later command unreachable, because lookup takes the first match.
            if (b.chord())
                EXPECT_TRUE(chords.insert({b.Mods, b.Key, b.ThenMods, b.ThenKey}).second);
            else
                EXPECT_TRUE(singles.insert({b.Mods, b.Key}).second)
                    << "stroke bound twice: " << int(b.Mods) << "+" << b.Key;
        }
        // The chord prefix is bound to nothing alone.
        EXPECT_EQ(singles.count({t.prefix, k::K}), 0u);
        // The table ends with the nine fold-level chords.
        for (int level = 1; level <= 9; level++) {
            // Level 1 sits at count - 9 and level 9 at count - 1, so for pc the indexes run from
            // 95 to 103.
            const auto& b = t.rows[t.count - 10 + level];
            EXPECT_EQ(b, (Binding{t.prefix, k::K, t.prefix, k::digit(level),
                                  Command(uint16_t(Command::foldLevel1) + level - 1)}));
        }
    }
}

TEST(DefaultTables, CommandsWithoutDefaultKeys) {
    // These have no key in either table. A command with a key on one side alone, such as transpose
    // on mac, does not belong here.
    const Command unbound[] = {Command::selectToBracket,
                               Command::splitSelectionIntoLines,
                               Command::duplicateSelection,
                               Command::sortLines,
                               Command::sortLinesCaseInsensitive,
                               Command::reverseLines,
                               Command::uniqueLines,
                               Command::uppercase,
                               Command::lowercase,
                               Command::titleCase,
                               Command::snakeCase,
                               Command::kebabCase,
                               Command::camelCase,
                               Command::pascalCase,
                               Command::trimTrailingWhitespace,
                               Command::foldSelection,
                               Command::none};
    // Collects the commands of both tables together.
    std::set<Command> bound;
    for (const auto& t : tables())
        for (const auto& b : t.rows)
            bound.insert(b.Command);
    for (auto c : unbound)
        EXPECT_EQ(bound.count(c), 0u) << String(c);
    // With the check above, this splits the commands completely: each is either bound somewhere or
    // listed as unbound. A new command therefore needs a default key or an entry in the list.
    EXPECT_EQ(bound.size(), size_t(kCommandCount) - std::size(unbound));
}

TEST(DefaultTables, SampleRowsOfBothTables) {
    auto pc = pcCodeBindings();
    auto mac = macCodeBindings();
    struct Sample {
        // Points at the local tables above, which must outlive the samples.
        const std::vector<Binding>* table;
        Mods mods;
        KeyCode key;
        Command want;
    };
    // Picks strokes that are easy to get wrong: second keys of a cell, keys that differ between
    // the tables, and mac Ctrl+K, which must stay apart from the Super+K prefix.
    const Sample samples[] = {
        {&pc, m::Ctrl | m::Shift, k::Backslash, Command::moveToBracket},
        {&pc, m::Shift, k::Delete, Command::cut},
        {&pc, m::Ctrl, k::Y, Command::redo},
        {&pc, m::Alt, k::F5, Command::nextHunk},
        {&pc, m::Ctrl, k::RightBracket, Command::indent},
        {&mac, m::Ctrl, k::K, Command::cutToLineEnd},
        {&mac, m::Ctrl, k::D, Command::deleteForward},
        {&mac, m::Super, k::Semicolon, Command::toggleLineNumbers},
        {&mac, m::Ctrl | m::Super, k::Left, Command::selectSmaller},
        {&mac, m::Super, k::F2, Command::selectAllMatches},
    };
    for (const auto& s : samples) {
        auto r = lookup({}, *s.table, std::nullopt, s.mods, s.key);
        // The binding is dereferenced next, so an empty result has to end the test here.
        ASSERT_TRUE(r.binding) << String(s.want);
        EXPECT_EQ(r.binding->Command, s.want);
    }
    // Super+K Z has a plain second stroke.
    auto r = lookup({}, mac, Binding{m::Super, k::K}, 0, k::Z);
    // The pending stroke has Super but the second has no modifier, so this fails if the prefix
    // modifier is carried over to the second stroke.
    ASSERT_TRUE(r.binding);
    EXPECT_EQ(r.binding->Command, Command::toggleSoftWrap);
}

TEST(Lookup, ChordPrefixThenSecondStroke) {
    auto pc = pcCodeBindings();
    // Ctrl+K completes nothing by itself. It reports a prefix, which the caller then passes back
    // as the pending stroke.
    auto first = lookup({}, pc, std::nullopt, m::Ctrl, k::K);
    EXPECT_FALSE(first.binding);
    EXPECT_TRUE(first.prefix);
    // The pending Binding carries its first stroke alone, with command and second stroke left at
    // their defaults.
    auto second = lookup({}, pc, Binding{m::Ctrl, k::K}, m::Ctrl, k::Digit0);
    ASSERT_TRUE(second.binding);
    EXPECT_EQ(second.binding->Command, Command::foldAll);
    EXPECT_FALSE(second.prefix);
    // A second stroke completing no chord matches nothing and is no prefix.
    auto unbound = lookup({}, pc, Binding{m::Ctrl, k::K}, m::Ctrl, k::Q);
    EXPECT_FALSE(unbound.binding);
    EXPECT_FALSE(unbound.prefix);
    // Modifiers compare exactly.
    EXPECT_FALSE(lookup({}, pc, Binding{m::Ctrl, k::K}, 0, k::Digit0).binding);
    // Shift+Backspace matches because the table lists it separately, not because Shift is ignored.
    EXPECT_EQ(lookup({}, pc, std::nullopt, m::Shift, k::Backspace).binding->Command,
              Command::backspace);
    // Alt+Backspace is bound, yet adding Shift finds nothing.
    EXPECT_FALSE(lookup({}, pc, std::nullopt, m::Alt | m::Shift, k::Backspace).binding);
    auto none = lookup({}, pc, std::nullopt, m::Ctrl | m::Alt | m::Shift, k::Q);
    EXPECT_FALSE(none.binding);
    EXPECT_FALSE(none.prefix);
}

TEST(Lookup, HostRowsMaskAndHideDefaults) {
    auto pc = pcCodeBindings();
    // A host row to none masks the default: the result is a binding to none.
    std::vector<Binding> mask{{m::Ctrl, k::D, 0, 0, Command::none}};
    auto masked = lookup(mask, pc, std::nullopt, m::Ctrl, k::D);
    // The binding is present although its command is none, so a caller can tell a masked key from
    // one that is not bound at all.
    ASSERT_TRUE(masked.binding);
    EXPECT_EQ(masked.binding->Command, Command::none);

    // A host chord on Ctrl+K Ctrl+X leaves the default chords working.
    std::vector<Binding> hostChord{{m::Ctrl, k::K, m::Ctrl, k::X, Command::uppercase}};
    // The host table alone settles the first stroke here, and the search ends before the defaults.
    EXPECT_TRUE(lookup(hostChord, pc, std::nullopt, m::Ctrl, k::K).prefix);
    EXPECT_EQ(lookup(hostChord, pc, Binding{m::Ctrl, k::K}, m::Ctrl, k::X).binding->Command,
              Command::uppercase);
    // The second stroke is looked up in both tables, so the default chord is still found once the
    // host has no match.
    EXPECT_EQ(lookup(hostChord, pc, Binding{m::Ctrl, k::K}, m::Ctrl, k::L).binding->Command,
              Command::toggleFold);

    // A host single stroke on Ctrl+K replaces every default Ctrl+K chord.
    std::vector<Binding> hostSingle{{m::Ctrl, k::K, 0, 0, Command::deleteLine}};
    // A single stroke is returned at once, so the caller never gets a prefix and cannot enter the
    // default chords.
    auto single = lookup(hostSingle, pc, std::nullopt, m::Ctrl, k::K);
    ASSERT_TRUE(single.binding);
    EXPECT_EQ(single.binding->Command, Command::deleteLine);
    EXPECT_FALSE(single.prefix);

    // A host chord starting with a stroke hides the default single stroke.
    std::vector<Binding> hostOverD{{m::Ctrl, k::D, m::Ctrl, k::D, Command::uppercase}};
    auto hidden = lookup(hostOverD, pc, std::nullopt, m::Ctrl, k::D);
    // The default for Ctrl+D is not offered as a fallback, even though the host chord is still
    // incomplete.
    EXPECT_FALSE(hidden.binding);
    EXPECT_TRUE(hidden.prefix);

    // Within one table a single stroke wins over its chords, whatever the order.
    std::vector<Binding> both{{m::Alt, k::Q, m::Alt, k::W, Command::lowercase},
                              {m::Alt, k::Q, 0, 0, Command::titleCase}};
    // The chord is listed first on purpose, to show that the scan does not stop at it.
    auto wins = lookup(both, pc, std::nullopt, m::Alt, k::Q);
    ASSERT_TRUE(wins.binding);
    EXPECT_EQ(wins.binding->Command, Command::titleCase);
    EXPECT_FALSE(wins.prefix);

    // The host's chord is found before a default chord on the same strokes.
    std::vector<Binding> over{{m::Ctrl, k::K, m::Ctrl, k::L, Command::lowercase}};
    // Both tables have this chord. The default would give toggleFold, so lowercase shows that the
    // host was searched first.
    EXPECT_EQ(lookup(over, pc, Binding{m::Ctrl, k::K}, m::Ctrl, k::L).binding->Command,
              Command::lowercase);
}

TEST(Lookup, DefaultBindingsFollowThePrimaryModifier) {
    auto d = DefaultBindings();
    // Bindings are compared by value and in order, since each call builds a new list.
    EXPECT_EQ(d, m::Primary == m::Super ? macCodeBindings() : pcCodeBindings());
}

}  // namespace
}  // namespace tolva::editor
