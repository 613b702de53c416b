#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/keys/keymap.h"
#include "app/ui/settings_dialog/env.h"
#include "platform/ui/widgets/dialog.h"

// The settings dialog's Shortcuts page: the catalogue's commands by group,
// each with its keys as chips, searchable in the interface language and in
// English; or only the keys several commands share. Keys are removed,
// recorded (chords too) and restored through the keymap's `setKeys`, which
// saves them. Rebuilt every frame from the keymap and the dialog's state;
// nothing is cached. UI thread.
//
//   bar, body, the two lists ...... page.cpp
//   a command's row, a key chip ... row.cpp
//   recording, conflicts, reset ... recording.cpp
namespace tolva::app {

// Shows an in-window message box; the answer is the pressed button's index.
using AskFn = std::function<void(ui::widgets::MessageBox, std::move_only_function<void(int)>)>;

// The keys of catalogue commands that more than one command lists, each
// without an id, in the order the catalogue first shows them.
std::vector<AppKey> conflictKeys(const Keymap& km);

// The bar under the dialog's title band: the search field, Restore All
// Defaults (asked through `ask`) and, while keys are shared, the banner.
ui::El shortcutsBar(const DialogEnv& e, ui::Context& c, const AskFn& ask);
// The body: the list or the shared keys. A recording whose row it did not
// draw ends.
ui::El shortcutsPage(const DialogEnv& e, ui::Context& c);
ui::El shortcutList(const DialogEnv& e, ui::Context& c);
ui::El conflictList(const DialogEnv& e, ui::Context& c);

// One command: name, detail (empty: none), Modified tag, its key chips and,
// while hovered, Add Shortcut and Restore Default; the first row of the
// recorded command in a frame carries the recorder.
ui::El shortcutRow(const DialogEnv& e, ui::Context& c, std::string_view id, std::string_view name,
                   std::string_view detail);
// A key as a chip, in the danger look while shared; `id` empty: not
// removable. While `editable` its remove button hands the command's other
// keys to `setKeys`, an empty list included.
ui::El keyChip(const DialogEnv& e, ui::Context& c, std::string_view id, const AppKey& key,
               bool editable);

// --- recording (recording.cpp) ---

// Starts recording `id` in the dialog state `p` of window `a` from a clean
// record and pauses the menu's keys.
void startRecording(App& a, SettingsPrefs& p, std::string_view id);
// Ends any recording; the menu's keys come back.
void stopRecording(App& a, SettingsPrefs& p);
// The field taking the keystrokes, shown on the recording row.
ui::El recorder(const DialogEnv& e, ui::Context& c, std::string_view id, std::string_view name);
// Under the recording row: the notice or hint, or the conflict panel.
ui::El recordingDetail(const DialogEnv& e, ui::Context& c, std::string_view id);
ui::El conflictPanel(const DialogEnv& e, ui::Context& c, std::string_view id);
// One input event for the recording of `id`; true when consumed.
bool record(App& a, SettingsPrefs& p, const Messages& m, std::string_view id, const ui::Event& ev);
// Why a keystroke may not be recorded; empty when it may.
std::string refusal(const Messages& m, Mods mods, KeyCode key, bool chord);
// Gives `id` the key `k` after its own keys, first taking it from `others`
// (whose lists are stored even when left empty); then ends the recording.
// Every list is read from the keymap current on entry.
void addKey(App& a, SettingsPrefs& p, std::string_view id, const AppKey& k,
            const std::vector<std::string>& others);
// Asks whether to restore every default key; button 0 drops all overrides
// with one write.
void confirmResetKeys(App& a, const Messages& m, const AskFn& ask);

}  // namespace tolva::app
