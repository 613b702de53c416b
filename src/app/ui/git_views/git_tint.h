#pragma once

#include <map>

#include "app/model/theme/scheme.h"
#include "app/services/git/marks.h"

// The text colour of a tree row by its git mark: the theme's change colour,
// moved toward black (light schemes) or white (dark ones) until it reads at
// 4.5:1 on the side bar.
namespace tolva::app::git {

using theme::Color;

// The relative luminance of `c` (its alpha plays no part) and the contrast
// ratio of two colours, 1 to 21.
double luminance(Color c);
double contrast(Color a, Color b);

// The tint of `base` on `background`: `base` itself when it contrasts
// 4.5:1, else the first of 19 steps toward `target` that does, else the
// last step.
Color contrastingTint(Color base, Color background, Color target);

// The tint of a mark in a scheme.
Color gitTint(const theme::Scheme& scheme, GitMark mark);

// One window's tints, worked out once per mark while its scheme stays (a
// tree repaints its rows every frame) and again after a switch. The schemes
// are the built-in table's, so one at an address is always the same. UI
// thread.
class GitTints {
public:
    Color of(const theme::Scheme& scheme, GitMark mark);

private:
    const theme::Scheme* scheme_ = nullptr;
    std::map<GitMark, Color> tints_;
};

}  // namespace tolva::app::git
