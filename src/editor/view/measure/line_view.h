#pragma once

#include <cstdint>
#include <vector>

#include "editor/view/measure/heights.h"
#include "editor/view/measure/line_cache.h"
#include "editor/view/measure/view_services.h"

namespace tolva::editor {

struct ViewState;
struct LineLayout;

// The geometry of carets and hits on the view's laid-out rows. A caret's row
// is the first one ending after its display offset, else the line's last.
// Everything is asked of the view's own text, which `sync` keeps current.
class LineView final : public ViewServices {
public:
    // The view outlives this (it holds it as its layout).
    explicit LineView(ViewState& v) : v_(&v) {}

    Heights& lineHeights() override { return heights_; }
    const Heights& lineHeights() const override { return heights_; }
    int64_t offsetAt(const rope::Text& text, float x, double y) const override;
    CaretBox caretRect(const rope::Text& text, int64_t offset) const override;
    VerticalTarget verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                float goal) const override;
    void forget(int64_t first, int64_t last) const override { cache_.forget(first, last); }
    std::vector<DisplayRow> rows(const rope::Text& text, int64_t line) const override;
    bool overTrailingInlay(const rope::Text& text, float x, double y) const override;
    float widestLine() const override;

    // The laid-out line, its row count recorded in the wrap counts.
    LineLayout& line(int64_t i) const;
    LineCache& cache() const { return cache_; }

private:
    // The row of line `l` a display offset is on.
    static size_t rowOf(const LineLayout& l, int64_t d);
    // The offset in row `row` of line `line` nearest x.
    int64_t offsetInRow(int64_t line, size_t row, float x) const;

    ViewState* v_;
    mutable Heights heights_;
    mutable LineCache cache_;
};

}  // namespace tolva::editor
