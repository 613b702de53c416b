#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor/document/selection.h"
#include "platform/ui/geometry.h"

namespace tolva::editor {

class Editor;

// What a gesture's selection grows by.
enum class GestureUnit : uint8_t { characters, words, lines, column };

// What a primary-button press in the text or the gutter started.
struct GestureState {
    bool active = false;
    GestureUnit mode = GestureUnit::characters;
    // The selection the press made; word and line modes widen from it.
    Sel origin;
    // The gesture adds its selection to `others` instead of replacing all.
    bool add = false;
    std::vector<Sel> others;
    // Where a column selection started, in content coordinates.
    platform::ui::Point colStart;
    // Replaces selection dragging (content x, content y) when set.
    std::function<void(float, double)> drag;
};

// A drag of a scroll-bar thumb.
struct ScrollbarDrag {
    bool active = false;
    bool horizontal = false;
    // The pointer's distance from the thumb's start along the bar.
    float grab = 0;
};

// Editors that scroll together, such as the sides of a comparison. The owner
// of the link keeps its members alive while they are linked.
struct ScrollLink {
    // The shared offset.
    double y = 0;
    std::vector<Editor*> members;

    // Puts every member at y clamped to the largest member's range; the
    // members' anchors stay.
    void set(double to);
    // The same; when the offset moved, every member forgets its pending
    // reveal.
    void scroll(double to);
};

// Builds the gesture's selection for a pointer offset: from the origin to
// the offset, widened by words or lines in those modes; an adding gesture
// keeps the selections it started with.
void extendGesture(Editor& e, int64_t pos);
// One selection per visible line from the column start to the content point,
// skipping lines that end left of the column (except the first).
void columnSelect(Editor& e, float x, double y);
// Carries the gesture to a content point.
void dragTo(Editor& e, float x, double y);
// Scrolls towards a pointer that a gesture dragged out of the box, faster the
// farther out, and extends the selection; whether another frame is wanted.
bool autoscroll(Editor& e);

}  // namespace tolva::editor
