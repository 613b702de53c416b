#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/messages.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/commands/window_ops.h"
#include "editor/edit/commands.h"

// Every named action of a window: a row found by its id in one process-wide
// table, built once by package initialisation and read-only afterwards.
// Menus, keys, the palette and buttons hold ids and dispatch through `run`.
namespace tolva::app {

using Action = std::function<void(App&)>;
using Predicate = std::function<bool(App&)>;
using DocOperation = std::function<void(App&, Doc&)>;

struct Command {
    // Unique; a family member is the family's prefix, a space and its value.
    std::string id;
    // The title in the locale of the messages; none keeps the row out of the
    // palette.
    std::function<std::string(const Messages&)> caption;
    Action run;
    // The editor command an `edit` row stands for (read by the key tables);
    // none elsewhere.
    editor::Command ed = editor::Command::none;
    // Whether the palette lists the row; none means always.
    Predicate enabled;
};

// The rows in palette order (built by initCommands).
std::span<const Command> commandTable();
// The row of `id`, or none.
const Command* findCommand(std::string_view id);
// Builds the table and its index; a second call does nothing. UI thread.
void initCommands();

// Runs the row of `id` with the window; an unknown or empty id does nothing.
// The row's `enabled` is not consulted. UI thread only.
void run(App& a, std::string_view id);

// --- wrappers ---

// Calls `op` with the current document when it is a text document.
Action withDoc(DocOperation op);
// Calls `op` with the source of the current document (the compared document
// of a comparison tab) when that is a text document.
Action withSource(DocOperation op);
// Calls `op` with the window's git rows only when the window has a
// repository, else the error notice.
Action inRepo(std::function<void(GitRowOps&)> op);
// Runs `c` on the current document: on the focused side of a comparison, on
// the editor of a text document, nowhere else.
Action edit(editor::Command c);
// Runs `c` on a comparison unchanged, on a text document span by span.
Action convertCase(editor::Command c, bool trim);
// Runs `op` on the document's editor (through withDoc), then makes its
// selection query the window's find query when that is not empty.
Action quickFind(std::function<bool(editor::State&)> op);

// The primary selection's text; empty when it holds a line break.
std::string selectionQuery(editor::State& st);
// Selects the next occurrence; with a selection, the new one replaces the
// previous primary. Whether it acted.
bool skipNext(editor::State& st);

// --- predicates ---

bool currentSaved(App& a);
bool currentRevertable(App& a);
bool currentInProject(App& a);
bool currentMarkdown(App& a);
bool currentTracked(App& a);
bool currentBlameable(App& a);
bool currentLinkable(App& a);

// Whether `path` is `folder` or lies inside it (folder + "/" begins it).
bool folderHolds(std::string_view folder, std::string_view path);

// --- the rows (command_table.cpp) ---

// Every row in order: the fixed rows, the families, then the file commands.
std::vector<Command> makeCommands();

}  // namespace tolva::app
