#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editor/edit/commands.h"
#include "editor/find/finder.h"
#include "editor/state.h"

// What the window's find reaches of the editor a tab searches in: a text
// document's editor, or the active side of a comparison.
namespace tolva::app::search {

class FindTarget {
public:
    virtual ~FindTarget() = default;
    // The editor's find state (query, options, stale mark).
    virtual editor::Finder& finder() = 0;
    virtual bool run(editor::Command c) = 0;
    // Opens the bar with `query` and selects the next match.
    virtual void find(std::string_view query) = 0;
    // The one-line primary selection; empty otherwise.
    virtual std::string selectionQuery() = 0;
    // A comparison: its bar is told apart by the active side's query.
    virtual bool comparison() const { return false; }
};

// The target of a text document's editor state.
std::unique_ptr<FindTarget> textTarget(editor::State& st);

}  // namespace tolva::app::search
