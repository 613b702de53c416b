/*
 * Converts a scroll offset to the thumb's place on the track and back. Non-finite input counts as
 * 0 and negative lengths become 0.
 */
#include "platform/ui/widgets/scrollbar_geometry.h"

#include <algorithm>
#include <cmath>

namespace tolva::platform::ui::widgets {
namespace {

float finite(float v) {
    return std::isfinite(v) ? v : 0;
}

}  // namespace

ThumbSpan thumbSpan(float track, float view, float content, float offset, float minThumb) {
    track = std::max(0.f, finite(track));
    view = std::max(0.f, finite(view));
    content = std::max(0.f, finite(content));
    float range = content - view;
    if (range <= 0 || track <= 0) return {0, track};
    // 200 of 1000 on a 200 track gives 40. The minimum is capped at the track, which keeps the
    // clamp's bounds in order.
    float length = std::clamp(track * view / content, std::min(finite(minThumb), track), track);
    float travel = track - length;
    float at = std::clamp(finite(offset), 0.f, range) / range;
    return {travel * at, length};
}

float offsetForThumb(float track, float view, float content, float thumbStart, float minThumb) {
    float range = std::max(0.f, finite(content)) - std::max(0.f, finite(view));
    if (range <= 0) return 0;
    // Only the length is used, and it does not depend on the offset, so 0 will do.
    ThumbSpan s = thumbSpan(track, view, content, 0, minThumb);
    float travel = std::max(0.f, finite(track)) - s.length;
    // A thumb as long as the track leaves no travel to divide by.
    if (travel <= 0) return 0;
    return std::clamp(finite(thumbStart) / travel, 0.f, 1.f) * range;
}

}  // namespace tolva::platform::ui::widgets
