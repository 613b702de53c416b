#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/event.h"
#include "platform/ui/geometry.h"

namespace tolva::editor {
class Buffer;
}

// What the caret and typing effects remember of one document between
// paints. Positions are in content coordinates (relative to the top-left of
// the whole text as scrolled), so they ride along when the text scrolls. A
// value-initialised state has seen nothing yet.
namespace tolva::app::effects {

namespace ui = platform::ui;

struct Spark {
    float x = 0, y = 0;    // content coordinates
    float vx = 0, vy = 0;  // pixels per second
    float age = 0, life = 0;
};

struct CaretFx {
    std::optional<ui::Time> last;   // frame time of the last paint with an effect
    std::vector<ui::Rect> at;       // smooth: the rectangles drawn last
    std::vector<ui::Rect> seen;     // the carets of the last paint
    std::vector<ui::Rect> from;     // smooth: where the current glide started
    std::optional<ui::Time> moved;  // smooth: when the current glide started
    std::vector<Spark> sparks;
    // Reused between paints so a steady frame allocates nothing: the carets
    // on screen, and the same in content coordinates.
    std::vector<ui::Rect> shown;
    std::vector<ui::Rect> scratch;
};

struct Particle {
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float age = 0, life = 0;
    float size = 0;  // base diameter in pixels
    ui::Color c;
};

struct Trail {
    ui::Rect from, to;  // where the caret was and where it went
    float age = 0;
};

struct RampageFx {
    std::optional<ui::Time> last;
    // Held weakly: the buffer seen last is only compared by identity.
    std::weak_ptr<editor::Buffer> buf;
    std::uint64_t version = 0;
    std::int64_t length = 0;
    std::vector<ui::Rect> carets;
    std::vector<Particle> bits;
    std::vector<Trail> trails;
    // Reused between paints so a steady frame allocates nothing.
    std::vector<ui::Rect> scratch;
};

}  // namespace tolva::app::effects
