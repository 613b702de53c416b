/*
 * Builds the page's bar and its body afresh from the keymap and the dialog's state. The two meet
 * in the conflicts flag: the bar counts the shared keys and clears the flag when there are none or
 * when the search text changes, and the body reads it to choose between the searchable list and
 * the shared keys. Drawing the body is also what keeps a recording alive, since one whose row was
 * not drawn is stopped.
 */
#include "app/ui/shortcuts/page.h"

#include <algorithm>

#include "app/model/settings/settings.h"
#include "app/model/theme/derive.h"
#include "app/ui/settings_dialog/controls.h"
#include "app/ui/shortcuts/catalogue.h"
#include "app/ui/window/status_bar.h"
#include "platform/ui/widgets/small_button.h"
#include "platform/ui/widgets/text_input.h"
#include "platform/unicode/casing.h"
#include "platform/unicode/trim.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

// A heading and its framed rows, keyed by `key`.
ui::El section(const DialogEnv& e, ui::Key key, ui::El head, std::span<const ui::El> rows) {
    return ui::column().key(key).fillWidth().gap(10).child(head).child(settingsGroup(e, rows));
}

// The button flips the flag that picks the body's list, and its caption follows that flag, so it
// names what the next press will show.
ui::El banner(const DialogEnv& e, ui::Context& c, size_t shared) {
    const ui::Color danger = theme::danger(e.scheme);
    SettingsPrefs& p = e.prefs;
    const std::string toggle =
        p.conflicts ? e.m.SettingsShortcutsShowAll() : e.m.SettingsShortcutsOnlyConflicts();
    return ui::row()
        .fillWidth()
        .gap(8)
        .padding(6, 8, 6, 12)
        .radius(8)
        .border(1, ui::withAlpha(danger, 0.3f))
        .background(ui::withAlpha(danger, 0.06f))
        .align(ui::Align::Center)
        .child(e.icon(window::kWarningIcon, 14, danger).shrink(0))
        .child(ui::text(e.m.SettingsShortcutsConflicts(std::int64_t(shared)))
                   .color(e.ch.text)
                   .maxLines(2)  // a narrow dialog wraps the count rather than cutting it
                   .grow()
                   .minWidth(0))
        .child(widgets::smallButton(c, "shortcuts conflicts toggle", toggle, false,
                                    [&p] { p.conflicts = !p.conflicts; }));
}

}  // namespace

// Walks the catalogue, not the keymap, which gives a stable order and leaves out a key shared only
// by commands outside the catalogue. Whether a key is shared is read from `users`, where its
// stroke must have at least two commands.
std::vector<AppKey> conflictKeys(const Keymap& km) {
    std::vector<AppKey> shared;
    for (const ShortcutGroup& g : shortcutGroups())
        for (const Shortcut& s : g.items) {
            auto keys = km.keys.find(s.id);
            if (keys == km.keys.end() || !keys->second) continue;
            for (const AppKey& k : *keys->second) {
                auto users = km.users.find(k.keyId());
                if (users == km.users.end() || users->second.size() < 2) continue;
                // Without the id, ctrl+s met under save and again under revert gives equal values,
                // so it is listed once.
                AppKey bare{k.mods, k.key, k.chord, {}};
                if (std::ranges::find(shared, bare) == shared.end()) shared.push_back(bare);
            }
        }
    return shared;
}

ui::El shortcutsBar(const DialogEnv& e, ui::Context& c, const AskFn& ask) {
    SettingsPrefs& p = e.prefs;
    const size_t shared = e.tolva.keys ? conflictKeys(*e.tolva.keys).size() : 0;
    // When the last shared key goes, so does the banner with its toggle; a flag left set would
    // strand the page on an empty conflict list.
    if (shared == 0) p.conflicts = false;

    widgets::TextInputResult search =
        widgets::textInput(c, "shortcuts search", p.query,
                           {.placeholder = e.m.SettingsShortcutsSearch(),
                            .label = e.m.SettingsShortcutsSearch(),
                            .grow = true});
    // Only the command list applies the query, so typing has to leave the conflict view.
    if (search.changed) p.conflicts = false;
    const bool overrides = e.tolva.set && !e.tolva.set->Keys.empty();
    App& a = e.app;
    // With nothing overridden the button gets an empty action and is inert. The real action holds
    // its own messages and `ask`, because it runs after this call has returned.
    ui::El reset = button(
        e, c, e.m.SettingsShortcutsResetAll(),
        overrides
            ? ui::ActionFn::make(c.arena(), [&a, m = e.m, ask] { confirmResetKeys(a, m, ask); })
            : ui::ActionFn());
    if (!overrides) reset.opacity(0.5f);

    ui::El bar = ui::column()
                     .fillWidth()
                     .shrink(0)
                     .padding(4, 24, 12, 24)
                     .gap(12)
                     .child(ui::row()
                                .fillWidth()
                                .gap(8)
                                .align(ui::Align::Center)
                                .child(search.el.grow().minWidth(0))
                                .child(reset));
    if (shared > 0) bar.child(banner(e, c, shared));
    return bar;
}

ui::El shortcutsPage(const DialogEnv& e, ui::Context& c) {
    Recording& rec = e.prefs.rec;
    // Cleared before the rows are built, so that a value from the last frame cannot pass for a row
    // drawn in this one.
    rec.seen = false;
    ui::El body = e.prefs.conflicts ? conflictList(e, c) : shortcutList(e, c);
    if (!rec.id.empty() && !rec.seen) {
        stopRecording(e.app, e.prefs);
        // The body was built while the recording still stood; a further frame draws the page
        // without it.
        c.requestFrame();
    }
    return body;
}

ui::El shortcutList(const DialogEnv& e, ui::Context& c) {
    // Trimmed and lowered once, as the names are lowered too: "  SAVE all " becomes "save all" and
    // is looked for anywhere in a name.
    const std::string query =
        platform::unicode::toLower(platform::unicode::trimSpace(e.prefs.query));
    // Names are also tried in English, whatever the interface language; the same messages give the
    // groups their keys below.
    const Messages english{"en"};
    auto matches = [&](const Shortcut& s) {
        if (query.empty()) return true;
        if (platform::unicode::toLower(s.name(e.m)).find(query) != std::string::npos) return true;
        return platform::unicode::toLower(s.name(english)).find(query) != std::string::npos;
    };
    ui::El body = ui::column().fillWidth().gap(24);
    bool any = false;
    std::vector<ui::El> rows;
    for (const ShortcutGroup& g : shortcutGroups()) {
        rows.clear();
        for (const Shortcut& s : g.items)
            if (matches(s)) rows.push_back(shortcutRow(e, c, s.id, s.name(e.m), ""));
        // A group with no matching row loses its heading as well.
        if (rows.empty()) continue;
        any = true;
        // Keyed by the English title, so a group stays the same element when the language changes.
        body.child(section(e, ui::Key("shortcut group") / g.title(english),
                           heading(e, g.title(e.m), false), rows));
    }
    if (!any) return ui::text(e.m.SettingsShortcutsNone()).color(e.ch.muted);
    return body;
}

ui::El conflictList(const DialogEnv& e, ui::Context& c) {
    ui::El body = ui::column().fillWidth().gap(24);
    const Keymap* km = e.tolva.keys.get();
    if (!km) return body;
    std::vector<ui::El> rows;
    for (const AppKey& k : conflictKeys(*km)) {
        // `at` finds its entry, since conflictKeys keeps only strokes present in `users` of this
        // same keymap.
        const std::vector<std::string>& users = km->users.at(k.keyId());
        rows.clear();
        for (const std::string& id : users) {
            ShortcutName n = shortcutNamed(id);
            rows.push_back(shortcutRow(e, c, id, n.name(e.m), n.group(e.m)));
        }
        ui::El head = ui::row()
                          .gap(8)
                          .align(ui::Align::Center)
                          .child(keyChip(e, c, "", k, false))
                          .child(ui::text(e.m.SettingsShortcutsCommands(std::int64_t(users.size())))
                                     .fontSize(e.size(-1))
                                     .color(e.ch.muted));
        body.child(section(e, ui::Key("shared key") / settingsText(k), head, rows));
    }
    body.child(ui::text(e.m.SettingsShortcutsResolve()).fontSize(e.size(-1)).color(e.ch.muted));
    return body;
}

}  // namespace tolva::app
