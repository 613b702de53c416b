#pragma once

#include <string_view>

#include "app/model/workspace/document.h"
#include "editor/edit/commands.h"

namespace tolva::app {

// The git views group of a window's operations: comparisons, history, blame
// and permalinks (ui/git_views implements it). A `Doc&` is valid only during
// the call. UI thread.
class GitViewOps {
public:
    virtual ~GitViewOps() = default;

    // Whether `path` is tracked in the window's repository.
    virtual bool tracked(std::string_view path) const = 0;
    // Whether the current document can show its blame, or have a permalink.
    virtual bool blameable() const = 0;
    virtual bool linkable() const = 0;
    virtual void fileHistory(std::string_view path) = 0;
    virtual void toggleBlame() = 0;
    // Copies the permalink of `d`'s selection, or opens it when asked.
    virtual void permalink(Doc& d, bool open) = 0;
    virtual void showCompare(Doc& d) = 0;
    virtual void compareClipboard(Doc& d) = 0;
    virtual void showUnsavedChanges(Doc& d) = 0;
    // Runs `c` on the focused side of a comparison tab.
    virtual void diffRun(Doc& d, editor::Command c) = 0;
};

}  // namespace tolva::app
