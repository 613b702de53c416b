#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "editor/view/measure/line_layout.h"

namespace tolva::editor {

struct ViewState;

// The laid-out lines of one view, kept from frame to frame. Layouts asked
// for during the last two frames are never dropped, so the visible lines are
// not laid out again while nothing changes.
class LineCache {
public:
    // The cache prunes only when it holds more layouts than this.
    static constexpr size_t kKeep = 512;

    // The layout of line `i` of the view's text (clamped into it), from the
    // cache or laid out now: tokens, display text, faces, rows. A cached
    // layout whose tokens were not final asks for them again and, when the
    // view has bold or italic faces that moved, is laid out again.
    LineLayout& line(ViewState& v, int64_t i);
    // Ends a painted frame: above `kKeep` layouts, those not asked for during
    // the last two frames go.
    void endFrame();
    // Drops every layout.
    void clear() { m_.clear(); }
    // Drops the layouts of lines [a, b].
    void forget(int64_t a, int64_t b);

    size_t size() const { return m_.size(); }
    uint64_t frame() const { return frame_; }
    bool has(int64_t i) const { return m_.contains(i); }
    // The cached layout of line `i`, without counting it as used; null when
    // there is none.
    const LineLayout* find(int64_t i) const;

private:
    std::unordered_map<int64_t, LineLayout> m_;
    uint64_t frame_ = 0;
};

}  // namespace tolva::editor
