#pragma once

namespace tolva::editor {

// What the commands ask of the change gutter against a diff base, which lives
// beside the text. Each answers false when it could not act; the defaults are
// those of an editor without one.
class ViewHooks {
public:
    virtual ~ViewHooks() = default;

    // Moves to the next (+1) or previous (-1) change against the diff base.
    virtual bool gotoHunk(int /*direction*/) { return false; }
    virtual bool revertHunks() { return false; }
};

}  // namespace tolva::editor
