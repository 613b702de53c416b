#pragma once

#include <memory>
#include <string_view>

#include "app/model/workspace/window.h"
#include "editor/edit/commands.h"

namespace tolva::app {

// The find group of a window's operations: the find bar and find in files.
// UI thread.
class FindOps {
public:
    virtual ~FindOps() = default;

    // The active document's find bar, with its replace row when asked.
    virtual void showFind(bool replace) = 0;
    virtual void showFindInFiles() = 0;
    // The next (positive) or previous result of the results tab.
    virtual void stepResult(int delta) = 0;
    // `findNext`, `findPrevious` and the like on the focused editor.
    virtual void findStep(editor::Command c) = 0;
    virtual void setFindQuery(std::string_view query) = 0;
};

namespace search {

// The find group on `window`'s find (`search::searchOf`); nothing before the
// window has one or once it has gone.
class SearchFindOps final : public FindOps {
public:
    explicit SearchFindOps(std::weak_ptr<App> window) : window_(std::move(window)) {}

    void showFind(bool replace) override;
    void showFindInFiles() override;
    void stepResult(int delta) override;
    void findStep(editor::Command c) override;
    void setFindQuery(std::string_view query) override;

private:
    std::weak_ptr<App> window_;
};

}  // namespace search
}  // namespace tolva::app
