#pragma once

#include <cstdint>
#include <vector>

#include "editor/view/measure/heights.h"
#include "rope/text.h"

namespace tolva::editor {

struct CaretBox {
    bool present = false;
    float x = 0;
    double y = 0;
    float width = 0, height = 0;
};

struct VerticalTarget {
    int64_t offset = 0;
    float goal = -1;
};

// One wrapped display row of a line, as byte offsets into the text.
struct DisplayRow {
    int64_t start = 0;
    int64_t end = 0;
};

// What editing operations need of the line layout, in content coordinates.
class ViewServices {
public:
    virtual ~ViewServices() = default;
    // The vertical geometry; the editor hands it the hidden spans.
    virtual Heights& lineHeights() = 0;
    virtual const Heights& lineHeights() const = 0;
    // The byte offset nearest to the point; the end of a hidden line's text.
    virtual int64_t offsetAt(const rope::Text& text, float x, double y) const = 0;
    // Not present on a hidden line.
    virtual CaretBox caretRect(const rope::Text& text, int64_t offset) const = 0;
    // Moves by display rows keeping the goal x (the caret's x when negative),
    // passing over hidden lines. Up from the first row gives the start of the
    // line, down from the last the text length.
    virtual VerticalTarget verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                        float goal) const = 0;
    // Drops what the layout keeps for lines first..last.
    virtual void forget(int64_t /*first*/, int64_t /*last*/) const {}
    // The display rows of a line, in order; an unwrapped line is one row.
    virtual std::vector<DisplayRow> rows(const rope::Text& text, int64_t line) const;
    // Whether the content point lies over a trailing inlay after its line.
    virtual bool overTrailingInlay(const rope::Text& /*text*/, float /*x*/, double /*y*/) const {
        return false;
    }
    // The widest line width measured so far.
    virtual float widestLine() const { return 0; }
};

// A layout without a window: every character one fixed width, every line one
// row of fixed height.
class FixedLayout final : public ViewServices {
public:
    explicit FixedLayout(float charWidth = 8, float lineHeight = 20) : charWidth_(charWidth) {
        heights_.setLineHeight(lineHeight);
    }

    Heights& lineHeights() override { return heights_; }
    const Heights& lineHeights() const override { return heights_; }
    int64_t offsetAt(const rope::Text& text, float x, double y) const override;
    CaretBox caretRect(const rope::Text& text, int64_t offset) const override;
    VerticalTarget verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                float goal) const override;

private:
    int64_t offsetInLine(const rope::Text& text, int64_t line, float x) const;
    // The geometry, with its line count taken from the text.
    const Heights& linesOf(const rope::Text& text) const;

    float charWidth_;
    mutable Heights heights_;
};

}  // namespace tolva::editor
