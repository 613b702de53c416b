#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/workspace/application.h"
#include "app/model/workspace/document.h"
#include "app/model/workspace/window.h"
#include "base/error.h"

// Renaming, moving, copying, creating and deleting project items from a
// window (the tree's menus, drops and creation row), carried through every
// window: its documents, project folders, expansion flags and project file,
// and the recent lists. UI thread; questions are in-window boxes whose
// answer comes later (closing one does nothing), copies run on a task.
// Errors show in the window's error box titled with the item's name.
namespace tolva::app::project {

// Every document of every window, window by window and tab by tab, whose
// path is `path` or lies below it.
std::vector<std::shared_ptr<Doc>> docsIn(Tolva& t, std::string_view path);

// Asks for a new name for `path` ("New Name:", its name prefilled), then
// renames it there (renameTo).
void promptRename(App& a, const std::string& path);
// Renames `path` to `name` in its folder: an empty or unchanged name does
// nothing; a name that would move it ("a/b", "..") is refused with
// "invalid argument"; an existing item is never replaced.
void renameTo(App& a, const std::string& path, std::string_view name);

// Carries the rename or move of `from` to `to` through the application:
// recent lists, documents (their language follows the new name), each
// window's expansion flags, folder keys, project file and folders; the acting
// window, a window whose folders moved and one showing either path refresh
// their tree.
void renamed(App& a, const std::string& from, const std::string& to);

// Drops `dragged` into the folder `target` (opening it in the tree): moves
// or copies it there, asking Replace / Keep Both / Cancel when the name is
// taken (Keep Both / Cancel when the item taken is the dragged one or holds
// it).
void dropInto(App& a, const std::string& dragged, const std::string& target, bool copy);
// Trashes what is at `destination`, then moves or copies `source` there.
void replace(App& a, const std::string& source, const std::string& destination, bool copy);
// Moves (renameNew, then renamed) or copies (copyNew on a task, the tree
// refreshed whatever the result) `source` to `destination`.
void transfer(App& a, const std::string& source, const std::string& destination, bool copy);
// "Unable to copy" or "Unable to move" with `error`.
void transferError(App& a, const std::string& source, bool copy, const Error& error);

// Starts the tree's inline new file or folder in `folder`, opening it there;
// replaces one already started.
void startCreate(App& a, const std::string& folder, bool isFolder);
// Creates what the inline entry names (it goes at once, whatever follows):
// "sub/new.txt" makes "sub" too and opens it in the tree; a new file opens
// in the window.
void finishCreate(App& a);

// Moves `path` to the trash, then in every window closes its documents
// (unsaved changes lost) and drops the project folders under it. A failed
// trash changes nothing. The acting window's tree is the caller's to refresh.
Result<void> discard(App& a, const std::string& path);
// Deletes `path`: at once for a file without unsaved changes, else after
// the Delete / Cancel question.
void trash(App& a, const std::string& path, bool isFolder);

}  // namespace tolva::app::project
