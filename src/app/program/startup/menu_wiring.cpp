// The context menus' slots: the tree's rename, trash and creation on the
// window's operations, the project, and a terminal in a folder.
#include "app/model/workspace/window_parts.h"
#include "app/program/startup/program.h"
#include "app/program/startup/terminal_wiring.h"
#include "app/services/commands/window_ops.h"
#include "app/services/project/project_ops.h"
#include "app/services/project/project_slots.h"
#include "app/services/slots/services.h"
#include "app/ui/menu/context_menus.h"

namespace tolva::app {

void Program::wireContextMenus() {
    ContextMenuSlots& menus = services_->contextMenu;
    menus.project = [](App& a) { return project::hostOf(a); };
    menus.promptRename = [](App& a, const std::string& path) {
        opsOf(a).project->promptRename(path);
    };
    menus.trash = [](App& a, const std::string& path, bool folder) {
        opsOf(a).project->trash(path, folder);
    };
    menus.startCreate = [](App& a, const std::string& folder, bool makeFolder) {
        opsOf(a).project->startCreate(folder, makeFolder);
    };
    menus.openTerminalInDir = [](App& a, const std::string& dir) {
        if (a.parts->terminal) a.parts->terminal->dock->openTerminalInDir(dir);
    };
}

}  // namespace tolva::app
