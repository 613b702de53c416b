/*
 * Works out a readable text colour for a git mark by mixing the theme's change colour toward black
 * or white until its contrast with the window chrome is high enough. `GitTints` keeps the results
 * for one scheme at a time.
 */
#include "app/ui/git_views/git_tint.h"

#include <cmath>

#include "app/model/theme/derive.h"

namespace tolva::app::git {

namespace {

// Undoes the sRGB curve: channel 10 (0.039) still takes the straight part, 11 (0.043) the power
// part.
double linear(uint8_t channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

}  // namespace

double luminance(Color c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The order of the arguments doesn't matter; white and black give 1.05 / 0.05 = 21.
double contrast(Color a, Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Color contrastingTint(Color base, Color background, Color target) {
    Color c = base;
    // Steps of 0.05 in single precision pass 1 after 0.95: 19 steps, and the
    // last is taken untested.
    for (float t = 0.05f; t <= 1; t += 0.05f) {
        if (contrast(c, background) >= 4.5) break;
        // Mixed from `base` each time, not from `c`, so the steps don't compound.
        c = platform::ui::mix(base, target, t);
    }
    return c;
}

Color gitTint(const theme::Scheme& scheme, GitMark mark) {
    const auto editor = theme::editorTheme(scheme);
    const Color base = mark == GitMark::added                                  ? editor->Added
                       : mark == GitMark::deleted || mark == GitMark::conflict ? editor->Deleted
                                                                               : editor->Modified;
    const Color target = scheme.dark ? Color::rgb(0xFFFFFF) : Color::rgb(0x000000);
    return contrastingTint(base, theme::chrome(scheme).bg, target);
}

Color GitTints::of(const theme::Scheme& scheme, GitMark mark) {
    // The map is keyed by mark alone, so it must be emptied when the scheme changes.
    if (&scheme != scheme_) {
        scheme_ = &scheme;
        tints_.clear();
    }
    if (auto it = tints_.find(mark); it != tints_.end()) return it->second;
    return tints_.emplace(mark, gitTint(scheme, mark)).first->second;
}

}  // namespace tolva::app::git
