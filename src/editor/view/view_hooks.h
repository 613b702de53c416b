#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "diff/hunk.h"

namespace tolva::editor {

class Buffer;

// The change mark of a line against the diff base.
enum class LineChange : uint8_t {
    none,
    added,
    modified,
    // Lines of the base were deleted just before it.
    deletedBefore,
};

// What the commands, the gutter and the build ask of the change gutter against
// a diff base, which lives beside the text. The defaults are those of an
// editor without one: no marks, no hunks, commands that cannot act.
class ViewHooks {
public:
    virtual ~ViewHooks() = default;

    // Moves to the next (+1) or previous (-1) change against the diff base.
    virtual bool gotoHunk(int /*direction*/) { return false; }
    virtual bool revertHunks() { return false; }
    // The change mark of a line.
    virtual LineChange status(int64_t /*line*/) const { return LineChange::none; }
    // The hunks the marks come from, in order: old lines [A0, A1) of the
    // base became new lines [B0, B1) of the shown text.
    virtual std::span<const diff::Hunk> hunks() const { return {}; }
    // Names the current `hunks` among every list's: it changes whenever they
    // do. 0 names nothing, and what is drawn from them is placed anew each
    // frame.
    virtual uint64_t hunksVersion() const { return 0; }
    // Brings the marks up to date with the shown buffer against the base;
    // the build calls it every frame while the editor has a base.
    virtual void sync(const std::shared_ptr<Buffer>& /*buffer*/,
                      const std::shared_ptr<Buffer>& /*base*/) {}
};

}  // namespace tolva::editor
