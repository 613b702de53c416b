#pragma once

#include <memory>

#include "editor/diffview/diff_model.h"
#include "editor/editor.h"
#include "editor/view/view_hooks.h"

namespace tolva::editor {

// The change marks and hunk commands of one editor: against its diff base
// (its own model, base as the old side, plain lines), or, on a side of a
// comparison, against the comparison's model. The editor owns it and installs
// it as its view hooks.
class GitDiff : public ViewHooks {
public:
    explicit GitDiff(Editor& e) : e_(e) {}

    // The comparison against the editor's base.
    DiffModel own;

    // Answers from a comparison's model instead of `own`; `oldSide` when this
    // editor shows its old text.
    void useComparison(std::shared_ptr<DiffModel> model, bool oldSide);
    // The model the marks and commands read: the comparison's, else `own`.
    const DiffModel& model() const { return comparison_ ? *comparison_ : own; }
    bool onComparison() const { return comparison_ != nullptr; }

    LineChange status(int64_t line) const override;
    std::span<const diff::Hunk> hunks() const override { return model().hunks; }
    uint64_t hunksVersion() const override { return model().version; }
    // One caret at the start of the next (direction > 0) or previous change,
    // wrapping around; false without changes.
    bool gotoHunk(int direction) override;
    // Reverts every change touched by a selection in one undo step; refused on
    // a read-only editor or the old side of a comparison.
    bool revertHunks() override;
    // Compares `buffer` against `base` in `own`, starting afresh when either
    // is another buffer than last time.
    void sync(const std::shared_ptr<Buffer>& buffer, const std::shared_ptr<Buffer>& base) override;

private:
    DiffModel& active() { return comparison_ ? *comparison_ : own; }

    Editor& e_;
    std::shared_ptr<DiffModel> comparison_;
    bool oldSide_ = false;
};

// Keeps an editor's change gutter in step at every build: makes, restarts or
// drops its `GitDiff` by its diff base (none on a comparison side, whose
// `GitDiff` answers from the comparison and is kept) and brings the model up
// to date. Large texts are compared in the background and show
// no marks until the result is in.
void syncGitDiff(Editor& e);

}  // namespace tolva::editor
