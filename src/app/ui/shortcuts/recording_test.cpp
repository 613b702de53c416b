/*
 * Checks recording against a second, much smaller implementation of its rules. The random test
 * gives the same strokes and clicks to the page and to Model, then compares the recording's flags,
 * its pending key and the stored keys of three commands. The remaining tests fix single cases: the
 * writes of a replace with two losers, the table of refusals, and a chord from prefix to stored
 * key. Apart from the refusal table, keys go through the fixture's window, so focus and redraws
 * are tested along with the logic.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "app/ui/shortcuts/shortcuts_testing.h"
#include "base/random_testing.h"

namespace tolva::app::testing {
namespace {

namespace keys = ui::keys;
namespace mods = ui::mods;

struct Stroke {
    const char* name;
    Mods mods;
    KeyCode key;
};

// The recording's states as a table: what the page should show and store.
struct Model {
    bool on = false, chord = false;
    // Empty while no conflict waits; the page's record expresses the same thing with a key of 0.
    std::optional<KeyId> pending;
    std::map<std::string, std::vector<KeyId>, std::less<>> keys;

    // Starts from the fixture's keymap, so the default keys are not repeated here.
    explicit Model(const Keymap& km) {
        for (const auto& [id, list] : km.keys)
            for (const AppKey& k : *list)
                keys[id].push_back(k.keyId());
    }
    std::vector<std::string> others(const KeyId& k, std::string_view id) const {
        std::vector<std::string> out;
        for (const auto& [other, list] : keys)
            if (other != id && std::ranges::find(list, k) != list.end()) out.push_back(other);
        return out;
    }
    // An empty `from` is Keep Both; otherwise each loser gives up the key first. A list may end up
    // empty, but its entry stays in the map.
    void add(std::string_view id, const KeyId& k, const std::vector<std::string>& from) {
        for (const std::string& o : from)
            std::erase(keys[o], k);
        keys[std::string(id)].push_back(k);
        stop();
    }
    void stop() { on = chord = false, pending.reset(); }

    // Spelled out again instead of calling `refusal`, so that a slip there shows up as a
    // difference. The reserved set is shared by both, so its contents are not tested by this.
    static bool refused(Mods m, KeyCode key) {
        const bool modifier = m & (mods::Ctrl | mods::Alt | mods::Super);
        const bool function = key >= keys::F1 && key <= keys::F12;
        if (!modifier && !function && !(key == keys::Escape && m == mods::Shift)) return true;
        return reservedKeys().contains(KeyId{m, key, false});
    }
    // Takes its decisions in the same order as `record`: bare modifier, Escape, chord prefix,
    // refusal, own key, conflict, then storing.
    void press(std::string_view id, Mods m, KeyCode key) {
        if (key == 0) return;
        if (key == keys::Escape && m == 0) return stop();
        if (!chord && m == mods::Ctrl && key == keys::K) {
            chord = true;
            pending.reset();
            return;
        }
        // Any stroke after the prefix uses up the chord. Ctrl+K then A makes `second` true, skips
        // the refusal that A alone would get, and ends as A with the chord flag set.
        const bool second = chord;
        chord = false;
        pending.reset();
        if (!second && refused(m, key)) return;
        const KeyId k{m, key, second};
        const auto& own = keys[std::string(id)];
        if (std::ranges::find(own, k) != own.end()) return stop();
        if (!others(k, id).empty()) {
            pending = k;
            return;
        }
        add(id, k, {});
    }
};

void expectSame(ShortcutsFixture& f, const Model& m, std::string_view id, const std::string& step) {
    SCOPED_TRACE(step);
    // A failed assertion leaves only this helper; the caller has to look for failures itself.
    ASSERT_EQ(!f.rec().id.empty(), m.on);
    EXPECT_EQ(f.rec().chord, m.chord);
    EXPECT_EQ(f.rec().pending.key != 0, m.pending.has_value());
    if (m.pending) {
        EXPECT_EQ(f.rec().pending.keyId(), *m.pending);
    }
    for (std::string_view c : {id, std::string_view("close"), std::string_view("save")}) {
        std::vector<KeyId> real;
        // `at` requires an entry for each command, also when Replace has left its list empty.
        for (const AppKey& k : *f.t->keys->keys.at(std::string(c)))
            real.push_back(k.keyId());
        EXPECT_EQ(real, m.keys.at(std::string(c))) << c;
    }
}

TEST(ShortcutRecording, RandomStrokesAndActionsFollowTheStateTable) {
    for (uint64_t seed : tolva::testing::seeds(92, 1)) {
        // Names the seed in a failure, so that the same run can be repeated.
        TOLVA_SEED_TRACE(seed);
        std::mt19937 rng(static_cast<uint32_t>(seed));
        ShortcutsFixture f;
        const std::string id = "new_file";
        // Any reserved key other than Alt+F4, which has a row of its own below. The search result
        // is dereferenced, so the set must hold such a key.
        const KeyId editorOnly = *std::ranges::find_if(reservedKeys(), [](const KeyId& k) {
            return k != KeyId{mods::Alt, keys::F4, false};
        });
        const KeyId own = f.t->keys->keys.at(id)->front().keyId();
        // Read from the keymap, so the conflict and own-key rows follow the defaults if those
        // change.
        const KeyId closeKey = f.t->keys->keys.at("close")->front().keyId();
        // The rows reach the different outcomes of a keystroke, and each can also come second
        // after Ctrl+K, where the refusals no longer apply.
        const std::vector<Stroke> strokes{
            {"Ctrl alone", mods::Ctrl, 0},
            {"A", 0, keys::A},
            {"Shift+A", mods::Shift, keys::A},
            {"Enter", 0, keys::Enter},
            {"F5", 0, keys::F5},
            {"Shift+Escape", mods::Shift, keys::Escape},
            {"Ctrl+K", mods::Ctrl, keys::K},
            {"Ctrl+Shift+K", mods::Ctrl | mods::Shift, keys::K},
            {"Escape", 0, keys::Escape},
            {"Alt+F4", mods::Alt, keys::F4},
            {"editor-only key", editorOnly.mods, editorOnly.key},
            {"close's key", closeKey.mods, closeKey.key},
            {"own key", own.mods, own.key},
            {"Ctrl+Alt+J", mods::Ctrl | mods::Alt, keys::J},
            {"Ctrl+Alt+Shift+F9", mods::Ctrl | mods::Alt | mods::Shift, keys::F9},
        };
        // The order counts: the three panel buttons come first, so `a <= Replace` picks them out,
        // and Count is the bound for the random choice.
        enum Action { Cancel, KeepBoth, Replace, FocusLoss, FilteredAway, Count };
        const char* actionNames[] = {"Cancel", "Keep Both", "Replace", "focus loss",
                                     "filtered away"};
        Model m(*f.t->keys);
        for (int step = 0; step < 300; ++step) {
            // Many steps end the recording, so it is started again before the next one; otherwise
            // strokes would have no recorder to reach.
            if (!m.on) {
                f.recordKeys(id);
                m.on = true;
            }
            std::string what;
            // About three steps in four are strokes, the rest actions.
            if (rng() % 4 != 0) {
                const Stroke& s = strokes[rng() % strokes.size()];
                what = s.name;
                f.h->keyDown(s.key, s.mods);
                f.h->keyUp(s.key, s.mods);
                m.press(id, s.mods, s.key);
            } else {
                const auto a = Action(rng() % Count);
                what = actionNames[a];
                // The panel's buttons exist only while a key is pending; without one the step is
                // skipped, comparison included.
                if (a <= Replace && !m.pending) continue;
                // Copied out, because the model's `add` resets `pending` while it still needs the
                // key.
                const KeyId k = m.pending ? *m.pending : KeyId{};
                switch (a) {
                    case Cancel:
                        f.h->click(ui::Key("conflict cancel"));
                        m.stop();
                        break;
                    case KeepBoth:
                        f.h->click(ui::Key("conflict keep both"));
                        m.add(id, k, {});
                        break;
                    case Replace:
                        f.h->click(ui::Key("conflict replace"));
                        m.add(id, k, m.others(k, id));
                        break;
                    case FocusLoss:
                        // A click into the search field takes the focus; the recorder notices the
                        // loss in the redraw after the switch.
                        f.h->click(ui::Key("shortcuts search"));
                        m.stop();
                        break;
                    case FilteredAway:
                        // The redraw has to happen while the filter is set, as an undrawn row is
                        // what ends the recording. The query is then cleared so that the row is
                        // back for the next step.
                        f.prefs().query = "nothing is called this";
                        f.redraw();
                        f.prefs().query.clear();
                        m.stop();
                        break;
                    case Count:
                        break;
                }
            }
            f.redraw();
            expectSame(f, m, id, fmt::format("step {}: {}", step, what));
            // Stops at the first difference, since later steps would only repeat it.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(ShortcutRecording, ReplaceWritesEveryLoserThenTheCommand) {
    // Ctrl+Alt+J is given to two commands; a third takes it from both.
    ShortcutsFixture f(withKeys({{"close", {"ctrl+alt+j"}}, {"save", {"ctrl+s", "ctrl+alt+j"}}}));
    f.recordKeys("new_file");
    // Reset after the recording has begun, so that only the writes of the replace are counted.
    f.writes = 0;
    f.h->key(keys::J, mods::Ctrl | mods::Alt);
    f.redraw();
    ASSERT_NE(f.rec().pending.key, 0);
    // Two commands hold the key, so the panel uses its general wording instead of a single name.
    EXPECT_FALSE(f.h->findByText(Messages().SettingsShortcutReplaceMany("Ctrl+Alt+J")).empty());
    f.h->click(ui::Key("conflict replace"));
    f.redraw();
    // One write for each of the two losers and one for new_file.
    EXPECT_EQ(f.writes, 3);
    EXPECT_TRUE(f.keys("close").empty());
    // Save gives up only the disputed key and keeps its other one.
    EXPECT_EQ(f.keys("save"), std::vector<std::string>{"ctrl+s"});
    EXPECT_EQ(f.keys("new_file").back(), "ctrl+alt+j");
    EXPECT_TRUE(f.rec().id.empty());
}

TEST(ShortcutRecording, RefusalsAndTheChordsSecondKey) {
    const Messages m;
    // An empty `want` means the stroke may be recorded. Alt+F4 and a bare A each occur twice:
    // refused as a first stroke, accepted with `chord` set.
    struct Case {
        Mods mods;
        KeyCode key;
        bool chord;
        std::string want;
    } cases[] = {
        {0, keys::A, false, m.SettingsShortcutNeedsModifier()},
        {mods::Shift, keys::A, false, m.SettingsShortcutNeedsModifier()},
        {0, keys::Enter, false, m.SettingsShortcutNeedsModifier()},
        {0, keys::F5, false, ""},
        {mods::Shift, keys::Escape, false, ""},
        {mods::Alt, keys::F4, false, m.SettingsShortcutReserved("Alt+F4")},
        {mods::Alt, keys::F4, true, ""},
        {0, keys::A, true, ""},
        {mods::Ctrl | mods::Alt, keys::J, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(m, c.mods, c.key, c.chord), c.want) << shortcutText(c.mods, c.key);
}

TEST(ShortcutRecording, ChordsAreRecordedAfterTheirPrefix) {
    ShortcutsFixture f;
    f.recordKeys("save_all");
    f.h->key(keys::K, mods::Ctrl);
    f.redraw();
    EXPECT_TRUE(f.rec().chord);
    EXPECT_FALSE(f.h->findByText(Messages().SettingsShortcutChordHint()).empty());
    // Q alone would need a modifier; after the prefix it completes the chord, is stored without
    // further asking and ends the recording.
    f.h->key(keys::Q);
    f.redraw();
    EXPECT_TRUE(f.rec().id.empty());
    EXPECT_EQ(f.keys("save_all").back(), "ctrl+k q");
}

}  // namespace
}  // namespace tolva::app::testing
