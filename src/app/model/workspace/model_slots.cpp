/*
 * Gives a new document its own copy of the editor key table, or the editor's defaults while that
 * table is empty.
 */
#include "app/model/workspace/model_slots.h"

#include "app/model/keys/key_tables.h"

namespace tolva::app {

std::vector<editor::Binding> newDocBindings() {
    const auto table = editorKeyTable();
    if (table.empty()) return editor::DefaultBindings();
    return {table.begin(), table.end()};
}

}  // namespace tolva::app
