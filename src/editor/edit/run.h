#pragma once

#include "editor/edit/commands.h"
#include "editor/editor.h"

namespace tolva::editor {

// Executes one command on the editor; whether it acted. A number without a
// command, or a command that cannot act here, gives false.
bool run(Editor& e, Command c);

}  // namespace tolva::editor
