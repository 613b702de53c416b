#pragma once

#include <cstdint>

#include "rope/text.h"

namespace tolva::editor {

struct caretBox {
    bool present = false;
    float x = 0, y = 0, width = 0, height = 0;
};

struct verticalTarget {
    int64_t offset = 0;
    float goal = -1;
};

// What editing operations need of the line layout, in content coordinates.
class viewServices {
public:
    virtual ~viewServices() = default;
    // The byte offset nearest to the point.
    virtual int64_t offsetAt(const rope::Text& text, float x, float y) const = 0;
    virtual caretBox caretRect(const rope::Text& text, int64_t offset) const = 0;
    // Moves by display rows keeping the goal x (the caret's x when negative).
    // Up from the first row gives 0, down from the last the text length.
    virtual verticalTarget verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                        float goal) const = 0;
    // Drops what the layout keeps for lines first..last.
    virtual void forget(int64_t /*first*/, int64_t /*last*/) const {}
};

// A layout without a window: every character one fixed width, every line one
// fixed height, no wrapping and nothing hidden.
class fixedLayout final : public viewServices {
public:
    explicit fixedLayout(float charWidth = 8, float lineHeight = 20)
        : charWidth_(charWidth), lineHeight_(lineHeight) {}

    int64_t offsetAt(const rope::Text& text, float x, float y) const override;
    caretBox caretRect(const rope::Text& text, int64_t offset) const override;
    verticalTarget verticalMove(const rope::Text& text, int64_t offset, int64_t rows,
                                float goal) const override;

private:
    int64_t offsetInLine(const rope::Text& text, int64_t line, float x) const;

    float charWidth_;
    float lineHeight_;
};

}  // namespace tolva::editor
