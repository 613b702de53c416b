#pragma once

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

// The tint of a mark in a scheme, computed once per scheme and mark. UI
// thread only.
Color gitTint(const theme::Scheme& scheme, GitMark mark);

}  // namespace tolva::app::git
