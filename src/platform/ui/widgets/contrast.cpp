/*
 * Turns sRGB colours into luminances and contrast ratios, and searches between two colours for the
 * first mix that stands far enough off a ground.
 */
#include "platform/ui/widgets/contrast.h"

#include <algorithm>
#include <cmath>

namespace tolva::platform::ui::widgets {
namespace {

double linear(std::uint8_t byte) {
    double v = byte / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

double luminance(Color c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(Color a, Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color liftedOff(Color line, Color ground, Color toward, double ratio) {
    constexpr int kSteps = 20;
    for (int step = 0; step < kSteps; ++step) {
        // Steps 0 to 19 try `line` itself first and 0.95 of the way last; `toward` whole is left
        // to the fallback.
        const Color c = mix(line, toward, float(step) / kSteps);
        if (contrastRatio(c, ground) >= ratio) return c;
    }
    return toward;
}

}  // namespace tolva::platform::ui::widgets
