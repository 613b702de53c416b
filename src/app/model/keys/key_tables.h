#pragma once

#include <span>
#include <vector>

#include "app/model/keys/keys.h"
#include "editor/edit/bindings.h"

// The two built-in key tables: the window's keys and chords by command id,
// and the editor's host bindings. Built once by package initialisation and
// never changed; the key map starts from both (see README.md).
namespace tolva::app {

// The window key table: 52 fixed rows, then the generated families (folding
// levels, groups, tabs, layouts, jumps, find and close keys); 93 rows. Each
// id is a command id with its argument after one space where it takes one.
std::span<const AppKey> windowKeyTable();
// The editor key table: rivoruvOnly(pcEditorKeys(true)), 103 single-stroke
// rows.
std::span<const editor::Binding> editorKeyTable();
// Builds the editor table, the window table, then the key names; a second
// call does nothing. Package initialisation, before the command table.
void initKeyTables();

// The 83 editor bindings of the PC table, a new list on every call. `ctrlAlt`
// chooses the modifiers of the add-cursor rows: Ctrl+Alt when set, Alt+Shift
// when clear.
std::vector<editor::Binding> pcEditorKeys(bool ctrlAlt);
// `rows` followed by one masking row (command none) for each single-stroke
// key of editor::DefaultBindings() that no row of `rows` and no earlier
// masking row uses, in the defaults' order. Chords are left alone.
std::vector<editor::Binding> rivoruvOnly(std::vector<editor::Binding> rows);

}  // namespace tolva::app
