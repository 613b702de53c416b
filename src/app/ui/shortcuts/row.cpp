/*
 * Builds one row of the shortcuts list: the command's name, its detail, a chip for each of its
 * keys, and at the right end either the recorder or the buttons of a hovered row. shortcutRow
 * decides between recording, hovered and plain and hands the hover to keyChip, which adds a remove
 * button only then. What is drawn comes from the keymap and the recording state at build time; the
 * click handlers go through setKeys or startRecording and carry the command id as their own
 * string, because the view passed in may be gone by the time of the click.
 */
#include <algorithm>

#include "app/model/theme/derive.h"
#include "app/ui/settings_dialog/controls.h"
#include "app/ui/settings_dialog/icons.h"
#include "app/ui/shortcuts/icons.h"
#include "app/ui/shortcuts/key_lists.h"
#include "app/ui/shortcuts/page.h"
#include "app/ui/window/status_bar.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/small_button.h"

namespace tolva::app {
namespace {

namespace widgets = ui::widgets;

ui::El chipRemove(const DialogEnv& e, ui::Context& c, ui::Key key, std::string_view id,
                  const AppKey& k, ui::Color text, ui::Color back) {
    // The hover is read under the same key the button gets below, and since that key extends the
    // chip's key, the remove buttons of different chips stay apart.
    const ui::Key button = key / "remove";
    const bool hovered = c.pointer(button).hovered;
    // The handler may run after the Tolva is gone; it then does nothing.
    const std::weak_ptr<Tolva> tolva = e.tolva.weak_from_this();
    const std::string label = e.m.SettingsShortcutRemove(String(k));
    auto remove = [tolva, id = std::string(id), k] {
        auto t = tolva.lock();
        if (!t) return;
        // The key list is read at the click, not at the build, so a key added in between is not
        // lost when the shortened list is written back.
        setKeys(*t, id, withoutKey(keysOf(t->keys.get(), id), k));
    };
    return widgets::bareButton(
               c, button, e.icon(icons::closeIcon(), 10, ui::mix(text, back, 0.3f)).passThrough(),
               remove, {.label = label})
        .size(14, 14)
        .radius(3)
        .justify(ui::Justify::Center)
        .align(ui::Align::Center)
        .background(hovered ? ui::withAlpha(text, 0.12f) : ui::Color())
        .transition();
}

// The row's Add Shortcut and, when the command is overridden, Restore Default.
void rowButtons(const DialogEnv& e, ui::Context& c, ui::Key key, std::string_view id, bool changed,
                ui::El& right) {
    // The add handler keeps plain references to the app and the prefs, so both must outlive the
    // built button.
    App& a = e.app;
    right.child(widgets::iconButton(
        c, key / "add", e.iconId(icons::plus(), 14, e.ch.muted), e.m.SettingsShortcutAdd(),
        [&a, p = &e.prefs, id = std::string(id)] { startRecording(a, *p, id); }));
    if (!changed) return;
    const std::weak_ptr<Tolva> tolva = e.tolva.weak_from_this();
    right.child(widgets::iconButton(c, key / "restore", e.iconId(restoreIcon(), 14, e.ch.muted),
                                    e.m.SettingsShortcutReset(), [tolva, id = std::string(id)] {
                                        // No list at all, where chipRemove passes one: this is how
                                        // the row asks for the default keys back.
                                        if (auto t = tolva.lock()) setKeys(*t, id, std::nullopt);
                                    }));
}

}  // namespace

ui::El shortcutRow(const DialogEnv& e, ui::Context& c, std::string_view id, std::string_view name,
                   std::string_view detail) {
    // Whoever starts a new pass over the rows must have cleared rec.seen, or no row would take the
    // recorder.
    Recording& rec = e.prefs.rec;
    // When a command is listed twice, the first row built finds seen false and takes the recorder;
    // the second finds it true and stays a plain row.
    const bool recording = !rec.seen && rec.id == id;
    if (recording) rec.seen = true;
    // A command shown twice (under two shared keys) keeps one state per row.
    const ui::Key key = ui::Key("shortcut row") / id / detail;
    // A recording row never counts as hovered, so its chips get no remove button and the recorder
    // stands where the row buttons would be.
    const bool hovered = !recording && c.pointer(key).hovered;
    const Keymap* km = e.tolva.keys.get();
    const bool changed = km && km->changed.contains(id);

    // In a narrow row the name gives way first: it may shrink to nothing, while the detail keeps
    // its width.
    ui::El left = ui::row()
                      .grow()
                      .minWidth(0)
                      .gap(8)
                      .align(ui::Align::Center)
                      .child(ui::text(name).color(e.ch.text).maxLines(1).shrink(1).minWidth(0));
    if (!detail.empty())
        left.child(ui::text(detail).fontSize(e.size(-1)).color(e.ch.muted).maxLines(1).shrink(0));
    if (changed) left.child(tag(e, e.m.SettingsShortcutModified()));

    ui::El right = ui::row().shrink(0).gap(6).align(ui::Align::Center);
    for (const AppKey& k : keysOf(km, id))
        right.child(keyChip(e, c, id, k, hovered));
    if (recording)
        right.child(recorder(e, c, id, name));
    else if (hovered)
        rowButtons(e, c, key, id, changed, right);

    ui::El row = ui::column()
                     .key(key)
                     .fillWidth()
                     .minHeight(36)
                     .padding(7, 10, 7, 14)
                     .gap(8)
                     .transition()
                     .child(ui::row()
                                .fillWidth()
                                .minHeight(22)
                                .gap(12)
                                .align(ui::Align::Center)
                                .child(left)
                                .child(right));
    if (recording)
        row.background(ui::withAlpha(e.scheme.accent, 0.06f));
    else if (hovered)
        row.background(ui::mix(e.ch.panel, e.ch.text, 0.04f));
    // Added to the outer column, so it goes below the line with the name and the keys.
    if (recording) row.child(recordingDetail(e, c, id));
    // Hover is read from the pointer state, which only elements with pointer
    // behaviour carry.
    return row.onClick([](int) {});
}

ui::El keyChip(const DialogEnv& e, ui::Context& c, std::string_view id, const AppKey& k,
               bool editable) {
    const Keymap* km = e.tolva.keys.get();
    bool shared = false;
    // A key is shared when the keymap lists more than one user for it; with one user, no entry or
    // no keymap the chip keeps its usual colours.
    if (km)
        if (auto u = km->users.find(k.keyId()); u != km->users.end()) shared = u->second.size() > 1;
    const ui::Color danger = theme::danger(e.scheme);
    const ui::Color text = shared ? danger : e.ch.text;
    const ui::Color border = shared ? danger : e.ch.line;
    const ui::Color back = shared ? ui::withAlpha(danger, 0.08f) : e.ch.panel;
    // An empty id names no command whose keys could be changed, so such a chip has no remove
    // button whatever the caller asks.
    editable = editable && !id.empty();
    const ui::Key key = ui::Key("key chip") / id / settingsText(k);

    // The height is the small font size plus 10 but at least 22: a size of 11 gives 22, a size of
    // 13 gives 23. The right padding drops from 7 to 3 when the remove button fills that end.
    ui::El chip = ui::row()
                      .key(key)
                      .height(std::max(e.size(-1) + 10, 22.f))
                      .padding(0, editable ? 3 : 7, 0, 7)
                      .gap(4)
                      .radius(5)
                      .border(1, border)
                      .background(back)
                      .align(ui::Align::Center)
                      .shrink(0);
    if (shared) chip.child(e.icon(window::kWarningIcon, 11, text));
    chip.child(ui::text(String(k)).fontSize(e.size(-1)).color(text).maxLines(1));
    if (editable) chip.child(chipRemove(e, c, key, id, k, text, back));
    return chip;
}

}  // namespace tolva::app
