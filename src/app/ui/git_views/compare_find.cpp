/*
 * Lets the window's find work on a comparison tab by passing its calls to the diff widget.
 * `comparisonFindTarget` makes the adapter, or returns null for a tab without a comparison.
 */
#include "app/ui/git_views/compare_find.h"

#include <string>

#include "app/messages.h"
#include "app/ui/git_views/compare.h"
#include "editor/editor.h"

namespace tolva::app::git {
namespace {

class ComparisonTarget : public search::FindTarget {
public:
    explicit ComparisonTarget(editor::DiffState& diff) : diff_(diff) {}
    editor::Finder& finder() override {
        diff_.ensure();
        // Looked up on each call, so the finder follows the user from one side to the other.
        return diff_.editorOf(diff_.ActiveSide()).find;
    }
    bool run(editor::Command c) override { return diff_.Run(c); }
    void find(std::string_view query) override { diff_.Find(std::string(query)); }
    // The window's find takes a comparison's query through the side's own
    // "use selection for find" instead.
    std::string selectionQuery() override { return {}; }
    bool comparison() const override { return true; }

private:
    // Belongs to the comparison, so the target must not outlive it.
    editor::DiffState& diff_;
};

}  // namespace

std::unique_ptr<search::FindTarget> comparisonFindTarget(Doc& d) {
    Comparison* cmp = comparisonOf(d);
    if (!cmp) return nullptr;
    return std::make_unique<ComparisonTarget>(cmp->diff);
}

}  // namespace tolva::app::git
