#pragma once

namespace tolva::editor {

// What the commands ask of the snippet session and of the change gutter
// against a diff base, which live beside the text. Each answers false when it
// could not act; the defaults are those of an editor that has neither.
class viewHooks {
public:
    virtual ~viewHooks() = default;

    virtual bool snippetActive() { return false; }
    // Steps to the next (+1) or previous (-1) snippet field.
    virtual bool snippetStep(int /*direction*/) { return false; }
    virtual void endSnippet() {}

    // Moves to the next (+1) or previous (-1) change against the diff base.
    virtual bool gotoHunk(int /*direction*/) { return false; }
    virtual bool revertHunks() { return false; }
};

}  // namespace tolva::editor
