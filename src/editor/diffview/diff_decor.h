#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "editor/diffview/diff_state.h"

namespace tolva::platform::ui {
class Context;
class El;
}  // namespace tolva::platform::ui

namespace tolva::editor {

// One side of a comparison as its editor sees it: the looks, changed words
// and numbers of its lines, the painting of its fillers and removed lines,
// and its gutter line selection. Every answer is computed from the
// comparison at the time of the call.
class DiffDecor : public SideDecor {
public:
    DiffState* d = nullptr;
    // The new side of the unified layout, which also shows the removed lines.
    bool unified = false;

    // Refreshes the owner and the side, and installs the hooks.
    void bind(DiffState& state, bool oldSide, bool unifiedSide);
    DiffSide side() const { return old ? DiffSide::oldSide : DiffSide::newSide; }

    LineLook lineStyle(int64_t line) const;
    std::vector<std::pair<int64_t, int64_t>> words(int64_t line) const;
    void paintBlock(platform::ui::Painter& p, Editor& e, const LineBlock& b, platform::ui::Rect r,
                    double top) const;
    bool blockInput(Editor& e, const LineBlock* b, const platform::ui::Event& ev,
                    platform::ui::Rect r) const;
    // A gutter press: selects (Shift: extends to) the line and drags on.
    void pressLine(Editor& e, DiffSide s, int64_t line, platform::ui::Mods mods) const;
    // The drag of a gutter selection at a document y.
    void dragLine(Editor& e, double y) const;
};

// The diff tints of an editor's theme, strong on a dark background.
DiffColors diffColorsOf(const Editor& e);
// A look tinted with `Modified` where the gutter line selection holds the line.
LineLook selectedLook(const DiffState& d, const Editor& e, DiffSide side, int64_t line,
                      LineLook look);

// The overlays a side adds while its editor builds: annotation bands, the
// hunk action bar and the gutter button, as children of `parent` (which
// covers the editor's box).
void buildBlocks(DiffState& d, const DiffDecor& side, platform::ui::Context& ctx, Editor& e,
                 platform::ui::El parent);

}  // namespace tolva::editor
