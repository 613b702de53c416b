/*
 * Records a new key for one command. Input reaches `record` through the focused recorder field; a
 * keystroke there may be refused with a notice, open a chord, go straight to `addKey`, or wait in
 * `pending` when other commands list it. A pending key brings up the conflict panel, whose buttons
 * cancel or call `addKey` with or without the commands to take it from. All of this shares the
 * Recording in the dialog's prefs, and stopRecording is the common way out. Restoring all defaults
 * stands apart and goes through a message box.
 */
#include <algorithm>

#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/services/settings/lifecycle.h"
#include "app/ui/menu/menu.h"
#include "app/ui/shortcuts/catalogue.h"
#include "app/ui/shortcuts/key_lists.h"
#include "app/ui/shortcuts/page.h"
#include "app/ui/window/status_bar.h"
#include "platform/ui/widgets/small_button.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

// A single fixed key, by which the focus is checked, so only one recorder may be drawn in a frame.
const ui::Key kRecorder{"recorder"};

// Uses the same constants that `record` compares with, so the hint names the stroke that really
// opens a chord.
std::string chordText() {
    return shortcutText(kChordMods, kChordKey);
}

ui::El small(const DialogEnv& e, std::string_view text, ui::Color color) {
    return ui::text(text).fontSize(e.size(-1)).color(color);
}

}  // namespace

void startRecording(App& a, SettingsPrefs& p, std::string_view id) {
    p.rec = {};
    p.rec.id = std::string(id);
    if (auto t = a.tolva.lock()) pauseMenu(*t, true);
}

void stopRecording(App& a, SettingsPrefs& p) {
    p.rec = {};
    auto t = a.tolva.lock();
    // May be called with no recording running; the check on `paused` keeps such a call from
    // touching the menu.
    if (t && t->menu && t->menu->paused) pauseMenu(*t, false);
}

std::string refusal(const Messages& m, Mods mods, KeyCode key, bool chord) {
    // A chord's second stroke may be a bare letter, as in Ctrl+K then Q, because the prefix
    // already sets it apart from typing.
    if (chord) return {};
    namespace keys = ui::keys;
    // Shift is not counted: Shift+A is ordinary typing and is refused like A. F1 to F12 and
    // Shift+Escape pass without a modifier.
    const bool modifier = (mods & (ui::mods::Ctrl | ui::mods::Alt | ui::mods::Super)) != 0;
    const bool function = key >= keys::F1 && key <= keys::F12;
    const bool shiftEscape = key == keys::Escape && mods == ui::mods::Shift;
    if (!modifier && !function && !shiftEscape) return m.SettingsShortcutNeedsModifier();
    // Reached only by strokes that passed the test above: Alt+F4 has its modifier and is turned
    // down here.
    if (reservedKeys().contains(KeyId{mods, key, false}))
        return m.SettingsShortcutReserved(shortcutText(mods, key));
    return {};
}

bool record(App& a, SettingsPrefs& p, const Messages& m, std::string_view id, const ui::Event& ev) {
    const auto* down = std::get_if<ui::KeyDown>(&ev);
    // Text, composition and edit actions are swallowed so that a recorded stroke does not also
    // type or edit. Other events, a key release among them, are reported as not consumed.
    if (!down)
        return std::holds_alternative<ui::TextInput>(ev) ||
               std::holds_alternative<ui::Composition>(ev) ||
               std::holds_alternative<ui::EditAction>(ev);
    const KeyCode key = down->code();
    // Swallowed before any state changes. A modifier pressed on its own can arrive like this, and
    // it must not use up a chord that waits for its second stroke.
    if (key == ui::keys::None) return true;
    Recording& rec = p.rec;
    // Tested ahead of the chord, so plain Escape cancels there too and cannot become a second
    // stroke.
    if (key == ui::keys::Escape && down->mods == ui::mods::None) {
        stopRecording(a, p);
        return true;
    }
    // Only the first prefix opens a chord. In Ctrl+K Ctrl+K the second press skips this branch and
    // is recorded as the second stroke.
    if (!rec.chord && down->mods == kChordMods && key == kChordKey) {
        rec.chord = true;
        rec.pending = {};
        rec.notice.clear();
        return true;
    }
    // Kept in a local because the flag is cleared before the key is built. Whatever becomes of
    // this stroke, the chord is used up and an undecided earlier key is dropped.
    const bool chord = rec.chord;
    rec.notice = refusal(m, down->mods, key, chord);
    rec.chord = false;
    rec.pending = {};
    // The recording goes on after a refusal, so another key can be tried at once.
    if (!rec.notice.empty()) return true;

    auto t = a.tolva.lock();
    if (!t) return true;
    const AppKey k{down->mods, key, chord, std::string(id)};
    const std::vector<AppKey>& own = keysOf(t->keys.get(), id);
    // The command has this very key already; there is nothing to store and the recording just
    // ends.
    if (std::ranges::any_of(own, [&](const AppKey& o) { return o.keyId() == k.keyId(); })) {
        stopRecording(a, p);
        return true;
    }
    // Nothing is written while other commands list the key; the panel's buttons decide.
    if (t->keys && !others(*t->keys, k, id).empty()) {
        rec.pending = k;
        return true;
    }
    addKey(a, p, id, k, {});
    return true;
}

void addKey(App& a, SettingsPrefs& p, std::string_view id, const AppKey& k,
            const std::vector<std::string>& others) {
    if (auto t = a.tolva.lock()) {
        // Each write installs a new keymap; every list comes from this one.
        const std::shared_ptr<const Keymap> km = t->keys;
        // For ctrl+alt+j held by close alone and by save beside ctrl+s, close is stored empty and
        // save with ctrl+s. With no `others` the loop does nothing and both sides keep the key.
        for (const std::string& o : others)
            setKeys(*t, o, withoutKey(keysOf(km.get(), o), k));
        std::vector<AppKey> own = keysOf(km.get(), id);
        own.push_back({k.mods, k.key, k.chord, std::string(id)});
        setKeys(*t, id, own);
    }
    // Outside the block, so the recording ends even when the app state is already gone.
    stopRecording(a, p);
}

void confirmResetKeys(App& a, const Messages& m, const AskFn& ask) {
    if (!ask) return;
    ui::widgets::MessageBox box;
    box.type = ui::widgets::MessageType::Question;
    box.message = m.SettingsShortcutsResetAllConfirm();
    box.buttons = {m.SettingsShortcutsResetAll(), m.ButtonCancel()};
    box.defaultButton = 0;
    box.cancelButton = 1;
    box.destructive = {0};
    // The box is answered later, so the state is held weakly; if it is gone by then, the answer
    // does nothing.
    ask(std::move(box), [weak = a.tolva](int answer) {
        auto t = weak.lock();
        if (!t || answer != 0) return;
        auto clear = [](std::vector<KeyChange>& list) { list.clear(); };
        // The slot takes precedence when set; otherwise the settings are changed directly,
        // provided they are loaded.
        if (t->slots.changeKeys)
            t->slots.changeKeys(*t, clear);
        else if (t->set)
            changeSettings(*t, [&](Settings& s) { clear(s.Keys); });
        // Called once for the whole reset, after the overrides have been cleared, not once per
        // command.
        keysChanged(*t);
    });
}

// Draws the field and also watches its focus. The text is chosen in order: the pending key in the
// danger colour, the open chord's prefix, then the prompt.
ui::El recorder(const DialogEnv& e, ui::Context& c, std::string_view id, std::string_view name) {
    Recording& rec = e.prefs.rec;
    const ui::Color danger = theme::danger(e.scheme);
    const bool pending = rec.pending.key != 0;
    std::string text;
    ui::Color color = e.ch.text;
    ui::Color border = e.scheme.accent;
    if (pending) {
        text = String(rec.pending);
        color = border = danger;
    } else if (rec.chord) {
        text = chordText() + " …";
    } else {
        text = e.m.SettingsShortcutPress();
        color = e.ch.muted;
    }
    // In the first frame the field has no focus yet, so its absence means nothing until `focused`
    // has been set once. After that a missing focus means the user went elsewhere, and the
    // recording ends.
    if (c.hasFocus(kRecorder)) {
        rec.focused = true;
    } else if (rec.focused) {
        stopRecording(e.app, e.prefs);
        c.requestFrame();
    }
    App& a = e.app;
    // Focus is requested only until it has been seen, so a field that had it does not pull it
    // back. The input handler owns its id and messages, since events arrive after this call.
    ui::El field = ui::row()
                       .key(kRecorder)
                       .height(std::max(e.size(-1) + 10, 22.f))
                       .minWidth(112)
                       .padding(0, 8, 0, 8)
                       .gap(4)
                       .radius(5)
                       .border(1, border)
                       .background(e.ch.panel)
                       .shadow({{0, 0}, 0, 3, ui::withAlpha(border, 0.2f)})
                       .align(ui::Align::Center)
                       .focusable()
                       .noFocusRing()
                       .takeFocus(!rec.focused)
                       .label(e.m.SettingsShortcutRecord(name))
                       .onInput([&a, p = &e.prefs, m = e.m, id = std::string(id)](
                                    const ui::Event& ev, const ui::Rect&) {
                           return record(a, *p, m, id, ev);
                       });
    if (pending) field.child(e.icon(window::kWarningIcon, 11, color));
    return field.child(small(e, text, color).maxLines(1));
}

ui::El recordingDetail(const DialogEnv& e, ui::Context& c, std::string_view id) {
    const Recording& rec = e.prefs.rec;
    // The pending key comes first. It cannot hide a notice, because `record` drops the pending key
    // whenever it sets one.
    if (rec.pending.key != 0) return conflictPanel(e, c, id);
    if (!rec.notice.empty()) return small(e, rec.notice, theme::danger(e.scheme));
    if (rec.chord) return small(e, e.m.SettingsShortcutChordHint(), e.ch.muted);
    return small(e, e.m.SettingsShortcutRecordHint(chordText()), e.ch.muted);
}

ui::El conflictPanel(const DialogEnv& e, ui::Context& c, std::string_view id) {
    // A copy, as the button actions below keep it until a click, when the recording may have
    // changed.
    const AppKey pending = e.prefs.rec.pending;
    // Looked up anew from the current keymap in each frame, with the recorded command itself left
    // out.
    const std::vector<std::string> users =
        e.tolva.keys ? others(*e.tolva.keys, pending, id) : std::vector<std::string>{};
    const std::string key = String(pending);
    // A single loser is named in the text; with several the text stays general and the list shows
    // them.
    const std::string replace =
        users.size() == 1 ? e.m.SettingsShortcutReplaceOne(key, shortcutNamed(users[0]).name(e.m))
                          : e.m.SettingsShortcutReplaceMany(key);
    const ui::Color danger = theme::danger(e.scheme);

    ui::El list = ui::column().fillWidth().gap(4);
    for (const std::string& user : users) {
        ShortcutName n = shortcutNamed(user);
        list.child(ui::row()
                       .key(ui::Key("conflict user") / user)
                       .fillWidth()
                       .gap(12)
                       .justify(ui::Justify::SpaceBetween)
                       .align(ui::Align::Center)
                       .child(ui::text(n.name(e.m)).color(e.ch.text).maxLines(1).shrink(1))
                       .child(small(e, n.group(e.m), e.ch.muted).shrink(0)));
    }
    App& a = e.app;
    SettingsPrefs* p = &e.prefs;
    const std::string own(id);
    // Keep Both passes no losers to addKey, so only this command is written; Replace passes the
    // users listed above. The actions hold their values, since the click comes after this call.
    ui::El actions = ui::row()
                         .fillWidth()
                         .gap(8)
                         .align(ui::Align::Center)
                         .child(small(e, replace, e.ch.muted).grow().minWidth(0))
                         .child(widgets::smallButton(c, "conflict cancel", e.m.ButtonCancel(),
                                                     false, [&a, p] { stopRecording(a, *p); }))
                         .child(widgets::smallButton(
                             c, "conflict keep both", e.m.SettingsShortcutKeepBoth(), false,
                             [&a, p, own, pending] { addKey(a, *p, own, pending, {}); }))
                         .child(widgets::smallButton(
                             c, "conflict replace", e.m.SettingsShortcutReplace(), true,
                             [&a, p, own, pending, users] { addKey(a, *p, own, pending, users); }));
    return ui::column()
        .fillWidth()
        .gap(8)
        .padding(10, 12, 10, 12)
        .radius(6)
        .border(1, ui::withAlpha(danger, 0.3f))
        .background(ui::withAlpha(danger, 0.05f))
        .child(small(e, e.m.SettingsShortcutTaken(key), danger).weight(700))
        .child(list)
        .child(actions);
}

}  // namespace tolva::app
