#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model/workspace/document.h"
#include "app/model/workspace/group.h"
#include "app/model/workspace/window.h"
#include "app/services/slots/menu_slots.h"
#include "base/error.h"
#include "platform/ui/widgets/menu.h"

namespace tolva::app::project {
class ProjectHost;
}

// The context menus of a tab, of a file row and a folder row of the side
// bar's tree, and of the side bar's empty area: builders for the toolkit's
// `contextMenu` and `openMenu`. Each opening computes the entries and their
// enabled states from the model as it is; the toolkit runs the builder again
// on a choice and the kept action once, only while its entry is still
// enabled. Entries hold the window, group and document weakly and find the
// tab's position by identity when they run, so a choice after the tab or
// window went away does nothing. Unlike the menu bar they call operations
// directly. UI thread.
namespace tolva::app {

// The menu of tab `d` in group `g` of `a`: closing it, others, those to
// the left or right, the unmodified and the deleted ones; a new or opened
// file in this group; the previews of a Markdown document; its path copied
// (to the window's clipboard) or revealed; its history and permalinks.
platform::ui::widgets::MenuBuilder tabMenu(platform::ui::Context& c, App& a,
                                           const std::shared_ptr<Group>& g,
                                           const std::shared_ptr<Doc>& d);

// Removes from `a`, without asking, every document of a copy of `docs` that
// is not modified and for which `close` holds.
void closeTabs(App& a, std::vector<std::shared_ptr<Doc>> docs,
               const std::function<bool(Doc&)>& close);

// Whether the document's file is gone: it has a path and asking about it
// (`stat`, never opening it) fails with "no such file". No path, or any
// other answer (no permission included), is not deleted.
bool deleted(const Doc& d);

// The menu of a file row of the tree.
platform::ui::widgets::MenuBuilder fileMenu(platform::ui::Context& c, App& a, std::string path);

// The menu of a folder row; `topLevel` for a project folder itself (depth
// 0), which alone can be removed from the project.
platform::ui::widgets::MenuBuilder folderMenu(platform::ui::Context& c, App& a, std::string path,
                                              bool topLevel);

// The menu of the side bar's empty area; New File and New Folder (in the
// first folder) only while the project has folders.
platform::ui::widgets::MenuBuilder projectMenu(App& a);

// Removes every entry equal to `folder` from the window's project and
// indexes the project again; the project file is not written.
void removeFolder(App& a, const std::string& folder);

}  // namespace tolva::app
