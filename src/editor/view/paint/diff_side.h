#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/edit/spans.h"
#include "editor/view/measure/heights.h"
#include "platform/ui/color.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "rope/text.h"

namespace tolva::platform::ui {
class Context;
class El;
class Painter;
}  // namespace tolva::platform::ui

namespace tolva::editor {

class Editor;

// The look a comparison gives one of its lines; a zero look changes nothing.
struct LineLook {
    platform::ui::Color bg, gutter, number, bar;
    bool stripes = false;   // the change bar is striped
    std::string_view sign;  // a literal shown before the text: "-" or "+"
};

// Where a shown excerpt of a file starts: its first shown line and the file
// line it stands for.
struct ExcerptStart {
    int64_t shown = 0;
    int64_t file = 0;
};

// The number shown for a line through excerpt starts sorted by `shown`:
// line + 1 without them.
inline int64_t excerptNumber(const std::vector<ExcerptStart>& starts, int64_t line) {
    auto it = std::upper_bound(starts.begin(), starts.end(), line,
                               [](int64_t l, const ExcerptStart& s) { return l < s.shown; });
    if (it == starts.begin()) return line + 1;
    --it;
    return line + it->file - it->shown + 1;
}

// One side of a comparison shown in an editor: what the editor reads of it
// while it lays out, paints and takes input. The comparison derives its own
// side from it and fills the hooks.
struct SideDecor {
    virtual ~SideDecor() = default;

    bool old = false;  // this side shows the old text
    // The line spans the comparison collapses; `hideV` is raised whenever
    // `hide` changes.
    std::vector<LineSpan> hide;
    int64_t hideV = 0;
    // The bands the comparison lays out between this side's lines, sorted
    // by position; `blksV` is raised whenever they change.
    std::vector<LineBlock> blks;
    int64_t blksV = 0;
    // The geometry last given the bands, at that `blksV`: handing them over
    // again compares every band, and the geometry is asked for many times a
    // frame.
    mutable const Heights* fedTo = nullptr;
    mutable int64_t fedV = -1;

    // This side's lines of each hunk, [first, end), in order.
    std::vector<std::pair<int64_t, int64_t>> hunkLines;
    // The side shows no lines (the old side of an added file).
    bool noLines = false;
    // In a comparison of excerpts: where this side's and the old text's
    // excerpts start; empty for whole files.
    std::vector<ExcerptStart> excerpts, oldExcerpts;
    // Per hunk, the y of each deleted line within its deleted-lines block.
    std::vector<std::vector<double>> deletedTops;
    // The old text and, per old line, the rows it wraps onto beyond its first
    // (missing entries: none).
    rope::Text oldText;
    std::vector<int64_t> oldWraps;

    // The hunk whose lines on this side hold the line, or -1.
    int64_t hunkOf(int64_t line) const {
        auto it = std::upper_bound(hunkLines.begin(), hunkLines.end(), line,
                                   [](int64_t l, const auto& h) { return l < h.second; });
        if (it == hunkLines.end() || line < it->first) return -1;
        return it - hunkLines.begin();
    }
    bool empty() const { return noLines; }
    // The number shown for a line of this side; -1 when it shows none.
    int64_t number(int64_t line) const {
        if (numberOf) return numberOf(line);
        return noLines ? -1 : excerptNumber(excerpts, line);
    }
    // The comparison's own numbering; unset numbers through `excerpts`.
    std::function<int64_t(int64_t)> numberOf;
    // A press on one of the side's rows or gutter lines (the row is none for
    // a gutter line), with its rectangle in the editor's box; true when the
    // comparison handled it.
    std::function<bool(Editor&, const LineBlock*, const platform::ui::Event&, platform::ui::Rect)>
        blockInput;
    // How the painter decorates the side's lines and blocks; unset ones leave
    // them plain. The look of a line; the byte ranges within a line (from its
    // start) to highlight as changed words; paints a block into a rectangle
    // of the painter, `y` its top in content coordinates.
    std::function<LineLook(int64_t)> lineStyle;
    std::function<std::vector<std::pair<int64_t, int64_t>>(int64_t)> words;
    std::function<void(platform::ui::Painter&, Editor&, const LineBlock&, platform::ui::Rect,
                       double)>
        paintBlock;
    // Builds the side's interactive blocks (annotations, hunk actions, gutter
    // buttons) into the editor's element, in place of the find and go-to-line
    // bars; unset builds nothing.
    std::function<void(platform::ui::Context&, Editor&, platform::ui::El)> buildBlocks;
};

}  // namespace tolva::editor
