#pragma once

#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "app/services/files/file_commands.h"

namespace tolva::app {

// Runs an encoding, line-ending or indentation command's action on `d`, a
// text document of `a`. Reopening reads the file on a task and applies the
// text only while the document is still clean, in the window and at the
// path it had; its failures are a notice or an error box.
void runFileAction(App& a, Doc& d, const FileAction& action);

}  // namespace tolva::app
